// The QV6 version 2 module's own behaviour: its bytes and checksums, which
// channel records it keeps, its scores, its file, and the reserved inputs
// that trade digital inputs for numbered events. What every module does
// the same way is in the conformance suite.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "devices/qv6/action_list.h"
#include "devices/qv6/action_list_form.h"
#include "devices/qv6/qv6v2_module.h"
#include "platform/wall_clock.h"
#include "settings/channel_groups.h"
#include "settings/choice_bindings.h"
#include "settings/config_image.h"
#include "settings/edit_bindings.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/devices/qv6/qv6v2_fixtures.h"
#include "tests/devices/qv6/qva7_fixtures.h"
#include "tests/devices/qv6/qv6v2_oracle.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using test::ModuleRig;
using Bytes = std::vector<std::uint8_t>;

using test::OracleCrc;
using test::UtcMachine;
using test::Word;
using test::kMarchFifth;

struct Qv6Rig : ModuleRig {
    Qv6Rig() : ModuleRig(test::Qv6v2Fixture()) { EXPECT_TRUE(Plug()); }
    VPluggedMemoryMapA0__D3__02_v2& Q() { return test::Qv6v2(*module); }
};

void ExpectCrcs(const Bytes& b) {
    ASSERT_GT(b.size(), 20u);
    EXPECT_EQ(Word(b, 2), OracleCrc(b, 4, 16)) << "bootEEP";
    EXPECT_EQ(Word(b, 18), OracleCrc(b, 20, b.size())) << "wholeEEP";
}

TEST(Qv6v2Module, NewAndFilledConfigurationsAreTheDevicesBytes) {
    Qv6Rig m;
    UtcMachine machine;
    const Bytes empty = m.Laid();
    EXPECT_EQ(test::Qv6v2EmptyConfiguration("24/03/05,14:08:00"), empty);
    EXPECT_EQ(117u, empty.size());
    EXPECT_EQ(0x9A27, Word(empty, 2));
    EXPECT_EQ(0x987C, Word(empty, 18));
    ExpectCrcs(empty);

    m.Fill();
    const Bytes b = m.Laid();
    ASSERT_EQ(175u, b.size());
    EXPECT_EQ(175, Word(b, 16));
    EXPECT_EQ(Bytes({0x00, 0x88, 0x00, 0x20, 0x10, 0x00, 0x10, 0x00}), Bytes(b.begin() + 77, b.begin() + 85));
    EXPECT_EQ(Bytes({0x01, 0x9F, 0x00, 0x00, 0x10, 0x00}), Bytes(b.begin() + 88, b.begin() + 94));
    EXPECT_EQ(77, Word(b, 22));   // dinArray
    EXPECT_EQ(88, Word(b, 24));   // doutArray
    EXPECT_EQ(97, Word(b, 26));   // ainArray
    EXPECT_EQ(100, Word(b, 28));  // evtArray
    EXPECT_EQ(104, Word(b, 30));  // the user block
    EXPECT_EQ(0x6C, Word(b, 54));  // both subsets
    EXPECT_EQ(0x6C, Word(b, 56));
    EXPECT_EQ(109, Word(b, 32));  // eeInits
    EXPECT_EQ(5, b[136]);
    EXPECT_EQ("Dvere", std::string(b.begin() + 137, b.begin() + 142));
    EXPECT_EQ(6, b[159]);
    EXPECT_EQ("Svetlo", std::string(b.begin() + 160, b.begin() + 166));
    EXPECT_EQ(0x62DE, Word(b, 18));
    ExpectCrcs(b);
}

// A fixed byte of the layout that differs refuses the read and changes
// nothing; a wrong checksum is not checked.
TEST(Qv6v2Module, ReadsRefuseAnotherLayoutButNotAWrongChecksum) {
    Qv6Rig a;
    a.Fill();
    const Bytes good = a.Laid();
    for (size_t at : test::Qv6v2FixedBytes(good)) {
        SCOPED_TRACE(at);
        Bytes other = good;
        other[at] ^= 0x01;
        Qv6Rig b;
        const Bytes before = b.Laid();
        EXPECT_FALSE(b.Read(other));
        EXPECT_EQ(before, b.Laid());
    }
    Bytes badCrc = good;
    badCrc[2] ^= 0xFF;
    badCrc[18] ^= 0xFF;
    Qv6Rig c;
    ASSERT_TRUE(c.Read(badCrc));
    EXPECT_EQ("Sklad", c.Q().StationName()->GetBytes());
    EXPECT_EQ("Dvere", c.Q().InputValues(0).Texts[0]->GetBytes());
}

