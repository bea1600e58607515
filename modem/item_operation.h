// What a notice about one item of a list (an SMS, a phonebook entry) tells.
#pragma once

#include <cstdint>

namespace qv {

enum VOrvItemOperation : std::uint8_t {
    vioNone = 0,     // nothing pending
    vioAdded = 1,
    vioChanged = 2,
    vioRemoved = 3,
};

}  // namespace qv
