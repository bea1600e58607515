// Fixed values of the device protocol that the engines and the device
// simulators of the tests must agree on.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

// Guard that a generation-2 device compares before it resets. It travels as
// two raw bytes inside the reset frame, so neither may be a carriage return
// (the end of a frame); line feed and 0 are avoided too, since some receivers
// cut lines there.
inline constexpr std::array<std::uint8_t, 2> kGen2ResetGuard = {0x5A, 0xA5};

static_assert(kGen2ResetGuard[0] != 0x0D && kGen2ResetGuard[1] != 0x0D);
static_assert(kGen2ResetGuard[0] != 0x0A && kGen2ResetGuard[1] != 0x0A);
static_assert(kGen2ResetGuard[0] != 0x00 && kGen2ResetGuard[1] != 0x00);

}  // namespace qv
