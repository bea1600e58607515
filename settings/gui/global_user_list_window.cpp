/*
 * Builds the global user list window (a four-column user tree beside a column of list buttons,
 * with three line edits below) and wires the little it does. The add button only enables and
 * focuses the phone edit, OK closes the window, and copy follows whether the tree has a selection.
 * Escape closes the window both from the tree, through the filter installed on it, and from the
 * window itself. Closing hands the owner to nobody, so the held notification hears false. The
 * destructor clears the window's entry in the shared window list while that entry is still this
 * window.
 */
#include "settings/gui/global_user_list_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "settings/gui/list_window_parts.h"
#include "settings/gui/tree_control.h"

namespace qv {

TFormGlobalUserList::TFormGlobalUserList(TListWindows* windows, QWidget* parent)
    : QWidget(parent, kListWindowFlags), Windows(windows) {
    setObjectName(QStringLiteral("FormGlobalUserList"));
    setMinimumSize(356, 240);
    VST = new QTreeWidget(this);
    VST->setObjectName(QStringLiteral("VST"));
    VST->setRootIsDecorated(false);
    VST->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VST->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    VST->setHeaderLabels({Czech("Tel. číslo"), Czech("Jméno"), Czech("Heslo"), Czech("Prefix")});
    KeepColumnsInView(VST);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    EditPhone = edit("EditPhone");
    // Starts disabled; only the add button enables it.
    EditPhone->setEnabled(false);
    EditName = edit("EditName");
    EditPrefix = edit("EditPrefix");
    // Must run before the layout loop below: until it runs, every button field is null.
    MakeListButtons(this, *this);

    auto* buttons = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(SpeedButton2),
                       static_cast<QWidget*>(BtnAdd), static_cast<QWidget*>(BtnRem),
                       static_cast<QWidget*>(BtnRemAll), static_cast<QWidget*>(BtnCopy),
                       static_cast<QWidget*>(BtnPaste)}) {
        buttons->addWidget(w);
    }
    // The stretch pushes OK to the bottom, apart from the list buttons.
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto* top = new QHBoxLayout;
    top->addWidget(VST, 1);
    top->addLayout(buttons);
    auto* edits = new QHBoxLayout;
    for (QLineEdit* e : {EditPhone, EditName, EditPrefix}) edits->addWidget(e);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(edits);

    connect(BtnAdd, &QPushButton::clicked, this, [this] {
        EditPhone->setEnabled(true);
        EditPhone->setFocus();
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
    connect(VST, &QTreeWidget::itemSelectionChanged, this,
            [this] { BtnCopy->setEnabled(!VST->selectedItems().isEmpty()); });
    // The tree takes the key presses while it has the focus, so Escape there reaches the window
    // only through this filter.
    VST->installEventFilter(this);
}

TFormGlobalUserList::~TFormGlobalUserList() {
    // The notification is dropped without being called, unlike closeEvent, where it hears false.
    Owner = nullptr;
    if (Windows && Windows->FormGlobalUserList == this) Windows->FormGlobalUserList = nullptr;
}

void TFormGlobalUserList::SetOwner(TListOwnerNotify notify) { PassOwner(Owner, std::move(notify)); }

bool TFormGlobalUserList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == VST && event->type() == QEvent::KeyPress && CloseOnEscape(this, static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormGlobalUserList::keyPressEvent(QKeyEvent* event) {
    if (!CloseOnEscape(this, event)) QWidget::keyPressEvent(event);
}

void TFormGlobalUserList::closeEvent(QCloseEvent* event) {
    // The held owner hears false before the close goes on.
    SetOwner(nullptr);
    QWidget::closeEvent(event);
}

}  // namespace qv
