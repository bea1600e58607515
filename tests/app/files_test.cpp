// Configuration files: the XML file with its information block, checked with
// xmllint and xmlstarlet; the memory dump's header with od; their modes; the
// rules of loading (extensions, a missing file, damaged information, the
// import of another device's file) and the folders of a path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/config_file_format.h"
#include "app/file_commands.h"
#include "app/plugged_memory_map.h"
#include "core/error.h"
#include "settings/edit_bindings.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"
#include "tests/app/rig_module.h"

namespace qv {
namespace {

using test::FakeModule;

// The module serves the plain identification and, at 370, its variant 1 form; the tests split such
// an identification as 0x0108D302 >> 24 = 1 for the variant and 0x0108D302 & 0xFFFFFF = 0x08D302
// for the device, and a file names it as 08-D3-02-01.
constexpr std::uint32_t k08D302 = 0x08D302;
constexpr std::uint32_t k08D302v1 = 0x0108D302;
constexpr std::uint32_t k01DA02 = 0x01DA02;

// Only trailing newlines and spaces go, so the tools' output "2.0\n" compares equal to "2.0";
// leading blanks are kept.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Single quotes make the shell pass a path with spaces as one argument to xmllint, xmlstarlet or
// od.
std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Gives only the permission bits, so 0600 and 0644 compare directly; a file that cannot be stat'ed
// gives -1, which never equals an expected mode.
int Mode(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// A controller with the rig module serving 08-D3-02 (both variants) and
// 01-DA-02; the configuration texts are what its files keep.
struct Files : test::ControllerHarness {
    // The module is registered before Make so the controller finds it enabled, and the commands
    // are made last because they need the controller.
    Files() {
        AddModule("08__D3__02", {{k08D302, {0x0200}}, {k08D302v1, {0x0200}}, {k01DA02, {0x0105}}},
                  [](std::uint32_t id, int major, int) {
                      // Any other device, such as 30-D3-82 or 55-D3-02 in the tests below, scores
                      // 0 and is refused as unsupported.
                      if (id != k08D302 && id != k08D302v1 && id != k01DA02) return 0;
                      // A file of major version 3 or more scores as newer than 2.0, which is what
                      // makes the load ask LoadingDeviceNewer1 further down.
                      return major <= 2 ? kScoreSupported : NewerScore({2, 0});
                  },
                  [this](FakeModule& m) {
                      // Each plug builds the rig layout into the new image and settings, so
                      // `layout.first`, `layout.second` and `layout.body` always point into the
                      // configuration plugged last.
                      m.buildFn = [this](FakeModule& mm, VConfigByteArray& image, VSettingTop& settings) {
                          layout.Build(mm.GetOwner(), image, settings);
                      };
                  });
        Make();
        commands = std::make_unique<TConfigFileCommands>(*controller, opener);
    }
    // Rebuilds the image from the settings before reading its bytes, so two configurations can be
    // compared byte for byte, e.g. before a save and after the load of that file.
    std::vector<std::uint8_t> Layout() {
        controller->Image().BuildLayout(true, false);
        return test::ShowingBytesOf(controller->Image());
    }

    // Built only when a device is plugged, after construction has finished, so it is ready before
    // `buildFn` ever uses it.
    test::RigLayout layout;
    test::NoUrlOpener opener;
    // Held by pointer because it can be made only after `Make` has created the controller it works
    // on.
    std::unique_ptr<TConfigFileCommands> commands;
};

TEST(XmlFile, SavedFilePassesTheToolsAndLoadsIntoTheSameLayout) {
    // Each identification gets a fresh harness, so nothing of the first round's files or state
    // reaches the second.
    for (const std::uint32_t id : {k08D302, k08D302v1}) {
        SCOPED_TRACE(std::to_string(id));
        Files f;
        // A false return from the plugging is the success every test here relies on.
        ASSERT_FALSE(f.controller->PlugMemoryMap(id, 2, 0, false));
        // The texts are what the file keeps of this module.
        f.layout.first->LoadBytes(test::Cp1250("Zámek & <b>"));
        f.layout.second->LoadBytes(test::Cp1250("\"dvě\""));
        // Commits the loaded texts into the image before the snapshot that the reloaded file must
        // match.
        f.controller->Settings()->RequestCommit();
        const std::vector<std::uint8_t> before = f.Layout();
        // Neither folder exists yet, so the save has to create them.
        const auto file = f.dir / "sub/dir/cfg.xml";
        ASSERT_TRUE(f.commands->SaveFile(file));
        EXPECT_TRUE(f.app.configSaved);
        // A file the save creates is readable by its owner only.
        EXPECT_EQ(Mode(file), 0600);

        int status = -1;
        // `2>&1` folds xmllint's complaints into the output, so only the exit status is checked.
        test::RunTool("xmllint --noout " + Quote(file) + " 2>&1", &status);
        EXPECT_EQ(status, 0);
        const std::string device =
            test::RunTool("xmlstarlet sel -T -t -v /EEPROMmap/information/Device " + Quote(file), &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Trimmed(device), id == k08D302v1 ? "08-D3-02-01" : "08-D3-02");
        EXPECT_EQ(Trimmed(test::RunTool("xmlstarlet sel -T -t -v /EEPROMmap/information/Version " + Quote(file))), "2.0");
        // The information block gives the size of the layout bytes, the same count the snapshot
        // holds.
        EXPECT_EQ(Trimmed(test::RunTool("xmlstarlet sel -T -t -v /EEPROMmap/information/SettingsSize " + Quote(file))),
                  std::to_string(before.size()));
        EXPECT_EQ(Trimmed(test::RunTool("xmlstarlet sel -T -t -v /EEPROMmap/information/EepromSize " + Quote(file))),
                  "2048");
        EXPECT_EQ(Trimmed(test::RunTool("xmlstarlet sel -T -t -v /EEPROMmap/configuration/First " + Quote(file))),
                  "Zámek & <b>");

        // The fresh harness has nothing plugged, so the device and version plugged come from the
        // file's information block alone.
        Files fresh;
        ASSERT_TRUE(fresh.commands->LoadFile(file, true));
        EXPECT_EQ(fresh.controller->Image().EEPROMid.GetId(), id & 0xFFFFFF);
        EXPECT_EQ(fresh.controller->Image().DeviceVariant, id >> 24);
        EXPECT_EQ(fresh.Layout(), before);
        // A configuration just loaded from its file counts as saved.
        EXPECT_TRUE(fresh.app.configSaved);
        EXPECT_TRUE(fresh.app.errors.empty());
    }
}

// Overwriting keeps the mode of a file that exists, for both formats, instead of the 0600 a new
// file gets.
TEST(XmlFile, AnExistingFileKeepsItsMode) {
    Files f;
    ASSERT_FALSE(f.controller->PlugMemoryMap(k08D302, 2, 0, false));
    for (const char* name : {"old.xml", "old.eep"}) {
        const auto file = f.dir / name;
        test::WriteFile(file, "x");
        ::chmod(file.c_str(), 0644);
        ASSERT_TRUE(f.commands->SaveFile(file));
        EXPECT_EQ(Mode(file), 0644) << name;
    }
}

// The configuration always holds First = "abc", so a successful load shows in `layout.first`, and
// the information elements are the only thing each case varies.
std::string InfoFile(const std::string& info) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<EEPROMmap>\n<information>\n" + info +
           "</information>\n<configuration><First>abc</First></configuration>\n</EEPROMmap>\n";
}

TEST(XmlFile, DamagedInformationIsRefusedAndChangesNothing) {
    const std::string version = "<Version>2.0</Version>\n";
    const std::string device = "<Device>08-D3-02</Device>\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"two bytes", InfoFile("<Device>08-D3</Device>\n" + version)},
        {"five fields", InfoFile("<Device>08-D3-02-01-05</Device>\n" + version)},
        {"trailing text after the device", InfoFile("<Device>08-D3-02x</Device>\n" + version)},
        {"not hexadecimal", InfoFile("<Device>08-G3-02</Device>\n" + version)},
        {"a second point", InfoFile(device + "<Version>2.0.1</Version>\n")},
        {"trailing text after the version", InfoFile(device + "<Version>2.0 beta</Version>\n")},
        {"no point", InfoFile(device + "<Version>20</Version>\n")},
        {"a major beyond a byte", InfoFile(device + "<Version>256.0</Version>\n")},
        {"no device", InfoFile(version)},
        {"no version", InfoFile(device)},
        {"another root", "<?xml version=\"1.0\"?>\n<Other><information>" + device + version + "</information></Other>\n"},
        {"not well-formed", InfoFile(device + version).substr(0, 90)},
    };
    // Each case starts from 01-DA-02 1.5; a refusal must leave that identification, the very same
    // settings object (not rebuilt) and no question asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files f;
        ASSERT_FALSE(f.controller->PlugMemoryMap(k01DA02, 1, 5, false));
        const VSettingTop* root = f.controller->Settings();
        std::istringstream in(c.text);
        EXPECT_FALSE(f.controller->LoadXml(in));
        EXPECT_EQ(f.controller->Image().EEPROMid.GetId(), k01DA02);
        EXPECT_EQ(f.controller->Settings(), root);
        EXPECT_TRUE(f.boxes.asked.empty());
    }
    // The same, written well, and in other letter case.
    Files f;
    // Element names in any letter case, blanks around the device text and lower-case hexadecimal
    // are accepted; with nothing plugged, the load plugs 08-D3-02 variant 1 itself.
    std::istringstream in(InfoFile("<DEVICE> 08-d3-02-01 </DEVICE>\n<version>2.0</version>\n<eepromsize>2048</eepromsize>\n"));
    EXPECT_TRUE(f.controller->LoadXml(in));
    EXPECT_EQ(f.controller->Image().EEPROMid.GetId(), k08D302);
    EXPECT_EQ(f.controller->Image().DeviceVariant, 1);
    EXPECT_EQ(f.layout.first->GetBytes(), "abc");
}

