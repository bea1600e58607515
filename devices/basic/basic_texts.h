// The sections of the basic device library in the built-in languages: the
// texts of its frames, one section per device with its identification as
// the suffix.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/language_data.h"

namespace qv {

TBuiltInTexts BasicDeviceTexts();

// The keys of the sheets and captions the communicator frames share (phone
// book, inputs, outputs, station name, PIN), one language each.
struct TCommunicatorFrameTexts {
    std::string_view Czech, German, English;
};
TCommunicatorFrameTexts CommunicatorFrameTexts();

// One main-window section per device ("FormMain." and its identification),
// each holding the shared keys followed by the frame's own.
std::string FrameSections(std::span<const std::string_view> devices, std::string_view shared,
                          std::string_view own);

}  // namespace qv
