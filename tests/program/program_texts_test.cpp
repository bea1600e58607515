// The built-in languages have the same keys and each its own wording: no
// German or English text is Czech, neither the device's replies nor the
// stations, nor the terminal docked or floating, nor any window after a
// choice. (That every text a window or frame asks for is there:
// texts_found_test.)
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <cctype>
#include <cwctype>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "app/gui/about_window.h"
#include "app/gui/monitoring_window.h"
#include "app/gui/msg_box_window.h"
#include "app/gui/options_window.h"
#include "app/gui/progress_window.h"
#include "core/codepage.h"
#include "core/gui/qt_text.h"
#include "devices/basic/send_events.h"
#include "link/frame.h"
#include "link/gui/terminal.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The keys of each section of a language's text (lines "[Section]" and
// "Key=..."), [General] left out: its locale items are each language's own.
std::set<std::string> SectionKeys(const LanguageRecord& record) {
    std::set<std::string> keys;
    std::string section;
    for (const std::string& line : record.Lines) {
        std::string text = line;
        while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
        if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
            section = text.substr(1, text.size() - 2);
        } else if (const std::size_t eq = text.find('='); eq != std::string::npos && !text.starts_with(";") &&
                                                           section != "General") {
            keys.insert(section + " " + text.substr(0, eq));
        }
    }
    return keys;
}

// The three built-in languages have the same sections and keys, but for
// the few the program's Czech wording keeps in its code (the sentences that
// name the device found) and the 3- and 4-user deletion questions that only
// Czech words apart.
TEST(ProgramTexts, TheBuiltInLanguagesHaveTheSameKeys) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    const VOrvLanguage& language = program.Language();
    const LanguageRecord* czech = language.FindRecord(0x0405);
    ASSERT_NE(czech, nullptr);
    const std::set<std::string> czechOnly = {"Texts ReallyDeleteUsers_3", "Texts ReallyDeleteUsers_4"};
    const std::set<std::string> notInCzech = {
        "Texts ConnectingDiffDev",       "Texts DeviceNotSupported",     "Texts LoadingDeviceNotSupported",
        "Texts ConnectingDeviceOlder1",  "Texts LoadingDeviceOlder1",    "Texts ConnectingDeviceNewer1",
        "Texts LoadingDeviceNewer1"};
    std::set<std::string> expected = SectionKeys(*czech);
    EXPECT_GT(expected.size(), 300u) << "the texts of every part are there";
    for (const std::string& key : czechOnly) EXPECT_EQ(expected.erase(key), 1u) << key;
    expected.insert(notInCzech.begin(), notInCzech.end());
    for (const int32_t id : {0x0407, 0x0809}) {
        const LanguageRecord* other = language.FindRecord(id);
        ASSERT_NE(other, nullptr);
        const std::set<std::string> keys = SectionKeys(*other);
        std::string missing, extra;
        for (const std::string& key : expected)
            if (!keys.count(key)) missing += " " + key;
        for (const std::string& key : keys)
            if (!expected.count(key)) extra += " " + key;
        EXPECT_EQ(missing, "") << other->Name;
        EXPECT_EQ(extra, "") << other->Name;
    }
}

// The value of a language line ("Key=value"), decoded from the line's code
// page: the quoted pieces and character codes as a lookup gives them, or
// the bare text.
std::u32string LineValue(const std::string& line, CodePage page) {
    const std::size_t eq = line.find('=');
    std::string value = line.substr(eq + 1);
    while (!value.empty() && static_cast<unsigned char>(value.back()) <= ' ') value.pop_back();
    return DecodeCodePage(page, value);
}

// What a Czech text left in a German or English one shows: a letter of
// Czech (those Windows-1252 has) or a letter the code page lost ("pam?ti").
bool LooksCzech(const std::u32string& text) {
    static const std::u32string czech = U"áéíóúýšžÁÉÍÓÚÝŠŽ";
    if (text.find_first_of(czech) != std::u32string::npos) return true;
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == U'?' && std::iswalpha(static_cast<wint_t>(text[i - 1])) &&
            std::iswalpha(static_cast<wint_t>(text[i + 1])))
            return true;
    return false;
}

// No German or English built-in text is a Czech one left over: the
// sections of every part of the program, messages and device replies
// included.
TEST(ProgramTexts, NoGermanOrEnglishTextIsCzech) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    const VOrvLanguage& language = program.Language();
    for (const int32_t id : {0x0407, 0x0809}) {
        const LanguageRecord* record = language.FindRecord(id);
        ASSERT_NE(record, nullptr);
        std::string section, found;
        for (const std::string& line : record->Lines) {
            if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string::npos) {
                section = line.substr(1, line.find(']') - 1);
                continue;
            }
            if (section == "General" || line.starts_with(";") || line.find('=') == std::string::npos) continue;
            const std::u32string value = LineValue(line, CodePage::Cp1252);
            if (LooksCzech(value)) found += "  [" + section + "] " + line + "\n";
        }
        EXPECT_EQ(found, "") << record->Name;
    }
}

