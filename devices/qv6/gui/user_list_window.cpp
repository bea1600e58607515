/*
 * Builds the modal user-selection dialog in code: two tables with ">>"/"<<" between them, editing
 * buttons, and OK/Storno. Every control carries the object name the bindings look it up by, and
 * the Text, Tree and Button adapters find controls through findChild. Column captions are not
 * reached by form translation, so they are re-read from the language on each show. Closing always
 * goes through done(), which hands control to WindowClosed in the base class. TQV6UserListWindows
 * keeps at most one such dialog, makes it through a maker registered per class name, and replaces
 * it when a different class is asked for.
 */
#include "devices/qv6/gui/user_list_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls/gui/gx_edit.h"
#include "controls/gui/vst_editor.h"
#include "core/diagnostics.h"
#include "core/gui/app_info.h"
#include "core/gui/control_helpers.h"
#include "core/gui/form_translation.h"
#include "core/gui/qt_text.h"
#include "core/language.h"
#include "devices/qv6/gui/qv6_glyphs.h"
#include "settings/gui/control_adapters.h"
#include "settings/gui/tree_control.h"
#include "settings/gui/window_owner.h"

namespace qv {
namespace {

// Initial size and the smallest size the dialog may be shrunk to, in pixels.
constexpr int kWidth = 457, kHeight = 321;
constexpr int kMinWidth = 417, kMinHeight = 241;
constexpr char kSection[] = "FormQV6UserList";

// Both tables are flat lists where several whole rows can be selected at once.
QTreeView* MakeTree(QWidget* parent, const char* name) {
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAllColumnsShowFocus(true);
    return tree;
}

// Used for QLabel as well as buttons; the caption is a built-in Czech text that the translation
// later replaces.
template <typename TButton>
TButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new TButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(Czech(caption));
    return button;
}

// The captions of a tree's columns: "<tree>_<column>" of the window's
// section, the built-in Czech ones without a language.
QStringList Columns(const char* tree, std::initializer_list<const char*> czech) {
    // Without a process language there is no section suffix, and each caption stays its Czech
    // default.
    const VOrvLanguage* language = VOrvLanguage::ProcessInstance();
    const std::string section = std::string(kSection) + (language ? language->FormsSuffix() : std::string());
    QStringList captions;
    int i = 0;
    for (const char* caption : czech) {
        const std::string def = FromQString(Czech(caption));
        // The column index is the key's number: for tree "VSTAvailable", i = 3 looks up its fourth
        // column and falls back to "Prefix".
        captions << ToQString(language ? language->GetIndexedText(section, tree, def, i) : def);
        ++i;
    }
    return captions;
}

}  // namespace

