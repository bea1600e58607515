/*
 * Two parts work together. TQtTrayShell drives a QSystemTrayIcon: it turns each finished
 * activation into a replayed down/up sequence of mouse messages, and a session-manager request
 * followed by the quit into end-session calls. VOrvTrayIcon keeps the icon, tips and balloon,
 * tells the shell to add, modify or delete the icon, turns shell messages into mouse events and
 * into actions recorded by recorder_, which decides when restore, popup menu or balloon fire. It
 * also hides and shows the form on minimise and restore by watching the form's window-state
 * changes. Nothing reaches the shell until Loaded, and nothing after the session has ended.
 */
#include "controls/gui/tray_icon.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include "controls/gui/image_list.h"
#include "core/gui/qt_text.h"
#include "platform/clock.h"

namespace qv {

namespace {

class TQtTrayShell final : public QObject, public ITrayShell {
public:
    TQtTrayShell() {
        connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
                // Qt reports only the finished activation, so each reason is replayed as a
                // sequence. For example, Trigger replays LeftDown then LeftUp, DoubleClick replays
                // LeftDoubleClick then LeftUp, and Unknown replays nothing.
                case QSystemTrayIcon::Trigger: Replay({TTrayIconMouse::LeftDown, TTrayIconMouse::LeftUp}); break;
                case QSystemTrayIcon::DoubleClick:
                    Replay({TTrayIconMouse::LeftDoubleClick, TTrayIconMouse::LeftUp});
                    break;
                case QSystemTrayIcon::Context: Replay({TTrayIconMouse::RightDown, TTrayIconMouse::RightUp}); break;
                case QSystemTrayIcon::MiddleClick:
                    Replay({TTrayIconMouse::MiddleDown, TTrayIconMouse::MiddleUp});
                    break;
                case QSystemTrayIcon::Unknown: break;
            }
        });
#ifndef QT_NO_SESSIONMANAGER
        // The session manager asks first (the user may still cancel); the
        // end itself arrives as the application's quit.
        connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
            // asked_ remembers the request so that a later quit counts as the session's end. The
            // call with false only announces that the end may come.
            asked_ = true;
            if (endSession_) endSession_(false);
        });
#endif
        // The application-wide filter is what lets eventFilter see the Quit event.
        qApp->installEventFilter(this);
    }

    void SetMessageHandler(std::function<void(TTrayIconMouse)> Handler) override { message_ = std::move(Handler); }
    void SetEndSessionHandler(std::function<void(bool)> Handler) override { endSession_ = std::move(Handler); }

    // Only Add shows the icon; Modify updates an icon without showing it.
    void Add(const TTrayIconData& Data, const QIcon& Icon) override {
        Apply(Data, Icon);
        icon_.show();
    }
    void Modify(const TTrayIconData& Data, const QIcon& Icon) override { Apply(Data, Icon); }
    void Delete() override { icon_.hide(); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // A quit counts as a session end only after a commit request; any other quit passes
        // without a call. Returning false lets the quit go on.
        if (Watched == qApp && Event->type() == QEvent::Quit && asked_ && endSession_) endSession_(true);
        return false;
    }

private:
    void Replay(std::initializer_list<TTrayIconMouse> Messages) {
        // The handler is checked for each message, because it may be unset.
        for (TTrayIconMouse m : Messages)
            if (message_) message_(m);
    }

    void Apply(const TTrayIconData& Data, const QIcon& Icon) {
        icon_.setIcon(Icon);
        // With ShowTip off the tip is cleared. A balloon needs both the flag and some text, and
        // every Apply that meets both shows the balloon again.
        icon_.setToolTip(Data.ShowTip ? ToQString(Data.Tip) : QString());
        if (!Data.Balloon || Data.BalloonText.empty()) return;
        // BalloonIcon is masked with 3 to index this four-entry table; for example, a value of 5
        // picks entry 1, Information.
        static const QSystemTrayIcon::MessageIcon icons[] = {QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information,
                                                             QSystemTrayIcon::Warning, QSystemTrayIcon::Critical};
        icon_.showMessage(ToQString(Data.BalloonTitle), ToQString(Data.BalloonText),
                          icons[static_cast<int>(Data.BalloonIcon) & 3], Data.BalloonTimeout);
    }

    QSystemTrayIcon icon_;
    std::function<void(TTrayIconMouse)> message_;
    std::function<void(bool)> endSession_;
    bool asked_ = false;
};

}  // namespace

