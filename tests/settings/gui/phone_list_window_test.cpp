// The phone-list and phone prefix list windows offscreen: the number edit's
// key filter and the list following it, keys in the list, moving runs,
// removing, copy and paste, and the window outliving the settings.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include "core/gui/qt_text.h"
#include "settings/gui/phone_list_window.h"
#include "settings/phone_lists.h"
#include "tests/core/gui/qt_app.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/list_graph.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

// Sends one event of the given type, key code, text and modifiers. A key code of 0 with text
// stands for a plain typed character.
void Key(QWidget* widget, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier,
         QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent event(type, key, mods, text);
    QApplication::sendEvent(widget, &event);
}

// Typed as a user would: the key filter first, then the edit's own handling.
void Type(QLineEdit* edit, const QString& text) {
    // Each character goes as its own press, so the edit's key filter is consulted once per
    // character.
    for (const QChar c : text) Key(edit, 0, QString(c));
}

// Sends a key release. The list's Delete and Insert actions below are driven this way.
void KeyUp(QWidget* widget, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Key(widget, key, {}, mods, QEvent::KeyRelease);
}

template <typename Form>
struct WindowFixture {
    // Builds the list graph, registers the form as its window and attaches a view of the matching
    // list. Form selects the list at compile time.
    WindowFixture() {
        // The graph is held by pointer, so tests can free the settings while the form lives on.
        graph = std::make_unique<test::ListGraph>(services);
        graph->top.SetListWindows(&windows);
        if constexpr (std::is_same_v<Form, TFormPhonePrefixList>) {
            windows.FormPhonePrefixList = &form;
            list = graph->prefixed;
            view = graph->prefixed->MakeView<VPPL2TListView>();
        } else {
            windows.FormPhoneList = &form;
            list = graph->phones;
            view = graph->phones->MakeView<VPL2TListView>();
        }
        view->Attach(true);
        // Records each owner notification. Taking the window sends true at once, as the first test
        // checks.
        view->ShowEditor([this](bool taken) { ownerHeard.push_back(taken); });
    }
    // Numbers decodes what the list stores, while Shown reads column 0 of the form. Tests compare
    // both to see that list and view stay in step.
    Texts Numbers() const {
        Texts out;
        for (const TPhoneEntry& e : list->Entries()) out.push_back(VPhoneXList::DecodeNumber(e.Number));
        return out;
    }
    Texts Shown() const {
        Texts out;
        for (const auto& row : form.Rows()) out.push_back(row[0]);
        return out;
    }
    Texts Selected() const {
        Texts out;
        for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i) {
            // Rows and the tree items are indexed alike, so item i's selection maps to row i's
            // number.
            if (form.ListView1->topLevelItem(i)->isSelected()) out.push_back(form.Rows()[static_cast<size_t>(i)][0]);
        }
        return out;
    }
    // Goes through the application clipboard, so whatever a test pastes replaces any earlier
    // clipboard text.
    void Paste(const std::string& utf8) {
        QApplication::clipboard()->setText(QString::fromStdString(utf8));
        form.BtnPaste->click();
    }
    void Select(const std::vector<int>& indexes) {
        form.ListView1->clearSelection();
        for (int i : indexes) form.ListView1->topLevelItem(i)->setSelected(true);
    }
    std::string Clipboard() const { return FromQString(QApplication::clipboard()->text()); }

    test::FakeServices services;
    TListWindows windows;
    // The form takes the windows it registers in, which are declared before it and so outlive it.
    // The graph is declared after the form and is destroyed first, leaving the window outliving
    // the settings.
    Form form{&windows};
    std::unique_ptr<test::ListGraph> graph;
    // Both point into the graph and must not be used after graph.reset().
    VPhoneXList* list = nullptr;
    VPXL2TListView* view = nullptr;
    std::vector<bool> ownerHeard;
};

class PhoneListWindow : public ::testing::Test, public WindowFixture<TFormPhoneList> {};
class PhonePrefixListWindow : public ::testing::Test, public WindowFixture<TFormPhonePrefixList> {};

