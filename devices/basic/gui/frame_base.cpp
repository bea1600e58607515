/*
 * Implements the shared device frame: a window holding one tab widget, sheets that start hidden
 * and are shown by name, controls made from design tables, rows cloned from hidden templates, and
 * tri-state group checks. Every control is found again by object name through findChild. A derived
 * frame's constructor adds sheets, then controls, then rows and group checks, and ends with
 * Finish. Drops on the tab widget reach DockDrop through an event filter. The destructor undocks
 * the terminal and frees the window together with all its children.
 */
#include "devices/basic/gui/frame_base.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/gui/module_helpers.h"
#include "core/error.h"
#include "link/gui/terminal.h"
#include "settings/gui/control_adapters.h"

namespace qv {
namespace {

// Hands the page control's drag and drop events to its frame.
class TDropFilter : public QObject {
public:
    // Parented to the page control, so Qt frees the filter along with it. The captured frame
    // outlives the page control, because the frame's destructor frees the window.
    TDropFilter(QObject* parent, std::function<bool(QEvent*)> filter) : QObject(parent), filter_(std::move(filter)) {}

protected:
    // Returning true stops the event here; returning false lets the page control handle it as
    // usual.
    bool eventFilter(QObject*, QEvent* event) override { return filter_(event); }

private:
    std::function<bool(QEvent*)> filter_;
};

}  // namespace

TDeviceFrame::TDeviceFrame(const TDeviceFrameServices& services, const char* frameName, const char* pageControlName)
    : Services(services) {
    // Everything else becomes a child of this window, so freeing it in the destructor also frees
    // the page control, the sheets and every control.
    widget_ = new TFrameWidget(*this);
    widget_->setObjectName(QString::fromLatin1(frameName));
    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(0, 0, 0, 0);
    pageControl_ = new QTabWidget(widget_);
    pageControl_->setObjectName(QString::fromLatin1(pageControlName));
    // Tabs on several lines rather than scrolled.
    pageControl_->setUsesScrollButtons(false);
    layout->addWidget(pageControl_);
    // Qt delivers drag events to a widget only if it accepts drops, and the filter installed next
    // sees only what the page control receives.
    pageControl_->setAcceptDrops(true);
    pageControl_->installEventFilter(
        new TDropFilter(pageControl_, [this](QEvent* e) { return FilterPageControl(e); }));
}

TDeviceFrame::~TDeviceFrame() {
    // Undocks only while the terminal is still parented to this page control. A frame destroyed
    // after another frame has taken the terminal leaves it where it is.
    if (Services.Terminal && pageControl_ && Services.Terminal->ParentPageControl() == pageControl_.data())
        Services.Terminal->SetParentPageControl(nullptr);
    delete widget_.data();
}

void TDeviceFrame::Finish(std::initializer_list<const char*> sheets) {
    // Stores the pointers, not the strings, for later ShowSheets calls, so the names must stay
    // valid for the frame's life, as string literals do.
    sheets_.assign(sheets.begin(), sheets.end());
    ShowSheets(true);
    // Docking follows the sheets made earlier, and index 0 is made current afterwards, so the
    // frame opens on its first tab whatever docking made current.
    if (Services.Terminal) Services.Terminal->SetParentPageControl(pageControl_);
    if (auto* combo = Control<QComboBox>("ComboSCA")) LoadSmscList(*combo, Services.DataFolder);
    if (pageControl_) pageControl_->setCurrentIndex(0);
}

void TDeviceFrame::ShowSheets(bool shown) {
    for (const char* sheet : sheets_) SetSheetVisible(sheet, shown);
}

bool TDeviceFrame::FilterPageControl(QEvent* event) {
    // A drag is accepted only when it comes from the terminal's form; other drags are left to the
    // page control. A drop is accepted and handed to DockDrop, which ignores any other source and
    // does not use the position.
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        if (!Services.Terminal || !Services.Terminal->IsTerminalForm(e->source())) return false;
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QPoint at = e->position().toPoint();
        DockDrop(pageControl_, e->source(), at.x(), at.y());
        e->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

// The sheet is found as the form's parent widget; a form outside this page control gives -1, so no
// tab moves, but the carets are still reset. Example: with six tabs and the terminal's sheet at
// index 2, the sheet is read first, then moved to index 5, given image 5 and made current.
void TDeviceFrame::DockDrop(QObject* sender, QObject* source, int, int) {
    if (!pageControl_ || sender != pageControl_.data()) return;
    VOrvTerminal* terminal = Services.Terminal;
    if (!terminal || !source || !terminal->IsTerminalForm(source)) return;
    auto* form = qobject_cast<QWidget*>(source);
    const int index = form && form->parentWidget() ? pageControl_->indexOf(form->parentWidget()) : -1;
    if (index >= 0) {
        QWidget* sheet = pageControl_->widget(index);
        const int last = pageControl_->count() - 1;
        pageControl_->tabBar()->moveTab(index, last);
        sheet->setProperty("imageIndex", kTerminalTabImage);
        if (Services.TabImage) pageControl_->setTabIcon(last, Services.TabImage(kTerminalTabImage));
        pageControl_->setCurrentIndex(last);
    }
    terminal->ResetEditCarets();
}

// The tab starts hidden and shows only through ShowSheets or SetSheetVisible. The image index is
// also stored as the sheet's imageIndex property.
QWidget* TDeviceFrame::AddSheet(const char* name, const char* caption, int imageIndex) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(name));
    sheet->setProperty("imageIndex", imageIndex);
    const int index = pageControl_->addTab(sheet, QString::fromUtf8(caption));
    if (Services.TabImage) pageControl_->setTabIcon(index, Services.TabImage(imageIndex));
    pageControl_->setTabVisible(index, false);
    return sheet;
}

