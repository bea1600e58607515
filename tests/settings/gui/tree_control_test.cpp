// A QTreeView as the bindings' tree control, offscreen: rows and child rows
// counted by the binding, cells answered by its events (text, colour,
// picture, hint), focus and selection, a plain click on a cell, keys, and
// adapters taking the view over from one another.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gui/control_helpers.h"
#include "settings/gui/tree_control.h"
#include "tests/controls/gui/edit_test_util.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

using test::Click;
using test::PressKey;

// The view is parented to the form, so it goes with the form. Its events record each binding
// callback as text, so tests can check what arrived and in what order.
struct Rig {
    QWidget form;
    QTreeView* view = new QTreeView(&form);
    std::vector<std::string> events;

    Rig() {
        form.resize(400, 300);
        view->setGeometry(0, 0, 400, 300);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        SetTreeColumns(view, {"A", "B"});
    }
    TTreeEvents Events() {
        TTreeEvents e;
        // Yields "row/column" for top rows and "row.child/column" for child rows. Row 2, child 3,
        // column 0 gives "2.3/0".
        e.OnGetText = [](TTreeNode n, int c) {
            return std::to_string(n.Row) + (n.IsTop() ? "" : "." + std::to_string(n.Child)) + "/" + std::to_string(c);
        };
        // Only row 1 is red. clNone leaves the foreground role empty, as checked for row 0.
        e.OnPaintText = [](TTreeNode n, int) { return n.Row == 1 ? RGBColor(255, 0, 0) : clNone; };
        // Picture 7 appears only on child cells in column 1, and -1 means no picture.
        e.OnGetImage = [](TTreeNode n, int c) { return c == 1 && !n.IsTop() ? 7 : -1; };
        // The CRLF in the hint reaches the tooltip as a single "\n".
        e.OnGetHint = [](TTreeNode n, int) { return "hint\r\n" + std::to_string(n.Row); };
        e.OnClick = [this](TTreeNode n, int c) {
            events.push_back("click " + std::to_string(n.Row) + "." + std::to_string(n.Child) + "/" + std::to_string(c));
        };
        e.OnSelectionChange = [this] { events.push_back("selection"); };
        // Records every key and returns true only for Insert.
        e.OnKeyDown = [this](int key) {
            events.push_back("key " + std::to_string(key));
            return key == KeyInsert;
        };
        return e;
    }
    QModelIndex At(int row, int column = 0, int child = -1) const {
        const QModelIndex top = view->model()->index(row, column);
        // With a child, the index is taken under the row's column-0 index, in the asked column.
        return child < 0 ? top : view->model()->index(child, column, view->model()->index(row, 0));
    }
};

QPixmap Picture(int index) {
    QPixmap picture(8, 8);
    // Only picture 7 is green, so a green pixel proves the binding's index reached this function.
    picture.fill(index == 7 ? Qt::green : Qt::black);
    return picture;
}

