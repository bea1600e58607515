/*
 * Builds the analogue-input dialog in code: a name line, three state names, three checks, two
 * transition groups each holding two messages and a level with its hysteresis, and OK and Cancel.
 * It shows one input at a time, a VOneAnaInputB or a VOneAnaInputW; ShowInput binds the new input
 * and Release unbinds the old one before another is shown or the window goes. DialogControls hands
 * out the controls grouped for the binding. An event filter on every child turns Enter into OK and
 * Escape into Cancel before the control sees the key. OK asks the settings to commit and closes;
 * Cancel restores the input's snapshot and hides.
 */
#include "settings/gui/ana_in_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

#include "core/gui/control_helpers.h"
#include "core/gui/qt_text.h"
#include "settings/analogue_inputs.h"
#include "settings/gui/control_adapters.h"
#include "settings/gui/list_window_parts.h"
#include "settings/gui/window_owner.h"

namespace qv {
namespace {

// The parent owns the widget, as with any Qt child; the object name is read as Latin-1.
template <typename T>
T* Named(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text) {
    QLabel* label = Named<QLabel>(parent, name);
    label->setText(Czech(text));
    return label;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* text) {
    QCheckBox* check = Named<QCheckBox>(parent, name);
    check->setText(Czech(text));
    return check;
}

// Tab moves the focus instead of typing a tab, and the height is fixed at 40 pixels.
QPlainTextEdit* MakeMemo(QWidget* parent, const char* name) {
    QPlainTextEdit* memo = Named<QPlainTextEdit>(parent, name);
    memo->setTabChangesFocus(true);
    memo->setFixedHeight(40);
    return memo;
}

// A user-list button: hidden until a shown input has that selection.
QToolButton* MakeUserListButton(QWidget* parent, const char* name) {
    QToolButton* button = Named<QToolButton>(parent, name);
    button->setText(QStringLiteral("..."));
    button->hide();
    return button;
}

// One transition group: the messages of the transition up and down, each
// with its send check and user-list button, then the level between the two
// states and its hysteresis. Names end in `up` ("LM") and `down` ("ML").
struct TTransition {
    QGroupBox* group;
    QLabel* msgUp;
    QCheckBox* sendUp;
    QToolButton* usersUp;
    QPlainTextEdit* memoUp;
    QLabel* msgDown;
    QCheckBox* sendDown;
    QToolButton* usersDown;
    QPlainTextEdit* memoDown;
    QLabel* level;
    QLineEdit* levelEdit;
    QLabel* hyst;
    QLineEdit* hystEdit;
};

// Object names are built from the two suffixes: up "LM" and down "ML" give "GroupLM", "memoLM",
// "memoML", "editLML" for the level and "editLMH" for the hysteresis.
TTransition MakeTransition(QWidget* window, const std::string& up, const std::string& down, const char* title,
                           const char* levelText, const char* hystText) {
    TTransition t{};
    t.group = Named<QGroupBox>(window, ("Group" + up).c_str());
    t.group->setTitle(Czech(title));
    QGroupBox* g = t.group;
    t.msgUp = MakeLabel(g, ("LabelMsg" + up).c_str(), "Zpráva o přechodu nahoru");
    t.msgDown = MakeLabel(g, ("LabelMsg" + down).c_str(), "Zpráva o přechodu dolů");
    t.sendUp = MakeCheck(g, ("checkEvent" + up).c_str(), "Posílat");
    t.sendDown = MakeCheck(g, ("checkEvent" + down).c_str(), "Posílat");
    t.memoUp = MakeMemo(g, ("memo" + up).c_str());
    t.memoDown = MakeMemo(g, ("memo" + down).c_str());
    t.usersUp = MakeUserListButton(g, ("BtnUList" + up).c_str());
    t.usersDown = MakeUserListButton(g, ("BtnUList" + down).c_str());
    t.level = MakeLabel(g, ("LabelLevel" + up).c_str(), levelText);
    t.hyst = MakeLabel(g, ("LabelHyst" + up).c_str(), hystText);
    t.levelEdit = Named<QLineEdit>(g, ("edit" + up + "L").c_str());
    t.hystEdit = Named<QLineEdit>(g, ("edit" + up + "H").c_str());

    // Rows 0 and 1 hold the upward message and rows 2 and 3 the downward one, each memo spanning
    // all three columns; rows 4 and 5 hold the level and the hysteresis, with their edits in
    // column 2.
    auto* grid = new QGridLayout(g);
    grid->addWidget(t.msgUp, 0, 0);
    grid->addWidget(t.sendUp, 0, 1);
    grid->addWidget(t.usersUp, 0, 2);
    grid->addWidget(t.memoUp, 1, 0, 1, 3);
    grid->addWidget(t.msgDown, 2, 0);
    grid->addWidget(t.sendDown, 2, 1);
    grid->addWidget(t.usersDown, 2, 2);
    grid->addWidget(t.memoDown, 3, 0, 1, 3);
    grid->addWidget(t.level, 4, 0, 1, 2);
    grid->addWidget(t.levelEdit, 4, 2);
    grid->addWidget(t.hyst, 5, 0, 1, 2);
    grid->addWidget(t.hystEdit, 5, 2);
    for (QLineEdit* edit : {t.levelEdit, t.hystEdit}) edit->setFixedWidth(64);
    return t;
}

}  // namespace

TFormAnaIn::TFormAnaIn(TListWindows* windows, QWidget* parent)
    // A dialog: kept over the window that opens it, not over every window
    // (a window opened later from that one comes over it).
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Windows(windows) {
    setObjectName(QStringLiteral("FormAnaIn"));
    LabelInputName = MakeLabel(this, "LabelInputName", "Jméno vstupu:");
    editName = Named<QLineEdit>(this, "editName");
    checkCpl = MakeCheck(this, "checkCpl", "Invertovat");
    checkSendSt = MakeCheck(this, "checkSendSt", "Uvádět stav");
    checkSendVa = MakeCheck(this, "checkSendVa", "Uvádět hodnotu");

    // The returned widgets are copied into the named members that the layout and DialogControls
    // use.
    const TTransition lm = MakeTransition(this, "LM", "ML", " Přechod nízká - střední ",
                                          "Úroveň mezi nízkým a středním stavem",
                                          "Hystereze mezi nízkým a středním stavem");
    GroupLM = lm.group;
    LabelMsgLM = lm.msgUp;
    checkEventLM = lm.sendUp;
    BtnUListLM = lm.usersUp;
    memoLM = lm.memoUp;
    LabelMsgML = lm.msgDown;
    checkEventML = lm.sendDown;
    BtnUListML = lm.usersDown;
    memoML = lm.memoDown;
    LabelLevelLM = lm.level;
    editLML = lm.levelEdit;
    LabelHystLM = lm.hyst;
    editLMH = lm.hystEdit;
    const TTransition mh = MakeTransition(this, "MH", "HM", " Přechod střední - vysoká",
                                          "Úroveň mezi středním a vysokým stavem",
                                          "Hystereze mezi středním a vysokým stavem");
    GroupMH = mh.group;
    LabelMsgMH = mh.msgUp;
    checkEventMH = mh.sendUp;
    BtnUListMH = mh.usersUp;
    memoMH = mh.memoUp;
    LabelMsgHM = mh.msgDown;
    checkEventHM = mh.sendDown;
    BtnUListHM = mh.usersDown;
    memoHM = mh.memoDown;
    LabelLevelMH = mh.level;
    editMHL = mh.levelEdit;
    LabelHystMH = mh.hyst;
    editMHH = mh.hystEdit;

    LabelStateL = MakeLabel(this, "LabelStateL", "Jméno nízkého stavu:");
    LabelStateM = MakeLabel(this, "LabelStateM", "Jméno středního stavu:");
    LabelStateH = MakeLabel(this, "LabelStateH", "Jméno vysokého stavu:");
    editStateL = Named<QLineEdit>(this, "editStateL");
    editStateM = Named<QLineEdit>(this, "editStateM");
    editStateH = Named<QLineEdit>(this, "editStateH");
    BtnOK = MakeNamedButton(this, "BtnOK", "OK");
    BtnCancel = MakeNamedButton(this, "BtnCancel", "Storno");

    auto* names = new QGridLayout;
    names->addWidget(LabelInputName, 0, 0);
    names->addWidget(editName, 0, 1);
    names->addWidget(LabelStateL, 1, 0);
    names->addWidget(editStateL, 1, 1);
    names->addWidget(LabelStateM, 2, 0);
    names->addWidget(editStateM, 2, 1);
    names->addWidget(LabelStateH, 3, 0);
    names->addWidget(editStateH, 3, 1);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* check : {checkCpl, checkSendSt, checkSendVa}) checks->addWidget(check);
    auto* groups = new QHBoxLayout;
    groups->addWidget(GroupLM);
    groups->addWidget(GroupMH);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(names);
    all->addLayout(checks);
    all->addLayout(groups, 1);
    all->addLayout(buttons);

