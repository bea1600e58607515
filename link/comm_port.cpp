/*
 * Drives a serial device as a VOrvCommunicationComponent. Open turns the port name into a device
 * path, opens it and applies the line settings. It then builds a shared TPortLink holding a
 * duplicated descriptor, a stop eventfd, the message queue and a session number, and starts a read
 * thread and a write thread on it. Those threads post messages to queue_, and ProcessMessages
 * hands them to HandleMessage on the owner's side, dropping any from an older session. The signal,
 * character and time-out sub-objects push each change back through UpdateDCB or UpdateDCB2, and
 * the configuration text carries every setting as seven quoted, comma-separated fields.
 */
#include "link/comm_port.h"

#include "core/error.h"
#include "core/ticks.h"
#include "core/tokenizer.h"
#include "platform/clock.h"
#include "platform/serial_devices.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qv {

namespace {

// Any serial error kind not listed here falls to TPortFailure::Other.
TPortFailure OpenFailure(TSerialErrorKind kind) {
    switch (kind) {
        case TSerialErrorKind::NoPermission: return TPortFailure::NoPermission;
        case TSerialErrorKind::Busy: return TPortFailure::Busy;
        case TSerialErrorKind::NotFound: return TPortFailure::NotThere;
        case TSerialErrorKind::NotSerial: return TPortFailure::NotSerial;
        case TSerialErrorKind::Lost: return TPortFailure::Lost;
        case TSerialErrorKind::Other: return TPortFailure::CannotOpen;
        default: return TPortFailure::Other;
    }
}

// Indexed by the TBaudRate ordinal (BaudRateValue reads kBaudValues[rate]), so the order here must
// follow the enum; for example, ordinal 6 gives 9600.
constexpr std::uint32_t kBaudValues[] = {110,   300,   600,    1200,   2400,   4800,
                                         9600,  14400, 19200,  38400,  56000,  57600,
                                         115200, 128000, 230400, 256000, 460800};
// Both tables are indexed by the TStopBits and TParity ordinals, both when the configuration text
// is written and when it is read.
const char* const kStopBitTexts[] = {"1", "1.5", "2"};
const char* const kParityTexts[] = {"None", "Odd", "Even", "Mark", "Space"};
// A state-report value that means "whatever GetState gives when the report is handled"; it lies
// past the TCommState values 0 to 2.
constexpr std::uint32_t kReportCurrent = 3;

// ---- small text helpers

std::optional<std::uint32_t> ParseDecimal(const std::string& s) {
    // At most ten digits, summed in 64 bits, so "4294967296" is rejected by the range test below
    // instead of wrapping. A sign, a space or an empty text gives nullopt.
    if (s.empty() || s.size() > 10) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// Case-insensitive, so "TRUE" gives true, while "2" or "yes" give nullopt and leave the line level
// as it was.
std::optional<bool> ParseLevel(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "1" || s == "true") return true;
    if (s == "0" || s == "false") return false;
    return std::nullopt;
}

// Only ASCII letters are raised, whatever the locale.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// An empty or "*" field in the configuration text keeps the current setting.
bool Keeps(const std::string& field) { return field.empty() || field == "*"; }

// Each quote is doubled, so a"b is written as "a""b".
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        out += c;
        if (c == '"') out += '"';  // read back as one quote
    }
    return out + "\"";
}

// The driver name under which the device list holds `path`, upper-cased.
std::string LookupDriverName(const std::string& path, const std::filesystem::path& sysfsRoot) {
    // Searching from the last entry prefers the latest listing of a path. The result is "?" when
    // neither the path nor its resolved target is listed.
    const auto devices = ListSerialDevices(sysfsRoot);
    auto find = [&](const std::string& wanted) -> const TSerialDeviceEntry* {
        for (auto it = devices.rbegin(); it != devices.rend(); ++it)
            if (it->DevicePath == wanted) return &*it;
        return nullptr;
    };
    const TSerialDeviceEntry* entry = find(path);
    if (!entry) {  // a link such as /dev/serial/by-id/... names the same device
        std::error_code ec;
        // canonical follows symbolic links to the device node. On any error, entry stays null and
        // the result is "?".
        const auto real = std::filesystem::canonical(path, ec);
        if (!ec) entry = find(real.string());
    }
    return entry ? Upper(entry->DriverName) : std::string("?");
}

