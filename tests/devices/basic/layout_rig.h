// A device layout on fake services, without a controller: its values, its
// elements and the image it lays out into, with the bytes to write and a
// read of device bytes.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "devices/kit/pointer_layout.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "tests/settings/fake_services.h"

namespace qv::test {

struct LayoutRig {
    using Bytes = std::vector<std::uint8_t>;
    static constexpr int kMemory = 2048;

    explicit LayoutRig(const TPointerTableSpec& spec) : layout(spec) {
        image.SetMemorySize(kMemory);
        layout.Build(settings, elements, image, kMemory);
    }
    Bytes Laid() {
        settings.RequestCommit();
        EXPECT_TRUE(image.BuildLayout(true, false));
        Bytes out;
        for (int i = 0; i < image.GetConfigLength(); ++i) out.push_back(image.GetShowingByte(i));
        return out;
    }
    // The bytes as read from a device; the parsed length or -1.
    int Read(const Bytes& bytes) {
        image.ClearMirrorStates();
        for (size_t i = 0; i < bytes.size(); ++i) image.SetMirrorByte(static_cast<int>(i), bytes[i], mrkConfirmed);
        if (!image.mirror2Showing()) return -1;
        settings.RequestCommit();
        return image.GetConfigLength();
    }

    FakeServices services;
    VSettingTop settings{services};
    TEepSettingList elements{services};
    VConfigByteArray image{services};
    TPointerTableLayout layout;
};

}  // namespace qv::test