std::unique_ptr<ITrayShell> MakeQtTrayShell() { return std::make_unique<TQtTrayShell>(); }

// ---- The icon -------------------------------------------------------------

VOrvTrayIcon::VOrvTrayIcon(QWidget* Form, std::unique_ptr<ITrayShell> Shell)
    : QObject(Form), form_(Form), shell_(std::move(Shell)), recorder_(GetTickCount()) {
    // The tray shows the application's window icon until an image from the list is chosen.
    icon_ = QApplication::windowIcon();
    animation_.setInterval(animateInterval_);
    // An OnAnimate handler replaces the built-in step to the next image.
    connect(&animation_, &QTimer::timeout, this, [this] {
        if (OnAnimate) OnAnimate(this);
        else Animate(this);
    });
    // The single-shot idle timer is restarted after each message; see Idle.
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, &VOrvTrayIcon::Idle);
    // The shell is owned through shell_, so these handlers never outlive the object they capture.
    shell_->SetMessageHandler([this](TTrayIconMouse m) { HandleIconMessage(m); });
    shell_->SetEndSessionHandler([this](bool ending) { EndSession(ending); });
    // The form's window-state changes drive Minimize and Restore through eventFilter.
    if (Form) Form->installEventFilter(this);
}

VOrvTrayIcon::~VOrvTrayIcon() {
    if (form_) form_->removeEventFilter(this);
    // The icon is deleted only if it reached the shell and EndSession has not already deleted it.
    if (visible_ && !loading_ && !ended_) shell_->Delete();
}

void VOrvTrayIcon::Loaded() {
    loading_ = false;
    // An image chosen while loading is resolved now; with no image to step through, a requested
    // animation is turned off. Add then reaches the shell only if the icon is visible.
    if (PointsAtImage()) {
        icon_ = ImageIcon();
        if (animate_) animation_.start();
    } else {
        animate_ = false;
    }
    Notify(TCall::Add);
}

// ---- Shell calls and properties -------------------------------------------

void VOrvTrayIcon::Notify(TCall Call, bool WithBalloon) {
    // While loading or after the session has ended no call is made. An invisible icon skips Add
    // and Modify, but Delete always passes.
    if (loading_ || ended_) return;
    if (Call != TCall::Delete && !visible_) return;
    // The data is built from texts_, and the balloon state is sent only when WithBalloon asks for
    // it.
    const TTrayIconData data = TrayIconData(texts_, WithBalloon, balloon_);
    switch (Call) {
        case TCall::Add: shell_->Add(data, icon_); break;
        case TCall::Modify: shell_->Modify(data, icon_); break;
        case TCall::Delete: shell_->Delete(); break;
    }
}

void VOrvTrayIcon::SetVisible(bool Value) {
    visible_ = Value;
    // While loading only the flag is stored, and Loaded makes the first shell call.
    if (loading_) return;
    Notify(Value ? TCall::Add : TCall::Delete);
    // Without hide_ the form is shown again if the icon hid it; with hide_, a visible icon hides a
    // form that is already minimised.
    if (!hide_) ShowTaskbarEntry();
    else if (visible_ && FormMinimized()) HideTaskbarEntry();
}

void VOrvTrayIcon::SetShowHint(bool Value) {
    texts_.ShowHint = Value;
    Notify(TCall::Modify);
}

void VOrvTrayIcon::SetHint(const std::string& Value) {
    // An unchanged hint sends nothing to the shell.
    if (Value == texts_.Hint) return;
    texts_.Hint = Value;
    Notify(TCall::Modify);
}

