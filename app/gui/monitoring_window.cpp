/*
 * Shows a device's monitoring values as a tree, with a side panel for the focused value and
 * commands for outputs. TMonitoringItemModel presents TMonitoringTree to the view, and each index
 * carries a tree node number as its internal id. The window rebuilds the tree from the driver on a
 * regroup, with a model reset around it, and repaints on every later refresh with a new time for
 * the cell texts. Column widths start at design sizes, load from and save to the app settings on
 * show and hide, and only grow between regroups. The window floats, or docks into a tab widget
 * when it is shown or refreshed while a dock target waits.
 */
#include "app/gui/monitoring_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "app/device_controller.h"
#include "core/app_info_store.h"
#include "core/gui/app_info.h"
#include "core/gui/forms.h"
#include "core/gui/qt_text.h"
#include "core/language.h"
#include "core/ticks.h"
#include "platform/clock.h"
#include "platform/wall_clock.h"

namespace qv {
namespace {

// The language section the window's texts come from, and the key its title is looked up under.
constexpr const char* kSection = "FormMonitoring";
// Column widths are stored under this key as "VSTValues_0" to "VSTValues_5".
constexpr const char* kWidthsKey = "Options\\Forms\\FormMonitoring";
// RefreshTick updates the window only when this much time has passed since the last update.
constexpr std::uint32_t kRefreshMs = 100;
// The delegate reports this height for every row, which matches the view's uniform row heights.
constexpr int kRowHeight = 23;

// A column's heading and its design width, which is the floor a fresh FitColumns grows from.
struct TColumn {
    const char* Title;
    int Width;
};
// One entry per tree column; SetView hides the last two outside the full view.
constexpr TColumn kColumns[TMonitoringTree::kColumns] = {
    {"Po\xF8" "ad\xED", 10}, {"Veli\xE8ina", 115}, {"=", 16}, {"Hodnota", 74}, {"", 47}, {"Nefiltrovan\xE1", 41},
};

// Pages of the side panel, in the order of TMonPage.
constexpr const char* kPageNames[] = {"SheetDIn", "SheetDOut", "SheetWord", "SheetString",
                                      "SheetEnum", "SheetDWORD", "Sheet_Unknown"};

// The tree of values, which tells the width its rows' texts need.
class TValuesView : public QTreeView {
public:
    using QTreeView::QTreeView;
    using QTreeView::sizeHintForColumn;
};

// Draws the read-only edit background behind the value cells of item rows.
class TMonitoringDelegate : public QStyledItemDelegate {
public:
    // Holds references only, so the tree and model must outlive it; both belong to the window that
    // owns the view, which is the delegate's parent.
    TMonitoringDelegate(const TMonitoringTree& tree, const TMonitoringItemModel& model, QObject* parent)
        : QStyledItemDelegate(parent), tree_(tree), model_(model) {}

    // The frame is drawn first and the normal painting follows, so the cell text lies on the
    // sunken read-only background; without a style only the normal painting runs.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int node = model_.NodeOf(index);
        if (node >= 0 && tree_.ReadOnlyCell(node, index.column())) {
            const QWidget* widget = option.widget;
            QStyle* style = widget ? widget->style() : nullptr;
            if (style) {
                QStyleOptionFrame frame;
                frame.initFrom(widget);
                // Leaves a 2-pixel gap on the right and 1 pixel below, so the frames of
                // neighbouring cells stay apart.
                frame.rect = option.rect.adjusted(0, 0, -2, -1);
                frame.state |= QStyle::State_ReadOnly | QStyle::State_Sunken;
                frame.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, widget);
                frame.midLineWidth = 0;
                style->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, painter, widget);
            }
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    // Only the height is fixed; the width stays the text's own, so column fitting still measures
    // content.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kRowHeight);
        return size;
    }

private:
    const TMonitoringTree& tree_;
    const TMonitoringItemModel& model_;
};

}  // namespace

// ---------------------------------------------------------------- the model

