// Choosing and plugging a device module: the score bands, the search, the
// questions before a configuration is replaced, the variant byte, the module
// switches in the settings, the module base's services and unplugging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config_file_format.h"
#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"

namespace qv {
namespace {

using test::ControllerHarness;
using test::FakeModule;

// This id has the byte 0x01 above the three bytes of k08D302; later tests read that upper byte as
// the device variant.
constexpr std::uint32_t k08D302 = 0x08D302;
constexpr std::uint32_t k08D302v1 = 0x0108D302;
constexpr std::uint32_t k01DA02 = 0x01DA02;

int Fixed(int score) { return score; }

// The bands run as follows: 0 is not this device, 1 to 999999 older, 1000000 to 2999999 newer, and
// 3000000 upward supported. Version 7.0 sits 7000 above 1000000 as a newer score (1007000) and
// 7000 below it as an older one (993000). The 2.15 round trip checks a two-digit minor.
TEST(ScoreBands, EdgesAndVersions) {
    struct Case {
        int score;
        TScoreBand band;
    };
    const Case cases[] = {
        {0, TScoreBand::NotThisDevice}, {1, TScoreBand::Older},        {999999, TScoreBand::Older},
        {1000000, TScoreBand::Newer},   {2999999, TScoreBand::Newer},  {3000000, TScoreBand::Supported},
        {3500000, TScoreBand::Supported},
    };
    for (const Case& c : cases) EXPECT_EQ(ScoreBand(c.score), c.band) << c.score;
    EXPECT_EQ(NewerScoreVersion(1007000), (TVersionNumber{7, 0}));
    EXPECT_EQ(OlderScoreVersion(993000), (TVersionNumber{7, 0}));
    EXPECT_EQ(NewerScore({7, 0}), 1007000);
    EXPECT_EQ(OlderScore({7, 0}), 993000);
    EXPECT_EQ(OlderScoreVersion(OlderScore({2, 15})), (TVersionNumber{2, 15}));
}

// Three modules in table order, each answering a fixed score.
TEST(Plugging, SearchKeepsTheStrictlyHighestAndStopsAtSupported) {
    struct Case {
        const char* what;
        int a, b, c;
        // This is the index into the three modules in table order.
        int winner;  // 0, 1 or 2; -1 none
        // This is whether the third module's score was requested at all.
        bool cAsked;
    };
    const Case cases[] = {
        {"higher later wins", 1500000, 2000000, 0, 1, true},
        {"tie keeps the earlier", 2000000, 2000000, 0, 0, true},
        {"two supported: the later is not asked", 0, 3000000, 3000000, 1, false},
        {"newer edge below supported", 2999999, 3000000, 3500000, 1, false},
        {"nothing fits", 0, 0, 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerHarness h;
        const char* names[] = {"01DA0_123_01", "08__D3__02", "30__D3__82"};
        const int scores[] = {c.a, c.b, c.c};
        for (int i = 0; i < 3; ++i) {
            const int score = scores[i];
            // Every module lists 08-D3-02 at 1.0 and answers its fixed score whatever it is asked.
            h.AddModule(names[i], {{k08D302, {0x0100}}}, [score](std::uint32_t, int, int) { return Fixed(score); });
        }
        VUniModule& controller = h.Make();
        // With every score 0, the plug is refused (true), and only LoadingDeviceNotSupported is
        // reported, with no active map.
        if (c.winner < 0) {
            EXPECT_TRUE(controller.PlugMemoryMap(k08D302, 1, 0, false));
            EXPECT_EQ(h.app.ErrorKeys(), std::vector<std::string>{"LoadingDeviceNotSupported"});
            EXPECT_EQ(controller.ActiveMapIndex(), -1);
            continue;
        }
        // A winner in the newer band brings the newer question first, and answering Yes lets the
        // plug go on.
        if (ScoreBand(scores[c.winner]) == TScoreBand::Newer) h.boxes.Expect("LoadingDeviceNewer1", IDYES);
        // Here false means plugged. The winner is built exactly once, so losing modules are only
        // asked for their score. In "tie keeps the earlier" two equal scores keep module 0, since
        // only a strictly higher score replaces it.
        EXPECT_FALSE(controller.PlugMemoryMap(k08D302, 1, 0, false));
        EXPECT_EQ(controller.ActiveMapIndex(), c.winner);
        EXPECT_EQ(h.Module(names[c.winner]).builds, 1);
        // Once a module scores 3000000 or more the search stops. In "newer edge" the third
        // module's higher 3500000 is never asked for.
        EXPECT_EQ(h.Module("30__D3__82").asked > 0, c.cAsked);
    }
}

// A plugged 08-D3-02 V1.5 (supported 1.0 to 2.9), then another plug.
struct QuestionCase {
    const char* what;
    std::uint32_t id;
    int major, minor;
    bool connecting;
    // Box keys and answers are queued before the second plug, in the order the boxes must come.
    std::vector<std::pair<std::string, int>> script;
    std::vector<std::string> errors;
    // This is the value PlugMemoryMap is expected to return; true means refused.
    bool refused;
    bool rebuilt;        // the 08-D3-02 module was built again, or the other one was built
    std::string header;  // the device and version the header holds afterwards
};

TEST(Plugging, QuestionsBeforeAConfigurationIsReplaced) {
    // The same major with another minor asks nothing. Another major asks LoadingDiffEepV1, and
    // another device LoadingDiffEep1. A newer version asks the version question and then the newer
    // one. An older or unknown device is asked about and then reported. Connecting uses the
    // Connecting keys, and Cancel refuses like No.
    const QuestionCase cases[] = {
        {"load: same device and version", k08D302, 1, 5, false, {}, {}, false, false, "08-D3-02 1.5"},
        {"load: another minor version only", k08D302, 1, 7, false, {}, {}, false, false, "08-D3-02 1.7"},
        {"load: another major version, Yes", k08D302, 2, 0, false, {{"LoadingDiffEepV1", IDYES}}, {}, false, true,
         "08-D3-02 2.0"},
        {"load: another major version, No", k08D302, 2, 0, false, {{"LoadingDiffEepV1", IDNO}}, {}, true, false,
         "08-D3-02 1.5"},
        {"load: another device, Yes", k01DA02, 1, 0, false, {{"LoadingDiffEep1", IDYES}}, {}, false, true,
         "01-DA-02 1.0"},
        {"load: another device, No", k01DA02, 1, 0, false, {{"LoadingDiffEep1", IDNO}}, {}, true, false,
         "08-D3-02 1.5"},
        {"load: newer, No", k08D302, 3, 0, false,
         {{"LoadingDiffEepV1", IDYES}, {"LoadingDeviceNewer1", IDNO}}, {}, true, false, "08-D3-02 1.5"},
        {"load: older", k08D302, 0, 9, false, {{"LoadingDiffEepV1", IDYES}}, {"LoadingDeviceOlder1"}, true, false,
         "08-D3-02 1.5"},
        {"load: unknown device", 0x123456, 1, 0, false, {{"LoadingDiffEep1", IDYES}},
         {"LoadingDeviceNotSupported"}, true, false, "08-D3-02 1.5"},
        {"connect: another device, Yes", k01DA02, 1, 0, true, {{"ConnectingDiffDev", IDYES}}, {}, false, true,
         "01-DA-02 1.0"},
        {"connect: another device, Cancel", k01DA02, 1, 0, true, {{"ConnectingDiffDev", IDCANCEL}}, {}, true, false,
         "08-D3-02 1.5"},
        {"connect: another major, No", k08D302, 2, 1, true, {{"ConnectingDiffVer1", IDNO}}, {}, true, false,
         "08-D3-02 1.5"},
        {"connect: newer, Yes", k08D302, 3, 0, true,
         {{"ConnectingDiffVer1", IDYES}, {"ConnectingDeviceNewer1", IDYES}}, {}, false, true, "08-D3-02 3.0"},
        {"connect: unsupported", 0x123456, 1, 0, true, {{"ConnectingDiffDev", IDYES}}, {"DeviceNotSupported"}, true,
         false, "08-D3-02 1.5"},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerHarness h;
        h.AddModule("01DA0_123_01", {{k01DA02, {0x0100}}}, test::VersionScore(k01DA02, {1, 0}, {1, 9}));
        h.AddModule("08__D3__02", {{k08D302, {0x0105}}}, test::VersionScore(k08D302, {1, 0}, {2, 9}));
        VUniModule& controller = h.Make();
        // The first plug loads 08-D3-02 1.5, and it must succeed before any case can replace it.
        ASSERT_FALSE(controller.PlugMemoryMap(k08D302, 1, 5, false));
        // This pointer identifies the settings root, so a refused case can prove the configuration
        // stayed in place.
        const VSettingTop* rootBefore = controller.Settings();
        // Builds are summed over both modules, so a rebuild of either counts.
        const int builds = h.Module("08__D3__02").builds + h.Module("01DA0_123_01").builds;

        for (const auto& [key, answer] : c.script) h.boxes.Expect(key, answer);
        EXPECT_EQ(controller.PlugMemoryMap(c.id, c.major, c.minor, c.connecting), c.refused);
        EXPECT_EQ(h.app.ErrorKeys(), c.errors);
        const int buildsAfter = h.Module("08__D3__02").builds + h.Module("01DA0_123_01").builds;
        EXPECT_EQ(buildsAfter > builds, c.rebuilt);
        if (!c.rebuilt) {
            EXPECT_EQ(controller.Settings(), rootBefore) << "the settings were replaced";
        }
        // DeviceText formats the id as dashed hex pairs, so the header reads like "08-D3-02 1.5".
        const auto& header = controller.Image().EEPROMid;
        EXPECT_EQ(DeviceText(header.GetId(), 0) + " " + std::to_string(header.VersionMajor) + "." +
                      std::to_string(header.VersionMinor),
                  c.header);
    }
}

TEST(Plugging, NewerAndOlderMessagesCarryBothVersions) {
    ControllerHarness h;
    // This module is scored by VersionScore with 7.0 as both ends, so 8.0 is newer and 5.0 older.
    h.AddModule("08__D3__02", {{k08D302, {0x0700}}}, test::VersionScore(k08D302, {7, 0}, {7, 0}));
    VUniModule& controller = h.Make();
    h.boxes.Expect("ConnectingDeviceNewer1", IDYES);
    EXPECT_FALSE(controller.PlugMemoryMap(k08D302, 8, 0, true));
    ASSERT_EQ(h.boxes.texts.size(), 1u);
    // Box texts hold each key in braces. The found version 8.0 comes before the second part, and
    // the known 7.0 ends the sentence before the closing question.
    EXPECT_NE(h.boxes.texts[0].find(" 8.0{ConnectingDeviceNewer2}"), std::string::npos) << h.boxes.texts[0];
    EXPECT_NE(h.boxes.texts[0].find(" 7.0.\n{ConnectAnywayQ}"), std::string::npos) << h.boxes.texts[0];
    // Yes to the newer question builds the module once and plugs 8.0.
    EXPECT_EQ(h.Module("08__D3__02").builds, 1);

    // Against the plugged 8.0, a 5.0 differs in major, so the version question comes first. The
    // plug is then refused as older, with an error naming 5.0 and 7.0.
    h.boxes.Expect("ConnectingDiffVer1", IDYES);
    EXPECT_TRUE(controller.PlugMemoryMap(k08D302, 5, 0, true));
    ASSERT_FALSE(h.app.errors.empty());
    EXPECT_NE(h.app.errors.back().find(" 5.0{ConnectingDeviceOlder2}"), std::string::npos) << h.app.errors.back();
    EXPECT_NE(h.app.errors.back().find(" 7.0."), std::string::npos) << h.app.errors.back();
}

// The questions at connecting name the device found in a translation's
// wording too: its text says where the name goes.
TEST(Plugging, TheQuestionsAtConnectingNameTheDeviceInTheLanguagesWording) {
    struct Case {
        const char* what;
        std::uint32_t id;
        int major;
        const char* key;
        // In the language's own text, %1 marks where the device name goes.
        const char* own;       // the language's text of the key; none: the built-in one
        std::string question;  // how the question begins
    };
    const Case cases[] = {
        {"another device", k01DA02, 1, "ConnectingDiffDev", "Another device (%1) answered.",
         "{ConnectingDiffDev}Another device (Pump) answered.\n{ReloadConfig}"},
        {"a newer version", k08D302, 8, "ConnectingDeviceNewer1", "The device %1 has",
         "{ConnectingDeviceNewer1}The device Alarm has 8.0{ConnectingDeviceNewer2}"},
        // The built-in Czech wording puts the name in brackets in both.
        {"another device, built-in", k01DA02, 1, "ConnectingDiffDev", nullptr,
         "{ConnectingDiffDev}Bylo nalezeno jiné zařízení (Pump), než"},
        {"a newer version, built-in", k08D302, 8, "ConnectingDeviceNewer1", nullptr,
         "{ConnectingDeviceNewer1}Verze nalezeného zařízení (Alarm) je 8.0{ConnectingDeviceNewer2}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerHarness h;
        const auto named = [](FakeModule& m) {
            m.nameFn = [](std::uint32_t id, int) { return id == k01DA02 ? "Pump" : "Alarm"; };
        };
        h.AddModule("01DA0_123_01", {{k01DA02, {0x0100}}}, test::VersionScore(k01DA02, {1, 0}, {1, 9}), named);
        h.AddModule("08__D3__02", {{k08D302, {0x0700}}}, test::VersionScore(k08D302, {7, 0}, {7, 0}), named);
        if (c.own) h.texts.own[c.key] = c.own;
        VUniModule& controller = h.Make();
        // A configuration of the 08-D3-02 7.0 is loaded for another device
        // to be found; the newer 08-D3-02 is found with none loaded.
        if (c.id != k08D302) ASSERT_FALSE(controller.PlugMemoryMap(k08D302, 7, 0, false));
        // The single question is cancelled, and only the opening of its text, the length of the
        // case's question, is compared.
        h.boxes.Expect(c.key, IDCANCEL);
        controller.PlugMemoryMap(c.id, c.major, 0, true);
        ASSERT_EQ(h.boxes.texts.size(), 1u);
        EXPECT_EQ(h.boxes.texts[0].substr(0, c.question.size()), c.question) << h.boxes.texts[0];
    }
}

TEST(Plugging, LoadAsksTheSaveQuestionAndAnUnattendedRunLoadsWithoutBoxes) {
    ControllerHarness h;
    h.AddModule("01DA0_123_01", {{k01DA02, {0x0100}}}, test::VersionScore(k01DA02, {1, 0}, {1, 9}));
    h.AddModule("08__D3__02", {{k08D302, {0x0105}}}, test::VersionScore(k08D302, {1, 0}, {2, 9}));
    VUniModule& controller = h.Make();
    ASSERT_FALSE(controller.PlugMemoryMap(k08D302, 1, 5, false));

    // The configuration counts as unsaved, and cancelling the save question refuses the plug, so
    // it returns true.
    h.app.configSaved = false;
    h.app.cancelSave = true;
    EXPECT_TRUE(controller.PlugMemoryMap(k01DA02, 1, 0, false));
    EXPECT_EQ(h.app.saveQuestions, 1);

    h.app.cancelSave = false;
    h.app.batchMode = true;
    // In batch mode the save question is still counted, but no box is asked. The other device is
    // plugged without the LoadingDiffEep1 question that an attended run would ask.
    EXPECT_FALSE(controller.PlugMemoryMap(k01DA02, 1, 0, false));
    EXPECT_EQ(h.app.saveQuestions, 2);
    EXPECT_TRUE(h.boxes.asked.empty());
    EXPECT_EQ(controller.Image().EEPROMid.GetId(), k01DA02);
}

// The 24-input module lists 08-D3-02, the 8-input one 08-D3-02 with variant 01.
void AddVariantModules(ControllerHarness& h) {
    // Each module lists its one id at version 2.0. It scores kScoreSupported for exactly that id
    // and 0 otherwise, and names only that id.
    const auto add = [&h](const char* className, std::uint32_t listed, const char* name) {
        h.AddModule(
            className, {{listed, {0x0200}}},
            [listed](std::uint32_t id, int, int) { return id == listed ? kScoreSupported : 0; },
            [listed, name](FakeModule& m) {
                m.nameFn = [listed, name](std::uint32_t id, int) { return std::string(id == listed ? name : ""); };
            });
    };
    add("08__D3__02", k08D302, "BX (24)");
    add("30__D3__82", k08D302v1, "BX (8)");
}

TEST(Plugging, TheVariantByteChoosesTheModuleOfANewConfiguration) {
    ControllerHarness h;
    AddVariantModules(h);
    VUniModule& controller = h.Make();
    // Loading the variant id picks the 8-input module and keeps the variant byte apart. The header
    // holds only the three bytes 0x08D302.
    ASSERT_FALSE(controller.PlugMemoryMap(k08D302v1, 2, 0, false));
    EXPECT_EQ(controller.ActiveMapIndex(), 1);
    EXPECT_EQ(controller.Image().DeviceVariant, 1);
    EXPECT_EQ(controller.Image().EEPROMid.GetId(), k08D302);
    // The file suffix is the full id in hex, variant included: 0x0108D302 gives "108D302".
    EXPECT_EQ(h.app.suffixes.back(), "108D302");
    EXPECT_EQ(h.app.deviceLabel, "BX (8)");
}

// A device reports its three identification bytes, which the configurations
// of both variants share: neither the device on the line nor the other
// variant's file of the same version asks a question or replaces the
// module, which keeps its variant and its name; another major version is
// still asked about.
TEST(Plugging, BothVariantsAreOneDevice) {
    struct Case {
        const char* what;
        std::uint32_t plugged;
        bool connecting;
        std::uint32_t id;
        int major, minor;
        // The question is answered Yes when asked; none is expected when it is null.
        const char* question;  // answered Yes; none asked when null
        int module;            // the module plugged afterwards
        // This is the minor version the header holds afterwards; a newer minor from the line is
        // taken over, as 2.3 gives 3.
        int minorAfter;
    };
    const Case cases[] = {
        {"the 8-input configuration, the device on the line", k08D302v1, true, k08D302, 2, 0, nullptr, 1, 0},
        {"the device with a newer minor version", k08D302v1, true, k08D302, 2, 3, nullptr, 1, 3},
        {"the 24-input file of the same version", k08D302v1, false, k08D302, 2, 0, nullptr, 1, 0},
        {"the 8-input file into the 24-input configuration", k08D302, false, k08D302v1, 2, 0, nullptr, 0, 0},
        {"the device with another major version", k08D302v1, true, k08D302, 3, 0, "ConnectingDiffVer1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerHarness h;
        AddVariantModules(h);
        VUniModule& controller = h.Make();
        ASSERT_FALSE(controller.PlugMemoryMap(c.plugged, 2, 0, false));
        if (c.question) h.boxes.Expect(c.question, IDYES);
        if (c.connecting) {
            // The version word packs major above minor: 2.3 gives 0x0203. SetDevice alone changes
            // nothing until Tick handles the device found.
            controller.Driver()->SetDevice(c.id, static_cast<std::uint16_t>(c.major << 8 | c.minor));
            controller.Tick();
        } else {
            ASSERT_FALSE(controller.PlugMemoryMap(c.id, c.major, c.minor, false));
        }
        EXPECT_EQ(h.boxes.asked, c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{});
        EXPECT_EQ(controller.ActiveMapIndex(), c.module);
        // Module 1 is the 8-input one with variant 1, and module 0 has variant 0.
        const std::uint32_t plugged = c.module == 1 ? k08D302v1 : k08D302;
        EXPECT_EQ(controller.Image().DeviceVariant, plugged >> 24);
        // The module plugged at the end must not have been unplugged, whether it was kept or newly
        // chosen.
        EXPECT_EQ(h.Module(c.module == 1 ? "30__D3__82" : "08__D3__02").unplugs, 0);
        // Whatever was plugged or found, the header id keeps only the three shared bytes.
        EXPECT_EQ(controller.Image().EEPROMid.GetId(), k08D302);
        EXPECT_EQ(controller.Image().EEPROMid.VersionMinor, c.minorAfter);
        EXPECT_EQ(h.app.deviceLabel, c.module == 1 ? "BX (8)" : "BX (24)");
    }
}

TEST(Plugging, NoAtAnotherDeviceKeepsTheModuleAndItsIdentification) {
    ControllerHarness h;
    AddVariantModules(h);
    h.AddModule("01DA0_123_01", {{k01DA02, {0x0100}}}, test::VersionScore(k01DA02, {1, 0}, {1, 9}));
    VUniModule& controller = h.Make();
    ASSERT_FALSE(controller.PlugMemoryMap(k08D302v1, 2, 0, false));
    const VSettingTop* root = controller.Settings();

    // The device on the line is a 01-DA-02 V1.3.
    h.boxes.Expect("ConnectingDiffDev", IDNO);
    // The version word 0x0103 means 1.3.
    controller.Driver()->SetDevice(k01DA02, 0x0103);
    controller.Tick();
    // The device found is recorded even when the user says No to taking it over.
    EXPECT_EQ(controller.ConnectedId(), k01DA02);
    EXPECT_EQ(controller.ConnectedMajor(), 1);
    EXPECT_EQ(controller.ConnectedMinor(), 3);
    // No leaves the settings root, the 08-D3-02 id, the variant 1 and the major version 2
    // untouched.
    EXPECT_EQ(controller.Settings(), root);
    EXPECT_EQ(controller.Image().EEPROMid.GetId(), k08D302);
    EXPECT_EQ(controller.Image().DeviceVariant, 1);
    EXPECT_EQ(controller.Image().EEPROMid.VersionMajor, 2);

    // Yes takes the device over.
    h.boxes.Expect("ConnectingDiffDev", IDYES);
    controller.Driver()->SetDevice(k01DA02, 0x0103);
    controller.Tick();
    EXPECT_EQ(controller.Image().EEPROMid.GetId(), k01DA02);
    // The new device brings variant 0, and its label falls back to the parenthesised id because
    // this module names nothing.
    EXPECT_EQ(controller.Image().DeviceVariant, 0);
    EXPECT_EQ(h.app.deviceLabel, "(01-DA-02)");
}

TEST(Plugging, ARefusedDeviceStopsTheComponentsRequests) {
    ControllerHarness h;
    h.AddModule("08__D3__02", {{k08D302, {0x0105}}}, test::VersionScore(k08D302, {1, 0}, {2, 9}));
    VUniModule& controller = h.Make();
    controller.Driver()->StartMonitoring();
    controller.Driver()->ReadEEPROM();
    controller.Driver()->SetDevice(0x123456, 0x0100);
    // The read request is still pending until Tick plugs, or refuses, the device.
    EXPECT_TRUE(controller.Driver()->GetReadRequest()) << "plugging waits for the tick";
    controller.Tick();
    EXPECT_EQ(h.app.ErrorKeys(), std::vector<std::string>{"DeviceNotSupported"});
    // Refusing the unknown device clears both the read and the monitoring requests.
    EXPECT_FALSE(controller.Driver()->GetReadRequest());
    EXPECT_FALSE(controller.Driver()->GetMonitoringRequest());
}

TEST(ModuleSwitches, TheUsersValueWinsOverTheMachinesAndZeroDisables) {
    struct Case {
        const char* machine;  // the machine file's value, or none
        const char* user;
        bool created;
    };
    // In the first case neither file sets a value, so the module is not created. A machine 1
    // creates it unless the user has 0. The user's 1 overrides a machine 0, and any nonzero user
    // value, such as 7, enables it.
    const Case cases[] = {
        {nullptr, nullptr, false}, {"1", nullptr, true}, {"1", "0", false}, {"0", "1", true}, {nullptr, "7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.machine ? c.machine : "-") + "/" + (c.user ? c.user : "-"));
        ControllerHarness h;
        // The factory builds a module that lists nothing and scores 0, so the only thing observed
        // is whether it was created.
        h.modules.Register("08__D3__02", [](IDeviceController& owner, int) {
            return std::unique_ptr<VPluggedMemoryMap>(
                std::make_unique<FakeModule>(owner, std::vector<FakeModule::Listed>{}, [](std::uint32_t, int, int) { return 0; }));
        });
        std::filesystem::create_directories(h.dir / "machine");
        if (c.machine)
            test::WriteFile(h.dir / "machine/settings.ini",
                            std::string("[Software\\ORV s.r.o.\\QV Init\\Options\\Devices]\n08__D3__02=") + c.machine +
                                "\n");
        if (c.user) h.store.Enable("08__D3__02", std::stoi(c.user));
        // The module appears in Maps only when its switch resolves to enabled.
        EXPECT_EQ(h.Make().Maps().size(), c.created ? 1u : 0u);
    }
}

TEST(Controller, TheSettingsStoresProblemsGoToTheQueueWhileItLives) {
    ControllerHarness h;
    // A plain file where the user's settings folder should be makes every write of the user's
    // settings fail.
    test::WriteFile(h.dir / "user", "not a folder");  // the user's settings cannot be saved
    h.Make();
    // The failed write reaches the application's queue as a warning captioned "QV Init".
    EXPECT_FALSE(h.store.appInfo.WriteInteger("Options\\General", "X", 1));
    ASSERT_EQ(h.app.queued.size(), 1u);
    EXPECT_EQ(h.app.queued[0].caption, "QV Init");
    EXPECT_EQ(h.app.queued[0].flags, MB_ICONWARNING);
    h.controller.reset();
    // After the controller is destroyed, the store's report callback is empty, so later failures
    // no longer reach the controller.
    EXPECT_FALSE(h.store.store.OnReport);
}

TEST(ModuleTable, OnlyTheTablesNamesRegisterAndTheOrderIsTheTables) {
    ControllerHarness h;
    // Names outside kMemoryMapClasses are refused, even one with a prefix or one close to a listed
    // name.
    EXPECT_FALSE(h.modules.Register("VPluggedMemoryMap08__D3__02", {}));
    EXPECT_FALSE(h.modules.Register("08__D3__03", {}));
    // Registered and enabled in reverse order: created in table order.
    for (auto it = kMemoryMapClasses.rbegin(); it != kMemoryMapClasses.rend(); ++it)
        h.AddModule(*it, {}, [](std::uint32_t, int, int) { return 0; });
    VUniModule& controller = h.Make();
    // Maps holds exactly one module per table entry, each at its table index, though they were
    // added in reverse.
    ASSERT_EQ(controller.Maps().size(), kMemoryMapClasses.size());
    for (std::size_t i = 0; i < kMemoryMapClasses.size(); ++i)
        EXPECT_EQ(controller.Maps()[i].get(), h.made.at(std::string(kMemoryMapClasses[i])));
    EXPECT_EQ(kMemoryMapClasses.front(), "01DA0_123_01");
    EXPECT_EQ(kMemoryMapClasses.back(), "A2__D3__80");
}

TEST(Plugging, NoModulesRefuseEverythingAndOfferNothing) {
    ControllerHarness h;
    VUniModule& controller = h.Make();
    EXPECT_TRUE(h.app.menu.empty());
    // With no module, AutoPlug plugs nothing. Loading and connecting are both refused, each with
    // its own error key.
    EXPECT_FALSE(controller.AutoPlug());
    EXPECT_TRUE(controller.PlugMemoryMap(k08D302, 1, 0, false));
    EXPECT_TRUE(controller.PlugMemoryMap(k08D302, 1, 0, true));
    EXPECT_EQ(h.app.ErrorKeys(), (std::vector<std::string>{"LoadingDeviceNotSupported", "DeviceNotSupported"}));
    // No device at all unplugs and is never refused.
    EXPECT_FALSE(controller.PlugMemoryMap(kNoDevice, 0, 0, false));
    EXPECT_EQ(controller.GetDeviceName(kNoDevice, 0), "-");
}

TEST(Plugging, AutoPlugTakesTheLastIdentificationAndVersion) {
    struct Case {
        const char* what;
        int modules;
        std::vector<FakeModule::Listed> listed;
        bool plugged;
        std::uint32_t id;
        int version;
    };
    const Case cases[] = {
        {"one module", 1, {{0x01DA01, {0x0100, 0x0102}}, {k01DA02, {0x0200, 0x0205}}}, true, k01DA02, 0x0205},
        {"two modules", 2, {{k01DA02, {0x0100}}}, false, kNoDevice, 0},
        {"no identification", 1, {}, false, kNoDevice, 0},
        {"no version", 1, {{k01DA02, {}}}, false, kNoDevice, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerHarness h;
        h.AddModule("01DA0_123_01", c.listed, [](std::uint32_t, int, int) { return kScoreSupported; });
        // The second module shares the same list but scores 0; its mere presence is what stops
        // AutoPlug.
        if (c.modules == 2) h.AddModule("03__D3__02", c.listed, [](std::uint32_t, int, int) { return 0; });
        VUniModule& controller = h.Make();
        EXPECT_EQ(controller.AutoPlug(), c.plugged);
        EXPECT_EQ(controller.Image().EEPROMid.GetId(), c.id);
        if (c.plugged) {
            // The version word is rebuilt as major times 256 plus minor, to compare with the
            // listed 0x0205.
            EXPECT_EQ(controller.Image().EEPROMid.VersionMajor * 256 + controller.Image().EEPROMid.VersionMinor,
                      c.version);
        }
    }
}

TEST(Plugging, TheFrameIsPlacedAndItsFaultsReported) {
    struct Case {
        bool withFrame, hadParent;
        std::vector<std::string> developerErrors;
        std::size_t placed;
    };
    const Case cases[] = {
        {true, false, {}, 1},
        {false, false, {"frame.Parent=nil, to by asi nemelo."}, 0},
        {true, true, {"Asi jsi zapomnel zrusit zapis parenta ve frame.Create"}, 1},
    };
    for (const Case& c : cases) {
        ControllerHarness h;
        h.AddModule("08__D3__02", {{k08D302, {0x0100}}}, [](std::uint32_t, int, int) { return kScoreSupported; },
                    [&](FakeModule& m) { m.withFrame = c.withFrame; });
        h.app.frameHadParent = c.hadParent;
        VUniModule& controller = h.Make();
        ASSERT_FALSE(controller.PlugMemoryMap(k08D302, 1, 0, false));
        EXPECT_EQ(h.app.developerErrors, c.developerErrors);
        EXPECT_EQ(h.app.placedFrames.size(), c.placed);
        // In every case the plug goes through, updates the view once and leaves the configuration
        // marked saved.
        EXPECT_EQ(h.Module("08__D3__02").viewUpdates, 1);
        EXPECT_TRUE(h.app.configSaved);
    }
}

// A builder that uses every service of the module base.
void BuildEverything(FakeModule& m, VConfigByteArray& image, VSettingTop& settings) {
    auto* group = m.MakeEepSetting<VEepSettingGroup>("head");
    auto* byte = settings.Make<VSettingByte>();
    auto* text = settings.Make<VSVBA_ZeltString>();
    group->addSubSetting(m.MakeEepSetting<VESFixedByte>(0xA5))->addSubSetting(byte->GetEep());
    group->addSubSetting(text->GetEep());
    // The group hangs under the image's root, so unplugging must both empty that root and release
    // the two registered settings.
    image.GetRoot()->addSubSetting(group);
    m.AddSetting(byte);
    m.AddSetting(text);
    m.AddLabel(std::make_unique<IOwnedControl>());
    m.MakeKeywords();
    // A header length of 32 lets the test see whether the builder ran.
    image.HeaderLength = 32;
}

TEST(ModuleBase, UnplugReleasesEverythingOnceAndTheModuleBuildsAgain) {
    ControllerHarness h;
    h.AddModule("08__D3__02", {{k08D302, {0x0100}}}, [](std::uint32_t, int, int) { return kScoreSupported; },
                [](FakeModule& m) { m.buildFn = BuildEverything; });
    VUniModule& controller = h.Make();
    // A second round shows that the module builds again after an unplug, this time loading version
    // 1.1.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(controller.PlugMemoryMap(k08D302, 1, round, false));
        FakeModule& module = h.Module("08__D3__02");
        const int hides = h.app.monitoringHides;
        EXPECT_EQ(controller.EepSettings().Count(), 2u);
        EXPECT_EQ(module.RegisteredSettings(), 2u);
        EXPECT_EQ(module.LabelCount(), 1u);
        EXPECT_EQ(controller.Settings()->RegisteredCount(), 2);
        EXPECT_EQ(controller.Image().HeaderLength, 32);

        module.Unplug();
        // The second Unplug must leave the counts where the first one did.
        module.Unplug();
        EXPECT_EQ(controller.EepSettings().Count(), 0u);
        EXPECT_EQ(module.RegisteredSettings(), 0u);
        EXPECT_EQ(module.LabelCount(), 0u);
        EXPECT_EQ(module.KeywordsList(), nullptr);
        EXPECT_EQ(controller.Settings()->RegisteredCount(), 0);
        EXPECT_EQ(controller.Image().GetRoot()->GetName(), "settings");
        EXPECT_TRUE(controller.Image().GetRoot()->Children().empty());
        // Over the two Unplug calls, the monitoring window is hidden twice.
        EXPECT_EQ(h.app.monitoringHides, hides + 2);
        // No device: the next plug starts from the defaults of the image.
        h.boxes.Expect("LoadingDiffEep1", IDYES);
        EXPECT_FALSE(controller.PlugMemoryMap(kNoDevice, 0, 0, false));
        EXPECT_EQ(h.app.deviceLabel, "-");
    }
}

TEST(ModuleBase, ThePluggedModulesFrameIsUndockedFromTheMonitoringWindowFirst) {
    ControllerHarness h;
    AddVariantModules(h);
    h.AddModule("01DA0_123_01", {{k01DA02, {0x0100}}}, test::VersionScore(k01DA02, {1, 0}, {1, 9}));
    VUniModule& controller = h.Make();
    ASSERT_FALSE(controller.PlugMemoryMap(k08D302, 2, 0, false));
    // Only a docked monitoring window needs undocking, and plugging another device undocks it
    // exactly once.
    h.app.monitoringDocked = true;
    h.boxes.Expect("LoadingDiffEep1", IDYES);
    ASSERT_FALSE(controller.PlugMemoryMap(k01DA02, 1, 0, false));
    EXPECT_EQ(h.app.monitoringUndocks, 1);
}

TEST(NewConfigMenu, DevicesSortedWithTheirVersionsFromEveryModule) {
    ControllerHarness h;
    auto named = [](const char* name) {
        return [name](FakeModule& m) { m.nameFn = [name](std::uint32_t, int) { return std::string(name); }; };
    };
    // 01-DA-02 is listed here at 1.0 and 2.1 and by "03__D3__02" at 3.0. Its menu entry merges all
    // three in ascending order and takes its caption from the first module's name, "zeta".
    h.AddModule("01DA0_123_01", {{0x01DA01, {0x0108}}, {k01DA02, {0x0100, 0x0201}}},
                [](std::uint32_t id, int, int) { return id == k01DA02 ? kScoreSupported : 0; }, named("zeta"));
    h.AddModule("08__D3__02", {{k08D302v1, {0x0200}}, {k08D302, {0x0200}}}, [](std::uint32_t, int, int) { return 0; },
                named("Alfa"));
    h.AddModule("03__D3__02", {{k01DA02, {0x0300}}}, [](std::uint32_t, int, int) { return 0; }, named("other"));
    VUniModule& controller = h.Make();
    // Captions are the module's name followed by the three id bytes. "Alfa" sorts before "zeta"
    // despite the case. Version words appear as text: 0x0201 is "V2.1".
    const TNewConfigMenu expected = {
        {"Alfa (08-D3-02)", k08D302v1, {{"V2.0", 0x0200}}},
        {"Alfa (08-D3-02)", k08D302, {{"V2.0", 0x0200}}},
        {"zeta (01-DA-01)", 0x01DA01, {{"V1.8", 0x0108}}},
        {"zeta (01-DA-02)", k01DA02, {{"V1.0", 0x0100}, {"V2.1", 0x0201}, {"V3.0", 0x0300}}},
    };
    EXPECT_EQ(h.app.menu, expected);
    EXPECT_EQ(controller.NewConfigMenu(), expected);

    controller.CreateNewClick(k01DA02, 0x0201);
    // Creating a new 01-DA-02 2.1 asks only the module that scores it; "03__D3__02" is never
    // asked, though it lists the same id.
    EXPECT_EQ(h.Module("01DA0_123_01").asked, 2) << "asked with build false, then built";
    EXPECT_EQ(h.Module("03__D3__02").asked, 0);
    EXPECT_EQ(controller.Image().EEPROMid.VersionMajor, 2);
}

}  // namespace
}  // namespace qv
