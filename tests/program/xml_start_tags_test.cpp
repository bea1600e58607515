// A configuration file whose start tags carry attributes of another tool,
// as a user meets it: a tag holding "/" between its attributes loaded, and
// the program's save then removed the exact value after it and wrote the
// tag closed, its content behind it, so that the program refused its own
// file. Such a file is refused when it is loaded; a file with the same
// attributes separated by a blank loads, is edited and saved, and loads
// again. A comma that ends an unquoted value before the exact value once
// went with it, and every save of such a file ended the program.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "app/file_commands.h"
#include "core/gui/qt_text.h"
#include "platform/url_opener.h"
#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/file_dialogs.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The shipped 01-DA-02 sample whose SMS attempts (a number edit that saves
// its exact value where its text does not stand for it) start with `tag`.
std::filesystem::path SampleWith(const ProgramHarness& program, const std::string& name, const std::string& tag) {
    std::string text = test::ReadFile(test::ShippedDataDir() / "samples" / "01-DA-02.xml");
    const std::string element = "<SMSSendAttempts>";
    const std::size_t at = text.find(element);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, element.size(), tag);
    const std::filesystem::path file = program.dir / name;
    test::WriteFile(file, text);
    return file;
}

TEST(XmlStartTags, ASlashBetweenAttributesIsRefusedAndABlankLoadsEditedAndSavedAgain) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    VUniModule& session = *program.Main().Session();
    test::NoUrlOpener opener;
    TConfigFileCommands files(session, opener);
    const auto stationName = [&program] { return FromQString(program.Find<QLineEdit>("EditStationName")->text()); };

    const std::filesystem::path blank = SampleWith(program, "blank.xml", "<SMSSendAttempts a=\"1\" x-value=\"0\">");
    ASSERT_TRUE(files.LoadFile(blank, true));
    ASSERT_EQ(stationName(), "Sample QV2");

    // Refused with the place of the tag, in the program's language.
    const std::string tag = "<SMSSendAttempts a=\"1\"/x-value=\"0\">";
    const std::filesystem::path slash = SampleWith(program, "slash.xml", tag);
    const std::string text = test::ReadFile(slash);
    const std::size_t end = text.find(tag) + tag.size();
    const std::string line = std::to_string(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n') + 1);
    for (const auto& [language, place] :
         {std::pair<std::string, std::string>{"English", " (line " + line + ", byte " + std::to_string(end) + ")"},
          {"Deutsch", " (Zeile " + line + ", Byte " + std::to_string(end) + ")"}}) {
        program.ChooseLanguage(language);
        program.boxes.texts.clear();
        program.Main().SetConfigSaved(true);  // no question before the load
        EXPECT_FALSE(files.LoadFile(slash, true));
        ASSERT_EQ(program.boxes.texts.size(), 1u);
        EXPECT_NE(program.boxes.texts[0].find(slash.string() + place), std::string::npos) << program.boxes.texts[0];
        EXPECT_EQ(stationName(), "Sample QV2");
    }
    program.ChooseLanguage("English");

    // The station name edited as a user does, the file saved and loaded.
    QLineEdit* edit = program.Find<QLineEdit>("EditStationName");
    edit->setText("Edited");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    const std::filesystem::path saved = program.dir / "saved.xml";
    ASSERT_TRUE(files.SaveFile(saved));
    const std::string written = test::ReadFile(saved);
    // The exact value its text stands for is removed; the other attribute stays.
    EXPECT_NE(written.find("<SMSSendAttempts a=\"1\">"), std::string::npos) << written;
    edit->setText("Not saved");
    program.Main().SetConfigSaved(true);
    program.boxes.texts.clear();
    ASSERT_TRUE(files.LoadFile(saved, true));
    EXPECT_EQ(program.boxes.texts, std::vector<std::string>{});
    EXPECT_EQ(stationName(), "Edited");
}

// Opens every report it is given: the desktop's browser, here none.
class OpensReports final : public IUrlOpener {
public:
    bool SchemeAvailable(const std::string&) override { return true; }
    bool Open(const std::string&, std::string&) override { return true; }
};

// The sample edited as a hand or another program may leave it: the "a=,"
// gives a the value ",". Each way the program saves it (Save, the report,
// the import of another device's file, Yes at the close question) takes the
// exact value away and keeps a's comma, with no box; the program goes on,
// and its file loads again.
TEST(XmlStartTags, ACommaEndingAValueBeforeTheExactValueIsKeptByEverySave) {
    ProgramHarness program;
    program.opener = std::make_unique<OpensReports>();
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    TFormMain& main = program.Main();
    const auto stationName = [&program] { return FromQString(program.Find<QLineEdit>("EditStationName")->text()); };
    const std::filesystem::path edited = SampleWith(program, "edited.xml", "<SMSSendAttempts a=, x-value=\"0\">");
    const std::string kept = "<SMSSendAttempts a=\",\">0</SMSSendAttempts>";
    const auto loadEdited = [&] {
        main.SetConfigSaved(true);  // no question before the load
        ChooseThrough(program, "MenuFileLoadDevCfg", edited);
        ASSERT_EQ(stationName(), "Sample QV2");
        program.boxes.texts.clear();
    };

    loadEdited();
    const std::filesystem::path saved = program.dir / "saved.xml";
    ChooseThrough(program, "MenuFileSaveDevCfg", saved);
    EXPECT_EQ(program.boxes.texts, std::vector<std::string>{});
    EXPECT_NE(test::ReadFile(saved).find(kept), std::string::npos);
    EXPECT_TRUE(main.ConfigSaved());

    loadEdited();
    ChooseThrough(program, "MenuSaveReport", program.dir / "report.html");
    EXPECT_EQ(program.boxes.texts, std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::exists(program.dir / "report.html"));

    // The QV6 sample not loaded, but its compatible values imported.
    loadEdited();
    program.boxes.answerAfterMs = std::numeric_limits<int>::max();
    {
        test::BoxAnswerer answers({QMessageBox::No, QMessageBox::Yes});
        ChooseThrough(program, "MenuFileLoadDevCfg", test::ShippedDataDir() / "samples/A0-D3-02.xml");
        EXPECT_EQ(answers.texts.size(), 2u);
    }
    program.boxes.answerAfterMs = 0;
    EXPECT_EQ(main.Session()->CurrentDeviceName(), "QV2 Siemens xC35");
    EXPECT_FALSE(main.ConfigSaved());

    // What Save wrote loads again.
    main.SetConfigSaved(true);
    ChooseThrough(program, "MenuFileLoadDevCfg", saved);
    EXPECT_EQ(program.boxes.texts, std::vector<std::string>{});
    EXPECT_EQ(stationName(), "Sample QV2");

    // Yes at the close question writes the configuration's own file.
    loadEdited();
    const std::string name = program.TypeIntoStationName();
    ASSERT_NE(name, "");
    main.close();
    ASSERT_TRUE(test::RunLoopUntil([&] { return main.Closed(); }, 30000));
    ASSERT_EQ(program.boxes.texts.size(), 1u);
    EXPECT_NE(program.boxes.texts[0].find(edited.string()), std::string::npos) << program.boxes.texts[0];
    const std::string file = test::ReadFile(edited);
    EXPECT_NE(file.find(kept), std::string::npos);
    EXPECT_NE(file.find(">" + name + "<"), std::string::npos);
}

}  // namespace
}  // namespace qv
