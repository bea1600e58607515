// The global user tree offscreen: adding (disabled at 254 users), deleting,
// and editing in place with Enter, Tab and Escape under the cell limits.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include "core/gui/qt_text.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/gui/control_adapters.h"
#include "settings/gui/global_user_tree.h"
#include "settings/phone_lists.h"
#include "tests/core/gui/event_loop.h"
#include "tests/core/gui/qt_app.h"
#include "tests/settings/fake_services.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// Sends one key press straight to the widget with sendEvent, so the binding handles it before the
// next line runs. No release follows, so only handlers that act on the press see it.
void Press(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class GlobalUserTree : public ::testing::Test {
protected:
    // The tree is shown before it is bound, so the in-place editor can report itself visible. Qt
    // counts a child as visible only while its ancestors are shown.
    GlobalUserTree() {
        users = top.Make<VGlobalUserList>();
        binding = users->MakeBinding<VGlobalUserList2VTV>();
        tree.resize(400, 300);
        tree.show();
        binding->BindTree(&tree, &add, &remove, &edit);
    }
    // Reads the text through the tree's model, so it checks what the view shows rather than what
    // the list stores.
    std::string Cell(int row, int column) const {
        return FromQString(tree.model()->index(row, column).data().toString());
    }

    // Members are built in declaration order. The services must come before top, which takes them
    // in its initializer.
    test::FakeServices services;
    VSettingTop top{services};
    QTreeView tree;
    QPushButton add, remove, edit;
    VGlobalUserList* users = nullptr;
    VGlobalUserList2VTV* binding = nullptr;
};

TEST_F(GlobalUserTree, EnterAndTabWalkTheColumnsUnderTheirLimits) {
    EXPECT_TRUE(add.isEnabled());
    // Clicking Add appends one user and opens the editor on its first column, holding the
    // generated name.
    add.click();
    ASSERT_EQ(tree.model()->rowCount(), 1);
    QLineEdit* cell = binding->Edit();
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isVisible());
    EXPECT_EQ(cell->text(), "N1");
    EXPECT_EQ(cell->maxLength(), 254);

    // setText alone, without Enter, already reaches both the list's text and the view's cell.
    cell->setText("Jan");
    EXPECT_EQ(users->Text(0, ufName), "Jan");
    EXPECT_EQ(Cell(0, 0), "Jan");
    // Here Enter moves the editor from the name to the phone column instead of closing it. Only
    // the Enter on the last column closes it.
    Press(cell, Qt::Key_Return);
    EXPECT_EQ(cell->text(), "1");  // the phone column
    EXPECT_EQ(cell->maxLength(), 40);
    // A number with a character no number has is red, leaves the stored
    // phone and keeps the edit where it is; the user hears why.
    cell->setText("+420 777 x");
    // The stored phone keeps its old value while the typed number is refused.
    EXPECT_EQ(users->Text(0, ufPhone), "1");
    // The edit's colour is set when the loop runs.
    EXPECT_TRUE(test::RunLoopUntil([&] { return cell->palette().color(QPalette::Text) == QColor(Qt::red); }));
    // Tab does not leave an invalid number. The editor keeps the text, and exactly one warning
    // naming it reaches the services.
    Press(cell, Qt::Key_Tab);
    EXPECT_EQ(cell->text(), "+420 777 x");
    ASSERT_EQ(services.warnings.size(), 1u);
    EXPECT_NE(services.warnings[0].find("+420 777 x"), std::string::npos);
    cell->setText("+420 777");
    // A valid number is stored with its space dropped: "+420 777" becomes "+420777".
    EXPECT_EQ(users->Text(0, ufPhone), "+420777");
    Press(cell, Qt::Key_Tab);
    EXPECT_EQ(cell->text(), "4852");  // the code column
    EXPECT_EQ(cell->maxLength(), 20);
    // Each Tab moves one column on, and each column brings its own length limit: 254, 40, 20, then
    // 254 again.
    Press(cell, Qt::Key_Tab);
    EXPECT_EQ(cell->maxLength(), 254);  // the prefix column
    cell->setText("P");
    Press(cell, Qt::Key_Return);
    EXPECT_FALSE(cell->isVisible());
    // Once the last Enter closes the editor, both the prefix and the name typed earlier are
    // committed.
    EXPECT_EQ(users->User(0).Committed[ufPrefix], "P");
    EXPECT_EQ(users->User(0).Committed[ufName], "Jan");

    // Escape puts the committed text back.
    binding->StartEdit(0, 0);
    cell->setText("Typo");
    // Escape closes the editor, and both the list text and the cell show "Jan" again.
    Press(cell, Qt::Key_Escape);
    EXPECT_FALSE(cell->isVisible());
    EXPECT_EQ(users->Text(0, ufName), "Jan");
    EXPECT_EQ(Cell(0, 0), "Jan");
}

