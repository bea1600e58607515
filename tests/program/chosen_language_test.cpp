// Texts that follow the language the user chose, in the program: the
// settings reports' days and device language, the QVA7 rights tree and the
// QVA7 analogue input window's new state and refusal.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <string>

#include "app/file_commands.h"
#include "core/gui/qt_text.h"
#include "core/text_source.h"
#include "devices/kit/row_spec.h"
#include "devices/qv6/gui/ain7_window.h"
#include "devices/qv6/qva7_module.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// One row per language the chooser offers, each field holding the text expected in that language;
// the tests compare every field only through BuiltInText. Rights are the rights tree's five
// top-level rows in order, OtherRights the three children of the fifth, and RightsColumns the
// tree's three headers.
struct TLanguageCase {
    const char* Name;  // Windows-1250, as the chooser lists it
    const char32_t* Days;
    const char32_t* Czech;
    std::u32string_view Rights[5];
    std::u32string_view OtherRights[3];
    std::u32string_view RightsColumns[3];
    const char32_t* NewState;
    const char32_t* Refusal;
};
// The tests walk these rows in order, so each language is chosen after the one before it. The
// Czech name is split into "\xC8" "esky" because a hex escape goes on through hex digits, and 'e'
// is one, so "\xC8esky" would not give the byte the chooser lists.
const TLanguageCase kLanguages[] = {
    {"\xC8" "esky", U"3 dnů", U"cze (Čeština)",
     {U"Log. vstupy", U"Log. výstupy", U"An. vstupy", U"Analogové výstupy", U"Další oprávnění"},
     {U"Konfigurace", U"Historie", U"Stav zařízení"}, {U"Oprávnění", U"Čtení", U"Změna"}, U"kuku!",
     U"Kéž ti ruka upadne!"},
    {"Deutsch", U"3 Tage", U"cze (Tschechisch)",
     {U"Log. Eingänge", U"Log. Ausgänge", U"Analogeingänge", U"Analogausgänge", U"Weitere Rechte"},
     {U"Konfiguration", U"Verlauf", U"Gerätezustand"}, {U"Rechte", U"Lesen", U"Ändern"}, U"neuer Zustand",
     U"Hier kann nichts mehr entfernt werden."},
    {"English", U"3 days", U"cze (Czech)",
     {U"Log. inputs", U"Log. outputs", U"Analogue inputs", U"Analogue outputs", U"Other rights"},
     {U"Configuration", U"History", U"Device state"}, {U"Rights", U"Read", U"Change"}, U"new state",
     U"Nothing more can be removed here."},
};

// The desktop opens the page.
struct TOpened : IUrlOpener {
    // Accepts every scheme and reports each open as done without opening anything, so SaveReport
    // always finds a working opener.
    bool SchemeAvailable(const std::string&) override { return true; }
    bool Open(const std::string&, std::string&) override { return true; }
};

// Saves the session's report to report.htm in the harness's folder and returns its text. If the
// save fails it returns an empty string, so the caller's search fails and the check fails with it.
std::string Report(ProgramHarness& program) {
    TOpened opener;
    TConfigFileCommands files(*program.Main().Session(), opener);
    const std::filesystem::path page = program.dir / "report.htm";
    if (!files.SaveReport(page)) return {};
    return test::ReadFile(page);
}

// Each sample file is opened once and its report is saved again in every language. The expected
// text is wrapped in > and < so that it must be a whole element's text, not part of a longer one.
TEST(ChosenLanguage, ReportsGiveTheValidityDaysAndTheDeviceLanguageInIt) {
    struct Sample {
        const char* file;
        // Chooses which field of TLanguageCase the report must hold: Days for one sample, Czech
        // for the other.
        const char32_t* TLanguageCase::*text;
    };
    for (const Sample s : {Sample{"08-D3-02.xml", &TLanguageCase::Days}, Sample{"31-D3-82.xml", &TLanguageCase::Czech}}) {
        SCOPED_TRACE(s.file);
        ProgramHarness program({(test::ShippedDataDir() / "samples" / s.file).string()});
        ASSERT_TRUE(program.Start());
        for (const TLanguageCase& language : kLanguages) {
            SCOPED_TRACE(language.Name);
            program.ChooseLanguage(language.Name);
            const std::string page = Report(program);
            EXPECT_NE(page.find(">" + BuiltInText(language.*s.text) + "<"), std::string::npos);
        }
    }
}

