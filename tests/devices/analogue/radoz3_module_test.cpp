// The 19-D3-82 module as a user and the configuration file meet it, without
// windows: the memory of its three firmware lines and of the version-1 maps,
// the images it refuses, scores and names, the 3.x user selections and
// events, the rules between its settings, the range files and the file's
// elements. What every module does alike is in the conformance suite.
#include "devices/analogue/radoz3_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "settings/analogue_inputs.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/config_image.h"
#include "settings/global_users.h"
#include "settings/user_lists.h"
#include "settings/values.h"
#include "tests/devices/analogue/radoz3_fixtures.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A version-1 map as its class will build it: the 1.x layout with eight
// outputs and IsQVA37 set.
TModuleSpec R3Qva37Spec() {
    TModuleSpec spec = kR3ModuleV1;
    spec.Layout = &kR3LayoutV1Out8;
    spec.ForVersion = nullptr;
    return spec;
}
const TModuleSpec kR3Qva37 = R3Qva37Spec();

const test::TModuleFixture& Qva37Fixture() {
    static const test::TModuleFixture fixture{"Radoz3Qva37", &kR3Qva37, kR3Id, 1, 7, {}, test::R3FillV1,
                                              "StationName", r3Inits,   r3StationName, "EditPhoneNumber0",
                                              Radoz3Texts};
    return fixture;
}

// The folders the module looks for range files in, made first.
struct R3Folders {
    test::TempDir program;
    test::TempDir current;
};

struct R3Options {
    const test::TModuleFixture* fixture = &test::R3FixtureV1();
    bool qva37 = false;
    // A range file in the program's folder, and one in the working folder.
    std::string programRanges;
    std::string currentRanges;
    bool writeFull = false;
};

// The module plugged with a frame of fake widgets, as the program registers
// it.
struct R3 : R3Folders, test::ModuleRig {
    explicit R3(R3Options o = {}) : ModuleRig(o.qva37 ? Qva37Fixture() : *o.fixture, Options(*this, o)) {
        h.app.writeFull = o.writeFull;
        EXPECT_TRUE(Plug());
    }
    static TOptions Options(R3Folders& folders, const R3Options& o) {
        const char* file = o.fixture == &test::R3FixtureV2() ? kRanges19D382v2.Name : kRanges19D382v1.Name;
        if (!o.programRanges.empty()) test::WriteFile(folders.program / file, o.programRanges);
        if (!o.currentRanges.empty()) test::WriteFile(folders.current / file, o.currentRanges);
        TOptions options;
        options.framed = true;
        const bool qva37 = o.qva37;
        const TRangeFolders ranges{.Program = {folders.program.path()}, .Current = folders.current.path()};
        options.maker = [qva37, ranges](IDeviceController& owner, int edition, const TModuleSpec& spec,
                                        TDeviceFrameMaker frameMaker) -> std::unique_ptr<VDeviceModule> {
            auto module =
                std::make_unique<VPluggedMemoryMap19__D3__82>(owner, edition, spec, std::move(frameMaker), ranges);
            module->IsQVA37 = qva37;
            return module;
        };
        return options;
    }
    VPluggedMemoryMap19__D3__82& Module() const { return *dynamic_cast<VPluggedMemoryMap19__D3__82*>(module); }
    std::uint8_t Byte(int address) const { return L().Option(address)->GetValue(); }
    void Click(const std::string& check, int state) {
        W(check).Click(state);
        W(check).Leave();
        Tick();
    }
    // The element of the configuration file as saved; "(none)" without.
    std::string Element(const std::string& path) {
        SaveXml();
        VOrvXmlNode* node = h.controller->XmlRoot().GetNode("configuration/" + path);
        return node ? node->GetText() : "(none)";
    }
    std::vector<std::string> Children(const std::string& path) {
        SaveXml();
        std::vector<std::string> names;
        VOrvXmlNode* node = path.empty() ? h.controller->XmlRoot().GetNode("configuration")
                                         : h.controller->XmlRoot().GetNode("configuration/" + path);
        for (size_t i = 0; node && i < node->ChildCount(); ++i) {
            names.push_back(node->Child(static_cast<ptrdiff_t>(i))->Name());
        }
        return names;
    }
};

Bytes Slice(const Bytes& b, size_t from, size_t count) {
    return Bytes(b.begin() + static_cast<ptrdiff_t>(from), b.begin() + static_cast<ptrdiff_t>(from + count));
}

// ---------------------------------------------------------------- layouts

// The version-1 maps' eight outputs: pulse lengths 183-190, the reserved
// runs to 250, the texts from 251 on.
TEST(R3Layout, EightOutputsMoveTheTextsByFour) {
    R3 m({.qva37 = true});
    EXPECT_EQ(8, m.Module().DOutCount());
    for (int i = 0; i < 8; ++i) m.L().Option(183 + i)->LoadValue(static_cast<std::uint8_t>(i + 1));
    const Bytes laid = m.Laid();
    ASSERT_GE(laid.size(), 260u);
    EXPECT_EQ(251, laid[0] + 256 * laid[1]);  // "eeDinNames"
    EXPECT_EQ(Bytes({1, 2, 3, 4, 5, 6, 7, 8}), Slice(laid, 183, 8));
    EXPECT_EQ(Bytes(60, 0), Slice(laid, 191, 60));
    // Eight outputs a group: the output groups' pointers 8 apart.
    EXPECT_EQ(8, (laid[14] + 256 * laid[15]) - (laid[12] + 256 * laid[13]));
}

