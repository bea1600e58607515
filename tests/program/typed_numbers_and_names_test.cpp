// Phone numbers and station names as a technician types them, in the
// program. Numbers into the phone book of the shipped 30-D3-82 sample and
// into the user table of the shipped QVA7 sample, with the keyboard, left
// with Tab or Enter, and saved: a number written with blanks and separators
// reaches the file as its digits; one that holds a character no number has
// stays red where it was typed, a box says it was not stored, and the file
// keeps the number stored before. A station's name with Czech letters: the
// station list keeps them through a restart; the device's name, sent in SMS
// messages, loses them with a word.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include <cctype>
#include <filesystem>
#include <string>

#include "app/gui/options_window.h"
#include "controls/gui/vt_edit_link.h"
#include "core/gui/qt_text.h"
#include "tests/core/gui/box_answerer.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/file_dialogs.h"
#include "tests/program/keyboard.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ChooseThrough;
using test::BoxesWith;
using test::Press;
using test::ProgramHarness;
using test::Red;
using test::TypeKeys;

// A copy of a shipped sample, so that no save can reach the shipped one.
std::string SampleCopy(const char* sample) {
    static test::TempDir copies;
    const auto copy = copies / sample;
    std::filesystem::copy_file(test::ShippedDataDir() / "samples" / sample, copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

std::string SavedFile(ProgramHarness& program, const char* name) {
    const auto file = program.dir / name;
    ChooseThrough(program, "MenuFileSaveDevCfg", file);
    return test::ReadFile(file);
}

TEST(PhoneNumbers, ThePhoneBookTakesANumberAsTypedOrSaysWhyNot) {
    ProgramHarness program({SampleCopy("30-D3-82.xml")});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetNumbers"));
    auto* t2 = program.Find<QLineEdit>("EditPhoneNumber1");
    auto* t3 = program.Find<QLineEdit>("EditPhoneNumber2");
    ASSERT_TRUE(t2 && t3);

    t2->setFocus();
    ASSERT_TRUE(test::RunLoopUntil([&] { return t2->hasFocus(); }));
    TypeKeys("602 123 456");
    Press(t2, Qt::Key_Tab, "\t");
    ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted() && !t2->hasFocus(); }));
    EXPECT_EQ(t2->text(), "+420602123456");  // nine digits go international, as the sample asks
    EXPECT_FALSE(Red(t2));

    program.boxes.texts.clear();
    t3->setFocus();
    ASSERT_TRUE(test::RunLoopUntil([&] { return t3->hasFocus(); }));
    TypeKeys("(0)602-12x-456");
    Press(t3, Qt::Key_Return, "\r");
    ASSERT_TRUE(test::RunLoopUntil([&] { return BoxesWith(program, "(0)602-12x-456") == 1; }));
    EXPECT_NE(program.boxes.texts.front().find("cannot be stored"), std::string::npos) << program.boxes.texts.front();
    EXPECT_EQ(t3->text(), "(0)602-12x-456");
    EXPECT_TRUE(test::RunLoopUntil([&] { return Red(t3); }));

    const std::string file = SavedFile(program, "phones.xml");
    EXPECT_EQ(BoxesWith(program, "(0)602-12x-456"), 1) << "told once";
    EXPECT_NE(file.find("<Phone>+420602123456</Phone>"), std::string::npos) << file;
    EXPECT_NE(file.find("<Phone>+420600000001</Phone>"), std::string::npos) << file;
    EXPECT_EQ(file.find("<Phone>0602"), std::string::npos) << file;
    EXPECT_EQ(file.find("<Phone>602</Phone>"), std::string::npos) << file;
}

// What the box says a number may hold is what the program takes: numbers
// with the letters it names are stored as typed, in Czech and in English,
// and one with another letter gets the box that names them.
TEST(PhoneNumbers, ANumberWithTheLettersTheBoxNamesIsTaken) {
    struct Language {
        const char* name;  // as the chooser lists it, Windows-1250
        const char* rule;  // UTF-8
    };
    const Language languages[] = {
        {"\xC8" "esky", "začíná znakem + nebo číslicí a obsahuje jen číslice, znaky * a # a písmena p, B, C a D (malá i velká)"},
        {"English", "begins with + or a digit and holds only digits, the signs * and # and the letters p, B, C and D (either case)"},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        ProgramHarness program({SampleCopy("30-D3-82.xml")});
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage(language.name);
        program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetNumbers"));
        const char* const taken[] = {"602p123", "602B12D", "0*31#c4d"};
        program.boxes.texts.clear();
        for (int i = 0; i < 3; ++i) {
            auto* edit = program.Find<QLineEdit>(("EditPhoneNumber" + std::to_string(i + 1)).c_str());
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            ASSERT_TRUE(test::RunLoopUntil([&] { return edit->hasFocus(); }));
            edit->selectAll();
            TypeKeys(taken[i]);
            Press(edit, Qt::Key_Tab, "\t");
            ASSERT_TRUE(test::RunLoopUntil([&] { return program.EditsCommitted() && !edit->hasFocus(); }));
            EXPECT_FALSE(Red(edit)) << taken[i];
        }
        EXPECT_TRUE(program.boxes.texts.empty()) << testing::PrintToString(program.boxes.texts);

        auto* refused = program.Find<QLineEdit>("EditPhoneNumber4");
        ASSERT_NE(refused, nullptr);
        refused->setFocus();
        ASSERT_TRUE(test::RunLoopUntil([&] { return refused->hasFocus(); }));
        refused->selectAll();
        TypeKeys("602E123");
        Press(refused, Qt::Key_Return, "\r");
        ASSERT_TRUE(test::RunLoopUntil([&] { return BoxesWith(program, "602E123") == 1; }));
        EXPECT_EQ(BoxesWith(program, language.rule), 1) << program.boxes.texts.front();

        const std::string file = SavedFile(program, "letters.xml");
        EXPECT_NE(file.find("<Phone>602p123</Phone>"), std::string::npos) << file;
        EXPECT_NE(file.find("<Phone>602B12D</Phone>"), std::string::npos) << file;
        EXPECT_NE(file.find("<Phone>0*31#p4D</Phone>"), std::string::npos) << file;
    }
}

