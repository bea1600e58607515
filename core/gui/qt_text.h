// The window edge of the program's texts: inside the system texts are
// Windows-1250 bytes, Qt shows QString. Every text that goes into or comes out
// of a window passes through this one pair.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace qv {

// Every byte has a character (the few that Windows-1250 leaves undefined
// become the C1 control of the same value), so the round trip is exact.
QString ToQString(std::string_view cp1250);

// Characters Windows-1250 lacks become '?'.
std::string FromQString(const QString& text);

// A built-in Czech text written in UTF-8 in the source.
inline QString Czech(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace qv
