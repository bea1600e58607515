/*
 * Draws the pictures for the SMS message states and adapts a QTreeWidget and a QComboBox to the
 * SMS list's view and box interfaces. Each state's picture is drawn once on first use and cached
 * in state order. The view owns one TRow per tree item in rows_, in the order the rows were added.
 * Deleting a row calls the deletion hook first, while its item and data are still there, and then
 * deletes the item. Every view and box method does nothing, or returns 0, -1 or an empty string,
 * once its widget is gone, because both widgets are held by QPointer.
 */
#include "modem/gui/sms_list_view.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTreeWidget>

#include <algorithm>

#include "core/gui/qt_text.h"

namespace qv {

namespace {

// The sign drawn in the lower right corner of the envelope; Open changes the flap instead of
// adding a sign.
enum class TMark { None, Question, Cross, Open, Dot, Arrow, Bar, Check, Minus };

// Colours are ARGB values; a markColor of 0 is only used with marks that draw nothing.
struct TPicture {
    QRgb body, border;
    TMark mark;
    QRgb markColor;
};

// The state's envelope and the mark on it, in state order.
constexpr TPicture kPictures[kSmsStateCount] = {
    {0xFFE0E0E0, 0xFF808080, TMark::Question, 0xFF404040},  // checking
    {0xFFE0E0E0, 0xFF808080, TMark::Cross, 0xFFD00000},     // read error
    {0xFFFFF0A0, 0xFF2050A0, TMark::None, 0},               // received, unread
    {0xFFFFFFFF, 0xFF2050A0, TMark::Open, 0xFF2050A0},      // read
    {0xFFFFFFFF, 0xFF606060, TMark::Dot, 0xFFE08000},       // unsent
    {0xFFFFFFFF, 0xFF606060, TMark::Arrow, 0xFF008000},     // sending
    {0xFFFFFFFF, 0xFF606060, TMark::Arrow, 0xFF008000},     // storing
    {0xFFFFFFFF, 0xFF606060, TMark::Bar, 0xFFD00000},       // send error
    {0xFFFFFFFF, 0xFF606060, TMark::Check, 0xFF008000},     // sent
    {0xFFFFFFFF, 0xFF606060, TMark::Minus, 0xFFD00000},     // deleting
};

// Paints on a transparent 16 x 16 pixmap with antialiasing off, so edges stay on whole pixels. The
// envelope and flap use a 1-pixel border pen. The mark uses a 2-pixel pen, and a brush of the same
// colour for its filled shapes.
QPixmap Draw(const TPicture& p) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing, false);
    // The envelope and its flap.
    g.setPen(QColor::fromRgba(p.border));
    g.setBrush(QColor::fromRgba(p.body));
    g.drawRect(1, 4, 12, 8);
    // An open envelope has its flap raised to an apex at (7,0) above the body. A closed one has
    // its flap folded down to (7,9) inside the body.
    if (p.mark == TMark::Open) {
        g.drawLine(1, 4, 7, 0);
        g.drawLine(7, 0, 13, 4);
    } else {
        g.drawLine(1, 4, 7, 9);
        g.drawLine(7, 9, 13, 4);
    }
    QPen pen(QColor::fromRgba(p.markColor));
    pen.setWidth(2);
    g.setPen(pen);
    g.setBrush(QColor::fromRgba(p.markColor));
    switch (p.mark) {
    case TMark::Question:
        // Qt angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half of the
        // ellipse: the hook of the question mark.
        g.drawArc(9, 7, 5, 4, 0, 180 * 16);
        g.drawLine(13, 9, 11, 12);
        g.drawPoint(11, 14);
        break;
    case TMark::Cross:
        g.drawLine(9, 9, 14, 14);
        g.drawLine(14, 9, 9, 14);
        break;
    case TMark::Dot:
        // Without a pen the circle is filled with the mark brush only, with no outline around it.
        g.setPen(Qt::NoPen);
        g.drawEllipse(9, 9, 6, 6);
        break;
    case TMark::Arrow: {
        g.drawLine(8, 12, 13, 12);
        QPainterPath head;
        head.moveTo(15, 12);
        head.lineTo(12, 9);
        head.lineTo(12, 15);
        head.closeSubpath();
        // The triangular head is filled with the brush alone, ending the shaft at x = 15.
        g.setPen(Qt::NoPen);
        g.drawPath(head);
        break;
    }
    case TMark::Bar:
        g.drawLine(12, 7, 12, 12);
        g.drawPoint(12, 14);
        break;
    case TMark::Check:
        g.drawLine(8, 11, 10, 14);
        g.drawLine(10, 14, 15, 8);
        break;
    case TMark::Minus:
        g.drawLine(8, 13, 15, 13);
        break;
    // None and Open add no sign; Open already differs from the rest by its raised flap.
    case TMark::None:
    case TMark::Open:
        break;
    }
    return pixmap;
}

}  // namespace

