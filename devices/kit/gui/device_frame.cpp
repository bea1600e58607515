#include "devices/kit/gui/device_frame.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "core/error.h"
#include "controls/gui/frame_check.h"
#include "controls/gui/rotate_label.h"
#include "core/gui/control_helpers.h"
#include "core/gui/qt_text.h"
#include "devices/kit/scrolled_rows.h"
#include "link/gui/terminal.h"
#include "settings/gui/control_adapters.h"

namespace qv {
namespace {

// The least room kept between a grown control and the one it moves.
constexpr int kMinGap = 4;
// The least room kept between a page's controls and its right edge, as the
// designs keep at its left.
constexpr int kPageMargin = 8;

// A display (a read-only edit of a text the user reads) carries the texts
// reserved for it under this property, the texts of the other channels its
// row shows when rows scroll.
constexpr char kDisplayTexts[] = "qvDisplayTexts";

// The width a display needs to show `text` whole: as QLineEdit draws, 2
// pixels each side and a caret's pixel, in the style's frame.
int DisplayWidth(const QLineEdit& edit, const QString& text) {
    const QFontMetrics fm = edit.fontMetrics();
    const QMargins margins = edit.textMargins();
    const int content = fm.horizontalAdvance(text) + 1 + 2 * 2 + margins.left() + margins.right();
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(content, fm.height()), &edit).width();
}

// A display made from the frame's tables or cloned from one.
QLineEdit* NewDisplay(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
    edit->setProperty(kDisplayTexts, QStringList());
    // An edit's text does not change its size hint: the frame is told.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->updateGeometry(); });
    return edit;
}

bool IsDisplay(const QWidget* w) { return qobject_cast<const QLineEdit*>(w) && w->property(kDisplayTexts).isValid(); }

// The width the control's caption needs with its font; 0 for controls
// without a caption.
int NeededWidth(QWidget* w) {
    if (IsDisplay(w)) {
        const auto* edit = static_cast<const QLineEdit*>(w);
        QStringList texts = edit->property(kDisplayTexts).toStringList();
        texts.push_back(edit->text());
        int widest = 0;
        for (const QString& text : texts)
            if (!text.isEmpty()) widest = std::max(widest, DisplayWidth(*edit, text));
        return widest;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text().isEmpty() || label->wordWrap() ? 0 : label->sizeHint().width();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        return button->text().isEmpty() ? 0 : button->sizeHint().width();
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        return group->title().isEmpty() ? 0 : group->minimumSizeHint().width();
    }
    // A drop-down list shows whichever item is chosen whole; an edit with
    // a list scrolls what it holds.
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        return list->isEditable() || list->count() == 0 ? 0 : list->sizeHint().width();
    }
    return RZCheckCaptionWidth(w);
}

// The width a heading's text takes in a label `width` wide: a wrapped
// one's widest line.
int HeadingTextWidth(const QLabel& label, int width) {
    if (label.text().isEmpty()) return 0;
    if (!label.wordWrap()) return std::min(width, label.sizeHint().width());
    const QRect lines = label.fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, label.text());
    return std::min(width, lines.width());
}

// A combo box measured by its items, whose changes reach the frame's
// fitting as a layout request of its parent.
void MeasureByItems(QComboBox* combo) { combo->setSizeAdjustPolicy(QComboBox::AdjustToContents); }

// A drop-down list's or combo box's built-in items, one a line.
void AddItems(QComboBox* combo, const char* items) {
    if (!items) return;
    for (const QString& item : QString::fromUtf8(items).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        combo->addItem(item);
    }
}

bool OverlapVertically(const QRect& a, const QRect& b) { return a.top() < b.bottom() + 1 && b.top() < a.bottom() + 1; }

}  // namespace