TEST(Qv6v2Module, AConfigurationPastTheMemoryIsRefusedAsTooLong) {
    Qv6Rig m;
    for (int i = 0; i < 8; ++i) {
        const auto& out = m.Q().OutputValues(i);
        out.Texts[0]->LoadBytes("o" + std::to_string(i) + std::string(200, 'x'));
        out.Texts[3]->LoadBytes(std::string(200, 'p'));
    }
    m.Commit();
    EXPECT_FALSE(m.Image().BuildLayout(false, false));
    EXPECT_EQ(std::vector<std::string>{"ConfigLong"}, m.h.app.ErrorKeys());
}

// Which input and output records a write keeps; a record read back absent
// holds empty texts, flags 0 and the 0.1 s times.
TEST(Qv6v2Module, RecordsAreKeptOnlyWhenTheyCarrySomething) {
    struct Case {
        const char* name;
        bool output;
        std::array<const char*, 4> texts;
        std::uint8_t flags;
        std::uint16_t time;
        bool kept;
    };
    const Case cases[] = {
        {"mention, name and state", false, {"in", "", "hi", ""}, 0x20, 16, true},
        {"name and states, no mention", false, {"in", "lo", "hi", ""}, 0x00, 16, false},
        {"mention without a name", false, {"", "lo", "hi", ""}, 0x20, 16, false},
        {"a delay other than 0.1 s", false, {"", "", "", ""}, 0x00, 17, true},
        {"negate alone", false, {"", "", "", ""}, 0x80, 16, true},
        {"output name and state", true, {"out", "", "ZAP", ""}, 0x00, 16, true},
        {"output pulse command alone", true, {"", "", "", "PULS"}, 0x00, 16, true},
        {"output name alone", true, {"out", "", "", ""}, 0x20, 16, false},
        {"output negate alone", true, {"", "", "", ""}, 0x80, 16, true},
        {"output pulse length alone", true, {"", "", "", ""}, 0x00, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Qv6Rig a;
        const auto& v = c.output ? a.Q().OutputValues(2) : a.Q().InputValues(2);
        for (size_t t = 0; t < 4; ++t) {
            if (v.Texts[t]) v.Texts[t]->LoadBytes(c.texts[t]);
        }
        v.Flags->LoadValue(c.flags);
        v.Times[0]->LoadValue(c.time);
        const Bytes laid = a.Laid();
        const size_t array = static_cast<size_t>(Word(laid, c.output ? 24 : 22));
        EXPECT_EQ(c.kept, laid.at(array + 1) != 0 || laid.at(array + 2) != 0) << "a record at the array's start";

        Qv6Rig b;
        const auto& r = c.output ? b.Q().OutputValues(2) : b.Q().InputValues(2);
        r.Flags->LoadValue(0x20);
        r.Times[0]->LoadValue(99);
        r.Texts[0]->LoadBytes("old");
        b.Commit();
        ASSERT_TRUE(b.Read(laid));
        EXPECT_EQ(c.kept ? c.flags : 0, r.Flags->GetValue());
        EXPECT_EQ(c.kept ? c.time : 16, r.Times[0]->GetValue());
        EXPECT_EQ(c.kept ? c.texts[0] : "", r.Texts[0]->GetBytes());
    }
}

TEST(Qv6v2Module, TwoWritesAMinuteApartDifferInTheClockAndItsChecksumOnly) {
    Qv6Rig m;
    UtcMachine machine;
    m.Fill();
    const Bytes first = m.Laid();
    machine.clock.Set(kMarchFifth + 60);
    const Bytes second = m.Laid();
    ASSERT_EQ(first.size(), second.size());
    const size_t clock = static_cast<size_t>(Word(first, 32)) + 1 + first[109] + 1 + first[110 + first[109]] + 1;
    std::vector<size_t> differ;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] != second[i]) differ.push_back(i);
    }
    for (size_t i : differ) {
        EXPECT_TRUE(i == 18 || i == 19 || (i >= clock && i < clock + 17)) << i;
    }
    EXPECT_EQ("24/03/05,14:09:00", std::string(second.begin() + static_cast<long>(clock),
                                               second.begin() + static_cast<long>(clock) + 17));
}

