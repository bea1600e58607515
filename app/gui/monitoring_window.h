// The monitoring window: the live state of the connected device (the
// protocol component's operating information and its monitored items) in a
// tree grouped by kind, with the plugged module's names and state texts, a
// side panel for the focused item and the switching of outputs. It floats,
// or docks once per request as a page of a device frame's tab control.
// Everything runs on the window thread.
#pragma once

#include <QAbstractItemModel>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/monitoring_model.h"
#include "app/shell.h"
#include "core/gui/header_texts.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTreeView;

namespace qv {

class IDeviceController;
class VOrvAppInfo;
class VOrvLanguage;

// The tree's rows and cells as Qt sees them; the rows are those of a
// TMonitoringTree, which the window rebuilds at a regroup.
class TMonitoringItemModel : public QAbstractItemModel {
public:
    TMonitoringItemModel(const TMonitoringTree& tree, TMonChannelLookup channels, TMonTranslate translate,
                         QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    // The node of a row, or -1 for none.
    int NodeOf(const QModelIndex& index) const;
    // The text of a cell (Windows-1250); the age column counts to the time
    // of the last refresh, so that a repaint reads the clock once.
    std::string CellText(const QModelIndex& index) const;
    void SetNow(double now) { now_ = now; }

    // Around a rebuild of the tree.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

private:
    const TMonitoringTree& tree_;
    THeaderTexts headers_;
    TMonChannelLookup channels_;
    TMonTranslate translate_;
    double now_;
};

class TFormMonitoring : public QWidget, public IMonitoringView {
public:
    // Column widths go under "Options\Forms\FormMonitoring" of `appInfo`;
    // texts come from the section "FormMonitoring" of `language`. Either may
    // be none.
    TFormMonitoring(VOrvAppInfo* appInfo, const VOrvLanguage* language, QWidget* parent = nullptr);
    ~TFormMonitoring() override;
    TFormMonitoring(const TFormMonitoring&) = delete;
    TFormMonitoring& operator=(const TFormMonitoring&) = delete;

    // The controller whose plugged module names the channels, and whose
    // current protocol component becomes the driver.
    void SetController(IDeviceController* controller);

    // ---- IMonitoringView
    void SetDriver(TQVUniversal* driver) override;
    void UpdateItems(TQVUniversal* driver, bool regroup) override;
    // With a driver and a frame waiting for it, it shows as the frame's page
    // and never floats first.
    void Show() override;
    void Clear() override;
    void HideAndClear() override;
    bool IsDocked() const override;
    void Undock() override;

    TQVUniversal* Driver() const { return driver_; }
    // The main tick: repaints when more than 100 ms passed since the last refresh.
    void RefreshTick();
    // Where the window docks at its next refresh while it is shown.
    void SetDockPageControl(QTabWidget* pages) { dockPageControl_ = pages; }
    QTabWidget* DockPageControl() const { return dockPageControl_; }
    // Shows the window; one minimised by its close box comes back shown
    // normal.
    void ShowWindow();
    // Whether the user has the window: shown floating or as a page (also
    // while another page hides it), until it is hidden and cleared.
    bool Shown() const { return shown_; }
    // The side panel for the focused row.
    void VSTValuesChange();
    // After a language change: the title (a docked window's page caption,
    // which no form translation reaches), the rows and the side panel.
    void RefreshTexts();
    // The views: everything, without the columns 4 and 5, and also without
    // the side panel.
    void ItemShowAllClick();
    void ItemShowFilteredClick();
    void ItemShowMiniClick();
    // Output commands on the focused item; they do nothing while disabled.
    void BtnDOutChangeClick();
    void BtnDOutImpulseClick();
    void BtnUndockClick();

    const TMonitoringTree& Tree() const { return tree_; }
    TMonitoringItemModel& Model() { return *model_; }
    QTreeView* Values() const { return values_; }
    QLabel* ConnectPlease() const { return connectPlease_; }
    QGroupBox* SideSheet() const { return groupSheet_; }
    // The device frames enable it while the window sits in their tab widget.
    QPushButton* UndockButton() const { return undock_; }
    QStackedWidget* Pages() const { return pages_; }
    TMonPage CurrentPage() const { return page_; }
    // The output commands and why they stand disabled (hidden while empty).
    QPushButton* ChangeButton() const { return change_; }
    QPushButton* ImpulseButton() const { return impulse_; }
    QLabel* OutputReason() const { return outputReason_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A docked window's page takes its translated title.
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::string Text(std::string_view key, std::string_view builtIn) const;
    TMonitoringItemModel* MakeModel();
    TQvUniversal_Monitoring* FocusedItem() const;
    void Dock(QTabWidget& pages);
    void SetView(bool sidePanel, bool extraColumns);
    // Each shown column as wide as its heading and its rows' texts; with
    // `fresh` from its base width, else only wider.
    void FitColumns(bool fresh);
    // A column widened where a text of the rows in view got wider than it;
    // only the texts that changed since they were last measured are measured.
    void GrowToChangedTexts();
    void ShowTree(bool shown);
    // Enables the output commands where a request reaches the device, and
    // says why not where it cannot.
    void ShowOutputCommands();

    VOrvAppInfo* appInfo_;
    const VOrvLanguage* language_;
    IDeviceController* controller_ = nullptr;
    TQVUniversal* driver_ = nullptr;
    TMonitoringTree tree_;
    TMonitoringItemModel* model_ = nullptr;
    QMenuBar* menu_ = nullptr;
    QWidget* panel_ = nullptr;
    QTreeView* values_ = nullptr;
    QLabel* connectPlease_ = nullptr;
    QGroupBox* groupSheet_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* undock_ = nullptr;
    QPushButton* change_ = nullptr;
    QPushButton* impulse_ = nullptr;
    QLabel* outputReason_ = nullptr;
    QPointer<QTabWidget> dockPageControl_;
    QPointer<QTabWidget> dockedIn_;
    TMonPage page_ = TMonPage::Unknown;
    // The widths the columns start from: the design's, or the user's stored.
    int baseWidths_[TMonitoringTree::kColumns] = {};
    // Per node of the tree, the texts of its cells as last measured.
    std::vector<std::array<std::string, TMonitoringTree::kColumns>> measured_;
    std::uint32_t lastRefresh_ = 0;
    bool sidePanelShown_ = true;
    bool shown_ = false;
};

}  // namespace qv
