/*
 * Builds the non-modal action list window and the modal chooser dialogs used to pick a new
 * action's kind or an SMS macro. The list window exposes its child widgets by object name through
 * text, check, tree and button adapters, so a binding drives it without knowing the widgets. OK
 * only closes the window. Storno first calls CancelClick and then closes, and every close runs
 * FormClose from closeEvent, while the destructor calls FormDestroy and then saves the placement.
 * A chooser holds rows of key and default text, refills their labels from the "EEPROM" language
 * section when built and on each show, and Execute runs it modally, returning the chosen row index
 * or -1.
 */
#include "devices/qv6/gui/action_list_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/gui/app_info.h"
#include "core/gui/control_helpers.h"
#include "core/gui/form_translation.h"
#include "core/gui/qt_text.h"
#include "core/language.h"
#include "core/text_source.h"
#include "devices/qv6/gui/qv6_glyphs.h"
#include "settings/gui/control_adapters.h"
#include "settings/gui/list_window_parts.h"
#include "settings/gui/tree_control.h"
#include "settings/gui/window_owner.h"

namespace qv {
namespace {

constexpr int kListWidth = 430, kListHeight = 300;
constexpr int kChooserWidth = 260, kChooserHeight = 220;

// Works for labels, check boxes and buttons. The object name set here is what the Text, Check and
// Button lookups later find.
template <typename TButton>
TButton* Named(QWidget* parent, const char* name, const char* caption) {
    auto* button = new TButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(Czech(caption));
    return button;
}

// Configured as a flat, header-less list whose clicks select whole rows.
QTreeView* ListTree(QWidget* parent, const char* name) {
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setHeaderHidden(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setAllColumnsShowFocus(true);
    return tree;
}

}  // namespace

// --- the action list window -------------------------------------------------

TFormActionList::TFormActionList(VOrvAppInfoGui* appInfo, QWidget* parent)
    : QWidget(parent, kListWindowFlags), appInfo_(appInfo) {
    setObjectName(QStringLiteral("FormActionList"));
    setWindowTitle(Czech("Seznam akcí"));
    setMinimumSize(340, 220);
    resize(kListWidth, kListHeight);

    LabelMain = Named<QLabel>(this, "LabelMain", "Seznam akcí");
    QFont bold = LabelMain->font();
    bold.setBold(true);
    LabelMain->setFont(bold);
    LabelMain->setAlignment(Qt::AlignCenter);
    CheckEnabled = Named<QCheckBox>(this, "CheckEnabled", "Provádět tento seznam");
    VSTActions = ListTree(this, "VSTActions");
    VSTActions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A single column with an empty header text.
    SetTreeColumns(VSTActions, {QString()});
    BtnAdd = Named<QPushButton>(this, "BtnAdd", "Přidat...");
    BtnAdd->setToolTip(Czech("Přidat novou akci"));
    BtnRem = Named<QPushButton>(this, "BtnRem", "Odebrat");
    BtnRem->setToolTip(Czech("Odebrat vybrané akce"));
    BBtnDetails = Named<QPushButton>(this, "BBtnDetails", "Upravit");
    BBtnDetails->setEnabled(false);
    BBtnMoveUp = Named<QToolButton>(this, "BBtnMoveUp", "");
    BBtnMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    BBtnMoveUp->setToolTip(Czech("Posunout vybrané akce nahoru"));
    BBtnMoveDown = Named<QToolButton>(this, "BBtnMoveDown", "");
    BBtnMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    BBtnMoveDown->setToolTip(Czech("Posunout vybrané akce dolů"));
    // A list's binding enables them by the selection.
    BBtnMoveUp->setEnabled(false);
    BBtnMoveDown->setEnabled(false);
    BtnOk = Named<QPushButton>(this, "BtnOk", "OK");
    BtnOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // As the default button, OK is what Enter activates.
    BtnOk->setDefault(true);
    BtnCancel = Named<QPushButton>(this, "BtnCancel", "Storno");
    BtnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    auto* moves = new QHBoxLayout;
    moves->addWidget(BBtnMoveUp);
    moves->addWidget(BBtnMoveDown);
    moves->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addWidget(BtnAdd);
    side->addWidget(BtnRem);
    side->addWidget(BBtnDetails);
    side->addLayout(moves);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(VSTActions, 1);
    middle->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 6, 8, 8);
    main->addWidget(LabelMain);
    main->addWidget(CheckEnabled);
    main->addLayout(middle, 1);
    main->addLayout(bottom);

    // OK does no work of its own; whatever must happen on closing runs in closeEvent.
    connect(BtnOk, &QPushButton::clicked, this, [this] { close(); });
    // CancelClick runs before close(), so it takes effect before closeEvent calls FormClose.
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        CancelClick();
        close();
    });
    if (appInfo_) appInfo_->LoadFormPlacement(this, false, false);
}

TFormActionList::~TFormActionList() {
    // FormDestroy runs before the placement is saved, while the widgets still exist.
    FormDestroy();
    if (appInfo_) appInfo_->SaveFormPlacement(this);
}

TControlPtr<ITextControl> TFormActionList::Text(const std::string& name) {
    // findChild searches all descendants by object name; a name with no label of that name hands a
    // null pointer to the adapter.
    return LabelOf(findChild<QLabel*>(ToQString(name)));
}

TControlPtr<ICheckControl> TFormActionList::Check(const std::string& name) {
    return CheckOf(findChild<QCheckBox*>(ToQString(name)));
}

TControlPtr<ITreeControl> TFormActionList::Tree(const std::string& name) {
    return TreeOf(findChild<QTreeView*>(ToQString(name)));
}