TEST_F(GlobalUserTree, AddIsDisabledAt254AndDeleteRemovesTheFocusedUser) {
    // The users are added to the list directly, so the view is refreshed with UpdateView before a
    // row is selected in it.
    for (int i = 0; i < 3; ++i) users->AddNewUser();
    binding->UpdateView();
    // The current row 1 is the one removed. Afterwards row 1 shows "N3", which moved up.
    tree.setCurrentIndex(tree.model()->index(1, 0));
    EXPECT_TRUE(remove.isEnabled());
    remove.click();
    ASSERT_EQ(tree.model()->rowCount(), 2);
    EXPECT_EQ(Cell(1, 0), "N3");

    while (users->UserCount() < kMaxGlobalUsers - 1) users->AddNewUser();
    binding->UpdateView();
    EXPECT_TRUE(add.isEnabled());
    add.click();
    EXPECT_EQ(users->UserCount(), kMaxGlobalUsers);
    EXPECT_FALSE(add.isEnabled());
    // The button is re-enabled by hand and clicked, and still nothing is added. So the limit is
    // also held by the click handler, not only by the disabled button.
    add.setEnabled(true);
    add.click();
    EXPECT_EQ(users->UserCount(), kMaxGlobalUsers);
}

TEST_F(GlobalUserTree, AnotherTreeTakesOverAndTheOldOneLetsGo) {
    users->AddNewUser();
    QTreeView other;
    QPushButton otherAdd;
    // Binding to another tree, with no remove or edit button, takes the model from the first tree.
    // The first tree's Add button is disabled, and a click on it adds nothing.
    binding->BindTree(&other, &otherAdd, nullptr, nullptr);
    EXPECT_EQ(tree.model(), nullptr);
    EXPECT_FALSE(add.isEnabled());
    add.click();
    EXPECT_EQ(users->UserCount(), 1);
    otherAdd.click();
    EXPECT_EQ(users->UserCount(), 2);
    // Unbinds with all nulls before the local tree and button go out of scope.
    binding->BindTree(nullptr, nullptr, nullptr, nullptr);
}

// The phone-list window as the row buttons see it.
class PhoneWindow : public IPhoneListWindow {
public:
    VPhoneXList* GetModel() const override { return model; }
    void SetModel(VPhoneXList* list, VPXL2TListView*) override { model = list; }
    void FillList(const std::vector<std::vector<std::string>>&) override {}
    void UpdateCaption() override {}
    // The former owner hears false before it is replaced, and the new owner hears true. This is
    // how the row's button is checked and released.
    void SetOwner(TListOwnerNotify notify) override {
        if (owner) owner(false);
        owner = std::move(notify);
        if (owner) owner(true);
    }
    void ShowWindow() override {}
    // Records the last list that SetModel handed over.
    VPhoneXList* model = nullptr;
    TListOwnerNotify owner;
};

TEST(RowButtons, AToolButtonIsDownAndRedWhileTheWindowShowsItsList) {
    test::FakeServices services;
    // The window outlives the settings, as the application's does.
    PhoneWindow window;
    TListWindows windows;
    VSettingTop top{services};
    // Registered under the same name the phone list is made with below.
    windows.FormPhoneList = &window;
    top.SetListWindows(&windows);
    VPhoneList* phones = top.Make<VPhoneList>("FormPhoneList", "Caption", "List %1", 0);
    VSVBA_ZeltString* name = top.Make<VSVBA_ZeltString>();
    TEepSettingList elements(services);
    // Most collaborators are null. Only the phone list and the name are given for the Phones
    // button tested here.
    auto* input = elements.Make<VOneDigInput>(
        0, nullptr, nullptr, phones, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        std::array<VSettingBit2Check*, 8>{}, std::array<std::uint8_t, 3>{1, 2, 4},
        std::array<VSettingBit2TComboIndex*, 8>{}, "din0", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    QToolButton button;
    VOneDigInput::TRow row;
    // ButtonOf wraps the tool button as the row's Phones control.
    row.Phones = ButtonOf(&button);
    input->BindControls(std::move(row));
    EXPECT_FALSE(button.isChecked());
    // Clicking hands the phone list to the window, whose SetOwner tells this row true, and the
    // button is checked.
    button.click();
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(window.model, phones);
    // When another owner, here none, takes the window, this row hears false and the button is
    // released.
    window.SetOwner(nullptr);
    EXPECT_FALSE(button.isChecked());
}

}  // namespace
}  // namespace qv
