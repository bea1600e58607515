// The notification-area icon: its tip, balloon messages, an animation
// through an image list, a popup menu, restoring the application on a
// chosen mouse action and hiding the form's taskbar entry while it is
// minimised.
//
// A named QObject child of its form (the form watches nothing: the icon
// filters the form's events for minimise and restore). The desktop's
// notification area sits behind ITrayShell, so tests record the calls; Qt's
// QSystemTrayIcon is the program's shell. Its property "toolTip" is Hint, so
// the translation reaches it. Form code builds it, sets its properties and
// calls Loaded(), which puts the icon in place.
//
// At the end of the session the icon reports it (OnEndSession, with
// HaltOnEndSession) and leaves the notification area; it never ends the
// program itself.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/tray_actions.h"

class QMenu;
class QWidget;

namespace qv {

class TImageList;

class ITrayShell {
public:
    virtual ~ITrayShell() = default;
    // The icon's mouse messages go to Handler.
    virtual void SetMessageHandler(std::function<void(TTrayIconMouse)> Handler) = 0;
    // The end of the session (true) or a request that may still be
    // cancelled (false) go to Handler.
    virtual void SetEndSessionHandler(std::function<void(bool Ending)> Handler) = 0;
    virtual void Add(const TTrayIconData& Data, const QIcon& Icon) = 0;
    virtual void Modify(const TTrayIconData& Data, const QIcon& Icon) = 0;
    virtual void Delete() = 0;
};

// The desktop's notification area through QSystemTrayIcon. Qt's activations
// come back as the messages they stand for: a click as left down and up, a
// double click as left double click and up, the context request as right
// down and up, a middle click as middle down and up.
std::unique_ptr<ITrayShell> MakeQtTrayShell();

class VOrvTrayIcon : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString toolTip READ QtHint WRITE SetQtHint)

public:
    using TNotifyEvent = std::function<void(VOrvTrayIcon* Sender)>;
    using TMouseEvent =
        std::function<void(VOrvTrayIcon* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TMouseMoveEvent = std::function<void(VOrvTrayIcon* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

    // Form owns the icon; its minimise and restore are watched.
    VOrvTrayIcon(QWidget* Form, std::unique_ptr<ITrayShell> Shell);
    ~VOrvTrayIcon() override;

    // The properties are set; the icon is put in the notification area.
    void Loaded();

    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    bool ShowHint() const { return texts_.ShowHint; }
    void SetShowHint(bool Value);
    // At most 127 characters reach the shell; an unchanged hint does
    // nothing.
    const std::string& Hint() const { return texts_.Hint; }
    void SetHint(const std::string& Value);
    const std::vector<std::string>& BubbleText() const { return texts_.BubbleText; }
    void SetBubbleText(const std::vector<std::string>& Lines);
    const std::string& BubbleTitle() const { return texts_.BubbleTitle; }
    void SetBubbleTitle(const std::string& Value);
    VOrvTrayIcon_BubbleIcon BubbleIcon() const { return texts_.BubbleIcon; }
    void SetBubbleIcon(VOrvTrayIcon_BubbleIcon Value);
    std::int32_t BubbleTimeout() const { return texts_.BubbleTimeout; }
    void SetBubbleTimeout(std::int32_t Value);
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* Value);
    // Hide the form while it is minimised and the icon is visible.
    bool Hide() const { return hide_; }
    void SetHide(bool Value);
    VOrvTrayIconMessage RestoreOn() const { return bindings_.RestoreOn; }
    void SetRestoreOn(VOrvTrayIconMessage Value) { bindings_.RestoreOn = Value; }
    VOrvTrayIconMessage PopupMenuOn() const { return bindings_.PopupMenuOn; }
    void SetPopupMenuOn(VOrvTrayIconMessage Value) { bindings_.PopupMenuOn = Value; }
    VOrvTrayIconMessage BubbleShowOn() const { return bindings_.BubbleShowOn; }
    void SetBubbleShowOn(VOrvTrayIconMessage Value) { bindings_.BubbleShowOn = Value; }
    const QIcon& Icon() const { return icon_; }
    // An icon of its own: IconIndex no longer points into Icons.
    void SetIcon(const QIcon& Value);
    TImageList* Icons() const;
    void SetIcons(TImageList* Value);
    std::int32_t IconIndex() const { return iconIndex_; }
    void SetIconIndex(std::int32_t Value);
    std::int32_t AnimateInterval() const { return animateInterval_; }
    void SetAnimateInterval(std::int32_t Value);
    // Steps through Icons every AnimateInterval; only with Icons (or while
    // loading).
    bool Animate() const { return animate_; }
    void SetAnimate(bool Value);
    // Report the end of the session through OnEndSession.
    bool HaltOnEndSession() const { return haltOnEndSession_; }
    void SetHaltOnEndSession(bool Value) { haltOnEndSession_ = Value; }

    // One animation step: the next image of Icons, after the last the
    // application's icon, then the first again.
    void Animate(QObject* Sender);
    // A mouse message of the icon.
    void HandleIconMessage(TTrayIconMouse Message);
    // The idle step: a held action whose double-click time has passed runs,
    // and the pointer's leaving is noticed. A timer calls it after each
    // message; tests on a fake clock call it themselves.
    void Idle();
    // The session ends (Ending) or may end (a request that can be
    // cancelled, which changes nothing).
    void EndSession(bool Ending);

    QString QtHint() const;
    void SetQtHint(const QString& Value);

    TNotifyEvent OnMinimize, OnRestore, OnClick, OnDblClick, OnMouseEnter, OnMouseExit, OnEndSession;
    // The animation's step; Animate(this) unless set.
    TNotifyEvent OnAnimate;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown, OnMouseUp;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    enum class TCall { Add, Modify, Delete };
    void Notify(TCall Call, bool WithBalloon = false);
    bool PointsAtImage() const;
    QIcon ImageIcon() const;
    void SetBalloon(bool On);
    void ShowBalloon();
    void Record(VOrvTrayIconMessage Action);
    void EnterCheck();
    void MouseDown(Qt::MouseButton Button);
    void MouseUp(Qt::MouseButton Button);
    void Popup();
    void Minimize();
    void Restore();
    void HideTaskbarEntry();
    void ShowTaskbarEntry();
    bool FormMinimized() const;

    QPointer<QWidget> form_;
    std::unique_ptr<ITrayShell> shell_;
    bool loading_ = true;
    bool ended_ = false;  // the session ended: no more shell calls
    bool visible_ = false;
    TTrayIconTexts texts_;
    bool balloon_ = false;
    QPointer<QMenu> popupMenu_;
    bool hide_ = true;
    TTrayActionBindings bindings_;
    QIcon icon_;
    QPointer<TImageList> icons_;
    std::int32_t iconIndex_ = -1;
    std::int32_t animateInterval_ = 1000;
    bool animate_ = false;
    bool haltOnEndSession_ = true;
    QTimer animation_;
    QTimer idle_;
    TTrayActionRecorder recorder_;
    QPoint cursor_{32767, 32767};
    bool inside_ = false;
    QPointer<QWidget> activeForm_;
    bool hiddenByIcon_ = false;
    bool restoring_ = false;
};

}  // namespace qv