// Version 2.x is supported; an older one is refused naming V2.0 and a newer
// major one is built after the question (and outbids the version-1 module).
TEST(Qv6v2Module, ScoresTheVersionsItServes) {
    test::ControllerHarness h;
    RegisterQv6Devices(h.modules);
    h.store.Enable("A0__D3__02_v2");
    h.AddModule("A0__D3__02", {{kQv6Id, {0x0100}}}, [](std::uint32_t id, int, int) {
        return id == kQv6Id ? 1001000 : 0;
    });
    h.Make();
    VPluggedMemoryMap* module = nullptr;
    for (const auto& m : h.controller->Maps()) {
        if (dynamic_cast<VPluggedMemoryMapA0__D3__02_v2*>(m.get())) module = m.get();
    }
    ASSERT_NE(nullptr, module);
    const struct {
        std::uint32_t id;
        int major, minor, score;
    } cases[] = {{kQv6Id, 1, 0, 998000},  {kQv6Id, 2, 0, 3000000}, {kQv6Id, 2, 9, 3000000},
                 {kQv6Id, 3, 0, 1002000}, {0xA1D302, 2, 0, 0},     {0x03D302, 2, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.score, module->construct(c.id, c.major, c.minor, false)) << c.major << "." << c.minor;
    }
    h.boxes.Expect("LoadingDeviceNewer1", IDYES);
    EXPECT_FALSE(h.controller->PlugMemoryMap(kQv6Id, 3, 0, false));
    EXPECT_EQ(0, h.Module("A0__D3__02").builds);
    EXPECT_NE(nullptr, dynamic_cast<VPluggedMemoryMapA0__D3__02_v2*>(module)->StationName());

    // One identification and version offered; its name by edition.
    EXPECT_EQ(kQv6Id, module->DeviceId(0));
    EXPECT_EQ(kNoDevice, module->DeviceId(1));
    EXPECT_EQ(0x0200, module->VersionCode(kQv6Id, 0));
    EXPECT_EQ(-1, module->VersionCode(kQv6Id, 1));
    for (const auto& [edition, expected] : {std::pair{0, "QV6"}, {2, "TK9RV"}, {3, "WRQ7"}}) {
        VPluggedMemoryMapA0__D3__02_v2 named(*h.controller, edition, kModuleA0D302v2, {}, nullptr);
        bool known = false;
        std::string name;
        named.DeviceName(kQv6Id, 0x0200, known, name);
        EXPECT_TRUE(known);
        EXPECT_EQ(expected, name);
        named.DeviceName(0x03D302, 0x0200, known, name);
        EXPECT_FALSE(known);
    }
}

TEST(Qv6v2Module, ServesElevenInputsEightOutputsAndItsStationsName) {
    Qv6Rig m;
    for (int i = 0; i < 11; ++i) EXPECT_NE(nullptr, m.module->GetDigInput(i)) << i;
    for (int i = 0; i < 8; ++i) EXPECT_NE(nullptr, m.module->GetDigOutput(i)) << i;
    EXPECT_EQ(nullptr, m.module->GetDigInput(11));
    EXPECT_EQ(nullptr, m.module->GetDigInput(-1));
    EXPECT_EQ(nullptr, m.module->GetDigOutput(8));
    m.Q().StationName()->LoadBytes("A.<b>'\"");
    EXPECT_EQ("Ab", m.module->ConfigName());
    EXPECT_EQ("PW", m.module->GetDigInput(8)->NumberText());
    EXPECT_EQ("BAT", m.module->GetDigInput(10)->NumberText());
}