TEST(PhoneNumbers, TheUserTableTakesANumberAsTypedOrSaysWhyNot) {
    ProgramHarness program({SampleCopy("A2-D3-80.xml")});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetUsers"));
    auto* users = program.Find<QTreeView>("VSTAllUsers");
    ASSERT_NE(users, nullptr);
    // A new user's phone is edited at once.
    program.Find<QPushButton>("BtnAddGlobalUser")->click();
    QLineEdit* cell = nullptr;
    ASSERT_TRUE(test::RunLoopUntil([&] {
        cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return cell && users->isAncestorOf(cell);
    }));
    TypeKeys("+420 602 123 456");
    Press(cell, Qt::Key_Return, "\r");
    ASSERT_TRUE(test::RunLoopUntil([&] { return users->model()->index(0, 0).data().toString() == "+420602123456"; }));
    Press(QApplication::focusWidget(), Qt::Key_Escape, QString(QChar(27)));

    program.boxes.texts.clear();
    users->setCurrentIndex(users->model()->index(0, 0));
    program.Find<QPushButton>("BtnEditGlobalUser")->click();
    ASSERT_TRUE(test::RunLoopUntil([&] {
        cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return cell && users->isAncestorOf(cell) && cell->text() == "+420602123456";
    }));
    cell->selectAll();
    TypeKeys("+420 602 12x 456");
    Press(cell, Qt::Key_Return, "\r");
    ASSERT_TRUE(test::RunLoopUntil([&] { return BoxesWith(program, "+420 602 12x 456") == 1; }));
    // The edit stays open on what was typed, red.
    const TVTEditDelegate* delegate = TVTEditDelegate::Of(users);
    ASSERT_NE(delegate, nullptr);
    EXPECT_TRUE(delegate->IsEditing());
    EXPECT_EQ(delegate->EditIndex().column(), 0);
    EXPECT_EQ(cell->text(), "+420 602 12x 456");
    EXPECT_TRUE(test::RunLoopUntil([&] { return Red(cell); }));
    Press(cell, Qt::Key_Escape, QString(QChar(27)));

    const std::string file = SavedFile(program, "users.xml");
    EXPECT_NE(file.find("phone=\"+420602123456\""), std::string::npos) << file;
    EXPECT_EQ(file.find("phone=\"+420602\""), std::string::npos) << file;
}

TEST(StationNames, CzechLettersStayInTheStationListAndTheDeviceSaysWhyItDropsThem) {
    const QString name = QString::fromUtf8("Čerpací stanice Žďár");
    ProgramHarness program({SampleCopy("30-D3-82.xml")});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    TFormOptions& options = program.Windows().Options();
    options.show();
    options.EditStationName->setFocus();
    options.EditStationName->setText(name);
    emit options.EditStationName->editingFinished();
    options.BtnOK->click();
    EXPECT_EQ(options.VSTStations->item(0)->text(), name);

    // The device's station name: the box says what is stored, and why.
    program.boxes.texts.clear();
    auto* station = program.Find<QLineEdit>("EditStationName");
    ASSERT_NE(station, nullptr);
    station->setFocus();
    ASSERT_TRUE(test::RunLoopUntil([&] { return station->hasFocus(); }));
    station->setText(QString::fromUtf8("Kotelna č. 2"));
    Press(station, Qt::Key_Return, "\r");
    ASSERT_TRUE(test::RunLoopUntil([&] { return BoxesWith(program, "Kotelna c. 2") == 1; }));
    EXPECT_NE(program.boxes.texts.front().find("SMS"), std::string::npos) << program.boxes.texts.front();
    EXPECT_EQ(station->text(), "Kotelna c. 2");

    {
        test::BoxAnswerer atClose({QMessageBox::No}, QMessageBox::Cancel);  // the configuration is not saved
        program.Main().close();
        ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 20000));
    }
    program.program.reset();
    ASSERT_TRUE(program.Start());
    EXPECT_EQ(program.Windows().Options().VSTStations->item(0)->text(), name);
}

}  // namespace
}  // namespace qv
