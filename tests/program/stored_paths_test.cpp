// The folders and files the program keeps for the next start, named in
// Czech: the next start opens the configuration's file and offers the
// report's folder as they were, whatever their letters spell in
// Windows-1250 ("Úž" spells the bytes of "ڞ"), and a settings file older
// versions left still gives the paths they wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/core/gui/qt_app.h"
#include "tests/program/file_dialogs.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ChooseThrough;
using test::DialogOf;
using test::ProgramHarness;

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

void Restart(ProgramHarness& program) {
    program.Main().close();
    ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 30000));
    program.program.reset();
    ASSERT_TRUE(program.Start());
}

TEST(StoredPaths, TheNextStartOpensTheFileAndOffersTheReportFolderAsTheyWere) {
    const struct {
        const char* config;  // folder of the configuration's file
        const char* report;  // folder of the report
    } cases[] = {
        {"Úžas", "Úžlabina/NÍŽE"},
        {"DÓŁ", "zkouška"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        ProgramHarness program;
        ASSERT_TRUE(program.Start());
        const std::filesystem::path file = program.dir / c.config / "a.xml";
        const std::filesystem::path reports = program.dir / c.report;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::create_directories(reports);
        std::filesystem::copy_file(test::ShippedDataDir() / "samples/30-D3-82.xml", file);
        ChooseThrough(program, "MenuFileLoadDevCfg", file);
        ASSERT_NE(program.Main().Session()->ActiveModule(), nullptr);
        ChooseThrough(program, "MenuSaveReport", reports / "r.html");
        ASSERT_TRUE(test::RunLoopUntil([&] { return std::filesystem::exists(reports / "r.html"); }, 30000));

        Restart(program);
        ASSERT_NE(program.Main().Session()->ActiveModule(), nullptr) << "the last file was not loaded";
        const test::Offered save = DialogOf(program, "MenuFileSaveDevCfg");
        EXPECT_TRUE(SameFolder(save.folder, file.parent_path())) << save.folder;
        EXPECT_EQ(save.name, "a.xml");
        const test::Offered report = DialogOf(program, "MenuSaveReport");
        EXPECT_TRUE(SameFolder(report.folder, reports)) << report.folder;
    }
}

// The file as an older version left it: the path's UTF-8 taken for
// Windows-1250 and encoded again, no mark beside it.
TEST(StoredPaths, AFileOlderVersionsWroteStillOpensItsConfiguration) {
    ProgramHarness program;
    const std::filesystem::path file = program.dir / "Úžas/a.xml";
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file(test::ShippedDataDir() / "samples/30-D3-82.xml", file);
    // As older versions handed the path over: as a text of the program.
    ASSERT_TRUE(program.info->WriteString("Options\\Project", "ConfigFile", file.string()));
    const std::string text = test::ReadFile(program.dir / "store/user/settings.ini");
    ASSERT_EQ(text.find("UTF-8 paths"), std::string::npos) << text;
    ASSERT_EQ(text.find(file.string()), std::string::npos) << text;

    ASSERT_TRUE(program.Start());
    ASSERT_NE(program.Main().Session()->ActiveModule(), nullptr) << "the last file was not loaded";
    const test::Offered save = DialogOf(program, "MenuFileSaveDevCfg");
    EXPECT_TRUE(SameFolder(save.folder, file.parent_path())) << save.folder;
    EXPECT_EQ(save.name, "a.xml");
}

}  // namespace
}  // namespace qv