// Misspellings English writers commonly make, in lower case.
const std::set<std::string> kMisspellings = {
    "accomodate", "accross",     "acheive",     "adress",      "attemps",    "availible",  "begining",
    "beleive",    "calender",    "comming",     "commited",    "conection",  "definately", "enviroment",
    "existance",  "immediatly",  "independant", "lenght",      "maintainance", "mesage",   "messsage",
    "neccessary", "necesary",    "noticable",   "occurance",   "occured",    "occurence",  "occuring",
    "paramater",  "persistant",  "posible",     "prefered",    "proccess",   "recieve",    "recieved",
    "recomended", "refered",     "responce",    "retreive",    "seperate",   "seperated",  "succesful",
    "succesfully", "sucess",     "sucessful",   "thier",       "transfered", "truely",     "unathorized",
    "untill",     "usefull",     "visable",     "wich",        "wierd",      "writting",
};

// The words of `text` (runs of ASCII letters), in lower case, that are
// common misspellings.
std::string Misspelt(const std::string& text) {
    std::string found, word;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        if (std::isalpha(c) && c < 0x80) {
            word += static_cast<char>(std::tolower(c));
        } else {
            if (kMisspellings.count(word)) found += " " + word;
            word.clear();
        }
    }
    return found;
}

// No English text, of any part of the program, holds a common misspelling;
// nor do the event texts the DEDORU frames show when no language has one.
TEST(ProgramTexts, NoEnglishTextHasACommonMisspelling) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    const LanguageRecord* english = program.Language().FindRecord(0x0809);
    ASSERT_NE(english, nullptr);
    std::string found;
    for (const std::string& line : english->Lines) {
        // The texts, not the keys (whose names are given).
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (const std::string words = Misspelt(line.substr(eq + 1)); !words.empty())
            found += "  " + line + " ->" + words + "\n";
    }
    for (const std::uint32_t id : {0x31D382u, 0x32D382u})
        for (const SendEventRecord& event : SendEventTable(id))
            if (const std::string words = Misspelt(event.Text); !words.empty())
                found += "  " + event.Text + " ->" + words + "\n";
    EXPECT_EQ(found, "");
}

// Czech letters, Windows-1250 bytes: none belongs in a German or English
// window.
bool HasCzechLetter(const std::string& text) {
    static const std::string czech = "\xE1\xE8\xEF\xE9\xEC\xED\xF2\xF3\xF8\x9A\x9D\xFA\xF9\xFD\x9E"
                                     "\xC1\xC8\xCF\xC9\xCC\xCD\xD2\xD3\xD8\x8A\x8D\xDA\xD9\xDD\x8E";
    return text.find_first_of(czech) != std::string::npos;
}

// What a user reads of the device and of the options in each language: the
// device's error replies, the components' own failures, the station a first
// start makes and the one Add makes, the spoiled-checksum switch. German and
// English each have their own: none is the Czech text, none holds a Czech
// letter.
TEST(ProgramTexts, DeviceRepliesAndStationsHaveTextsOfEachLanguage) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    auto frame = [](std::initializer_list<std::uint8_t> params) {
        return BuildFrame(CommandPayload(qvcmd::ErrorReply, std::vector<std::uint8_t>(params)));
    };
    // Each reply the engines put in words, and one they do not know.
    const std::pair<int, std::string> replies[] = {
        {3, frame({0x09, 0x05, 0x00, 0x00, 0x02})}, {4, frame({0x09, 0x05, 0x00, 0x00, 0x02})},
        {4, frame({0x0E, 0x01})},                   {4, frame({0x11, 0x06})},
        {4, frame({0x07, 0x07})},
    };
    TFormOptions& options = program.Windows().Options();
    std::map<std::string, std::vector<std::string>> texts;  // by language
    for (const std::string& name : test::BuiltInLanguageNames()) {
        program.ChooseLanguage(name);
        const ITextSource& language = program.Main().Texts();
        std::vector<std::string>& shown = texts[name];
        for (const auto& [generation, reply] : replies)
            shown.push_back(ErrorReplyText(reply, generation, [&](const std::string& key, const std::string& def) {
                return language.Text("Texts", key, def);
            }));
        // The components' own failures and the controller's, as their
        // keys give them.
        for (const char* key : {"QVuni_Error", "QVuni_CannotReset", "QVuni_DeviceBusy", "EepWriteHeadMissing",
                                "EepReadFailKept", "EepWriteFailPartly", "ReportSaved", "ReportNotShown"})
            shown.push_back(language.Text("Texts", key, ""));
        // A first start's station, and the one Add makes.
        options.LoadStations();
        options.BtnViaAdd->click();
        for (const TStationEntry& station : options.Stations()) shown.push_back(station.Name);
        shown.push_back(FromQString(options.CheckSpoilCRC->text()));
    }
    const std::vector<std::string>& czech = texts[test::BuiltInLanguageNames()[0]];
    for (const char* name : {"Deutsch", "English"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string>& other = texts[name];
        ASSERT_EQ(other.size(), czech.size());
        for (std::size_t i = 0; i < czech.size(); ++i) {
            EXPECT_FALSE(other[i].empty()) << i;
            EXPECT_NE(other[i], czech[i]) << i;
            EXPECT_FALSE(HasCzechLetter(other[i])) << other[i];
        }
    }
}

