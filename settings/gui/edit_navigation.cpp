#include "settings/gui/edit_navigation.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include "settings/controls.h"

namespace qv {
namespace {

bool IsTabPage(const QWidget* widget) {
    const QWidget* stack = widget->parentWidget();
    return qobject_cast<const QStackedWidget*>(stack) && stack->parentWidget() &&
           qobject_cast<const QTabWidget*>(stack->parentWidget());
}

// The last scroll bar among the children of the nearest tab page that has one.
QScrollBar* PageScrollBar(QWidget* edit) {
    for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget()) {
        if (!IsTabPage(w)) continue;
        QScrollBar* last = nullptr;
        for (QObject* child : w->children()) {
            if (auto* bar = qobject_cast<QScrollBar*>(child)) last = bar;
        }
        if (last) return last;
    }
    return nullptr;
}

// The nearest sibling below (down) or above with the same left edge and
// width that is visible and enabled; none when there is none.
QWidget* AlignedNeighbour(QWidget* from, bool down) {
    QWidget* parent = from->parentWidget();
    if (!parent) return nullptr;
    int bound = down ? parent->height() + 10 : -10;
    QWidget* found = nullptr;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == from || w->isWindow() || w->isHidden() || !w->isEnabled()) continue;
        if (w->x() != from->x() || w->width() != from->width()) continue;
        const int top = w->y();
        if (down ? (top > from->y() && top < bound) : (top < from->y() && top > bound)) {
            bound = top;
            found = w;
        }
    }
    return found;
}

}  // namespace

bool EditKeyDown(QWidget* edit, int key) {
    if (!edit || !IsNavigationKey(key)) return false;
    if (qobject_cast<QPlainTextEdit*>(edit) || qobject_cast<QTextEdit*>(edit)) return false;

    QScrollBar* bar = PageScrollBar(edit);
    const int page = bar ? bar->pageStep() : 1;
    int step = key == KeyUp ? -1 : key == KeyDown ? 1 : key == KeyPageUp ? -page : page;

    // The page scrolls first. Qt counts maximum as the last position, so the
    // room left is maximum - value.
    if (bar) {
        const int position = bar->value();
        if (step > 0) {
            const int room = bar->maximum() - position;
            if (room < step) {
                bar->setValue(position + room);
                step -= room;
            } else {
                bar->setValue(position + step);
                step = 0;
            }
        } else if (step < 0) {
            if (position + step < 0) {
                bar->setValue(0);
                step += position;
            } else {
                bar->setValue(position + step);
                step = 0;
            }
        }
    }

    QWidget* reached = edit;
    for (; step != 0; step += step > 0 ? -1 : 1) {
        QWidget* next = AlignedNeighbour(reached, step > 0);
        if (!next) break;
        reached = next;
    }
    if (reached->focusPolicy() == Qt::NoFocus || !reached->isEnabled() || reached->isHidden()) return false;
    reached->setFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace qv