TEST_F(PhoneListWindow, TheEditTakesPhoneCharactersAndTheListFollowsEachKey) {
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.minimumSize(), QSize(356, 240));
    EXPECT_FALSE(form.EditPhone->isEnabled());
    EXPECT_FALSE(form.BtnCopy->isEnabled());
    // Showing the editor took the window once, so the owner heard a single true.
    EXPECT_EQ(ownerHeard, (std::vector<bool>{true}));

    form.BtnAdd->click();
    ASSERT_TRUE(form.EditPhone->isEnabled());
    EXPECT_EQ(form.EditPosition(), 0);
    Type(form.EditPhone, "1");
    EXPECT_EQ(Numbers(), Texts{"1"});
    Type(form.EditPhone, "2");
    EXPECT_EQ(Numbers(), Texts{"12"});
    // The key filter refuses "a", so neither the edit nor the list changes.
    Type(form.EditPhone, "a");
    EXPECT_EQ(Numbers(), Texts{"12"});
    Type(form.EditPhone, "3");
    EXPECT_EQ(form.EditPhone->text(), "123");
    EXPECT_EQ(Numbers(), Texts{"123"});
    EXPECT_EQ(Shown(), Texts{"123"});

    // Enter: a new last item, the edit emptied for it.
    Key(form.EditPhone, Qt::Key_Return, "\r");
    EXPECT_EQ(form.EditPosition(), 1);
    EXPECT_EQ(form.EditPhone->text(), "");
    EXPECT_EQ(Shown(), (Texts{"123", ""}));
    Type(form.EditPhone, "*45#");
    EXPECT_EQ(Numbers(), (Texts{"123", "*45#"}));

    // Enter prepares the first empty item when there is one.
    Select({0});
    // Clearing the edit empties the selected item 0, both in the list and in the view.
    form.EditPhone->clear();
    EXPECT_EQ(Shown(), (Texts{"", "*45#"}));
    Select({1});
    // With item 1 selected, Enter goes back to the empty item 0 and selects it instead of
    // appending another.
    Key(form.EditPhone, Qt::Key_Return, "\r");
    EXPECT_EQ(form.EditPosition(), 0);
    EXPECT_EQ(Selected(), Texts{""});
}

TEST_F(PhoneListWindow, KeysInTheList) {
    QTreeWidget* lv = form.ListView1;
    // A digit typed into the list starts a new item holding it.
    Key(lv, Qt::Key_5, "5");
    EXPECT_EQ(Shown(), Texts{"5"});
    EXPECT_EQ(Numbers(), Texts{"5"});
    // Minus appends an empty item and points the emptied edit at it. The next typed digit fills
    // that item.
    Key(lv, Qt::Key_Minus, "-");
    EXPECT_EQ(Shown(), (Texts{"5", ""}));
    EXPECT_EQ(form.EditPhone->text(), "");
    Type(form.EditPhone, "7");
    EXPECT_EQ(Numbers(), (Texts{"5", "7"}));

    Select({0});
    // Releasing Delete removes the selected item from the list and the view.
    KeyUp(lv, Qt::Key_Delete);
    EXPECT_EQ(Shown(), Texts{"7"});
    EXPECT_EQ(Numbers(), Texts{"7"});

    Select({0});
    KeyUp(lv, Qt::Key_Insert, Qt::ControlModifier);
    // Ctrl+Insert copies the number, two tabs for the empty name and prefix, then CRLF.
    EXPECT_EQ(Clipboard(), "7\t\t\r\n");
    // Shift+Insert pastes the copied line as a new item, and plain Insert appends an empty item
    // with the edit enabled.
    KeyUp(lv, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Shown(), (Texts{"7", "7"}));
    KeyUp(lv, Qt::Key_Insert);
    EXPECT_EQ(Shown(), (Texts{"7", "7", ""}));
    EXPECT_TRUE(form.EditPhone->isEnabled());

    // Escape hides the window, drops its model and tells the owner false.
    Key(lv, Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.GetModel(), nullptr);
    EXPECT_EQ(ownerHeard, (std::vector<bool>{true, false}));
}

// A case holds the start list, the selected indexes, the direction, and the order and selection
// expected afterwards.
struct MoveCase {
    const char* name;
    Texts start;
    std::vector<int> selected;
    bool up;
    Texts result;
    Texts selectedAfter;
};