// Selects `text` in the box: an exact item searched from the last, else one
// that differs only in case; an editable box otherwise takes the text.
bool SelectTextInBox(IPortBox* box, const std::string& text) {
    // Searching from the end picks the last of several equal items.
    const auto items = box->Items();
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i)
        if (items[static_cast<std::size_t>(i)] == text) {
            box->SetItemIndex(i);
            return true;
        }
    const std::string upper = Upper(text);
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i)
        if (Upper(items[static_cast<std::size_t>(i)]) == upper) {
            box->SetItemIndex(i);
            return true;
        }
    if (!box->Editable()) return false;
    box->SetText(text);
    return true;
}

}  // namespace

// No range check: rate must be a valid enumerator.
std::uint32_t BaudRateValue(TBaudRate rate) { return kBaudValues[static_cast<int>(rate)]; }

std::optional<TBaudRate> BaudRateFromValue(std::uint32_t baud) {
    for (std::size_t i = 0; i < std::size(kBaudValues); ++i)
        if (kBaudValues[i] == baud) return static_cast<TBaudRate>(i);
    return std::nullopt;
}

// ------------------------------------------------------------- sub-objects

void VRQComm32Signals::SetDTR(bool value) {
    // The level is stored even while the port is closed; ApplyLine sends it only to an open port,
    // and UpdateDCB2 sends it again after Open.
    dtr_ = value;
    owner_->ApplyLine(true, value);
}

void VRQComm32Signals::SetRTS(bool value) {
    rts_ = value;
    owner_->ApplyLine(false, value);
}

// These setters act only on a change. UpdateDCB2 also asserts the DTR and RTS levels again, while
// the XOn/XOff setters below need only UpdateDCB.
void VRQComm32Signals::SetDTRControl(VOrvSignalControl_DTR value) {
    if (value == dtrControl_) return;
    dtrControl_ = value;
    owner_->UpdateDCB2();
}

void VRQComm32Signals::SetRTSControl(VOrvSignalControl_RTS value) {
    if (value == rtsControl_) return;
    rtsControl_ = value;
    owner_->UpdateDCB2();
}

void VRQComm32Signals::SetCTSHandshake(bool value) {
    if (value == ctsHandshake_) return;
    ctsHandshake_ = value;
    owner_->UpdateDCB2();
}

void VRQComm32Signals::SetDSRHandshake(bool value) {
    if (value == dsrHandshake_) return;
    dsrHandshake_ = value;
    owner_->UpdateDCB2();
}

void VRQComm32Signals::SetXOnOffTransmit(bool value) {
    if (value == xOnOffTransmit_) return;
    xOnOffTransmit_ = value;
    owner_->UpdateDCB();
}

void VRQComm32Signals::SetXOnOffReceive(bool value) {
    if (value == xOnOffReceive_) return;
    xOnOffReceive_ = value;
    owner_->UpdateDCB();
}

// The port is updated once, after every field is copied, instead of once for each field.
void VRQComm32Signals::Assign(const VRQComm32Signals& source) {
    ctsHandshake_ = source.ctsHandshake_;
    dsrHandshake_ = source.dsrHandshake_;
    dtrControl_ = source.dtrControl_;
    dtr_ = source.dtr_;
    rtsControl_ = source.rtsControl_;
    rts_ = source.rts_;
    owner_->UpdateDCB2();
}

void VRQComm32Chars::Assign(const VRQComm32Chars& source) {
    XOn = source.XOn;
    XOff = source.XOff;
    Evt = source.Evt;
    owner_->UpdateDCB();
}

// There are five time-out slots, 0 to 4; any other index throws EQvError.
std::uint32_t VRQComm32Timeouts::Get(int index) const {
    if (index < 0 || index > 4) throw EQvError("Time-out index out of range");
    return values_[index];
}

// Storing an unchanged value neither updates nor touches the port.
void VRQComm32Timeouts::Set(int index, std::uint32_t value) {
    if (index < 0 || index > 4) throw EQvError("Time-out index out of range");
    if (values_[index] == value) return;
    values_[index] = value;
    owner_->UpdateDCB2();
}

void VRQComm32Timeouts::Assign(const VRQComm32Timeouts& source) {
    std::copy(std::begin(source.values_), std::end(source.values_), values_);
    owner_->UpdateDCB2();
}

// -------------------------------------------------------------------- port

TVRQComm32::TVRQComm32() : lastModemRead_(GetTickCount()) {}

// Clearing the wake-up and the trace hook first keeps StopComm from calling into an owner that is
// being destroyed.
TVRQComm32::~TVRQComm32() {
    try {
        // The owner is going: what it set is not called any more, and what
        // is still queued (a last state report) goes with the queue.
        queue_->SetWakeUp(nullptr);
        trace_ = nullptr;
        StopComm(false);
    } catch (...) {
        // A destructor reports nothing and must not throw.
    }
}

