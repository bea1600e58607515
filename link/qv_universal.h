// The protocol component base: the object through which the device
// controller talks to a device. A component owns a state-machine engine and a
// child node of the channel distribution tree; it takes requests (monitor,
// read, write, stop), calls the controller back through its events for every
// byte it reads or writes and every change of its state, and reports errors
// as a severity and a language key.
//
// The engine is stepped by the node's timer poll on every tick and by every
// frame the node receives. A component released from inside one of its own
// events lives on until the engine step that raised the event has returned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "link/distributor.h"

namespace qv {

class VOrvLanguage;
class TQVUniversal;

enum TQvUniversalActivity : std::uint8_t {
    qvuniOff = 0,        // the node ignores received data
    qvuniActive = 1,     // direct link
    qvuniOverModem = 2,  // through a modem data call: longer time-outs, larger windows
};

// A protocol engine's connection state.
enum class TConnState : std::uint8_t {
    Resetting = 0,
    Idle = 1,  // not connected
    Connecting = 2,
    Connected = 3,
    Busy = 4,  // monitoring, reading, writing or ending
};

// The progress of a read or write.
enum class TScriptState : std::uint8_t {
    Idle = 0,
    Finished = 1,
    Failed = 2,
    Interrupted = 3,
    Started = 4,
};

// Error severities: the icon flags of a message box.
constexpr int kSeverityError = 16;
constexpr int kSeverityWarning = 48;

using TQvUniversalNotifyEvent = std::function<void(TQVUniversal* Sender)>;
using TQvUniversalMonitoringEvent = std::function<void(TQVUniversal* Sender, bool structure)>;
using TQvUniversalScriptNotification = std::function<void(TQVUniversal* Sender, TScriptState newst)>;
using TQvUniversalDeviceChanged =
    std::function<void(TQVUniversal* Sender, std::uint32_t device, std::uint16_t version)>;
using TQvUniversalConnStateChanged = std::function<void(TQVUniversal* Sender, TConnState newst)>;
// The handler clears severity once it has reported the error.
using TQVUniversalError = std::function<void(TQVUniversal* Sender, int& severity, const std::string& msgKey)>;
using TQVUniversal_Debug = std::function<void(TQVUniversal* Sender, int sev, const std::string& str)>;
using TQvUniversalGetByte = std::function<std::uint8_t(int adr)>;
using TQvUniversalSetByte = std::function<void(int adr, std::uint8_t val, int cmd)>;

// The base of the state-machine engines.
class TQVInternal {
public:
    explicit TQVInternal(TQVUniversal* owner) : Owner(owner) {}
    virtual ~TQVInternal() = default;
    TQVInternal(const TQVInternal&) = delete;
    TQVInternal& operator=(const TQVInternal&) = delete;

    virtual int GetMonitoringRowCount() { return 0; }
    virtual void GetMonitoringText(int /*column*/, int /*row*/, std::string& text) { text.clear(); }
    // One step without a frame.
    virtual void TimerPoll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime) = 0;
    // One step with a received frame.
    virtual void DataPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                          std::string_view Data, bool& processed) = 0;
    // Cut a frame from the receive or the send buffer.
    virtual void RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) = 0;
    virtual void SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) = 0;
    virtual TConnState GetConnState() = 0;
    // Into the idle state.
    virtual void Reset() = 0;

protected:
    // Sending through the owner's node on the main channel, with the node's
    // own time: the bytes unchanged, a payload framed with its checksum and
    // carriage return, a command with its parameters as hexadecimal text.
    void SendRaw(std::string_view bytes);
    void SendFrame(std::string_view payload);
    void SendCommand(std::uint8_t command, std::span<const std::uint8_t> params);

    TQVUniversal* const Owner;
};

class TQVUniversal {
public:
    // Releases instead of deleting, so that a component may be let go from
    // inside its own events: std::unique_ptr<TQVUniversal, TQVUniversal::Releaser>.
    struct Releaser {
        void operator()(TQVUniversal* component) const { component->Release(); }
    };

    TQVUniversal();
    TQVUniversal(const TQVUniversal&) = delete;
    TQVUniversal& operator=(const TQVUniversal&) = delete;

    // Published properties.
    TQvUniversalActivity Activity = qvuniActive;
    bool WantMonitoring = true;
    VOrvLanguage* Language = nullptr;
    std::string LanguageSectionMonitoring;
    TQvUniversalMonitoringEvent OnChangeMonitoring;
    TQvUniversalNotifyEvent OnChangeProgress;
    TQvUniversalScriptNotification OnScriptNotifyRead;
    TQvUniversalScriptNotification OnScriptNotifyWrite;
    TQvUniversalDeviceChanged OnDeviceChanged;
    TQvUniversalConnStateChanged OnConnStateChanged;
    TQvUniversalConnStateChanged OnScriptNotifyConnect;  // 2 begins, 1 failed, 3 connected
    TQVUniversalError OnError;
    TQVUniversal_Debug OnDebug;