// Values of the file that their settings cannot read keep what the settings
// had, and one warning names them with their texts, a screenful at most;
// the rest of the file loads.
TEST(XmlFile, ValuesThatCannotBeReadAreNamedInAWarning) {
    Files f;
    ASSERT_FALSE(f.controller->PlugMemoryMap(k08D302, 2, 0, false));
    VSettingTop& settings = *f.controller->Settings();
    // Channel elements are keyed by their `name` attribute, so the file's channels are matched to
    // these nodes by name rather than by position.
    VOrvXmlNode* channels = f.controller->XmlRoot().GetNode("configuration")->AddChild("Channels");
    channels->SetKeyAttribute("name");
    std::vector<VSettingByte*> levels;
    std::string file = "<Channels>";
    // Thirteen byte settings at 7, each shown through a 0–10 interval bound to its channel's Level
    // element.
    for (int n = 1; n <= 13; ++n) {
        levels.push_back(settings.Make<VSettingByte>());
        levels.back()->LoadValue(7);
        VOrvXmlNode* channel = channels->AddChild("Channel");
        channel->SetAttributeStr("name", std::to_string(n));
        levels.back()->MakeDependant<VSettingByte2Interval>(nullptr, "", 0, 0, 10)->SetXmlNode(channel->AddChild("Level"));
        // Only channel 1 holds a readable "5"; channels 2 to 13 hold "x2" to "x13", twelve values
        // that cannot be read.
        file += "<Channel name=\"" + std::to_string(n) + "\"><Level>" + (n == 1 ? "5" : "x" + std::to_string(n)) +
                "</Level></Channel>";
    }
    file += "</Channels>";
    settings.RequestCommit();
    std::string text = InfoFile("<Device>08-D3-02</Device>\n<Version>2.0</Version>\n");
    // The channels go inside the configuration element, after First.
    text.insert(text.find("</configuration>"), file);
    std::istringstream in(text);
    EXPECT_TRUE(f.controller->LoadXml(in));
    EXPECT_EQ(f.layout.first->GetBytes(), "abc");
    EXPECT_EQ(levels[0]->GetValue(), 5);
    // Each unreadable value leaves its setting at 7 while channel 1 and First still load.
    for (std::size_t i = 1; i < levels.size(); ++i) EXPECT_EQ(levels[i]->GetValue(), 7) << i;
    ASSERT_EQ(f.app.warnings.size(), 1u);
    std::string expected = "{ValuesNotLoaded}" + test::Utf8(BuiltInText(
        U"Tyto hodnoty souboru nelze přečíst, jejich nastavení zůstávají beze změny:"));
    // Twelve values failed, ten are listed (channels 2 to 11) and the remaining two are counted as
    // "... (+2)".
    for (int n = 2; n <= 11; ++n)
        expected += "\nChannels/Channel name=\"" + std::to_string(n) + "\"/Level: \"x" + std::to_string(n) + "\"";
    EXPECT_EQ(f.app.warnings[0], expected + "\n... (+2)");
    EXPECT_TRUE(f.app.errors.empty());

    // The program's own file of the same values loads without a word.
    const auto saved = f.dir / "saved.xml";
    // The program writes these values as it reads them, so reloading its own file adds no second
    // warning.
    ASSERT_TRUE(f.controller->SaveXml(saved));
    std::ifstream again(saved);
    EXPECT_TRUE(f.controller->LoadXml(again));
    EXPECT_EQ(f.app.warnings.size(), 1u);
}