// The hint of an empty main window names the menu and the button as they
// read, in each language.
TEST(ProgramTexts, TheStartHintNamesTheMenuItemAndTheButtonAsTheyRead) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    const auto shown = [](QString text) { return FromQString(text.remove('&')); };
    for (const std::string& name : test::BuiltInLanguageNames()) {
        SCOPED_TRACE(name);
        program.ChooseLanguage(name);
        const std::string hint = FromQString(program.Find<QLabel>("LabelMainMessage")->text());
        const std::string menu = shown(program.Main().findChild<QMenu*>("MenuFile")->title()) + " - " +
                                 shown(program.Main().findChild<QMenu*>("MenuCreateNew")->title());
        EXPECT_NE(hint.find(menu), std::string::npos) << hint << " / " << menu;
        const std::string button = shown(program.Find<QAbstractButton>("BtnConnect")->text());
        EXPECT_NE(hint.find(button), std::string::npos) << hint << " / " << button;
    }
}

// The terminal shown at the expert level, and the program started again:
// the docked terminal shows its controls, and its timing fields only once
// they have a time; never a field with a name for its text.
TEST(ProgramTexts, AfterARestartTheTerminalShowsNoStrayField) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    TFormOptions& options = program.Windows().Options();
    options.show();
    options.RGroupExpLevel->SetItemIndex(2);
    options.RGroupTerminal->SetItemIndex(1);
    options.BtnOK->click();
    program.Main().close();
    ASSERT_TRUE(test::RunLoopUntil([&] { return program.Main().Closed(); }, 20000));
    program.program.reset();

    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.CreateNew(0x08D302));
    VOrvTerminal& terminal = program.Main().Terminal();
    ASSERT_TRUE(terminal.Visible());
    ASSERT_TRUE(terminal.DebugWindowsVisible());
    QWidget* form = terminal.Form();
    auto* in = form->findChild<QLineEdit*>("VOrvTerminal1_DebugInTime");
    auto* out = form->findChild<QLineEdit*>("VOrvTerminal1_DebugOutTime");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(form->findChild<QWidget*>("VOrvTerminal1_SendLinebutton")->isVisibleTo(form));
    EXPECT_FALSE(in->isVisibleTo(form));
    EXPECT_FALSE(out->isVisibleTo(form));
    for (const QLineEdit* edit : form->findChildren<QLineEdit*>())
        EXPECT_FALSE(edit->isVisibleTo(form) && edit->text().startsWith("Debug")) << edit->objectName().toStdString();
    // Traffic gives the receive field a time.
    terminal.AddData("x", 0);
    EXPECT_TRUE(in->isVisibleTo(form));
    bool number = false;
    in->text().toInt(&number);
    EXPECT_TRUE(number) << in->text().toStdString();
    EXPECT_FALSE(out->isVisibleTo(form));
}

