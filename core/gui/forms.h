// What counts as a form (a window of the application) and a component's name
// in the window layer.
#pragma once

#include <QObject>
#include <QWidget>

#include <string>

#include "core/gui/qt_text.h"

namespace qv {

// A window of the application: not a menu, tool tip or other pop-up, and not
// a file dialog, which is a component its form uses.
inline bool IsForm(const QObject* Object) {
    const auto* w = qobject_cast<const QWidget*>(Object);
    if (!w || !w->isWindow() || Object->inherits("QFileDialog")) return false;
    switch (w->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Tool:
        case Qt::SplashScreen:
            return true;
        default:
            return false;
    }
}

// A form that docks as a page of another window keeps its own texts there:
// it carries this property, set true.
inline constexpr char kDockableFormProperty[] = "qvDockableForm";
inline bool IsDockedForm(const QObject* Object) {
    const auto* w = qobject_cast<const QWidget*>(Object);
    return w && !w->isWindow() && w->property(kDockableFormProperty).toBool();
}

// Qt's object name is the component's Name.
inline std::string ComponentName(const QObject* Object) { return FromQString(Object->objectName()); }

}  // namespace qv