TEST(XmlFile, ParsersAsTables) {
    struct DeviceCase {
        const char* text;
        bool ok;
        std::uint32_t id;
        int variant;
    };
    // "1-da-2" shows that one-digit and lower-case fields parse to 0x01DA02, while a three-digit
    // field, a trailing dash, spaces or an empty text are refused.
    const DeviceCase devices[] = {
        {"08-D3-02", true, 0x08D302, 0}, {"08-D3-02-01", true, 0x08D302, 1}, {"1-da-2", true, 0x01DA02, 0},
        {"08-D3", false, 0, 0},          {"08-D3-02-", false, 0, 0},         {"08-D3-002", false, 0, 0},
        {"", false, 0, 0},               {"08 D3 02", false, 0, 0},
    };
    for (const DeviceCase& c : devices) {
        std::uint32_t id = 0;
        std::uint8_t variant = 0;
        EXPECT_EQ(ParseDeviceText(c.text, id, variant), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(id, c.id) << c.text;
            EXPECT_EQ(variant, c.variant) << c.text;
            // Whatever parses must survive a round trip through `DeviceText`.
            EXPECT_EQ(ParseDeviceText(DeviceText(id, variant), id, variant), true);
        }
    }
    // The text is always two upper-case digits per field, with the variant added as a fourth field
    // only when it is not 0.
    EXPECT_EQ(DeviceText(0x01DA02, 0), "01-DA-02");
    EXPECT_EQ(DeviceText(0x08D302, 1), "08-D3-02-01");
    int major = 0, minor = 0;
    // 255 is the largest minor; "1.256" below is refused as beyond a byte, and a sign, a comma or
    // a third field fail too.
    EXPECT_TRUE(ParseVersionText("10.255", major, minor));
    EXPECT_EQ(major, 10);
    EXPECT_EQ(minor, 255);
    for (const char* bad : {"1.", ".1", "1.2.3", "1,2", "-1.2", "1.256", "a.b"}) EXPECT_FALSE(ParseVersionText(bad, major, minor)) << bad;
}

