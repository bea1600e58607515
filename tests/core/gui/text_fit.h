// Finds the texts a window shows cut: a caption (label, check box, radio
// button, button, group title, tab), a table heading or cell, an item of
// a drop-down list or the text of an edit field (a spin box's too) whose
// text needs more room than the control gives it, counting what its
// parents cut off. For the window tests and for whoever
// checks a window or a device frame; the window is shown (laid out) first.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/gui/frame_check.h"
#include "tests/core/gui/event_loop.h"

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

// The sizes Qt gives a tab and a heading section, which it keeps protected.
struct TTabMeasure : QTabBar {
    static int Width(const QTabBar& bar, int index) { return (bar.*&TTabMeasure::tabSizeHint)(index).width(); }
};
struct THeadingMeasure : QHeaderView {
    static int Width(const QHeaderView& header, int logical) {
        return (header.*&THeadingMeasure::sectionSizeFromContents)(logical).width();
    }
};

// One text a control shows and the room it has for it.
struct TTextRoom {
    QString Text;
    int Needed = 0;
    int Has = 0;
};

// The width a push button needs for its text, as the style sizes it.
inline int PushButtonWidth(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    // Without a text in the option the style measures the frame only,
    // not its own minimum width for buttons with text.
    option.features = QStyleOptionButton::None;
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    QSize content(button->fontMetrics().horizontalAdvance(WithoutMnemonic(button->text())),
                  button->fontMetrics().height());
    if (!button->icon().isNull()) content.rwidth() += button->iconSize().width() + 4;
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, content, button).width();
}

// What a closed drop-down list draws one of its items in: the style's
// edit field less a pixel each side (as the common style draws the label).
inline int ComboTextRoom(const QComboBox* combo, const QRect& shown) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return field.adjusted(1, 0, -1, 0).intersected(shown).width();
}

// What an edit field needs to show `text` whole: the width QLineEdit's
// painting compares with its room before it scrolls the text (the text and
// the caret's pixel).
inline int EditTextWidth(const QLineEdit* edit, const QString& text) {
    return edit->fontMetrics().horizontalAdvance(text) + 1;
}

// The room an edit field draws its text in: the style's contents less the
// text margins and the edit's own 2 pixels each side, as far as its parents
// show it.
inline int EditTextRoom(const QLineEdit* edit, const QRect& shown) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    room = room.marginsRemoved(edit->textMargins());
    constexpr int kEditMargin = 2;
    room.adjust(kEditMargin, 0, -kEditMargin, 0);
    return room.intersected(shown).width();
}

inline int ComboItemWidth(const QComboBox* combo, int index) {
    int width = combo->fontMetrics().horizontalAdvance(combo->itemText(index));
    if (!combo->itemIcon(index).isNull()) width += combo->iconSize().width() + 4;
    return width;
}

