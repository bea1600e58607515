// The trees' in-place editor behind the bindings' cell-editor interface, on
// a QTreeView over a five-row model, offscreen.
#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

#include "controls/gui/gx_edit.h"
#include "controls/gui/vst_editor.h"
#include "settings/gui/vst_cell_editor.h"
#include "tests/controls/gui/edit_test_util.h"
#include "tests/debug_alerts.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

using test::PressKey;
using test::TypeText;

struct Table {
    QStandardItemModel model{5, 2};
    QWidget form;
    QTreeView* tree = new QTreeView(&form);

    Table() {
        form.resize(420, 260);
        tree->setGeometry(0, 0, 300, 220);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 2; ++column)
                model.setItem(row, column, new QStandardItem(QString("cell %1 %2").arg(row).arg(column)));
        tree->setModel(&model);
    }
    QModelIndex At(int row, int column = 0) const { return model.index(row, column); }
    QString Cell(int row, int column = 0) const { return At(row, column).data().toString(); }
    bool Editing() const {
        const TVTEditDelegate* delegate = TVTEditDelegate::Of(tree);
        return delegate && delegate->IsEditing();
    }
};

// The global user tree's way: an editor of its own, Minimalistic, with an
// edit it owns whose changes and keys the binding handles.
TEST(VSTCellEditor, MinimalisticOwnedEditLeavesReturnAndWritingToTheBinding) {
    Table t;
    ASSERT_TRUE(test::ShowActive(t.form));
    TVSTCellEditor cells;
    cells.SetMinimalistic(true);
    auto* edit = qobject_cast<TGXEdit*>(cells.CreateOwnedEditor());
    ASSERT_NE(edit, nullptr);
    cells.SetEditor(edit);
    int returns = 0;
    edit->OnKeyPress = [&](TGXCustomEdit*, QChar& key) {
        if (key == QChar('\r')) ++returns;
    };

    t.tree->setCurrentIndex(t.At(1));
    cells.BeginEdit(t.tree, t.At(1), "given");
    EXPECT_TRUE(t.Editing());
    EXPECT_EQ(edit->parentWidget(), t.tree->viewport());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), "given");

    PressKey(Qt::Key_End);  // the text came selected
    TypeText("x");
    PressKey(Qt::Key_Return, "\r");
    EXPECT_EQ(returns, 1);  // the binding ends the edit itself
    EXPECT_TRUE(t.Editing());
    EXPECT_EQ(t.tree->currentIndex().row(), 1);

    // The binding's Enter moves to the next column: the first cell is
    // written, unchanged or not, and the edit shows the next cell's text.
    cells.BeginEdit(t.tree, t.At(1, 1), "second");
    EXPECT_EQ(t.Cell(1), "givenx");
    EXPECT_EQ(edit->text(), "second");
    EXPECT_TRUE(edit->isVisible());
    // Started by the tree itself, an edit takes the model's text.
    static_cast<TVTEditDelegate*>(t.tree->itemDelegate())->CancelEditNode();
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(t.Cell(1, 1), "cell 1 1");
    t.tree->edit(t.At(3));
    EXPECT_EQ(edit->text(), "cell 3 0");
}

// A window's VSTEditor1 lending its GXEdit1: the editor's own keys.
TEST(VSTCellEditor, AWindowsEditorKeepsItsKeysAndReturnsTheEdit) {
    Table t;
    auto* edit = new TGXEdit(&t.form);
    edit->hide();
    TVSTEditor window;
    ASSERT_TRUE(test::ShowActive(t.form));
    {
        TVSTCellEditor cells(&window);
        cells.SetEditor(edit);
        t.tree->setCurrentIndex(t.At(2));
        cells.BeginEdit(t.tree, t.At(2), "typed");
        ASSERT_TRUE(edit->hasFocus());
        PressKey(Qt::Key_Return, "\r");
        EXPECT_EQ(t.Cell(2), "cell 2 0");  // unchanged: nothing written
        EXPECT_EQ(t.tree->currentIndex().row(), 3);
        EXPECT_EQ(edit->parentWidget(), &t.form);
        EXPECT_TRUE(edit->isHidden());
        EXPECT_EQ(window.Editor(), edit);
    }
    // The adapter gone, F2 still edits through the window's editor.
    t.tree->edit(t.At(0));
    EXPECT_TRUE(t.Editing());
    EXPECT_EQ(edit->text(), "cell 0 0");
    PressKey(Qt::Key_Escape, "\x1b");
    EXPECT_EQ(edit->parentWidget(), &t.form);
}

TEST(VSTCellEditor, APlainLineEditEditsNothing) {
    Table t;
    ASSERT_TRUE(test::ShowActive(t.form));
    TVSTCellEditor cells;
    auto* plain = new QLineEdit(&t.form);
    {
        test::ExpectDebugAlerts alert(1);  // an edit the tree editor cannot use
        cells.SetEditor(plain);
    }
    EXPECT_EQ(cells.Editor()->Editor(), nullptr);
    cells.BeginEdit(t.tree, t.At(0), "text");
    EXPECT_FALSE(t.Editing());
    EXPECT_EQ(plain->parentWidget(), &t.form);
    // Nor does a cell of another model.
    QStandardItemModel other(1, 1);
    cells.SetEditor(cells.CreateOwnedEditor());
    cells.BeginEdit(t.tree, other.index(0, 0), "text");
    EXPECT_FALSE(t.Editing());
}

// An adapter with an editor of its own goes before the tree: its edit goes
// with it, and the tree edits nothing more.
TEST(VSTCellEditor, TheTreeOutlivesTheAdapter) {
    Table t;
    ASSERT_TRUE(test::ShowActive(t.form));
    QPointer<QLineEdit> edit;
    {
        TVSTCellEditor cells;
        edit = cells.CreateOwnedEditor();
        cells.BeginEdit(t.tree, t.At(2), "text");
        ASSERT_TRUE(t.Editing());
    }
    EXPECT_TRUE(edit.isNull());
    EXPECT_FALSE(t.Editing());
    t.tree->edit(t.At(1));
    EXPECT_FALSE(t.Editing());
    EXPECT_EQ(t.Cell(2), "cell 2 0");
}

}  // namespace
}  // namespace qv
