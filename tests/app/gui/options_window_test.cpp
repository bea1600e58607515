// The options window offscreen: a level or language change takes effect at
// once and is given back when the window is left without OK; the level
// decides what shows; the station list is edited, kept unique and stored.
#include "app/gui/options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <string>
#include <vector>

#include "app/station_secrets.h"
#include "core/gui/form_translation.h"
#include "core/gui/qt_text.h"
#include "core/language_data.h"
#include "link/gui/terminal.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

constexpr std::uint32_t k08D302 = 0x08D302;
constexpr const char* kOptions = "[Software\\ORV s.r.o.\\QV Init\\Options\\";

// The window on a controller with a fake module plugged, the built-in
// languages (Czech current), a terminal and a secrets file.
struct Rig {
    test::ControllerHarness h;
    test::TempDir langDir;
    TFileStationSecrets secrets{h.dir / "user/secrets"};
    VOrvLanguageGui language;
    VOrvTerminal terminal;
    TFormOptions form{{h.store.appInfo, secrets, h.boxes, h.texts}};

    explicit Rig(const std::string& user = {}, const std::string& machine = {}) {
        h.store.appInfo.SetRegistryPath("Software\\ORV s.r.o.\\");
        if (!user.empty()) test::WriteFile(Made(h.dir / "user/settings.ini"), user);
        if (!machine.empty()) test::WriteFile(Made(h.dir / "machine/settings.ini"), machine);
        h.AddModule("08__D3__02", {{k08D302, {0x0100}}}, [](std::uint32_t, int, int) { return kScoreSupported; });
        EXPECT_FALSE(h.Make().PlugMemoryMap(k08D302, 1, 0, false));

        SetUpMainLanguage(language);
        language.SetCfgDirectory(langDir.path().string());
        language.Loaded();
        language.SetLanguageByName(Name(0x0405));

        form.SetLanguage(&language);
        form.SetTerminal(&terminal);
        form.SetActiveMapSource([this] { return h.controller->GetActiveMap(); });
        form.LoadStations();
    }
    ~Rig() { form.hide(); }

    static std::filesystem::path Made(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        return file;
    }
    std::string Name(std::int32_t id) const {
        for (const auto& record : language.Languages())
            if (record->LanguageId == id) return record->Name;
        ADD_FAILURE() << "no language " << id;
        return {};
    }
    int Index(std::int32_t id) const {
        for (std::size_t i = 0; i < language.Languages().size(); ++i)
            if (language.Languages()[i]->LanguageId == id) return static_cast<int>(i);
        return -1;
    }
    int ViewUpdates() { return h.Module("08__D3__02").viewUpdates; }

    // The user's clicks and picks.
    static void Pick(TRadioGroup* group, int index) { group->findChildren<QRadioButton*>().at(index)->click(); }
    void PickLanguage(std::int32_t id) {
        const int i = Index(id);
        form.ComboLanguage->setCurrentIndex(i);
        emit form.ComboLanguage->activated(i);
    }
    void Rename(const char* utf8) {
        form.EditStationName->setText(QString::fromUtf8(utf8));
        emit form.EditStationName->editingFinished();
    }
    std::vector<std::string> StationNames() const {
        std::vector<std::string> names;
        for (const TStationEntry& s : form.Stations()) names.push_back(s.Name);
        return names;
    }
    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        for (int i = 0; i < form.VSTStations->count(); ++i) names.push_back(FromQString(form.VSTStations->item(i)->text()));
        return names;
    }
};

const std::string kStored = std::string(kOptions) + "Stations]\nHome=\"1;old;123\"\n";

// Runs `step` once the modal window stands with `focus` focused, or after a
// bound when it never is.
void WhenShown(TFormOptions& form, QWidget* focus, std::function<void()> step) {
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&form, focus, step, tries, poll] {
        if ((form.isVisible() && form.focusWidget() == focus) || ++*tries > 500) {
            step();
            *poll = nullptr;  // breaks the cycle
        } else {
            QTimer::singleShot(2, *poll);
        }
    };
    QTimer::singleShot(0, *poll);
}

