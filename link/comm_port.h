// The serial-port link: opens a serial device, runs a read and a write
// thread and turns what they report into events on the owner thread.
//
// Threads: every operation runs on the owner (user-interface) thread. The
// worker threads post messages to the port's queue; the owner supplies a
// wake-up callback (SetWakeUp) and answers it by calling ProcessMessages on
// its own thread, which fires the events in posting order.
#pragma once

#include "link/comm_component.h"
#include "link/port_threads.h"
#include "platform/serial_devices.h"
#include "platform/serial_port.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class TVRQComm32;

enum class TBaudRate : std::uint8_t {
    ____110, ____300, ____600, ___1200, ___2400, ___4800, ___9600, __14400, __19200,
    __38400, __56000, __57600, _115200, _128000, _230400, _256000, _460800,
};
enum class TParity : std::uint8_t { None, Odd, Even, Mark, Space };
enum class TDataBits : std::uint8_t { _4, _5, _6, _7, _8 };
enum class TStopBits : std::uint8_t { _1, _1_5, _2 };

// Why the port failed, as far as a user can mend it; CannotOpen, an open the
// system refused for another reason, keeps the errno value. The others (the
// line settings, the system's own errors) have only the port's words.
enum class TPortFailure { None, NotAName, NoPermission, Busy, NotThere, NotSerial, Lost, CannotOpen, Other };

enum VOrvSignalControl_DTR : std::uint8_t {
    VOrvSignalControl_DTROff,
    VOrvSignalControl_DTREnable,
    VOrvSignalControl_DTRHandshake,
};
enum VOrvSignalControl_RTS : std::uint8_t {
    VOrvSignalControl_RTSOff,
    VOrvSignalControl_RTSEnable,
    VOrvSignalControl_RTSHandshake,
    VOrvSignalControl_RTSToggle,
};
enum Tristate : std::uint8_t { TristateUnkn, TristateTrue, TristateFalse };

// The rate in baud of a table value, and the table value of a rate.
std::uint32_t BaudRateValue(TBaudRate rate);
std::optional<TBaudRate> BaudRateFromValue(std::uint32_t baud);

using TNotifyEvent = std::function<void(TVRQComm32* Sender)>;
using TEventChangeLines = std::function<void(TVRQComm32* Sender, bool Value)>;
using TEventError = std::function<void(TVRQComm32* Sender, std::uint32_t Error)>;

class VRQComm32Signals {
public:
    explicit VRQComm32Signals(TVRQComm32* owner) : owner_(owner) {}

    // Writing a level raises or drops the line at once while the port is open.
    bool DTR() const { return dtr_; }
    void SetDTR(bool value);
    bool RTS() const { return rts_; }
    void SetRTS(bool value);
    VOrvSignalControl_DTR DTRControl() const { return dtrControl_; }
    void SetDTRControl(VOrvSignalControl_DTR value);
    VOrvSignalControl_RTS RTSControl() const { return rtsControl_; }
    void SetRTSControl(VOrvSignalControl_RTS value);
    bool CTSHandshake() const { return ctsHandshake_; }
    void SetCTSHandshake(bool value);
    bool DSRHandshake() const { return dsrHandshake_; }
    void SetDSRHandshake(bool value);
    bool XOnOffTransmit() const { return xOnOffTransmit_; }
    void SetXOnOffTransmit(bool value);
    bool XOnOffReceive() const { return xOnOffReceive_; }
    void SetXOnOffReceive(bool value);

    // Copies everything but the two XON/XOFF flags and re-applies.
    void Assign(const VRQComm32Signals& source);

private:
    friend class TVRQComm32;
    TVRQComm32* owner_;
    bool dtr_ = true;
    VOrvSignalControl_DTR dtrControl_ = VOrvSignalControl_DTREnable;
    bool rts_ = true;
    VOrvSignalControl_RTS rtsControl_ = VOrvSignalControl_RTSEnable;
    bool ctsHandshake_ = false;
    bool dsrHandshake_ = false;
    bool xOnOffTransmit_ = false;
    bool xOnOffReceive_ = false;
};

class VRQComm32Chars {
public:
    explicit VRQComm32Chars(TVRQComm32* owner) : owner_(owner) {}
    // Plain writes only store; Assign re-applies.
    char XOn = 17;
    char XOff = 19;
    char Evt = 0;
    void Assign(const VRQComm32Chars& source);

private:
    TVRQComm32* owner_;
};

class VRQComm32Options {
public:
    // Kept and copied for stored configurations; device paths need no long-name form.
    Tristate EnhancedName = TristateTrue;
    void Assign(const VRQComm32Options& source) { EnhancedName = source.EnhancedName; }
};