TEST(Qv6v2Module, TheFileHasThePartsInTheirOrderAndLoadsBack) {
    Qv6Rig a;
    a.Fill();
    const std::string xml = a.SaveXml();
    const auto file = (a.h.dir / "configuration.xml").string();
    int status = -1;
    EXPECT_EQ("", test::RunTool("xmllint --noout " + file + " 2>&1", &status));
    EXPECT_EQ(0, status);
    const auto children = [&](const std::string& path) {
        return test::RunTool("xmlstarlet sel -t -m '" + path + "/*' -v 'name()' -n " + file, &status);
    };
    EXPECT_EQ("General\nUserLists\nUserList\nDigitalInputs\nDigitalOutputs\nNumberedEvents\nSpecialEvents\n",
              children("/EEPROMmap/configuration"));
    EXPECT_EQ("PIN\nModemInits\nUseStationName\nSMSSendAttempts\nDTMFCallAttempts\nVDigInCfg\nStationName\nSCA\n",
              children("/EEPROMmap/configuration/General"));
    EXPECT_EQ("Name\nStateL\nStateH\nInStateMessage\nNegate\nTransitionTimeLH\nTransitionTimeHL\nActionsLH\nActionsHL\n",
              children("/EEPROMmap/configuration/DigitalInputs/DigitalInput[@name='1']"));
    EXPECT_EQ("Name\nStateL\nStateH\nInStateMessage\nNegate\nTransitionTimeLH\nTransitionTimeHL\n",
              children("/EEPROMmap/configuration/DigitalInputs/SpecialInput[@name='11']"));
    EXPECT_EQ("Name\nStateL\nStateH\nImpulse\nInStateMessage\nNegate\nImpulseDuration\n",
              children("/EEPROMmap/configuration/DigitalOutputs/DigitalOutput[@name='2']"));
    EXPECT_EQ("PowerOn\nPowerOff\nDeviceOn\nDeviceOff\nLowCredit\nBatteryOK\nLowBattery\nBoxpwrOn\nBoxpwrOff\n",
              children("/EEPROMmap/configuration/SpecialEvents"));
    EXPECT_EQ("128\n", test::RunTool("xmlstarlet sel -t -v 'count(//NumberedEvents/Event)' -n " + file, &status));
    EXPECT_EQ("8\n", test::RunTool("xmlstarlet sel -t -v 'count(//DigitalInput)' -n " + file, &status));
    EXPECT_EQ("3\n", test::RunTool("xmlstarlet sel -t -v 'count(//SpecialInput)' -n " + file, &status));

    Qv6Rig b;
    ASSERT_TRUE(b.LoadXml(xml));
    b.SaveXml();
    const auto c14n = [&](const std::filesystem::path& f) {
        return test::RunTool("xmllint --c14n " + f.string(), &status);
    };
    EXPECT_EQ(c14n(a.h.dir / "configuration.xml"), c14n(b.h.dir / "configuration.xml"));
}

TEST(Qv6v2Module, AReservedInputCountOutsideItsTableIsNotLoaded) {
    Qv6Rig a;
    const std::string xml = a.SaveXml();
    for (const char* count : {"3", "1", "9"}) {
        SCOPED_TRACE(count);
        std::string edited = xml;
        const size_t at = edited.find("<VDigInCfg>0<");
        ASSERT_NE(std::string::npos, at);
        edited.replace(at, 13, std::string("<VDigInCfg>") + count + "<");
        Qv6Rig b;
        ASSERT_TRUE(b.LoadXml(edited));
        EXPECT_EQ(std::string(count) == "3" ? 3 : 0, b.Q().ReservedInputs()->GetValue());
    }
}

TEST(Qv6v2Module, ADumpFileNamesTheDeviceAndLoadsBack) {
    Qv6Rig a;
    a.Fill();
    const Bytes laid = a.Laid();
    const auto file = a.h.dir / "dump.eep";
    ASSERT_TRUE(a.h.controller->SaveEepFile(file));
    int status = -1;
    // The header's length word and size code, then the identification low
    // byte first and the version minor, major: A0-D3-02 V2.0.
    std::istringstream head(test::RunTool("od -An -tx1 -j3 -N5 " + file.string(), &status));
    std::vector<std::string> bytes;
    for (std::string byte; head >> byte;) bytes.push_back(byte);
    EXPECT_EQ((std::vector<std::string>{"02", "d3", "a0", "00", "02"}), bytes);
    Qv6Rig b;
    ASSERT_TRUE(b.h.controller->LoadEepFile(file));
    b.Commit();
    EXPECT_EQ("Sklad", b.Q().StationName()->GetBytes());
    EXPECT_EQ(laid, b.Laid());
}