// ---------------------------------------------------------------- refusals

TEST(R3Refusals, ImagesOfAnotherLineOrWithAWrongFixedByteAreRefused) {
    R3 v1;
    v1.Fill();
    const Bytes image1 = v1.Laid();
    R3 v2({.fixture = &test::R3FixtureV2()});
    v2.Fill();
    const Bytes image2 = v2.Laid();
    R3 v3({.fixture = &test::R3FixtureV3()});
    v3.Fill();
    const Bytes image3 = v3.Laid();
    Bytes wrongZero = image1;
    // The fixed 0 after the service centre: station, PIN and centre texts
    // from "eeInits" on.
    const int inits = image1[38] + 256 * image1[39];
    const size_t zeroAt = static_cast<size_t>(inits) + std::string("Stanice19").size() + 1 + 5 + 14;
    ASSERT_EQ(0, wrongZero[zeroAt]);
    wrongZero[zeroAt] = 1;
    const struct {
        const char* name;
        const test::TModuleFixture* reader;
        const Bytes* image;
    } cases[] = {
        {"2.x read by 1.x", &test::R3FixtureV1(), &image2}, {"1.x read by 2.x", &test::R3FixtureV2(), &image1},
        {"1.x read by 3.x", &test::R3FixtureV3(), &image1}, {"3.x read by 1.x", &test::R3FixtureV1(), &image3},
        {"a wrong fixed 0", &test::R3FixtureV1(), &wrongZero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        R3 reader({.fixture = c.reader});
        const Bytes before = reader.Laid();
        EXPECT_FALSE(reader.Read(*c.image));
        EXPECT_EQ(before, reader.Laid());
    }
    // A wrong checksum is not looked at.
    Bytes wrongSum = image1;
    wrongSum[48] ^= 0x55;
    R3 reader;
    EXPECT_TRUE(reader.Read(wrongSum));
    EXPECT_EQ(image1, reader.Laid());
}

// ---------------------------------------------------------------- scores and names

TEST(R3Module, ScoresBuildsAndNames) {
    R3 m;
    VDeviceModule& module = *m.module;
    const struct {
        std::uint32_t id;
        int major, minor, score;
    } scores[] = {
        {kR3Id, 1, 0, 3000000}, {kR3Id, 1, 7, 3000000}, {kR3Id, 2, 0, 3000000}, {kR3Id, 3, 5, 3000000},
        {kR3Id, 7, 0, 1002000}, {kR3Id, 4, 0, 1002000}, {kR3Id, 0, 9, 999000},  {0x30D382, 1, 0, 0},
    };
    for (const auto& c : scores) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        EXPECT_EQ(c.score, module.construct(c.id, c.major, c.minor, false));
    }
    EXPECT_EQ(kR3Id, module.DeviceId(0));
    EXPECT_EQ(kNoDevice, module.DeviceId(1));
    EXPECT_EQ(0x0107, module.VersionCode(kR3Id, 0));
    EXPECT_EQ(0x0200, module.VersionCode(kR3Id, 1));
    EXPECT_EQ(-1, module.VersionCode(kR3Id, 2));
    EXPECT_EQ(-1, module.VersionCode(0x30D382, 0));
    bool known = false;
    std::string name;
    module.DeviceName(kR3Id, 0x0300, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("RADOZ3", name);
    module.DeviceName(0x30D382, 0x0100, known, name);
    EXPECT_FALSE(known);
    EXPECT_EQ("RADOZ3", module.ConfigName());

    // Which layout each version builds: 3.5 the 3.x one, 7.0 the 2.x one,
    // 0.9 none.
    const struct {
        int major, minor;
        const TPointerTableSpec* layout;
    } builds[] = {{3, 5, &kR3LayoutV3}, {7, 0, &kR3LayoutV2}, {1, 0, &kR3LayoutV1}, {0, 9, nullptr}};
    for (const auto& c : builds) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        module.Unplug();
        EXPECT_EQ(0, m.Module().DInCount());
        module.construct(kR3Id, c.major, c.minor, true);
        EXPECT_EQ(c.layout, module.Layout() ? &module.Layout()->Spec() : nullptr);
        EXPECT_EQ(c.layout ? 8 : 0, m.Module().AInCount());
    }
}

// A module of edition 1 names the device otherwise.
TEST(R3Module, EditionOneNamesTheDeviceOtherwise) {
    test::ControllerHarness h;
    h.Make();
    VPluggedMemoryMap19__D3__82 module(*h.controller, 1, kModule19D382, {});
    bool known = false;
    std::string name;
    module.DeviceName(kR3Id, 0x0107, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("MV 36 TQ-2", name);
    EXPECT_EQ("MV 36 TQ-2", module.ConfigName());
    EXPECT_EQ(kR3Id, module.DeviceId(0));
    EXPECT_EQ(kNoDevice, module.DeviceId(1));
}

}  // namespace
}  // namespace qv
