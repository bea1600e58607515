// The port settings dialog: baud rate, data bits, parity, stop bits, DTR and
// RTS control and XON/XOFF in both directions, the settings the port takes
// from it (TVRQComm32::SetFromDCB). It offers only what the port can apply;
// a current setting it cannot apply is shown with the port's error, and the
// dialog cannot be confirmed until it is changed.
#pragma once

#include "core/message_box.h"
#include "link/comm_port.h"

#include <QPointer>
#include <QWidget>

#include <string>

namespace qv {

class TPortSettingsDialog : public IPortSettingsDialog {
public:
    // MainWindow: the dialog's owner when the application is asked to own it.
    explicit TPortSettingsDialog(QWidget* MainWindow = nullptr) : mainWindow_(MainWindow) {}

    // Modal. Confirmed: `settings` holds the choices; Cancelled: unchanged.
    TResult Execute(const std::string& portName, TSerialSettings& settings,
                    bool ownedByApplication) override;

private:
    QPointer<QWidget> mainWindow_;
};

// Lets the user configure the port through its dialog (ConfigDialog). When
// the open port refuses the confirmed settings, its LastError() is shown in
// Messages (a box titled with the application name). The result is that of
// ConfigDialog.
bool ConfigurePort(TVRQComm32& Port, bool OwnedByApplication, IMessageBox* Messages);

// Why the port of that name cannot be opened because its device plainly is
// not there (the port's own words, with advice); empty when it is there.
std::string MissingPortDevice(const std::string& PortName);

}  // namespace qv
