/*
 * Tests a device module whose device table lists two firmware versions, each with its own layout
 * and bindings. `kModule.ForVersion` picks the spec for the major version passed to `construct`.
 * `Rig` registers the module with a fake frame, enables it and makes the controller. The tests
 * then check what each build exposes: the spec, the laid-out length, the control names, the
 * configuration elements and the station name. They also check that `Unplug` clears the build so
 * the same instance can build again.
 */
#include "devices/kit/device_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/module_table.h"
#include "core/xml_tree.h"
#include "settings/config_image.h"
#include "tests/app/controller_harness.h"
#include "tests/devices/kit/fake_frame.h"

namespace qv {
namespace {

// A device whose firmware 2 added a group and a flag: two layouts, two sets
// of bindings, one module.
constexpr TOptionByte kOptionsV1[] = {{"Flags", 12, TOptionByte::Bits}};
constexpr TOptionByte kOptionsV2[] = {{"Flags", 14, TOptionByte::Bits}};
constexpr TTextGroup kGroupsV1[] = {{"eeTexts", TTextGroup::Texts, 2}};
constexpr TTextGroup kGroupsV2[] = {{"eeTexts", TTextGroup::Texts, 2}, {"eeMore", TTextGroup::Texts, 1}};
constexpr TPointerTableSpec kLayoutV1 = {"test", 12, 3, 1, kOptionsV1, kGroupsV1, {0x01, 0x02}};
constexpr TPointerTableSpec kLayoutV2 = {"test", 14, 3, 1, kOptionsV2, kGroupsV2, {0x01, 0x02}};
constexpr const char* kWords[] = {"STAV"};

void BindV1(const TModuleBuild& b) { b.Edit("EditName", b.Layout.Text(0, 0), b.Configuration, "Name"); }
void BindV2(const TModuleBuild& b) {
    BindV1(b);
    // Binds at offset 14, where only `kOptionsV2` places its flags, so V1 has no such control.
    b.Check("CheckFlag", b.Layout.Bit(14, 0), b.Configuration, "Flag");
    b.Edit("EditMore", b.Layout.Text(1, 0), b.Configuration, "More");
}

constexpr TDeviceEntry kDevices[] = {{0x99D302, "Test", {{1, 0}, {2, 0}}}};
const TModuleSpec kV1 = {.Layout = &kLayoutV1, .ReservedWords = kWords, .Bind = BindV1, .StationGroup = 0};
// `StationIndex` 1 makes `ConfigName` read text 1 of group 0 ("second1"), where V1 reads text 0
// ("first0").
const TModuleSpec kV2 = {.Layout = &kLayoutV2, .ReservedWords = kWords, .Bind = BindV2, .StationGroup = 0,
                         .StationIndex = 1};
const TModuleSpec kModule = {.Table = {"31__D3__82", kDevices},
                             .ForVersion = [](std::uint32_t, int major, int) { return major < 2 ? &kV1 : &kV2; }};

struct Rig {
    Rig() {
        // Each build makes a new frame, but all of them share `widgets`. `widgets` is declared
        // before `h`, so it is destroyed after the harness.
        RegisterDeviceModule(h.modules, kModule, [this] { return std::make_unique<test::FakeDeviceFrame>(widgets); });
        h.store.Enable("31__D3__82");
        h.Make();
        // The test module is expected at `Maps()` index 0; the cast gives null if it is another
        // type.
        module = dynamic_cast<VDeviceModule*>(h.controller->Maps().at(0).get());
    }
    std::vector<std::string> Elements() {
        std::vector<std::string> names;
        VOrvXmlNode* configuration = h.controller->XmlRoot().GetNode("configuration");
        // The null check returns an empty list when the XML has no configuration node.
        for (size_t i = 0; configuration && i < configuration->ChildCount(); ++i) {
            names.push_back(configuration->Child(static_cast<ptrdiff_t>(i))->Name());
        }
        return names;
    }
    int Laid() {
        // Commits and refreshes the settings before laying out, so the image reflects the current
        // build. Returns -1 when `BuildLayout` fails.
        h.controller->Settings()->RequestCommit();
        h.controller->Settings()->Refresh();
        return h.controller->Image().BuildLayout(true, false) ? h.controller->Image().GetConfigLength() : -1;
    }
    test::FakeWidgets widgets;
    test::ControllerHarness h;
    VDeviceModule* module = nullptr;
};

// Each version is built from its own specification, and the same instance
// builds the other one after an unplug.
TEST(DeviceModule, EachVersionIsBuiltFromItsSpecification) {
    Rig r;
    // The third row repeats V1 after V2 to show that one instance rebuilds from the other spec
    // after `Unplug`.
    const struct {
        int major;
        const TModuleSpec* built;
        int length;
        std::vector<std::string> controls;
        std::vector<std::string> elements;
    } versions[] = {
        {1, &kV1, 12 + 1 + 2, {"EditName"}, {"Name"}},
        {2, &kV2, 14 + 1 + 2 + 1, {"EditName", "CheckFlag", "EditMore"}, {"Name", "Flag", "More"}},
        {1, &kV1, 12 + 1 + 2, {"EditName"}, {"Name"}},
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(v.major);
        ASSERT_EQ(kScoreSupported, r.module->construct(0x99D302, v.major, 0, true));
        EXPECT_EQ(v.built, r.module->Built());
        EXPECT_EQ(v.length, r.Laid());
        EXPECT_EQ(v.controls, r.module->Bindings()->ControlNames());
        EXPECT_EQ(v.elements, r.Elements());
        EXPECT_EQ(nullptr, r.module->GetReport());
        r.module->Layout()->Text(0, 0)->LoadBytes("first.0");
        r.module->Layout()->Text(0, 1)->LoadBytes("second.1");
        // `LoadBytes` text "first.0" reads back as "first0" in `ConfigName`.
        EXPECT_EQ(v.major < 2 ? "first0" : "second1", r.module->ConfigName()) << "the station of the version built";
        r.module->Unplug();
        EXPECT_EQ(nullptr, r.module->Built());
    }
}

// The table answers the module's identification slots; a device older than
// the oldest version builds nothing.
TEST(DeviceModule, TheTableAnswersTheIdentificationSlots) {
    Rig r;
    EXPECT_EQ(0x99D302u, r.module->DeviceId(0));
    // The table holds one device, so slot 1 is already past its end.
    EXPECT_EQ(kNoDevice, r.module->DeviceId(1));
    // Slot 1 is the second listed version, {2, 0}, coded as 0x0200.
    EXPECT_EQ(0x0200, r.module->VersionCode(0x99D302, 1));
    bool known = false;
    std::string name;
    r.module->DeviceName(0x99D302, 0x0100, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("Test", name);
    // Major 0 lies below the lowest listed version, 1.0. The score is nonzero but not
    // `kScoreSupported`, and no layout is built.
    EXPECT_EQ(1000000 - 1000, r.module->construct(0x99D302, 0, 9, true));
    EXPECT_EQ(nullptr, r.module->Layout());
    // An id absent from the table scores 0.
    EXPECT_EQ(0, r.module->construct(0x98D302, 1, 0, true));
    EXPECT_EQ(nullptr, r.module->Layout());
}

}  // namespace
}  // namespace qv