// The imported values are in no file of the configuration: whether it was
// saved before (loaded from its file) or not, it is changed afterwards.
TEST(XmlFile, AnotherDevicesFileMayBeImported) {
    for (const bool savedBefore : {true, false}) {
        SCOPED_TRACE(savedBefore ? "saved before" : "changed before");
        Files f;
        // 30-D3-82 below is another device and also one that no module supports.
        ASSERT_FALSE(f.controller->PlugMemoryMap(k01DA02, 1, 5, false));
        // A value the file does not hold.
        f.layout.second->LoadBytes("kept");
        // Sets whether the configuration counts as saved before the import, which decides whether
        // a save question comes up.
        f.app.configSaved = savedBefore;
        std::istringstream in(InfoFile("<Device>30-D3-82</Device>\n<Version>1.0</Version>\n"));
        // Answers are given in the order the questions come: Yes to loading another device's file,
        // then Yes to importing only its values.
        f.boxes.Expect("LoadingDiffEep1", IDYES);
        f.boxes.Expect("WantImportOnly", IDYES);
        EXPECT_TRUE(f.controller->LoadXml(in));
        // The unsupported device is still reported, yet the import goes on into the plugged
        // configuration.
        EXPECT_EQ(f.app.ErrorKeys(), std::vector<std::string>{"LoadingDeviceNotSupported"});
        EXPECT_EQ(f.Module("08__D3__02").imports, 1);
        EXPECT_EQ(f.layout.first->GetBytes(), "abc");
        EXPECT_EQ(f.layout.second->GetBytes(), "kept") << "the import lost a value the file does not give";
        EXPECT_FALSE(f.app.configSaved) << "an import leaves the configuration changed";
        // Unsaved changes bring one save question before the other file is read; a saved
        // configuration brings none.
        EXPECT_EQ(f.app.saveQuestions, savedBefore ? 0 : 1);
        EXPECT_EQ(f.controller->Image().EEPROMid.GetId(), k01DA02);

        // The last load was an import, and this reports it.
        EXPECT_TRUE(f.controller->LoadImported());

        std::istringstream again(InfoFile("<Device>30-D3-82</Device>\n<Version>1.0</Version>\n"));
        f.boxes.Expect("LoadingDiffEep1", IDYES);
        f.boxes.Expect("WantImportOnly", IDNO);
        // No to importing ends the load as failed.
        EXPECT_FALSE(f.controller->LoadXml(again));

        // A file of the configuration's device loads whole: no import.
        std::istringstream whole(InfoFile("<Device>01-DA-02</Device>\n<Version>1.5</Version>\n"));
        // The file of the plugged device and version loads whole, so afterwards no import is
        // recorded.
        EXPECT_TRUE(f.controller->LoadXml(whole));
        EXPECT_FALSE(f.controller->LoadImported());
    }
}

