/*
 * Builds and runs a modal dialog of serial-port settings, plus two helpers that work through the
 * port itself. The form gives each setting a combo box whose items carry the numeric value as
 * data, and selects the incoming values. After every change it rebuilds the settings and passes
 * them to BuildTermios; the Ok button is enabled only while that succeeds, and the error is shown
 * below the form. Execute creates the form on the stack, runs it, and copies Result() back only
 * when it is accepted. MissingPortDevice looks for the device file first, and only when that is
 * absent opens a throwaway port to borrow its error text.
 */
#include "link/gui/port_settings_dialog.h"

#include "core/gui/qt_text.h"
#include "platform/serial_port.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <initializer_list>
#include <utility>

#include <termios.h>

namespace qv {

namespace {


// findData gives -1 when no item holds the value, and index -1 leaves the box with no current
// item, so Value then reads 0.
void Select(QComboBox* box, int value) { box->setCurrentIndex(box->findData(value)); }

int Value(const QComboBox* box) { return box->currentData().toInt(); }

// Adds the item unless the box has one with that value.
void Offer(QComboBox* box, const QString& text, int value) {
    if (box->findData(value) < 0) box->addItem(text, value);
}

// Keeps the incoming settings, so the fields it has no control for go back unchanged in Result().
class TPortSettingsForm final : public QDialog {
public:
    TPortSettingsForm(QWidget* owner, const std::string& portName, const TSerialSettings& settings)
        : QDialog(owner), initial_(settings) {
        setObjectName("PortSettingsDialog");
        setWindowTitle(Czech("Nastavení portu ") + ToQString(portName));
        auto* form = new QFormLayout;
        // Each box gets an object name and a labelled row, in the order of the calls below, which
        // is also the order of the rows on screen.
        auto combo = [this, form](const char* name, const char* label) {
            auto* box = new QComboBox(this);
            box->setObjectName(name);
            form->addRow(Czech(label), box);
            return box;
        };
        baud_ = combo("BaudRate", "Rychlost (Bd):");
        dataBits_ = combo("DataBits", "Datové bity:");
        parity_ = combo("Parity", "Parita:");
        stopBits_ = combo("StopBits", "Stop bity:");
        dtr_ = combo("DTRControl", "Řízení DTR:");
        rts_ = combo("RTSControl", "Řízení RTS:");
        outX_ = new QCheckBox(Czech("XON/XOFF při vysílání"), this);
        outX_->setObjectName("XOnOffTransmit");
        inX_ = new QCheckBox(Czech("XON/XOFF při příjmu"), this);
        inX_->setObjectName("XOnOffReceive");
        form->addRow(outX_);
        form->addRow(inX_);

        // Offers every TBaudRate from the first up to _460800, in the enum's order, each item
        // carrying the rate in baud as its data.
        for (int i = 0; i <= static_cast<int>(TBaudRate::_460800); ++i) {
            const auto baud = static_cast<int>(BaudRateValue(static_cast<TBaudRate>(i)));
            baud_->addItem(QString::number(baud), baud);
        }
        // A current rate outside that list is inserted first so that Select below still finds it,
        // and Check can show what the port says of it instead of the box switching to another
        // rate.
        if (baud_->findData(static_cast<int>(settings.BaudRate)) < 0)
            baud_->insertItem(0, QString::number(settings.BaudRate), static_cast<int>(settings.BaudRate));
        for (int bits = 5; bits <= 8; ++bits) dataBits_->addItem(QString::number(bits), bits);
        Offer(dataBits_, QString::number(settings.ByteSize), settings.ByteSize);  // 4 bits, shown with its error
        const char* const parities[] = {"Žádná", "Lichá", "Sudá", "Značka (1)", "Mezera (0)"};
        // The item data 0 to 4 is the index in this list, and Result writes it straight into
        // settings.Parity.
        for (int p = 0; p < 5; ++p) parity_->addItem(Czech(parities[p]), p);
        dtr_->addItem(Czech("Vypnuto"), VOrvSignalControl_DTROff);
        dtr_->addItem(Czech("Zapnuto"), VOrvSignalControl_DTREnable);
        // DTR handshake is listed only when the settings already use it, so it can be kept but not
        // newly chosen; RTS toggle below is treated the same way.
        if (settings.DtrControl == VOrvSignalControl_DTRHandshake)
            dtr_->addItem(Czech("Handshake"), VOrvSignalControl_DTRHandshake);
        rts_->addItem(Czech("Vypnuto"), VOrvSignalControl_RTSOff);
        rts_->addItem(Czech("Zapnuto"), VOrvSignalControl_RTSEnable);
        rts_->addItem(Czech("Handshake"), VOrvSignalControl_RTSHandshake);
        if (settings.RtsControl == VOrvSignalControl_RTSToggle)
            rts_->addItem(Czech("Přepínání při vysílání"), VOrvSignalControl_RTSToggle);

        Select(baud_, static_cast<int>(settings.BaudRate));
        Select(dataBits_, settings.ByteSize);
        Select(parity_, settings.Parity);
        // The stop bits are filled after the data bits are selected, because the choices offered
        // depend on them.
        OfferStopBits(settings.StopBits);
        Select(dtr_, settings.DtrControl);
        Select(rts_, settings.RtsControl);
        outX_->setChecked(settings.OutX);
        inX_->setChecked(settings.InX);

        // An empty text means the device is there, so the label stays hidden.
        device_ = new QLabel(ToQString(MissingPortDevice(portName)), this);
        device_->setObjectName("Device");
        device_->setWordWrap(true);
        device_->setVisible(!device_->text().isEmpty());
        error_ = new QLabel(this);
        error_->setObjectName("Error");
        error_->setWordWrap(true);
        error_->setStyleSheet("color: red");
        buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(device_);
        layout->addLayout(form);
        layout->addWidget(error_);
        layout->addWidget(buttons_);

        // A change of data bits rebuilds the stop-bit list before checking, so Check sees a
        // stop-bit choice the new data bits allow; the rebuild is silent, which is why Check is
        // called here explicitly.
        connect(dataBits_, &QComboBox::currentIndexChanged, this, [this] {
            OfferStopBits(Value(stopBits_));
            Check();
        });
        for (QComboBox* box : {baud_, parity_, stopBits_, dtr_, rts_})
            connect(box, &QComboBox::currentIndexChanged, this, [this] { Check(); });
        // The first check runs on the initial values, so an impossible current setting disables Ok
        // from the start.
        Check();
    }

