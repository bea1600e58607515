// The controller connected to a fake component of generation 3, with the rig
// module (class 08__D3__02) plugged: for the tests of transfers on fakes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/controller_harness.h"
#include "tests/app/rig_module.h"

namespace qv::test {

// What the connection finds and what it is made with.
struct ConnectedSetup {
    // What the module lists, every version supported; a configuration of
    // the first device's first version is loaded before connecting.
    std::vector<FakeModule::Listed> listed = {{0x08D302, {0x0100}}};
    // The module's names of devices (none: it names none).
    std::function<std::string(std::uint32_t, int)> names = {};
    // What the module builds (none: the rig layout).
    FakeModule::BuildFn build = {};
    // The device the component reports as it connects, before it reports
    // the connection as the engines do (kNoDevice: none), and the answer
    // to the question when it is another.
    std::uint32_t reported = kNoDevice;
    std::uint16_t reportedVersion = 0x0100;
    int atOtherDevice = IDYES;
};

struct ConnectedHarness : ControllerHarness {
    explicit ConnectedHarness(ConnectedSetup setup = {}) {
        const std::uint32_t loaded = setup.listed.front().id;
        const int version = setup.listed.front().versions.front();
        AddModule("08__D3__02", setup.listed, [](std::uint32_t, int, int) { return kScoreSupported; },
                  [this, setup](FakeModule& m) {
                      m.nameFn = setup.names;
                      m.buildFn = setup.build ? setup.build
                                              : [this](FakeModule& mm, VConfigByteArray& image, VSettingTop& settings) {
                                                    layout.Build(mm.GetOwner(), image, settings);
                                                };
                  });
        Make();
        controller->Start();
        EXPECT_FALSE(controller->PlugMemoryMap(loaded, version >> 8, version & 0xFF, false));
        controller->ConnectClick();
        protocols.detect->SetDetectResult(3);
        protocols.detect->Set(TConnState::Connected);
        controller->Tick();
        if (setup.reported != kNoDevice) {
            if (setup.reported != loaded) boxes.Expect("ConnectingDiffDev", setup.atOtherDevice);
            protocol().SetDevice(setup.reported, setup.reportedVersion);
        }
        protocol().Set(TConnState::Connected);
        controller->Tick();
        EXPECT_EQ(controller->GetMetaState(), TMetaState::StateNormal);
    }
    FakeProtocol& protocol() { return *protocols.protocol; }

    RigLayout layout;
};

}  // namespace qv::test