TMonitoringItemModel::TMonitoringItemModel(const TMonitoringTree& tree, TMonChannelLookup channels,
                                           TMonTranslate translate, QObject* parent)
    : QAbstractItemModel(parent),
      tree_(tree),
      headers_([] {
          // Header captions come from the column titles, in column order.
          QStringList captions;
          for (const TColumn& column : kColumns) captions << ToQString(column.Title);
          return captions;
      }()),
      channels_(std::move(channels)),
      translate_(std::move(translate)),
      now_(LocalNow()) {}

// Gives -1 for an invalid index, or for an id beyond the tree, as with an index kept across a
// rebuild that shrank it: with 5 nodes, id 7 gives -1.
int TMonitoringItemModel::NodeOf(const QModelIndex& index) const {
    if (!index.isValid()) return -1;
    const auto node = static_cast<int>(index.internalId());
    return node < tree_.NodeCount() ? node : -1;
}

// Row numbers count within the roots or within the parent node's children, and the index carries
// that child's node number; a parent whose children are {8, 9} gives node 9 for row 1.
QModelIndex TMonitoringItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= TMonitoringTree::kColumns) return {};
    const std::vector<int>* rows = &tree_.Roots();
    if (parent.isValid()) {
        const int p = NodeOf(parent);
        if (p < 0) return {};
        rows = &tree_.Node(p).Children;
    }
    // A row past the end gives an invalid index instead of reading outside the vector.
    if (row >= static_cast<int>(rows->size())) return {};
    return createIndex(row, column, static_cast<quintptr>((*rows)[static_cast<std::size_t>(row)]));
}

// Roots have a negative Parent and get the invalid root index; a parent index always sits in
// column 0, at the row the tree stored for that node.
QModelIndex TMonitoringItemModel::parent(const QModelIndex& child) const {
    const int node = NodeOf(child);
    if (node < 0) return {};
    const int p = tree_.Node(node).Parent;
    if (p < 0) return {};
    return createIndex(tree_.Node(p).Row, 0, static_cast<quintptr>(p));
}

// Only cells in column 0 have children, so the view opens rows from the first column only.
int TMonitoringItemModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(tree_.Roots().size());
    if (parent.column() != 0) return 0;
    const int node = NodeOf(parent);
    return node < 0 ? 0 : static_cast<int>(tree_.Node(node).Children.size());
}

int TMonitoringItemModel::columnCount(const QModelIndex&) const { return TMonitoringTree::kColumns; }

bool TMonitoringItemModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

// The tree formats every cell from the model's time snapshot, so ages move only when SetNow
// changes it; unknown nodes give empty text.
std::string TMonitoringItemModel::CellText(const QModelIndex& index) const {
    const int node = NodeOf(index);
    if (node < 0) return {};
    return tree_.CellText(node, index.column(), now_, channels_, translate_);
}

// Group rows are bold; every other role falls back to the view's default.
QVariant TMonitoringItemModel::data(const QModelIndex& index, int role) const {
    const int node = NodeOf(index);
    if (node < 0) return {};
    if (role == Qt::DisplayRole) return ToQString(CellText(index));
    if (role == Qt::FontRole && tree_.Node(node).Kind == TMonitoringTree::TKind::Group) {
        QFont font;
        font.setBold(true);
        return font;
    }
    return {};
}

QVariant TMonitoringItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return headers_.Data(section, orientation, role);
}