void TVRQComm32::Trace(const std::string& text) const {
    if (trace_) trace_(text);
}

// An empty port argument records the configured port name.
void TVRQComm32::Fail(const std::string& text, TPortFailure kind, const std::string& port, int code) {
    lastError_ = text;
    lastErrorKind_ = kind;
    lastErrorPort_ = port.empty() ? commPort_ : port;
    lastErrorCode_ = code;
    Trace(text);
}

// The link copy lets the threads see when the status was last read.
void TVRQComm32::NoteModemRead(std::uint32_t now) {
    lastModemRead_ = now;
    if (link_) link_->LastModemRead.store(now);
}

// While Open closes a running session before reopening it, the Closed report from that inner Close
// is not posted; Open posts its own report at the end.
void TVRQComm32::PostStateReport(std::uint32_t state) {
    if (!reopen_) queue_->Post({TPortMessageKind::StateReport, state, 0, {}});
}

// Invalid comes from a failed open or a lost port, and is reported as Lost.
TCommState TVRQComm32::GetState() const {
    switch (handle_) {
    case Handle::None: return TCommState::Closed;
    case Handle::Invalid: return TCommState::Lost;
    case Handle::Valid: break;
    }
    return TCommState::Open;
}

// A new handler gets a current-state report queued, so it learns the state even when nothing
// changes afterwards.
void TVRQComm32::SetOnStateChange(TEventChangeState handler) {
    VOrvCommunicationComponent::SetOnStateChange(std::move(handler));
    PostStateReport(kReportCurrent);
}

void TVRQComm32::SetOnAdvancedStateChange(TAdvancedEventChangeState handler) {
    VOrvCommunicationComponent::SetOnAdvancedStateChange(std::move(handler));
    PostStateReport(kReportCurrent);
}

// Only here, once loading ends, does auto-reconnect open the port that the loaded properties
// describe.
void TVRQComm32::Loaded() {
    loading_ = false;
    if (autoReconnect_) Open();
    PostStateReport(kReportCurrent);
}

bool TVRQComm32::Open() {
    if (handle_ == Handle::Valid) {
        reopen_ = true;
        Close();
        reopen_ = false;
    }
    // A name that is not a known port name gives no path.
    const auto path = SerialDevicePath(commPort_);
    driverName_ = path ? LookupDriverName(*path, sysfsRoot_) : "?";
    TSerialError error;
    if (!path) {
        Fail("\"" + commPort_ + "\" is not a port name: give a device path such as /dev/ttyUSB0, or COMn.",
             TPortFailure::NotAName);
    } else if (!port_.Open(*path, error)) {
        Fail(error.Message, OpenFailure(error.Kind), *path, error.Code);
    }
    // Both failures leave the handle Invalid, so GetState reports Lost until Close or a successful
    // Open.
    if (!path || !port_.IsOpen()) {
        driverName_.clear();
        handle_ = Handle::Invalid;
        PostStateReport(kReportCurrent);
        return false;
    }
    handle_ = Handle::Valid;
    lastError_.clear();
    lastErrorKind_ = TPortFailure::None;
    // The result is ignored; a refusal is only recorded through Fail.
    UpdateDCB2();  // settings the device refuses do not stop the open

    link_ = std::make_shared<TPortLink>();
    // The threads work on their own duplicate of the descriptor and wait on StopFd, which StopComm
    // signals.
    link_->Fd = ::fcntl(port_.Fd(), F_DUPFD_CLOEXEC, 0);
    link_->StopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    link_->Queue = queue_;
    // Every message the threads post carries this number; StopComm raises session_ again, so
    // anything left from this session is dropped.
    link_->Session = ++session_;
    link_->LastModemRead.store(lastModemRead_);
    link_->EvtChar.store(chars_.Evt);
    link_->PollPeriod.store(timeouts_.ModemPollPeriod);
    // rfind at 0 is a prefix test: "BTPORT" or "BTPORTX" match, "XBTPORT" does not.
    link_->NoTxEmpty = driverName_.rfind("BTPORT", 0) == 0;
    // Fail runs before Close, so its message survives. Close sees a Valid handle, sets it to None
    // and posts Closed.
    if (link_->Fd < 0 || link_->StopFd < 0) {
        Fail(link_->Fd < 0 ? "Cannot hand the port to its threads."
                           : "Cannot create the stop event of the port threads.");
        Close();
        return false;
    }
    // A thread that cannot start closes the port and turns the system_error into EQvError.
    try {
        readThread_ = std::make_unique<TReadThread>(link_);
    } catch (const std::system_error&) {
        Close();
        throw EQvError("Unable to create Read thread");
    }
    try {
        writeThread_ = std::make_unique<TWriteThread>(link_);
    } catch (const std::system_error&) {
        Close();
        throw EQvError("Unable to create Write thread");
    }
    PostStateReport(kReportCurrent);
    return true;
}