TDeviceFrame::TDeviceFrame(const TDeviceFrameServices& services, const TFrameSpec& spec)
    : services_(services), spec_(spec) {
    widget_ = new TFrameWidget(*this);
    widget_->setObjectName(QString::fromLatin1(spec.FrameName));
    AddOwn(widget_);
    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(0, 0, 0, 0);
    pageControl_ = new QTabWidget(widget_);
    pageControl_->setObjectName(QString::fromLatin1(spec.PageControlName));
    AddOwn(pageControl_);
    pageControlObject_ = pageControl_;
    // Every tab in view rather than scrolled: the page control asks for the
    // width of all its tabs.
    pageControl_->setUsesScrollButtons(false);
    layout->addWidget(pageControl_);
    pageControl_->setAcceptDrops(true);
    auto* filter = new TFrameFilter(widget_, [this](QObject* watched, QEvent* e) { return Filter(watched, e); });
    widget_->installEventFilter(filter);
    pageControl_->installEventFilter(filter);

    for (const TSheetSpec& sheet : spec.Sheets) AddSheet(sheet);
    for (std::span<const TControlSpec> table : spec.Controls) AddControls(table);
    for (const char* name : spec.Hidden) {
        if (auto* w = Control<QWidget>(name)) {
            w->setVisible(false);
            design_[w].Pushes = false;
        }
    }
    for (const TRowSpec* rows : spec.Rows) CloneRows(*rows);
    for (const TRowSpec* rows : spec.Rows) MakeGroupChecks(*rows);
    for (const TRowSpec* rows : spec.Rows) FindHeadings(*rows);
    for (const TRowSpec* rows : spec.Rows) SetUpScrollBar(*rows);
    for (const QPointer<QWidget>& c : containers_) c->installEventFilter(filter);

    ShowSheets(true);
    if (services_.Terminal) services_.Terminal->SetParentPageControl(pageControl_);
    if (auto* combo = Control<QComboBox>("ComboSCA")) LoadSmscList(*combo, services_.DataFolder);
    if (pageControl_) pageControl_->setCurrentIndex(0);
}

TDeviceFrame::~TDeviceFrame() {
    if (services_.Terminal && pageControl_ && services_.Terminal->ParentPageControl() == pageControl_.data())
        services_.Terminal->SetParentPageControl(nullptr);
    delete widget_.data();
}

void TDeviceFrame::ShowSheet(const char* name, bool shown) {
    auto* sheet = Control<QWidget>(name);
    const int index = sheet && pageControl_ ? pageControl_->indexOf(sheet) : -1;
    if (index >= 0) pageControl_->setTabVisible(index, shown);
}

void TDeviceFrame::ShowControl(const char* name, bool shown) {
    auto* w = Control<QWidget>(name);
    if (!w) return;
    w->setVisible(shown);
    const auto design = design_.find(w);
    if (design != design_.end()) design->second.Pushes = shown;
}

void TDeviceFrame::AddRows(const TRowSpec& rows) {
    CloneRows(rows);
    MakeGroupChecks(rows);
    FindHeadings(rows);
    SetUpScrollBar(rows);
}

void TDeviceFrame::Building(const TModuleBuild& build) {
    if (spec_.Building) spec_.Building(*this, build);
}

void TDeviceFrame::ShowSheets(bool shown) {
    if (!pageControl_) return;
    for (const TSheetSpec& s : spec_.Sheets) {
        if (!s.Shown) continue;
        if (auto* sheet = Control<QWidget>(s.Name)) {
            const int index = pageControl_->indexOf(sheet);
            if (index >= 0) pageControl_->setTabVisible(index, shown);
        }
    }
}

