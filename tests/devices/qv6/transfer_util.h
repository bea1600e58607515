// What the QV6 end-to-end tests share: the layout a controller writes and a
// device memory that was never written.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/app/controller_rig.h"

namespace qv::test {

// The bytes the controller's layout writes; a layout that fails fails the
// test.
inline std::vector<std::uint8_t> LaidOut(VUniModule& controller) {
    EXPECT_TRUE(controller.Image().BuildLayout(true, false));
    return ShowingBytesOf(controller.Image());
}

// Erased memory: every byte 0xFF.
inline sim::Memory Erased() {
    sim::Memory m;
    m.fill(0xFF);
    return m;
}

}  // namespace qv::test