// A missing parent throws EQvError naming the control, and the controls made so far are kept. A
// null caption counts as empty. Edits and combo boxes ignore the caption, and combo boxes are made
// editable.
void TDeviceFrame::AddControls(const TControlSpec* specs, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const TControlSpec& c = specs[i];
        auto* parent = Control<QWidget>(c.Parent);
        if (!parent) throw EQvError(std::string("frame control without its parent: ") + c.Name);
        const QString caption = QString::fromUtf8(c.Caption ? c.Caption : "");
        QWidget* w = nullptr;
        switch (c.Kind) {
        case TControlSpec::Label:
            w = new QLabel(caption, parent);
            break;
        case TControlSpec::Edit:
            w = new QLineEdit(parent);
            break;
        case TControlSpec::Check:
            w = new QCheckBox(caption, parent);
            break;
        case TControlSpec::Combo: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            w = combo;
            break;
        }
        case TControlSpec::Radio:
            w = new QRadioButton(caption, parent);
            break;
        case TControlSpec::Group:
            w = new QGroupBox(caption, parent);
            break;
        }
        w->setObjectName(QString::fromLatin1(c.Name));
        w->setGeometry(c.Left, c.Top, c.Width, c.Height);
        w->setVisible(!c.Hidden);
    }
}

void TDeviceFrame::SetControlVisible(const char* name, bool visible) {
    if (auto* w = Control<QWidget>(name)) w->setVisible(visible);
}

void TDeviceFrame::SetSheetVisible(const char* name, bool visible) {
    if (!pageControl_) return;
    if (auto* sheet = Control<QWidget>(name)) {
        const int index = pageControl_->indexOf(sheet);
        if (index >= 0) pageControl_->setTabVisible(index, visible);
    }
}

// The template must be a label, check box or edit; anything else throws EQvError. Example: for a
// template at top 50, row 3 is copied to top 50 + 23 x 3 = 119. With captionBase 1, the %1 in the
// caption pattern reads 4 while the %1 in the name pattern reads 3.
void TDeviceFrame::CloneRows(const TRowClone* row, std::size_t count, int rows, int captionBase) {
    for (std::size_t k = 0; k < count; ++k) {
        const auto* templ = Control<QWidget>(row[k].Template);
        if (!templ) throw EQvError(std::string("frame without the row template ") + row[k].Template);
        QWidget* sheet = templ->parentWidget();
        for (int i = 0; i < rows; ++i) {
            QWidget* copy = nullptr;
            if (const auto* label = qobject_cast<const QLabel*>(templ)) {
                auto* l = new QLabel(QString::fromLatin1(row[k].Caption).arg(i + captionBase), sheet);
                l->setAlignment(label->alignment());
                l->setWordWrap(label->wordWrap());
                l->setAutoFillBackground(label->autoFillBackground());
                copy = l;
            } else if (qobject_cast<const QCheckBox*>(templ)) {
                copy = new QCheckBox(sheet);
            } else if (qobject_cast<const QLineEdit*>(templ)) {
                copy = new QLineEdit(sheet);
            } else {
                throw EQvError(std::string("row template of no known class: ") + row[k].Template);
            }
            copy->setObjectName(QString::fromLatin1(row[k].Pattern).arg(i));
            copy->setGeometry(templ->geometry().translated(0, kRowPitch * i));
            copy->setFont(templ->font());
            copy->setVisible(qobject_cast<QLabel*>(copy) != nullptr);
        }
    }
}

// The check goes on the label's parent. Example: a template at left 252, 20 by 21, under a label
// at top 26 gives a check at 252, 28, sized 20 by 21.
void TDeviceFrame::MakeGroupChecks(const TGroupColumn* columns, std::size_t count) {
    for (std::size_t c = 0; c < count; ++c) {
        const TGroupColumn& column = columns[c];
        const auto* templ = Control<QWidget>(column.Template);
        const auto* label = Control<QLabel>(column.Label);
        if (!templ || !label) throw EQvError(std::string("frame without the column of ") + column.Name);
        auto* check = new QCheckBox(label->parentWidget());
        check->setObjectName(QString::fromLatin1(column.Name));
        check->setGeometry(templ->x(), label->y() + kGroupCheckOffset, templ->width(), templ->height());
        check->setTristate(true);
        check->setToolTip(QString::fromUtf8(column.Hint));
    }
}

// Non-checkable buttons give null. A tri-state check box is wrapped as a group check; any other
// check box or radio button is wrapped as a plain check. The tri-state flag set by MakeGroupChecks
// is therefore what tells the two apart.
TControlPtr<ICheckControl> TDeviceFrame::CheckControl(const std::string& name) const {
    auto* button = Control<QAbstractButton>(QString::fromStdString(name));
    if (!button || !button->isCheckable()) return nullptr;
    auto* check = qobject_cast<QCheckBox*>(button);
    return check && check->isTristate() ? GroupCheckOf(check) : CheckOf(button);
}

// An edit is searched for before a label, so when both carry the name the edit is returned;
// neither gives null.
TControlPtr<ITextControl> TDeviceFrame::TextControl(const std::string& name) const {
    const QString n = QString::fromStdString(name);
    if (auto* edit = Control<QLineEdit>(n)) return EditOf(edit);
    if (auto* label = Control<QLabel>(n)) return LabelOf(label);
    return nullptr;
}

TControlPtr<IComboControl> TDeviceFrame::ComboControl(const std::string& name) const {
    auto* combo = Control<QComboBox>(QString::fromStdString(name));
    return combo ? ComboOf(combo) : nullptr;
}

}  // namespace qv
