#include "settings/gui/window_owner.h"

#include <QApplication>
#include <QLayout>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "core/gui/control_helpers.h"

namespace qv {
namespace {

// The window that was active last. A window system takes the activation from
// a window as it hides and gives it to the next one only later: between the
// two no window is active, and a window opened then (by a chooser's choice)
// is still opened from the one the user worked in.
QPointer<QWidget>& LastActive() {
    static QPointer<QWidget> window;
    return window;
}

void TrackActiveWindow() {
    static const bool tracking = [] {
        if (!qApp) return false;
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* focused) {
            if (!focused) return;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowHandle() == focused) LastActive() = top;
        });
        return true;
    }();
    (void)tracking;
}

}  // namespace

QWidget* OpenerWindow() {
    TrackActiveWindow();
    QWidget* window = QApplication::activeWindow();
    if (!window) window = LastActive();
    // One that has just closed (a chooser whose choice opens the next
    // window) hands the user back to the window it stood over.
    while (window && !window->isVisible()) window = OwnerOf(window);
    return window;
}

void StandOver(QWidget* window, QWidget* opener) {
    TrackActiveWindow();
    if (!window || !opener) return;
    opener = opener->window();
    if (opener == window) return;
    // Made now (laid out first, as a first show would).
    LayOutBeforeCreation(window, true);
    window->winId();
    opener->winId();
    QWindow* own = window->windowHandle();
    QWindow* over = opener->windowHandle();
    if (!own || !over || own->transientParent() == over) return;
    // Never a circle of owners.
    for (const QWindow* w = over; w; w = w->transientParent())
        if (w == own) return;
    const bool shown = window->isVisible();
    if (shown) window->hide();
    own->setTransientParent(over);
    if (shown) window->show();
}

void ShowOver(QWidget* window, QWidget* opener) {
    if (!window) return;
    StandOver(window, opener);
    // Moved is set by every placing, a stored placement's too.
    if (opener && !window->isVisible() && !window->testAttribute(Qt::WA_Moved)) {
        // At the size it shows with.
        if (QLayout* layout = window->layout()) layout->activate();
        if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
        CenterFormOver(window, opener->window());
    }
    window->show();
    RaiseForm(window);
    // A window system gives a window it maps the keyboard only where its
    // window manager chooses to.
    window->activateWindow();
}

QWidget* OwnerOf(const QWidget* window) {
    const QWindow* own = window ? window->windowHandle() : nullptr;
    const QWindow* over = own ? own->transientParent() : nullptr;
    if (!over) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == over) return top;
    return nullptr;
}

bool IsPlaced(const QWidget* window) {
    // Mapped once it is exposed, which follows the window manager's placing.
    return window && window->window()->isVisible() && window->window()->testAttribute(Qt::WA_Mapped);
}

}  // namespace qv