TEST(TreeControl, RowsCellsAndPicturesComeFromTheBinding) {
    Rig rig;
    TControlPtr<ITreeControl> tree = TreeOf(rig.view, Picture);
    tree->ConnectTree(rig.Events());
    tree->SetRowCount(3);
    // Row 2 gets four child rows, which the model reports under that row's index.
    tree->SetChildCount(2, 4);
    EXPECT_EQ(tree->GetRowCount(), 3);
    EXPECT_EQ(tree->GetChildCount(2), 4);
    EXPECT_EQ(rig.view->model()->rowCount(rig.At(2)), 4);
    EXPECT_EQ(rig.At(0, 1).data().toString(), "0/1");
    EXPECT_EQ(rig.At(2, 0, 3).data().toString(), "2.3/0");
    EXPECT_EQ(rig.At(1).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(rig.At(0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(rig.At(2, 1, 0).data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_FALSE(rig.At(2, 0, 0).data(Qt::DecorationRole).isValid());
    EXPECT_EQ(rig.At(1).data(Qt::ToolTipRole).toString(), "hint\n1");
    EXPECT_EQ(tree->GetColumnHeader(1), "B");
    // Lowering the row count removes rows from the model.
    tree->SetRowCount(1);
    EXPECT_EQ(rig.view->model()->rowCount(), 1);
}

TEST(TreeControl, FocusSelectionClicksAndKeysReachTheBinding) {
    Rig rig;
    ASSERT_TRUE(test::ShowActive(rig.form));
    TControlPtr<ITreeControl> tree = TreeOf(rig.view);
    tree->ConnectTree(rig.Events());
    tree->SetRowCount(4);
    tree->SetChildCount(1, 2);
    // Rows are selected as 3 then 1, yet GetSelectedRows lists them ascending. Each SetSelected
    // fires one selection event.
    tree->SetSelected({3, -1}, true);
    tree->SetSelected({1, -1}, true);
    // The node {1, 0} is child 0 of row 1, focused in column 1.
    tree->SetFocused({1, 0}, 1);
    EXPECT_EQ(tree->GetSelectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(tree->GetFocused(), (TTreeNode{1, 0}));
    EXPECT_EQ(tree->GetFocusedColumn(), 1);
    EXPECT_EQ(std::count(rig.events.begin(), rig.events.end(), "selection"), 2);

    rig.events.clear();
    // A click at the middle of row 1, child 1, column 1 reports "click 1.1/1".
    Click(rig.view->viewport(), rig.view->visualRect(rig.At(1, 1, 1)).center());
    EXPECT_NE(std::find(rig.events.begin(), rig.events.end(), "click 1.1/1"), rig.events.end());

    rig.events.clear();
    rig.view->setFocus();
    // Both keys reach OnKeyDown in order, whichever one it reports as handled.
    PressKey(Qt::Key_Insert, QString(), Qt::NoModifier, rig.view);
    PressKey(Qt::Key_Delete, QString(), Qt::NoModifier, rig.view);
    EXPECT_EQ(rig.events, (std::vector<std::string>{"key " + std::to_string(KeyInsert), "key " + std::to_string(KeyDelete)}));
}

TEST(TreeControl, AnotherAdapterTakesTheViewOverAndTheFormerLetsGo) {
    Rig rig;
    TControlPtr<ITreeControl> first = TreeOf(rig.view);
    first->ConnectTree(rig.Events());
    first->SetRowCount(2);
    EXPECT_TRUE(first->IsBoundHere());
    TControlPtr<ITreeControl> second = TreeOf(rig.view);
    TTreeEvents events;
    events.OnGetText = [](TTreeNode, int) { return std::string("second"); };
    second->ConnectTree(events);
    // Connecting a second adapter to the view unbinds the first. The rows are cleared, and the
    // first adapter's SetRowCount no longer reaches the model.
    EXPECT_FALSE(first->IsBoundHere());
    // The rows are the new binding's to count.
    EXPECT_EQ(rig.view->model()->rowCount(), 0);
    first->SetRowCount(5);
    EXPECT_EQ(rig.view->model()->rowCount(), 0);
    second->SetRowCount(1);
    EXPECT_EQ(rig.At(0).data().toString(), "second");
    // Releasing the second adapter leaves the view empty rather than handing it back to the first.
    second.reset();
    EXPECT_EQ(rig.view->model()->rowCount(), 0);
    // The view may go before its adapter.
    delete rig.view;
    // With the view gone, the first adapter answers zero rows.
    first->SetRowCount(3);
    EXPECT_EQ(first->GetRowCount(), 0);
}

TEST(TreeControl, TheEditorOpensWithTheBindingsTextLengthAndColour) {
    Rig rig;
    ASSERT_TRUE(test::ShowActive(rig.form));
    TControlPtr<ITreeControl> tree = TreeOf(rig.view);
    TTreeEvents events = rig.Events();
    std::vector<std::string> stored;
    std::vector<bool> ends;
    // OnEditing allows every cell. OnCreateEditor supplies the editor's text, length limit and
    // colour.
    events.OnEditing = [](TTreeNode, int) { return true; };
    events.OnCreateEditor = [](TTreeNode n, int, TCellEdit& edit) {
        edit.Text = "secret" + std::to_string(n.Row);
        edit.MaxLength = 9;
        edit.Color = RGBColor(0, 0, 255);
        return true;
    };
    // "secret2xy" has nine characters, more than seven, so the text turns red.
    events.OnEditChange = [](TTreeNode, int, const std::string& text) {
        return text.size() > 7 ? RGBColor(255, 0, 0) : clNone;
    };
    events.OnNewText = [&](TTreeNode, int, const std::string& text) { stored.push_back(text); };
    events.OnEditEnd = [&](bool cancelled) { ends.push_back(cancelled); };
    tree->ConnectTree(events);
    tree->SetRowCount(3);
    tree->EditCell({2, -1}, 1);
    QLineEdit* edit = TreeCellEdit(rig.view);
    ASSERT_TRUE(tree->IsEditing());
    EXPECT_EQ(edit->text(), "secret2");
    EXPECT_EQ(edit->maxLength(), 9);
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0, 0, 255));
    // A row count set again keeps the edit open.
    tree->SetRowCount(3);
    EXPECT_TRUE(tree->IsEditing());
    // End, then "xy", appends to the text supplied by the binding.
    PressKey(Qt::Key_End);
    test::TypeText("xy");
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(255, 0, 0));
    // EndEdit passes the text to OnNewText and reports false to OnEditEnd. CancelEdit reports true
    // and stores nothing.
    tree->EndEdit();
    EXPECT_FALSE(tree->IsEditing());
    EXPECT_EQ(stored, (std::vector<std::string>{"secret2xy"}));
    tree->EditCell({0, -1}, 0);
    tree->CancelEdit();
    EXPECT_EQ(ends, (std::vector<bool>{false, true}));
    EXPECT_EQ(stored.size(), 1u);
}

}  // namespace
}  // namespace qv
