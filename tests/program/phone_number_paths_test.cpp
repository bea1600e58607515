// A phone number on every road it takes into the program, as a user meets
// it in Czech and in English: typed into the station list, the phone book and
// the phone list window, loaded with a file of users and written from it to
// a simulated QVA7. Blanks and separators go, a "(0)" goes where the
// country's prefix is put before the number, and a number that holds any
// other character, or too many digits, is never kept, saved or written
// shorter: the field stays red, what was stored stays, and one box names the
// number.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/options_window.h"
#include "core/gui/qt_text.h"
#include "platform/wall_clock.h"
#include "settings/gui/phone_list_window.h"
#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/file_dialogs.h"
#include "tests/program/keyboard.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/program/unattended_run.h"
#include "tests/sim/sim_gen4_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::BoxesWith;
using test::Press;
using test::ProgramHarness;
using test::Red;
using test::TypeKeys;

const std::string kCzech = test::BuiltInLanguageNames()[0];

// Focuses `edit`, empties it and types `text`, then leaves it with Tab.
void TypeAndTab(QLineEdit* edit, const std::string& text) {
    edit->window()->activateWindow();
    edit->setFocus();
    ASSERT_TRUE(test::RunLoopUntil([&] { return edit->hasFocus(); }));
    edit->selectAll();
    Press(edit, Qt::Key_Delete);
    TypeKeys(text);
    Press(edit, Qt::Key_Tab, "\t");
    test::RunPostedWork();
}

// The station list, seeded with Pump="0;;+420602123456": a number that does
// not dial, typed key by key, leaves the station's number as it was, even
// where what was typed on the way dialled; settings.ini keeps it.
TEST(PhoneNumberPaths, TheStationListKeepsItsNumberWhenATypedOneDoesNotDial) {
    struct Case {
        const char* typed;
        const char* kept;
        bool red;
        int boxes;
    };
    const Case cases[] = {
        {"777 12x", "+420602123456", true, 1},
        {"602 12x 456", "+420602123456", true, 1},
        {"777 123 456", "777123456", false, 0},
    };
    for (const std::string& language : {kCzech, std::string("English")}) {
        SCOPED_TRACE(language);
        ProgramHarness program;
        program.info->WriteString("Options\\Stations", "Pump", "0;;+420602123456");
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(language);
        TFormOptions& options = program.Windows().Options();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            options.show();
            ASSERT_TRUE(test::RunLoopUntil([&] { return options.isVisible(); }));
            program.boxes.texts.clear();
            TypeAndTab(options.EditPhoneNumber, c.typed);
            EXPECT_TRUE(test::RunLoopUntil([&] { return BoxesWith(program, c.typed) == c.boxes; }));
            EXPECT_EQ(program.boxes.texts.size(), static_cast<std::size_t>(c.boxes));
            EXPECT_EQ(Red(options.EditPhoneNumber), c.red);
            options.BtnOK->click();
            ASSERT_EQ(options.Stations().size(), 1u);
            EXPECT_EQ(options.Stations()[0].PhoneNumber, c.kept);
            EXPECT_EQ(options.PhoneNumber(), c.kept);
            // The next case starts from the station's number before this one.
            if (!c.red) {
                options.show();
                TypeAndTab(options.EditPhoneNumber, "+420602123456");
                options.BtnOK->click();
            }
        }
        {
            test::BoxAnswerer atClose({QMessageBox::No}, QMessageBox::Cancel);
            program.Main().close();
            ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 20000));
        }
        const std::string ini = test::ReadFile(program.dir / "store/user/settings.ini");
        EXPECT_NE(ini.find("Pump=\"0;;+420602123456\""), std::string::npos) << ini;
    }
}

// The 07/08-D3-02's phone list of input 1: its caption is in the program's
// language, and follows a change of the language while it is open.
TEST(PhoneNumberPaths, ThePhoneListWindowsCaptionIsInTheProgramsLanguage) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.CreateNew(0x08D302));
    program.ChooseLanguage("English");
    auto* button = program.Find<QAbstractButton>("ButtonDinPhones0");
    ASSERT_NE(button, nullptr);
    button->click();
    TFormPhoneList& window = program.Windows().PhoneList();
    ASSERT_TRUE(test::RunLoopUntil([&] { return window.isVisible(); }));
    EXPECT_EQ(window.windowTitle().toStdString(), "Phone numbers for digital input 1");
    program.ChooseLanguage(kCzech);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Seznam pro digitální vstup 1"));
    program.ChooseLanguage("Deutsch");
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Rufnummern für den Digitaleingang 1"));
}

