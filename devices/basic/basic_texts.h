// The sections of the basic device library in the built-in languages: the
// texts of its frames, one section per device with its identification as
// the suffix.
#pragma once

#include "core/language_data.h"

namespace qv {

TBuiltInTexts BasicDeviceTexts();

}  // namespace qv
