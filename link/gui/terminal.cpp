/*
 * Implements a terminal component. Its window has a read-only output view, a text line and a
 * mirrored hex line for sending, four buttons and two timing fields. Incoming data goes through
 * text_, which turns it into coloured runs. The runs are collected in pending_ and written to the
 * view at most about once per flush interval, or at once when the backlog grows large; old lines
 * are trimmed and the user's selection and scroll position are kept. The window either floats or
 * is docked as a tab page: docking reparents the form into a page widget, and undocking returns it
 * to the owner as a window. The form may be destroyed on its own, and then FormGone clears every
 * control pointer; most methods return early while form_ is null. While loading_ is set,
 * visibility and docking are only recorded, and Loaded() applies them.
 */
#include "link/gui/terminal.h"

#include "core/gui/control_helpers.h"
#include "core/gui/forms.h"
#include "core/gui/qt_text.h"
#include "core/hex_text.h"
#include "platform/clock.h"
#include "platform/wall_clock.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

// The window: it tells its component when it closes and when it goes, and
// lays out its controls as its size changes.
class TTerminalForm final : public QWidget {
public:
    // terminal_ is a QPointer, so the form stops calling back once the component is destroyed.
    TTerminalForm(VOrvTerminal* terminal, QWidget* owner) : QWidget(owner, Qt::Window), terminal_(terminal) {}
    ~TTerminalForm() override {
        // Before the controls go: the component must not reach them any more.
        if (terminal_) terminal_->FormGone();
    }

protected:
    // FormClosing decides by the close action whether the window really closes; false keeps it
    // open, docked again or minimized.
    void closeEvent(QCloseEvent* event) override {
        if (terminal_ && !terminal_->FormClosing())
            event->ignore();
        else
            event->accept();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The controls are placed by hand rather than by a layout, so every resize must run
        // LayOutControls again.
        if (terminal_) terminal_->LayOutControls();
    }

private:
    QPointer<VOrvTerminal> terminal_;
};

