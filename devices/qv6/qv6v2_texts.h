// The built-in texts of the QV6 version 2 module: its hints and captions in
// section "EEPROM", in Czech, German and English.
#pragma once

#include <string_view>

#include "core/language_data.h"

namespace qv {

TBuiltInTexts Qv6v2Texts();

// The keys of the frame's section (without its "[section]" line) in Czech,
// German and English, for the frames that extend it.
struct TQv6v2FrameKeys {
    std::string_view Czech, German, English;
};
TQv6v2FrameKeys Qv6v2FrameKeys();

// The settings report's section ("[section]" line included) in Czech, German
// and English, which the QVA7 shares.
TQv6v2FrameKeys Qv6v2ReportSections();

}  // namespace qv