void TVRQComm32::Close() { StopComm(false); }

void TVRQComm32::StopComm(bool lost) {
    if (handle_ == Handle::Invalid) handle_ = Handle::None;
    // One write to the eventfd wakes both threads; a failed write is ignored, and the bounded join
    // below still ends the wait.
    if (link_ && link_->StopFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto r = ::write(link_->StopFd, &one, sizeof one);
    }
    if (readThread_) {
        // Each direction is purged just before its thread is joined, so pending input or output
        // does not hold that thread.
        port_.Purge(true, false);
        StopThread(*readThread_, "read");
        readThread_.reset();
    }
    if (writeThread_) {
        port_.Purge(false, true);
        StopThread(*writeThread_, "write");
        writeThread_.reset();
    }
    link_.reset();  // a thread that overran keeps its own share
    // Nothing the closed session's threads reported may reach the handlers
    // any more (a stale "lost" would close the next session).
    ++session_;
    // State reports are kept because they come from the port, not from a session.
    queue_->RemoveIf([](const TPortMessage& m) { return m.Kind != TPortMessageKind::StateReport; });
    driverName_.clear();
    port_.Close();
    // Lost leaves the handle Invalid and posts Lost; an ordinary close posts Closed.
    if (lost) {
        handle_ = Handle::Invalid;
        PostStateReport(static_cast<std::uint32_t>(TCommState::Lost));
    } else {
        handle_ = Handle::None;
        PostStateReport(static_cast<std::uint32_t>(TCommState::Closed));
    }
}

void TVRQComm32::StopThread(TPortThread& thread, const char* name) {
    // JoinFor waits at most threadStopLimit_. A thread that overruns is left running on its own
    // share of the link.
    if (thread.JoinFor(threadStopLimit_)) return;
    Trace(std::string("The ") + name + " thread of the port " + commPort_ + " did not end within " +
          std::to_string(threadStopLimit_.count()) + " ms; the port closes without waiting for it.");
}

bool TVRQComm32::Send(const void* Buffer, std::uint32_t Length) {
    // Without a write thread, meaning the port is not open, nothing is sent. The bytes are copied,
    // so the caller may reuse Buffer at once.
    if (!writeThread_) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(Buffer);
    return writeThread_->Post(std::vector<std::uint8_t>(bytes, bytes + Length));
}

void TVRQComm32::ProcessMessages() { ProcessMessages(std::chrono::milliseconds::max()); }

// The budget is checked after each message, so at least one is handled even with a zero budget.
// Rearm makes the queue signal again for what is left.
void TVRQComm32::ProcessMessages(std::chrono::milliseconds Budget) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    try {
        while (auto m = queue_->Take()) {
            HandleMessage(*m);
            if (std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start) >= Budget) {
                queue_->Rearm();
                return;
            }
        }
    } catch (...) {
        queue_->Rearm();  // what is left is still delivered
        throw;
    }
}