TEST_F(PhoneListWindow, MovingRunsUpAndDown) {
    const MoveCase cases[] = {
        {"run up", {"1", "2", "3", "4"}, {1, 2}, true, {"2", "3", "1", "4"}, {"2", "3"}},
        {"run down", {"1", "2", "3", "4"}, {1, 2}, false, {"1", "4", "2", "3"}, {"2", "3"}},
        {"top run stays", {"1", "2", "3", "4"}, {0, 1}, true, {"1", "2", "3", "4"}, {"1", "2"}},
        {"bottom run stays", {"1", "2", "3", "4"}, {2, 3}, false, {"1", "2", "3", "4"}, {"3", "4"}},
        {"two runs up", {"1", "2", "3", "4", "5"}, {1, 3}, true, {"2", "1", "4", "3", "5"}, {"2", "4"}},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list and pastes its numbers one per line.
        form.BtnRemAll->click();
        std::string text;
        for (const std::string& n : c.start) text += n + "\r\n";
        Paste(text);
        ASSERT_EQ(Numbers(), c.start);
        Select(c.selected);
        (c.up ? form.SpeedButton1 : form.SpeedButton2)->click();
        EXPECT_EQ(Shown(), c.result);
        EXPECT_EQ(Numbers(), c.result);
        EXPECT_EQ(Selected(), c.selectedAfter);
    }
}

TEST_F(PhoneListWindow, RemovingSelectedItemsKeepsListAndViewInStep) {
    Paste("1\r\n2\r\n3\r\n4\r\n5\r\n");
    // Rows 1 and 3 hold "2" and "4". Removing them leaves 1, 3 and 5 in both the list and the
    // view.
    Select({1, 3});
    form.BtnRem->click();
    EXPECT_EQ(Shown(), (Texts{"1", "3", "5"}));
    EXPECT_EQ(Numbers(), (Texts{"1", "3", "5"}));
    form.BtnRemAll->click();
    EXPECT_EQ(Shown(), Texts{});
    EXPECT_EQ(Numbers(), Texts{});
}

