/*
 * Converts between Windows-1250 bytes and QString by way of Unicode code points, using the code
 * page module in both directions; toUcs4 keeps characters beyond U+FFFF whole.
 */
#include "core/gui/qt_text.h"

#include <QList>

#include "core/codepage.h"

namespace qv {

QString ToQString(std::string_view cp1250) {
    const std::u32string chars = DecodeCodePage(CodePage::Cp1250, cp1250);
    return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

std::string FromQString(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    std::u32string wide;
    wide.reserve(static_cast<std::size_t>(chars.size()));
    for (uint c : chars) wide += static_cast<char32_t>(c);
    return EncodeCodePage(CodePage::Cp1250, wide);
}

}  // namespace qv
