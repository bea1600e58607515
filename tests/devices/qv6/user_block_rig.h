// The users' test image (users_image.h) for the tests: the layout and the
// global user block as bytes.
#pragma once

#include <gtest/gtest.h>

#include "tests/devices/qv6/users_image.h"

namespace qv::test {

struct UserBlockRig : UsersImage {
    using UsersImage::UsersImage;

    // The whole layout as written to a device.
    Bytes Laid() {
        Bytes out;
        EXPECT_TRUE(LayOut(out));
        return out;
    }
    Bytes Block() {
        const Bytes all = Laid();
        const auto start = static_cast<std::size_t>(layout.BlockStart());
        return start <= all.size() ? Bytes(all.begin() + static_cast<std::ptrdiff_t>(start), all.end()) : Bytes();
    }
};

}  // namespace qv::test