QString VOrvTrayIcon::QtHint() const { return ToQString(texts_.Hint); }
void VOrvTrayIcon::SetQtHint(const QString& Value) { SetHint(FromQString(Value)); }

// These setters do not notify; the new values are used at the next balloon.
void VOrvTrayIcon::SetBubbleText(const std::vector<std::string>& Lines) { texts_.BubbleText = Lines; }
void VOrvTrayIcon::SetBubbleTitle(const std::string& Value) { texts_.BubbleTitle = Value; }
void VOrvTrayIcon::SetBubbleIcon(VOrvTrayIcon_BubbleIcon Value) { texts_.BubbleIcon = Value; }
void VOrvTrayIcon::SetBubbleTimeout(std::int32_t Value) { texts_.BubbleTimeout = Value; }

QMenu* VOrvTrayIcon::PopupMenu() const { return popupMenu_; }
void VOrvTrayIcon::SetPopupMenu(QMenu* Value) { popupMenu_ = Value; }

void VOrvTrayIcon::SetHide(bool Value) {
    hide_ = Value;
    // The same rule as in SetVisible, applied when hide_ changes.
    if (!Value) ShowTaskbarEntry();
    else if (visible_ && FormMinimized()) HideTaskbarEntry();
}

bool VOrvTrayIcon::PointsAtImage() const { return icons_ && iconIndex_ >= 0 && iconIndex_ < icons_->Count(); }

QIcon VOrvTrayIcon::ImageIcon() const { return QIcon(QPixmap::fromImage(icons_->Image(iconIndex_))); }

void VOrvTrayIcon::SetIcon(const QIcon& Value) {
    // An explicit icon cancels the list image, but only if the index pointed at one; for example,
    // index 2 in a list of 3 becomes -1.
    if (PointsAtImage()) iconIndex_ = -1;
    icon_ = Value;
    Notify(TCall::Modify);
}

TImageList* VOrvTrayIcon::Icons() const { return icons_; }

void VOrvTrayIcon::SetIcons(TImageList* Value) {
    const bool pointed = PointsAtImage();
    icons_ = Value;
    // A list image wins. An index that pointed at an image but no longer does falls back to the
    // window icon, while an icon set explicitly survives. For example, with 4 images, moving the
    // index from 3 to 4 gives the window icon.
    if (PointsAtImage()) icon_ = ImageIcon();
    else if (pointed) icon_ = QApplication::windowIcon();
    Notify(TCall::Modify);
}

void VOrvTrayIcon::SetIconIndex(std::int32_t Value) {
    const bool pointed = PointsAtImage();
    iconIndex_ = Value;
    // Same rule as SetIcons: for example, index 0 to -1 in a non-empty list falls back to the
    // window icon.
    if (PointsAtImage()) icon_ = ImageIcon();
    else if (pointed) icon_ = QApplication::windowIcon();
    Notify(TCall::Modify);
}

void VOrvTrayIcon::SetAnimateInterval(std::int32_t Value) {
    animateInterval_ = Value;
    animation_.setInterval(Value);
}

void VOrvTrayIcon::SetAnimate(bool Value) {
    // While loading the flag is only stored and Loaded starts the timer; otherwise animate_
    // changes only when there is a list.
    if (icons_ || loading_) animate_ = Value;
    if (!icons_ || loading_) return;
    if (animate_) animation_.start();
    else animation_.stop();
}

void VOrvTrayIcon::Animate(QObject*) {
    // Without a list the count passed is 0 and the flag is false.
    SetIconIndex(NextAnimationIndex(iconIndex_, icons_ ? icons_->Count() : 0, icons_ != nullptr));
}

void VOrvTrayIcon::SetBalloon(bool On) {
    if (On == balloon_) return;
    balloon_ = On;
    // WithBalloon true makes this notify carry the balloon state, both on and off.
    Notify(TCall::Modify, true);
}