// Text of column 0 at `row` under `parent`; the default parent is the root, which gives a
// top-level row.
std::string Cell(QTreeView* tree, int row, const QModelIndex& parent = {}) {
    return FromQString(tree->model()->index(row, 0, parent).data().toString());
}

TEST(ChosenLanguage, TheQva7RightsAndAnalogueInputWindowSpeakIt) {
    ProgramHarness program;
    ASSERT_TRUE(program.Start());
    for (const TLanguageCase& language : kLanguages) {
        SCOPED_TRACE(language.Name);
        program.ChooseLanguage(language.Name);
        // What the last language's round changed is not kept.
        program.Main().SetConfigSaved(true);
        ASSERT_TRUE(program.CreateNew(kQva7Id, 2));

        // A user's rights, group by group, on the users page.
        program.FramePages()->setCurrentWidget(program.Find<QWidget>("SheetUsers"));
        program.Find<QPushButton>("BtnAddGlobalUser")->click();
        QTreeView* users = program.Find<QTreeView>("VSTAllUsers");
        users->setCurrentIndex(users->model()->index(0, 0));
        QTreeView* rights = program.Find<QTreeView>("VSTUserRights");
        // The rights tree fills only after the user is selected, so the test waits for five rows.
        // The wait's result is ignored, and the ASSERT below reports the count actually reached.
        test::RunLoopUntil([&] { return rights->model()->rowCount() == 5; });
        ASSERT_EQ(rights->model()->rowCount(), 5);
        for (int g = 0; g < 5; ++g) EXPECT_EQ(Cell(rights, g), BuiltInText(language.Rights[g])) << g;
        // The fifth group, whose three children must hold OtherRights.
        const QModelIndex other = rights->model()->index(4, 0);
        ASSERT_EQ(rights->model()->rowCount(other), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Cell(rights, i, other), BuiltInText(language.OtherRights[i])) << i;
        ASSERT_EQ(rights->model()->columnCount(), 3);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(FromQString(rights->model()->headerData(c, Qt::Horizontal).toString()),
                      BuiltInText(language.RightsColumns[c]))
                << c;
        }

        // A state added to the first analogue input, then one removed too many.
        auto* window = dynamic_cast<TFormAnaIn7*>(program.program->Qv6Windows().AnaIn7);
        ASSERT_NE(window, nullptr);
        program.Find<QToolButton>(RowControlName(kQva7AnalogueRows, 5, 0).c_str())->click();
        // The row button opens the window without blocking, so the test waits until it is visible
        // before it uses its controls.
        ASSERT_TRUE(test::RunLoopUntil([&] { return window->isVisible(); }));
        window->SBtnLevelAdd->click();
        EXPECT_EQ(Cell(window->VSTLevStat, 2), BuiltInText(language.NewState));
        // Emptied so that only boxes from the removals are counted. The first removal takes away
        // the added state, and the second must be refused with exactly one box.
        program.boxes.texts.clear();
        window->SBtnLevelRem->click();
        window->SBtnLevelRem->click();
        ASSERT_EQ(program.boxes.texts.size(), 1u);
        // Box texts are kept as std::string, so the expected text goes through the same QString
        // conversion before they are compared.
        EXPECT_EQ(program.boxes.texts[0], ToQString(BuiltInText(language.Refusal)).toStdString());
        // Closed so that the next language's round opens the window again.
        window->BtnClose->click();
    }
}

}  // namespace
}  // namespace qv
