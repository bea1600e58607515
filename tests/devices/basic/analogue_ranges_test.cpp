// Analogue range files: the INI reader, the value parser with its field
// defaults and rejected lines, the folders a file is looked for in, and the
// scaled edits the ranges make, under a decimal comma.
#include "devices/basic/analogue_ranges.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/format_settings.h"
#include "settings/edit_bindings.h"
#include "settings/setting.h"
#include "settings/values.h"
#include "tests/settings/fake_services.h"
#include "tests/test_util.h"

namespace qv {
namespace {

TEST(RangeFiles, TheTableOfFilesAndTheirDefaults) {
    const struct {
        const TRangeFileSpec* spec;
        const char* name;
        TRangeFolder folder;
        TRangeForm form;
        std::size_t inputs;
    } files[] = {
        {&kRanges19D382v1, "Cf19D382.cfg", TRangeFolder::Program, TRangeForm::Byte, 8},
        {&kRanges19D382v2, "Cf19D382w.cfg", TRangeFolder::Program, TRangeForm::Word, 8},
        {&kRanges19D382v3, "Cf19D382.cfg", TRangeFolder::Program, TRangeForm::Byte, 8},
        {&kRangesA2D380v1, "CfA2D380v1.cfg", TRangeFolder::Program, TRangeForm::Byte, 8},
        {&kRangesA3D380v1, "CfA3D380v1.cfg", TRangeFolder::Program, TRangeForm::Byte, 8},
        {&kRanges23D382, "Cf23D382.cfg", TRangeFolder::Current, TRangeForm::Byte, 8},
        {&kRanges23D382w, "Cf23D382w.cfg", TRangeFolder::Current, TRangeForm::Word, 8},
        {&kRanges30D382, "Cf30D382.cfg", TRangeFolder::Current, TRangeForm::Byte, 9},
    };
    ASSERT_EQ(std::size(files), RangeFiles().size());
    for (const auto& f : files) {
        SCOPED_TRACE(f.spec->Module);
        EXPECT_STREQ(f.name, f.spec->Name);
        EXPECT_EQ(f.folder, f.spec->Folder);
        EXPECT_EQ(f.form, f.spec->Form);
        ASSERT_EQ(f.inputs, f.spec->Defaults.size());
        // Every built-in line is a range.
        for (const char* line : f.spec->Defaults) {
            TAnalogueRange r;
            EXPECT_TRUE(ParseRangeValue(line, f.spec->Form, r)) << line;
        }
    }
    EXPECT_EQ(kRanges23D382w.Defaults.data(), RangeTableW().data());
    EXPECT_EQ(kRangesA3D380v1.Defaults.data(), RangeTableK().data());
    EXPECT_EQ(kRanges30D382.Defaults.data(), RangeTableT().data());
}

// Fields left to right, each with its own default; a line that cannot be a
// range is refused as a whole.
TEST(RangeFiles, TheValueParser) {
    const struct {
        const char* value;
        TRangeForm form;
        bool valid;
        TAnalogueRange range;
    } cases[] = {
        {"\" mA\", 1, 0, 200", TRangeForm::Byte, true, {" mA", 1, 0, 200}},
        {"\" A\",2,-500,500", TRangeForm::Byte, true, {" A", 2, -500, 500}},
        {"bar", TRangeForm::Byte, true, {"bar", 0, 0, 100}},
        {"", TRangeForm::Byte, true, {"", 0, 0, 100}},
        // A field that is no integer, or missing, takes its default.
        {"\" V\", x, 5, 10", TRangeForm::Byte, true, {" V", 0, 5, 10}},
        {"\" V\", 1, 20", TRangeForm::Byte, true, {" V", 1, 20, 100}},
        {"\" V\", 1, +2, 12abc", TRangeForm::Byte, true, {" V", 1, 2, 100}},
        {"\" V\", 1, 0, 99999999999x", TRangeForm::Byte, true, {" V", 1, 0, 100}},
        // Blanks around the commas, a comma left empty, text after the last field.
        {"\" V\" , 1 ,\t0 , 32 and more", TRangeForm::Byte, true, {" V", 1, 0, 32}},
        {"\" V\",,5", TRangeForm::Byte, true, {" V", 0, 5, 100}},
        {"\" V\" 1 0 32", TRangeForm::Byte, true, {" V", 1, 0, 32}},
        // The token syntax of the unit: doubled quotes, character codes.
        {"\"\"\"in\"\"\", 0, 0, 10", TRangeForm::Byte, true, {"\"in\"", 0, 0, 10}},
        {"\" \"#176\"C\", 0, 0, 10", TRangeForm::Byte, true, {" \xB0" "C", 0, 0, 10}},
        // The word form's raw range, and its defaults.
        {"\" V\", 1, 0, 100, -4000, 4000", TRangeForm::Word, true, {" V", 1, 0, 100, -4000, 4000}},
        {"\" V\", 1, 0, 100", TRangeForm::Word, true, {" V", 1, 0, 100, -32768, 32767}},
        // Nothing to divide by, decimals the texts cannot show, numbers
        // beyond 32 bits, spans that overflow.
        {"\" V\", 1, 10, 10", TRangeForm::Byte, false, {}},
        {"\" V\", 1, 50, 10", TRangeForm::Byte, false, {}},
        {"\" V\", 9, 0, 10", TRangeForm::Byte, false, {}},
        {"\" V\", -1, 0, 10", TRangeForm::Byte, false, {}},
        {"\" V\", 1, 0, 99999999999", TRangeForm::Byte, false, {}},
        {"\" V\", 1, 0, 2147483648", TRangeForm::Byte, false, {}},
        {"\" V\", 1, -2147483648, 2147483647", TRangeForm::Byte, false, {}},
        {"\" V\", 1, 0, 100, 4000, -4000", TRangeForm::Word, false, {}},
        {"\" V\", 1, 0, 100, 5, 5", TRangeForm::Word, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TAnalogueRange r;
        ASSERT_EQ(c.valid, ParseRangeValue(c.value, c.form, r));
        if (!c.valid) continue;
        EXPECT_EQ(c.range.Unit, r.Unit);
        EXPECT_EQ(c.range.Decimals, r.Decimals);
        EXPECT_EQ(c.range.Low, r.Low);
        EXPECT_EQ(c.range.High, r.High);
        EXPECT_EQ(c.range.RawMin, r.RawMin);
        EXPECT_EQ(c.range.RawMax, r.RawMax);
    }
}

TEST(RangeFiles, TheIniReader) {
    const std::string text =
        "3=outside any section\n"
        "[Other]\n"
        "3=in another section\n"
        "  [ analog INPUTS ]  \r\n"
        "; 3=a comment\r\n"
        "  ;4=another\n"
        "0 =  \" V\", 1, 0, 10  \r\n"
        "1=a=b\n"
        "no equals sign here\n"
        "3=first\n"
        "3=second\n"
        "5=" + std::string(300, 'x') + "\n"
        "6=\"quoted\"\n"
        "7=";
    const struct {
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"0", "\" V\", 1, 0, 10"},  {"1", "a=b"},      {"3", "first"},
        {"4", std::nullopt},        {"2", std::nullopt}, {"5", std::string(kMaxRangeValue, 'x')},
        {"6", "\"quoted\""},        {"7", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.value, IniValue(text, "Analog Inputs", c.key));
    }
    EXPECT_EQ(std::nullopt, IniValue(text, "Analog", "0"));
    EXPECT_EQ(std::nullopt, IniValue("", "Analog Inputs", "0"));
    EXPECT_EQ("in another section", IniValue(text, "OTHER", "3"));
}

// A file's keys, else the built-in line of the index: for a missing file,
// a missing key and a line that is no range alike.
TEST(RangeFiles, AFileGivesItsKeysAndTheTableTheRest) {
    const TAnalogueRangeFile missing(kRanges30D382, std::nullopt);
    EXPECT_EQ(" %", missing.Range(0).Unit);
    EXPECT_EQ(200, missing.Range(8).High);
    EXPECT_EQ(" \xB0" "C", missing.Range(8).Unit);
    EXPECT_EQ(1, missing.Range(5).Decimals);
    EXPECT_EQ(-32768, missing.Range(5).RawMin);
    EXPECT_EQ(32767, missing.Range(5).RawMax);
    // Past the table: no unit, 0 .. 100.
    EXPECT_EQ("", missing.Range(9).Unit);
    EXPECT_EQ(100, missing.Range(9).High);

    const TAnalogueRangeFile file(kRanges30D382,
                                  std::string("[Analog Inputs]\n0=\" bar\", 1, 0, 160\n1=\" V\", 9, 0, 10\n"));
    EXPECT_EQ(" bar", file.Range(0).Unit);
    EXPECT_EQ(160, file.Range(0).High);
    EXPECT_EQ(" %", file.Range(1).Unit);  // rejected: the table's
    EXPECT_EQ(" %", file.Range(2).Unit);  // no key
}

// The file as a user installs it, in Windows-1250: the degree sign stays
// the byte it is.
TEST(RangeFiles, AFileInWindows1250KeepsItsDegreeSign) {
    const std::filesystem::path data = std::filesystem::path(QV_TEST_DATA_DIR) / "devices" / "ranges";
    const TAnalogueRangeFile file(kRanges30D382, TRangeFolders{.Program = {}, .Current = data});
    EXPECT_EQ(data / "Cf30D382.cfg", file.Path());
    EXPECT_EQ(" \xB0" "C", file.Range(8).Unit);
    EXPECT_EQ(-400, file.Range(8).Low);
    EXPECT_EQ(1250, file.Range(8).High);
    EXPECT_EQ("\xB0" "F", file.Range(7).Unit);
    EXPECT_EQ(100, file.Range(7).High);
}

// The program's folders in order, the first with a readable file winning;
// the current directory is the process's when none is given; a folder by
// the file's name is no file.
TEST(RangeFiles, WhereAFileIsLookedFor) {
    test::TempDir exe, data, current;
    const std::string line = "[Analog Inputs]\n0=\" X\"\n";
    test::WriteFile(data / "Cf19D382.cfg", line);
    const TRangeFolders folders{.Program = {exe.path(), data.path()}, .Current = current.path()};
    EXPECT_EQ(data / "Cf19D382.cfg", TAnalogueRangeFile(kRanges19D382v1, folders).Path());
    test::WriteFile(exe / "Cf19D382.cfg", "[Analog Inputs]\n0=\" Y\"\n");
    EXPECT_EQ(" Y", TAnalogueRangeFile(kRanges19D382v1, folders).Range(0).Unit);
    // The 30-D3-82 looks only in the current directory.
    test::WriteFile(exe / "Cf30D382.cfg", line);
    EXPECT_EQ(" %", TAnalogueRangeFile(kRanges30D382, folders).Range(0).Unit);
    std::filesystem::create_directory(current / "Cf30D382.cfg");
    EXPECT_EQ("", TAnalogueRangeFile(kRanges30D382, folders).Path());

    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(exe.path());
    const TAnalogueRangeFile here(kRanges30D382, TRangeFolders{});
    std::filesystem::current_path(was);
    EXPECT_EQ(" X", here.Range(0).Unit);
}

// The Part's examples through the edits the ranges make, with a decimal
// comma: table A's fourth input shows the raw byte 128 as 10,0 mA and
// takes 12,5 as 159; a file's " A", 2, -500, 500 spans -5,00 A to 5,00 A.
TEST(RangeFiles, TheEditsShowAndTakeTheRangesUnits) {
    ScopedFormatSettings keep;
    FormatSettings().DecimalSeparator = ',';
    test::FakeServices services;
    VSettingTop top{services};
    const TAnalogueRange a = TAnalogueRangeFile(kRanges19D382v1, std::nullopt).Range(3);
    auto* byte = top.Make<VSettingByte>();
    auto* edit = byte->MakeDependant<VSettingByte2IntervalShrinked>(nullptr, a.Low, a.High, a.Unit, a.Decimals,
                                                                    std::uint8_t{0}, std::uint8_t{255});
    std::string text;
    edit->ValueToText(128, text);
    EXPECT_EQ("10,0 mA", text);
    bool error = true;
    EXPECT_EQ(159, edit->TextToValue("12,5", error));
    EXPECT_FALSE(error);

    TAnalogueRange r;
    ASSERT_TRUE(ParseRangeValue("\" A\",2,-500,500", TRangeForm::Byte, r));
    auto* word = top.Make<VSettingWord>();
    auto* level = word->MakeDependant<VSettingWord2IntervalShrinked>(nullptr, r.Unit, r.Decimals, r.Low, r.High,
                                                                     r.RawMin, r.RawMax);
    level->ValueToText(0x8000, text);
    EXPECT_EQ("-5,00 A", text);
    level->ValueToText(0x7FFF, text);
    EXPECT_EQ("5,00 A", text);
    // Outside the range: the nearest end, as an error; unreadable: below.
    EXPECT_EQ(0x7FFF, level->TextToValue("7", error));
    EXPECT_TRUE(error);
    EXPECT_EQ(0x8000, level->TextToValue("abc", error));
    EXPECT_TRUE(error);
}

}  // namespace
}  // namespace qv