void VOrvTrayIcon::ShowBalloon() {
    // Switching off and then on gets past SetBalloon's equality check, so a balloon already shown
    // appears again.
    SetBalloon(false);
    SetBalloon(true);
}

// ---- Mouse ----------------------------------------------------------------

void VOrvTrayIcon::Record(VOrvTrayIconMessage Action) {
    // The recorder gets the action, the current tick, the system double-click time and the
    // bindings, and says which of restore, popup and bubble fire. A restore or popup first closes
    // any balloon.
    const TTrayActionsFired fired =
        recorder_.Record(Action, GetTickCount(), static_cast<std::uint32_t>(QApplication::doubleClickInterval()),
                         bindings_);
    if (fired.Restore) {
        SetBalloon(false);
        Restore();
    }
    if (fired.Popup) {
        SetBalloon(false);
        Popup();
    }
    if (fired.Bubble) ShowBalloon();
}

void VOrvTrayIcon::EnterCheck() {
    // Each message updates cursor_, which later events report. OnMouseEnter fires once, until Idle
    // sees the cursor move away.
    cursor_ = QCursor::pos();
    if (inside_) return;
    inside_ = true;
    if (OnMouseEnter) OnMouseEnter(this);
}

void VOrvTrayIcon::MouseDown(Qt::MouseButton Button) {
    // The shell gives no coordinates or modifiers, so the last cursor position and the modifiers
    // queried now are reported.
    if (OnMouseDown) OnMouseDown(this, Button, QGuiApplication::queryKeyboardModifiers(), cursor_.x(), cursor_.y());
}

void VOrvTrayIcon::MouseUp(Qt::MouseButton Button) {
    if (OnMouseUp) OnMouseUp(this, Button, QGuiApplication::queryKeyboardModifiers(), cursor_.x(), cursor_.y());
}

void VOrvTrayIcon::HandleIconMessage(TTrayIconMouse Message) {
    using M = VOrvTrayIconMessage;
    const auto click = [this] {
        if (OnClick) OnClick(this);
    };
    const auto doubleClick = [this] {
        if (OnDblClick) OnDblClick(this);
    };
    // The order of recording and events differs by button. A left release records and fires the
    // click before the mouse-up; a right release records the mouse-up first and then the click. A
    // middle press is not recorded.
    EnterCheck();
    switch (Message) {
        case TTrayIconMouse::Move:
            if (OnMouseMove) OnMouseMove(this, QGuiApplication::queryKeyboardModifiers(), cursor_.x(), cursor_.y());
            break;
        case TTrayIconMouse::LeftDown:
            Record(M::vimMouseDown);
            MouseDown(Qt::LeftButton);
            break;
        case TTrayIconMouse::LeftUp:
            Record(M::vimClick);
            click();
            Record(M::vimMouseUp);
            MouseUp(Qt::LeftButton);
            Record(M::vimLeftClickUp);
            break;
        case TTrayIconMouse::LeftDoubleClick:
            Record(M::vimDoubleClick);
            doubleClick();
            Record(M::vimLeftDoubleClick);
            break;
        case TTrayIconMouse::RightDown:
            Record(M::vimMouseDown);
            MouseDown(Qt::RightButton);
            break;
        case TTrayIconMouse::RightUp:
            Record(M::vimMouseUp);
            MouseUp(Qt::RightButton);
            Record(M::vimClick);
            Record(M::vimRightClickUp);
            break;
        case TTrayIconMouse::RightDoubleClick:
            Record(M::vimDoubleClick);
            doubleClick();
            Record(M::vimRightDoubleClick);
            break;
        case TTrayIconMouse::MiddleDown: MouseDown(Qt::MiddleButton); break;
        case TTrayIconMouse::MiddleUp:
            Record(M::vimMouseUp);
            MouseUp(Qt::MiddleButton);
            break;
        case TTrayIconMouse::MiddleDoubleClick:
            Record(M::vimDoubleClick);
            doubleClick();
            break;
    }
    // The held action runs after the double-click time at the latest.
    idle_.start(QApplication::doubleClickInterval() + 10);
}

