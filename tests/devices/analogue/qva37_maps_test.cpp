// The version-1 maps of A2-D3-80 and A3-D3-80: their scores over the
// firmware versions, their names, the range file each reads, and the invert
// byte they show nowhere kept through the file. Their memory and what they
// hide are the 19-D3-82 module's (radoz3_module_test, the conformance
// suite).
#include "devices/analogue/qva37_maps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/format_settings.h"
#include "core/xml_tree.h"
#include "settings/values.h"
#include "tests/devices/analogue/qva37_fixtures.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// A map made as the program registers it, with its range folders.
struct Map : test::TempDir, test::ModuleRig {
    explicit Map(const test::TModuleFixture& f, const std::string& rangeFile = "", const std::string& ranges = "")
        : ModuleRig(f, Options(*this, rangeFile, ranges)) {}
    static TOptions Options(test::TempDir& dir, const std::string& file, const std::string& ranges) {
        if (!file.empty()) test::WriteFile(dir.path() / file, ranges);
        TOptions options;
        options.framed = true;
        options.maker = Qva37ModuleMaker({.Program = {dir.path()}, .Current = dir.path()});
        return options;
    }
    VPluggedMemoryMap19__D3__82& Module() const { return *dynamic_cast<VPluggedMemoryMap19__D3__82*>(module); }
};

TEST(Qva37Maps, ScoresOverTheFirmwareVersions) {
    const struct {
        int major, minor;
        int score;
        int outputs;  // rows bound by a build; 0: nothing built
    } cases[] = {
        {1, 40, kScoreSupported, 8}, {1, 2, kScoreSupported, 8}, {0, 5, 998960, 0},
        {2, 0, 1001040, 8},          {3, 1, 1001040, 8},
    };
    for (const test::TModuleFixture* f : {&test::Qva37A2Fixture(), &test::Qva37A3Fixture()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f->Name) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
            Map m(*f);
            EXPECT_EQ(c.score, m.module->construct(f->Id, c.major, c.minor, true));
            EXPECT_EQ(c.outputs, m.Module().DOutCount());
            EXPECT_EQ(c.outputs > 0, m.Module().IsQVA37);
            EXPECT_EQ(c.outputs > 0 && f == &test::Qva37A3Fixture(), m.Module().IsQVA37K);
            if (c.outputs > 0) EXPECT_EQ(1u, m.widgets.count("EditDoutName7"));
            // Another unit is not theirs; 19-D3-82 builds no version-1 map.
            EXPECT_EQ(0, m.module->construct(kR3Id, 1, 40, true));
            EXPECT_FALSE(m.Module().IsQVA37);
        }
    }
}

TEST(Qva37Maps, NamesAndTheMenu) {
    const struct {
        const test::TModuleFixture* fixture;
        const char* name;
    } cases[] = {{&test::Qva37A2Fixture(), "QVA37"}, {&test::Qva37A3Fixture(), "QVA37K"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Map m(*c.fixture);
        VPluggedMemoryMap& map = *m.module;
        EXPECT_EQ(c.fixture->Id, map.DeviceId(0));
        EXPECT_EQ(0xFFFFFFu, map.DeviceId(1));
        EXPECT_EQ(0x0128, map.VersionCode(c.fixture->Id, 0));
        EXPECT_EQ(-1, map.VersionCode(c.fixture->Id, 1));
        EXPECT_EQ(-1, map.VersionCode(kR3Id, 0));
        bool known = false;
        std::string name;
        map.DeviceName(c.fixture->Id, 0x0128, known, name);
        EXPECT_TRUE(known);
        EXPECT_EQ(c.name, name);
        // Firmware 2.0 is not the map's to name.
        map.DeviceName(c.fixture->Id, 0x0200, known, name);
        EXPECT_FALSE(known);
        EXPECT_EQ("", name);
        ASSERT_TRUE(m.Plug());
        EXPECT_EQ(c.name, map.ConfigName());
    }
}

// Each map reads its own range file; without one, A2-D3-80 shows the
// 19-D3-82 defaults and A3-D3-80 degrees without decimals on inputs 1-4 and
// volts with one on 5-7.
TEST(Qva37Maps, EachMapReadsItsOwnRangeFile) {
    ScopedFormatSettings keep;
    FormatSettings().DecimalSeparator = ',';
    const std::string ranges = "[Analog Inputs]\n0=\" A\", 2, -500, 500\n";
    const struct {
        const char* name;
        const test::TModuleFixture* fixture;
        const char* file;
        int input;
        const char* high;
    } cases[] = {
        {"A2 own file", &test::Qva37A2Fixture(), "CfA2D380v1.cfg", 0, "5,00 A"},
        {"A2 the other's file", &test::Qva37A2Fixture(), "CfA3D380v1.cfg", 0, "10,0 V"},
        {"A3 own file", &test::Qva37A3Fixture(), "CfA3D380v1.cfg", 0, "5,00 A"},
        // Degrees without decimals.
        {"A3 the other's file, input 1", &test::Qva37A3Fixture(), "CfA2D380v1.cfg", 0, "100 "},
        {"A3 without a file, input 5", &test::Qva37A3Fixture(), "", 4, "10,0 V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Map m(*c.fixture, c.file, ranges);
        ASSERT_TRUE(m.Plug());
        const std::string edit = "EditAinMHLevel" + std::to_string(c.input);
        m.L().Option(R3Address(TR3Variant::Bytes, TR3Array::Level2) + c.input)->LoadValue(255);
        m.Commit();
        const std::string shown = m.W(edit).text;
        EXPECT_EQ(0u, shown.find(c.high)) << shown;
    }
}

// A device's invert byte, which the maps show in no control, goes through
// the file: a read saves each input's flag, and the file loaded into a new
// configuration writes the byte the device held.
TEST(Qva37Maps, TheInvertByteOfAReadGoesThroughTheFile) {
    // The golden image with inputs 1 and 3 inverted.
    std::vector<std::uint8_t> image = test::Qva37GoldenImage();
    image.at(182) = 0x05;
    const char* const flags[] = {"True", "False", "True", "False", "False", "False", "False", "False"};
    for (const test::TModuleFixture* f : {&test::Qva37A2Fixture(), &test::Qva37A3Fixture()}) {
        SCOPED_TRACE(f->Name);
        Map read(*f);
        ASSERT_TRUE(read.Plug());
        ASSERT_TRUE(read.Read(image));
        const std::string xml = read.SaveXml();
        for (int i = 0; i < 8; ++i) {
            const VOrvXmlNode* negate = read.h.controller->XmlRoot().GetNode(
                "configuration/AnalogInputs/AnalogInput[@name=" + std::to_string(i + 1) + "]/Negate");
            ASSERT_NE(nullptr, negate) << "input " << i + 1;
            EXPECT_EQ(flags[i], negate->GetText()) << "input " << i + 1;
        }

        Map loaded(*f);
        ASSERT_TRUE(loaded.Plug());
        ASSERT_TRUE(loaded.LoadXml(xml));
        const std::vector<std::uint8_t> laid = loaded.Laid();
        ASSERT_EQ(image.size(), laid.size());
        EXPECT_EQ(0x05, laid[182]);
        for (const std::string& diff : test::ByteDifferences(image, laid)) ADD_FAILURE() << diff;
    }
}

}  // namespace
}  // namespace qv
