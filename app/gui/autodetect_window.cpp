/*
 * Implements the port search window as a table model over a shared TPortProbes and a modal dialog
 * that owns both. Execute runs Begin, the modal loop, then End: Begin refills the probes from
 * ListPorts and MorePorts, and End reads the focused row's port before the probes stop. While the
 * window stands, the probes report through OnChange, which repaints every cell, and OnChosen,
 * which selects the best row; PollProbes is driven from outside. The model holds the probes by
 * reference, so its row count is always probes_.Count(), and any change to that count goes through
 * Reset.
 */
#include "app/gui/autodetect_window.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "app/port_list.h"
#include "core/gui/qt_text.h"
#include "core/language.h"
#include "link/gui/port_event_pump.h"

namespace qv {
namespace {

// Language section searched by Text() for the window's own strings.
constexpr const char* kAutodetectSection = "FormAutodetect";

// A result column's built-in heading and its starting width in pixels.
struct TResultColumn {
    const char* Title;
    int Width;
};
constexpr TResultColumn kResultColumns[] = {{"Port", 70}, {"Druh", 70}, {"Za\xF8\xEDzen\xED", 105}};
// Must equal the entries of kResultColumns: columnCount, Repaint and the constructor's width loop
// all index that array up to it.
constexpr int kColumnCount = 3;

}  // namespace

// ---------------------------------------------------------------- the model

TProbeTableModel::TProbeTableModel(TPortProbes& probes, TProbeTranslate translate, TProbeTranslate texts,
                                   QObject* parent)
    : QAbstractTableModel(parent),
      probes_(probes),
      translate_(std::move(translate)),
      texts_(std::move(texts)),
      headers_({ToQString(kResultColumns[0].Title), ToQString(kResultColumns[1].Title),
                ToQString(kResultColumns[2].Title)}) {}

// A flat table: only the invisible root has rows, so the tree view never shows children or
// expanders.
int TProbeTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(probes_.Count());
}

int TProbeTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

// Rows out of range give an empty text without touching the probes; any column after the second
// shows the probe's result in the window's language.
std::string TProbeTableModel::CellText(int row, int column) const {
    if (row < 0 || row >= rowCount()) return {};
    const TPortProbe& p = probes_.Probe(static_cast<std::size_t>(row));
    switch (column) {
        case 0:
            return p.PortName;
        case 1:
            return PortKindText(p.DriverName);
        default:
            return probes_.ResultText(static_cast<std::size_t>(row), translate_);
    }
}

// A row beyond the count gets an empty value, which covers a view that asks while the probes
// change.
QVariant TProbeTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return ToQString(CellText(index.row(), index.column()));
        case Qt::CheckStateRole:
            if (index.column() != 0) return {};
            return probes_.Probe(row).Ticked ? Qt::Checked : Qt::Unchecked;
        case Qt::ToolTipRole: {
            // An empty hint becomes a null value, so no tooltip appears at all.
            const std::string hint = probes_.Hint(row, texts_);
            return hint.empty() ? QVariant() : QVariant(ToQString(hint));
        }
        // The grey comes from the palette's disabled text, so it follows the current style; a
        // colour not listed gets no brush.
        case Qt::ForegroundRole:
            switch (probes_.ResultColor(row)) {
                case TProbeColor::GrayText:
                    return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
                case TProbeColor::Black:
                    return QBrush(Qt::black);
                case TProbeColor::Blue:
                    return QBrush(Qt::blue);
                case TProbeColor::WindowText:
                    return QBrush(QPalette().color(QPalette::WindowText));
            }
            return {};
        default:
            return {};
    }
}

bool TProbeTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the tick box of the first column is writable; the new state goes straight into the
    // probe's Ticked flag.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
    probes_.Probe(static_cast<std::size_t>(index.row())).Ticked =
        value.value<Qt::CheckState>() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TProbeTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // The tick box toggles on click even though the view allows no edits, because checking is not
    // an edit trigger.
    if (index.isValid() && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

// Headings are kept in headers_, so translation through setHeaderData can replace the built-in
// ones.
QVariant TProbeTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return headers_.Data(section, orientation, role);
}

bool TProbeTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (!headers_.SetData(section, orientation, value, role)) return false;
    emit headerDataChanged(orientation, section, section);
    return true;
}

// The change runs between beginResetModel and endResetModel, so the view drops its indexes before
// rows appear or vanish.
void TProbeTableModel::Reset(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
}