bool TDeviceFrame::Filter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::Drop) {
        if (watched != pageControlObject_) return false;
        switch (type) {
            case QEvent::DragEnter: {
                auto* e = static_cast<QDragEnterEvent*>(event);
                if (!services_.Terminal || !services_.Terminal->IsTerminalForm(e->source())) return false;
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
    // A caption changed on a visible sheet, or a sheet shows texts that
    // changed while it was hidden.
    if (type == QEvent::Show || type == QEvent::LayoutRequest) FitTexts();
    return false;
}

void TDeviceFrame::DockDrop(QObject* sender, QObject* source, int, int) {
    if (!pageControl_ || sender != pageControl_.data()) return;
    VOrvTerminal* terminal = services_.Terminal;
    if (!terminal || !source || !terminal->IsTerminalForm(source)) return;
    auto* form = qobject_cast<QWidget*>(source);
    const int index = form && form->parentWidget() ? pageControl_->indexOf(form->parentWidget()) : -1;
    if (index >= 0) {
        QWidget* sheet = pageControl_->widget(index);
        const int last = pageControl_->count() - 1;
        pageControl_->tabBar()->moveTab(index, last);
        sheet->setProperty("imageIndex", kTerminalTabImage);
        if (services_.TabImage) pageControl_->setTabIcon(last, services_.TabImage(kTerminalTabImage));
        pageControl_->setCurrentIndex(last);
    }
    terminal->ResetEditCarets();
}

QWidget* TDeviceFrame::AddSheet(const TSheetSpec& s) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(s.Name));
    AddOwn(sheet);
    sheet->setProperty("imageIndex", s.Image);
    const int index = pageControl_->addTab(sheet, QString::fromUtf8(s.Caption));
    if (services_.TabImage) pageControl_->setTabIcon(index, services_.TabImage(s.Image));
    pageControl_->setTabVisible(index, false);
    containers_.emplace_back(sheet);
    return sheet;
}

void TDeviceFrame::Designed(QWidget* control, bool pushes) {
    design_[control] = {control->geometry(), pushes};
}

void TDeviceFrame::AddControls(std::span<const TControlSpec> specs) {
    for (const TControlSpec& c : specs) {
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
            case TControlSpec::Combo:
            case TControlSpec::List: {
                auto* combo = new QComboBox(parent);
                combo->setEditable(c.Kind == TControlSpec::Combo);
                MeasureByItems(combo);
                AddItems(combo, c.Items);
                // A combo box's caption may hold its designed items, one a line.
                if (c.Kind == TControlSpec::Combo && !caption.isEmpty()) {
                    combo->addItems(caption.split(QLatin1Char('\n')));
                }
                w = combo;
                break;
            }
            case TControlSpec::RZCheck:
                w = NewFrameRZCheck(parent, caption);
                break;
            case TControlSpec::ScrollBar:
                w = new QScrollBar(Qt::Vertical, parent);
                break;
            case TControlSpec::PaintBox:
                w = new QWidget(parent);
                break;
            case TControlSpec::SpeedButton: {
                auto* button = new QToolButton(parent);
                button->setText(caption);
                button->setCheckable(true);
                w = button;
                break;
            }
            case TControlSpec::Radio:
                w = new QRadioButton(caption, parent);
                break;
            case TControlSpec::RotateLabel:
                w = new TRotateLabel(caption, parent);
                break;
            case TControlSpec::Group:
                w = new QGroupBox(caption, parent);
                containers_.emplace_back(w);
                break;
            case TControlSpec::Memo:
                w = new QPlainTextEdit(parent);
                break;
            case TControlSpec::TrackBar: {
                auto* slider = new QSlider(Qt::Horizontal, parent);
                slider->setTickPosition(QSlider::TicksBelow);
                slider->setPageStep(1);
                w = slider;
                break;
            }
            case TControlSpec::Picture: {
                auto* picture = new QLabel(parent);
                picture->setScaledContents(true);
                w = picture;
                break;
            }
            case TControlSpec::Display:
                w = NewDisplay(parent);
                break;
        }
        w->setObjectName(QString::fromLatin1(c.Name));
        AddOwn(w);
        w->setGeometry(c.Left, c.Top, c.Width, c.Height);
        w->setVisible(!c.Hidden);
        Designed(w, !c.Hidden);
    }
}

