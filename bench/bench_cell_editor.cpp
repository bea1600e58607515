// Editing a table of 254 rows (the device limit of users) with the tree cell
// editor: each step types a character into the edit over a row, presses
// Return (the cell is written and the next row becomes current) and opens
// the edit on that row. Runs on the offscreen platform (bench/run sets it).
#include <QApplication>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWidget>

#include <memory>

#include "bench_util.h"
#include "controls/gui/gx_edit.h"
#include "controls/gui/vst_editor.h"

namespace {

using namespace qv;

constexpr int kRows = 254;

void Key(QWidget* to, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStandardItemModel model(kRows, 4);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < 4; ++column)
            model.setItem(row, column, new QStandardItem(QString("N%1").arg(row)));

    QWidget form;
    form.resize(640, 480);
    auto* tree = new QTreeView(&form);
    tree->setGeometry(0, 0, 600, 460);
    tree->setModel(&model);
    auto* edit = new TGXEdit(&form);
    edit->hide();
    TVSTEditor editor;
    editor.SetEditor(edit);
    auto* delegate = new TVTEditDelegate(tree);
    delegate->OnCreateEditor = [&](QAbstractItemView*, const QModelIndex& node, std::shared_ptr<IVTEditLink>& link) {
        editor.CreateEditLink(link, node.data().toString());
    };
    form.show();
    form.activateWindow();
    QApplication::processEvents();

    const double ms = bench::BestMs(15, 1, [&] {
        tree->setCurrentIndex(model.index(0, 0));
        tree->edit(tree->currentIndex());
        for (int row = 0; row + 1 < kRows; ++row) {
            Key(edit, Qt::Key_A, "a");
            Key(edit, Qt::Key_Return, "\r");
            tree->edit(tree->currentIndex());
        }
        delegate->CancelEditNode();
    });
    bench::Report("cell_edit_step_us", ms * 1000 / (kRows - 1), "us");
    return 0;
}
