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
#include <utility>
#include <vector>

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

// Releases instead of deleting, so that a component may be let go from
// inside its own events: TQVUniversal::Release.
struct TQVReleaser {
    void operator()(TQVUniversal* component) const;
};

// A component of type T, or any component.
template <class T>
using TQVComponentPtr = std::unique_ptr<T, TQVReleaser>;
using TQVUniversalPtr = TQVComponentPtr<TQVUniversal>;

// Components are made only by MakeComponent, which hands each to a pointer
// that releases it: their constructors take this key, which nothing else
// can make.
class TQVComponentKey {
    TQVComponentKey() = default;
    template <class T, class... Args>
    friend TQVComponentPtr<T> MakeComponent(Args&&... args);
};

class TQVUniversal {
public:
    explicit TQVUniversal(TQVComponentKey key);
    TQVUniversal(const TQVUniversal&) = delete;
    TQVUniversal& operator=(const TQVUniversal&) = delete;

    // Published events.
    TQvUniversalMonitoringEvent OnChangeMonitoring;
    TQvUniversalNotifyEvent OnChangeProgress;
    TQvUniversalScriptNotification OnScriptNotifyRead;
    TQvUniversalScriptNotification OnScriptNotifyWrite;
    TQvUniversalDeviceChanged OnDeviceChanged;
    TQvUniversalConnStateChanged OnConnStateChanged;
    TQvUniversalConnStateChanged OnScriptNotifyConnect;  // 2 begins, 1 failed, 3 connected
    TQVUniversalError OnError;
    TQVUniversal_Debug OnDebug;
    // Whether the line carries the device's bytes now (none: always). While
    // it answers false the component takes nothing from the line and sends
    // nothing on it: over a modem, the modem's own lines are not the
    // device's, and a frame must not reach the modem's command line.
    std::function<bool()> LinkGate;

    // Published properties.
    TQvUniversalActivity GetActivity() const { return activity_; }
    void SetActivity(TQvUniversalActivity value) { activity_ = value; }
    // Whether a connected engine runs monitoring cycles while monitoring is requested.
    bool GetWantMonitoring() const { return wantMonitoring_; }
    void SetWantMonitoring(bool value) { wantMonitoring_ = value; }
    // While held, a connected engine starts no job (no read, write or
    // monitoring cycle): the controller holds it from the device's report
    // until it has settled which configuration the device may get. The
    // connection itself goes on.
    bool GetJobsHeld() const { return jobsHeld_; }
    void SetJobsHeld(bool value) { jobsHeld_ = value; }
    // The program closes: the connection ends without waiting for a reply
    // whose only use would be a message nobody sees any more.
    bool GetClosing() const { return closing_; }
    void SetClosing(bool value) { closing_ = value; }
    // The translation of the monitoring table's captions: a language and its section.
    VOrvLanguage* GetLanguage() const { return language_; }
    void SetLanguage(VOrvLanguage* language) { language_ = language; }
    const std::string& GetLanguageSectionMonitoring() const { return languageSectionMonitoring_; }
    void SetLanguageSectionMonitoring(std::string section) { languageSectionMonitoring_ = std::move(section); }

    // The parent of the own node; setting it links the node under the given one.
    VOrvGeneralDistributor* GetDistributor() const { return node_->GetDistributor(); }
    void SetDistributor(VOrvGeneralDistributor* parent) { node_->SetDistributor(parent); }
    VOrvDistributor* Node() const { return node_.get(); }
    bool LinkOpen() const { return !LinkGate || LinkGate(); }

    // What the device told of itself (GetVersion).
    std::uint32_t GetDeviceId() const { return deviceId_; }          // 24 bits used
    std::uint16_t GetDeviceVersion() const { return deviceVersion_; }  // major in the high byte
    // Engine calls running: above 1 inside a step nested in another.
    std::int32_t GetCallDepth() const { return callDepth_; }
    bool IsReleasePending() const { return releasePending_; }

    // The requests and the transfer they ask for.
    bool GetMonitoringRequest() const { return monitoringRequest_; }
    bool GetReadRequest() const { return readRequest_; }
    bool GetWriteRequest() const { return writeRequest_; }
    bool GetResumeMonitoringRequest() const { return resumeMonitoringRequest_; }
    bool AnyRequest() const { return monitoringRequest_ || readRequest_ || writeRequest_; }
    // End of the read or write range (exclusive); 0: none.
    std::int32_t GetLengthReading() const { return lengthReading_; }
    void SetLengthReading(std::int32_t n) { lengthReading_ = n; }
    std::int32_t GetLengthWriting() const { return lengthWriting_; }
    void SetLengthWriting(std::int32_t n) { lengthWriting_ = n; }
    // False while a read has still to learn its length from the device.
    bool GetLengthKnown() const { return lengthKnown_; }
    void SetLengthKnown(bool value) { lengthKnown_ = value; }
    std::int32_t GetProgressPercent() const { return progressPercent_; }

