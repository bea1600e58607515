// The port search window: the serial ports of the machine with the kind of
// their adapter, a tick box per port, and per port what answered when the
// ticked ones were probed side by side. The best answer is preselected; the
// window returns the chosen port's device path.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/port_probes.h"
#include "core/gui/header_texts.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace qv {

class VOrvLanguage;

// The rows of the result tree: port, kind and result, a tick box in the
// first column. `translate` looks up the window's texts, `texts` those of
// section "Texts" (why a port is in use).
class TProbeTableModel : public QAbstractTableModel {
public:
    TProbeTableModel(TPortProbes& probes, TProbeTranslate translate, TProbeTranslate texts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    std::string CellText(int row, int column) const;
    void Reset(const std::function<void()>& change);
    void Repaint();

private:
    TPortProbes& probes_;
    TProbeTranslate translate_;
    TProbeTranslate texts_;
    THeaderTexts headers_;
};

class TFormAutodetect : public QDialog {
public:
    // Probe ports copy the settings of `mainPort`; the ports are listed from
    // its sysfs tree. Texts come from the section "FormAutodetect".
    TFormAutodetect(const TVRQComm32& mainPort, const VOrvLanguage* language, QWidget* parent = nullptr);
    ~TFormAutodetect() override;
    TFormAutodetect(const TFormAutodetect&) = delete;
    TFormAutodetect& operator=(const TFormAutodetect&) = delete;

    // Where the ports come from (the system's list by default).
    std::function<std::vector<TSerialDeviceEntry>()> ListPorts;
    // Names probed besides (the main port's own by default): see PortsToProbe.
    std::function<std::vector<std::string>()> MorePorts;

    // Shows the window modally; true with the focused row's port after OK,
    // false with an empty name otherwise.
    bool Execute(std::string& portName);
    // The main tick.
    void PollProbes();
    // "Auto".
    void BtnGoClick();

    // The halves of Execute around the modal run.
    void Begin();
    std::string End(bool ok);

    TPortProbes& Probes() { return probes_; }
    TProbeTableModel& Model() { return *model_; }
    QTreeView* Results() const { return results_; }
    QPushButton* GoButton() const { return go_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    // The focused row, or -1.
    int FocusedRow() const;

private:
    std::string Text(std::string_view key, std::string_view builtIn) const;
    void FocusChanged();
    // The port column as wide as the longest name, the window wide enough
    // to show every column.
    void FitPortColumn();
    void Chosen(int best);

    const VOrvLanguage* language_;
    TPortProbes probes_;
    TProbeTableModel* model_ = nullptr;
    QLabel* label_ = nullptr;
    QTreeView* results_ = nullptr;
    QPushButton* go_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace qv