// The golden configurations as a device or another program may store them:
// the same settings, the user block's reference lists in another order than
// our layout gives them (the subsets' lists last), typed over the golden
// image at their address, and every pointer to them following.
struct TListsReordered {
    size_t At;                                   // the first list
    std::vector<int> Lists;                      // count, then user record addresses
    std::vector<std::pair<size_t, int>> Words;   // the pointers: where, which list
};
Bytes Reordered(Bytes image, const TListsReordered& r) {
    const auto put = [&image](size_t at, int byte) { image.at(at) = static_cast<std::uint8_t>(byte); };
    for (size_t i = 0; i < r.Lists.size(); ++i) put(r.At + i, r.Lists[i]);
    for (const auto& [at, word] : r.Words) {
        put(at, word & 0xFF);
        put(at + 1, word >> 8);
    }
    const std::uint16_t crc = test::Qv6Crc(image, 36, image.size());
    put(34, crc & 0xFF);
    put(35, crc >> 8);
    return image;
}
const TListsReordered kQv6v2ListsReordered = {
    337,
    {0,                   // 337 nobody: the call on power failure
     2, 63, 1, 14, 1,     // 338 users 3 (319), 1 (270): the SMS of input 1
     1, 35, 1,            // 343 user 2 (291): UsersCanConfig, the call of input 1
     2, 14, 1, 63, 1},    // 346 users 1, 3: UsersNotify, the SMS of event 4
    {{70, 346}, {72, 343},                                  // UsersNotify, UsersCanConfig
     {695, 338}, {714, 343}, {727, 346}, {743, 337}}};      // the actions, in the bodies' order
const TListsReordered kQva7ListsReordered = {
    609,
    {0,                   // 609 nobody: the call on power failure
     1, 188, 1,           // 610 user 1 (444): the call of analogue input 1
     2, 241, 1, 188, 1,   // 613 users 3 (497), 1: the SMS of input 1
     1, 211, 1,           // 618 user 2 (467): UsersCanConfig, the call of input 1, the SMS of analogue input 1
     2, 188, 1, 241, 1},  // 621 users 1, 3: UsersNotify, the SMS of event 4
    {{70, 621}, {72, 618},
     {1232, 613}, {1251, 618}, {1264, 621}, {1280, 618}, {1298, 610}, {1310, 609}}};

// Read from the device or loaded from a dump and written unchanged, such an
// image gives back its own bytes, again at the next write; the lists of a
// file loaded after it take our order again.
TEST(Qv6v2Module, AnUnchangedReadOrDumpWritesTheBytesItCameFrom) {
    const struct {
        const test::TModuleFixture& fixture;
        Bytes image;
    } cases[] = {{test::Qv6v2Fixture(), Reordered(test::Qv6v2GoldenImage(), kQv6v2ListsReordered)},
                 {test::Qva7Fixture(), Reordered(test::Qva7Fixture().GoldenImage(), kQva7ListsReordered)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture.Name);
        const Bytes golden = c.fixture.GoldenImage();
        ASSERT_EQ(golden.size(), c.image.size());
        ASSERT_NE(golden, c.image);

        ModuleRig reader(c.fixture);
        ASSERT_TRUE(reader.Plug());
        ASSERT_TRUE(reader.Read(c.image));
        EXPECT_EQ(std::vector<std::string>{}, test::ByteDifferences(c.image, reader.Laid()));
        EXPECT_EQ(c.image, reader.Laid());
        if (c.fixture.GoldenXml) {
            ASSERT_TRUE(reader.LoadXml(c.fixture.GoldenXml()));
        } else {
            c.fixture.GoldenFill(*reader.module);
        }
        EXPECT_EQ(std::vector<std::string>{}, test::ByteDifferences(golden, reader.Laid()));

        // A dump of the same length: its head, then the image.
        ModuleRig source(c.fixture);
        ASSERT_TRUE(source.Plug());
        ASSERT_TRUE(source.Read(golden));
        const auto dump = source.h.dir / "dump.eep";
        ASSERT_TRUE(source.h.controller->SaveEepFile(dump));
        const auto other = source.h.dir / "other.eep";
        test::WriteFile(other, test::ReadFile(dump).substr(0, 14) + std::string(c.image.begin(), c.image.end()));
        ModuleRig loader(c.fixture);
        ASSERT_TRUE(loader.Plug());
        ASSERT_TRUE(loader.h.controller->LoadEepFile(other));
        EXPECT_EQ(std::vector<std::string>{}, test::ByteDifferences(c.image, loader.Laid()));
    }
}