    // The settings with the dialog's choices; the rest as they came.
    TSerialSettings Result() const {
        // Starting from the incoming settings lets the fields with no control, such as the
        // flow-control flags, pass through unchanged.
        TSerialSettings s = initial_;
        s.BaudRate = static_cast<std::uint32_t>(Value(baud_));
        s.ByteSize = static_cast<std::uint8_t>(Value(dataBits_));
        s.Parity = static_cast<std::uint8_t>(Value(parity_));
        s.StopBits = static_cast<std::uint8_t>(Value(stopBits_));
        s.DtrControl = static_cast<std::uint8_t>(Value(dtr_));
        s.RtsControl = static_cast<std::uint8_t>(Value(rts_));
        s.OutX = outX_->isChecked();
        s.InX = inX_->isChecked();
        return s;
    }

private:
    // One stop bit always; one and a half only with 5 data bits, two only
    // with more. A choice the new data bits do not allow becomes the other
    // long stop (the line sends the same). `current` stays offered when no
    // choice was made yet, so that an impossible setting shows as it is.
    void OfferStopBits(int current) {
        const bool five = Value(dataBits_) == 5;
        const bool first = stopBits_->count() == 0;
        // After the first fill a long stop is mapped to the one the data bits allow. Example: with
        // 2 chosen and the data bits changed to 5, it becomes 1 (1.5); going back to 8, it becomes
        // 2. One stop bit (0) is kept as it is.
        if (!first && current != 0) current = five ? 1 : 2;
        // Signals are blocked during the rebuild, so clearing the box does not run Check on a
        // half-filled list.
        const QSignalBlocker quiet(stopBits_);
        stopBits_->clear();
        stopBits_->addItem("1", 0);
        if (five)
            stopBits_->addItem("1.5", 1);
        else
            stopBits_->addItem("2", 2);
        // Only on the first fill, a stored value the data bits do not allow (say 1.5 with 8 data
        // bits) is added as its own item so that Select can show it; Offer skips it when it is
        // already listed.
        if (first) Offer(stopBits_, current == 1 ? QString("1.5") : QString::number(current), current);
        Select(stopBits_, current);
    }

    // What the port would say to these settings.
    void Check() {
        TSerialSettings s = Result();
        s.OutxCtsFlow = s.OutxDsrFlow = false;  // not the dialog's to change
        termios t{};
        bool custom = false;
        std::string error;
        // Only the verdict and the error text are used; the filled termios and the custom flag are
        // discarded.
        const bool ok = BuildTermios(s, t, custom, error);
        error_->setText(ok ? QString() : ToQString(error));
        error_->setVisible(!ok);
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(ok);
    }

    TSerialSettings initial_;
    QComboBox* baud_ = nullptr;
    QComboBox* dataBits_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* stopBits_ = nullptr;
    QComboBox* dtr_ = nullptr;
    QComboBox* rts_ = nullptr;
    QCheckBox* outX_ = nullptr;
    QCheckBox* inX_ = nullptr;
    QLabel* device_ = nullptr;
    QLabel* error_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace

IPortSettingsDialog::TResult TPortSettingsDialog::Execute(const std::string& portName, TSerialSettings& settings,
                                                          bool ownedByApplication) {
    // Owned by the application, the form is parented to the main window; the QPointer yields null
    // once that window is gone.
    TPortSettingsForm form(ownedByApplication ? mainWindow_.data() : nullptr, portName, settings);
    if (form.exec() != QDialog::Accepted) return TResult::Cancelled;
    settings = form.Result();
    return TResult::Confirmed;
}

bool ConfigurePort(TVRQComm32& Port, bool OwnedByApplication, IMessageBox* Messages) {
    const bool open = Port.IsOpen();
    // Whether the port was open is read before the dialog runs, because the error box appears only
    // for a port that was open beforehand and has a non-empty LastError.
    const bool result = Port.ConfigDialog(OwnedByApplication);
    if (!result && open && Messages && !Port.LastError().empty())
        Messages->MessageBox(Port.LastError(), MB_OK | MB_ICONERROR);
    return result;
}

std::string MissingPortDevice(const std::string& PortName) {
    const auto path = SerialDevicePath(PortName);
    std::error_code ec;
    // The error_code overload keeps a filesystem error from throwing and then gives false, so the
    // probe runs. A name with no device path also goes to the probe.
    if (path && std::filesystem::exists(*path, ec)) return {};
    // An open of what is not there touches no device and says why in the
    // port's words.
    TVRQComm32 probe;
    // The probe is a separate, unopened port set up with auto reconnect off; the text returned is
    // its LastError after this Open.
    probe.SetAutoReconnect(false);
    probe.SetCommPort(PortName);
    probe.Open();
    return probe.LastError();
}

}  // namespace qv