void TVRQComm32::HandleMessage(const TPortMessage& m) {
    // Only state reports come from the port itself; everything else from
    // the threads of a session, which must be the running one.
    if (m.Kind != TPortMessageKind::StateReport && m.Session != session_) return;
    switch (m.Kind) {
    case TPortMessageKind::Data:
        // The count of undelivered bytes drops before the size check, so a piece that throws is no
        // longer counted.
        if (link_) link_->Undelivered.fetch_sub(m.Bytes.size());
        // FireReceiveData takes a 16-bit length, so a piece of 65536 bytes or more throws instead
        // of being cut short.
        if (m.Bytes.size() > 0xFFFF) throw EQvError("Received piece out of range");
        FireReceiveData(m.Bytes.data(), static_cast<std::uint16_t>(m.Bytes.size()));
        break;
    case TPortMessageKind::Error:
        // WParam 0 asks the owner to hang up; any other value means the device is gone, and the
        // port stops as lost.
        if (m.WParam == 0) {
            if (auto h = OnRequestHangup) h(this);
        } else {
            if (!m.Bytes.empty()) Trace(std::string(m.Bytes.begin(), m.Bytes.end()));
            Fail("The port " + commPort_ + " is lost.", TPortFailure::Lost);
            StopComm(true);
        }
        break;
    case TPortMessageKind::StateReport: {
        // With no state handler, the report is dropped without updating lastReported_, so a
        // handler set later still gets the state.
        if (!onStateChange_ && !onAdvancedStateChange_) break;
        std::uint32_t state = m.WParam;
        // For example, Open posts 3, which GetState turns into 2 (Open). If 2 was the last state
        // reported, no handler fires.
        if (state == kReportCurrent) state = static_cast<std::uint32_t>(GetState());
        if (state == lastReported_) break;
        lastReported_ = state;
        const auto s = static_cast<TCommState>(state);
        if (auto h = onStateChange_) h(this, s);
        if (auto h = onAdvancedStateChange_) h(this, this, s);
        break;
    }
    case TPortMessageKind::CommEvent:
        HandleCommEvent(m.WParam, m.LParam);
        break;
    case TPortMessageKind::ModemPoll:
        // Clearing the flag lets the read thread queue the next poll.
        if (link_) link_->PollQueued.store(false);
        PollModemStatus();
        break;
    }
}

// The low 16 bits of lparam are the modem status word and the high 16 bits are error bits. Each
// known error bit fires its own event and is cleared, and any bits left over go to OnErrorOther
// together.
void TVRQComm32::HandleCommEvent(std::uint32_t mask, std::uint32_t lparam) {
    auto fire = [this](const TNotifyEvent& e) {
        if (auto h = e) h(this);
    };
    auto fireLine = [this](const TEventChangeLines& e, bool value) {
        if (auto h = e) h(this, value);
    };
    if (mask & kEvBreak) fire(OnBreak);
    if (mask & kEvCts) fireLine(OnChangedCTS, (lparam & kModemCts) != 0);
    if (mask & kEvDsr) fireLine(OnChangedDSR, (lparam & kModemDsr) != 0);
    std::uint32_t errors = lparam >> 16;
    if ((mask & kEvErr) && errors) {
        const std::pair<std::uint32_t, const TNotifyEvent*> kinds[] = {
            {kCeFrame, &OnErrorFrame},
            {kCeOverrun, &OnErrorOverrun},
            {kCeRxParity, &OnErrorParity},
            {kCeBreak, &OnErrorBreak},
        };
        for (const auto& [bit, event] : kinds)
            if (errors & bit) {
                fire(*event);
                errors &= ~bit;
            }
        if (errors)
            if (auto h = OnErrorOther) h(this, errors);
    }
    // The status word is taken from every event, whatever the mask says.
    UpdateModemStatus(lparam & 0xFFFF);
    if (mask & kEvRxChar) fire(OnRxChar);
    if (mask & kEvRxFlag) fire(OnRxFlag);
    if (mask & kEvTxEmpty) fire(OnTxEmpty);
}

void TVRQComm32::UpdateModemStatus(std::uint32_t word) {
    // The XOR keeps only the bits that changed. Only ring and RLSD fire here; CTS and DSR changes
    // come through the event mask.
    if (word == modemStatus_) return;
    const std::uint32_t changed = word ^ modemStatus_;
    modemStatus_ = word;
    if (changed & kModemRing)
        if (auto h = OnRing) h(this, (word & kModemRing) != 0);
    if (changed & kModemRlsd)
        if (auto h = OnChangedRLSD) h(this, (word & kModemRlsd) != 0);
}

// Polls run only on an open port, at most once per ModemPollPeriod since the last successful read.
void TVRQComm32::PollModemStatus() {
    if (handle_ != Handle::Valid) return;
    if (link_) link_->PollPeriod.store(timeouts_.ModemPollPeriod);
    const std::uint32_t now = GetTickCount();
    if (!TicksElapsed(lastModemRead_, timeouts_.ModemPollPeriod, now)) return;
    std::uint32_t word = 0;
    switch (port_.GetModemStatus(word)) {
    case TModemResult::Ok:
        NoteModemRead(now);
        UpdateModemStatus(word);
        break;
    case TModemResult::NoLines:  // a pseudo-terminal: nothing to watch, nothing lost
        NoteModemRead(now);
        break;
    case TModemResult::Lost:
        Fail("The port " + commPort_ + " is lost.", TPortFailure::Lost);
        StopComm(true);
        break;
    // A failed read leaves lastModemRead_ as it was, so the next poll tries again at once.
    case TModemResult::Failed:
        break;
    }
}

// ---------------------------------------------------------------- settings