class VRQComm32Timeouts {
public:
    explicit VRQComm32Timeouts(TVRQComm32* owner) : owner_(owner) {}
    // By index: 0 ReadInterval, 1 ReadTotalConst, 2 ReadTotalMult,
    // 3 WriteTotalConst, 4 WriteTotalMult; an index above 4 raises EQvError.
    std::uint32_t Get(int index) const;
    void Set(int index, std::uint32_t value);
    std::uint32_t ReadInterval() const { return values_[0]; }
    std::uint32_t ReadTotalConst() const { return values_[1]; }
    std::uint32_t ReadTotalMult() const { return values_[2]; }
    std::uint32_t WriteTotalConst() const { return values_[3]; }
    std::uint32_t WriteTotalMult() const { return values_[4]; }
    // The least time in ms between two reads of the modem-status lines.
    std::uint32_t ModemPollPeriod = 10;

    // Copies the five time-outs (not ModemPollPeriod) and re-applies.
    void Assign(const VRQComm32Timeouts& source);

private:
    friend class TVRQComm32;
    TVRQComm32* owner_;
    std::uint32_t values_[5] = {10, 0, 0, 0, 0};
};

// The window side of a port box (a combo box listing the serial ports).
class IPortBox {
public:
    virtual ~IPortBox() = default;
    virtual std::vector<std::string> Items() const = 0;
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetItemIndex(int index) = 0;
    virtual bool Focused() const = 0;
    // True for a box with an edit field, false for a pure drop-down list.
    virtual bool Editable() const = 0;
};

// The window side of the port settings dialog; the port's owner supplies it.
class IPortSettingsDialog {
public:
    enum class TResult { Confirmed, Cancelled, Failed };
    virtual ~IPortSettingsDialog() = default;
    virtual TResult Execute(const std::string& portName, TSerialSettings& settings,
                            bool ownedByApplication) = 0;
};

using TPortTraceHook = std::function<void(const std::string& Text)>;

class TVRQComm32 : public VOrvCommunicationComponent {
public:
    TVRQComm32();
    // Closes the port. Its owner is being torn down: no handler, wake-up or
    // trace hook is called any more, and nothing is thrown.
    ~TVRQComm32() override;

    // ---- what the owner supplies (the dialog, sysfs root and stop limit
    // are copied by Assign, the trace hook is not)
    // The settings dialog of ConfigDialog; none unless set. Not owned.
    void SetSettingsDialog(IPortSettingsDialog* Dialog) { dialog_ = Dialog; }
    // Where the diagnostic texts of the port and its threads go; discarded
    // unless set. Called on the owner thread.
    void SetTraceHook(TPortTraceHook Hook) { trace_ = std::move(Hook); }
    // The sysfs tree the port list and the driver names are read from
    // (/sys; tests point it at a fake tree).
    void SetSysfsRoot(std::filesystem::path Root) { sysfsRoot_ = std::move(Root); }
    const std::filesystem::path& SysfsRoot() const { return sysfsRoot_; }
    // How long Close gives each port thread to end. A thread that overruns
    // is reported to the trace hook and left to end on its own; the port
    // closes all the same.
    void SetThreadStopLimit(std::chrono::milliseconds Limit) { threadStopLimit_ = Limit; }

    // ---- properties
    bool AutoReconnect() const { return autoReconnect_; }
    void SetAutoReconnect(bool value);
    const std::string& CommPort() const { return commPort_; }
    void SetCommPort(const std::string& value);
    TBaudRate BaudRate() const { return baudRate_; }
    void SetBaudRate(TBaudRate value);
    TParity Parity() const { return parity_; }
    void SetParity(TParity value);
    TDataBits DataBits() const { return dataBits_; }
    void SetDataBits(TDataBits value);
    TStopBits StopBits() const { return stopBits_; }
    void SetStopBits(TStopBits value);

    VRQComm32Signals& Signals() { return signals_; }
    const VRQComm32Signals& Signals() const { return signals_; }
    void SetSignals(const VRQComm32Signals& value) { signals_.Assign(value); }
    VRQComm32Chars& Chars() { return chars_; }
    const VRQComm32Chars& Chars() const { return chars_; }
    void SetChars(const VRQComm32Chars& value) { chars_.Assign(value); }
    VRQComm32Options& Options() { return options_; }
    const VRQComm32Options& Options() const { return options_; }
    void SetOptions(const VRQComm32Options& value) { options_.Assign(value); }
    VRQComm32Timeouts& Timeouts() { return timeouts_; }
    const VRQComm32Timeouts& Timeouts() const { return timeouts_; }
    void SetTimeouts(const VRQComm32Timeouts& value) { timeouts_.Assign(value); }

    // ---- events (fired on the owner thread, each only when assigned)
    TNotifyEvent OnRequestHangup;
    TNotifyEvent OnBreak;
    TEventChangeLines OnChangedCTS;
    TEventChangeLines OnChangedDSR;
    TNotifyEvent OnErrorFrame;
    TNotifyEvent OnErrorOverrun;
    TNotifyEvent OnErrorParity;
    TNotifyEvent OnErrorBreak;
    TEventError OnErrorOther;
    TEventChangeLines OnRing;
    TEventChangeLines OnChangedRLSD;
    TNotifyEvent OnRxChar;
    TNotifyEvent OnRxFlag;
    TNotifyEvent OnTxEmpty;