TEST_F(PhoneListWindow, PasteParsesLines) {
    struct Case {
        const char* name;
        std::string clipboard;
        Rows rows;
    };
    // A line is number, name and prefix, split by tabs and ended by CRLF, LF, a bare CR or the end
    // of the text. A line whose number is empty or encodes to nothing is skipped.
    const Case cases[] = {
        {"empty number skips its line", "123\t\t\r\n\tname\tpre\r\n", {{"123", "", ""}}},
        {"fields kept", "1\tJan\t+420\r\n2\t\t\r\n", {{"1", "Jan", "+420"}, {"2", "", ""}}},
        {"LF only", "1\ta\tb\n2\tc\td\n", {{"1", "a", "b"}, {"2", "c", "d"}}},
        {"last line without end", "1\r\n2", {{"1", "", ""}, {"2", "", ""}}},
        {"bare CR", "1\r2\r", {{"1", "", ""}, {"2", "", ""}}},
        {"number encoding to nothing", "xy\t\t\r\n5\r\n", {{"5", "", ""}}},
        // A character Windows-1250 lacks arrives as '?', which no number holds.
        {"character outside the code page", "\xE2\x98\x8E\r\n5\r\n", {{"5", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.BtnRemAll->click();
        Paste(c.clipboard);
        EXPECT_EQ(form.Rows(), c.rows);
        Texts numbers;
        // Each expected number is the first field of its expected row.
        for (const auto& row : c.rows) numbers.push_back(row[0]);
        EXPECT_EQ(Numbers(), numbers);
    }
}

TEST_F(PhoneListWindow, ClipboardRoundTrip) {
    // Items from the device copy with empty name and prefix.
    graph->phones->SetParsedNumbers({});
    // Only the number is set, so the name and prefix are copied as empty fields.
    graph->phones->SetNumber(0, "111");
    view->Fill();
    Select({0});
    form.BtnCopy->click();
    EXPECT_EQ(Clipboard(), "111\t\t\r\n");

    form.BtnRemAll->click();
    Paste("22\tEva\tP1\r\n33\tOla\tP2\r\n");
    Select({0, 1});
    form.BtnCopy->click();
    EXPECT_EQ(Clipboard(), "22\tEva\tP1\r\n33\tOla\tP2\r\n");

    // Into another list: the prefix window gets the same three fields.
    TListWindows other;
    TFormPhonePrefixList prefixForm(&other);
    graph->top.SetListWindows(&other);
    other.FormPhonePrefixList = &prefixForm;
    VPPL2TListView* prefixView = graph->prefixed->MakeView<VPPL2TListView>();
    prefixView->Attach(true);
    // The paste reads the clipboard left by the copy above.
    prefixForm.BtnPaste->click();
    EXPECT_EQ(prefixForm.Rows(), (Rows{{"22", "Eva", "P1"}, {"33", "Ola", "P2"}}));
    ASSERT_EQ(graph->prefixed->EntryCount(), 2);
    EXPECT_EQ(graph->prefixed->Entries()[1].Name, "Ola");
    EXPECT_EQ(graph->prefixed->Entries()[1].Prefix, "P2");
    graph->top.SetListWindows(&windows);
}

TEST_F(PhonePrefixListWindow, NameAndPrefixReachEverySelectedItemAndMoveWithThem) {
    Paste("1\ta\tx\r\n2\tb\ty\r\n3\tc\tz\r\n");
    Select({0, 2});
    // EditName is enabled by hand. Text typed in the name and prefix goes to every selected row,
    // here rows 0 and 2.
    form.EditName->setEnabled(true);
    form.EditName->setText("N");
    form.EditPrefix->setText("P");
    EXPECT_EQ(form.Rows(), (Rows{{"1", "N", "P"}, {"2", "b", "y"}, {"3", "N", "P"}}));
    // Reads number, name and prefix from the list, to compare with the form's rows.
    auto entries = [this] {
        Rows out;
        for (const TPhoneEntry& e : list->Entries()) out.push_back({VPhoneXList::DecodeNumber(e.Number), e.Name, e.Prefix});
        return out;
    };
    EXPECT_EQ(entries(), form.Rows());

    Select({2});
    // Moving row 2 up swaps it with row 1, and the list follows. The name edit still shows "N".
    form.SpeedButton1->click();
    EXPECT_EQ(form.Rows(), (Rows{{"1", "N", "P"}, {"3", "N", "P"}, {"2", "b", "y"}}));
    EXPECT_EQ(entries(), form.Rows());
    EXPECT_EQ(form.EditName->text(), "N");
}

TEST_F(PhoneListWindow, TheWindowShowsNothingOnceTheSettingsAreFreed) {
    Paste("1\r\n2\r\n");
    Select({0});
    // Freeing the settings empties the form's model and its rows.
    graph.reset();
    EXPECT_EQ(form.GetModel(), nullptr);
    EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
    // Nothing reaches the freed list, and the owner went with it.
    form.BtnAdd->click();
    Type(form.EditPhone, "9");
    form.BtnPaste->click();
    form.SpeedButton1->click();
    form.BtnRemAll->click();
    form.close();
    // The owner never heard false, so closing did not call back into the freed settings.
    EXPECT_EQ(ownerHeard, (std::vector<bool>{true}));
}

TEST_F(PhonePrefixListWindow, TheWindowShowsNothingOnceTheSettingsAreFreed) {
    Paste("1\ta\tb\r\n");
    // None of the actions below may reach the freed list. The test passes by surviving them.
    graph.reset();
    EXPECT_EQ(form.GetModel(), nullptr);
    form.BtnAdd->click();
    form.EditPrefix->setText("x");
    form.EditName->setText("y");
    form.close();
}

TEST(PhoneListWindows, AWindowGoingWhileItShowsAListLeavesTheListAlone) {
    test::FakeServices services;
    TListWindows windows;
    test::ListGraph graph(services);
    graph.top.SetListWindows(&windows);
    auto form = std::make_unique<TFormPhonePrefixList>(&windows);
    windows.FormPhonePrefixList = form.get();
    VPPL2TListView* view = graph.prefixed->MakeView<VPPL2TListView>();
    view->Attach(true);
    QApplication::clipboard()->setText("1\ta\tb\r\n2\tc\td\r\n");
    form->BtnPaste->click();
    // Destroying the form clears its entry in the windows.
    form.reset();
    EXPECT_EQ(windows.FormPhonePrefixList, nullptr);
    // Attaching and showing the editor with no window registered leaves both entries in place.
    view->Attach(true);
    view->ShowEditor([](bool) {});
    EXPECT_EQ(graph.prefixed->EntryCount(), 2);
}

TEST(PhoneListWindows, ClearTheirOwnEntryWhenTheyGo) {
    TListWindows windows;
    auto phones = std::make_unique<TFormPhoneList>(&windows);
    auto prefixes = std::make_unique<TFormPhonePrefixList>(&windows);
    windows.FormPhoneList = phones.get();
    windows.FormPhonePrefixList = prefixes.get();
    // Each form clears only its own entry, and the other form's entry stays set.
    phones.reset();
    EXPECT_EQ(windows.FormPhoneList, nullptr);
    EXPECT_NE(windows.FormPhonePrefixList, nullptr);
    prefixes.reset();
    EXPECT_EQ(windows.FormPhonePrefixList, nullptr);
}

}  // namespace
}  // namespace qv