TSerialSettings TVRQComm32::BuildDCB() const {
    TSerialSettings s;
    s.BaudRate = BaudRateValue(baudRate_);
    s.Parity = static_cast<std::uint8_t>(parity_);
    // The ordinal is offset by four: ordinal 4 gives 8 data bits, ordinal 0 gives 4.
    s.ByteSize = static_cast<std::uint8_t>(4 + static_cast<int>(dataBits_));
    s.StopBits = static_cast<std::uint8_t>(stopBits_);
    s.DtrControl = signals_.dtrControl_;
    s.RtsControl = signals_.rtsControl_;
    s.OutxCtsFlow = signals_.ctsHandshake_;
    s.OutxDsrFlow = signals_.dsrHandshake_;
    s.OutX = signals_.xOnOffTransmit_;
    s.InX = signals_.xOnOffReceive_;
    // The flow-control limits are fixed and are not kept among the properties.
    s.XonLim = 2048;
    s.XoffLim = 512;
    s.XonChar = chars_.XOn;
    s.XoffChar = chars_.XOff;
    s.EvtChar = chars_.Evt;
    return s;
}

// Values outside the tables are ignored field by field, as is a baud rate not in kBaudValues. CTS
// and DSR handshakes are not read from Block. The result is false whenever the port is closed.
bool TVRQComm32::SetFromDCB(const TSerialSettings& Block, bool KeepRTS) {
    if (auto rate = BaudRateFromValue(Block.BaudRate)) baudRate_ = *rate;
    if (Block.Parity <= 4) parity_ = static_cast<TParity>(Block.Parity);
    if (Block.ByteSize >= 4 && Block.ByteSize <= 8)
        dataBits_ = static_cast<TDataBits>(Block.ByteSize - 4);
    if (Block.StopBits <= 2) stopBits_ = static_cast<TStopBits>(Block.StopBits);
    if (Block.DtrControl <= 2) signals_.dtrControl_ = static_cast<VOrvSignalControl_DTR>(Block.DtrControl);
    signals_.xOnOffTransmit_ = Block.OutX;
    signals_.xOnOffReceive_ = Block.InX;
    if (!KeepRTS && Block.RtsControl <= 3)
        signals_.rtsControl_ = static_cast<VOrvSignalControl_RTS>(Block.RtsControl);
    return UpdateDCB();
}

bool TVRQComm32::UpdateDCB() {
    // While the port is closed, settings are only stored; Open applies them.
    if (handle_ != Handle::Valid) return false;
    // The read and write time-outs have no counterpart here: reads deliver
    // what has arrived, writes wait until everything is taken.
    if (link_) link_->EvtChar.store(chars_.Evt);
    TSerialError error;
    if (!port_.Apply(BuildDCB(), error)) {
        Fail(error.Message);
        return false;
    }
    return true;
}

bool TVRQComm32::UpdateDCB2() {
    const bool result = UpdateDCB();
    ApplyLine(true, signals_.dtr_);
    // Under RTS handshake the driver controls RTS, so no level is forced on it.
    if (signals_.rtsControl_ != VOrvSignalControl_RTSHandshake) ApplyLine(false, signals_.rts_);
    return result;
}

void TVRQComm32::ApplyLine(bool dtr, bool on) {
    if (handle_ != Handle::Valid) return;
    // Without modem lines (a pseudo-terminal) there is nothing to set; a
    // vanished device is found by the read thread and the status poll.
    if (dtr)
        port_.SetDtr(on);
    else
        port_.SetRts(on);
}

// ------------------------------------------------------ property setters

void TVRQComm32::SetCommPort(const std::string& value) {
    // The same name on an open port does nothing. Otherwise, outside loading, an open or
    // auto-reconnecting port closes and opens on the new name, even one that is unchanged. A
    // closed port without auto-reconnect only takes a changed name.
    if (value == commPort_ && IsOpen()) return;
    if (!loading_ && (IsOpen() || autoReconnect_)) {
        Close();
        commPort_ = value;
        Open();
    } else if (value != commPort_) {
        Close();
        commPort_ = value;
    }
}

void TVRQComm32::SetAutoReconnect(bool value) {
    // Switching auto-reconnect on opens a closed port at once when it has a name; switching it off
    // leaves an open port open.
    const bool wantsOpen = value && !commPort_.empty() && !IsOpen();
    if (value == autoReconnect_ && !wantsOpen) return;
    autoReconnect_ = value;
    if (wantsOpen) Open();
}