// The range is checked before the cache is touched, so an invalid state never builds it. The cache
// is a function-local static, built on the first valid call and indexed by state because it
// follows kPictures' order.
QPixmap SMSStatePicture(int State) {
    if (State < 0 || State >= kSmsStateCount) return {};
    static const std::vector<QPixmap> pictures = [] {
        std::vector<QPixmap> all;
        for (const TPicture& p : kPictures) all.push_back(Draw(p));
        return all;
    }();
    return pictures[static_cast<std::size_t>(State)];
}

// ------------------------------------------------------------------- rows

class TSMSListView::TRow final : public ISMSListRow {
public:
    // Each setter does nothing when the row has no item.
    explicit TRow(QTreeWidgetItem* Item) : item(Item) {}

    void SetImageIndex(int Index) override {
        // Index is a message state; a value outside 0-9 gives an empty icon.
        if (item) item->setIcon(0, QIcon(SMSStatePicture(Index)));
    }
    void SetCaption(const std::string& Caption) override {
        if (item) item->setText(0, ToQString(Caption));
    }
    // Column 0 holds the caption and icon, column 1 the state text and column 2 the message text.
    void SetSubItems(const std::string& State, const std::string& Text) override {
        if (!item) return;
        item->setText(1, ToQString(State));
        item->setText(2, ToQString(Text));
    }
    VOrvSMSRecord* Data() const override { return data; }
    // The record is only pointed to; neither the row nor the view deletes it.
    void SetData(VOrvSMSRecord* Record) override { data = Record; }

    QTreeWidgetItem* item;
    VOrvSMSRecord* data = nullptr;
};

TSMSListView::TSMSListView(QTreeWidget& Tree) : tree_(&Tree) {}

// The deletion hook is dropped first, and the rows below go without being reported to it.
TSMSListView::~TSMSListView() {
    // The tree keeps no rows of a view that is gone.
    hook_ = nullptr;
    // Deleting a QTreeWidgetItem takes it out of its tree; the TRow objects go with rows_.
    for (const auto& row : rows_) delete row->item;
}

// A flat, single-selection, read-only list whose icon size matches the 16 x 16 state pictures.
void TSMSListView::SetUpReport() {
    if (!tree_) return;
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setUniformRowHeights(true);
    tree_->setIconSize(QSize(16, 16));
}

void TSMSListView::SetColumns(const std::vector<TSMSListColumn>& Columns) {
    if (!tree_) return;
    tree_->setColumnCount(static_cast<int>(Columns.size()));
    QStringList labels;
    for (const auto& c : Columns) labels << ToQString(c.Caption);
    tree_->setHeaderLabels(labels);
    // The last section does not stretch, so every column keeps exactly the width it is given.
    tree_->header()->setStretchLastSection(false);
    for (std::size_t i = 0; i < Columns.size(); ++i) SetColumnWidth(static_cast<int>(i), Columns[i].Width);
}