void TDeviceFrame::CloneRows(const TRowSpec& rows) {
    struct TCloned {
        const char* templateName;
        int field;  // -1: the row label
    };
    std::vector<TCloned> templates;
    if (rows.LabelTemplate) templates.push_back({rows.LabelTemplate, -1});
    for (int f = 0; f < rows.FieldCount(); ++f) templates.push_back({rows.Field(f).Template, f});
    for (const auto& [templateName, field] : templates) {
        auto* templ = Control<QWidget>(templateName);
        if (!templ) throw EQvError(std::string("frame without the row template ") + templateName);
        QWidget* parent = templ->parentWidget();
        auto* templLabel = qobject_cast<QLabel*>(templ);
        if (templLabel) {
            // Row labels are transparent and centred vertically.
            templLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            templLabel->setAutoFillBackground(false);
        }
        for (int i = 0; i < rows.Shown; ++i) {
            QWidget* copy = nullptr;
            if (templLabel) {
                // The row label numbers its row; a label of a field keeps its
                // template's caption.
                const QString caption = field < 0 && rows.LabelCaption
                                            ? QString::fromStdString(RowText(rows.LabelCaption, i + rows.LabelBase))
                                            : templLabel->text();
                auto* l = new QLabel(caption, parent);
                l->setAlignment(templLabel->alignment());
                l->setWordWrap(templLabel->wordWrap());
                l->setAutoFillBackground(templLabel->autoFillBackground());
                copy = l;
            } else if (IsRZCheck(templ)) {
                copy = NewFrameRZCheck(parent, QString());
                copy->setPalette(templ->palette());
            } else if (qobject_cast<const QCheckBox*>(templ)) {
                // A check box keeps its template's colour.
                copy = new QCheckBox(parent);
                copy->setPalette(templ->palette());
                copy->setAutoFillBackground(templ->autoFillBackground());
            } else if (IsDisplay(templ)) {
                copy = NewDisplay(parent);
            } else if (const auto* templEdit = qobject_cast<const QLineEdit*>(templ)) {
                auto* edit = new QLineEdit(parent);
                edit->setReadOnly(templEdit->isReadOnly());
                edit->setPalette(templEdit->palette());
                edit->setEnabled(templEdit->isEnabled());
                copy = edit;
            } else if (const auto* templCombo = qobject_cast<const QComboBox*>(templ)) {
                // A combo box takes its template's items.
                auto* combo = new QComboBox(parent);
                combo->setEditable(templCombo->isEditable());
                MeasureByItems(combo);
                for (int item = 0; item < templCombo->count(); ++item) combo->addItem(templCombo->itemText(item));
                combo->setPalette(templCombo->palette());
                copy = combo;
            } else if (auto* button = qobject_cast<const QToolButton*>(templ)) {
                auto* b = new QToolButton(parent);
                b->setText(button->text());
                b->setIcon(button->icon());
                b->setCheckable(button->isCheckable());
                copy = b;
            } else {
                throw EQvError(std::string("row template of no known class: ") + templateName);
            }
            const std::string name =
                field < 0 ? RowText(rows.LabelControl, i) : RowControlName(rows, field, i);
            copy->setObjectName(QString::fromStdString(name));
            AddOwn(copy);
            const int step = rows.Pitch * i;
            copy->setGeometry(templ->geometry().translated(rows.Rightward ? step : 0, rows.Rightward ? 0 : step));
            copy->setFont(templ->font());
            // Labels show at once; the rest waits for its binding.
            copy->setVisible(templLabel != nullptr);
            Designed(copy, true);
        }
    }
}

void TDeviceFrame::MakeGroupChecks(const TRowSpec& rows) {
    for (const TGroupColumn& column : rows.GroupColumns) {
        const char* templateName = rows.Field(column.Field).Template;
        const auto* templ = Control<QWidget>(templateName);
        const auto* label = Control<QLabel>(column.Label);
        if (!templ || !label) throw EQvError(std::string("frame without the column of ") + column.Name);
        auto* check = new QCheckBox(label->parentWidget());
        check->setObjectName(QString::fromLatin1(column.Name));
        AddOwn(check);
        check->setGeometry(templ->x(), label->y() + kGroupCheckOffset, templ->width(), templ->height());
        check->setTristate(true);
        check->setToolTip(ToQString(column.Hint));
        Designed(check, true);
    }
}