void VOrvTrayIcon::Idle() {
    // Recording vimNone lets the recorder fire a held action once the double-click time has
    // passed.
    Record(VOrvTrayIconMessage::vimNone);
    // The tray gives no leave notice, so any cursor movement since the last message counts as
    // leaving.
    if (QCursor::pos() == cursor_) {
        if (!inside_) {
            inside_ = true;
            if (OnMouseEnter) OnMouseEnter(this);
        }
    } else if (inside_) {
        inside_ = false;
        if (OnMouseExit) OnMouseExit(this);
    }
    // The timer keeps running while an action is pending or the cursor is still over the icon.
    if (recorder_.Pending() != VOrvTrayIconMessage::vimNone || inside_)
        idle_.start(QApplication::doubleClickInterval() + 10);
}

void VOrvTrayIcon::Popup() {
    // Without a menu nothing happens; otherwise the menu opens at the cursor.
    if (!popupMenu_) return;
    if (QWidget* active = QApplication::activeWindow()) active->activateWindow();
    popupMenu_->popup(QCursor::pos());
}

// ---- Minimise, restore, session end ---------------------------------------

bool VOrvTrayIcon::FormMinimized() const { return form_ && form_->isMinimized(); }

void VOrvTrayIcon::HideTaskbarEntry() {
    // hiddenByIcon_ records that the icon hid the form, so ShowTaskbarEntry only shows forms that
    // the icon itself hid. A form that is not visible is left alone.
    if (!form_ || !form_->isVisible()) return;
    hiddenByIcon_ = true;
    form_->hide();
}

void VOrvTrayIcon::ShowTaskbarEntry() {
    if (!form_ || !hiddenByIcon_) return;
    hiddenByIcon_ = false;
    // The form comes back without taking activation, and its own ShowWithoutActivating setting is
    // restored afterwards.
    const bool quiet = form_->testAttribute(Qt::WA_ShowWithoutActivating);
    form_->setAttribute(Qt::WA_ShowWithoutActivating, true);
    form_->show();
    form_->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

void VOrvTrayIcon::Minimize() {
    // The window active at minimising is remembered, to be brought to the front again by Restore.
    activeForm_ = QApplication::activeWindow();
    if (hide_ && visible_) HideTaskbarEntry();
    if (OnMinimize) OnMinimize(this);
}

void VOrvTrayIcon::Restore() {
    // restoring_ stops eventFilter from calling Restore again when clearing the minimised state
    // below sends a WindowStateChange.
    restoring_ = true;
    ShowTaskbarEntry();
    if (FormMinimized()) form_->setWindowState(form_->windowState() & ~Qt::WindowMinimized);
    // The remembered window wins over the form, and it is forgotten once used.
    QWidget* front = activeForm_ ? activeForm_.data() : form_.data();
    activeForm_ = nullptr;
    if (front) {
        front->raise();
        front->activateWindow();
    }
    restoring_ = false;
    if (OnRestore) OnRestore(this);
}

bool VOrvTrayIcon::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == form_ && Event->type() == QEvent::WindowStateChange) {
        // Only a change of the minimised bit counts, in either direction; other state changes pass
        // by. Returning false leaves the event for the form.
        const bool was = static_cast<QWindowStateChangeEvent*>(Event)->oldState() & Qt::WindowMinimized;
        const bool now = form_->windowState() & Qt::WindowMinimized;
        if (!was && now) Minimize();
        else if (was && !now && !restoring_) Restore();
    }
    return false;
}

void VOrvTrayIcon::EndSession(bool Ending) {
    // A request can still be cancelled: nothing changes until the end.
    if (!Ending || ended_) return;
    // The icon is deleted once. ended_ then blocks every later Notify and the destructor's delete.
    if (visible_ && !loading_) shell_->Delete();
    visible_ = false;
    ended_ = true;
    // OnEndSession fires only when haltOnEndSession_ is set.
    if (haltOnEndSession_ && OnEndSession) OnEndSession(this);
}

}  // namespace qv