    // ---- owner thread
    // Called from the worker threads (and from here) when messages wait; its
    // contract is that of TOwnerQueue::SetWakeUp (platform/owner_queue.h).
    void SetWakeUp(std::function<void()> wakeUp) { queue_->SetWakeUp(std::move(wakeUp)); }
    // Handles every waiting message in posting order.
    void ProcessMessages();
    // The same for at most about `Budget` (at least one message); what is
    // left calls the wake-up again at once, so that an event loop gets its
    // turn between two calls however fast the messages come.
    void ProcessMessages(std::chrono::milliseconds Budget);

    // Stored properties: between BeginLoad and Loaded the port name and
    // line-parameter setters only store.
    void BeginLoad() { loading_ = true; }
    void Loaded();

    // ---- the link
    bool Open() override;
    void Close() override;
    bool Send(const void* Buffer, std::uint32_t Length) override;
    bool IsOpen() const override { return handle_ == Handle::Valid; }
    TCommState GetState() const override;
    void SetOnStateChange(TEventChangeState handler) override;
    void SetOnAdvancedStateChange(TAdvancedEventChangeState handler) override;
    std::string GetConfigAsString() const override;
    void SetConfigAsString(const std::string& Text) override;
    bool ConfigDialog(bool OwnedByApplication) override;

    // Copies the settings of another port (line parameters, signals,
    // characters, time-outs, the settings dialog, the sysfs root and the
    // thread stop limit), not its port name, its handlers or its trace hook.
    void Assign(const TVRQComm32& Source);

    // ---- port box
    // Patterns: wildcard patterns separated by '\0'; on return the device
    // path of the first port whose driver name matched, or empty.
    bool FillPortCombo(IPortBox* Box, std::string& Patterns);
    bool UpdatePortCombo(IPortBox* Box);
    bool SelectPortInCombo(IPortBox* Box);

    // ---- settings
    TSerialSettings BuildDCB() const;
    bool SetFromDCB(const TSerialSettings& Block, bool KeepRTS);
    bool UpdateDCB();
    bool UpdateDCB2();

    // The upper-case driver name of the open port ("?" when unknown).
    const std::string& DriverName() const { return driverName_; }
    // Why the last open or the last change of the line settings failed.
    const std::string& LastError() const { return lastError_; }
    // What kind of failure that was, and the port (its device path, or the
    // name given) it names: for words in the user's language.
    TPortFailure LastErrorKind() const { return lastErrorKind_; }
    const std::string& LastErrorPort() const { return lastErrorPort_; }
    // The errno value of a CannotOpen failure.
    int LastErrorCode() const { return lastErrorCode_; }

private:
    enum class Handle { None, Invalid, Valid };
    friend class VRQComm32Signals;

    void StopComm(bool lost);
    void StopThread(TPortThread& thread, const char* name);
    void PostStateReport(std::uint32_t state);
    void Trace(const std::string& text) const;
    void NoteModemRead(std::uint32_t now);
    void HandleMessage(const TPortMessage& m);
    void HandleCommEvent(std::uint32_t mask, std::uint32_t lparam);
    void UpdateModemStatus(std::uint32_t word);
    void PollModemStatus();
    void Fail(const std::string& text, TPortFailure kind = TPortFailure::Other, const std::string& port = {},
              int code = 0);
    void ApplyLine(bool dtr, bool on);

    bool autoReconnect_ = true;
    std::string commPort_ = "COM1";
    TBaudRate baudRate_ = TBaudRate::__19200;
    TParity parity_ = TParity::None;
    TDataBits dataBits_ = TDataBits::_8;
    TStopBits stopBits_ = TStopBits::_1;
    VRQComm32Signals signals_{this};
    VRQComm32Chars chars_{this};
    VRQComm32Options options_;
    VRQComm32Timeouts timeouts_{this};

    bool loading_ = false;
    bool reopen_ = false;
    Handle handle_ = Handle::None;
    std::string driverName_;
    std::string lastError_;
    TPortFailure lastErrorKind_ = TPortFailure::None;
    std::string lastErrorPort_;
    int lastErrorCode_ = 0;
    std::uint32_t lastReported_ = 3;
    std::uint32_t modemStatus_ = 0;
    std::uint32_t lastModemRead_ = 0;

    IPortSettingsDialog* dialog_ = nullptr;
    TPortTraceHook trace_;
    std::filesystem::path sysfsRoot_ = kSysfsRoot;
    std::chrono::milliseconds threadStopLimit_ = kPortThreadStopLimit;

    TSerialPort port_;
    // Shared with the threads of the open session (TPortLink).
    std::shared_ptr<TPortQueue> queue_ = std::make_shared<TPortQueue>();
    // The session whose threads' messages are handled; a new one at every
    // open and close, so that nothing a closed session reports late arrives.
    std::uint32_t session_ = 0;
    std::shared_ptr<TPortLink> link_;
    std::unique_ptr<TReadThread> readThread_;
    std::unique_ptr<TWriteThread> writeThread_;
};

}  // namespace qv