// A width of 0 or less hides the column and stores 0. For example, -5 stores 0 and hides the
// column, while 80 shows it at 80.
void TSMSListView::SetColumnWidth(int Column, int Width) {
    if (!tree_) return;
    tree_->setColumnWidth(Column, std::max(0, Width));
    tree_->setColumnHidden(Column, Width <= 0);
}

// A hidden column reports 0, which mirrors the rule in SetColumnWidth.
int TSMSListView::ColumnWidth(int Column) const {
    if (!tree_ || tree_->isColumnHidden(Column)) return 0;
    return tree_->columnWidth(Column);
}

int TSMSListView::ViewWidth() const { return tree_ ? tree_->width() : 0; }

// The new item is appended to the tree, so tree order and rows_ order stay the same and Row(Index)
// matches the visible row.
ISMSListRow* TSMSListView::AddRow() {
    if (!tree_) return nullptr;
    rows_.push_back(std::make_unique<TRow>(new QTreeWidgetItem(tree_.data())));
    return rows_.back().get();
}

// A row that is not this view's is ignored. The hook runs while the row is still listed and its
// item still exists, so the hook can read Data().
void TSMSListView::DeleteRow(ISMSListRow* Row) {
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.get() == Row; });
    if (it == rows_.end()) return;
    if (hook_) hook_(this, Row);
    // The row is moved out before erasing, which keeps the TRow alive until its item is deleted;
    // it is destroyed at the end of the scope.
    std::unique_ptr<TRow> row = std::move(*it);
    rows_.erase(it);
    delete row->item;
}

// Any index outside 0 to RowCount()-1 gives nullptr.
ISMSListRow* TSMSListView::Row(int Index) const {
    return Index >= 0 && Index < RowCount() ? rows_[static_cast<std::size_t>(Index)].get() : nullptr;
}

// A linear search over rows_; an item from another tree gives nullptr.
ISMSListRow* TSMSListView::RowOf(const QTreeWidgetItem* Item) const {
    for (const auto& r : rows_)
        if (r->item == Item) return r.get();
    return nullptr;
}

// Only the viewport is updated, so the rows repaint while the header does not.
void TSMSListView::Repaint() {
    if (tree_) tree_->viewport()->update();
}

// ------------------------------------------------------------------ box

void TSCAComboBox::ClearAll() {
    // clear() removes the items, and clearEditText() empties the typed text of the editable box.
    if (!box_) return;
    box_->clear();
    box_->clearEditText();
}

void TSCAComboBox::SetDropDown() {
    if (!box_) return;
    box_->setEditable(true);
    // Typed text is never added to the list as a new item.
    box_->setInsertPolicy(QComboBox::NoInsert);
}

// The items are appended to those already in the box.
void TSCAComboBox::SetItems(const std::vector<std::string>& Items) {
    if (!box_) return;
    QStringList items;
    for (const auto& i : Items) items << ToQString(i);
    // The current text is saved because adding items can select one and replace the text. The box
    // is then left with no selection and its previous text.
    const QString text = box_->currentText();
    box_->addItems(items);
    // Filling the box selects nothing and keeps its text.
    box_->setCurrentIndex(-1);
    box_->setEditText(text);
}

int TSCAComboBox::ItemCount() const { return box_ ? box_->count() : 0; }

std::string TSCAComboBox::Item(int Index) const { return box_ ? FromQString(box_->itemText(Index)) : std::string(); }

// -1 means either no box or no selected item.
int TSCAComboBox::ItemIndex() const { return box_ ? box_->currentIndex() : -1; }

void TSCAComboBox::SetItemIndex(int Index) {
    if (box_) box_->setCurrentIndex(Index);
}

std::string TSCAComboBox::Text() const { return box_ ? FromQString(box_->currentText()) : std::string(); }

void TSCAComboBox::SetText(const std::string& Text) {
    if (box_) box_->setEditText(ToQString(Text));
}

}  // namespace qv
