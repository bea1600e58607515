// Finds the texts a window shows cut: a label, check box, radio button,
// button or group title whose text needs more room than the control has,
// counting what its parents cut off. For the window tests and for whoever
// checks a window or a device frame; the window is shown (laid out) first.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

namespace qv::test {

struct TCutText {
    std::string Window;   // the window's object name
    std::string Control;  // the control's object name
    std::string Text;     // UTF-8
    int Needed = 0;       // pixels the text needs (width, or height for a wrapped label)
    int Has = 0;          // pixels it has
};

// "&Soubor" as it is drawn: "Soubor".
inline QString WithoutMnemonic(QString text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The part of the control its parents show, in its own coordinates: a
// parent cuts what lies outside it, up to the window or a scrolled view.
inline QRect ShownRect(const QWidget* control) {
    QRect shown = control->rect();
    QPoint offset(0, 0);
    for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent) break;
        offset += w->pos();
        shown &= parent->rect().translated(-offset);
        if (parent->parentWidget() && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())) break;
    }
    return shown;
}

// What one control's text needs: a width, or for a wrapped label a height
// (`height` set); 0 when it has no text to measure.
inline int NeededSize(const QWidget* w, bool& height) {
    height = false;
    const QFontMetrics fm = w->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || label->pixmap().isNull() == false) return 0;
        if (label->wordWrap()) {
            height = true;
            return label->heightForWidth(label->width());
        }
        return label->sizeHint().width();
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text().isEmpty() ? 0 : w->sizeHint().width();
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty()) return 0;
        QStyleOptionButton option;
        option.initFrom(button);
        // Without a text in the option the style measures the frame only,
        // not its own minimum width for buttons with text.
        option.features = QStyleOptionButton::None;
        if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
        if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        QSize content(fm.horizontalAdvance(WithoutMnemonic(button->text())), fm.height());
        if (!button->icon().isNull()) content.rwidth() += button->iconSize().width() + 4;
        return w->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, button).width();
    }
    if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly ||
            tool->arrowType() != Qt::NoArrow)
            return 0;
        return tool->sizeHint().width();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->title().isEmpty()) return 0;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QSize title(fm.horizontalAdvance(WithoutMnemonic(group->title())) + fm.horizontalAdvance(' '),
                          fm.height());
        return w->style()->sizeFromContents(QStyle::CT_GroupBox, &option, title, group).width();
    }
    return 0;
}

// Every cut text of the shown controls of `window` (the window included).
inline std::vector<TCutText> FindCutTexts(QWidget* window) {
    // A text set just before the check has its layout pass still queued; a
    // loaded machine may not have run it yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::vector<TCutText> cut;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (w != window && !w->isVisibleTo(window)) continue;
        if (w->window() != window) continue;  // a window of its own is checked on its own
        bool height = false;
        const int needed = NeededSize(w, height);
        if (needed <= 0) continue;
        const QRect shown = ShownRect(w);
        const int has = height ? shown.height() : shown.width();
        if (needed <= has) continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(w)) text = group->title();
        cut.push_back({window->objectName().toStdString(), w->objectName().toStdString(), text.toStdString(),
                       needed, has});
    }
    return cut;
}

}  // namespace qv::test