void TDeviceFrame::FindHeadings(const TRowSpec& rows) {
    // Rows cloned to the right are columns of their own, each a channel.
    if (rows.Rightward) return;
    for (int f = 0; f < rows.FieldCount(); ++f) {
        const auto* templ = Control<QWidget>(rows.Field(f).Template);
        const auto designed = templ ? design_.find(templ) : design_.end();
        if (designed == design_.end()) continue;
        const QRect column = designed->second.Rect;
        // The nearest label above the column, the one most over it.
        const QWidget* heading = nullptr;
        int headingBottom = 0;
        int headingOver = 0;
        for (QObject* o : templ->parentWidget()->children()) {
            auto* label = qobject_cast<QLabel*>(o);
            const auto known = label ? design_.find(label) : design_.end();
            if (known == design_.end() || label->inherits("qv::TRotateLabel")) continue;
            // A group check's label captions the check beside it.
            if (std::any_of(rows.GroupColumns.begin(), rows.GroupColumns.end(), [&](const TGroupColumn& g) {
                    return label->objectName() == QLatin1String(g.Label);
                }))
                continue;
            const QRect box = known->second.Rect;
            const int bottom = box.bottom() + 1;
            if (bottom > column.top() || column.top() - bottom > kHeadingReach) continue;
            const int over = std::min(box.right(), column.right()) + 1 - std::max(box.left(), column.left());
            if (over <= 0) continue;
            if (!heading || bottom > headingBottom || (bottom == headingBottom && over > headingOver)) {
                heading = label;
                headingBottom = bottom;
                headingOver = over;
            }
        }
        if (!heading) continue;
        design_[heading].IsHeading = true;
        const auto follow = [&](const QWidget* w) {
            const auto at = w ? design_.find(w) : design_.end();
            if (at != design_.end()) at->second.Heading = heading;
        };
        follow(templ);
        for (int i = 0; i < rows.Shown; ++i) follow(Control<QWidget>(QString::fromStdString(RowControlName(rows, f, i))));
        // A group check goes with its column, and its label with it (a label
        // the checks of several columns share stands beside the first).
        for (const TGroupColumn& group : rows.GroupColumns) {
            if (group.Field != f) continue;
            follow(Control<QWidget>(group.Name));
            const auto label = design_.find(Control<QWidget>(group.Label));
            if (label != design_.end() && !label->second.Heading) label->second.Heading = heading;
        }
    }
}

void TDeviceFrame::SetUpScrollBar(const TRowSpec& rows) {
    if (!rows.ScrollBar) return;
    auto* bar = Control<QScrollBar>(rows.ScrollBar);
    if (!bar) throw EQvError(std::string("frame without the scroll bar ") + rows.ScrollBar);
    // A page of rows; positions from the first channel to the last full page.
    const int page = std::min(rows.Channels, rows.Shown);
    bar->setRange(0, std::max(0, rows.Channels - page));
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(1);
    bar->setValue(0);
    bar->setVisible(rows.Channels > rows.Shown);
    const TRowSpec* scrolled = &rows;
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, scrolled](int position) {
        if (OnScroll) OnScroll(*scrolled, position);
    });
}

void TDeviceFrame::AdjustLayout() {
    if (spec_.AdjustLayout) spec_.AdjustLayout(*this);
}

void TDeviceFrame::ReserveRowTexts(const TRowSpec& rows, int field, const std::vector<std::string>& texts) {
    if (field < 0 || field >= rows.FieldCount()) return;
    QStringList reserved;
    for (const std::string& text : texts) reserved.push_back(ToQString(text));
    for (int row = 0; row < rows.Shown; ++row) {
        auto* w = Control<QWidget>(QString::fromStdString(RowControlName(rows, field, row)));
        if (IsDisplay(w)) w->setProperty(kDisplayTexts, reserved);
    }
    FitTexts();
}

void TDeviceFrame::MoveControl(const char* name, int left, int top) {
    auto* w = Control<QWidget>(name);
    if (!w) return;
    const auto design = design_.find(w);
    if (design != design_.end()) design->second.Rect.moveTo(left, top);
    w->move(left, top);
    FitTexts();
}

void TDeviceFrame::FitTexts() {
    if (fitting_) return;
    fitting_ = true;
    // Groups before the sheets that hold them: a grown group moves its
    // neighbours.
    for (auto it = containers_.rbegin(); it != containers_.rend(); ++it) {
        if (*it) FitContainer(*it);
    }
    fitting_ = false;
}

