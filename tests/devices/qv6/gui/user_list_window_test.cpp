// The user-selection window offscreen: its controls and size, the modal
// round trip from the frame's button, typing in the table's cells, the
// stored placement, the translated texts, and lifetimes.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/gui/vt_edit_link.h"
#include "core/codepage.h"
#include "core/gui/app_info.h"
#include "core/gui/control_helpers.h"
#include "core/gui/form_translation.h"
#include "core/language_data.h"
#include "core/utf8.h"
#include "devices/qv6/gui/qv6_glyphs.h"
#include "devices/qv6/gui/qv6_window_texts.h"
#include "devices/qv6/gui/user_list_window.h"
#include "devices/qv6/user_list_form.h"
#include "platform/settings_store.h"
#include "settings/gui/control_adapters.h"
#include "settings/gui/tree_control.h"
#include "tests/app/scripted_boxes.h"
#include "tests/controls/gui/edit_test_util.h"
#include "tests/debug_alerts.h"
#include "tests/devices/qv6/users_image.h"
#include "tests/test_util.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

using test::PressKey;
using test::TypeText;

// An action's editor: a window of another class.
class TFormActionEditor : public TFormQV6UserList {
public:
    using TFormQV6UserList::TFormQV6UserList;
    std::string ClassName() const override { return "TFormQV6actSMS"; }
};

// The host is declared first so it is destroyed last, after the image and the view bound to it;
// `boxes` comes before `windows` because `windows` is built from the addresses of both.
struct WindowRig {
    // The window outlives the bindings of the settings.
    TQV6UserListWindows host;
    test::ScriptedBoxes boxes;
    TQV6Windows windows{&host, &boxes};
    test::UsersImage image{false};
    QToolButton button;
    VQV6UserList2Form* form = nullptr;