namespace {
// While loading, a value is only stored; Loaded opens the port later. A closed port without
// auto-reconnect keeps the value for the next Open.
template <typename T>
void SetLineParameter(TVRQComm32& port, T& field, T value, bool loading) {
    if (field == value) return;
    field = value;
    if (loading) return;
    if (port.IsOpen())
        port.UpdateDCB2();
    else if (port.AutoReconnect())
        port.Open();
}
}  // namespace

void TVRQComm32::SetBaudRate(TBaudRate value) { SetLineParameter(*this, baudRate_, value, loading_); }
void TVRQComm32::SetParity(TParity value) { SetLineParameter(*this, parity_, value, loading_); }
void TVRQComm32::SetDataBits(TDataBits value) { SetLineParameter(*this, dataBits_, value, loading_); }
void TVRQComm32::SetStopBits(TStopBits value) { SetLineParameter(*this, stopBits_, value, loading_); }

// Each setter may apply or reopen on its own, so the port can be updated several times while
// Assign runs.
void TVRQComm32::Assign(const TVRQComm32& Source) {
    SetAutoReconnect(Source.autoReconnect_);
    SetBaudRate(Source.baudRate_);
    SetDataBits(Source.dataBits_);
    options_.Assign(Source.options_);
    SetParity(Source.parity_);
    signals_.Assign(Source.signals_);
    chars_.Assign(Source.chars_);
    SetStopBits(Source.stopBits_);
    timeouts_.Assign(Source.timeouts_);
    TreatMainChannelAsNil = Source.TreatMainChannelAsNil;
    // The handlers (receive, state, line, error, ring) and the trace hook
    // stay the copy's own: a probe port must never call the main port's.
    dialog_ = Source.dialog_;
    sysfsRoot_ = Source.sysfsRoot_;
    threadStopLimit_ = Source.threadStopLimit_;
}

// ------------------------------------------------------ configuration text

std::string TVRQComm32::GetConfigAsString() const {
    // Written as "dtrControl/level rtsControl/level", for example "1/1 2/0".
    std::string lines = std::to_string(signals_.dtrControl_);
    lines += signals_.dtr_ ? "/1 " : "/0 ";
    lines += std::to_string(signals_.rtsControl_);
    lines += signals_.rts_ ? "/1" : "/0";
    std::string times;
    for (std::uint32_t v : timeouts_.values_) {
        if (!times.empty()) times += ' ';
        times += std::to_string(v);
    }
    // For example: "/dev/ttyUSB0","9600","8","1","None","1/1 2/0","0 0 0 0 0".
    const std::string fields[] = {
        commPort_,
        std::to_string(BaudRateValue(baudRate_)),
        std::to_string(4 + static_cast<int>(dataBits_)),
        kStopBitTexts[static_cast<int>(stopBits_)],
        kParityTexts[static_cast<int>(parity_)],
        lines,
        times,
    };
    std::string text;
    for (const auto& field : fields) {
        if (!text.empty()) text += ',';
        text += Quoted(field);
    }
    return text;
}

void TVRQComm32::SetConfigAsString(const std::string& Text) {
    std::string rest = Text;
    bool changed = false;
    auto assign = [&changed](auto& field, auto value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };

    // Fields are read in the order GetConfigAsString writes them. A field that does not parse, or
    // lies out of range, keeps its current value.
    if (const std::string port = CutWord(rest); !Keeps(port)) assign(commPort_, port);

    if (const std::string baud = CutWord(rest); !Keeps(baud))
        if (auto v = ParseDecimal(baud))
            if (auto rate = BaudRateFromValue(*v)) assign(baudRate_, *rate);

    if (const std::string bits = CutWord(rest); !Keeps(bits))
        if (auto v = ParseDecimal(bits); v && *v >= 4 && *v <= 8)
            assign(dataBits_, static_cast<TDataBits>(*v - 4));

    if (const std::string stop = CutWord(rest); !Keeps(stop))
        for (int i = 0; i < 3; ++i)
            if (stop == kStopBitTexts[i]) assign(stopBits_, static_cast<TStopBits>(i));

    if (const std::string parity = CutWord(rest); !Keeps(parity))
        for (int i = 0; i < 5; ++i)
            if (parity == kParityTexts[i]) assign(parity_, static_cast<TParity>(i));

    // Line changes go through the signal setters, which reach an open port at once. They still
    // count as a change, so the port is reopened below as well.
    if (std::string lines = CutWord(rest); !Keeps(lines)) {
        for (int half = 0; half < 2; ++half) {
            const std::string part = CutWord(lines);
            const auto slash = part.find('/');
            const auto control = ParseDecimal(part.substr(0, slash));
            const auto level =
                slash == std::string::npos ? std::nullopt : ParseLevel(part.substr(slash + 1));
            if (half == 0) {
                if (control && *control <= 2 && *control != signals_.dtrControl_) {
                    changed = true;
                    signals_.SetDTRControl(static_cast<VOrvSignalControl_DTR>(*control));
                }
                if (level && *level != signals_.dtr_) {
                    changed = true;
                    signals_.SetDTR(*level);
                }
            } else {
                if (control && *control <= 3 && *control != signals_.rtsControl_) {
                    changed = true;
                    signals_.SetRTSControl(static_cast<VOrvSignalControl_RTS>(*control));
                }
                if (level && *level != signals_.rts_) {
                    changed = true;
                    signals_.SetRTS(*level);
                }
            }
        }
    }

    // Up to five time-outs are read; a missing or non-numeric one keeps its value.
    if (std::string times = CutWord(rest); !Keeps(times))
        for (int i = 0; i < 5; ++i)
            if (auto v = ParseDecimal(CutWord(times))) assign(timeouts_.values_[i], *v);

    // Any change closes an open port and, with auto-reconnect, opens it again; without a change,
    // auto-reconnect still opens a closed port.
    if (changed) {
        if (IsOpen()) Close();
        if (autoReconnect_) Open();
    } else if (!IsOpen() && autoReconnect_) {
        Open();
    }
}