// Every text `w` shows with what it needs and has: a width, or for a
// wrapped or turned label also a height.
inline std::vector<TTextRoom> TextRooms(const QWidget* w) {
    std::vector<TTextRoom> rooms;
    const QRect shown = ShownRect(w);
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull()) return rooms;
        if (label->wordWrap()) {
            // Its longest word on a line, and all its lines.
            rooms.push_back({label->text(), label->minimumSizeHint().width(), shown.width()});
            rooms.push_back({label->text(), label->heightForWidth(label->width()), shown.height()});
        } else if (label->inherits("qv::TRotateLabel")) {
            // A turned caption runs along the label's height.
            rooms.push_back({label->text(), label->sizeHint().height(), shown.height()});
        } else {
            rooms.push_back({label->text(), label->sizeHint().width(), shown.width()});
        }
        return rooms;
    }
    if (IsRZCheck(w)) {
        if (const int needed = RZCheckCaptionWidth(w)) rooms.push_back({w->property("text").toString(), needed, shown.width()});
        return rooms;
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const auto* button = static_cast<const QAbstractButton*>(w);
        if (!button->text().isEmpty()) rooms.push_back({button->text(), w->sizeHint().width(), shown.width()});
        return rooms;
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (!button->text().isEmpty()) rooms.push_back({button->text(), PushButtonWidth(button), shown.width()});
        return rooms;
    }
    if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
        if (!tool->text().isEmpty() && tool->toolButtonStyle() != Qt::ToolButtonIconOnly &&
            tool->arrowType() == Qt::NoArrow)
            rooms.push_back({tool->text(), tool->sizeHint().width(), shown.width()});
        return rooms;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (group->title().isEmpty()) return rooms;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QFontMetrics fm = group->fontMetrics();
        const QSize title(fm.horizontalAdvance(WithoutMnemonic(group->title())) + fm.horizontalAdvance(' '),
                          fm.height());
        rooms.push_back({group->title(), w->style()->sizeFromContents(QStyle::CT_GroupBox, &option, title, group).width(),
                         shown.width()});
        return rooms;
    }
    if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
        // A tab past the end of a bar without scroll buttons cannot be
        // brought into view.
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty()) continue;
            const QRect tab = bar->tabRect(i);
            rooms.push_back({bar->tabText(i), TTabMeasure::Width(*bar, i),
                             bar->usesScrollButtons() ? tab.width() : tab.intersected(shown).width()});
        }
        return rooms;
    }
    if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
        // A heading has its section, as far as the view shows it: a section
        // past the view's edge is cut there (or not seen at all).
        if (header->orientation() != Qt::Horizontal || !header->model()) return rooms;
        const int inView = header->viewport()->width();
        for (int logical = 0; logical < header->count(); ++logical) {
            if (header->isSectionHidden(logical)) continue;
            const QString text = header->model()->headerData(logical, Qt::Horizontal).toString();
            if (text.isEmpty()) continue;
            const int left = header->sectionViewportPosition(logical);
            const int shownWidth = std::max(0, std::min(left + header->sectionSize(logical), inView) - std::max(left, 0));
            rooms.push_back({text, THeadingMeasure::Width(*header, logical), shownWidth});
        }
        return rooms;
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        // The cells of the rows, the expanded rows' children too, as the view
        // draws them and as far as its width shows them (a row scrolled out
        // of view has the columns of those in view).
        const QAbstractItemModel* model = view->model();
        if (!model) return rooms;
        const auto* tree = qobject_cast<const QTreeView*>(view);
        const QRect inView = view->viewport()->rect();
        std::vector<QModelIndex> parents{view->rootIndex()};
        while (!parents.empty()) {
            const QModelIndex parent = parents.back();
            parents.pop_back();
            for (int row = 0; row < model->rowCount(parent); ++row) {
                for (int column = 0; column < model->columnCount(parent); ++column) {
                    const QModelIndex index = model->index(row, column, parent);
                    if (column == 0 && tree && tree->isExpanded(index)) parents.push_back(index);
                    const QRect cell = view->visualRect(index);
                    const QString text = model->data(index).toString();
                    if (text.isEmpty() || cell.isEmpty()) continue;
                    const int shownWidth =
                        std::max(0, std::min(cell.right(), inView.right()) - std::max(cell.left(), inView.left()) + 1);
                    rooms.push_back({text, view->sizeHintForIndex(index).width(), shownWidth});
                }
            }
        }
        return rooms;
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // An edit field shows its text from the start; what does not fit
        // is cut at its end until the text is scrolled. An edit with a list
        // takes a name of any length (a port's path) and scrolls it.
        if (qobject_cast<const QComboBox*>(edit->parentWidget())) return rooms;
        const QString text = edit->displayText().isEmpty() ? edit->placeholderText() : edit->displayText();
        if (!text.isEmpty()) rooms.push_back({text, EditTextWidth(edit, text), EditTextRoom(edit, shown)});
        return rooms;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        // What is typed into an edit with a list scrolls in it; what is
        // chosen from a list is shown as it stands.
        if (combo->isEditable()) return rooms;
        const int room = ComboTextRoom(combo, shown);
        for (int i = 0; i < combo->count(); ++i)
            if (!combo->itemText(i).isEmpty()) rooms.push_back({combo->itemText(i), ComboItemWidth(combo, i), room});
        return rooms;
    }
    return rooms;
}

// The control's object name; for a part Qt made (a view's heading), the
// named control it belongs to with the part's class.
inline std::string ControlName(const QWidget* w) {
    QString name = w->objectName();
    for (const QWidget* p = w; name.isEmpty() && p->parentWidget(); p = p->parentWidget())
        if (!p->parentWidget()->objectName().isEmpty())
            name = p->parentWidget()->objectName() + "/" + w->metaObject()->className();
    return name.toStdString();
}