// The reserved-input byte counts digital inputs: a memory or a dump whose
// byte counts more than the eight is refused on either module and changes
// nothing, as the file refuses it; a count the device knows reads back.
TEST(Qv6v2Module, AReadOrDumpRefusesAReservedInputCountAboveEight) {
    const struct {
        int reserved;
        bool read;
    } cases[] = {{0, true}, {1, true}, {8, true}, {9, false}, {65, false}, {255, false}};
    for (const test::TModuleFixture* f : {&test::Qv6v2Fixture(), &test::Qva7Fixture()}) {
        ModuleRig source(*f);
        ASSERT_TRUE(source.Plug());
        f->FillModule(*source.module);
        const Bytes good = source.Laid();
        const auto dump = source.h.dir / "dump.eep";
        ASSERT_TRUE(source.h.controller->SaveEepFile(dump));
        const std::string file = test::ReadFile(dump);
        const size_t reserved = static_cast<size_t>(Word(good, static_cast<size_t>(Word(good, 0)) + 4)) + 8;
        ASSERT_EQ(0, good.at(reserved));
        // The dump's data follow its 2-byte header length and 12-byte header.
        ASSERT_EQ(14 + good.size(), file.size());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f->Name) + " " + std::to_string(c.reserved));
            // The memory of a device that holds the count, its checksum right.
            Bytes image = good;
            image[reserved] = static_cast<std::uint8_t>(c.reserved);
            const size_t whole = static_cast<size_t>(Word(image, 0)) + 2;
            const std::uint16_t crc = test::Qv6Crc(image, whole + 2, image.size());
            image[whole] = static_cast<std::uint8_t>(crc & 0xFF);
            image[whole + 1] = static_cast<std::uint8_t>(crc >> 8);
            ModuleRig device(*f);
            ASSERT_TRUE(device.Plug());
            const Bytes before = device.Laid();
            EXPECT_EQ(c.read, device.Read(image));
            EXPECT_EQ(c.read ? image : before, device.Laid());
            EXPECT_EQ(c.read ? c.reserved : 0, test::Qv6v2(*device.module).ReservedCount());

            const std::string edited = file.substr(0, 14) + std::string(image.begin(), image.end());
            const auto other = device.h.dir / "edited.eep";
            test::WriteFile(other, edited);
            ModuleRig loader(*f);
            ASSERT_TRUE(loader.Plug());
            EXPECT_EQ(c.read, loader.h.controller->LoadEepFile(other));
            loader.Commit();
            EXPECT_EQ(c.read ? image : before, loader.Laid());
        }
    }
}

// A read replaces what an earlier read brought: a list the memory does not
// mention is enabled and empty again, whatever it held, and the device's
// own bytes are laid out again.
TEST(Qv6v2Module, AListTheMemoryDoesNotMentionReadsEnabledAndEmpty) {
    for (const test::TModuleFixture* f : {&test::Qv6v2Fixture(), &test::Qva7Fixture()}) {
        SCOPED_TRACE(f->Name);
        ModuleRig m(*f);
        ASSERT_TRUE(m.Plug());
        const Bytes fresh = m.Laid();
        ASSERT_TRUE(m.Read(f->GoldenImage()));
        VPluggedMemoryMapA0__D3__02_v2& q = test::Qv6v2(*m.module);
        ASSERT_FALSE(q.List(0x0102)->IsEnabled());
        ASSERT_EQ(2, q.List(0x0000)->ActionCount());
        ASSERT_TRUE(m.Read(fresh));
        for (const std::uint16_t id : {0x0000, 0x0102, 0x1004, 0xFF01}) {
            EXPECT_TRUE(q.List(id)->IsEnabled()) << id;
            EXPECT_EQ(0, q.List(id)->ActionCount()) << id;
        }
        EXPECT_EQ(fresh, m.Laid());
    }
}