TFormQV6UserList::TFormQV6UserList(VOrvAppInfoGui* appInfo, QWidget* parent)
    : QDialog(parent), appInfo_(appInfo) {
    setObjectName(QString::fromLatin1(kSection));
    setWindowTitle(Czech("Seznam uživatelů"));
    setSizeGripEnabled(true);
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kHeight);

    // Starts empty; nothing in this file sets its text, so it stays blank until something does.
    LabelMain = MakeButton<QLabel>(this, "LabelMain", "");
    QFont bold = LabelMain->font();
    bold.setBold(true);
    LabelMain->setFont(bold);
    LabelMain->setAlignment(Qt::AlignCenter);
    LabelAvailable = MakeButton<QLabel>(this, "LabelAvailable", "Definovaní uživatelé");
    LabelSelected = MakeButton<QLabel>(this, "LabelSelected", "Vybraní");
    VSTAvailable = MakeTree(this, "VSTAvailable");
    VSTSelected = MakeTree(this, "VSTSelected");
    BtnSelect = MakeButton<QPushButton>(this, "BtnSelect", ">>");
    BtnUnselect = MakeButton<QPushButton>(this, "BtnUnselect", "<<");
    BtnAdd = MakeButton<QPushButton>(this, "BtnAdd", "Nový");
    BtnEdit = MakeButton<QPushButton>(this, "BtnEdit", "Upravit");
    // The move buttons show only a standard arrow icon; their text lives in the tooltip.
    BBtnMoveGlobalUp = MakeButton<QToolButton>(this, "BBtnMoveGlobalUp", "");
    BBtnMoveGlobalUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    BBtnMoveGlobalUp->setToolTip(Czech("Posunout vybrané uživatele nahoru"));
    BBtnMoveGlobalDown = MakeButton<QToolButton>(this, "BBtnMoveGlobalDown", "");
    BBtnMoveGlobalDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    BBtnMoveGlobalDown->setToolTip(Czech("Posunout vybrané uživatele dolů"));
    BtnOK = MakeButton<QPushButton>(this, "BtnOK", "OK");
    BtnOK->setDefault(true);
    BtnOK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BtnCancel = MakeButton<QPushButton>(this, "BtnCancel", "Storno");
    BtnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BtnSelect->setToolTip(Czech("Přidat vybrané uživatele do seznamu"));
    BtnUnselect->setToolTip(Czech("Odebrat vybrané uživatele ze seznamu"));
    BtnAdd->setToolTip(Czech("Přidat nového uživatele (Insert)"));
    BtnEdit->setToolTip(Czech("Upravit vybranou položku uživatele"));
    // Only OK stays a default button, so Enter in the dialog triggers OK and no other push button.
    for (QPushButton* b : {BtnSelect, BtnUnselect, BtnAdd, BtnEdit, BtnCancel}) b->setAutoDefault(false);
    for (QPushButton* b : {BtnSelect, BtnUnselect}) b->setFixedWidth(36);

    // Hidden and handed to VSTEditor1; it belongs to the design, and the tables do not edit
    // through it.
    GXEdit1 = new TGXEdit(this);
    GXEdit1->setObjectName(QStringLiteral("GXEdit1"));
    GXEdit1->hide();
    VSTEditor1 = new TVSTEditor(this);
    VSTEditor1->setObjectName(QStringLiteral("VSTEditor1"));
    VSTEditor1->SetEditor(GXEdit1);

    // Captions are set before the widths, because SetTreeColumns defines the columns that
    // resizeSection then sizes.
    SetTreeColumns(VSTAvailable, Columns("VSTAvailable", {"Telefon", "Jméno", "Heslo", "Prefix"}));
    SetTreeColumns(VSTSelected, Columns("VSTSelected", {"Jméno"}));
    VSTAvailable->header()->resizeSection(0, 100);
    VSTAvailable->header()->resizeSection(1, 80);
    VSTAvailable->header()->resizeSection(2, 68);
    // The window stands around all the users' columns.
    KeepColumnsInView(VSTAvailable);

    auto* left = new QVBoxLayout;
    left->addWidget(LabelAvailable);
    left->addWidget(VSTAvailable, 1);
    auto* tableButtons = new QHBoxLayout;
    tableButtons->addWidget(BtnAdd);
    tableButtons->addWidget(BtnEdit);
    tableButtons->addStretch(1);
    tableButtons->addWidget(BBtnMoveGlobalUp);
    tableButtons->addWidget(BBtnMoveGlobalDown);
    left->addLayout(tableButtons);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(BtnSelect);
    middle->addWidget(BtnUnselect);
    middle->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(LabelSelected);
    right->addWidget(VSTSelected, 1);

    auto* lists = new QHBoxLayout;
    // The all-users side gets three parts of the spare width for every one part on the selected
    // side.
    lists->addLayout(left, 3);
    lists->addLayout(middle);
    lists->addLayout(right, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BtnOK);
    bottom->addWidget(BtnCancel);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 6, 8, 8);
    main->addWidget(LabelMain);
    main->addLayout(lists, 1);
    main->addLayout(bottom);

    // Accept must come before accept(): accept() ends in done(), whose WindowClosed reverts the
    // binding to its snapshot, and that snapshot is only the accepted list once Accept has run.
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        AcceptBinding();
        accept();
    });
    // Cancel does no work of its own; reject() reaches done(), which reverts the binding.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A restored placement can move the window, which ShowModal later checks through WA_Moved.
    if (appInfo_) appInfo_->LoadFormPlacement(this, false, false);
    // Shown modally at once: translated now rather than when the loop turns.
    if (auto* language = dynamic_cast<VOrvLanguageGui*>(VOrvLanguage::ProcessInstance())) language->TranslateForms(this);
}

// If done() has already run, the binding and notification are cleared, so WindowClosed here
// changes nothing more.
TFormQV6UserList::~TFormQV6UserList() {
    WindowClosed();
    if (appInfo_) appInfo_->SaveFormPlacement(this);
}

// findChild searches all descendants by object name, so a derived editor's extra labels are found
// the same way.
TControlPtr<ITextControl> TFormQV6UserList::Text(const std::string& name) {
    return LabelOf(findChild<QLabel*>(ToQString(name)));
}