    // The parent of the own node; setting it links the node under the given one.
    VOrvGeneralDistributor* GetDistributor() const { return node_->GetDistributor(); }
    void SetDistributor(VOrvGeneralDistributor* parent) { node_->SetDistributor(parent); }
    VOrvDistributor* Node() const { return node_.get(); }

    // State shared with the engine and read by the controller.
    std::uint32_t DeviceId = 0;        // 24 bits used
    std::uint16_t DeviceVersion = 0;   // major in the high byte
    std::int32_t CallDepth = 0;        // engine calls running
    std::int32_t Position = 0;         // transfer position, 0 at each start
    std::uint32_t SumAccumulator = 0;  // running 16-bit sum of the engines
    bool ReleasePending = false;
    bool MonitoringRequest = false;
    bool WriteRequest = false;
    bool ReadRequest = false;
    bool ResumeMonitoringRequest = false;
    std::int32_t lengthReading = 0;  // end of the read range (exclusive), 0: none
    std::int32_t lengthWriting = 0;  // end of the write range (exclusive), 0: none
    std::int32_t ProgressPercent = 0;
    bool LengthKnown = false;

    // The node's handlers.
    virtual void TimerPoll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime);
    virtual void RecvPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                          std::string_view Data, bool& processed);
    virtual void RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime);
    virtual void SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime);
    virtual TConnState GetConnState();
    virtual std::int32_t GetPosition() { return Position; }
    virtual int GetMonitoringRowCount();
    virtual void GetMonitoringText(int column, int row, std::string& text);

    // Requests of the controller.
    void StartMonitoring();
    void ReadEEPROM();
    void WriteEEPROM();
    // Also the read and write requests with `readWrite`; then one step at once.
    void StopRequests(bool readWrite);
    void CancelReadWrite();
    void PauseMonitoring(int unused = 0);
    void ResetEngine();
    void SetLengthReading(std::int32_t n) { lengthReading = n; }
    void LowerPosition(std::int32_t a);
    void SetActivity(TQvUniversalActivity value) { Activity = value; }
    // Frees the component now, or once the running engine call has returned.
    // The caller gives up the component either way.
    void Release();
    // Takes over the requests and the activity of another component.
    void Assign(const TQVUniversal* source);

    // Raised by the engines; each does nothing more without a handler.
    void DoChangeMonitoring(bool structure);
    void SetProgress(std::int32_t percent);
    void DoScriptNotifyConnect(TConnState state);
    void DoScriptNotifyRead(TScriptState state);
    void DoScriptNotifyWrite(TScriptState state);
    void SetDevice(std::uint32_t id, std::uint16_t version);
    void DoError(int& severity, const std::string& key);
    void DoDebug(int level, const std::string& text);
    std::string TranslateMonitoring(const std::string& key, const std::string& fallback) const;

protected:
    virtual ~TQVUniversal();

    // Frees the component when a release waits and no engine call runs;
    // true when it did (nothing of the component may be touched then).
    bool FreeIfReleased();
    template <typename Call>
    void EngineCall(Call&& call);
    // Opens the tree's link when it is closed.
    void OpenLink();

    std::unique_ptr<TQVInternal> Engine;  // set by the generation's constructor

private:
    std::unique_ptr<VOrvDistributor> node_;
};

using TQVUniversalPtr = std::unique_ptr<TQVUniversal, TQVUniversal::Releaser>;

// The base of the components that read and write the configuration memory
// (generations 2, 3 and 4): they ask the controller, address by address, for
// the byte status and the byte to write, and hand every byte back.
class TQVMemoryComponent : public TQVUniversal {
public:
    TQvUniversalGetByte OnGetMirrorByte;
    TQvUniversalSetByte OnSetMirrorByte;  // cmd: 0 read, 1 written, 2 written and confirmed
    TQvUniversalGetByte OnGetShowingByte;
    TQvUniversalGetByte OnGetActionMask;  // the byte status of the image

    // Each callback runs only when assigned; an unassigned getter gives 0.
    std::uint8_t GetMirrorByte(int adr);
    void SetMirrorByte(int adr, std::uint8_t val, int cmd);
    std::uint8_t GetShowingByte(int adr);
    std::uint8_t GetActionMask(int adr);

    // Moves p over the addresses a read need not visit (below lengthReading:
    // not still to be read), then over those a write need not visit (below
    // lengthWriting: neither to be written nor still to be read).
    void SkipMaskedAddresses(std::int32_t& p);
    std::int32_t GetPosition() override;

protected:
    ~TQVMemoryComponent() override = default;
};

}  // namespace qv
