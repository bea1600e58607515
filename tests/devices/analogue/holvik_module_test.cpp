// The customer variant 23-D3-82 without windows, against the 19-D3-82 module
// whose memory it shares: the same bytes for the same settings, the option
// bits it keeps as read, what its reduced frame binds, the file elements it
// has and lacks, its report of the flags its file lacks, its names and
// scores, and where its range files are.
#include "devices/analogue/holvik_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/codepage.h"
#include "core/format_settings.h"
#include "core/xml_tree.h"
#include "tests/core/language_test_util.h"
#include "tests/devices/analogue/holvik_fixtures.h"
#include "tests/devices/basic/report_fixtures.h"
#include "tests/devices/kit/module_rig.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The folders the module looks for range files in, made first.
struct HolvikFolders {
    test::TempDir program;
    test::TempDir current;
};

// A module of either class plugged with a frame of fake widgets.
struct Rig : HolvikFolders, test::ModuleRig {
    explicit Rig(const test::TModuleFixture& fixture) : ModuleRig(fixture, Options(*this, fixture)) {
        EXPECT_TRUE(Plug());
    }
    static TOptions Options(HolvikFolders& folders, const test::TModuleFixture& fixture) {
        TOptions options;
        options.framed = true;
        if (fixture.Id == kHolvikId) {
            options.maker = HolvikModuleMaker({.Program = {folders.program.path()}, .Current = folders.current.path()});
        }
        return options;
    }
    VPluggedMemoryMapRadoz3& Module() const { return *dynamic_cast<VPluggedMemoryMapRadoz3*>(module); }
    bool Has(const std::string& control) const { return widgets.count(control) > 0; }
    // The names of the children of a configuration element as saved.
    std::vector<std::string> Children(const std::string& path) {
        SaveXml();
        std::vector<std::string> names;
        VOrvXmlNode* node = h.controller->XmlRoot().GetNode("configuration/" + path);
        for (size_t i = 0; node && i < node->ChildCount(); ++i) {
            names.push_back(node->Child(static_cast<ptrdiff_t>(i))->Name());
        }
        return names;
    }
};

struct TLine {
    const char* name;
    const test::TModuleFixture& holvik;
    const test::TModuleFixture& radoz3;
    bool v3;
};
const TLine kLines[] = {
    {"1.x", test::HolvikFixtureV1(), test::R3FixtureV1(), false},
    {"2.x", test::HolvikFixtureV2(), test::R3FixtureV2(), false},
    {"3.x", test::HolvikFixtureV3(), test::R3FixtureV3(), true},
};

// The same settings lay out to the same bytes as the 19-D3-82 of the line,
// new and filled; a read of either's image comes back unchanged.
TEST(Holvik, LaysOutTheMemoryOfThe19D382ByteForByte) {
    for (const TLine& line : kLines) {
        SCOPED_TRACE(line.name);
        Rig holvik(line.holvik);
        Rig radoz3(line.radoz3);
        EXPECT_EQ(line.holvik.EmptyImage, holvik.Laid());
        EXPECT_EQ(radoz3.Laid(), holvik.Laid());
        holvik.Fill();
        line.holvik.Fill(radoz3.L());
        radoz3.Commit();
        const Bytes filled = holvik.Laid();
        EXPECT_EQ(radoz3.Laid(), filled);
        Rig reader(line.holvik);
        ASSERT_TRUE(reader.Read(filled));
        EXPECT_EQ(filled, reader.Laid());
    }
}