// Same rows with new contents: one signal covers every cell. An empty table sends nothing, because
// index(-1, …) would be invalid.
void TProbeTableModel::Repaint() {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

// --------------------------------------------------------------- the window

TFormAutodetect::TFormAutodetect(const TVRQComm32& mainPort, const VOrvLanguage* language, QWidget* parent)
    : QDialog(parent), language_(language), probes_(mainPort) {
    setObjectName("FormAutodetect");
    setWindowTitle("FormAutodetect");
    // Both sources capture mainPort by reference, so the main port must outlive this window.
    ListPorts = [&mainPort] { return ListSerialDevices(mainPort.SysfsRoot()); };
    MorePorts = [&mainPort] { return std::vector<std::string>{mainPort.CommPort()}; };

    label_ = new QLabel(ToQString("Vyberte s\xE9riov\xFD port"), this);
    label_->setObjectName("LabelMain");
    label_->setAlignment(Qt::AlignCenter);
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);

    // Without a language both translators return the built-in text unchanged.
    model_ = new TProbeTableModel(
        probes_, [this](std::string_view key, std::string_view builtIn) { return Text(key, builtIn); },
        [this](std::string_view key, std::string_view builtIn) {
            return language_ ? language_->GetText("Texts", key, builtIn) : std::string(builtIn);
        },
        this);
    results_ = new QTreeView(this);
    results_->setObjectName("VSTResults");
    results_->setModel(model_);
    results_->setRootIsDecorated(false);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < kColumnCount; ++c) results_->setColumnWidth(c, kResultColumns[c].Width);
    // The OK button follows whether any row is current.
    connect(results_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FocusChanged(); });

    go_ = new QPushButton("Auto", this);
    go_->setObjectName("BtnGo");
    go_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ok_ = new QPushButton("OKey", this);
    ok_->setObjectName("BtnOk");
    cancel_ = new QPushButton("Abbrechen", this);
    cancel_->setObjectName("BtnCancel");
    connect(go_, &QPushButton::clicked, this, [this] { BtnGoClick(); });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(go_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* root = new QVBoxLayout(this);
    root->addWidget(label_);
    root->addWidget(results_, 1);
    root->addLayout(buttons);
    resize(290, 260);

    // Each port a probe opens gets its own event pump, handed back with its type erased.
    probes_.OnPortMade = [](TVRQComm32& port) -> std::shared_ptr<void> {
        return std::make_shared<TPortEventPump>(port);
    };
    probes_.OnChange = [this] { model_->Repaint(); };
    probes_.OnChosen = [this](int best) { Chosen(best); };
    // No row is current yet, so OK starts disabled.
    FocusChanged();
}

TFormAutodetect::~TFormAutodetect() {
    // The probes stop inside a reset, so the view never reads rows as they are torn down.
    model_->Reset([this] { probes_.Stop(); });
}

std::string TFormAutodetect::Text(std::string_view key, std::string_view builtIn) const {
    return language_ ? language_->GetText(kAutodetectSection, key, builtIn) : std::string(builtIn);
}

int TFormAutodetect::FocusedRow() const {
    const QModelIndex current = results_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFormAutodetect::FocusChanged() { ok_->setEnabled(FocusedRow() >= 0); }

// The column only grows, never below 70, and the window only widens. Example: margins 9+9, frame
// 1, a header of 70+70+105=245 and a scroll bar of 15 need 280, which is under 290, so nothing is
// resized.
void TFormAutodetect::FitPortColumn() {
    results_->resizeColumnToContents(0);
    results_->setColumnWidth(0, std::max(results_->columnWidth(0), kResultColumns[0].Width));
    const QMargins margins = layout()->contentsMargins();
    const int needed = margins.left() + margins.right() + 2 * results_->frameWidth() + results_->header()->length() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (width() < needed) resize(needed, height());
}

void TFormAutodetect::Begin() {
    // Old probes stop and the new port list is built in one reset; a source left unset contributes
    // an empty list.
    model_->Reset([this] {
        probes_.Stop();
        probes_.List(PortsToProbe(ListPorts ? ListPorts() : std::vector<TSerialDeviceEntry>{},
                                  MorePorts ? MorePorts() : std::vector<std::string>{}));
    });
    FitPortColumn();
    // With no current row, OK stays disabled until the user picks a row or Chosen selects one.
    results_->clearSelection();
    results_->setCurrentIndex({});
    go_->setEnabled(true);
    FocusChanged();
}

std::string TFormAutodetect::End(bool ok) {
    std::string name;
    // The name is read before the reset, because the reset clears the view's current index and
    // FocusedRow would then return -1.
    if (const int row = FocusedRow(); ok && row >= 0) name = probes_.Probe(static_cast<std::size_t>(row)).PortName;
    model_->Reset([this] { probes_.Stop(); });
    go_->setEnabled(true);
    FocusChanged();
    return name;
}

bool TFormAutodetect::Execute(std::string& portName) {
    Begin();
    const bool ok = exec() == QDialog::Accepted;
    portName = End(ok);
    // True only after OK with a non-empty name.
    return ok && !portName.empty();
}

void TFormAutodetect::BtnGoClick() {
    // New probes replace the rows' objects, not the rows.
    probes_.Go();
    // "Auto" stays disabled while the probes report that they cannot start again.
    go_->setEnabled(probes_.CanGo());
    model_->Repaint();
}

void TFormAutodetect::PollProbes() { probes_.PollProbes(); }

void TFormAutodetect::Chosen(int best) {
    // A negative best means nothing was chosen, and the selection is left as it is; otherwise the
    // whole row becomes current and OK is enabled.
    go_->setEnabled(true);
    model_->Repaint();
    if (best < 0) return;
    const QModelIndex row = model_->index(best, 0);
    results_->selectionModel()->setCurrentIndex(
        row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FocusChanged();
}

}  // namespace qv