// An open port starts the dialog from the device's own settings. Confirmed applies them through
// SetFromDCB, which gives false on a closed port. Cancelled gives true; a failed dialog, or no
// dialog at all, gives false.
bool TVRQComm32::ConfigDialog(bool OwnedByApplication) {
    TSerialSettings block = BuildDCB();
    if (IsOpen()) {
        TSerialSettings fromPort = block;
        if (port_.ReadSettings(fromPort)) block = fromPort;
    }
    if (!dialog_) return false;
    switch (dialog_->Execute(commPort_, block, OwnedByApplication)) {
    case IPortSettingsDialog::TResult::Confirmed: return SetFromDCB(block, false);
    case IPortSettingsDialog::TResult::Cancelled: return true;
    case IPortSettingsDialog::TResult::Failed: break;
    }
    return false;
}

// ---------------------------------------------------------------- port box

bool TVRQComm32::FillPortCombo(IPortBox* Box, std::string& Patterns) {
    if (!Box) return false;
    const auto devices = ListSerialDevices(sysfsRoot_);
    if (devices.empty()) return false;

    std::vector<std::string> patterns;
    // Patterns holds driver-name wildcards separated by zero characters; empty pieces are skipped.
    // Running to size() inclusive takes in the last piece, so "ab\0cd" gives "ab" and "cd".
    for (std::size_t start = 0; start <= Patterns.size();) {
        const std::size_t end = std::min(Patterns.find('\0', start), Patterns.size());
        if (end > start) patterns.push_back(Patterns.substr(start, end - start));
        start = end + 1;
    }

    std::string remembered = Box->Text();
    std::vector<std::string> list;
    std::string first;
    int matched = 0;
    // Devices are walked from the last entry. The first match in that order goes back to the
    // caller in Patterns, which is left empty when nothing matches.
    for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
        const bool match = std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) {
            return MatchWildcard(p, it->DriverName);
        });
        if (match && matched++ == 0) first = it->DevicePath;
        if (!it->DevicePath.empty()) list.push_back(it->DevicePath);
    }
    Patterns = first;
    // Only a single match on a closed port becomes the port, and it is also selected in the box.
    if (matched == 1 && !IsOpen()) {
        SetCommPort(first);
        remembered = first;
    }
    // The configured port stays in the list even when no device has that path.
    if (std::find(list.begin(), list.end(), commPort_) == list.end()) list.push_back(commPort_);
    std::sort(list.begin(), list.end());
    if (Box->Items() != list) Box->SetItems(list);
    // A focused box keeps what the user is typing.
    if (!Box->Focused() && Box->Text() != remembered) return SelectTextInBox(Box, remembered);
    return true;
}

// With no patterns nothing matches, so only the list and the selection are brought up to date.
bool TVRQComm32::UpdatePortCombo(IPortBox* Box) {
    std::string none;
    return FillPortCombo(Box, none);
}

bool TVRQComm32::SelectPortInCombo(IPortBox* Box) {
    if (!Box) return false;
    return SelectTextInBox(Box, commPort_);
}

}  // namespace qv
