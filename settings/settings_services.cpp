/*
 * Formats the low three bytes of an identification as hex pairs, so 0x08D302 gives "08-D3-02".
 */
#include "settings/settings_services.h"

#include <cstdio>

namespace qv {

std::string DeviceIdText(std::uint32_t id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X", (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF);
    return buf;
}

}  // namespace qv
