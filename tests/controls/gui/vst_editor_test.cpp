// The tree cell editor on a QTreeView over a five-row model, offscreen:
// what reaches the cells, where the edit goes and where the focus ends.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/gui/gx_edit.h"
#include "controls/gui/vst_editor.h"
#include "tests/controls/gui/edit_test_util.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

using test::PressKey;
using test::TypeText;

// Counts what is stored into the cells.
class CountingModel : public QStandardItemModel {
public:
    // Five rows by two columns; column 0 holds "row N" and is what Cell reads.
    CountingModel() : QStandardItemModel(5, 2) {
        for (int row = 0; row < 5; ++row) {
            setItem(row, 0, new QStandardItem(QString("row %1").arg(row)));
            setItem(row, 1, new QStandardItem("x"));
        }
    }
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override {
        // Only EditRole stores are counted, so writes counts committed edits.
        if (Role == Qt::EditRole) ++writes;
        return QStandardItemModel::setData(Index, Value, Role);
    }
    int writes = 0;
};

// A window with the table, a hidden GXEdit1, a button to click elsewhere and
// the VSTEditor1 that lends the edit to the table.
struct Table {
    CountingModel model;
    QWidget form;
    QTreeView* tree = new QTreeView(&form);
    QPushButton* elsewhere = new QPushButton("Elsewhere", &form);
    TGXEdit* edit = new TGXEdit(&form);
    // The delegate is a Qt child of the tree, so deleting the tree deletes it too.
    TVTEditDelegate* delegate = new TVTEditDelegate(tree);
    TVSTEditor editor;
    // Links held on to by the window, as a window may.
    std::vector<std::shared_ptr<IVTEditLink>> kept;
    bool keepLinks = false;

    Table() {
        form.resize(420, 260);
        tree->setGeometry(0, 0, 300, 220);
        elsewhere->move(320, 10);
        edit->setObjectName("GXEdit1");
        // The edit waits hidden on the form; EditIsHome checks that it came back here.
        edit->hide();
        editor.setObjectName("VSTEditor1");
        editor.SetEditor(edit);
        tree->setModel(&model);
        // Only F2 starts an edit, so clicks and focus changes never open one.
        tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
        delegate->OnCreateEditor = [this](QAbstractItemView*, const QModelIndex& Node,
                                          std::shared_ptr<IVTEditLink>& Link) {
            // The link is made from the cell's text, so the edit starts with "row N".
            editor.CreateEditLink(Link, Node.data().toString());
            if (keepLinks) kept.push_back(Link);
        };
    }
    // F2 on the row's first cell.
    void Edit(int Row) {
        tree->setFocus();
        tree->setCurrentIndex(model.index(Row, 0));
        PressKey(Qt::Key_F2, QString(), Qt::NoModifier, tree);
    }
    QString Cell(int Row) const { return model.index(Row, 0).data().toString(); }
    int Current() const { return tree->currentIndex().row(); }
    bool EditIsHome() const { return edit->parentWidget() == &form && edit->isHidden(); }
};

bool AnyMessageBox() {
    // True if any top-level widget is a QMessageBox.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w)) return true;
    return false;
}