    // The window cannot be resized; its size follows its texts, so that
    // none is cut in any language.
    all->setSizeConstraint(QLayout::SetFixedSize);
    connect(BtnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    // Covers every child created so far; ShowInput installs the filter again after each binding.
    WatchKeys();
    FitFormToWorkArea(this);
}

// The input is released while the controls still exist. The list's pointer to this window is
// cleared only when it names this window.
TFormAnaIn::~TFormAnaIn() {
    Release();
    if (Windows && Windows->FormAnaIn == this) Windows->FormAnaIn = nullptr;
    // The controls go after this part of the window: they call it no more.
    for (QObject* control : children()) control->disconnect(this);
    for (QWidget* control : findChildren<QWidget*>()) control->removeEventFilter(this);
}

// ShowInputB and ShowInputW each set only one of the two, so this gives the single shown input, or
// null.
VOneAnaInput* TFormAnaIn::Shown() const {
    if (ShownB) return ShownB;
    return ShownW;
}

// The same pointer as Shown, typed for comparing identity only.
const void* TFormAnaIn::ShownInput() const {
    if (ShownB) return ShownB;
    return ShownW;
}

void TFormAnaIn::ShowInputB(VOneAnaInputB* input) { ShowInput(input, nullptr); }

void TFormAnaIn::ShowInputW(VOneAnaInputW* input) { ShowInput(nullptr, input); }

// Both null releases the input without showing the window. The same input again only brings the
// window forward, without unbinding and binding again.
void TFormAnaIn::ShowInput(VOneAnaInputB* b, VOneAnaInputW* w) {
    if (!b && !w) {
        Release();
        return;
    }
    if (b != ShownB || w != ShownW) {
        Release();
        ShownB = b;
        ShownW = w;
        Shown()->BindDialog(*this);
        WatchKeys();
    }
    ShowOver(this, OpenerWindow());
}

void TFormAnaIn::Release() {
    VOneAnaInput* input = Shown();
    // Cleared first: what the unbinding sets off finds no input here.
    ShownB = nullptr;
    ShownW = nullptr;
    if (input) input->UnbindDialog(*this);
}

// Releases only when the shown input belongs to the given settings top; an input from another top
// stays bound.
void TFormAnaIn::ReleaseSettingsOf(const VSettingTop* top) {
    if (const VOneAnaInput* input = Shown(); input && input->SettingsTop() == top) Release();
}

void TFormAnaIn::SetCaption(const std::string& caption) { setWindowTitle(ToQString(caption)); }

// Messages, Sends and UserLists share one order: up and down of the lower transition, then up and
// down of the upper, so index i names the same transition in each. Levels holds the level and then
// the hysteresis of the lower transition, then of the upper.
TAnaInControls TFormAnaIn::DialogControls() {
    TAnaInControls c;
    c.Name = EditOf(editName);
    c.States = {EditOf(editStateL), EditOf(editStateM), EditOf(editStateH)};
    c.Messages = {MemoOf(memoLM), MemoOf(memoML), MemoOf(memoMH), MemoOf(memoHM)};
    c.Levels = {EditOf(editLML), EditOf(editLMH), EditOf(editMHL), EditOf(editMHH)};
    c.Swap = CheckOf(checkCpl);
    c.MentionState = CheckOf(checkSendSt);
    c.MentionValue = CheckOf(checkSendVa);
    c.Sends = {CheckOf(checkEventLM), CheckOf(checkEventML), CheckOf(checkEventMH), CheckOf(checkEventHM)};
    c.UserLists = {ButtonOf(BtnUListLM), ButtonOf(BtnUListML), ButtonOf(BtnUListMH), ButtonOf(BtnUListHM)};
    return c;
}

void TFormAnaIn::WatchKeys() {
    // Installing again moves the window's filter ahead of those the
    // bindings' adapters installed since.
    for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
}

// Return and Enter act as OK and Escape as Cancel; the key is accepted and reported as handled,
// and any other key is passed on.
bool TFormAnaIn::WindowKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        OkClick();
        return true;
    case Qt::Key_Escape:
        event->accept();
        CancelClick();
        return true;
    default:
        return false;
    }
}

bool TFormAnaIn::eventFilter(QObject* watched, QEvent* event) {
    // As a filter, this sees a child's key press before the child does, so Return in a message
    // memo finishes the dialog instead of starting a new line.
    if (event->type() == QEvent::KeyPress && WindowKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

// Handles keys that reach the window itself because no child took them.
void TFormAnaIn::keyPressEvent(QKeyEvent* event) {
    if (!WindowKey(event)) QWidget::keyPressEvent(event);
}

void TFormAnaIn::OkClick() {
    // What the focused control holds is committed as when the focus leaves
    // it; the window then goes and releases the input.
    if (const VOneAnaInput* input = Shown()) {
        if (VSettingTop* top = input->SettingsTop()) top->RequestCommit();
    }
    close();
}

void TFormAnaIn::CancelClick() {
    // The snapshot is restored before Release clears the shown input. hide raises no close event,
    // so Release is called here directly.
    if (VOneAnaInput* input = Shown()) input->RestoreSnapshot(*this);
    Release();
    hide();
}

void TFormAnaIn::closeEvent(QCloseEvent* event) {
    // A close from the title bar releases the input too, and so does the close in OkClick.
    Release();
    QWidget::closeEvent(event);
}

}  // namespace qv