// c reserved inputs give 2^(c - 1) numbered events: the inputs below c - 1
// and the action buttons of the inputs below c are disabled.
TEST(Qv6v2Module, ReservedInputsTradeInputsForNumberedEvents) {
    Qv6Rig m;
    const struct {
        int reserved;
        int firstInput;   // the first input enabled
        int firstList;    // the first input whose lists are enabled
        int events;       // numbered events enabled
    } cases[] = {{0, 0, 0, 0}, {2, 1, 2, 2}, {8, 7, 8, 128}, {1, 0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reserved);
        m.Q().ReservedInputsChanged(nullptr, static_cast<std::uint8_t>(c.reserved));
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(i >= c.firstList, m.Q().ListWindow(static_cast<std::uint16_t>(i))->IsEnabled()) << i;
            EXPECT_EQ(i >= c.firstList, m.Q().ListWindow(static_cast<std::uint16_t>(0x100 + i))->IsEnabled()) << i;
        }
        for (int i = 0; i < 128; ++i) {
            EXPECT_EQ(i < c.events, m.Q().ListWindow(static_cast<std::uint16_t>(0x1000 + i))->IsEnabled()) << i;
        }
        for (int s = 0; s < kSpecialLists; ++s) {
            EXPECT_TRUE(m.Q().ListWindow(static_cast<std::uint16_t>(0xFF00 + s))->IsEnabled());
        }
    }
}

// The module on a frame of fake controls, as the frame's rows show it.
struct FramedQv6 : ModuleRig {
    FramedQv6() : ModuleRig(test::Qv6v2Fixture(), {.framed = true}) { EXPECT_TRUE(Plug()); }
    VPluggedMemoryMapA0__D3__02_v2& Q() { return test::Qv6v2(*module); }
    bool Enabled(const std::string& name) { return W(name).enabled; }
};

TEST(Qv6v2Frame, ReservedInputsMarkTheirRowsAndTakeTheirButtons) {
    FramedQv6 m;
    const struct {
        int reserved;
        const char* label1;  // the first input's row label
        const char* label2;
        bool input2Enabled, explained;
        int firstButtons;  // the first input whose action buttons are enabled
        int events;
    } cases[] = {{0, "1", "2", true, false, 0, 0}, {2, "1*", "2", true, true, 2, 2}, {8, "1*", "2*", false, true, 8, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reserved);
        m.W("VDinTBarReserved").Slide(c.reserved == 0 ? 0 : c.reserved - 1);
        m.Tick();
        EXPECT_EQ(c.reserved, m.Q().ReservedCount());
        EXPECT_EQ(c.label1, m.W("LabelDin0").text);
        EXPECT_EQ(c.label2, m.W("LabelDin1").text);
        EXPECT_EQ(c.input2Enabled, m.Enabled("EditDinName1"));
        EXPECT_EQ(c.reserved != 8, m.Enabled("EditDinName6"));
        EXPECT_TRUE(m.Enabled("EditDinName7"));
        EXPECT_EQ(c.explained, m.W("LabelReservedExplain").visible);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(i >= c.firstButtons, m.Enabled("SBtnDinLH" + std::to_string(i))) << i;
            EXPECT_EQ(i >= c.firstButtons, m.Enabled("SBtnDinHL" + std::to_string(i))) << i;
        }
        for (int column = 0; column < 16; ++column) {
            EXPECT_EQ(column < c.events, m.Enabled("SBtnVDin" + std::to_string(column))) << column;
        }
        EXPECT_TRUE(m.Enabled("SBtnDinLH8"));
        EXPECT_EQ("PW", m.W("LabelDin8").text);
    }
}