TEST(VSTEditor, TypingAndReturnWriteOnceAndMoveToTheNextRow) {
    Table t;
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(0);
    ASSERT_TRUE(t.delegate->IsEditing());
    EXPECT_EQ(t.edit->parentWidget(), t.tree->viewport());
    EXPECT_TRUE(t.edit->isVisible());
    EXPECT_TRUE(t.edit->hasFocus());
    EXPECT_EQ(t.edit->text(), "row 0");
    const QRect cell = t.tree->visualRect(t.model.index(0, 0));
    // The edit starts 6 pixels right of the cell's left edge and matches its other edges.
    EXPECT_EQ(t.edit->geometry(), cell.adjusted(6, 0, 0, 0));

    TypeText("new");
    // Typing stores nothing until the edit is committed.
    EXPECT_EQ(t.model.writes, 0);
    PressKey(Qt::Key_Return, "\r");
    EXPECT_EQ(t.model.writes, 1);
    EXPECT_EQ(t.Cell(0), "new");
    EXPECT_TRUE(t.EditIsHome());
    EXPECT_FALSE(t.delegate->IsEditing());
    EXPECT_EQ(t.editor.CurrentLink(), nullptr);
    // Return commits, then moves the current row and the selection to the next row and gives the
    // focus back to the tree.
    EXPECT_EQ(t.Current(), 1);
    EXPECT_TRUE(t.tree->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_FALSE(t.tree->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_TRUE(t.tree->hasFocus());
}

TEST(VSTEditor, DownAndUpMoveWithoutWritingAnUnchangedCell) {
    Table t;
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(2);
    PressKey(Qt::Key_Down);
    EXPECT_EQ(t.Current(), 3);
    t.Edit(3);
    PressKey(Qt::Key_Up);
    EXPECT_EQ(t.Current(), 2);
    // Unchanged cells left with Down or Up are never written.
    EXPECT_EQ(t.model.writes, 0);
    EXPECT_TRUE(t.EditIsHome());
    // Past the last row no row keeps the focus.
    t.Edit(4);
    PressKey(Qt::Key_Down);
    // Down from the last row leaves no valid current index.
    EXPECT_FALSE(t.tree->currentIndex().isValid());
}

TEST(VSTEditor, EscapeWritesNothing) {
    Table t;
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(1);
    TypeText("zz");
    // Escape throws away "zz" and keeps row 1 current.
    PressKey(Qt::Key_Escape, "\x1b");
    EXPECT_EQ(t.model.writes, 0);
    EXPECT_EQ(t.Cell(1), "row 1");
    EXPECT_TRUE(t.EditIsHome());
    EXPECT_EQ(t.Current(), 1);
    EXPECT_TRUE(t.tree->hasFocus());
}

TEST(VSTEditor, LeavingTheEditWritesOnlyAChangedText) {
    Table t;
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(1);
    // Moving the focus away ends the edit; an unchanged text is not written.
    t.elsewhere->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(t.delegate->IsEditing());
    EXPECT_EQ(t.model.writes, 0);
    EXPECT_TRUE(t.EditIsHome());

    t.Edit(2);
    TypeText("q");
    // A changed text is written once, and the focus stays where it went.
    t.elsewhere->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(t.model.writes, 1);
    EXPECT_EQ(t.Cell(2), "q");
    EXPECT_TRUE(t.elsewhere->hasFocus());
    EXPECT_TRUE(t.EditIsHome());
}

// Warnings Qt writes while an object lives.
class QtWarnings {
public:
    // Installs the handler, keeps the previous one to restore, and clears the list so that only
    // warnings from this object's lifetime are kept.
    QtWarnings() : previous_(qInstallMessageHandler(&Handle)) { texts().clear(); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& texts() {
        static QStringList list;
        return list;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Debug and info messages are ignored; everything more severe is kept.
        if (type != QtDebugMsg && type != QtInfoMsg) texts().append(text);
    }
    QtMessageHandler previous_;
};

// The window closing the edit from outside: the view lets go of the edit
// before the focus leaves it, and the link asks it nothing more.
TEST(VSTEditor, ClosedByTheWindowTheEditWritesNothing) {
    Table t;
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(1);
    TypeText("w");
    ASSERT_TRUE(t.edit->hasFocus());
    {
        QtWarnings warnings;
        // Cancelling an open edit returns true and causes no Qt warning.
        EXPECT_TRUE(t.delegate->CancelEditNode());
        EXPECT_EQ(QtWarnings::texts(), QStringList());
    }
    EXPECT_FALSE(t.delegate->IsEditing());
    EXPECT_EQ(t.model.writes, 0);
    EXPECT_TRUE(t.EditIsHome());
    // With nothing left open, both cancel and end return false.
    EXPECT_FALSE(t.delegate->CancelEditNode());
    EXPECT_FALSE(t.delegate->EndEditNode());
}

TEST(VSTEditor, MinimalisticAlwaysWritesAndHooksNothing) {
    Table t;
    // Minimalistic leaves the edit's own handlers in place: one typed character fires OnChange
    // once and OnKeyDown once.
    t.editor.SetOptions({.Minimalistic = true});
    int changes = 0, keys = 0;
    t.edit->OnChange = [&](TGXCustomEdit*) { ++changes; };
    t.edit->OnKeyDown = [&](TGXCustomEdit*, int&, Qt::KeyboardModifiers) { ++keys; };
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(3);
    TypeText("a");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(keys, 1);
    // Escape is the owner's: the edit goes on.
    PressKey(Qt::Key_Escape, "\x1b");
    EXPECT_TRUE(t.delegate->IsEditing());
    t.elsewhere->setFocus(Qt::MouseFocusReason);
    // Leaving the edit writes the typed "a".
    EXPECT_EQ(t.model.writes, 1);
    EXPECT_EQ(t.Cell(3), "a");

    // Unchanged, the text is written all the same.
    t.Edit(4);
    t.elsewhere->setFocus(Qt::MouseFocusReason);
    // The second write stores the unchanged "row 4".
    EXPECT_EQ(t.model.writes, 2);
    EXPECT_EQ(t.Cell(4), "row 4");
    EXPECT_TRUE(t.EditIsHome());
}

TEST(VSTEditor, ReturnReachesTheKeyPressWithEnterOptionBit0Clear) {
    Table t;
    // With eoReserved, bit 0 of the enter options is clear, so Return goes to OnKeyPress instead
    // of the link.
    t.edit->SetEnterOptions(eoReserved);
    int returns = 0;
    t.edit->OnKeyPress = [&](TGXCustomEdit*, QChar& c) {
        if (c != u'\r') return;
        ++returns;
        // Setting the char to null swallows Return, so row 1 stays current, the edit stays open
        // and nothing is written.
        c = QChar();
    };
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(1);
    PressKey(Qt::Key_Return, "\r");
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(t.Current(), 1);
    EXPECT_TRUE(t.delegate->IsEditing());
    EXPECT_EQ(t.model.writes, 0);
    // With the bit set again the link takes Return.
    t.edit->SetEnterOptions(kDefaultEnterOptions);
    // With the default options the link takes Return: the handler is not called and row 2 becomes
    // current.
    PressKey(Qt::Key_Return, "\r");
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(t.Current(), 2);
}

TEST(VSTEditor, AnOwnedEditPassesReturnWhileMinimalistic) {
    QPointer<TGXEdit> owned;
    {
        TVSTEditor editor;
        // The owned edit is tracked by QPointer, so its deletion with the editor can be seen.
        owned = editor.CreateOwnedEditor();
        ASSERT_NE(owned, nullptr);
        EXPECT_EQ(editor.Editor(), owned.data());
        // PassReturn is off by default and turns on with Minimalistic.
        EXPECT_FALSE(owned->PassReturn());
        editor.SetOptions({.Minimalistic = true});
        EXPECT_TRUE(owned->PassReturn());

        Table t;
        t.editor.SetOptions({.Minimalistic = true});
        // The table's editor borrows the owned edit, which has no parent.
        t.editor.SetEditor(editor.Editor());
        int returns = 0;
        owned->OnKeyPress = [&](TGXCustomEdit*, QChar& c) {
            if (c == u'\r') ++returns;
        };
        ASSERT_TRUE(test::ShowActive(t.form));
        t.Edit(0);
        ASSERT_EQ(owned->parentWidget(), t.tree->viewport());
        PressKey(Qt::Key_Return, "\r");
        // In minimalistic mode Return still reaches the owned edit's OnKeyPress.
        EXPECT_EQ(returns, 1);
        t.elsewhere->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(owned->parentWidget(), nullptr);  // back where it was: no parent
    }
    EXPECT_TRUE(owned.isNull());  // deleted with its editor
}

TEST(VSTEditor, ASecondLinkKeepsEditingWhenTheFirstGoes) {
    Table t;
    t.keepLinks = true;
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(0);
    PressKey(Qt::Key_Return, "\r");  // ended, but the window still holds the link
    ASSERT_EQ(t.kept.size(), 1u);
    t.Edit(1);
    ASSERT_EQ(t.kept.size(), 2u);
    ASSERT_TRUE(t.delegate->IsEditing());
    // Dropping the older link must not take the edit away from the newer one.
    t.kept.erase(t.kept.begin());
    EXPECT_EQ(t.edit->parentWidget(), t.tree->viewport());
    EXPECT_TRUE(t.edit->isVisible());
    EXPECT_TRUE(t.delegate->IsEditing());
    TypeText("b");
    PressKey(Qt::Key_Return, "\r");
    EXPECT_EQ(t.Cell(1), "b");
    EXPECT_EQ(t.model.writes, 1);
    EXPECT_EQ(t.edit->parentWidget(), t.tree->viewport());  // the last link still holds it
    t.kept.clear();
    // Releasing the last link sends the edit home.
    EXPECT_TRUE(t.EditIsHome());
    // Clearing a link when there is none is only a developer's alert.
    t.editor.SetLink(nullptr);
    // No message box may appear.
    EXPECT_FALSE(AnyMessageBox());
}

TEST(VSTEditor, WithoutAnEditorTheTreeDoesNotEdit) {
    Table t;
    t.editor.SetEditor(nullptr);
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(0);
    // Without an edit, F2 starts nothing and no link is made.
    EXPECT_FALSE(t.delegate->IsEditing());
    EXPECT_EQ(t.editor.CurrentLink(), nullptr);
}

TEST(VSTEditor, TheEditDestroyedWhileALinkHoldsIt) {
    Table t;
    t.keepLinks = true;
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(0);
    // Deleting the edit while a link holds it clears the editor's pointer and ends the edit.
    delete t.edit;
    EXPECT_EQ(t.editor.Editor(), nullptr);
    EXPECT_FALSE(t.delegate->IsEditing());
    t.kept.clear();
    EXPECT_EQ(t.editor.CurrentLink(), nullptr);
    // A later F2 starts nothing, and nothing is ever written.
    t.Edit(1);
    EXPECT_FALSE(t.delegate->IsEditing());
    EXPECT_EQ(t.model.writes, 0);
}

TEST(VSTEditor, TheTreeDestroyedWhileALinkHoldsIt) {
    Table t;
    t.keepLinks = true;
    ASSERT_TRUE(test::ShowActive(t.form));
    t.Edit(2);
    TypeText("gone");
    delete t.tree;
    // The link is released after the tree is gone, and the typed "gone" is never written.
    t.kept.clear();
    EXPECT_EQ(t.editor.CurrentLink(), nullptr);
    EXPECT_EQ(t.model.writes, 0);
    // Whatever is left of the edit is hidden, and usable again.
    if (TGXEdit* edit = t.editor.Editor()) {
        EXPECT_TRUE(edit->isHidden());
        edit->setText("still here");
    }
}

}  // namespace
}  // namespace qv