// The terminal, docked in a frame and floating, follows each language
// chosen, as the rest of the window does.
TEST(ProgramTexts, TheTerminalFollowsTheLanguageDockedAndFloating) {
    ProgramHarness program;
    program.info->WriteInteger("Options\\General", "UserExpLevel", 2);
    program.info->WriteInteger("Options\\General", "Terminal", 1);
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.CreateNew(0x08D302));
    VOrvTerminal& terminal = program.Main().Terminal();
    QWidget* form = terminal.Form();
    auto* send = form->findChild<QAbstractButton*>("VOrvTerminal1_SendLinebutton");
    auto* clear = form->findChild<QAbstractButton*>("VOrvTerminal1_Clear");
    ASSERT_NE(send, nullptr);
    ASSERT_NE(clear, nullptr);
    struct Case {
        std::string language;
        const char* send;
        const char* clear;
        const char* clearHint;
        const char* caption;  // the window's, or the page's tab
    };
    const Case cases[] = {
        {"Deutsch", "Senden", "L\xF6schen", "Verlauf l\xF6schen", "Terminal"},
        {"\xC8" "esky", "Odeslat", "Vymazat", "Vymazat historii", "Termin\xE1l"},
        {"English", "Send", "Clear", "Clear the history", "Terminal"},
        {"\xC8" "esky", "Odeslat", "Vymazat", "Vymazat historii", "Termin\xE1l"},
    };
    for (const bool docked : {true, false}) {
        terminal.SetDocked(docked);
        ASSERT_EQ(form->isWindow(), !docked);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.language + (docked ? " docked" : " floating"));
            program.ChooseLanguage(c.language);
            EXPECT_EQ(FromQString(send->text()), c.send);
            EXPECT_EQ(FromQString(clear->text()), c.clear);
            EXPECT_EQ(FromQString(clear->toolTip()), c.clearHint);
            if (docked) {
                QTabWidget* pages = program.FramePages();
                ASSERT_NE(pages, nullptr);
                EXPECT_EQ(FromQString(pages->tabText(pages->indexOf(form->parentWidget()))), c.caption);
            } else {
                EXPECT_EQ(FromQString(form->windowTitle()), c.caption);
            }
        }
    }
}

// Every text a user can read in a window: captions, labels, buttons, group
// titles, page tabs, menus, column headers, list items and hints. Data the
// user or the device gives (edits, the port and service-centre lists, the
// language names of the chooser) is not the language's.
void CollectTexts(QWidget* window, std::vector<std::pair<std::string, std::string>>& out) {
    auto add = [&out](const QObject* where, const QString& text) {
        if (!text.isEmpty()) out.emplace_back(where->objectName().toStdString(), FromQString(text));
    };
    add(window, window->windowTitle());
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (w->objectName() == "ComboLanguage" || w->objectName() == "ComboComm" || w->objectName() == "ComboSCA")
            continue;
        add(w, w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w)) add(w, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w)) add(w, button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w)) add(w, group->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) add(w, tabs->tabText(i));
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            add(w, menu->title());
            for (const QAction* action : menu->actions()) add(w, action->text());
        }
        if (auto* bar = qobject_cast<QMenuBar*>(w))
            for (const QAction* action : bar->actions()) add(w, action->text());
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i) add(w, combo->itemText(i));
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model())
            for (int c = 0; c < view->model()->columnCount(); ++c)
                add(w, view->model()->headerData(c, Qt::Horizontal).toString());
    }
}

// What a user meets after choosing German or English: no window and no
// plugged frame shows a Czech word.
TEST(ProgramTexts, AfterChoosingGermanOrEnglishNoWindowShowsCzech) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    for (const std::string& name : {std::string("Deutsch"), std::string("English")}) {
        SCOPED_TRACE(name);
        program.ChooseLanguage(name);
        // The QV6 user-selection window as a frame's button makes it, and
        // the action editors one after the other.
        for (const std::string& editor : ProgramHarness::Qv6EditorClasses()) {
            std::vector<std::pair<std::string, std::string>> texts;
            CollectTexts(program.Qv6UserListWindow(editor), texts);
            for (const auto& [where, text] : texts)
                EXPECT_FALSE(HasCzechLetter(text)) << editor << " " << where << ": " << ToQString(text).toStdString();
        }
        ASSERT_NE(program.Qv6UserListWindow(), nullptr);
        for (const test::TFrameDevice& device : test::kFrameDevices) {
            ASSERT_TRUE(program.CreateNew(device)) << std::hex << device.Tag << " V" << device.Major;
            std::vector<std::pair<std::string, std::string>> texts;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (!window->inherits("QMenu")) CollectTexts(window, texts);
            for (const auto& [where, text] : texts)
                EXPECT_FALSE(HasCzechLetter(text)) << where << ": " << ToQString(text).toStdString();
        }
    }
    // The menu and the buttons a user reaches first read English.
    EXPECT_EQ(program.Find<QAbstractButton>("ReadEEPROM")->text(), "Read");
    EXPECT_EQ(program.Find<QAbstractButton>("BtnConnect")->text(), "Connect");
    EXPECT_EQ(program.Main().findChild<QMenu*>("MenuFile")->title(), "&File");
}

}  // namespace
}  // namespace qv