void TDeviceFrame::FitContainer(QWidget* container) {
    struct TItem {
        QWidget* w;
        QRect design;
        bool pushes;
        int width;  // as fitted
        int caption;  // the width its caption needs; 0 without one
        int text;     // a heading's text as it stands (a wrapped one on its widest line)
        bool isHeading;
        const QWidget* headingOf;  // the column's heading, for a control of a column
        int left = 0;
        int key = 0;  // where its column was designed: its own left, or its heading's
        const struct TItem* heading = nullptr;
    };
    std::vector<TItem> items;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        const auto designed = w ? design_.find(w) : design_.end();
        if (designed == design_.end()) continue;
        const QRect design = designed->second.Rect;
        const int caption = NeededWidth(w);
        int width = std::max(design.width(), caption);
        // A group holds what grew inside it, with its right margin.
        if (qobject_cast<QGroupBox*>(w)) {
            int contentRight = 0, designRight = 0;
            for (QObject* inner : w->children()) {
                auto* child = qobject_cast<QWidget*>(inner);
                const auto inside = child ? design_.find(child) : design_.end();
                if (inside == design_.end() || child->isHidden()) continue;
                contentRight = std::max(contentRight, child->geometry().right() + 1);
                designRight = std::max(designRight, inside->second.Rect.right() + 1);
            }
            const int margin = std::max(kMinGap, design.width() - designRight);
            if (contentRight > 0) width = std::max(width, contentRight + margin);
        }
        const bool heading = designed->second.IsHeading && designed->second.Pushes;
        items.push_back({w, design, designed->second.Pushes, width, qobject_cast<QLabel*>(w) ? caption : 0,
                         heading ? HeadingTextWidth(*static_cast<QLabel*>(w), width) : 0, heading,
                         designed->second.Heading});
    }
    // A column's controls go where their heading goes, when it is shown.
    for (TItem& item : items) {
        item.key = item.design.left();
        for (const TItem& h : items)
            if (item.headingOf && h.w == item.headingOf && h.isHeading) item.heading = &h;
        if (item.heading) item.key = item.heading->design.left();
    }
    // Where a control stands from its column's left: under the middle of
    // its heading as the heading grew.
    const auto offset = [](const TItem& item) {
        if (!item.heading) return 0;
        const TItem& h = *item.heading;
        return item.design.left() - h.design.left() + (h.width - h.design.width()) / 2;
    };
    // Columns from the left: each control starts where it was designed, or
    // a few pixels right of every control before it on its line that grew
    // or moved, or of a caption whose text would run into its own (a
    // heading's into the next heading's text: more than a few pixels); a
    // column of controls designed at one place, or under one heading, moves
    // as one.
    std::map<int, std::vector<TItem*>> columns;
    for (TItem& item : items) columns[item.key].push_back(&item);
    for (auto& [key, column] : columns) {
        int columnLeft = key;
        for (TItem* c : column) {
            const int at = offset(*c);
            for (const TItem& p : items) {
                if (!p.pushes || p.key >= key || p.design.right() >= c->design.right()) continue;
                const bool headings = p.isHeading && c->isHeading;
                const bool runsInto = headings ? p.left + p.text + kHeadingGap > key + at
                                               : p.caption > 0 && c->caption > 0 && p.left + p.caption + kMinGap > key + at;
                if (p.left == p.design.left() && p.width == p.design.width() && !runsInto) continue;
                if (!OverlapVertically(p.design, c->design)) continue;
                int needed = p.left + p.width + kMinGap;
                if (headings) needed = std::max(needed, p.left + p.text + kHeadingGap);
                columnLeft = std::max(columnLeft, needed - at);
            }
        }
        for (TItem* c : column) c->left = columnLeft + offset(*c);
    }
    for (const TItem& item : items) {
        const QRect fitted(item.left, item.design.top(), item.width, item.design.height());
        if (item.w->geometry() != fitted) item.w->setGeometry(fitted);
    }
    // What grew up to a page's right edge widens the page, and the frame
    // with it, rather than touching the edge or running past it.
    if (pageControl_ && pageControl_->indexOf(container) >= 0) {
        int right = 0;
        for (const TItem& item : items)
            if (!item.w->isHidden()) right = std::max(right, item.left + item.width);
        const int least = right > 0 ? right + kPageMargin : 0;
        if (container->minimumWidth() != least) {
            container->setMinimumWidth(least);
            // The page control does not hear of its pages' least sizes: the
            // window that holds the frame is told the frame's need changed.
            pageControl_->updateGeometry();
        }
    }
}