TControlPtr<IButtonControl> TFormActionList::Button(const std::string& name) {
    // QAbstractButton matches both the push buttons and the tool buttons for moving rows.
    return ButtonOf(findChild<QAbstractButton*>(ToQString(name)), QV6Glyphs());
}

void TFormActionList::SetTitle(const std::string& title) { LabelMain->setText(ToQString(title)); }

void TFormActionList::Show() {
    // Over the window whose button opened it (the frame's, or the levels
    // window's); without a place of its own, in its middle.
    QWidget* opener = OpenerWindow();
    // Only the first show of a hidden window decides its position, and it is centred over the
    // opener only when no placement is stored. Later shows keep wherever the user left it.
    if (!placed_ && !isVisible()) {
        placed_ = true;
        if (!appInfo_ || !appInfo_->HasStoredPlacement(this)) CenterFormOver(this, opener);
    }
    ShowOver(this, opener);
}

void TFormActionList::Hide() { hide(); }

void TFormActionList::closeEvent(QCloseEvent* event) {
    // Each way of closing goes through here: OK, Storno, Escape or the title bar.
    FormClose();
    QWidget::closeEvent(event);
}

void TFormActionList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        // Clicking Storno instead of closing directly means Escape also calls CancelClick first.
        BtnCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- the choosers -----------------------------------------------------------

TFormChooser::TFormChooser(const char* name, const char* caption, std::vector<TRow> rows, QWidget* parent)
    : QDialog(parent), rows_(std::move(rows)) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(Czech(caption));
    resize(kChooserWidth, kChooserHeight);
    VirtualStringTree1 = new QTreeWidget(this);
    VirtualStringTree1->setObjectName(QStringLiteral("VirtualStringTree1"));
    VirtualStringTree1->setRootIsDecorated(false);
    VirtualStringTree1->setHeaderHidden(true);
    VirtualStringTree1->setSelectionMode(QAbstractItemView::SingleSelection);
    // One empty item per row, in the order of rows_. FillRows relies on item i matching rows_[i].
    for (std::size_t i = 0; i < rows_.size(); ++i) new QTreeWidgetItem(VirtualStringTree1);
    BtnOk = Named<QPushButton>(this, "BtnOk", "OK");
    BtnOk->setDefault(true);
    BtnOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BtnCancel = Named<QPushButton>(this, "BtnCancel", "Storno");
    BtnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Keeps Cancel from taking over Enter while it has focus.
    BtnCancel->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(VirtualStringTree1, 1);
    main->addLayout(bottom);

    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(VirtualStringTree1, &QTreeWidget::currentItemChanged, this, [this] { FocusChanged(); });
    connect(VirtualStringTree1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A double click accepts with the clicked row already current, so Execute returns its
        // index.
        if (item) accept();
    });
    FillRows();
    // Runs once at construction, so OK starts disabled while no row is current.
    FocusChanged();
}

void TFormChooser::showEvent(QShowEvent* event) {
    // In the language of the moment.
    FillRows();
    QDialog::showEvent(event);
}

void TFormChooser::FillRows() {
    const VOrvLanguage* language = VOrvLanguage::ProcessInstance();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::string def = BuiltInText(rows_[i].Default);
        // Without a language instance, or when the key has no text, the built-in default is shown.
        const std::string text = language ? language->GetText("EEPROM", rows_[i].Key, def) : def;
        VirtualStringTree1->topLevelItem(static_cast<int>(i))->setText(0, ToQString(text));
    }
}

void TFormChooser::FocusChanged() { BtnOk->setEnabled(VirtualStringTree1->currentItem() != nullptr); }

int TFormChooser::Execute() {
    // Preselects the first row so OK is enabled at once. An empty chooser stays without a current
    // row and keeps OK disabled.
    if (!VirtualStringTree1->currentItem() && VirtualStringTree1->topLevelItemCount() > 0)
        VirtualStringTree1->setCurrentItem(VirtualStringTree1->topLevelItem(0));
    VirtualStringTree1->setFocus();
    WidenToTitle(this);
    // Over the window that asks, in its middle.
    if (QWidget* opener = OpenerWindow()) {
        StandOver(this, opener);
        CenterFormOver(this, opener);
    }
    // Cancel, Escape or closing the dialog all give -1, whichever row was current.
    if (exec() != QDialog::Accepted) return -1;
    QTreeWidgetItem* focused = VirtualStringTree1->currentItem();
    return focused ? VirtualStringTree1->indexOfTopLevelItem(focused) : -1;
}

// Row 0 is the SMS action and row 1 the DTMF call, so callers read Execute's result by this order.
TFormChooseActionKind::TFormChooseActionKind(QWidget* parent)
    : TFormChooser("FormChooseActionKind", "Nová akce",
                   {{"ActionSMSkind", U"Standardní SMS"}, {"ActionDTMFkind", U"DTMF (tónové) volání"}}, parent) {}

namespace {

// Rows follow QV6Macros in order, each keyed "Macro_" plus the macro's key. A returned index
// therefore indexes QV6Macros directly, as BBtnMacroClick does.
std::vector<TFormChooser::TRow> MacroRows() {
    std::vector<TFormChooser::TRow> rows;
    for (const TQV6Macro& macro : QV6Macros)
        rows.push_back({"Macro_" + std::string(macro.Key), std::u32string(macro.Label)});
    return rows;
}

}  // namespace

TFormChooseMacro::TFormChooseMacro(QWidget* parent)
    : TFormChooser("FormChooseMacro", "Vložit makro", MacroRows(), parent) {}

}  // namespace qv