    // The node's handlers.
    virtual void TimerPoll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime);
    virtual void RecvPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                          std::string_view Data, bool& processed);
    virtual void RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime);
    virtual void SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime);
    virtual TConnState GetConnState();
    // The transfer position, 0 at the start of each read and write; a
    // component of the configuration memory first moves it on to the next
    // address the transfer has to visit.
    virtual std::int32_t GetPosition() { return position_; }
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
    void LowerPosition(std::int32_t a);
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
    // Reports an error by its text key; `args` are the values its text
    // names (%1, %2 ...), which OnError's handler finds in ErrorArgs.
    void DoError(int& severity, const std::string& key, std::vector<std::string> args = {});
    const std::vector<std::string>& ErrorArgs() const { return errorArgs_; }
    void DoDebug(int level, const std::string& text);
    std::string TranslateMonitoring(const std::string& key, const std::string& fallback) const;
    // A message of the language's "Texts" section; `fallback` without a language.
    std::string TranslateText(const std::string& key, const std::string& fallback) const;
    // The caption of a failure the component shows itself.
    std::string FailureCaption() const { return TranslateText("QVuni_Error", "Chyba"); }

    // Kept by the engines as a transfer runs.
    // The position as it stands, without the move of GetPosition.
    std::int32_t StoredPosition() const { return position_; }
    void SetPosition(std::int32_t p) {
        if (p < position_) movedBack_ = true;
        position_ = p;
    }
    // Whether SetPosition moved the position back since the last call;
    // clears it.
    bool TakeMovedBack() { return std::exchange(movedBack_, false); }
    // A new transfer's progress starts at 0; its first SetProgress reports it.
    void ClearProgress() { progressPercent_ = 0; }
    // The engine gave up the connection: monitoring is no longer asked for.
    void DropMonitoringRequest() { monitoringRequest_ = false; }
    // The read or write is over: its request and its range are cleared.
    void EndReadRequest() {
        readRequest_ = false;
        lengthReading_ = 0;
    }
    void EndWriteRequest() {
        writeRequest_ = false;
        lengthWriting_ = 0;
    }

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
    TQvUniversalActivity activity_ = qvuniActive;
    bool wantMonitoring_ = true;
    bool jobsHeld_ = false;
    bool closing_ = false;
    VOrvLanguage* language_ = nullptr;
    std::string languageSectionMonitoring_;
    std::unique_ptr<VOrvDistributor> node_;
    std::uint32_t deviceId_ = 0;
    std::uint16_t deviceVersion_ = 0;
    std::int32_t callDepth_ = 0;
    std::int32_t position_ = 0;
    bool movedBack_ = false;
    bool releasePending_ = false;
    bool monitoringRequest_ = false;
    bool writeRequest_ = false;
    bool readRequest_ = false;
    bool resumeMonitoringRequest_ = false;
    std::int32_t lengthReading_ = 0;
    std::int32_t lengthWriting_ = 0;
    std::int32_t progressPercent_ = 0;
    bool lengthKnown_ = false;
    std::vector<std::string> errorArgs_;  // of the error being reported
};

inline void TQVReleaser::operator()(TQVUniversal* component) const { component->Release(); }

// Makes a component; T's constructor takes the key first, then `args`.
template <class T, class... Args>
TQVComponentPtr<T> MakeComponent(Args&&... args) {
    return TQVComponentPtr<T>(new T(TQVComponentKey(), std::forward<Args>(args)...));
}


// The base of the components that read and write the configuration memory
// (generations 2, 3 and 4): they ask the controller, address by address, for
// the byte status and the byte to write, and hand every byte back.
class TQVMemoryComponent : public TQVUniversal {
public:
    TQvUniversalGetByte OnGetMirrorByte;
    TQvUniversalSetByte OnSetMirrorByte;  // cmd: 0 read, 1 written, 2 written and confirmed
    TQvUniversalGetByte OnGetShowingByte;
    TQvUniversalGetByte OnGetActionMask;  // the byte status of the image
    // A byte reported as read was not the device's after all (a reply
    // credited to a request it did not answer): it counts as unread again.
    std::function<void(int adr)> OnForgetMirrorByte;

    // Each callback runs only when assigned; an unassigned getter gives 0.
    std::uint8_t GetMirrorByte(int adr);
    void SetMirrorByte(int adr, std::uint8_t val, int cmd);
    void ForgetMirrorByte(int adr);
    std::uint8_t GetShowingByte(int adr);
    std::uint8_t GetActionMask(int adr);

    // Moves p over the addresses a read need not visit (below lengthReading:
    // not still to be read), then over those a write need not visit (below
    // lengthWriting: neither to be written nor still to be read).
    void SkipMaskedAddresses(std::int32_t& p);
    std::int32_t GetPosition() override;

protected:
    using TQVUniversal::TQVUniversal;
    ~TQVMemoryComponent() override = default;
};

}  // namespace qv