// Bits without a control are written back as read; the bits the firmware
// keeps at 0 are cleared by both.
TEST(Holvik, KeepsTheOptionBitsItDoesNotShow) {
    const struct {
        const char* name;
        const test::TModuleFixture& holvik;
        const test::TModuleFixture& radoz3;
        int address;
        std::uint8_t read, holvikWrites, radoz3Writes;
    } cases[] = {
        {"1.x byte B", test::HolvikFixtureV1(), test::R3FixtureV1(), r3OptionsB, 0x8A, 0x8A, 0x80},
        {"2.x byte B", test::HolvikFixtureV2(), test::R3FixtureV2(), r3OptionsB, 0x8A, 0x8A, 0x80},
        {"3.x byte B", test::HolvikFixtureV3(), test::R3FixtureV3(), r3OptionsB, 0xFF, 0x8A, 0x8A},
        {"1.x byte A", test::HolvikFixtureV1(), test::R3FixtureV1(), r3OptionsA, 0xFF, 0x7E, 0x7E},
        {"3.x byte A", test::HolvikFixtureV3(), test::R3FixtureV3(), r3OptionsA, 0x7A, 0x7A, 0x7A},
        {"validity period", test::HolvikFixtureV1(), test::R3FixtureV1(), r3ValidityPeriod, 0x20, 0x20, 0x20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig source(c.holvik);
        Bytes image = source.Laid();
        image[static_cast<size_t>(c.address)] = c.read;
        Rig holvik(c.holvik);
        Rig radoz3(c.radoz3);
        ASSERT_TRUE(holvik.Read(image));
        ASSERT_TRUE(radoz3.Read(image));
        EXPECT_EQ(c.holvikWrites, holvik.Laid()[static_cast<size_t>(c.address)]);
        EXPECT_EQ(c.radoz3Writes, radoz3.Laid()[static_cast<size_t>(c.address)]);
    }
}

// The reduced frame: one option, no input, counter, message or user
// controls, a pulse-length edit in every output row, and analogue rows for
// inputs 1, 5 and 8 (3.x: 1, 4 and 8) with the mention check and the name.
TEST(Holvik, BindsOnlyTheReducedFramesControls) {
    ScopedFormatSettings keep;
    FormatSettings().DecimalSeparator = ',';
    for (const TLine& line : kLines) {
        SCOPED_TRACE(line.name);
        Rig m(line.holvik);
        EXPECT_TRUE(m.Has("CheckSendAlwaysToT0"));
        for (const char* absent : {"CheckNotAuth2", "CheckSwitchReport", "CheckPowerReport", "CheckOffOnLowBat",
                                   "CheckSuppressZeros", "CheckPINAuth", "CheckPowerSave", "CheckPSOutOff", "EditVP",
                                   "EditPulseTime", "EditPowerUp", "EditSwitchOff", "BtnPowerUp", "EditDinName0",
                                   "CheckDinLH0", "EditCntName0", "EditAinStateL0", "ButtonAinDetail0",
                                   "CheckAinMentS0", "CheckAinCpl0"}) {
            EXPECT_FALSE(m.Has(absent)) << absent;
        }
        for (int row = 0; row < kR3Outputs; ++row) EXPECT_TRUE(m.Has("EditDoutImpLen" + std::to_string(row)));
        const std::vector<int> shown = line.v3 ? std::vector<int>{0, 3, 7} : std::vector<int>{0, 4, 7};
        for (int row = 0; row < kR3AnaInputs; ++row) {
            const bool has = std::count(shown.begin(), shown.end(), row) > 0;
            EXPECT_EQ(has, m.Has("CheckAinMentV" + std::to_string(row))) << row;
            EXPECT_EQ(has, m.Has("EditAinName" + std::to_string(row))) << row;
        }
        // Each output's pulse length in its own row, in tenths of a second.
        const TR3Variant variant = line.holvik.Major == 2 ? TR3Variant::Words : TR3Variant::Bytes;
        m.L().Option(R3Address(variant, TR3Array::Pulse) + 2)->LoadValue(15);
        m.Commit();
        EXPECT_EQ("1,5", m.W("EditDoutImpLen2").text);
        // An analogue row shows its own input.
        m.L().Text(line.v3 ? int{r3v3AinNames} : int{r3AinNames}, shown[1])->LoadBytes("tank");
        m.Commit();
        EXPECT_EQ("tank", m.W("EditAinName" + std::to_string(shown[1])).text);
        // The shown option edits its bit.
        m.W("CheckSendAlwaysToT0").Click(1);
        m.W("CheckSendAlwaysToT0").Leave();
        m.Commit();
        EXPECT_EQ(0x04, m.Laid()[r3OptionsA]);
    }
}

// The file keeps every channel's elements and each output's pulse length,
// but none for the options it does not show or for the message texts.
TEST(Holvik, SavesOnlyTheElementsItShows) {
    for (const TLine& line : kLines) {
        SCOPED_TRACE(line.name);
        Rig m(line.holvik);
        m.Fill();
        const std::vector<std::string> general = m.Children("General");
        EXPECT_EQ(1, std::count(general.begin(), general.end(), "SendStateToT0"));
        for (const char* absent : {"SendNotAuthToT0", "SendSwitchReport", "AuthenticationByPIN", "ValidityPeriod",
                                   "EnablePowerSave", "OutsOffOnPowerSave"}) {
            EXPECT_EQ(0, std::count(general.begin(), general.end(), absent)) << absent;
        }
        EXPECT_EQ((std::vector<std::string>{"StationName", "PIN", "SCA"}), m.Children("General/InitStrings"));
        EXPECT_EQ(8u, m.Children("DigitalInputs").size());
        EXPECT_EQ(1u, m.Children("Counters").size());
        const std::string xml = m.SaveXml();
        size_t pulses = 0;
        for (size_t at = xml.find("<PulseLength>"); at != std::string::npos; at = xml.find("<PulseLength>", at + 1)) {
            ++pulses;
        }
        EXPECT_EQ(4u, pulses);
        EXPECT_EQ(line.v3, m.Module().GlobalUsers() != nullptr);

        // Loaded into a fresh module, the file gives the same bytes.
        Rig loaded(line.holvik);
        ASSERT_TRUE(loaded.LoadXml(xml));
        EXPECT_EQ(m.Laid(), loaded.Laid());
    }
}

// The value cell of the first row labelled `label` on a report page, and
// whether the row is greyed; nothing when there is no such row.
std::optional<std::pair<std::string, bool>> ReportRow(const std::string& page, const std::string& label) {
    const size_t at = page.find("\">" + label + ":</td>");
    if (at == std::string::npos) return std::nullopt;
    const std::string cell = "<td class=\"param_value";
    const size_t value = page.find(cell, at);
    if (value == std::string::npos) return std::nullopt;
    const size_t open = page.find('>', value) + 1;
    const size_t close = page.find("</td>", open);
    if (close == std::string::npos) return std::nullopt;
    return std::pair{page.substr(open, close - open), page.compare(value + cell.size(), 9, "_inactive") == 0};
}

// The report classes are those of 19-D3-82, whose file holds the options
// this variant keeps out of its own: each of them prints as "Ne", and the
// message texts behind the two send options print greyed.
TEST(Holvik, TheReportPrintsTheFlagsItsFileLacksAsNo) {
    FakeWallClock clock{1772870704};
    ScopedWallClock clockGuard{clock};
    for (const TLine& line : kLines) {
        SCOPED_TRACE(line.name);
        Rig m(line.holvik);
        m.Fill();
        m.SaveXml();
        m.language->SetLanguageByName(test::Utf8ToCp(CodePage::Cp1250, "Česky"));
        ISettingsReport* report = m.module->GetReport();
        ASSERT_NE(nullptr, report);
        std::vector<std::string> lines;
        EXPECT_TRUE(report->Generate(m.h.controller->XmlRoot(), lines));
        const std::string page = test::CpToUtf8(CodePage::Cp1250, test::Joined(lines));
        for (const char* flag : {"Posílat zprávu o nepovoleném přístupu na T1", "Šetřící mód při vybití baterie",
                                 "Vyžadovat autentifikaci v příkazových zprávách PINem",
                                 "Poslat zprávu o zapnutí/vypnutí zařízení",
                                 "Poslat zprávu o výpadku/obnovení hlavního napájení"}) {
            const auto row = ReportRow(page, flag);
            ASSERT_TRUE(row.has_value()) << flag << "\n" << page;
            EXPECT_EQ("Ne", row->first) << flag;
            EXPECT_FALSE(row->second) << flag;
        }
        const auto text = ReportRow(page, "Text zprávy při zapnutí zařízení");
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->second);
    }
}