TEST(Qv6v2Frame, NumberedEventsScrollSixteenColumnsAtATime) {
    FramedQv6 m;
    EXPECT_TRUE(m.W("SBarVDigIn").visible);
    EXPECT_FALSE(m.W("SBarDigIn").visible);
    EXPECT_FALSE(m.W("SBarDigOut").visible);
    EXPECT_EQ(112, m.module->ScrollRows(kQv6v2EventColumns, 112));
    for (int column = 0; column < 16; ++column) {
        EXPECT_EQ(std::to_string(112 + column), m.W("LabelVDin" + std::to_string(column)).text);
    }
    // Past the last full page: the last sixteen.
    EXPECT_EQ(112, m.module->ScrollRows(kQv6v2EventColumns, 120));
    // The first column's button now opens event 112's list.
    EXPECT_EQ(BuiltInText(U"Číslovaná událost 112"), m.W("SBtnVDin0").hint);
    m.module->ScrollRows(kQv6v2EventColumns, 0);
    EXPECT_EQ("0", m.W("LabelVDin0").text);
    EXPECT_EQ(BuiltInText(U"Číslovaná událost 0"), m.W("SBtnVDin0").hint);
}

// PWR WATCH's row opens the power lists with its two buttons; BOX PWR and
// BATT have their fixed controls, and BATT no L->H time.
TEST(Qv6v2Frame, TheInternalInputsRowsAndButtons) {
    FramedQv6 m;
    m.W("EditDinName8").Type("Sit");
    m.W("EditDinName8").Leave();
    m.W("EditPwrBoxName").Type("Box");
    m.W("EditPwrBoxName").Leave();
    m.W("EditBattName").Type("Aku");
    m.W("EditBattName").Leave();
    m.Tick();
    EXPECT_EQ("Sit", m.Q().InputValues(8).Texts[0]->GetBytes());
    EXPECT_EQ("Box", m.Q().InputValues(9).Texts[0]->GetBytes());
    EXPECT_EQ("Aku", m.Q().InputValues(10).Texts[0]->GetBytes());
    EXPECT_EQ("PWB", m.W("LabelPwrBoxLabel").text);
    EXPECT_EQ("BAT", m.W("LabelBattLabel").text);
    EXPECT_EQ(0u, m.widgets.count("EditBattLH1"));
    EXPECT_EQ(0u, m.widgets.count("CheckPwrBoxCpl"));
    for (const char* name : {"SBtnDinLH8", "SBtnDinHL8", "SBtnSwitchOn", "SBtnSwitchOff", "SBtnLowCredit",
                             "SBtnBatteryLow", "SBtnPwrBoxLH", "SBtnPwrBoxHL"}) {
        EXPECT_NE(nullptr, m.W(name).boundTo) << name;
    }
    EXPECT_EQ(BuiltInText(U"Obnovení napájení"), m.W("SBtnDinLH8").hint);
    EXPECT_EQ(BuiltInText(U"Výpadek napájení"), m.W("SBtnDinHL8").hint);
}

TEST(Qv6v2Frame, APictureClickPicksTheTrackBarsPosition) {
    const struct {
        int x, width, position;
    } cases[] = {{0, 160, 0}, {19, 160, 0}, {20, 160, 1}, {140, 160, 7}, {159, 160, 7}, {400, 160, 7}, {-3, 160, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.position, ReservedPicturePosition(c.x, c.width)) << c.x;
}

TEST(Qv6v2Module, TheReservedInputEditTakesZeroAndTwoToEight) {
    Qv6Rig m;
    VSettingByte2IntervalGap edit(m.Q().ReservedInputs(), nullptr, 0, 8, 1, 1);
    const struct {
        const char* text;
        int value;
        bool error;
    } cases[] = {{"0", 0, false}, {"1", 2, true}, {"2", 2, false}, {"8", 8, false}, {"9", 8, true}};
    for (const auto& c : cases) {
        bool error = false;
        EXPECT_EQ(c.value, edit.TextToValue(c.text, error)) << c.text;
        EXPECT_EQ(c.error, error) << c.text;
    }
}

}  // namespace
}  // namespace qv