TEST(OptionsWindow, ChangesTakeEffectAtOnceAndOnlyOkKeepsThem) {
    struct Case {
        const char* how;
        std::function<void(Rig&)> leave;
        bool kept;
    };
    const Case cases[] = {
        {"Storno", [](Rig& r) { r.form.BtnCancel->click(); }, false},
        {"close box", [](Rig& r) { r.form.close(); }, false},
        {"Escape", [](Rig& r) { r.form.reject(); }, false},
        {"OK", [](Rig& r) { r.form.BtnOK->click(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Rig r(kStored);
        r.form.show();
        const int updates = r.ViewUpdates();

        Rig::Pick(r.form.RGroupExpLevel, 2);
        EXPECT_EQ(r.ViewUpdates(), updates + 1);  // the frame follows at once
        Rig::Pick(r.form.RGroupTerminal, 1);
        EXPECT_TRUE(r.terminal.Visible());
        EXPECT_TRUE(r.terminal.DebugWindowsVisible());
        r.form.CheckCheckEEREAD->setChecked(false);
        r.form.CheckSpoilCRC->setChecked(true);
        r.PickLanguage(0x0407);
        EXPECT_EQ(r.language.LanguageName(), r.Name(0x0407));
        r.form.BtnViaAdd->click();
        r.Rename("Work");
        r.form.EditPassword->setText("new");
        EXPECT_EQ(r.StationNames(), (std::vector<std::string>{"Home", "Work"}));

        const int beforeLeaving = r.ViewUpdates();
        c.leave(r);
        EXPECT_FALSE(r.form.isVisible());
        EXPECT_EQ(r.form.UserLevel(), c.kept ? 2 : 0);
        EXPECT_EQ(r.form.RGroupTerminal->ItemIndex(), c.kept ? 1 : 0);
        EXPECT_EQ(r.form.ReadCheckOption(), !c.kept);
        EXPECT_EQ(r.form.SpoilCrcOption(), c.kept);
        // The old level reaches the frame and the terminal again.
        if (c.kept) {
            EXPECT_EQ(r.ViewUpdates(), beforeLeaving);
        } else {
            EXPECT_GT(r.ViewUpdates(), beforeLeaving);
        }
        EXPECT_EQ(r.terminal.Visible(), c.kept);
        EXPECT_EQ(r.language.LanguageName(), r.Name(c.kept ? 0x0407 : 0x0405));
        EXPECT_EQ(r.form.ComboLanguage->currentIndex(), r.Index(c.kept ? 0x0407 : 0x0405));
        EXPECT_EQ(r.StationNames(), c.kept ? (std::vector<std::string>{"Home", "Work"}) : std::vector<std::string>{"Home"});
        EXPECT_EQ(r.ListedNames(), r.StationNames());

        // The next show starts from what was kept.
        r.form.show();
        r.form.BtnCancel->click();
        EXPECT_EQ(r.form.UserLevel(), c.kept ? 2 : 0);
        EXPECT_EQ(r.StationNames().size(), c.kept ? 2u : 1u);
    }
}

// The controller opens the window modally on the edit it needs and takes the
// edit's text after OK; a modal Storno gives back what was typed.
TEST(OptionsWindow, ModalShowFocusesTheAskedEdit) {
    struct Case {
        IOptionsView::TFocus focus;
        bool ok;
    };
    for (const Case c : {Case{IOptionsView::TFocus::Password, true}, Case{IOptionsView::TFocus::PhoneNumber, true},
                         Case{IOptionsView::TFocus::Password, false}}) {
        Rig r(kStored);
        QLineEdit* edit = c.focus == IOptionsView::TFocus::Password ? r.form.EditPassword : r.form.EditPhoneNumber;
        QWidget* focused = nullptr;
        WhenShown(r.form, edit, [&] {
            focused = r.form.focusWidget();
            edit->setText("4711");
            (c.ok ? r.form.BtnOK : r.form.BtnCancel)->click();
        });
        EXPECT_EQ(r.form.ShowModal(c.focus), c.ok);
        EXPECT_EQ(focused, edit);
        const std::string phone = r.form.PhoneNumber(), password = r.form.Password();
        if (c.focus == IOptionsView::TFocus::Password) {
            EXPECT_EQ(password, c.ok ? "4711" : "old");
        } else {
            EXPECT_EQ(phone, c.ok ? "4711" : "123");
        }
    }
}

TEST(OptionsWindow, LevelDecidesWhatShows) {
    struct Case {
        int level, terminal;
        bool terminalSwitch, readCheck, spoilCrc, terminalShown, timing;
    };
    const Case cases[] = {
        {0, 1, false, false, false, false, false},  // basic: the terminal stays hidden
        {1, 0, true, true, false, false, false},
        {1, 1, true, true, false, true, false},
        {2, 1, true, true, true, true, true},
    };
    Rig r;
    r.form.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " terminal " << c.terminal);
        r.form.RGroupTerminal->SetItemIndex(c.terminal);
        r.form.RGroupExpLevel->SetItemIndex(c.level);
        EXPECT_EQ(!r.form.RGroupTerminal->isHidden(), c.terminalSwitch);
        EXPECT_EQ(!r.form.CheckCheckEEREAD->isHidden(), c.readCheck);
        EXPECT_EQ(!r.form.CheckSpoilCRC->isHidden(), c.spoilCrc);
        EXPECT_EQ(r.terminal.Visible(), c.terminalShown);
        EXPECT_EQ(r.terminal.DebugWindowsVisible(), c.timing);
        EXPECT_TRUE(r.form.CheckWriteFull->isHidden());
        EXPECT_TRUE(r.form.WriteFullOption());  // a box never shown counts as set
    }
}

TEST(OptionsWindow, StationListEditing) {
    // A site default password for new stations, from the machine layer.
    Rig r({}, std::string(kOptions) + "Project]\nDefaultStationPassword=\"4711\"\n");
    r.form.show();
    // Names come from the language (the fake texts show the key before the
    // Czech default).
    const std::string station0 = "{NewStationName}Stanice 0", station1 = "{NewStationName}Stanice 1",
                      station2 = "{NewStationName}Stanice 2";
    EXPECT_EQ(r.ListedNames(), std::vector<std::string>{"{DefaultStationName}Stanice"});
    EXPECT_EQ(r.form.VSTStations->currentRow(), 0);
    EXPECT_EQ(r.form.EditPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(r.form.Password(), "4711");

    // Removing the only station leaves the entry fields empty and disabled.
    r.form.BtnViaRem->click();
    EXPECT_TRUE(r.form.Stations().empty());
    for (QWidget* w : std::initializer_list<QWidget*>{r.form.EditStationName, r.form.ComboVia, r.form.EditPhoneNumber,
                                                      r.form.EditPassword, r.form.BtnViaRem})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(r.form.EditStationName->text(), "");
    EXPECT_EQ(r.form.ComboVia->currentIndex(), -1);

    r.form.BtnViaAdd->click();
    r.form.BtnViaAdd->click();
    EXPECT_EQ(r.ListedNames(), (std::vector<std::string>{station0, station1}));
    EXPECT_EQ(r.form.VSTStations->currentRow(), 1);
    EXPECT_EQ(r.form.Password(), "4711");
    r.form.ComboVia->setCurrentIndex(2);
    r.form.EditPhoneNumber->setText("#31#555");
    r.form.EditPassword->setText("p;w");

    // A name another station has (in any case) is refused and the edit
    // goes back; a name of its own is taken.
    r.h.boxes.Expect("StationNameTaken", IDOK);
    r.Rename("{newstationname}STANICE 0");
    EXPECT_EQ(FromQString(r.form.EditStationName->text()), station1);
    // A name with a character the program's texts lack is refused too: it
    // would be stored as another name.
    r.h.boxes.Expect("StationNameChars", IDOK);
    r.Rename("Home \xE2\x98\x8E");
    EXPECT_EQ(FromQString(r.form.EditStationName->text()), station1);
    EXPECT_EQ(r.ListedNames(), (std::vector<std::string>{station0, station1}));
    r.Rename("Čerpadlo");
    EXPECT_EQ(r.ListedNames(), (std::vector<std::string>{station0, "\xC8" "erpadlo"}));
    // A third station takes the next free number.
    r.form.BtnViaAdd->click();
    EXPECT_EQ(r.StationNames().back(), station2);

    // Removing a middle station focuses the one that took its place.
    r.form.VSTStations->setCurrentRow(0);
    r.form.BtnViaRem->click();
    EXPECT_EQ(r.form.EditStationName->text(), QString::fromUtf8("Čerpadlo"));
    EXPECT_EQ(r.form.PhoneNumber(), "#31#555");
    EXPECT_EQ(r.form.ComboVia->currentIndex(), 2);
    r.form.BtnOK->click();

    ASSERT_TRUE(r.form.SaveStations());
    const std::string file = test::ReadFile(r.h.dir / "user/settings.ini");
    EXPECT_EQ(file.find("p;w"), std::string::npos) << file;
    EXPECT_EQ(file.find("4711"), std::string::npos) << file;
    EXPECT_EQ(r.secrets.Lookup("\xC8" "erpadlo"), "p;w");
    EXPECT_EQ(r.secrets.Lookup(station2), "4711");

    r.form.LoadStations();
    EXPECT_EQ(r.StationNames(), (std::vector<std::string>{"\xC8" "erpadlo", station2}));
    EXPECT_EQ(r.form.Password(), "p;w");
}

// A station's number is kept as it is dialled: blanks and separators go when
// the edit is left. One a modem cannot dial stays red in the edit, the
// station keeps its number, and the user hears so once for that text.
TEST(OptionsWindow, AStationsNumberIsKeptAsItIsDialled) {
    Rig r(kStored);
    r.form.show();
    ASSERT_EQ(r.form.PhoneNumber(), "123");
    const auto type = [&r](const char* utf8) {
        r.form.EditPhoneNumber->setText(QString::fromUtf8(utf8));
        emit r.form.EditPhoneNumber->editingFinished();
    };
    const auto red = [&r] { return r.form.EditPhoneNumber->palette().color(QPalette::Text) == QColor(Qt::red); };
    type("+420 (0)602 123-456");
    EXPECT_EQ(r.form.PhoneNumber(), "+420602123456");
    EXPECT_EQ(r.form.Stations()[0].PhoneNumber, "+420602123456");
    EXPECT_FALSE(red());

    r.h.boxes.Expect("StationNumberNotTaken", IDOK);
    type("602 123 456; ATH");
    EXPECT_TRUE(red());
    EXPECT_EQ(r.form.PhoneNumber(), "+420602123456") << "a number that does not dial is never dialled";
    EXPECT_EQ(r.form.Stations()[0].PhoneNumber, "+420602123456");
    emit r.form.EditPhoneNumber->editingFinished();  // told once
    EXPECT_TRUE(r.h.boxes.script.empty());

    type("0W602 123 456");  // a wait for the dial tone is dialled too
    EXPECT_FALSE(red());
    EXPECT_EQ(r.form.Stations()[0].PhoneNumber, "0W602123456");
    r.form.BtnOK->click();
    ASSERT_TRUE(r.form.SaveStations());
    const std::string file = test::ReadFile(r.h.dir / "user/settings.ini");
    EXPECT_NE(file.find("Home=\"1;;0W602123456\""), std::string::npos) << file;
}

// Typed key by key, a number is taken only while what stands in the edit
// dials: what stood there on the way to a number that does not dial is not
// kept either. The station keeps the number it had, the edit stays red,
// one box names what was typed, and OK stores the number it had.
TEST(OptionsWindow, ANumberThatDoesNotDialLeavesTheStationsNumberWhateverWasTypedOnTheWay) {
    struct Case {
        const char* typed;
        const char* kept;  // the station's number after OK
        bool red;
        int boxes;
    };
    const Case cases[] = {
        {"777 12x", "+420602123456", true, 1},
        {"602 12x 456", "+420602123456", true, 1},
        {"777 123 456", "777123456", false, 0},
        {"", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Rig r(std::string(kOptions) + "Stations]\nPump=\"0;;+420602123456\"\n");
        r.form.show();
        ASSERT_EQ(r.form.PhoneNumber(), "+420602123456");
        r.form.EditPhoneNumber->setFocus();
        r.form.EditPhoneNumber->clear();
        const std::string typed = c.typed;
        for (std::size_t n = 1; n <= typed.size(); ++n)
            r.form.EditPhoneNumber->setText(QString::fromStdString(typed.substr(0, n)));
        for (int i = 0; i < c.boxes; ++i) r.h.boxes.Expect("StationNumberNotTaken", IDOK);
        emit r.form.EditPhoneNumber->editingFinished();
        EXPECT_TRUE(r.h.boxes.script.empty());
        EXPECT_EQ(r.form.EditPhoneNumber->palette().color(QPalette::Text) == QColor(Qt::red), c.red);
        EXPECT_EQ(r.form.Stations()[0].PhoneNumber, c.kept);
        r.form.BtnOK->click();
        EXPECT_EQ(r.form.PhoneNumber(), c.kept);
        ASSERT_TRUE(r.form.SaveStations());
        const std::string file = test::ReadFile(r.h.dir / "user/settings.ini");
        EXPECT_NE(file.find("Pump=\"0;;" + std::string(c.kept) + "\""), std::string::npos) << file;
    }
}

TEST(OptionsWindow, DefaultUserCodeIsFourDigits) {
    const std::string general = std::string(kOptions) + "General]\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", "4852"},
        {general + "DefaultUserCode=\"1234\"\n", "1234"},
        {general + "DefaultUserCode=\"12a4\"\n", "4852"},
        {general + "DefaultUserCode=\"12345\"\n", "4852"},
    };
    for (const auto& [stored, code] : cases) {
        Rig r(stored);
        EXPECT_EQ(r.form.DefaultUserCode(), code) << stored;
    }
}

}  // namespace
}  // namespace qv