TEST(Holvik, NamesAndScores) {
    Rig m(test::HolvikFixtureV1());
    EXPECT_EQ("RADOZ3 HOLVIK", m.module->ConfigName());
    const struct {
        int major;
        int score;
    } cases[] = {{0, 999000}, {1, kScoreSupported}, {2, kScoreSupported}, {3, kScoreSupported}, {4, 1002000}};
    for (const auto& c : cases) EXPECT_EQ(c.score, m.module->construct(kHolvikId, c.major, 0, false)) << c.major;
    EXPECT_EQ(0x0107, m.module->VersionCode(kHolvikId, 0));
    EXPECT_EQ(0x0200, m.module->VersionCode(kHolvikId, 1));
    bool known = false;
    std::string name;
    m.module->DeviceName(kHolvikId, 0x0200, known, name);
    EXPECT_TRUE(known);
    EXPECT_EQ("RADOZ3 HOLVIK", name);
}

// The range files are looked for in the working folder only.
TEST(Holvik, RangeFilesAreThoseOfTheWorkingFolder) {
    const struct {
        const char* name;
        const test::TModuleFixture& line;
        const char* file;
    } cases[] = {
        {"1.x", test::HolvikFixtureV1(), "Cf23D382.cfg"},
        {"2.x", test::HolvikFixtureV2(), "Cf23D382w.cfg"},
        {"3.x", test::HolvikFixtureV3(), "Cf23D382.cfg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig m(c.line);
        const TRangeFileSpec& spec = m.Module().RangeFile(m.Module().IsV3() || c.line.Major == 1 ? TR3Variant::Bytes
                                                                                                   : TR3Variant::Words);
        EXPECT_EQ(std::string(c.file), spec.Name);
        const TRangeFolders folders{.Program = {m.program.path()}, .Current = m.current.path()};
        test::WriteFile(m.program.path() / c.file, "[Analog Inputs]\n1=\" A\", 1, 0, 10\n");
        EXPECT_TRUE(TAnalogueRangeFile(spec, folders).Path().empty());
        test::WriteFile(m.current.path() / c.file, "[Analog Inputs]\n1=\" A\", 1, 0, 10\n");
        EXPECT_EQ(m.current.path() / c.file, TAnalogueRangeFile(spec, folders).Path());
    }
}

}  // namespace
}  // namespace qv