void TDeviceFrame::AddOwn(QWidget* control) {
    const QString name = control->objectName();
    if (name.isEmpty()) return;
    // A name given twice is searched for, as any other.
    if (twice_.contains(name)) return;
    const auto known = own_.constFind(name);
    if (known != own_.cend() && *known && *known != control) {
        own_.remove(name);
        twice_.insert(name);
        return;
    }
    own_.insert(name, control);
}

QWidget* TDeviceFrame::Own(const QString& name) const {
    QWidget* control = own_.value(name);
    // Renamed, or moved out of the frame, it is searched for.
    return control && widget_ && control->objectName() == name && widget_->isAncestorOf(control) ? control : nullptr;
}

QWidget* TDeviceFrame::Named(const std::string& name) {
    auto known = named_.find(name);
    if (known != named_.end() && known->second) return known->second;
    QWidget* w = Control<QWidget>(QString::fromStdString(name));
    if (w) named_[name] = w;
    return w;
}

TControlPtr<ICheckControl> TDeviceFrame::Check(const std::string& name) {
    QWidget* w = Named(name);
    if (w && IsRZCheck(w)) return CheckOf(w);
    auto* button = qobject_cast<QAbstractButton*>(w);
    // A speed button is no check box.
    if (!button || !button->isCheckable() || qobject_cast<QToolButton*>(button)) return nullptr;
    auto* check = qobject_cast<QCheckBox*>(button);
    return check && check->isTristate() ? GroupCheckOf(check) : CheckOf(button);
}

TControlPtr<ITextControl> TDeviceFrame::Text(const std::string& name) {
    QWidget* w = Named(name);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return EditOf(edit);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return MemoOf(memo);
    if (auto* label = qobject_cast<QLabel*>(w)) return LabelOf(label);
    return nullptr;
}

TControlPtr<IComboControl> TDeviceFrame::Combo(const std::string& name) {
    auto* combo = qobject_cast<QComboBox*>(Named(name));
    return combo ? ComboOf(combo) : nullptr;
}

TControlPtr<IButtonControl> TDeviceFrame::Button(const std::string& name) {
    auto* button = qobject_cast<QToolButton*>(Named(name));
    return button ? ButtonOf(button) : nullptr;
}

TControlPtr<ISliderControl> TDeviceFrame::Slider(const std::string& name) {
    auto* slider = qobject_cast<QAbstractSlider*>(Named(name));
    return slider ? SliderOf(slider) : nullptr;
}

TControlPtr<IPaintControl> TDeviceFrame::Paint(const std::string& name) {
    QWidget* box = Named(name);
    // Only a plain widget is drawn by its binding.
    return box && box->metaObject() == &QWidget::staticMetaObject ? PaintBoxOf(box) : nullptr;
}

namespace {

VDeviceModule::TFrameMaker FrameMakerOf(const TFrameSpec& frame, const TDeviceFrameServices& services) {
    return [&frame, services]() -> std::unique_ptr<IDeviceFrame> {
        return std::make_unique<TDeviceFrame>(services, frame);
    };
}

}  // namespace

void RegisterDeviceModule(TModuleFactories& factories, const TModuleSpec& module, const TFrameSpec& frame,
                          const TDeviceFrameServices& services) {
    RegisterDeviceModule(factories, module, FrameMakerOf(frame, services));
}

void RegisterDeviceModule(TModuleFactories& factories, const TModuleSpec& module, const TFrameSpec& frame,
                          const TDeviceFrameServices& services, TModuleMaker maker) {
    RegisterDeviceModule(factories, module, FrameMakerOf(frame, services), std::move(maker));
}

}  // namespace qv
