// The texts of a configuration file's information block: the device
// identification ("08-D3-02", "08-D3-02-01" with a variant byte), the version
// ("2.0") and the date of the save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/wall_clock.h"

namespace qv {

// Three bytes, high byte first, two upper-case hexadecimal digits each,
// joined by "-"; a variant byte other than 0 as a fourth field.
std::string DeviceText(std::uint32_t id, std::uint8_t variant);
// The reverse: three hexadecimal bytes and an optional fourth (the variant),
// joined by "-", and nothing more; blanks around the text are allowed.
bool ParseDeviceText(std::string_view text, std::uint32_t& id, std::uint8_t& variant);
// A decimal major, ".", a decimal minor, each at most 255, and nothing more.
bool ParseVersionText(std::string_view text, int& major, int& minor);

// A date and time in the short date and long time format of the format
// settings ("d.m.yyyy h:mm:ss").
std::string DateTimeText(const TCalendarTime& time);

// A file name as the program's texts hold it (Windows-1250).
std::string PathText(const std::filesystem::path& path);

}  // namespace qv