TControlPtr<ITreeControl> TFormQV6UserList::Tree(const std::string& name) {
    // Tree adapters get the rights pictures and button adapters get the QV6 glyphs, so a binding
    // can show a list's state on them.
    return TreeOf(findChild<QTreeView*>(ToQString(name)), QV6RightsPictures());
}

TControlPtr<IButtonControl> TFormQV6UserList::Button(const std::string& name) {
    return ButtonOf(findChild<QAbstractButton*>(ToQString(name)), QV6Glyphs());
}

void TFormQV6UserList::FocusAvailable() { VSTAvailable->setFocus(Qt::OtherFocusReason); }

void TFormQV6UserList::SetCaption(const std::string& caption) { setWindowTitle(ToQString(caption)); }

void TFormQV6UserList::ShowModal() {
    // The columns' captions first: the tables, and so the window, are as
    // wide as their columns from the first show on.
    TranslateColumns();
    // The layout is activated so that the size hint reflects the new column widths before the
    // window is grown to at least its minimum.
    if (layout()) layout()->activate();
    resize(size().expandedTo(minimumSize()));
    // Over the window whose button opened it (the frame's, or the action
    // list's for an action's editor); without a place of its own, in its
    // middle.
    const QPointer<QWidget> opener = OpenerWindow();
    // Without an opener the window stays wherever its restored placement or Qt puts it.
    if (opener) {
        StandOver(this, opener);
        // Centring is skipped when a restored placement has already given the window a position of
        // its own.
        if (!testAttribute(Qt::WA_Moved)) {
            if (layout()) layout()->activate();
            CenterFormOver(this, opener);
        }
    }
    // exec() blocks until done() runs; the binding that opened the window may no longer exist
    // after this point.
    exec();
    // The user goes on where he opened it (an action's editor: in the action
    // list), not in the main window, its Qt parent, where the activation
    // went as it closed.
    if (opener && opener->isVisible()) opener->activateWindow();
}

void TFormQV6UserList::TranslateColumns() {
    SetTreeColumns(VSTAvailable, Columns("VSTAvailable", {"Telefon", "Jméno", "Heslo", "Prefix"}));
    // Column 0 is the phone column, and it is fitted again each time its caption changes.
    FitPhoneColumn(VSTAvailable, 0);
    SetTreeColumns(VSTSelected, Columns("VSTSelected", {"Jméno"}));
}

// Captions are refreshed on every show, so a language changed since construction appears in the
// columns too.
void TFormQV6UserList::showEvent(QShowEvent* event) {
    TranslateColumns();
    QDialog::showEvent(event);
}

// Escape rejects directly, so closing always follows the same revert path in done().
void TFormQV6UserList::keyPressEvent(QKeyEvent* event) {
    // An edit in the table takes its own Escape first.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// OK, Storno, Escape and the title-bar close all reach this point.
void TFormQV6UserList::done(int result) {
    // However the window closes: the binding reverts to its snapshot and
    // lets go.
    WindowClosed();
    QDialog::done(result);
}

// --- the host ---------------------------------------------------------------

TQV6UserListWindows::TQV6UserListWindows(VOrvAppInfoGui* appInfo, QWidget* parent)
    : appInfo_(appInfo), parent_(parent) {
    // Only the plain class is known from the start; derived editors add their makers through
    // Register.
    Register(qv6uw::kWindowClass,
             [](VOrvAppInfoGui* info, QWidget* owner) { return new TFormQV6UserList(info, owner); });
}

// window_ is a QPointer, so a window destroyed elsewhere reads as null here and nothing is deleted
// twice.
TQV6UserListWindows::~TQV6UserListWindows() { delete window_.data(); }

void TQV6UserListWindows::Register(const std::string& className, TMaker maker) {
    // Registering a class name again replaces its maker.
    makers_[className] = std::move(maker);
}

IQV6UserListWindow* TQV6UserListWindows::Obtain(const std::string& className) {
    // The existing window is reused only when its class matches; a match keeps its binding and
    // state.
    if (window_ && window_->IsWindowClass(className)) return window_.data();
    const auto it = makers_.find(className);
    if (it == makers_.end()) {
        DebugAlert("TQV6UserListWindows: no window of class " + className);
        return nullptr;
    }
    // Forgotten first: its close must not find itself as the window.
    TFormQV6UserList* former = window_.data();
    window_ = nullptr;
    delete former;
    // parent_ may have become null, and the new window then has no Qt parent.
    window_ = it->second(appInfo_, parent_.data());
    return window_.data();
}

}  // namespace qv