    // Each user i is named "U<i>" with phone 100+i and code "1234". With users = 2 this gives
    // U0/100 and U1/101, which the cell-editing test reads back from row 1.
    explicit WindowRig(int users, VOrvAppInfoGui* appInfo = nullptr) : host(appInfo) {
        // The factory lets the host build the action editor's class as well as the list's own, so
        // one host can swap between the two windows.
        host.Register("TFormQV6actSMS", [](VOrvAppInfoGui* info, QWidget* parent) {
            return new TFormActionEditor(info, parent);
        });
        image.Users().SetWindows(&windows);
        for (int i = 0; i < users; ++i) image.layout.AddUser("U" + std::to_string(i), std::to_string(100 + i), "", "1234");
        image.settings.RequestCommit();
        VQV6UserList* subset = image.layout.notify;
        // The view binds the notify subset. The first glyph name shows while the window is open
        // and the second while it is closed, as the modal test checks on the button's icon.
        form = image.Users().MakeView<VQV6UserList2Form>(qv6uw::kWindowClass, subset, subset, nullptr,
                                                          ButtonOf(&button, QV6Glyphs()), "GLYPH_USERS_P",
                                                          "GLYPH_USERS_N");
    }
    // Dereferences without a check, so the window must already exist: made by Obtain, by Attach,
    // or by the button inside OpenModal.
    TFormQV6UserList& Window() { return *host.Window(); }
    // Indices into the global user list of the users who belong to the notify subset.
    std::vector<int> Members() { return image.layout.notify->Members(); }
    // No bounds check: i must be below the number of users the rig added.
    const TMostUserFields& User(int i) { return image.Users().Users()[static_cast<std::size_t>(i)].Current; }
    // Opens the window as a frame's button does; `inside` plays the user
    // while the modal loop runs and must close the window.
    void OpenModal(std::function<void(TFormQV6UserList&)> inside) {
        // A zero-delay timer queues `inside` so that it runs inside the nested loop the click
        // starts. Called directly, it would run before the window exists, and the click would then
        // block.
        QTimer::singleShot(0, [this, inside] {
            ASSERT_TRUE(host.Window());
            inside(Window());
        });
        button.click();
    }
    // The earlier selection is cleared first so rows from a previous call do not stay selected.
    // `rows` must not be empty, since its last entry becomes the current index. For {0, 2}, rows 0
    // and 2 are selected and row 2 is current.
    void SelectAvailable(const std::vector<int>& rows) {
        QTreeView* tree = Window().VSTAvailable;
        tree->selectionModel()->clearSelection();
        for (const int row : rows)
            tree->selectionModel()->select(tree->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without touching the selection just made.
        tree->selectionModel()->setCurrentIndex(tree->model()->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
    }
};

// Both sides are converted to ARGB32 so that only pixels are compared, not storage formats; a null
// icon never matches.
bool SameImage(const QIcon& icon, const QPixmap& glyph) {
    return !icon.isNull() && icon.pixmap(glyph.size()).toImage().convertToFormat(QImage::Format_ARGB32) ==
                                 glyph.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Obtain creates the window for its class; the size, the minimum and the named children are
// checked straight after construction.
TEST(UserListWindow, HasTheNamedControlsAndItsSize) {
    TQV6UserListWindows host;
    IQV6UserListWindow* made = host.Obtain(qv6uw::kWindowClass);
    ASSERT_NE(made, nullptr);
    TFormQV6UserList& window = *host.Window();
    EXPECT_EQ(window.objectName(), "FormQV6UserList");
    EXPECT_EQ(window.size(), QSize(457, 321));
    EXPECT_EQ(window.minimumSize(), QSize(417, 241));
    for (const char* name : {"LabelMain", "LabelAvailable", "VSTAvailable", "LabelSelected", "VSTSelected",
                             "BtnSelect", "BtnUnselect", "BtnAdd", "BtnEdit", "BBtnMoveGlobalUp",
                             "BBtnMoveGlobalDown", "BtnOK", "BtnCancel", "GXEdit1", "VSTEditor1"})
        EXPECT_NE(window.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Seznam uživatelů"));
    EXPECT_EQ(window.BtnSelect->text(), ">>");
    EXPECT_EQ(window.BtnCancel->text(), "Storno");
    EXPECT_TRUE(window.BtnOK->isDefault());
    EXPECT_EQ(window.VSTAvailable->model()->columnCount(), 4);
    EXPECT_EQ(window.VSTAvailable->model()->headerData(2, Qt::Horizontal).toString(), "Heslo");
    EXPECT_EQ(window.VSTSelected->model()->columnCount(), 1);
    // The same class again is the same window; an unknown one none.
    EXPECT_EQ(host.Obtain(qv6uw::kWindowClass), made);
    {
        // Exactly one debug alert is expected within this block, raised by asking for an unknown
        // class.
        test::ExpectDebugAlerts alert(1);
        EXPECT_EQ(host.Obtain("TFormNone"), nullptr);
    }
}

TEST(UserListWindow, TheButtonOpensItModallyAndOkCommitsTheSelection) {
    WindowRig rig(4);
    EXPECT_TRUE(SameImage(rig.button.icon(), QV6Glyph("GLYPH_USERS_N")));
    // The flags are set inside the modal loop and checked only after it returns, once the button
    // has been released.
    bool openGlyph = false, down = false, shown = false;
    rig.OpenModal([&](TFormQV6UserList& window) {
        shown = window.isVisible() && window.isModal();
        openGlyph = SameImage(rig.button.icon(), QV6Glyph("GLYPH_USERS_P"));
        down = rig.button.isChecked();
        EXPECT_EQ(window.LabelMain->text(), QString::fromUtf8("Zasílat kopie STATUS"));
        EXPECT_EQ(window.VSTAvailable->model()->rowCount(), 4);
        // The password column shows a mask instead of the code "1234".
        EXPECT_EQ(window.VSTAvailable->model()->index(0, 2).data().toString(), "********");
        // >> stays disabled until some available row is selected.
        EXPECT_FALSE(window.BtnSelect->isEnabled());
        rig.SelectAvailable({0, 2});
        EXPECT_TRUE(window.BtnSelect->isEnabled());
        window.BtnSelect->click();
        EXPECT_EQ(window.VSTSelected->model()->rowCount(), 2);
        EXPECT_EQ(window.VSTSelected->model()->index(1, 0).data().toString(), "U2");
        window.BtnOK->click();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(openGlyph);
    EXPECT_TRUE(down);
    EXPECT_FALSE(rig.Window().isVisible());
    // OK has written rows 0 and 2 into the subset and left it unmodified.
    EXPECT_EQ(rig.Members(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(rig.image.layout.notify->IsModified());
    EXPECT_FALSE(rig.button.isChecked());
    EXPECT_TRUE(SameImage(rig.button.icon(), QV6Glyph("GLYPH_USERS_N")));
}

// A window system maps a window at the size it has when it shows: the
// tables are as wide as their columns by then, so nothing grows after it and
// nothing overlaps the buttons beside the tables.
TEST(UserListWindow, ShowsAtTheSizeItsColumnsNeed) {
    // Only the first Show is recorded, because `size` is empty until then. Returning false lets
    // the event reach the window.
    struct TSizeAtShow : QObject {
        QSize size;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && size.isEmpty()) size = static_cast<QWidget*>(watched)->size();
            return false;
        }
    } atShow;
    WindowRig rig(3);
    // The window is created before the filter is installed, since the filter needs an object to
    // attach to.
    ASSERT_NE(rig.host.Obtain(qv6uw::kWindowClass), nullptr);
    rig.Window().installEventFilter(&atShow);
    QSize least;
    QRect table, buttons;
    rig.OpenModal([&](TFormQV6UserList& window) {
        // The layout's total minimum size is what the shown size must at least reach.
        least = window.layout()->totalMinimumSize();
        table = QRect(window.VSTAvailable->mapTo(&window, QPoint()), window.VSTAvailable->size());
        buttons = QRect(window.BtnSelect->mapTo(&window, QPoint()), window.BtnSelect->size());
        window.BtnCancel->click();
    });
    EXPECT_GE(atShow.size.width(), least.width());
    EXPECT_GE(atShow.size.height(), least.height());
    EXPECT_FALSE(table.intersects(buttons)) << "the table runs under the >> button";
}

TEST(UserListWindow, EscapeAndTheCloseBoxLeaveTheListAsItWas) {
    WindowRig rig(3);
    // The same rig runs twice, first with Escape and then with the close box. Each pass starts
    // with no members because the previous one reverted.
    for (const bool escape : {true, false}) {
        rig.OpenModal([&](TFormQV6UserList& window) {
            rig.SelectAvailable({1});
            window.BtnSelect->click();
            // Membership changes at once while the window is open, so cancelling must undo it.
            EXPECT_EQ(rig.Members(), (std::vector<int>{1}));
            if (escape) {
                PressKey(Qt::Key_Escape, QString(), Qt::NoModifier, &window);
            } else {
                window.close();
            }
        });
        EXPECT_FALSE(rig.Window().isVisible());
        EXPECT_EQ(rig.Members(), (std::vector<int>{}));
        EXPECT_FALSE(rig.image.layout.notify->IsModified());
    }
}

TEST(UserListWindow, TypingInACellColoursTheEditorEnterAndTabMoveOnEscapeReverts) {
    WindowRig rig(2);
    rig.form->Attach(true);
    TFormQV6UserList& window = rig.Window();
    // The window must be active so the simulated keys reach it.
    ASSERT_TRUE(test::ShowActive(window));
    QTreeView* tree = window.VSTAvailable;
    rig.SelectAvailable({1});
    ASSERT_TRUE(window.BtnEdit->isEnabled());
    window.BtnEdit->click();
    QLineEdit* edit = TreeCellEdit(tree);
    ASSERT_NE(edit, nullptr);
    // The loop runs until the cell editor shows and has focus, because PressKey and TypeText go to
    // the focused widget.
    ASSERT_TRUE(test::RunLoopUntil([&] { return edit->isVisible() && edit->hasFocus(); }));
    EXPECT_EQ(edit->text(), "101");
    // The phone cell allows 120 characters; the code cell, checked below, allows 20.
    EXPECT_EQ(edit->maxLength(), 120);

    // A blank is no part of a number: blue, as the number stored differs
    // from the text; a letter no number has: red, and nothing stored.
    PressKey(Qt::Key_End);
    // After End, space and 7 the text is "101 7". The stored phone is "1017", which differs from
    // the text, so the editor turns blue.
    PressKey(Qt::Key_Space, " ");
    TypeText("7");
    EXPECT_EQ(edit->palette().color(QPalette::Text), ToQColor(VSetting::ColorBlue));
    EXPECT_EQ(rig.User(1).Phone, "1017");
    // With "101 7x" the text turns red and the stored phone falls back to "101".
    TypeText("x");
    EXPECT_EQ(edit->palette().color(QPalette::Text), ToQColor(VSetting::ColorRed));
    EXPECT_EQ(rig.User(1).Phone, "101");
    // Three backspaces remove x, 7 and the space. The text "101" then equals the stored value, so
    // the normal text colour returns.
    for (int i = 0; i < 3; ++i) PressKey(Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit->palette().color(QPalette::Text), ToQColor(SystemColor(8)));

    // Return commits the cell and moves the editor on to the name column of the same row without
    // marking the list modified.
    PressKey(Qt::Key_Return, "\r");
    const TVTEditDelegate* delegate = TVTEditDelegate::Of(tree);
    ASSERT_TRUE(delegate->IsEditing());
    EXPECT_EQ(delegate->EditIndex().column(), 1);
    EXPECT_EQ(edit->text(), "U1");
    EXPECT_FALSE(rig.image.Users().IsModified());
    // Tab moves from the name to the code column, which has its own length limit.
    PressKey(Qt::Key_Tab, "\t");
    EXPECT_EQ(delegate->EditIndex().column(), 2);
    EXPECT_EQ(edit->text(), "1234");
    EXPECT_EQ(edit->maxLength(), 20);

    PressKey(Qt::Key_End);
    TypeText("9");
    EXPECT_EQ(rig.User(1).Code, "12349");
    // Escape restores the code the cell had before this editing ("1234") and closes the editor,
    // but not the window.
    PressKey(Qt::Key_Escape, QString(QChar(27)));
    EXPECT_FALSE(delegate->IsEditing());
    EXPECT_EQ(rig.User(1).Code, "1234");
    EXPECT_TRUE(window.isVisible());
    window.close();
}

TEST(UserListWindow, InsertAddsAUserInTheWindowsTable) {
    WindowRig rig(1);
    rig.form->Attach(true);
    TFormQV6UserList& window = rig.Window();
    ASSERT_TRUE(test::ShowActive(window));
    window.VSTAvailable->setFocus();
    // Insert appends a user named N1 and opens the editor on column 0 of the new row.
    PressKey(Qt::Key_Insert, QString(), Qt::NoModifier, window.VSTAvailable);
    EXPECT_EQ(window.VSTAvailable->model()->rowCount(), 2);
    EXPECT_EQ(window.VSTAvailable->model()->index(1, 1).data().toString(), "N1");
    const TVTEditDelegate* delegate = TVTEditDelegate::Of(window.VSTAvailable);
    ASSERT_TRUE(delegate->IsEditing());
    EXPECT_EQ(delegate->EditIndex(), window.VSTAvailable->model()->index(1, 0));
    window.close();
}

TEST(UserListWindow, ThePlacementComesFromTheStore) {
    test::TempDir dir;
    SettingsStore store{SettingsLocation{dir / "user/settings.ini", {}}};
    VOrvAppInfoGui info{nullptr, &store};
    info.SetAppName("QV Init");
    // The placement is stored under this section before the window is made, so the window takes
    // its geometry from it on Obtain.
    const std::string key = "Options\\Forms\\FormQV6UserList";
    for (const auto& [name, value] :
         {std::pair{"WindowState", 1}, {"Left", 120}, {"Top", 90}, {"Width", 600}, {"Height", 400}})
        info.WriteInteger(key, name, value);
    {
        // The host lives only in this block; its window writes its geometry back to the store when
        // it is destroyed.
        TQV6UserListWindows host(&info);
        host.Obtain(qv6uw::kWindowClass);
        EXPECT_EQ(host.Window()->geometry(), QRect(120, 90, 600, 400));
        host.Window()->setGeometry(50, 60, 500, 300);
    }
    // Stored again when the window goes.
    EXPECT_EQ(info.ReadInteger(key, "Width", 0), 500);
    EXPECT_EQ(info.ReadInteger(key, "Left", 0), 50);
}

TEST(UserListWindow, AnotherClassReplacesTheWindowAndTheListGoesFirst) {
    // Held by a pointer so the rig can be destroyed before the test's locals, after the window is
    // closed.
    auto rig = std::make_unique<WindowRig>(2);
    test::UsersImage& image = rig->image;
    test::TestAction& action = *image.settings.Make<test::TestAction>(&image.Users());
    QToolButton actionButton;
    VQV6UserList2Form* actionForm = image.Users().MakeView<VQV6UserList2Form>(
        "TFormQV6actSMS", &action, &action, nullptr, ButtonOf(&actionButton, QV6Glyphs()),
        "GLYPH_KLIC_PRESSED", "GLYPH_KLIC_NORMAL");
    rig->form->Attach(true);
    // QPointer turns null when the window is deleted, which is how the replacement is detected.
    QPointer<TFormQV6UserList> first = rig->host.Window();
    actionForm->Attach(true);
    // Attaching the action's binding deletes the list's window and detaches the list's binding.
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(rig->form->IsAttached());
    ASSERT_TRUE(rig->host.Window());
    EXPECT_TRUE(rig->host.Window()->IsWindowClass("TFormQV6actSMS"));
    // The detached binding's button still works and takes the window back.
    rig->form->Attach(true);
    EXPECT_TRUE(rig->host.Window()->IsWindowClass(qv6uw::kWindowClass));
    actionForm->Attach(true);
    // The list (and with it every binding) goes while the window shows the
    // action's list; the window stays, bound to nothing.
    QPointer<TFormQV6UserList> last = rig->host.Window();
    // Destroying the global list takes every binding with it. The window showing the action's list
    // stays, with no binding and an empty table.
    rig->image.settings.Destroy(&rig->image.Users());
    ASSERT_FALSE(last.isNull());
    EXPECT_EQ(last->GetBinding(), nullptr);
    EXPECT_EQ(last->VSTAvailable->model()->rowCount(), 0);
    // The window is closed before the rig and its host are destroyed.
    last->close();
    rig.reset();
}

// The window's texts in another language, from the texts it brings.
TEST(UserListWindow, TakesTheTextsOfItsSection) {
    const TBuiltInTexts texts = QV6WindowTexts();
    test::TempDir dir;
    // The UTF-8 is widened to UTF-16, and each code unit becomes one code point for the CP1252
    // encoder, so the language file is in the code page the loader reads.
    const auto cp1252 = [](const std::string& utf8) {
        const std::u16string wide = Utf8ToWide(utf8);
        return EncodeCodePage(CodePage::Cp1252, std::u32string(wide.begin(), wide.end()));
    };
    // The file starts with a [General] section whose LanguageId 0x0809 marks it as English,
    // followed by the window's English texts.
    test::WriteFile(dir / "english.lng", "[General]\r\nLanguageId=0x0809\r\n" + cp1252(texts.English));
    VOrvLanguageGui language;
    SetUpMainLanguage(language);
    language.SetCfgDirectory(dir.path().string());
    language.Loaded();
    // The language is chosen by its id, since the name the loader gives the record is not known
    // here.
    for (const auto& record : language.Languages()) {
        if (record->LanguageId == 0x0809) language.SetLanguageByName(record->Name);
    }
    language.SetAllFormsSuffix("");
    ASSERT_EQ(language.LanguageId(), 0x0809);

    TQV6UserListWindows host;
    host.Obtain(qv6uw::kWindowClass);
    TFormQV6UserList& window = *host.Window();
    language.TranslateForms(&window);
    // Column captions are translated by a call of their own after the form's texts.
    window.TranslateColumns();
    EXPECT_EQ(window.windowTitle(), "User list");
    EXPECT_EQ(window.LabelAvailable->text(), "Defined users");
    EXPECT_EQ(window.BtnCancel->text(), "Cancel");
    EXPECT_EQ(window.BtnAdd->toolTip(), "Add a new user (Insert)");
    EXPECT_EQ(window.VSTAvailable->model()->headerData(0, Qt::Horizontal).toString(), "Phone");
    EXPECT_EQ(window.VSTSelected->model()->headerData(0, Qt::Horizontal).toString(), "Name");
}

}  // namespace
}  // namespace qv