// A load the user declined is no failure: it says nothing more, imports
// nothing and keeps the configuration as it was, changes unsaved.
TEST(ConfigFiles, ALoadTheUserDeclinedSaysNothingAndKeepsTheConfiguration) {
    struct Case {
        const char* what;
        const char* device;  // the file's: a dump's is always 08-D3-02
        bool dump;
        std::vector<std::pair<std::string, int>> answers;
        bool cancelSave;  // Cancel at the save question (or its Save As cancelled)
        std::vector<std::string> errors;
    };
    // Each case answers with No or keeps its changes at some point; every one must end with no
    // import and the configuration as it was.
    const Case cases[] = {
        {"No to another device's file, No to the import", "08-D3-02", false,
         {{"LoadingDiffEep1", IDNO}, {"WantImportOnly", IDNO}}, false, {}},
        {"an unsupported device's file, No to the import", "30-D3-82", false,
         {{"LoadingDiffEep1", IDYES}, {"WantImportOnly", IDNO}}, false, {"LoadingDeviceNotSupported"}},
        {"the changes kept at the save question: no import is offered", "08-D3-02", false, {}, true, {}},
        {"kept at the save question, an unsupported device's file", "30-D3-82", false, {}, true, {}},
        {"No to another device's dump: no import either", "08-D3-02", true, {{"LoadingDiffEep1", IDNO}}, false, {}},
        {"kept at the save question, a dump", "08-D3-02", true, {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files f;
        const auto file = f.dir / (c.dump ? "other.eep" : "other.xml");
        // A real dump of 08-D3-02 2.0 is written by a separate harness, since a dump cannot be
        // written by hand as the XML is.
        if (c.dump) {
            Files other;
            ASSERT_FALSE(other.controller->PlugMemoryMap(k08D302, 2, 0, false));
            ASSERT_TRUE(other.commands->SaveFile(file));
        } else {
            test::WriteFile(file, InfoFile("<Device>" + std::string(c.device) + "</Device>\n<Version>1.0</Version>\n"));
        }
        ASSERT_FALSE(f.controller->PlugMemoryMap(k01DA02, 1, 5, false));
        f.layout.second->LoadBytes("kept");
        f.controller->Settings()->RequestCommit();
        const std::string first = f.layout.first->GetBytes();
        // Marking the configuration changed makes every case pass the save question first, which
        // is why each expects exactly one.
        f.app.configSaved = false;
        // Keeping the changes at the save question ends the load before any question about the
        // device, so those cases script no answers.
        f.app.cancelSave = c.cancelSave;
        for (const auto& [key, answer] : c.answers) f.boxes.Expect(key, answer);
        EXPECT_FALSE(f.commands->LoadFile(file, true));
        EXPECT_EQ(f.app.ErrorKeys(), c.errors);
        EXPECT_EQ(f.app.saveQuestions, 1);
        EXPECT_EQ(f.Module("08__D3__02").imports, 0);
        EXPECT_EQ(f.controller->Image().EEPROMid.GetId(), k01DA02);
        EXPECT_EQ(f.layout.first->GetBytes(), first) << "the file's value was imported";
        EXPECT_EQ(f.layout.second->GetBytes(), "kept");
        EXPECT_FALSE(f.app.configSaved);
    }

    // With no configuration there is nothing to import into: No to a newer
    // version's file ends the load as quietly.
    Files f;
    // Version 3.0 scores as newer for 08-D3-02, which brings this question; with nothing plugged,
    // No leaves no active module and no error.
    f.boxes.Expect("LoadingDeviceNewer1", IDNO);
    test::WriteFile(f.dir / "newer.xml", InfoFile("<Device>08-D3-02</Device>\n<Version>3.0</Version>\n"));
    EXPECT_FALSE(f.commands->LoadFile(f.dir / "newer.xml", true));
    EXPECT_EQ(f.app.ErrorKeys(), std::vector<std::string>{});
    EXPECT_EQ(f.controller->ActiveModule(), nullptr);
}

// A load the user declined says nothing; a dump that is damaged (refused
// before any device is plugged) says why also when it comes right after one.
TEST(ConfigFiles, ADamagedDumpAfterADeclinedLoadIsStillTold) {
    struct Damage {
        const char* what;
        // A dump's header is 14 bytes, so 8 cuts inside the header and 30 cuts inside the data.
        std::size_t keep;  // bytes of the dump kept
    };
    const Damage damages[] = {{"its header cut short", 8}, {"its data cut short", 30}};
    for (const bool declinedDump : {false, true}) {
        for (const Damage& damage : damages) {
            SCOPED_TRACE(std::string(declinedDump ? "after a declined dump, " : "after a declined file, ") +
                         damage.what);
            Files f;
            const auto declined = f.dir / (declinedDump ? "other.eep" : "other.xml");
            const auto dump = f.dir / "other-dump.eep";
            {
                Files other;
                ASSERT_FALSE(other.controller->PlugMemoryMap(k08D302, 2, 0, false));
                ASSERT_TRUE(other.commands->SaveFile(dump));
            }
            if (declinedDump)
                std::filesystem::copy_file(dump, declined);
            else
                test::WriteFile(declined, InfoFile("<Device>08-D3-02</Device>\n<Version>2.0</Version>\n"));
            const auto damaged = f.dir / "damaged.eep";
            // The damaged file is a prefix of the good dump.
            test::WriteFile(damaged, test::ReadFile(dump).substr(0, damage.keep));
            ASSERT_FALSE(f.controller->PlugMemoryMap(k01DA02, 1, 5, false));

            // A declined dump asks only about the other device; a declined XML file also offers
            // the import, answered No as well.
            f.boxes.Expect("LoadingDiffEep1", IDNO);
            if (!declinedDump) f.boxes.Expect("WantImportOnly", IDNO);
            EXPECT_FALSE(f.commands->LoadFile(declined, true));
            // The harness checks that the first load was recorded as declined, with no error
            // shown, before the damaged dump follows it.
            ASSERT_TRUE(f.controller->LoadDeclined());
            EXPECT_TRUE(f.app.errors.empty());

            // Though it follows a declined load, the damaged dump is still reported once, with its
            // path in the text.
            EXPECT_FALSE(f.commands->LoadFile(damaged, true));
            EXPECT_EQ(f.app.ErrorKeys(), std::vector<std::string>{"CannotReadCfg"});
            ASSERT_FALSE(f.app.errors.empty());
            EXPECT_NE(f.app.errors.back().find(damaged.string()), std::string::npos) << f.app.errors.back();
            EXPECT_EQ(f.controller->Image().EEPROMid.GetId(), k01DA02);
        }
    }
}

// A dump that cannot be read is told in one box, the file and what is
// wrong in it, and the configuration shown stays as it was, its unsaved
// changes too: a data length beyond the data (or the memory) is refused before
// the dump's device is plugged (nothing is asked of another device); bytes
// that do not parse once it was plugged bring the configuration back,
// module, version, values and the mark of its changes.
TEST(ConfigFiles, ADumpThatCannotBeReadIsToldOnceAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;  // of a good 08-D3-02 2.0 dump
        bool changed;  // the configuration shown has unsaved changes
        std::vector<std::pair<std::string, int>> answers;
        const char* reason;
        int saveQuestions;
    };
    // The header's data length (offset 10) set to `length`.
    const auto withLength = [](std::string dump, std::uint32_t length) {
        for (int i = 0; i < 4; ++i) dump[static_cast<std::size_t>(10 + i)] = static_cast<char>(length >> (8 * i));
        return dump;
    };
    // The first four cases fail on the header's length before anything is plugged; the last three
    // fail only after the dump's device was plugged over the configuration.
    const Case cases[] = {
        {"a data length of the whole memory with 100 bytes after it",
         [&](std::string d) { return withLength(d.substr(0, 14), 2048) + std::string(100, '\x55'); }, false, {},
         "{EepDataLength}", 0},
        {"the same with changes unsaved",
         [&](std::string d) { return withLength(d.substr(0, 14), 2048) + std::string(100, '\x55'); }, true, {},
         "{EepDataLength}", 0},
        {"a data length beyond the data", [](std::string d) { return d.substr(0, d.size() - 5); }, false, {},
         "{EepDataLength}", 0},
        {"a data length beyond the memory", [&](std::string d) { return withLength(d, 5000); }, false, {},
         "{EepDataTooLong}", 0},
        {"its first fixed byte wrong, plugged as another device",
         [](std::string d) {
             // Byte 14 is the first data byte after the 14-byte header.
             d[14] = '\x00';
             return d;
         },
         false, {{"LoadingDiffEep1", IDYES}}, "{ErrorReadingEep}", 0},
        {"the same with changes unsaved, No at the save question",
         [](std::string d) {
             d[14] = '\x00';
             return d;
         },
         true, {{"LoadingDiffEep1", IDYES}}, "{ErrorReadingEep}", 1},
        {"a byte more than its layout takes, plugged as another device",
         [&](std::string d) { return withLength(d + "\x01", static_cast<std::uint32_t>(d.size() - 14 + 1)); },
         false, {{"LoadingDiffEep1", IDYES}}, "{EepLayoutLength}", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files f;
        const auto dump = f.dir / "damaged.eep";
        {
            Files other;
            ASSERT_FALSE(other.controller->PlugMemoryMap(k08D302, 2, 0, false));
            // The other dump holds values unlike the ones filled in below, so any of its values
            // that got through would show.
            other.layout.Fill(*other.controller->Settings(), 9, "other", "device");
            ASSERT_TRUE(other.commands->SaveFile(dump));
        }
        test::WriteFile(dump, c.damage(test::ReadFile(dump)));
        ASSERT_FALSE(f.controller->PlugMemoryMap(k01DA02, 1, 5, false));
        f.layout.Fill(*f.controller->Settings(), 4, "kept", "too");
        if (c.changed) {
            // A changed body byte is committed and refreshed so that the unsaved change is part of
            // the snapshot the restore must match.
            f.layout.body[3]->AssignValue(0x77);
            f.controller->Settings()->RequestCommit();
            f.controller->Settings()->Refresh();
        }
        // The saved mark is the opposite of the change, so each case can check that the mark is
        // restored as well.
        f.app.configSaved = !c.changed;
        const std::vector<std::uint8_t> before = f.Layout();
        for (const auto& [key, answer] : c.answers) f.boxes.Expect(key, answer);

        EXPECT_FALSE(f.commands->LoadFile(dump, true));
        ASSERT_EQ(f.app.ErrorKeys(), std::vector<std::string>{"CannotReadCfg"});
        const std::string& told = f.app.errors[0];
        // The reason must be on the line right after the file's path.
        EXPECT_NE(told.find(dump.string() + "\n" + c.reason), std::string::npos) << told;
        // The question about another device must not leak into the error text.
        EXPECT_EQ(told.find("LoadingDiffEep"), std::string::npos) << told;
        // Only a dump refused after plugging asks the save question, and only when there are
        // changes; one refused on its length asks nothing, even when there are changes.
        EXPECT_EQ(f.app.saveQuestions, c.saveQuestions);
        EXPECT_EQ(f.controller->Image().EEPROMid.GetId(), k01DA02);
        // The restore brings back the version 1.5 as well as the identification.
        EXPECT_EQ(f.controller->Image().EEPROMid.VersionMajor, 1);
        EXPECT_EQ(f.controller->Image().EEPROMid.VersionMinor, 5);
        EXPECT_NE(f.controller->ActiveModule(), nullptr);
        EXPECT_EQ(f.layout.first->GetBytes(), "kept");
        EXPECT_EQ(f.layout.second->GetBytes(), "too");
        EXPECT_EQ(f.Layout(), before);
        EXPECT_EQ(f.app.configSaved, !c.changed) << "the changes lost their mark";
    }
}

// A file the plugging refuses (a device no module supports) is told in one
// box: the file and, on a line of its own, why; nothing is loaded.
TEST(ConfigFiles, ARefusedFileIsToldInOneBoxWithItsReason) {
    struct Case {
        const char* what;
        bool dump;
        bool plugged;  // a configuration of 01-DA-02 is there
    };
    const Case cases[] = {
        {"an unsupported device's dump", true, false},
        {"an unsupported device's dump over a configuration", true, true},
        {"an unsupported device's file", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files f;
        const auto file = f.dir / (c.dump ? "unsupported.eep" : "unsupported.xml");
        if (c.dump) {
            Files other;
            ASSERT_FALSE(other.controller->PlugMemoryMap(k08D302, 2, 0, false));
            ASSERT_TRUE(other.commands->SaveFile(file));
            // The identification is stored little-endian from byte 3, as the dump header test
            // shows (02 d3 08 for 08-D3-02).
            std::string bytes = test::ReadFile(file);
            bytes[5] = '\x55';  // the identification's high byte: 55-D3-02
            test::WriteFile(file, bytes);
        } else {
            test::WriteFile(file, InfoFile("<Device>55-D3-02</Device>\n<Version>1.0</Version>\n"));
        }
        if (c.plugged) {
            ASSERT_FALSE(f.controller->PlugMemoryMap(k01DA02, 1, 5, false));
            // Over a configuration, the other device's question comes before the refusal;
            // answering Yes lets the plugging reach the refusal.
            f.boxes.Expect("LoadingDiffEep1", IDYES);
        }
        EXPECT_FALSE(f.commands->LoadFile(file, true));
        ASSERT_EQ(f.app.ErrorKeys(), std::vector<std::string>{"CannotReadCfg"});
        const std::string& told = f.app.errors[0];
        EXPECT_NE(told.find(file.string() + "\n{LoadingDeviceNotSupported}"), std::string::npos) << told;
        EXPECT_NE(told.find("55-D3-02"), std::string::npos) << told;
        EXPECT_TRUE(f.app.queued.empty());
        // With nothing plugged before, nothing is plugged after.
        EXPECT_EQ(f.controller->Image().EEPROMid.GetId(), c.plugged ? k01DA02 : kNoDevice);
        // The refusal is remembered with the device's text until a later load succeeds.
        EXPECT_TRUE(f.controller->LoadRefusal().find("55-D3-02") != std::string::npos);

        // The next load that works says nothing of it.
        f.app.errors.clear();
        // Plugging 08-D3-02 over 01-DA-02 asks the same question again.
        if (c.plugged) f.boxes.Expect("LoadingDiffEep1", IDYES);
        ASSERT_FALSE(f.controller->PlugMemoryMap(k08D302, 2, 0, false));
        const auto good = f.dir / "good.xml";
        ASSERT_TRUE(f.commands->SaveFile(good));
        EXPECT_TRUE(f.commands->LoadFile(good, true));
        // A successful load clears the remembered refusal.
        EXPECT_TRUE(f.controller->LoadRefusal().empty());
        EXPECT_TRUE(f.app.errors.empty());
    }
}

// A setting whose element cannot take what it writes, or whose value cannot
// be read, as a fault reached through a file would make it.
class ThrowingSetting : public VSetting {
public:
    using VSetting::VSetting;
    // Throws only while `onSave` is set, so the same setting serves both the failing and the
    // working saves.
    bool SaveToXml() override {
        if (onSave) throw EQvError("cannot write <x a=>");
        return true;
    }
    bool LoadFromXml() override {
        if (onLoad) throw EQvError("cannot read <x>");
        return true;
    }
    // Both start false, so the setting behaves normally until the test flips one.
    bool onSave = false, onLoad = false;
};

struct PageReport : ISettingsReport {
    // Always one fixed line, so the saved report's content is known: the line plus a newline.
    bool Generate(VOrvXmlNode&, std::vector<std::string>& lines) override {
        lines = {"<HTML></HTML>"};
        return true;
    }
};

// What throws while saving, writing the report or loading is shown with the
// file and the reason; nothing is written, and the configuration stays as
// it was, changes unsaved. Once the fault is gone, the same commands work.
TEST(ConfigFiles, AThrowIsShownWithTheFileAndItsReason) {
    Files f;
    ASSERT_FALSE(f.controller->PlugMemoryMap(k08D302, 2, 0, false));
    f.Module("08__D3__02").SetReport(std::make_unique<PageReport>());
    const auto own = f.dir / "own.xml";
    // Saved before the throwing setting exists, so this file can be loaded later to reach the
    // failing load.
    ASSERT_TRUE(f.commands->SaveFile(own));
    auto* faulty = f.controller->Settings()->Make<ThrowingSetting>();
    f.layout.second->LoadBytes("edited");
    f.controller->Settings()->RequestCommit();
    f.app.configSaved = false;
    // Checks the last error's key, the file and the reason on its own line, then clears the errors
    // so each check sees only its own box.
    const auto shown = [&f](const std::string& key, const std::filesystem::path& file, const std::string& reason) {
        ASSERT_FALSE(f.app.errors.empty());
        EXPECT_EQ(f.app.ErrorKeys().back(), key);
        EXPECT_NE(f.app.errors.back().find(file.string()), std::string::npos) << f.app.errors.back();
        EXPECT_NE(f.app.errors.back().find("\n" + reason), std::string::npos) << f.app.errors.back();
        f.app.errors.clear();
    };

    faulty->onSave = true;
    for (const char* name : {"a.xml", "b/c.xml"}) {
        EXPECT_FALSE(f.commands->SaveFile(f.dir / name));
        shown("CannotWriteEep", f.dir / name, "cannot write <x a=>");
        EXPECT_FALSE(std::filesystem::exists(f.dir / name));
    }
    // Writing the report runs into the same throwing save, with its own error key.
    EXPECT_FALSE(f.commands->SaveReport(f.dir / "r.html"));
    shown("CannotWriteReport", f.dir / "r.html", "cannot write <x a=>");
    EXPECT_FALSE(std::filesystem::exists(f.dir / "r.html"));
    EXPECT_FALSE(f.app.configSaved);
    EXPECT_EQ(f.layout.second->GetBytes(), "edited");

    faulty->onSave = false;
    faulty->onLoad = true;
    // The load throws, the error names the file and the plugged identification is unchanged.
    EXPECT_FALSE(f.commands->LoadFile(own, true));
    shown("CannotReadCfg", own, "cannot read <x>");
    EXPECT_EQ(f.controller->Image().EEPROMid.GetId(), k08D302);

    faulty->onLoad = false;
    EXPECT_TRUE(f.commands->SaveFile(f.dir / "a.xml"));
    EXPECT_TRUE(f.app.configSaved);
    // The return is not checked; the file's content and the queued message show that the save
    // worked.
    f.commands->SaveReport(f.dir / "r.html");
    EXPECT_EQ(test::ReadFile(f.dir / "r.html"), "<HTML></HTML>\n");
    EXPECT_TRUE(f.app.errors.empty());
    EXPECT_EQ(f.app.QueuedKeys(), std::vector<std::string>{"ReportSaved"}) << "shown by nothing here";
}

TEST(ConfigFiles, ExtensionsDecideAndAMissingFilePlugsTheConnectedDevice) {
    Files f;
    ASSERT_FALSE(f.controller->PlugMemoryMap(k08D302, 2, 0, false));
    ASSERT_TRUE(f.commands->SaveFile(f.dir / "a.xml"));
    // Only the extension's letter case changes, showing that `.XmL` is still read as XML.
    std::filesystem::rename(f.dir / "a.xml", f.dir / "b.XmL");

    Files other;
    // The path climbs out of the other harness's folder with `..` into this harness's folder.
    EXPECT_TRUE(other.commands->LoadFile(other.dir / ".." / f.dir.path().filename() / "b.XmL", true));
    EXPECT_EQ(other.controller->Image().EEPROMid.GetId(), k08D302);

    // Saving and loading a `.txt` both fail with UnknownSuffix, and the save writes nothing.
    EXPECT_FALSE(f.commands->SaveFile(f.dir / "c.txt"));
    EXPECT_FALSE(std::filesystem::exists(f.dir / "c.txt"));
    test::WriteFile(f.dir / "d.txt", "x");
    EXPECT_FALSE(f.commands->LoadFile(f.dir / "d.txt", true));
    ASSERT_EQ(f.app.ErrorKeys(), (std::vector<std::string>{"UnknownSuffix", "UnknownSuffix"}));
    EXPECT_NE(f.app.errors.back().find("d.txt"), std::string::npos);

    // Missing: the device the link reported is plugged (none yet: the module goes).
    f.boxes.Expect("LoadingDiffEep1", IDYES);
    // The missing file leads to plugging the device the link reported; none was reported, so the
    // module is unplugged and the device label reads "-".
    EXPECT_FALSE(f.commands->LoadFile(f.dir / "missing.xml", true));
    EXPECT_EQ(f.app.ErrorKeys().back(), "CfgNotFound");
    EXPECT_EQ(f.controller->ActiveMapIndex(), -1);
    EXPECT_EQ(f.app.deviceLabel, "-");
    const std::size_t errors = f.app.errors.size();
    // With false as the second argument, the missing file adds no error box.
    EXPECT_FALSE(f.commands->LoadFile(f.dir / "missing.eep", false));
    EXPECT_EQ(f.app.errors.size(), errors);

    // The root element is never closed, so the XML cannot be read.
    test::WriteFile(f.dir / "broken.xml", "<?xml version=\"1.0\"?>\n<EEPROMmap>");
    EXPECT_FALSE(f.commands->LoadFile(f.dir / "broken.xml", true));
    EXPECT_EQ(f.app.ErrorKeys().back(), "CannotReadCfg");
}

TEST(DumpFile, HeaderAsOdReadsItAndTheDumpLoadsBack) {
    Files f;
    ASSERT_FALSE(f.controller->PlugMemoryMap(k08D302, 2, 0, false));
    // Filled with texts of two and three bytes, so the last check can tell the second text came
    // back.
    f.layout.Fill(*f.controller->Settings(), 4, "ab", "cde");
    const std::vector<std::uint8_t> before = f.Layout();
    const auto file = f.dir / "dump.EEP";
    ASSERT_TRUE(f.commands->SaveFile(file));
    EXPECT_EQ(Mode(file), 0600);
    char expected[64];
    // Bytes 3 to 5 hold the identification little-endian and bytes 10 and 11 the data length low
    // byte first: a 300-byte layout gives 2c 01.
    std::snprintf(expected, sizeof expected, " 0c 00 04 02 d3 08 00 02 00 00 %02x %02x 00 00",
                  static_cast<unsigned>(before.size() & 0xFF), static_cast<unsigned>(before.size() >> 8));
    EXPECT_EQ(Trimmed(test::RunTool("od -An -tx1 -N14 " + Quote(file))), expected);
    // The file is the 14-byte header followed by exactly the layout bytes.
    EXPECT_EQ(std::filesystem::file_size(file), 14 + before.size());

    Files fresh;
    ASSERT_TRUE(fresh.commands->LoadFile(file, true));
    EXPECT_EQ(fresh.Layout(), before);
    EXPECT_EQ(fresh.layout.second->GetBytes(), "cde");
    // A dump loaded from its file counts as saved, as an XML file does.
    EXPECT_TRUE(fresh.app.configSaved);
}

TEST(EnsureDir, MakesEveryFolderAndNamesTheOneItCannot) {
    test::TempDir dir;
    test::FakeApp app;
    test::KeyedTexts texts;
    EXPECT_TRUE(EnsureDir(dir / "a/b/c", app, texts));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    // A folder that already exists is success too.
    EXPECT_TRUE(EnsureDir(dir / "a/b/c", app, texts));
    test::WriteFile(dir / "file", "x");
    // A regular file in the path blocks every folder below it; the error names the file's path,
    // with a slash, as the folder that could not be made.
    EXPECT_FALSE(EnsureDir(dir / "file/d/e", app, texts));
    ASSERT_EQ(app.errors.size(), 1u);
    EXPECT_EQ(app.errors[0], "{CannotCreateDir}Nelze vytvořit adresář " + (dir / "file").string() + "/");
}

}  // namespace
}  // namespace qv
