// A configuration file between the program's languages, as a user meets it:
// the QVA7's output start-up states saved in German come back with Czech
// chosen, and a state the file gives in no language's words is named in a
// warning while the other stays.
#include <QComboBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The file loaded as the load command does, its boxes answered.
bool Load(ProgramHarness& program, const std::filesystem::path& file) {
    std::ifstream in(file);
    return program.Main().Session()->LoadXml(in);
}

TEST(FileLanguages, StartupStatesComeBackInAnotherLanguage) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("Deutsch");
    ASSERT_TRUE(program.CreateNew(0xA2D380, 2));
    const auto startup = [&program](int output) {
        return program.Find<QComboBox>(("ComboDoutStartup" + std::to_string(output)).c_str());
    };
    ASSERT_NE(nullptr, startup(1));
    EXPECT_EQ("Merken", startup(0)->itemText(2).toStdString());
    startup(0)->setCurrentIndex(2);  // "Merken"
    startup(1)->setCurrentIndex(1);  // "Zustand H"
    const auto file = program.dir / "qva7.xml";
    ASSERT_TRUE(program.Main().Session()->SaveXml(file));
    program.Main().SetConfigSaved(true);

    program.ChooseLanguage("\xC8" "esky");
    EXPECT_EQ("Pamatovat", startup(0)->itemText(2).toStdString());
    startup(0)->setCurrentIndex(0);
    startup(1)->setCurrentIndex(0);
    program.Main().SetConfigSaved(true);  // no question before the load
    program.boxes.texts.clear();
    ASSERT_TRUE(Load(program, file));
    test::RunLoopUntil([&] { return startup(0)->currentIndex() == 2 && startup(1)->currentIndex() == 1; });
    EXPECT_EQ("Pamatovat", startup(0)->currentText().toStdString());
    EXPECT_EQ(1, startup(1)->currentIndex());
    EXPECT_EQ(program.boxes.texts, std::vector<std::string>{});

    // The first state in words of no language: it stays, and the user is told.
    std::string text = test::ReadFile(file);
    const std::size_t at = text.find("<Startup");
    text.replace(at, text.find("</Startup>", at) - at, "<Startup>Vielleicht");
    test::WriteFile(file, text);
    ASSERT_TRUE(Load(program, file));
    test::RunLoopUntil([&] { return !program.boxes.texts.empty(); });
    EXPECT_EQ(2, startup(0)->currentIndex());
    EXPECT_EQ(1, startup(1)->currentIndex());
    ASSERT_EQ(1u, program.boxes.texts.size());
    EXPECT_NE(std::string::npos,
              program.boxes.texts[0].find("DigitalOutputs/DigitalOutput name=\"1\"/Startup: \"Vielleicht\""))
        << program.boxes.texts[0];
}

}  // namespace
}  // namespace qv
