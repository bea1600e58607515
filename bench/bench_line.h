// The wire-time floor of the device benchmarks: the bytes of a transfer's
// frames in each direction, counted from their parameter bytes.
#pragma once

#include <algorithm>

namespace qv::bench {

// Frame length of a device command with n parameter bytes: the command
// byte, two digits a parameter byte, the checksum and the carriage return.
constexpr int CommandFrame(int n) { return 1 + 2 * n + 2; }

struct LineBytes {
    double toDevice = 0, fromDevice = 0;
    // A request and its reply, by their parameter bytes.
    void Exchange(int request, int reply) {
        toDevice += CommandFrame(request);
        fromDevice += CommandFrame(reply);
    }
    // Every byte one way after the other.
    double Both() const { return toDevice + fromDevice; }
    // The busier direction alone, as a full-duplex line carries both at once.
    double Busier() const { return std::max(toDevice, fromDevice); }
};

}  // namespace qv::bench
