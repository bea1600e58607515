/*
 * Sets and reads a line rate through the termios2 ioctls, which carry any number as the rate
 * instead of a fixed speed constant.
 */
#include "platform/serial_custom_baud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace qv {

bool SetCustomBaudRate(int fd, std::uint32_t baud) {
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0) return false;
    // Clears both the output and the input speed fields before marking each direction as taking an
    // arbitrary rate.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

bool GetBaudRate(int fd, std::uint32_t& baud) {
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0) return false;
    baud = t.c_ospeed;
    return true;
}

}  // namespace qv
