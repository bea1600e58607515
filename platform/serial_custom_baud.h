// The kernel's custom-rate interface (termios2), kept apart because its
// header clashes with the C library's <termios.h>.
#pragma once

#include <cstdint>

namespace qv {

// Sets `baud` as an arbitrary rate on both directions; false with errno set.
bool SetCustomBaudRate(int fd, std::uint32_t baud);
// The output rate in force, whatever way it was set; false with errno set.
bool GetBaudRate(int fd, std::uint32_t& baud);

}  // namespace qv
