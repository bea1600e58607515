/*
 * Builds the SMS and DTMF action editors as extensions of the user-selection window, each putting
 * a text field above the inherited lists and registering a factory under its class name. Each
 * constructor builds its widgets, inserts them into the base layout, and only then calls TakeName,
 * which names and translates the window and restores its placement. The SMS editor's macro button
 * reaches the macro chooser through the window's binding and list, and writes the chosen macro
 * into the memo at the caret. The DTMF editor caps its memo's length whenever the memo's control
 * is fetched by name.
 */
#include "devices/qv6/gui/action_editors.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "core/gui/app_info.h"
#include "core/gui/form_translation.h"
#include "core/gui/qt_text.h"
#include "core/language.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/user_list_form.h"
#include "settings/gui/control_adapters.h"

namespace qv {
namespace {

constexpr int kEditorHeight = 440;

// The editor's own controls above the lists, below the label.
void InsertAboveLists(QWidget* window, int index, QLayoutItem* item) {
    // If the window has no layout, or its layout is not a box layout, the cast gives null and
    // nothing is inserted. Index 1 places the item directly after the layout's first item.
    auto* main = qobject_cast<QBoxLayout*>(window->layout());
    if (main) main->insertItem(index, item);
}

// Translated under the window's own name, with its own controls, and placed
// where that window was last. The language translates a window when its
// native window is made: made here, and that translation run now, so that
// it cannot come after the action has put its texts in (the caption, the
// label above the text).
void TakeName(QWidget* window, const char* name, VOrvAppInfoGui* appInfo) {
    window->setObjectName(QString::fromLatin1(name));
    // winId() forces the native window to exist now rather than at first show.
    window->winId();
    if (auto* language = dynamic_cast<VOrvLanguageGui*>(VOrvLanguage::ProcessInstance())) {
        // Delivers the language object's queued MetaCall events now, so translation already posted
        // for this window runs before the explicit TranslateForms call.
        QCoreApplication::sendPostedEvents(language, QEvent::MetaCall);
        language->TranslateForms(window);
    }
    if (appInfo) appInfo->LoadFormPlacement(window, false, false);
}

}  // namespace

// --- SMS --------------------------------------------------------------------

TFormQV6actSMS::TFormQV6actSMS(VOrvAppInfoGui* appInfo, QWidget* parent) : TFormQV6UserList(appInfo, parent) {
    // Keeps the base window's width and sets only the height.
    resize(width(), kEditorHeight);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setEnabled(false);
    BBtnMacro = new QPushButton(Czech("Vložit makro..."), this);
    BBtnMacro->setObjectName(QStringLiteral("BBtnMacro"));
    // Without this, the button can become the default while it has focus, and Enter would open the
    // macro chooser.
    BBtnMacro->setAutoDefault(false);
    BBtnMacro->setToolTip(Czech("Vložit makro na místo kurzoru"));
    auto* row = new QHBoxLayout;
    // Stretch factor 1 gives the memo all spare width; the button column keeps its natural width.
    row->addWidget(Memo1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(BBtnMacro);
    // The stretch holds the macro button at the top of its column.
    side->addStretch(1);
    row->addLayout(side);
    InsertAboveLists(this, 1, row);
    connect(BBtnMacro, &QPushButton::clicked, this, [this] { BBtnMacroClick(); });
    TakeName(this, "FormQV6actSMS", appInfo);
}

TControlPtr<ITextControl> TFormQV6actSMS::Text(const std::string& name) {
    // Only kMemo1 maps to this memo; every other name is resolved by the base window's controls.
    if (name == qv6ae::kMemo1) return MemoOf(Memo1);
    return TFormQV6UserList::Text(name);
}

void TFormQV6actSMS::FocusAvailable() { Memo1->setFocus(Qt::OtherFocusReason); }

void TFormQV6actSMS::BBtnMacroClick() {
    // Each link, from binding to list to windows to Macros, may be missing; any null ends the
    // click silently.
    const VQV6UserList2Form* binding = GetBinding();
    const TQV6Windows* windows = binding && binding->GetList() ? binding->GetList()->GetWindows() : nullptr;
    IChooser* macros = windows ? windows->Macros : nullptr;
    if (!macros) return;
    const int row = macros->Execute();
    // Execute returns -1 on cancel. The bounds check keeps a chooser row index from reaching past
    // QV6Macros.
    if (row < 0 || row >= static_cast<int>(QV6Macros.size())) return;
    const TQV6Macro& macro = QV6Macros[static_cast<std::size_t>(row)];
    QTextCursor cursor = Memo1->textCursor();
    // Clearing the selection makes the insert go at the caret instead of replacing selected text.
    cursor.clearSelection();
    // The caret is read before inserting, because insertText moves the cursor to the end of the
    // new text.
    const int caret = cursor.position();
    // The memo changes: the action validates it as any edit.
    cursor.insertText(QString::fromLatin1(macro.Text.data(), static_cast<int>(macro.Text.size())));
    const TMacroSelection selection = MacroSelection(caret, macro);
    // Selects the range MacroSelection derives from the old caret and the macro, so typing
    // overwrites that part of the inserted text.
    cursor.setPosition(selection.Start);
    cursor.setPosition(selection.Start + selection.Length, QTextCursor::KeepAnchor);
    Memo1->setTextCursor(cursor);
    Memo1->setFocus(Qt::OtherFocusReason);
}

// --- DTMF -------------------------------------------------------------------

TFormQV6actDTMF::TFormQV6actDTMF(VOrvAppInfoGui* appInfo, QWidget* parent) : TFormQV6UserList(appInfo, parent) {
    // 60 px shorter than the SMS editor: 440 − 60 = 380.
    resize(width(), kEditorHeight - 60);
    LabelMain->setText(Czech("Tóny"));
    LabelExplain = new QLabel(Czech("Povolené znaky: 0,1,2,3,4,5,6,7,8,9,A,B,C,D,*,#  ; pro pauzu použijte znak ,"), this);
    LabelExplain->setObjectName(QStringLiteral("LabelExplain"));
    LabelExplain->setWordWrap(true);
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setEnabled(false);
    // Two text lines plus 10 px of frame; with a line spacing of 16 that is 16 × 2 + 10 = 42 px.
    Memo2->setFixedHeight(QFontMetrics(Memo2->font()).lineSpacing() * 2 + 10);
    BBtnPlay = new QPushButton(Czech("Přehrát"), this);
    BBtnPlay->setObjectName(QStringLiteral("BBtnPlay"));
    BBtnPlay->setAutoDefault(false);
    BBtnPlay->setToolTip(Czech("Přehrát tóny tak, jak je zařízení vytočí"));
    // Until an action binds it.
    BBtnPlay->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(Memo2, 1);
    row->addWidget(BBtnPlay);
    auto* block = new QVBoxLayout;
    block->addWidget(LabelExplain);
    block->addLayout(row);
    InsertAboveLists(this, 1, block);
    TakeName(this, "FormQV6actDTMF", appInfo);
}

TControlPtr<ITextControl> TFormQV6actDTMF::Text(const std::string& name) {
    if (name != qv6ae::kMemo2) return TFormQV6UserList::Text(name);
    TControlPtr<ITextControl> memo = MemoOf(Memo2);
    // The limit is applied on every fetch of the memo's control, and only when the adapter is
    // non-null.
    if (memo) memo->SetMaxLength(qv6ae::kMaxEditorTones);
    return memo;
}

void TFormQV6actDTMF::FocusAvailable() { Memo2->setFocus(Qt::OtherFocusReason); }

void RegisterActionEditors(TQV6UserListWindows& host) {
    // The registered class names are the same constants each editor's ClassName() returns.
    host.Register(qv6ae::kSmsClass, [](VOrvAppInfoGui* info, QWidget* parent) { return new TFormQV6actSMS(info, parent); });
    host.Register(qv6ae::kDtmfClass,
                  [](VOrvAppInfoGui* info, QWidget* parent) { return new TFormQV6actDTMF(info, parent); });
}

}  // namespace qv