// The phone book of the 30-D3-82 sample, whose numbers are all international
// with the program's prefix: a "(0)" goes where the prefix is put before the
// number, with +420 and with +1; a number that holds a letter stays red, one
// box names it, and the file keeps the number stored before.
TEST(PhoneNumberPaths, ThePhoneBookPutsThePrefixBeforeATrunkZeroWithoutIt) {
    static test::TempDir copies;
    const auto sample = copies / "30-D3-82.xml";
    std::filesystem::copy_file(test::ShippedDataDir() / "samples/30-D3-82.xml", sample,
                               std::filesystem::copy_options::overwrite_existing);
    struct Case {
        const char* typed;
        const char* saved;
        bool red;
    };
    struct Run {
        std::string language;
        const char* prefix;
        std::vector<Case> cases;
    };
    const Run runs[] = {
        {kCzech, "+420",
         {{"(0)602-123-456", "+420602123456", false},
          {"+420 (0)602 123 456", "+420602123456", false},
          {"602 12x 456", "+420600000001", true}}},
        {"English", "+420",
         {{"(0)602-123-456", "+420602123456", false}, {"602 12x 456", "+420600000001", true}}},
        {"English", "+1", {{"(0)602-123-456", "+1602123456", false}}},
    };
    int saves = 0;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.language + " " + run.prefix);
        ProgramHarness program({sample.string()});
        program.info->WriteString("Options\\Project", "InternationalPrefix", run.prefix);
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(run.language);
        auto* number = program.Find<QLineEdit>("EditPhoneNumber0");
        ASSERT_NE(number, nullptr);
        program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetNumbers"));
        for (const Case& c : run.cases) {
            SCOPED_TRACE(c.typed);
            program.boxes.texts.clear();
            TypeAndTab(number, c.typed);
            ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted(); }));
            EXPECT_TRUE(test::RunLoopUntil([&] { return BoxesWith(program, c.typed) == (c.red ? 1 : 0); }));
            EXPECT_EQ(Red(number), c.red);
            if (!c.red) EXPECT_EQ(number->text().toStdString(), c.saved);
            const auto file = program.dir / (std::to_string(++saves) + ".xml");
            test::ChooseThrough(program, "MenuFileSaveDevCfg", file);
            EXPECT_EQ(program.boxes.texts.size(), c.red ? 1u : 0u)
                << (program.boxes.texts.empty() ? "" : program.boxes.texts.back());
            const std::string saved = test::ReadFile(file);
            EXPECT_NE(saved.find(std::string("<Phone>") + c.saved + "</Phone>"), std::string::npos) << saved;
            // The next case starts from the sample's number.
            TypeAndTab(number, "+420600000001");
            ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted(); }));
        }
    }
}

// A QVA7 file whose user's phone holds a letter: the load names it in one
// box and the user has no number; a write gives the device an empty phone,
// never the digits before the letter.
std::filesystem::path UsersFile(const std::filesystem::path& dir, const std::string& phone) {
    std::string xml = test::ReadFile(test::ShippedDataDir() / "samples/A2-D3-80.xml");
    const std::string empty = "<UserList/>";
    const std::size_t at = xml.find(empty);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        xml.replace(at, empty.size(), "<UserList><User name=\"Jan\" phone=\"" + phone + "\"/></UserList>");
    const auto file = dir / ("users " + std::to_string(std::hash<std::string>{}(phone)) + ".xml");
    test::WriteFile(file, xml);
    return file;
}

TEST(PhoneNumberPaths, AFilesUserPhoneWithALetterIsNamedAtLoadAndNeverWrittenCut) {
    static test::TempDir dir;
    const auto file = UsersFile(dir.path(), "602 12a 456");
    for (const std::string& language : {kCzech, std::string("English")}) {
        SCOPED_TRACE(language);
        ProgramHarness program;
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(language);
        ASSERT_TRUE(program.CreateNew(0xA2D380, 2));
        program.boxes.texts.clear();
        test::ChooseThrough(program, "MenuFileLoadDevCfg", file);
        ASSERT_TRUE(test::RunLoopUntil([&] { return BoxesWith(program, "602 12a 456") == 1; }));
        EXPECT_EQ(program.boxes.texts.size(), 1u);
        const auto saved = program.dir / "saved.xml";
        test::ChooseThrough(program, "MenuFileSaveDevCfg", saved);
        const std::string text = test::ReadFile(saved);
        EXPECT_NE(text.find("name=\"Jan\" phone=\"\""), std::string::npos) << text;
    }

    // Written unattended to a QVA7: the device holds the file's user with no
    // number, as a file whose phone is empty gives it; the load's word is on
    // the standard error output.
    FakeWallClock clock{1772366400};
    ScopedWallClock still{clock};
    sim::Gen4DeviceOptions options;
    options.password = "8619";
    options.version = 0x0200;
    sim::Memory erased;
    erased.fill(0xFF);
    const auto device = test::StartedDevice(std::make_unique<sim::Gen4DevicePersona>(options), erased);
    const test::Unattended run = test::RunUnattended({"/PORT=" + device->SlavePath(), "/WRITE=" + file.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("UserList/User/phone: \"602 12a 456\""), std::string::npos) << run.err;
    EXPECT_TRUE(device->GetMemory() == test::ErasedMemoryHolding(test::SampleMemory(UsersFile(dir.path(), ""))))
        << "the device's memory differs from the file's with no phone";
}

}  // namespace
}  // namespace qv