// The least room between two captions on one line: a blank's width at the
// least (less reads as one word, "Neg.Name").
inline int CaptionGap(const QWidget* w) { return std::max(3, w->fontMetrics().horizontalAdvance(QLatin1Char(' '))); }

// Where a one-line label draws its caption, in its parent's coordinates
// (as far as the label shows it); empty for a label without one.
inline QRect CaptionRect(const QLabel* label) {
    if (label->text().isEmpty() || !label->pixmap().isNull() || label->wordWrap() ||
        label->inherits("qv::TRotateLabel"))
        return {};
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    const QRect text = label->style()->itemTextRect(label->fontMetrics(), room, label->alignment(), label->isEnabled(),
                                                    WithoutMnemonic(label->text()));
    return text.translated(label->pos()).intersected(label->geometry());
}

// Captions of one parent that run into each other on a line: the text of
// one ends less than a blank before the next begins.
inline void FindCaptionsRunTogether(QWidget* parent, const QWidget* root, std::vector<TCutText>& cut) {
    struct TCaption {
        const QLabel* Label;
        QRect Rect;
    };
    std::vector<TCaption> captions;
    for (QObject* o : parent->children()) {
        const auto* label = qobject_cast<const QLabel*>(o);
        if (!label || !label->isVisibleTo(root)) continue;
        const QRect rect = CaptionRect(label);
        if (!rect.isEmpty()) captions.push_back({label, rect});
    }
    for (const TCaption& a : captions)
        for (const TCaption& b : captions) {
            if (&a == &b || a.Rect.left() > b.Rect.left() || (a.Rect.left() == b.Rect.left() && &a > &b)) continue;
            if (a.Rect.top() > b.Rect.bottom() || b.Rect.top() > a.Rect.bottom()) continue;
            const int gap = b.Rect.left() - (a.Rect.right() + 1);
            const int needed = CaptionGap(a.Label);
            if (gap >= needed) continue;
            cut.push_back({root->window()->objectName().toStdString(),
                           a.Label->objectName().toStdString() + " + " + b.Label->objectName().toStdString(),
                           (WithoutMnemonic(a.Label->text()) + QLatin1Char('|') + WithoutMnemonic(b.Label->text()))
                               .toStdString(),
                           needed, gap});
        }
}

// Every cut text of the shown controls of `root` (itself included) that
// stand in its window, and the captions that run into each other.
inline std::vector<TCutText> FindCutTexts(QWidget* root) {
    // A text set just before the check has its layout pass still queued; a
    // loaded machine may not have run it yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::vector<TCutText> cut;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (w != root && !w->isVisibleTo(root)) continue;
        if (w->window() != root->window()) continue;  // a window of its own is checked on its own
        for (const TTextRoom& room : TextRooms(w)) {
            if (room.Needed <= room.Has) continue;
            cut.push_back({root->window()->objectName().toStdString(), ControlName(w), room.Text.toStdString(),
                           room.Needed, room.Has});
        }
        FindCaptionsRunTogether(w, root, cut);
    }
    return cut;
}

// One line a cut text, for a test's failure message; empty when none is.
inline std::string CutReport(const std::vector<TCutText>& cut) {
    std::string report;
    for (const TCutText& c : cut)
        report += "  " + c.Window + " " + c.Control + " \"" + c.Text + "\" needs " + std::to_string(c.Needed) +
                  " px, has " + std::to_string(c.Has) + "\n";
    return report;
}

// The report of what `root` shows cut once the program has laid out what
// changed last: a window grows to its texts over the next turns of the
// loop, which a loaded machine may take long to reach.
inline std::string SettledCutReport(QWidget* root) {
    RunLoopUntil([root] { return FindCutTexts(root).empty(); });
    return CutReport(FindCutTexts(root));
}

// The width a title needs on a window manager's bar: the title as the
// platform sets it (with the program's name), in bold, and its icon and
// three buttons, each at least two thirds of the bar's height.
inline int TitleBarNeeds(const QWidget* window) {
    QString shown = window->windowTitle();
    if (!QGuiApplication::applicationDisplayName().isEmpty())
        shown += QString::fromUtf8(" \u2014 ") + QGuiApplication::applicationDisplayName();
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(shown) +
           4 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) * 2 / 3;
}

}  // namespace qv::test