namespace {

// Places at 96 dots per inch in a window of 400 x 450 pixels; controls below
// the output keep their distance from the window's bottom edge.
constexpr int kDesignWidth = 400;
constexpr int kDesignHeight = 450;
constexpr int kLineHeight = 21;
constexpr int kLineTop = 358;  // the hex line's place, or the text line's without it
// The buttons' columns start here, each at least this wide.
constexpr int kButtonsLeft = 96;
constexpr int kButtonWidth = 75;


// The control's place with its bottom edge kept at the same distance from
// the window's bottom edge.
QRect FromBottom(int left, int top, int width, int height, int windowHeight) {
    // Example: a control designed at top 388 in the 450-high design sits 62 pixels above the
    // bottom, so in a window 600 high its top goes to 538.
    return QRect(left, windowHeight - (kDesignHeight - top), width, height);
}

bool IsPlainKey(const QKeyEvent* key) {
    // The keypad modifier is masked out, so Enter on the numeric keypad counts as a plain key.
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

VOrvTerminal::VOrvTerminal(QWidget* Owner, const std::string& Name) : QObject(Owner), owner_(Owner) {
    setObjectName(ToQString(Name));
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, [this] { FlushOutput(); });
    // Sets the last output time 2000 ms before now; Loaded() sets it the same way again once
    // loading is over.
    text_.SetLastOutputTime(GetTickCount() - 2000);
    BuildForm(Owner);
    NameControls();
}

VOrvTerminal::~VOrvTerminal() {
    // delete on a null pointer does nothing, so either object may already be gone by now.
    delete form_.data();  // forgets its controls first
    delete page_.data();  // leaves its page control
}

void VOrvTerminal::BuildForm(QWidget* owner) {
    // Parented to the owner, the form is deleted with the owner if the component has not deleted
    // it first.
    auto* form = new TTerminalForm(this, owner);
    form_ = form;
    form->setWindowTitle(Czech("Terminál"));
    // formLeft_ and formTop_ still hold their initial values here; Loaded() moves and resizes a
    // floating form to the loaded values.
    form->move(formLeft_, formTop_);
    form->resize(kDesignWidth, kDesignHeight);
    form->setAttribute(Qt::WA_AlwaysShowToolTips);
    // Docked, it is translated in its own section like a floating form.
    form->setProperty(kDockableFormProperty, true);

    output_ = new QPlainTextEdit(form);
    output_->setReadOnly(true);
    output_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    output_->setLineWrapMode(QPlainTextEdit::NoWrap);
    output_->setUndoRedoEnabled(false);  // a log view: nothing to undo, nothing to keep
    QFont plain;  // the window's font, laid out without shaping: most of the time goes there
    plain.setStyleStrategy(QFont::PreferNoShaping);
    output_->setFont(plain);
    output_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    output_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    textLine_ = new QLineEdit(form);
    hexLine_ = new QLineEdit(form);
    // Starts hidden; LayOutSendLines shows it while showHexEdit_ is set.
    hexLine_->hide();
    modeGroup_ = new QGroupBox(Czech("Režim"), form);
    modeGroup_->hide();  // no mode items in this system
    auto button = [form](const char* text, const char* hint) {
        auto* b = new QPushButton(Czech(text), form);
        b->setToolTip(Czech(hint));
        b->setAutoDefault(false);
        return b;
    };
    sendButton_ = button("Odeslat", "Odeslat s odřádkováním");
    directButton_ = button("Přímo", "Odeslat bez odřádkování");
    clearButton_ = button("Vymazat", "Vymazat historii");
    undockButton_ = button("Uvolnit okno", "Uvolnit okno terminálu");
    // The timing fields hold no text of their own: each shows once it has
    // a time to show.
    auto timing = [form] {
        auto* e = new QLineEdit(form);
        e->setReadOnly(true);
        e->hide();
        return e;
    };
    inTime_ = timing();
    outTime_ = timing();

    connect(sendButton_, &QPushButton::clicked, this, [this] { SendWithTerminator(); });
    connect(directButton_, &QPushButton::clicked, this, [this] { SendDirect(); });
    connect(clearButton_, &QPushButton::clicked, this, [this] { ClearTerminal(); });
    connect(undockButton_, &QPushButton::clicked, this, [this] { SetDocked(false); });
    connect(textLine_, &QLineEdit::textChanged, this, [this] { TextLineChanged(); });
    connect(hexLine_, &QLineEdit::textChanged, this, [this] { HexLineChanged(); });

    // The form's events (move, resize, show, activation) and every control's key presses go
    // through eventFilter.
    form->installEventFilter(this);
    for (QWidget* control : {static_cast<QWidget*>(output_), static_cast<QWidget*>(textLine_),
                             static_cast<QWidget*>(hexLine_), static_cast<QWidget*>(modeGroup_),
                             static_cast<QWidget*>(sendButton_), static_cast<QWidget*>(directButton_),
                             static_cast<QWidget*>(clearButton_), static_cast<QWidget*>(undockButton_),
                             static_cast<QWidget*>(inTime_), static_cast<QWidget*>(outTime_)})
        control->installEventFilter(this);
    // The viewport gets its own filter, and eventFilter treats it like the output view itself.
    output_->viewport()->installEventFilter(this);

    LayOutSendLines();
    // Undocking is possible only from a page, so the button starts disabled; ApplyDocking enables
    // it once a page exists.
    undockButton_->setEnabled(false);
}

std::string VOrvTerminal::Name() const { return FromQString(objectName()); }

void VOrvTerminal::SetName(const std::string& Name) {
    setObjectName(ToQString(Name));
    NameControls();
}

void VOrvTerminal::NameControls() {
    // Every control name is derived from the component's name, so renaming renames them all; once
    // the form has gone there is nothing to name.
    if (!form_) return;
    const QString n = objectName();
    form_->setObjectName(n + "_Form");
    output_->setObjectName(n + "_RichEdit");
    textLine_->setObjectName(n + "_ManualLine");
    hexLine_->setObjectName(n + "_HexManualLine");
    modeGroup_->setObjectName(n + "_RGroupMode");
    sendButton_->setObjectName(n + "_SendLinebutton");
    directButton_->setObjectName(n + "_BtnDirect");
    clearButton_->setObjectName(n + "_Clear");
    undockButton_->setObjectName(n + "_BtnUndock");
    inTime_->setObjectName(n + "_DebugInTime");
    outTime_->setObjectName(n + "_DebugOutTime");
    if (page_) page_->setObjectName(n + "_Page");
}

QWidget* VOrvTerminal::Form() const { return form_; }

// A null Object never counts as the form, even when the form is gone and form_ is null too.
bool VOrvTerminal::IsTerminalForm(const QObject* Object) const { return Object && Object == form_; }

// Called from the form's destructor. The controls are its children and go with it, so every
// pointer is cleared here and later calls find form_ null.
void VOrvTerminal::FormGone() {
    form_ = nullptr;
    output_ = nullptr;
    textLine_ = hexLine_ = inTime_ = outTime_ = nullptr;
    modeGroup_ = nullptr;
    sendButton_ = directButton_ = clearButton_ = undockButton_ = nullptr;
}

// ------------------------------------------------------------------ layout

void VOrvTerminal::LayOutControls() {
    if (!form_) return;
    const int w = form_->width();
    const int h = form_->height();
    // The send line keeps its distance from the bottom edge: in a window 600 high its top is 600 -
    // 92 = 508.
    const int lineTop = h - (kDesignHeight - kLineTop);
    hexLine_->setGeometry(2, lineTop, w - 4, kLineHeight);
    // With the hex line shown, the text line moves one line height plus 2 pixels above it; the
    // output view takes everything above the text line.
    const int textTop = showHexEdit_ ? lineTop - 2 - kLineHeight : lineTop;
    textLine_->setGeometry(2, textTop, w - 4, kLineHeight);
    output_->setGeometry(0, 0, w - 2, std::max(0, textTop - 2));
    modeGroup_->setGeometry(FromBottom(8, 381, 81, 61, h));
    // Captions are measured: each column of buttons is as wide as its
    // widest caption (75 at the least) and what stands right of it moves on.
    const int first = std::max({kButtonWidth, sendButton_->sizeHint().width(), clearButton_->sizeHint().width()});
    const int second = std::max({kButtonWidth, directButton_->sizeHint().width(), undockButton_->sizeHint().width()});
    const int secondLeft = kButtonsLeft + first + 5;
    const int fieldsLeft = secondLeft + second + 7;
    sendButton_->setGeometry(FromBottom(kButtonsLeft, 388, first, 25, h));
    directButton_->setGeometry(FromBottom(secondLeft, 388, second, 25, h));
    clearButton_->setGeometry(FromBottom(kButtonsLeft, 420, first, 25, h));
    undockButton_->setGeometry(FromBottom(secondLeft, 420, second, 25, h));
    // The timing fields (numbers) take what is left up to the window's edge.
    const int fieldsWidth = std::clamp(w - 2 - fieldsLeft, 0, 140);
    inTime_->setGeometry(FromBottom(fieldsLeft, 389, fieldsWidth, 21, h));
    outTime_->setGeometry(FromBottom(fieldsLeft, 421, fieldsWidth, 21, h));
}

void VOrvTerminal::LayOutSendLines() {
    if (!form_) return;
    hexLine_->setVisible(showHexEdit_);
    LayOutControls();
}

void VOrvTerminal::SetShowHexEdit(bool Value) {
    showHexEdit_ = Value;
    LayOutSendLines();
}

// ------------------------------------------------------------ properties

void VOrvTerminal::SetCaption(const std::string& Value) {
    caption_ = Value;
    if (!form_) return;
    form_->setWindowTitle(ToQString(Value));
    // Docked, the tab's text follows the caption as well.
    if (page_ && pageControl_) pageControl_->setTabText(pageControl_->indexOf(page_), ToQString(Value));
}

void VOrvTerminal::SetDebugWindowsVisible(bool Value) {
    debugWindowsVisible_ = Value;
    if (!form_) return;
    // A timing field stays hidden while it is empty, even with the debug windows on; AddData fills
    // it and shows it.
    for (QLineEdit* field : {inTime_, outTime_}) field->setVisible(Value && !field->text().isEmpty());
}

// Floating means a form exists and is not inside a page.
bool VOrvTerminal::Floating() const { return form_ && !page_; }

bool VOrvTerminal::Docked() const { return docked_; }

void VOrvTerminal::SetDocked(bool Value) {
    docked_ = Value;
    ApplyDocking();
}

void VOrvTerminal::SetParentPageControl(QTabWidget* Value) {
    if (Value == pageControl_) return;
    pageControl_ = Value;
    ApplyDocking();
}

void VOrvTerminal::SetVisible(bool Value) {
    visible_ = Value;
    // While loading, visibility is only recorded; Loaded applies it through ApplyDocking, which
    // ends with ApplyVisible.
    if (!loading_) ApplyVisible();
}

void VOrvTerminal::ApplyVisible() {
    if (!form_) return;
    if (page_) {
        // Docked, visibility belongs to the tab, and the form itself is always shown inside its
        // page.
        if (pageControl_) pageControl_->setTabVisible(pageControl_->indexOf(page_), visible_);
        form_->show();
    } else {
        form_->setVisible(visible_);
    }
}

// Docked or without a form, these report the stored values, which are the last floating geometry
// noted.
int VOrvTerminal::FormLeft() const { return Floating() ? form_->x() : formLeft_; }
int VOrvTerminal::FormTop() const { return Floating() ? form_->y() : formTop_; }
int VOrvTerminal::FormWidth() const { return Floating() ? form_->width() : formWidth_; }
int VOrvTerminal::FormHeight() const { return Floating() ? form_->height() : formHeight_; }

void VOrvTerminal::SetFormLeft(int Value) {
    formLeft_ = Value;
    // The other coordinate is taken from the live window, so only this one changes.
    if (Floating() && !loading_) form_->move(formLeft_, FormTop());
}

void VOrvTerminal::SetFormTop(int Value) {
    formTop_ = Value;
    if (Floating() && !loading_) form_->move(FormLeft(), formTop_);
}

void VOrvTerminal::SetFormWidth(int Value) {
    formWidth_ = Value;
    if (Floating() && !loading_) form_->resize(formWidth_, FormHeight());
}

void VOrvTerminal::SetFormHeight(int Value) {
    formHeight_ = Value;
    if (Floating() && !loading_) form_->resize(FormWidth(), formHeight_);
}

// Runs on every move and resize of the form and before docking, so the stored geometry is what
// undocking restores.
void VOrvTerminal::NoteFloatingGeometry() {
    if (!Floating()) return;
    formLeft_ = form_->x();
    formTop_ = form_->y();
    formWidth_ = form_->width();
    formHeight_ = form_->height();
}

void VOrvTerminal::SetMaxLines(int Value) {
    // A zero or negative limit is ignored and the previous one stays.
    if (Value > 0) maxLines_ = Value;
}

void VOrvTerminal::SetMaxChars(int Value) {
    if (Value > 0) maxChars_ = Value;
}

void VOrvTerminal::SetLogFileName(const std::string& Value) {
    if (Value == logFileName_) return;
    logFileName_ = Value;
    log_.Open(Value);  // closes the previous file; an empty name opens none
}

// ------------------------------------------------------------- docking

void VOrvTerminal::ApplyDocking() {
    if (!form_ || loading_) return;
    if (pageControl_ && docked_) {
        // The page is added to the page control when there is no page yet, when the page has lost
        // its parent, or when it is not in this page control (for example after
        // SetParentPageControl changed it).
        if (!page_ || page_->parentWidget() == nullptr ||
            pageControl_->indexOf(page_) < 0) {
            NoteFloatingGeometry();
            // The window state is reset before reparenting, so a minimized or maximized state does
            // not carry over into the page.
            form_->setWindowState(Qt::WindowNoState);
            if (!page_) {
                page_ = new QWidget;
                // Named: translation passes over what has no name, and what it holds.
                page_->setObjectName(objectName() + "_Page");
                auto* layout = new QVBoxLayout(page_);
                layout->setContentsMargins(0, 0, 0, 0);
                // Reparenting with Qt::Widget turns the top-level window into a child that fills
                // the page.
                form_->setParent(page_, Qt::Widget);
                layout->addWidget(form_);
            }
            pageControl_->addTab(page_, ToQString(caption_));
            pageControl_->setCurrentWidget(page_);
        }
    } else if (page_) {
        // The form must become a window of the owner again before the page is deleted; otherwise
        // the page would delete the form along with itself.
        form_->setParent(owner_, Qt::Window);
        delete page_.data();  // leaves its page control
        // Restores the floating geometry noted when the form was docked.
        form_->move(formLeft_, formTop_);
        form_->resize(formWidth_, formHeight_);
    }
    undockButton_->setEnabled(page_ != nullptr);
    ApplyVisible();
}

bool VOrvTerminal::FormClosing() {
    if (page_) return true;  // a docked window closes with its page
    switch (TermCloseAction) {
    case trmcaDock:
        SetDocked(true);
        return false;
    case trmcaHide:
        // Hide: only the flag is cleared, and the accepted close hides the window.
        visible_ = false;
        return true;
    case trmcaFree:
        // Free: the form is deleted after the close event returns, and its destructor clears the
        // controls through FormGone.
        form_->deleteLater();
        return true;
    case trmcaMinimize:
        form_->showMinimized();
        return false;
    }
    // Any other value lets the window close.
    return true;
}

void VOrvTerminal::Loaded() {
    loading_ = false;
    text_.SetLastOutputTime(GetTickCount() - 2000);
    if (!form_) return;
    if (Floating()) {
        form_->move(formLeft_, formTop_);
        form_->resize(formWidth_, formHeight_);
    }
    ApplyDocking();
    SetDebugWindowsVisible(debugWindowsVisible_);
    LayOutSendLines();
    // Only a floating window is fitted to the work area; docked, it takes the page's size.
    if (Floating()) FitFormToWorkArea(form_);
    if (owner_) form_->setFont(owner_->font());
}

// -------------------------------------------------------------- output

const QTextCharFormat& VOrvTerminal::Format(TColor Color) {
    // Formats are cached per colour so that each run does not build a new QTextCharFormat; the map
    // holds one entry for each distinct colour used.
    auto it = formats_.find(Color);
    if (it == formats_.end()) {
        QTextCharFormat format;
        format.setForeground(ToQColor(Color));
        it = formats_.emplace(Color, format).first;
    }
    return it->second;
}

void VOrvTerminal::AddData(const void* Data, int Count, int LineType) {
    if (!Data || Count <= 0) return;
    AddData(std::string_view(static_cast<const char*>(Data), static_cast<std::size_t>(Count)), LineType);
}

void VOrvTerminal::AddData(std::string_view Data, int LineType) {
    // With IgnoreAddChars set or the form gone, nothing reaches text_, the log or the timing
    // fields.
    if (Data.empty() || IgnoreAddChars || !form_) return;
    const std::uint32_t now = GetTickCount();
    // The time of day is read only when times are shown; otherwise 0 is passed.
    const TDateTime timeOfDay = text_.ShowOptions & votsoShowTimes ? LocalNow() : 0;
    // LastLineLength tells text_ how long the current line already is, counting the text still
    // pending.
    const TTermOutput out = text_.AddData(Data, LineType, LastLineLength(), now, timeOfDay);
    for (const auto& run : out.Runs) Pend(run.Text, run.Color);
    if (log_.IsOpen()) {
        std::string bytes;
        for (const auto& run : out.Runs)
            for (char c : run.Text) {
                // In the log every '\n' of the runs becomes CR LF.
                if (c == '\n')
                    bytes += "\r\n";
                else
                    bytes += c;
            }
        log_.Append(bytes, LogFileMaxLen);
    }
    if (out.Timing != TTermTiming::None) {
        // A receive timing goes to the in-time field and any other to the out-time field; the
        // field is shown only while the debug windows are visible.
        QLineEdit* field = out.Timing == TTermTiming::Receive ? inTime_ : outTime_;
        field->setText(QString::number(out.TimingMs));
        field->setVisible(debugWindowsVisible_);
    }
}

void VOrvTerminal::EndLine() {
    if (!form_ || !text_.EndLine()) return;
    // Nothing is added when text_ reports no line to end. Otherwise the newline takes the colour
    // of the last pending run, or colour 0 when nothing is pending.
    Pend("\n", pending_.Runs.empty() ? TColor{0} : pending_.Runs.back().Color);
    log_.Append("\r\n", LogFileMaxLen);
}

void VOrvTerminal::AddLine(std::string_view Text, int LineType) {
    AddData(Text, LineType);
    EndLine();
}

void VOrvTerminal::ClearTerminal() {
    text_.Clear();
    pending_ = {};
    // -1 means the tail length is unknown, so LastLineLength computes it from the document.
    pendingTail_ = -1;
    if (form_) output_->clear();
}

int VOrvTerminal::LastLineLength() const {
    if (pendingTail_ >= 0) return pendingTail_;
    // With no newline pending, the last line is the document's last block (its length minus the
    // block separator) plus every pending character. Example: a block of 5 characters with 3
    // pending gives 6 - 1 + 3 = 8.
    return output_->document()->lastBlock().length() - 1 + pending_.Length;
}

void VOrvTerminal::Pend(std::string_view Text, TColor Color) {
    pending_.Add(Text, Color);
    // pendingTail_ counts the characters after the last pending newline. It is set when this text
    // holds a newline and grows when an earlier one is known. Example: "ab\ncd" sets it to 5 - 2 -
    // 1 = 2, and a later "ef" makes it 4.
    const auto lineEnd = Text.rfind('\n');
    if (lineEnd != std::string_view::npos)
        pendingTail_ = static_cast<int>(Text.size() - lineEnd - 1);
    else if (pendingTail_ >= 0)
        pendingTail_ += static_cast<int>(Text.size());
    // A large backlog is written at once. Otherwise the timer fires kFlushInterval after the last
    // flush, or at once if that time has passed, so output is written about once per interval at
    // most.
    if (pending_.Length >= kMaxPending) {
        FlushOutput();
    } else if (!flushTimer_.isActive()) {
        const qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : kFlushInterval;
        flushTimer_.start(static_cast<int>(std::max<qint64>(0, kFlushInterval - since)));
    }
}

void VOrvTerminal::FlushOutput() {
    // Stopped first, so that a timer still running does not fire for text written now.
    flushTimer_.stop();
    if (!form_ || pending_.Runs.empty()) return;
    sinceFlush_.start();
    // Old text is trimmed for the incoming length before the insert. The selection and scroll
    // position are captured before the trim, so they can be shifted back by what was removed.
    const TOutputView view = TrimOutput(pending_.Length);
    // These repaints between the steps happen only with the debug windows visible; see
    // RepaintOutput.
    RepaintOutput();
    Insert(pending_);
    RepaintOutput();
    RestoreOutputView(view);
    RepaintOutput();
    pending_ = {};
    pendingTail_ = -1;
}

void VOrvTerminal::Insert(const TTermOutput& Output) {
    QTextCursor cursor(output_->document());
    // One edit block for all the runs, so the document is updated as a single edit.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const auto& run : Output.Runs) cursor.insertText(ToQString(run.Text), Format(run.Color));
    cursor.endEditBlock();
}

VOrvTerminal::TOutputView VOrvTerminal::TrimOutput(int Length) {
    TOutputView view;
    view.HadFocus = output_->hasFocus();
    const QTextCursor selection = output_->textCursor();
    view.Anchor = selection.anchor();
    view.Position = selection.position();
    view.FirstLine = output_->verticalScrollBar()->value();
    view.Column = output_->horizontalScrollBar()->value();

    QTextDocument* doc = output_->document();
    const int lines = doc->blockCount();
    // characterCount includes the document's final paragraph separator, hence the -1.
    const int length = doc->characterCount() - 1;  // without the end of the document
    // Given the line count, the text length, the incoming length, both limits and a way to find
    // where a line starts, it returns how many leading lines to drop.
    const int remove = TermLinesToTrim(lines, length, Length, maxLines_, maxChars_,
                                       [doc](int line) { return doc->findBlockByNumber(line).position(); });
    if (remove > 0) {
        // When every line goes, the cut ends at the text's end, because there is no block of that
        // number.
        const int end = remove < lines ? doc->findBlockByNumber(remove).position() : length;
        QTextCursor cut(doc);
        cut.setPosition(0);
        cut.setPosition(end, QTextCursor::KeepAnchor);
        cut.removeSelectedText();  // one edit, however many lines
        view.RemovedChars = end;
        view.RemovedLines = remove;
    }
    return view;
}

void VOrvTerminal::RestoreOutputView(const TOutputView& View) {
    QTextCursor cursor = output_->textCursor();
    // If the output view did not have focus, the view follows the newest text; otherwise the
    // user's selection and scroll position are kept.
    if (!View.HadFocus) {
        cursor.movePosition(QTextCursor::End);
        output_->setTextCursor(cursor);  // scrolls to the newest text
        output_->verticalScrollBar()->setValue(output_->verticalScrollBar()->maximum());
        return;
    }
    const bool forward = View.Anchor <= View.Position;
    // Both ends of the selection move back by the removed characters and are clamped at 0, keeping
    // the anchor on its own side. Example: anchor 120 and position 150 with 100 removed give
    // 20..50; with 130 removed the start clamps to 0 and the selection becomes 0..20.
    const int start = std::max(0, std::min(View.Anchor, View.Position) - View.RemovedChars);
    const int end = std::max(start, std::max(View.Anchor, View.Position) - View.RemovedChars);
    cursor.setPosition(forward ? start : end);
    cursor.setPosition(forward ? end : start, QTextCursor::KeepAnchor);
    output_->setTextCursor(cursor);
    // The vertical scroll value moves up by the removed lines, since a plain text edit scrolls by
    // blocks.
    output_->verticalScrollBar()->setValue(View.FirstLine - View.RemovedLines);
    output_->horizontalScrollBar()->setValue(View.Column);
}

void VOrvTerminal::RepaintOutput() {
    // Forced repaints happen only with the debug windows on and the view visible; otherwise Qt
    // paints when control returns to the event loop.
    if (debugWindowsVisible_ && output_->isVisible()) output_->viewport()->repaint();
}

void VOrvTerminal::ResetEditCarets() {
    if (!form_) return;
    // Puts the caret of each send line at its end with nothing selected.
    for (QLineEdit* line : {textLine_, hexLine_}) {
        line->deselect();
        line->setCursorPosition(static_cast<int>(line->text().size()));
    }
}

// ------------------------------------------------------------- sending

void VOrvTerminal::TextLineChanged() {
    // mirroring_ breaks the loop between the two lines: setting one from the other would otherwise
    // fire the first one's textChanged again.
    if (mirroring_ > 0) return;
    ++mirroring_;
    // Shows the text line's bytes as spaced hex, which is what Send reads.
    hexLine_->setText(ToQString(BinToHexSpaced(FromQString(textLine_->text()))));
    --mirroring_;
}

void VOrvTerminal::HexLineChanged() {
    if (mirroring_ > 0) return;
    ++mirroring_;
    textLine_->setText(ToQString(HexTextToBin(FromQString(hexLine_->text()))));
    --mirroring_;
}

void VOrvTerminal::SendWithTerminator() { Send(true); }
void VOrvTerminal::SendDirect() { Send(false); }

void VOrvTerminal::Send(bool WithEnd) {
    if (!form_) return;
    // What is sent comes from the hex line, which the text line mirrors. pendingEnd_ picks the
    // terminator for this send only and is then reset to Enter.
    const std::string bytes = TermBytesToSend(FromQString(hexLine_->text()), WithEnd, pendingEnd_);
    pendingEnd_ = TTermLineEnd::Enter;
    // The handler may destroy the component or its form, so the QPointer and form_ are both
    // checked before the line is cleared.
    QPointer<VOrvTerminal> self(this);
    // The handler is copied before the call, so the call runs to its end even if the handler
    // replaces OnTermSendData.
    if (auto handler = OnTermSendData)
        handler(this, reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    if (self && form_) hexLine_->clear();  // empties the text line too
}

bool VOrvTerminal::RouteTerminalKey(QKeyEvent* Key) {
    const int key = Key->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && IsPlainKey(Key)) {
        // Plain Enter clicks Send, so it behaves exactly like the button, terminator included.
        sendButton_->click();
        return true;
    }
    const bool ctrlZ = key == Qt::Key_Z && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (ctrlZ || (key == Qt::Key_Escape && IsPlainKey(Key))) {
        // Ctrl+Z or Escape choose another line end for this one send, then click Send the same
        // way.
        pendingEnd_ = ctrlZ ? TTermLineEnd::CtrlZ : TTermLineEnd::Esc;
        sendButton_->click();
        return true;
    }
    return false;
}

bool VOrvTerminal::ScrollKey(QKeyEvent* Key) {
    // Up, Down, PageUp and PageDown scroll the output from any watched control; with a modifier
    // they are left alone.
    if (!IsPlainKey(Key)) return false;
    QAbstractSlider::SliderAction action;
    switch (Key->key()) {
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    default: return false;
    }
    output_->verticalScrollBar()->triggerAction(action);
    return true;
}

bool VOrvTerminal::eventFilter(QObject* Watched, QEvent* Event) {
    if (!form_) return false;
    if (Watched == form_) {
        switch (Event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // Each move or resize of the form stores the geometry; docked, NoteFloatingGeometry
            // does nothing.
            NoteFloatingGeometry();
            break;
        case QEvent::WindowActivate:
            if (Floating()) KeepCaptionOnScreen(form_);
            break;
        case QEvent::LayoutRequest:
        case QEvent::Show:
            // A caption changed (the language) or the window shows.
            LayOutControls();
            break;
        default:
            break;
        }
        // The form's events are only watched, never consumed.
        return false;
    }
    if (Event->type() == QEvent::ShortcutOverride) {
        // Keys the window handles itself are not taken as shortcuts (Ctrl+Z
        // is no undo in the send line).
        auto* key = static_cast<QKeyEvent*>(Event);
        // Here the modifiers must be exactly Control, while Escape is claimed whatever its
        // modifiers.
        const bool ctrlZ = key->key() == Qt::Key_Z && key->modifiers() == Qt::ControlModifier;
        if (ctrlZ || key->key() == Qt::Key_Escape) key->accept();
        return false;
    }
    if (Event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(Event);
    // Scroll keys are handled first, from any watched control, the send lines included.
    if (ScrollKey(key)) return true;
    if (Watched == textLine_) return RouteTerminalKey(key);
    if (Watched == hexLine_) {
        // In the hex line, Escape clears both lines through the mirror and moves focus to the text
        // line; Enter sends without a terminator.
        if (key->key() == Qt::Key_Escape && IsPlainKey(key)) {
            hexLine_->clear();
            if (form_->isVisible()) textLine_->setFocus();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && IsPlainKey(key)) {
            SendDirect();
            return true;
        }
        return false;
    }
    const bool button = Watched == sendButton_ || Watched == directButton_;
    if (Watched == output_ || Watched == output_->viewport() || button) {
        // Space on a focused Send or Direct button is left to the button.
        if (button && key->key() == Qt::Key_Space) return false;  // clicks the button
        if (RouteTerminalKey(key)) return true;
        const QString typed = key->text();
        // A printable key typed in the output view or on Send or Direct goes into the text line,
        // so the user need not focus it first; Backspace is not passed on.
        if (key->key() != Qt::Key_Backspace && !typed.isEmpty() && typed.at(0).isPrint()) {
            textLine_->insert(typed);
            return true;
        }
    }
    return false;
}

}  // namespace qv