// The view is told of a change only when the header store accepted it.
bool TMonitoringItemModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                         int role) {
    if (!headers_.SetData(section, orientation, value, role)) return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

// --------------------------------------------------------------- the window

TFormMonitoring::TFormMonitoring(VOrvAppInfo* appInfo, const VOrvLanguage* language, QWidget* parent)
    : QWidget(parent, Qt::Window), appInfo_(appInfo), language_(language) {
    setObjectName("FormMonitoring");
    // RefreshTexts later passes this title as the built-in text when it looks up the translated
    // one.
    setWindowTitle("FormMonitoring");
    // Docked in a device frame, its texts still come from its own section.
    setProperty(kDockableFormProperty, true);

    menu_ = new QMenuBar(this);
    // Named: translation passes over what has no name.
    menu_->setObjectName("MainMenu1");
    // The three actions pick the view: everything, the side panel without the two extra columns,
    // or neither.
    QMenu* views = menu_->addMenu(ToQString("Zobrazen\xED"));
    views->setObjectName("MenuView");
    QAction* all = views->addAction(ToQString("V\x9A" "e"));
    all->setObjectName("ItemShowAll");
    QAction* filtered = views->addAction(ToQString("Filtrovan\xE9"));
    filtered->setObjectName("ItemShowFiltered");
    QAction* mini = views->addAction(ToQString("\xDAsporn\xE9"));
    mini->setObjectName("ItemShowMini");
    connect(all, &QAction::triggered, this, [this] { ItemShowAllClick(); });
    connect(filtered, &QAction::triggered, this, [this] { ItemShowFilteredClick(); });
    connect(mini, &QAction::triggered, this, [this] { ItemShowMiniClick(); });

    // The request label and the tree share grid cell (0, 0); ShowTree shows exactly one of them.
    panel_ = new QWidget(this);
    panel_->setObjectName("Panel1");
    auto* panelLayout = new QGridLayout(panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    connectPlease_ = new QLabel(ToQString("P\xF8ipojte za\xF8\xEDzen\xED"), panel_);
    connectPlease_->setObjectName("LabelConnectPlease");
    connectPlease_->setAlignment(Qt::AlignCenter);
    // The request is enlarged 1.8 times: a 9 pt font becomes 16.2 pt.
    QFont large = connectPlease_->font();
    large.setPointSizeF(large.pointSizeF() * 1.8);
    connectPlease_->setFont(large);
    connectPlease_->setWordWrap(true);
    values_ = new TValuesView(panel_);
    values_->setObjectName("VSTValues");
    panelLayout->addWidget(connectPlease_, 0, 0);
    panelLayout->addWidget(values_, 0, 0);

    // The model and the delegate keep references to tree_, which exists as a member before this
    // runs.
    model_ = MakeModel();
    values_->setModel(model_);
    values_->setItemDelegate(new TMonitoringDelegate(tree_, *model_, values_));
    values_->setUniformRowHeights(true);
    values_->setSelectionBehavior(QAbstractItemView::SelectRows);
    values_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    values_->setRootIsDecorated(true);
    // Without stretching, the last column keeps the width FitColumns gives it.
    values_->header()->setStretchLastSection(false);
    // These design widths serve as base widths until showEvent reads stored ones.
    for (int c = 0; c < TMonitoringTree::kColumns; ++c) {
        baseWidths_[c] = kColumns[c].Width;
        values_->setColumnWidth(c, kColumns[c].Width);
    }
    // Moving the current row switches the side panel page and re-checks the output buttons.
    connect(values_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { VSTValuesChange(); });
    // Rows opened show texts the columns may not have room for yet.
    connect(values_, &QTreeView::expanded, this, [this] { FitColumns(false); });
    // So may rows scrolled into view, whose texts changed out of it.
    connect(values_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { GrowToChangedTexts(); });

    groupSheet_ = new QGroupBox(this);
    groupSheet_->setObjectName("GroupSheet");
    auto* sheetLayout = new QVBoxLayout(groupSheet_);
    pages_ = new QStackedWidget(groupSheet_);
    pages_->setObjectName("PageControl1");
    sheetLayout->addWidget(pages_);
    // Page index follows kPageNames, so a TMonPage value used as an index selects its page.
    for (const char* name : kPageNames) {
        auto* page = new QWidget(pages_);
        page->setObjectName(name);
        pages_->addWidget(page);
    }
    // Only the digital output page gets controls; the other pages stay empty.
    QWidget* out = pages_->widget(static_cast<int>(TMonPage::DOut));
    auto* outLayout = new QVBoxLayout(out);
    change_ = new QPushButton(ToQString("Zm\xECnit"), out);
    change_->setObjectName("BtnDOutChange");
    impulse_ = new QPushButton("Impuls", out);
    impulse_->setObjectName("BtnDOutImpulse");
    // Why the buttons stand disabled; the window fills it.
    outputReason_ = new QLabel(out);
    outputReason_->setObjectName("LabelDOutReason");
    outputReason_->setWordWrap(true);
    // It wraps to the buttons' width instead of widening the side panel.
    outputReason_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Stays hidden until ShowOutputCommands gets a non-empty reason.
    outputReason_->hide();
    outLayout->addWidget(change_);
    outLayout->addWidget(impulse_);
    outLayout->addWidget(outputReason_);
    outLayout->addStretch();
    connect(change_, &QPushButton::clicked, this, [this] { BtnDOutChangeClick(); });
    connect(impulse_, &QPushButton::clicked, this, [this] { BtnDOutImpulseClick(); });

    // Undock is shown and hidden together with the side panel.
    undock_ = new QPushButton(this);
    undock_->setObjectName("BtnUndock");
    undock_->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    connect(undock_, &QPushButton::clicked, this, [this] { BtnUndockClick(); });

    auto* side = new QVBoxLayout;
    side->addWidget(undock_, 0, Qt::AlignRight);
    side->addWidget(groupSheet_);
    side->addStretch();
    auto* body = new QHBoxLayout;
    // The panel takes all extra width; the side column keeps its own.
    body->addWidget(panel_, 1);
    body->addLayout(side);
    auto* root = new QVBoxLayout(this);
    root->setMenuBar(menu_);
    root->addLayout(body);

    // The controls are laid out at the design size first.
    resize(480, 300);
    // Scaling only happens when the app info is the GUI kind.
    if (auto* gui = dynamic_cast<VOrvAppInfoGui*>(appInfo_)) gui->ScaleForm(this);
    // The window starts with the request label and the side panel for no focused value.
    ShowTree(false);
    VSTValuesChange();
}

TFormMonitoring::~TFormMonitoring() {
    // The driver is left without this window's change hook once the window is gone.
    if (driver_) driver_->OnChangeMonitoring = nullptr;
}

// The channel lookup asks the controller for its active map at each call, so it follows controller
// changes, and gets null while there is no controller.
TMonitoringItemModel* TFormMonitoring::MakeModel() {
    return new TMonitoringItemModel(
        tree_, PluggedChannels([this] { return controller_ ? controller_->GetActiveMap() : nullptr; }),
        [this](std::string_view key, std::string_view builtIn) { return Text(key, builtIn); }, this);
}

std::string TFormMonitoring::Text(std::string_view key, std::string_view builtIn) const {
    // Without a language, the built-in text is used unchanged.
    return language_ ? language_->GetText(kSection, key, builtIn) : std::string(builtIn);
}

void TFormMonitoring::SetController(IDeviceController* controller) {
    controller_ = controller;
    // A null controller leaves the current driver in place.
    if (controller_) SetDriver(controller_->Driver());
}

// Setting the same driver again keeps the tree and its expanded rows.
void TFormMonitoring::SetDriver(TQVUniversal* driver) {
    if (driver == driver_) return;
    // The rows point into the old component's items.
    Clear();
    driver_ = driver;
}

void TFormMonitoring::Clear() {
    // The reset brackets the tree clear, so the view drops every index; cached widths go too, as
    // node numbers no longer match.
    model_->BeginReset();
    tree_.Clear();
    measured_.clear();
    model_->EndReset();
    ShowTree(false);
    VSTValuesChange();
}

void TFormMonitoring::ShowTree(bool shown) {
    // The tree covers the request to connect a device.
    values_->setVisible(shown);
    connectPlease_->setVisible(!shown);
}

void TFormMonitoring::HideAndClear() {
    // A hidden window stays hidden when a later Undock floats it.
    shown_ = false;
    hide();
    Clear();
}

bool TFormMonitoring::IsDocked() const { return dockedIn_ && parentWidget(); }

// Minimised or maximised state is dropped before the window becomes a page.
void TFormMonitoring::Dock(QTabWidget& pages) {
    const int active = pages.currentIndex();
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    pages.addTab(this, windowTitle());
    dockedIn_ = &pages;
    // The page that was current stays current; when the tab widget was empty, active is -1 and the
    // new page remains shown.
    if (active >= 0) pages.setCurrentIndex(active);
}

void TFormMonitoring::Undock() {
    if (!IsDocked()) return;
    if (const int i = dockedIn_->indexOf(this); i >= 0) dockedIn_->removeTab(i);
    dockedIn_ = nullptr;
    // Reparenting as a window hides it, hence the show that follows when it was meant to be
    // visible.
    setParent(nullptr, Qt::Window);
    // A window hidden before its frame went floats hidden.
    if (shown_) show();
}

void TFormMonitoring::BtnUndockClick() {
    if (!IsDocked()) return;
    // Dropping the dock target keeps the next refresh from docking the window straight back.
    dockPageControl_ = nullptr;
    Undock();
}

void TFormMonitoring::ShowWindow() {
    shown_ = true;
    // Closing only minimises, so showing must restore it.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
}

void TFormMonitoring::Show() {
    // A docked window, or one with a driver and a dock target, is not shown floating; the
    // UpdateItems below docks a waiting one.
    if (IsDocked() || (driver_ && dockPageControl_)) {
        // The regroup docks a waiting window: no floating window comes and goes.
        shown_ = true;
    } else {
        ShowWindow();
    }
    UpdateItems(driver_, true);
}

// The first argument is ignored; the window always reads driver_. A regroup rebuilds the tree,
// while a plain refresh only repaints with a new time.
void TFormMonitoring::UpdateItems(TQVUniversal*, bool regroup) {
    if (!driver_) {
        if (tree_.NodeCount() > 0) Clear();
        return;
    }
    // Docking happens only for a window meant to be visible, and the target is used once.
    if ((shown_ || isVisible()) && dockPageControl_) {
        if (dockedIn_ != dockPageControl_ || !parentWidget()) Dock(*dockPageControl_);
        dockPageControl_ = nullptr;
    }
    if (regroup) {
        const TQvMonitoringItems* items = MonitoringItemsOf(driver_);
        model_->BeginReset();
        tree_.Build(driver_, items, [this](std::string_view key, std::string_view builtIn) {
            return Text(key, builtIn);
        });
        measured_.clear();
        model_->EndReset();
        // A group's caption stands in the narrow first column: it spans the row.
        for (int r = 0; r < model_->rowCount(); ++r) values_->setFirstColumnSpanned(r, QModelIndex(), true);
        ShowTree(tree_.HasItems());
        if (!tree_.HasItems()) VSTValuesChange();
        // A fresh fit restarts from the base widths, so columns widened for old texts can narrow
        // again: base 74, grown to 120, needed 90 gives 90.
        FitColumns(true);
    }
    if (tree_.HasItems()) {
        model_->SetNow(LocalNow());
        // A value or an age may have grown longer than its column.
        if (!regroup) GrowToChangedTexts();
        values_->viewport()->update();
    }
    // The connection may have changed what the buttons can do.
    ShowOutputCommands();
    // RefreshTick measures the next interval from here.
    lastRefresh_ = GetTickCount();
}

void TFormMonitoring::RefreshTick() {
    // Called often by the main tick, it skips updates until kRefreshMs have passed.
    if (TicksElapsed(lastRefresh_, kRefreshMs, GetTickCount())) UpdateItems(nullptr, false);
}

TQvUniversal_Monitoring* TFormMonitoring::FocusedItem() const {
    const int node = model_->NodeOf(values_->currentIndex());
    if (node < 0) return nullptr;
    const TMonitoringTree::TNode& n = tree_.Node(node);
    // Group rows and no current row give null, which the side panel and buttons treat as nothing
    // focused.
    return n.Kind == TMonitoringTree::TKind::Item ? n.Item : nullptr;
}

void TFormMonitoring::VSTValuesChange() {
    const TMonSide side = MonitoringSidePanel(
        FocusedItem(), [this](std::string_view key, std::string_view builtIn) { return Text(key, builtIn); });
    page_ = side.Page;
    pages_->setCurrentIndex(static_cast<int>(side.Page));
    groupSheet_->setTitle(ToQString(side.Caption));
    ShowOutputCommands();
}

// Both buttons always share one enabled state, taken from the driver and the focused value.
void TFormMonitoring::ShowOutputCommands() {
    const TMonOutputCommands commands = MonitoringOutputCommands(
        driver_, FocusedItem(), [this](std::string_view key, std::string_view builtIn) { return Text(key, builtIn); });
    // Changed only when it changes: the main tick calls this.
    if (change_->isEnabled() != commands.Enabled) {
        change_->setEnabled(commands.Enabled);
        impulse_->setEnabled(commands.Enabled);
    }
    const QString reason = ToQString(commands.Reason);
    if (outputReason_->text() != reason) {
        outputReason_->setText(reason);
        // Wrapped at blanks, its longest word still fits: the panel widens
        // for it where a language needs that.
        int longest = 0;
        // The minimum width is the widest single word: word widths 40, 95 and 60 give 95.
        for (const QString& word : reason.split(' ', Qt::SkipEmptyParts))
            longest = std::max(longest, outputReason_->fontMetrics().horizontalAdvance(word));
        outputReason_->setMinimumWidth(longest);
    }
    // The reason label shows only while the reason is not empty, and is touched only when that
    // changes.
    if (outputReason_->isHidden() != reason.isEmpty()) outputReason_->setHidden(reason.isEmpty());
}

void TFormMonitoring::RefreshTexts() {
    // The title is translated only while docked, and changeEvent then copies it to the tab.
    if (IsDocked()) setWindowTitle(ToQString(Text(kSection, FromQString(windowTitle()))));
    FitColumns(true);
    values_->viewport()->update();
    VSTValuesChange();
}

// Each visible column gets the largest of its start width, header hint and content hint. The start
// is the base width when fresh, otherwise the current width, so a non-fresh fit only grows: base
// 74, current 100, content 90 gives 90 fresh and 100 otherwise.
void TFormMonitoring::FitColumns(bool fresh) {
    // The headings are translated as captions are: measured, not trusted.
    QHeaderView* header = values_->header();
    for (int c = 0; c < TMonitoringTree::kColumns; ++c) {
        if (values_->isColumnHidden(c)) continue;
        // sizeHintForColumn is protected in QTreeView; the cast reaches TValuesView's public one,
        // which is the view's real type.
        const int needed = std::max(header->sectionSizeHint(c), static_cast<TValuesView*>(values_)->sizeHintForColumn(c));
        const int width = std::max(fresh ? baseWidths_[c] : values_->columnWidth(c), needed);
        if (width != values_->columnWidth(c)) values_->setColumnWidth(c, width);
    }
}

void TFormMonitoring::GrowToChangedTexts() {
    // A refresh comes ten times a second: measuring every row there then
    // takes milliseconds, and most texts have not changed.
    if (!values_->isVisible()) return;
    // Resizing keeps the cached texts of existing nodes; new nodes start with empty strings, so
    // their texts are measured the first time they are seen.
    measured_.resize(static_cast<std::size_t>(tree_.NodeCount()));
    const int bottom = values_->viewport()->height();
    QModelIndex row = values_->indexAt(QPoint(0, 0));
    while (row.isValid()) {
        const int node = model_->NodeOf(row);
        // Group captions span their rows; the row numbers of the first
        // column stay as the regroup measured them.
        if (node >= 0 && !values_->isFirstColumnSpanned(row.row(), row.parent())) {
            std::array<std::string, TMonitoringTree::kColumns>& texts = measured_[static_cast<std::size_t>(node)];
            // Column 0 is skipped here; only fitting the whole column sizes it.
            for (int c = 1; c < TMonitoringTree::kColumns; ++c) {
                if (values_->isColumnHidden(c)) continue;
                const QModelIndex cell = row.siblingAtColumn(c);
                std::string text = model_->CellText(cell);
                if (text == texts[static_cast<std::size_t>(c)]) continue;
                texts[static_cast<std::size_t>(c)] = std::move(text);
                const int width = values_->sizeHintForIndex(cell).width();
                // Columns only grow here; a shorter text leaves the width as it is.
                if (width > values_->columnWidth(c)) values_->setColumnWidth(c, width);
            }
        }
        const int top = values_->visualRect(row).top();
        const int next = values_->visualRect(row).bottom() + 1;
        // The walk stops at the viewport bottom, or when the next row would not lie below this
        // one, so it cannot loop: a row from 0 to 22 sends the next probe to 23.
        if (next <= top || next >= bottom) break;
        row = values_->indexAt(QPoint(0, next));
    }
}

void TFormMonitoring::BtnDOutChangeClick() {
    // A click can arrive after a refresh disabled the button, so the state is checked again.
    if (!change_->isEnabled()) return;
    if (TQvUniversal_Monitoring* item = FocusedItem()) RequestOutputChange(*item);
}

void TFormMonitoring::BtnDOutImpulseClick() {
    if (!impulse_->isEnabled()) return;
    if (TQvUniversal_Monitoring* item = FocusedItem()) RequestOutputImpulse(*item);
}

void TFormMonitoring::SetView(bool sidePanel, bool extraColumns) {
    // Columns 4 and 5 are the extra ones; showing them fits them to their texts.
    values_->setColumnHidden(4, !extraColumns);
    values_->setColumnHidden(5, !extraColumns);
    if (extraColumns) FitColumns(false);
    if (sidePanel == sidePanelShown_) return;
    // The tree keeps its width: the window grows or shrinks by the panel.
    const int delta = groupSheet_->width() + layout()->spacing();
    sidePanelShown_ = sidePanel;
    groupSheet_->setVisible(sidePanel);
    undock_->setVisible(sidePanel);
    // A docked window keeps its size, as the tab widget sizes it.
    if (!IsDocked()) resize(width() + (sidePanel ? delta : -delta), height());
}

void TFormMonitoring::ItemShowAllClick() { SetView(true, true); }
void TFormMonitoring::ItemShowFilteredClick() { SetView(true, false); }
void TFormMonitoring::ItemShowMiniClick() { SetView(false, false); }

void TFormMonitoring::closeEvent(QCloseEvent* event) {
    // Closing minimises: the window lives for the whole run.
    event->ignore();
    showMinimized();
}

void TFormMonitoring::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a floating show counts as shown; a docked page shown by its tab widget does not.
    if (!parentWidget()) shown_ = true;
    if (!appInfo_) return;
    for (int c = 0; c < TMonitoringTree::kColumns; ++c) {
        // Stored widths replace the base widths, with the current base as default; the fit below
        // can still widen them for their texts.
        baseWidths_[c] = appInfo_->ReadInteger(kWidthsKey, "VSTValues_" + std::to_string(c), baseWidths_[c]);
        values_->setColumnWidth(c, baseWidths_[c]);
    }
    FitColumns(false);
}

void TFormMonitoring::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowTitleChange || !IsDocked()) return;
    // The tab's text follows the window title while docked.
    if (const int page = dockedIn_->indexOf(this); page >= 0) dockedIn_->setTabText(page, windowTitle());
}

void TFormMonitoring::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!appInfo_) return;
    // A hidden column keeps the width it had when it was shown.
    for (int c = 0; c < TMonitoringTree::kColumns; ++c)
        if (!values_->isColumnHidden(c))
            appInfo_->WriteInteger(kWidthsKey, "VSTValues_" + std::to_string(c), values_->columnWidth(c));
}

}  // namespace qv
