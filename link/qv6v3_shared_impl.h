// The phases that the engines of generations 3 and 4 share (qv6v3_shared.h).
// Included only by the engines' sources, each of which instantiates the
// template for its own states.
#pragma once

#include <algorithm>
#include <climits>

#include "core/codepage.h"
#include "core/ticks.h"
#include "link/frame.h"
#include "link/qv6v3_shared.h"
#include "platform/wall_clock.h"

namespace qv {

namespace gen34 {

// The most data bytes one WriteBlock carries; a slot carries fewer where the image or the device's
// segment ends first.
constexpr std::int32_t kWriteBlock = 20;  // bytes per write block
// How long the read waits for a paced device to answer BeginMode before sending it again, and how
// long the write waits before going back to wait for a new go-ahead. Times here are in the units
// of the tick values t, which EndCycle logs as milliseconds.
constexpr std::uint32_t kBeginModeWait = 1000;
// How long ReadSum waits for a sum reply of a usable length before AskAgainOrGiveUp decides
// whether to ask once more.
constexpr std::uint32_t kReadSumWait = 1000;
// How long a read slot waits for its block; RunWindow then marks it timed out (state 2) and sends
// the same block again.
constexpr std::uint32_t kReadSlotTimeout = 1000;
// The longest a read or write waits in its go-ahead state for GoAhead to accept a frame; a read
// then fails, and a write ends through EndWrite as failed.
constexpr std::uint32_t kStatusWaitBeforeJob = 5000;
// Bounds the whole WriteCommit state, measured from Stamp by Elapsed; the commit's progress frames
// do not refresh Stamp here.
constexpr std::uint32_t kCommitTimeout = 30000;

// Encodes text in code page 1250, so the accented default labels handed to TranslateMonitoring are
// in that code page.
inline std::string Cp1250(std::u32string_view text) { return EncodeCodePage(CodePage::Cp1250, text); }

// Empty when the item or its value is null, so the callers can test for an empty result.
inline std::string ItemText(const TQvUniversal_Monitoring* item) {
    std::string text;
    if (item && item->Value) item->Value->GetText(text);
    return text;
}

// Maps a raw strength of 0 to 31 to a truncated percentage: 31 gives "100 %", 16 gives 1600 / 31 =
// "51 %"; anything above 31 gives "?".
inline std::string SignalText(unsigned value) { return value > 31 ? "?" : std::to_string(value * 100 / 31) + " %"; }

}  // namespace gen34

// generation_ is the number checked against the protocol reply in AwaitProtocol and handed to
// ErrorReplyText when an error reply is turned into a message key.
template <class TState>
TQVGen34Internal<TState>::TQVGen34Internal(TQVGen34Component* owner, const TQvStateTable<TState>& states,
                                           int generation)
    : Base(owner, states), Owner34(owner), generation_(generation) {}

// Hands the distributor's received data to CutReceivedFrame, which splits it into frames.
template <class TState>
void TQVGen34Internal<TState>::RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) {
    CutReceivedFrame(*Sender, Channel);
}

// The sent direction goes through CutSentFrame in the same way.
template <class TState>
void TQVGen34Internal<TState>::SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) {
    CutSentFrame(*Sender, Channel);
}

// Returns one static empty vector, so in GetMonitoringText every row without its item shows "?" in
// column 2.
template <class TState>
const TQvBytes& TQVGen34Internal<TState>::StatusParams() const {
    static const TQvBytes none;
    return none;
}

// ------------------------------------------------------------------ helpers

template <class TState>
void TQVGen34Internal<TState>::SendEndExchange() {
    // EndExchange carries no parameters.
    SendCommand(qvcmd::EndExchange, {});
}

// Reads and the monitoring information use mode 0x00; writes use mode 0x01.
template <class TState>
void TQVGen34Internal<TState>::SendBeginMode(std::uint8_t mode) {
    const std::uint8_t p[1] = {mode};
    SendCommand(qvcmd::BeginMode, p);
}

// Builds the area byte followed by the address, low byte first, in AddressBytes() bytes: with 2
// address bytes, address 0x1234 gives {area, 0x34, 0x12}. The address is cast to 32 bits unsigned
// before it is split.
template <class TState>
std::vector<std::uint8_t> TQVGen34Internal<TState>::AreaAddress(std::uint8_t area, std::int32_t address) const {
    std::vector<std::uint8_t> p = {area};
    AppendLittleEndian(p, static_cast<std::uint32_t>(address), AddressBytes());
    return p;
}

// The device sums bytes 0 to length - 1 of the area. This is why the read sums the mirror from 0
// and the write sums exactly the WriteOffset bytes it put in the buffer.
template <class TState>
void TQVGen34Internal<TState>::SendGetSum(std::uint8_t area, std::int32_t length) {
    // Area, start address 0, length: as the other parameters, low first.
    std::vector<std::uint8_t> p = AreaAddress(area, 0);
    AppendLittleEndian(p, static_cast<std::uint32_t>(length), AddressBytes());
    SendCommand(qvcmd::GetSum, p);
}

// A shorter frame counts as no sum reply at all, so the callers keep waiting and ask again once
// their timeout passes.
template <class TState>
bool TQVGen34Internal<TState>::IsSumReplyLength(std::string_view f) const {
    // Generation 3 reads any reply of a few bytes (its sum digits are then
    // checked where they stand); generation 4 only one that holds them.
    return f.size() >= (Gen4() ? SumDigitsPos(4) + 4 + 2 : std::size_t{9});
}

// The sum digits stand at the position SumDigitsPos gives for the current address width; sumText
// is the four hex digits Hex4 makes from the local sum.
template <class TState>
bool TQVGen34Internal<TState>::SumMatches(std::string_view f, std::string_view sumText) const {
    return SumDigitsMatch(f, SumDigitsPos(static_cast<std::size_t>(AddressBytes())), sumText);
}

// Adds the showing bytes of [from, to) to SumAccumulator modulo 65536: 0xFFF0 plus a byte 0x20
// gives 0x0010. Callers zero SumAccumulator first; an empty range leaves it as it is.
template <class TState>
void TQVGen34Internal<TState>::SumShowing(std::int32_t from, std::int32_t to) {
    for (std::int32_t a = from; a < to; ++a) SumAccumulator = (SumAccumulator + Owner34->GetShowingByte(a)) & 0xFFFF;
}

// The same 16-bit sum over the mirror, used to check what a read brought in.
template <class TState>
void TQVGen34Internal<TState>::SumMirror(std::int32_t from, std::int32_t to) {
    for (std::int32_t a = from; a < to; ++a) SumAccumulator = (SumAccumulator + Owner34->GetMirrorByte(a)) & 0xFFFF;
}

// The parameters start with the area byte, then the address in AddressBytes() bytes, low first;
// data is set to the index of the first data byte, which is 3 for a 2-byte address. It fails when
// ReadLittleEndian yields no value, and then address and data are left untouched.
template <class TState>
bool TQVGen34Internal<TState>::ReadReplyAddress(std::span<const std::uint8_t> p, std::int32_t& address,
                                                std::size_t& data) const {
    const int width = AddressBytes();
    const auto value = ReadLittleEndian(p, 1, width);
    // A 32-bit address must have its highest byte 0, or it matches no slot.
    if (!value || (width == 4 && (*value >> 24) != 0)) return false;
    address = static_cast<std::int32_t>(*value);
    data = 1 + static_cast<std::size_t>(width);
    return true;
}

// Keeps the first error: while a key is pending, a later call changes neither the key nor its
// severity.
template <class TState>
void TQVGen34Internal<TState>::GiveUp(const std::string& key, int severity) {
    if (!ErrorKey.empty()) return;
    ErrorSeverity = severity;
    ErrorKey = key;
}

// Hands the pending error to the owner. Only at severity 0 is the key cleared and true returned;
// otherwise the key stays and false tells IdleStep to show the message itself.
template <class TState>
bool TQVGen34Internal<TState>::ReportError() {
    Owner->DoError(ErrorSeverity, ErrorKey);
    if (ErrorSeverity == 0) {
        // Reported: a later error of this component is reported too.
        ErrorKey.clear();
        return true;
    }
    return false;
}

// Also stops every request of the owner, so after GivenUp turns into Idle no new connection starts
// by itself.
template <class TState>
void TQVGen34Internal<TState>::GiveUpAndStop(const std::string& key) {
    GiveUp(key, kSeverityError);
    Owner->StopRequests(true);
    SetState(S::GivenUp);
}

// Unlike GiveUpAndStop, only the monitoring request is dropped; Idle may start connecting again if
// another request is still open.
template <class TState>
void TQVGen34Internal<TState>::GiveUpConnecting(const std::string& key, int severity) {
    GiveUp(key, severity);
    SetState(S::GivenUp);
    Owner->DropMonitoringRequest();
}

// Parameters are the area, the address and one count byte; the count is cast to 8 bits.
template <class TState>
void TQVGen34Internal<TState>::SendReadBlock(std::uint8_t area, const TransferSlot& s) {
    std::vector<std::uint8_t> p = AreaAddress(area, s.address);
    p.push_back(static_cast<std::uint8_t>(s.count));
    SendCommand(qvcmd::ReadBlock, p);
}

// Frees the first waiting slot (state 1) with this address. A reply for an address no slot waits
// on changes nothing, and false is returned.
template <class TState>
bool TQVGen34Internal<TState>::FreeSlot(std::int32_t address) {
    for (auto& s : TransferSlots)
        if (s.state == 1 && s.address == address) {
            s.state = 0;
            return true;
        }
    return false;
}

// Drives a window of transfer slots in which state 0 is free, 1 waits for its reply since s.sent,
// and 2 has timed out. next gives a free slot its block and send sends it. It returns true only
// when this call sent nothing and no slot waits. Once the request is withdrawn nothing is sent, so
// the window completes when every waiting slot has been answered or has timed out.
template <class TState>
bool TQVGen34Internal<TState>::RunWindow(std::uint32_t t, std::uint32_t timeout, bool requestLasts,
                                         const std::function<void(TransferSlot&)>& next,
                                         const std::function<void(TransferSlot&)>& send) {
    // First, every slot that has waited past timeout is marked 2, so it is sent again in this same
    // call.
    for (auto& s : TransferSlots)
        if (s.state == 1 && TicksElapsed(s.sent, timeout, t)) s.state = 2;
    // Only free slots get new work; a timed-out slot keeps its address and count and repeats the
    // same block.
    if (requestLasts)
        for (auto& s : TransferSlots)
            if (s.state == 0) next(s);
    bool sent = false, waiting = false;
    for (auto& s : TransferSlots) {
        // A count of 0 means next found nothing left, so the slot stays free and the window can
        // drain.
        if (requestLasts && (s.state == 0 || s.state == 2) && s.count > 0) {
            send(s);
            s.state = 1;
            s.sent = t;
            sent = true;
        }
        if (s.state == 1) waiting = true;
    }
    // Example: all slots free and next giving each a count of 0 leaves sent and waiting false, so
    // the transfer is complete.
    return !waiting && !sent;
}

// ----------------------------------------------------------- a silent device

template <class TState>
void TQVGen34Internal<TState>::DataPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                        std::uint32_t TheTime, std::string_view Data, bool& processed) {
    // Only unprocessed frames on the null channel count as a sign of life; frames on other
    // channels, or already processed, do not reach the base either.
    if (processed || Channel != nullptr) return;
    // heard_ marks the last frame heard, and counting_ makes TimerPoll measure silence from it.
    heard_ = TheTime;
    counting_ = true;
    Base::DataPoll(Sender, Channel, TheTime, Data, processed);
}

template <class TState>
void TQVGen34Internal<TState>::TimerPoll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime) {
    // A frame taken after this tick's time was read (a message loop ran in
    // between) is no silence either.
    const bool heardSince = static_cast<std::int32_t>(TheTime - heard_) < 0;
    // While nothing is expected, heard_ follows the clock, so the silence counted later starts
    // when the wait on the device begins and not when the last frame came.
    if (Quiet() || !counting_) {
        // The wait on the device starts here.
        heard_ = TheTime;
        counting_ = !Quiet();
    } else if (!heardSince && TicksElapsed(heard_, kDeadIdleTimeouts * IdleTimeout(), TheTime)) {
        DeviceDead();
        return;
    }
    Base::TimerPoll(Sender, TheTime);
}

template <class TState>
bool TQVGen34Internal<TState>::Quiet() const {
    // True means the device owes no frame now, so TimerPoll counts no silence.
    const S state = GetState();
    // Attempts that fail one after another while a request lasts are one
    // wait on the device; connected and idle, a paced device still owes its
    // status frames, and cycles that follow one another are one wait.
    if (state == S::GivenUp || state == S::Idle) return !AnyRequest();
    return state == S::Connected && !Paced() && !CycleDue();
}

template <class TState>
void TQVGen34Internal<TState>::DeviceDead() {
    const S state = GetState();
    const bool connecting = this->GetConnState() == TConnState::Connecting;
    // Unlike GiveUp, this overwrites any pending error with the dead-device key at error severity.
    ErrorSeverity = kSeverityError;
    ErrorKey = "QVuni_DeviceDead";
    SetState(S::GivenUp);
    // A transfer reports the error before its result, as a failed write does.
    if (state >= S::WriteGoAhead && state <= S::WriteReport) {
        Owner->EndWriteRequest();
        ReportError();
        Owner->DoScriptNotifyWrite(TScriptState::Failed);
        Owner->DoScriptNotifyWrite(TScriptState::Idle);
    } else if (state >= S::ReadGoAhead) {
        Owner->EndReadRequest();
        ReportError();
        // ReadEnd follows a result already reported.
        if (state != S::ReadEnd) Owner->DoScriptNotifyRead(TScriptState::Failed);
        Owner->DoScriptNotifyRead(TScriptState::Idle);
    } else if (connecting) {
        Owner->DoScriptNotifyConnect(TConnState::Idle);
    }
    // Nothing starts again by itself: an unattended job ends here.
    Owner->StopRequests(true);
}

// ------------------------------------------------------- given up and idle

template <class TState>
void TQVGen34Internal<TState>::RunState(std::uint32_t t, std::string_view f, bool& again) {
    switch (const S state = GetState(); state) {
        // GivenUp lasts for one step only; again asks for the Idle step at once, so a pending
        // error is reported without waiting.
        case S::GivenUp:
            SetState(S::Idle);
            again = true;
            return;
        case S::Idle:
            return IdleStep(t);
        case S::AwaitProtocol:
            return AwaitProtocol(t, f, again);
        case S::AwaitVersion:
            return AwaitVersion(t, f);
        default:
            if (state <= S::Announce) return Connecting(t, f, again);
            if (state < S::MonitorStart) return Connected(t, f, again);
            if (state <= S::InfoDone) return Monitoring(t, f, again);
            if (state <= S::WriteReport) return Writing(t, f, again);
            return Reading(t, f, again);
    }
}

template <class TState>
void TQVGen34Internal<TState>::AwaitProtocol(std::uint32_t t, std::string_view f, bool& again) {
    // A protocol reply of at least 5 bytes. Only when its generation equals this engine's does the
    // connection go on, asking for the version with fresh retries.
    if (IsReply(f, qvcmd::GetProtocol, 5)) {
        if (ProtocolGeneration(f) == generation_) {
            SetState(S::AskVersion);
            Retries = 4;
            Stamp = t;
        } else {
            // A device of another generation is given up without dropping any request.
            GiveUp(Gen4() ? "QVuni_ProtNot4" : "QVuni_ProtNot3", kSeverityError);
            SetState(S::GivenUp);
        }
    } else if (Elapsed(ReplyTimeout(), t)) {
        // AskAgainOrGiveUp runs the first action for one more attempt and the second once it gives
        // up; the attempt goes back to AskProtocol.
        AskAgainOrGiveUp(t, [&] {
            SetState(S::AskProtocol);
            // Generation 4 asks at once; generation 3 waits for its go-ahead.
            again = Gen4();
        }, [&] { GiveUpConnecting("QVuni_NoProtocol", kSeverityWarning); });
    }
}

template <class TState>
bool TQVGen34Internal<TState>::IdentifyDevice(std::uint32_t t, TState next) {
    const TDeviceVersion device = DecodeVersionReply(VersionReply);
    Owner->SetDevice(device.id, device.version);
    if (!AnyRequest()) {
        SetState(S::GivenUp);
        return false;
    }
    SetState(next);
    Retries = 4;
    Stamp = t;
    return true;
}

template <class TState>
void TQVGen34Internal<TState>::Announce(bool& again) {
    SetState(S::Connected);
    Owner->DoScriptNotifyConnect(TConnState::Connected);
    again = true;
}

template <class TState>
void TQVGen34Internal<TState>::AwaitVersion(std::uint32_t t, std::string_view f) {
    // A version reply of at least 13 bytes is kept whole for IdentifyDevice, which decodes it
    // later.
    if (IsReply(f, qvcmd::GetVersion, 13)) {
        VersionReply = f;
        SetState(S::Identify);
    } else if (Elapsed(ReplyTimeout(), t)) {
        AskAgainOrGiveUp(t, AskFrom(S::AskVersion), [&] { GiveUpConnecting("QVuni_NoVersion", kSeverityError); });
    }
}

template <class TState>
void TQVGen34Internal<TState>::IdleStep(std::uint32_t t) {
    // A pending error is dealt with before any request, so a request waiting at the same time
    // starts one step later.
    if (ErrorSeverity != 0) {
        if (!ReportError()) {
            // The key and severity are copied before they are cleared, because the message shows
            // them after the error is no longer pending; the severity is passed as the message's
            // flags.
            const std::string key = ErrorKey;
            const auto flags = static_cast<unsigned>(ErrorSeverity);
            ErrorKey.clear();
            ErrorSeverity = 0;
            if (Owner34->ShowMessage) Owner34->ShowMessage(key, Owner->FailureCaption(), flags);
        }
    } else if (AnyRequest()) {
        SetState(S::AskProtocol);
        Retries = 4;
        Stamp = t;
    }
}

// -------------------------------------------------------------- jobs

template <class TState>
void TQVGen34Internal<TState>::StartWrite(std::uint32_t t) {
    // Stamp bounds the wait for the go-ahead by kStatusWaitBeforeJob. WriteResult stays Started
    // until a later phase sets the result that WriteReport sends.
    SetState(S::WriteGoAhead);
    Stamp = t;
    Owner->SetPosition(0);
    WriteOffset = 0;
    Owner->ClearProgress();
    WriteResult = TScriptState::Started;
    Owner->DoScriptNotifyWrite(TScriptState::Started);
}

template <class TState>
void TQVGen34Internal<TState>::StartRead(std::uint32_t t) {
    // Like StartWrite, the read starts at address 0 with its progress cleared; ReadAddress is the
    // next address to give a slot.
    SetState(S::ReadGoAhead);
    Stamp = t;  // the wait for the go-ahead is bounded
    Owner->SetPosition(0);
    ReadAddress = 0;
    Owner->ClearProgress();
    Owner->DoScriptNotifyRead(TScriptState::Started);
}

// ----------------------------------------------------------------- reading

template <class TState>
void TQVGen34Internal<TState>::Reading(std::uint32_t t, std::string_view f, bool&) {
    switch (GetState()) {
        case S::ReadGoAhead:
            // Once GoAhead accepts the frame, Ask moves to ReadBeginMode; only a paced device is
            // sent BeginMode, and for any other the next step goes straight on. CycleStart marks
            // when the job began.
            if (GoAhead(f)) {
                Retries = 4;
                Ask(t, S::ReadBeginMode, [&] {
                    if (Paced()) SendBeginMode(0x00);
                });
                CycleStart = t;
            } else if (Elapsed(gen34::kStatusWaitBeforeJob, t)) {
                // No status frame came to start the read: it fails instead of
                // waiting for ever.
                Owner->DoScriptNotifyRead(TScriptState::Failed);
                SetState(S::ReadEnd);
            }
            return;
        case S::ReadBeginMode:
            // Generation 4 leaves a withdrawn read to the blocks, which end it
            // as interrupted.
            if (!Gen4() && !Owner->GetReadRequest()) {
                SetState(ExchangeEnd());
                return;
            }
            // The read starts again from address 0 with an empty window of TransferWindow() slots.
            if (!Paced() || IsReply(f, qvcmd::BeginMode)) {
                Owner->SetPosition(0);
                ReadAddress = 0;
                TransferSlots.assign(TransferWindow(), {});
                SetState(S::ReadBlocks);
            } else if (Elapsed(gen34::kBeginModeWait, t)) {
                SendBeginMode(0x00);
                Stamp = t;
            }
            return;
        case S::ReadBlocks: {
            // A block reply needs at least 5 bytes plus two digits per address byte and must name
            // the configuration area.
            if (IsReply(f, qvcmd::ReadBlock, 5 + 2 * static_cast<std::size_t>(AddressBytes())) &&
                AreaIs(f, qvareaConfig)) {
                const auto p = DecodeParams(f);
                std::int32_t address = 0;
                std::size_t data = 0;
                std::int32_t count = 0;
                // Only a waiting slot with the same address gives a count, so a late or repeated
                // reply for a block already taken stores nothing.
                if (ReadReplyAddress(p, address, data))
                    for (auto& s : TransferSlots)
                        if (s.state == 1 && s.address == address) {
                            s.state = 0;
                            count = s.count;
                            break;
                        }
                // Only the bytes that were asked for.
                if (count > 0 && Owner->GetReadRequest())
                    for (std::int32_t k = 0; k < count && data + static_cast<std::size_t>(k) < p.size(); ++k)
                        Owner34->SetMirrorByte(address + k, p[data + static_cast<std::size_t>(k)], 0);
            }
            const std::int32_t length = Owner->GetLengthReading();
            // Progress is the lowest address still awaited, or the whole length when none waits:
            // with length 400 and slots waiting at 120 and 160 it is 120 * 100 / 400 = 30 %. A
            // length of 0 shows 50 %.
            std::int32_t progress = length;
            for (const auto& s : TransferSlots)
                if (s.state == 1) progress = std::min(progress, s.address);
            Owner->SetProgress(length > 0 ? static_cast<std::int32_t>(std::int64_t{progress} * 100 / length) : 50);
            const bool complete = RunWindow(
                t, gen34::kReadSlotTimeout, Owner->GetReadRequest(),
                [&](TransferSlot& s) {
                    // ReadAddress first skips the masked addresses, so those bytes are never asked
                    // for.
                    Owner34->SkipMaskedAddresses(ReadAddress);
                    // The block ends at kReadBlock bytes or at the end of the length to read,
                    // whichever comes first; at the end the count is 0 and the slot stays free.
                    s.count = std::max(0, std::min(kReadBlock, Owner->GetLengthReading() - ReadAddress));
                    s.address = ReadAddress;
                    ReadAddress += s.count;
                },
                [&](TransferSlot& s) { SendReadBlock(qvareaConfig, s); });
            if (!complete) return;
            if (Owner->GetReadRequest()) {
                // The sum covers the whole range from address 0, skipped bytes included, so
                // ReadAddress is set to the full length.
                ReadAddress = Owner->GetLengthReading();
                Retries = 4;
                Ask(t, S::ReadSum, [&] { SendGetSum(qvareaConfig, ReadAddress); });
            } else {
                SetState(S::ReadEnd);
                Owner->DoScriptNotifyRead(TScriptState::Interrupted);
            }
            return;
        }
        case S::ReadSum:
            if (!Owner->GetReadRequest()) {
                Owner->DoScriptNotifyRead(TScriptState::Interrupted);
                SetState(ExchangeEnd());
                return;
            }
            // A frame too short to hold the sum is no reply; after kReadSumWait the sum is asked
            // for again, or the read fails.
            if (!IsSumReplyLength(f)) {
                if (Elapsed(gen34::kReadSumWait, t)) {
                    AskAgainOrGiveUp(t, [&] { SendGetSum(qvareaConfig, ReadAddress); }, [&] {
                        SetState(S::ReadEnd);
                        Owner->DoScriptNotifyRead(TScriptState::Failed);
                    });
                }
                return;
            }
            if (IsReply(f, qvcmd::GetSum) && AreaIs(f, qvareaConfig)) {
                // The local sum covers the same bytes 0 to ReadAddress - 1 of the mirror as the
                // device's sum.
                SumAccumulator = 0;
                SumMirror(0, ReadAddress);
                if (!SumMatches(f, Hex4(SumAccumulator & 0xFFFF))) {
                    SetState(S::ReadEnd);
                    Owner->DoScriptNotifyRead(TScriptState::Failed);
                    return;
                }
                // The confirming second pass over the bytes read.
                for (std::int32_t a = 0; a < ReadAddress; ++a) Owner34->SetMirrorByte(a, Owner34->GetMirrorByte(a), 0);
                // If the length to read has grown since the sum was asked for, the blocks go on
                // from ReadAddress.
                if (ReadAddress < Owner->GetLengthReading()) {
                    SetState(S::ReadBlocks);
                    Stamp = t;
                } else {
                    Owner34->GetPosition();  // moves the position past the bytes that need no reading
                    SetState(S::ReadEnd);
                    Owner->DoScriptNotifyRead(TScriptState::Finished);
                }
            }
            return;
        case S::ReadEnd:
            // Every read ends here: the request ends, and Idle is sent after the result each path
            // has already sent.
            Owner->EndReadRequest();
            SetState(ExchangeEnd());
            Owner->DoScriptNotifyRead(TScriptState::Idle);
            return;
        default:
            // A state this phase does not know ends the exchange.
            SetState(ExchangeEnd());
            return;
    }
}

// ----------------------------------------------------------------- writing

template <class TState>
void TQVGen34Internal<TState>::EndWrite(std::uint32_t t, TScriptState result) {
    // Ask goes to WriteEnd and sends EndExchange; the result is kept for WriteReport, and the 4
    // retries are for the EndExchange.
    Ask(t, S::WriteEnd, [&] { SendEndExchange(); });
    WriteResult = result;
    Retries = 4;
}

template <class TState>
void TQVGen34Internal<TState>::Writing(std::uint32_t t, std::string_view f, bool& again) {
    switch (GetState()) {
        case S::WriteGoAhead:
            // A withdrawn write goes to WriteEnd without sending EndExchange; it is sent there
            // once ReplyTimeout passes.
            if (!Owner->GetWriteRequest()) {
                SetState(S::WriteEnd);
                WriteResult = TScriptState::Interrupted;
            } else if (GoAhead(f)) {
                Retries = 4;
                // VerifyRetries allows two new attempts after a buffer sum mismatch: 3 becomes 2
                // and then 1, and the third mismatch makes it 0, which fails.
                VerifyRetries = 3;
                Ask(t, S::WriteBeginMode, [&] { SendBeginMode(0x01); });
                CycleStart = t;
            } else if (Elapsed(gen34::kStatusWaitBeforeJob, t)) {
                EndWrite(t, TScriptState::Failed);
            }
            return;
        case S::WriteBeginMode:
            if (!Owner->GetWriteRequest()) {
                SetState(S::WriteEnd);
                WriteResult = TScriptState::Interrupted;
            } else if (!Paced() || IsReply(f, qvcmd::BeginMode)) {
                // A device without a write buffer (a size below 1, or a size
                // its parameters could not give) cannot take the image.
                if (Owner34->WriteSegmentSize <= 0) {
                    EndWrite(t, TScriptState::Failed);
                    return;
                }
                // The segment starts at the first address still to be
                // written, also when the write starts again after a sum
                // mismatch: the segments committed before are done.
                Owner->SetPosition(0);
                SegmentBase = Owner34->GetPosition();
                WriteOffset = 0;
                TransferSlots.assign(TransferWindow(), {});
                SetState(S::WriteBlocks);
            } else if (Elapsed(gen34::kBeginModeWait, t)) {
                SetState(S::WriteGoAhead);
                Stamp = t;
            }
            return;
        case S::WriteBlocks: {
            // Offsets in write replies are hex digits, two per address byte, read low first from
            // index 3.
            const auto digits = static_cast<std::size_t>(2 * AddressBytes());
            if (IsReply(f, qvcmd::WriteBlock, 3 + digits) && AreaIs(f, qvareaWriteBuffer)) {
                // A damaged offset frees no slot: the block is sent again. So
                // does a 32-bit offset whose highest digit is not 0.
                const auto offset = CheckedDigitsLowFirst(f, 3, digits);
                // Slots hold offsets in the device's buffer, not addresses in the image, so the
                // offset frees the slot directly.
                if (offset && (!Gen4() || *offset < 0x10000000u)) FreeSlot(static_cast<std::int32_t>(*offset));
            }
            const std::int32_t segment = Owner34->WriteSegmentSize;
            const std::int32_t length = Owner->GetLengthWriting();
            // Progress starts at the segment's size and drops to the lowest offset still awaited.
            std::int32_t progress = std::min(segment, length - SegmentBase);
            for (const auto& s : TransferSlots)
                if (s.state == 1) progress = std::min(progress, s.address);
            // The blocks fill the first half of the segment's share: with length 1000, SegmentBase
            // 200 and a lowest waiting offset of 100, (2000 + 500) * 100 / 10000 gives 25 %.
            if (length > 0)
                Owner->SetProgress(
                    static_cast<std::int32_t>((std::int64_t{SegmentBase} * 10 + std::int64_t{progress} * 5) * 100 /
                                              (std::int64_t{length} * 10)));
            const bool complete = RunWindow(
                t, BlockTimeout(), Owner->GetWriteRequest(),
                [&](TransferSlot& s) {
                    // a is the next image address to write, moved past the masked addresses.
                    std::int32_t a = SegmentBase + WriteOffset;
                    Owner34->SkipMaskedAddresses(a);
                    if (a > SegmentBase + WriteOffset) {
                        if (WriteOffset > 0) {
                            // The commit copies the buffer whole: bytes skipped inside a
                            // segment would take whatever the buffer held. End it here.
                            s.count = 0;
                            return;
                        }
                        // Nothing in the buffer yet: the segment starts at the first
                        // byte that must be written.
                        SegmentBase = std::min(a, length);
                    }
                    // Never past the device's buffer.
                    WriteOffset = std::min(a - SegmentBase, segment);
                    s.count = std::max(0, std::min({gen34::kWriteBlock, length - SegmentBase - WriteOffset,
                                                    segment - WriteOffset}));
                    // The slot's address is the offset in the buffer; the image address is
                    // SegmentBase plus it.
                    s.address = WriteOffset;
                    WriteOffset += s.count;
                },
                [&](TransferSlot& s) {
                    // Parameters are the buffer area, the offset and then the bytes of the showing
                    // image from SegmentBase plus the offset.
                    std::vector<std::uint8_t> p = AreaAddress(qvareaWriteBuffer, s.address);
                    for (std::int32_t i = 0; i < s.count; ++i)
                        p.push_back(Owner34->GetShowingByte(SegmentBase + s.address + i));
                    SendCommand(qvcmd::WriteBlock, p);
                });
            if (!complete) return;
            if (Owner->GetWriteRequest() && WriteOffset == 0) {
                // Nothing is left to write: committing an empty buffer at the
                // end of the range would only risk an error for a done write.
                EndWrite(t, TScriptState::Finished);
            } else if (Owner->GetWriteRequest()) {
                Retries = 4;
                // The device sums the first WriteOffset bytes of its buffer, to be compared with
                // the same showing bytes.
                Ask(t, S::WriteBufferSum, [&] { SendGetSum(qvareaWriteBuffer, WriteOffset); });
            } else {
                SetState(S::WriteEnd);
                WriteResult = TScriptState::Interrupted;
            }
            return;
        }
        case S::WriteBufferSum:
        case S::WriteCommit:
            // Only the commit is bounded by kCommitTimeout; the buffer sum has its own retries
            // below.
            if (GetState() == S::WriteCommit && Elapsed(gen34::kCommitTimeout, t)) {
                EndWrite(t, TScriptState::Failed);
                return;
            }
            // An error reply in either state is kept as a warning whose key comes from the reply.
            // It is logged, and WriteReport reports it before the failed result.
            if (IsFrame(f, qvcmd::ErrorReply, 5)) {
                ErrorSeverity = kSeverityWarning;
                ErrorKey = ErrorReplyText(f, generation_, ReplyTexts());
                Owner->DoDebug(0, ErrorKey);
                EndWrite(t, TScriptState::Failed);
                return;
            }
            if (GetState() == S::WriteCommit) {
                // The commit's state: 1 in progress (with the bytes copied
                // so far), 0 done.
                const auto commit = IsReply(f, qvcmd::CommitBlock, 5) ? ParamAt(f, 0) : std::nullopt;
                // A progress frame needs at least 9 bytes; the bytes copied so far are 4 hex
                // digits from index 3, and damaged digits count as 0, which shows no progress.
                if (commit == 1 && f.size() >= 9) {
                    const std::int32_t done = static_cast<std::int32_t>(CheckedDigitsLowFirst(f, 3, 4).value_or(0));
                    const std::int32_t length = Owner->GetLengthWriting();
                    if (done >= 1 && length > 0) {
                        // The commit covers the second share of the segment, from 60 % to 100 % of
                        // it: with length 1000, SegmentBase 200, r 100 and done 50, (2000 + 200 +
                        // 600) * 100 / 10000 gives 28 %.
                        const std::int32_t r = std::min(Owner34->WriteSegmentSize, length - SegmentBase);
                        Owner->SetProgress(static_cast<std::int32_t>(
                            (std::int64_t{SegmentBase} * 10 + std::int64_t{done} * 4 + std::int64_t{r} * 6) * 100 /
                            (std::int64_t{length} * 10)));
                    }
                } else if (commit == 0) {
                    // The first call drops any move-back flagged earlier, so only one raised while
                    // the committed bytes are stored counts below.
                    Owner->TakeMovedBack();
                    // The mirror takes the bytes exactly as they were summed and committed, even
                    // if the showing image was edited during the commit.
                    for (std::size_t i = 0; i < Committing.size(); ++i)
                        Owner34->SetMirrorByte(SegmentBase + static_cast<std::int32_t>(i), Committing[i], 2);
                    // The controller moves the position back when it sends
                    // the head of the memory last: the write goes on from
                    // there, also when the whole write was one segment (its
                    // base is 0, so the position alone cannot show the move).
                    const bool movedBack = Owner->TakeMovedBack() || Owner->StoredPosition() < SegmentBase;
                    if (SegmentBase + WriteOffset < Owner->GetLengthWriting() || movedBack) {
                        // Step over the bytes up to the committed end that need
                        // no writing: one the image still marks to be read
                        // would start the same segments over and over. A byte
                        // edited meanwhile still stops it.
                        const std::int32_t end = SegmentBase + WriteOffset;
                        std::int32_t p = Owner->StoredPosition();
                        while (p < end && !(Owner34->GetActionMask(p) & 1)) ++p;
                        Owner->SetPosition(p);
                        // GetPosition gives the next segment's base, with any masked addresses
                        // from the new position skipped.
                        SegmentBase = Owner34->GetPosition();
                        SetState(S::WriteBlocks);
                        WriteOffset = 0;
                    } else {
                        EndWrite(t, TScriptState::Finished);
                    }
                }
                return;
            }
            // The sum of the buffer.
            if (!IsSumReplyLength(f)) {
                // Waiting on the buffer sum is bounded by IdleTimeout; when the retries run out,
                // the write fails.
                if (Elapsed(IdleTimeout(), t))
                    AskAgainOrGiveUp(t, [&] { SendGetSum(qvareaWriteBuffer, WriteOffset); },
                                     [&] { EndWrite(t, TScriptState::Failed); });
                return;
            }
            if (IsReply(f, qvcmd::GetSum) && AreaIs(f, qvareaWriteBuffer)) {
                SumAccumulator = 0;
                SumShowing(SegmentBase, SegmentBase + WriteOffset);
                if (SumMatches(f, Hex4(SumAccumulator & 0xFFFF))) {
                    // Committing keeps the bytes as summed, so the mirror is updated with them
                    // once the commit reports done.
                    Committing.clear();
                    for (std::int32_t i = 0; i < WriteOffset; ++i)
                        Committing.push_back(Owner34->GetShowingByte(SegmentBase + i));
                    // The base and length are given to CommitBlockParams as 16-bit values.
                    const auto p = CommitBlockParams(static_cast<std::uint16_t>(SegmentBase),
                                                     static_cast<std::uint16_t>(WriteOffset));
                    SendCommand(qvcmd::CommitBlock, p);
                    SetState(S::WriteCommit);
                } else if (--VerifyRetries < 1) {
                    EndWrite(t, TScriptState::Failed);
                } else {
                    // The write mode again: generation 3 only on a direct link.
                    if (!OverModem() || Gen4()) SendBeginMode(0x01);
                    // WriteBeginMode starts the segment again at the first address still to be
                    // written.
                    SetState(S::WriteBeginMode);
                }
            }
            return;
        case S::WriteEnd:
            if (IsReply(f, qvcmd::EndExchange)) {
                SetState(S::WriteEnded);
            } else if (Elapsed(ReplyTimeout(), t)) {
                // When the retries run out, the write still reaches WriteEnded, but it fails.
                AskAgainOrGiveUp(t, [&] { SendEndExchange(); }, [&] {
                    SetState(S::WriteEnded);
                    WriteResult = TScriptState::Failed;
                });
            }
            return;
        case S::WriteEnded:
            // WriteEnded and WriteReport move on only in a step without a frame, so frames still
            // arriving are taken first.
            if (!f.empty()) return;
            SetState(S::WriteReport);
            again = true;
            return;
        case S::WriteReport:
            if (!f.empty()) return;
            SetState(S::Connected);
            // The request ends and the pending error is reported before the result is sent, then
            // Idle follows.
            Owner->EndWriteRequest();
            if (ErrorSeverity != 0) ReportError();
            Owner->DoScriptNotifyWrite(WriteResult);
            Owner->DoScriptNotifyWrite(TScriptState::Idle);
            return;
        default:
            // A state this phase does not know ends the write as failed.
            SetState(S::WriteEnd);
            WriteResult = TScriptState::Failed;
            return;
    }
}

// -------------------------------------------------------------- monitoring

template <class TState>
void TQVGen34Internal<TState>::ClearMonInfo(bool all) {
    // With all false, the raw block and its length stay for parsing once the sum matches; with all
    // true, the next MonitorStart fetches the information again.
    MonInfoFetched = 0;
    if (all) {
        MonInfoLoaded = false;
        MonInfoLength = 0;
        MonInfo.clear();
    }
    // The four item pointers are cleared together with the items.
    AutoStateItem = AutoSubStateItem = SignalItem = OperatorItem = nullptr;
    Owner34->MonitoringItems.clear();
}

template <class TState>
TQV6v3_Monitoring* TQVGen34Internal<TState>::FindItem(std::uint8_t group, std::int32_t index) {
    for (auto& item : Owner34->MonitoringItems) {
        auto* m = static_cast<TQV6v3_Monitoring*>(item.get());
        if (m->Group == group && m->Index == index) return m;
    }
    return nullptr;
}

template <class TState>
bool TQVGen34Internal<TState>::UpdateItemValue(std::uint8_t group, std::int32_t index, std::size_t& pos,
                                               std::span<const std::uint8_t> data, double time) {
    TQV6v3_Monitoring* item = FindItem(group, index);
    // False when no item has this group and index, which ends the value loop in MonitorCycle.
    if (!item) return false;
    item->UpdatedAt = time;
    // The value's Update reads data from pos; only a change notifies the owner.
    if (auto* v = item->Value3(); v && v->Update(pos, data)) Owner->DoChangeMonitoring(false);
    return true;
}

template <class TState>
void TQVGen34Internal<TState>::ConfirmOutputRequest(std::uint8_t group, std::int32_t index) {
    TQV6v3_Monitoring* item = FindItem(group, index);
    if (!item) return;
    // The request is taken only if the item has one, and only then is the owner notified.
    if (auto* v = item->Value3(); v && v->TakeRequest()) Owner->DoChangeMonitoring(false);
}

template <class TState>
void TQVGen34Internal<TState>::EndCycle(std::uint32_t t) {
    // The duration is the unsigned difference from CycleStart, which survives the tick counter
    // wrapping.
    Owner->DoDebug(0, "Operace Monitoring trvala " + std::to_string(static_cast<std::uint32_t>(t - CycleStart)) +
                          " ms");
    Owner->DoChangeMonitoring(false);
    SetState(S::Connected);
    Stamp = t;
}

template <class TState>
void TQVGen34Internal<TState>::Monitoring(std::uint32_t t, std::string_view f, bool& again) {
    switch (GetState()) {
        case S::MonitorStart:
            // A loaded block starts a cycle with fresh poll slots and every item's PollAge at 0,
            // so every item is due.
            if (MonInfoLoaded) {
                PollSlots.assign(PollWindow(), {});
                EndSent = false;
                for (auto& item : Owner34->MonitoringItems) item->PollAge = 0;
                SetState(S::MonitorCycle);
                Stamp = t;
            } else {
                // Without a loaded block, the monitoring information is fetched first.
                SetState(S::InfoBeginMode);
            }
            again = true;
            return;
        case S::InfoBeginMode:
            if (!Owner->GetMonitoringRequest()) {
                SetState(ExchangeEnd());
            } else if (!Paced() || IsReply(f, qvcmd::BeginMode)) {
                // The buffer is MonInfoLength zero bytes, filled by the block replies at the
                // addresses they name.
                MonInfoFetched = 0;
                MonInfo.assign(MonInfoLength, 0);
                TransferSlots.assign(TransferWindow(), {});
                SetState(S::InfoBlocks);
                again = true;
            } else if (Elapsed(ReplyTimeout(), t)) {
                SendBeginMode(0x00);
                Stamp = t;
            }
            return;
        case S::InfoBlocks: {
            if (Gen4() && IsFrame(f, qvcmd::ErrorReply, 5)) {
                // The device refuses its information: the connection ends and
                // the error is reported from the idle state.
                ErrorSeverity = kSeverityWarning;
                ErrorKey = ErrorReplyText(f, generation_, ReplyTexts());
                Owner->DoDebug(0, ErrorKey);
                SetState(S::GivenUp);
                Stamp = t;
                Retries = 4;
                return;
            }
            if (IsReply(f, qvcmd::ReadBlock, 5 + 2 * static_cast<std::size_t>(AddressBytes())) &&
                AreaIs(f, qvareaMonitoring)) {
                const auto p = DecodeParams(f);
                std::int32_t address = 0;
                std::size_t data = 0;
                if (ReadReplyAddress(p, address, data)) {
                    // The bytes are stored whether or not a slot still waited for them, but never
                    // past the end of MonInfo.
                    FreeSlot(address);
                    const auto at = static_cast<std::size_t>(address);
                    for (std::size_t k = data; k < p.size() && at + (k - data) < MonInfo.size(); ++k)
                        MonInfo[at + (k - data)] = p[k];
                }
            }
            const bool complete = RunWindow(
                t, ReplyTimeout(), Owner->GetMonitoringRequest(),
                [&](TransferSlot& s) {
                    // Blocks follow one another from MonInfoFetched, each at most kReadBlock
                    // bytes, until MonInfoLength is reached.
                    s.count = std::max(0, std::min(kReadBlock, MonInfoLength - MonInfoFetched));
                    s.address = MonInfoFetched;
                    MonInfoFetched += s.count;
                },
                [&](TransferSlot& s) { SendReadBlock(qvareaMonitoring, s); });
            if (!complete) return;
            if (Owner->GetMonitoringRequest()) {
                Retries = 4;
                Ask(t, S::InfoSum, [&] { SendGetSum(qvareaMonitoring, MonInfoFetched); });
            } else {
                // InfoDone leads to MonitorStart, which, with nothing loaded, goes to
                // InfoBeginMode, and that ends the exchange while the request stays withdrawn.
                SetState(S::InfoDone);
            }
            return;
        }
        case S::InfoSum:
            if (!Owner->GetMonitoringRequest()) {
                SetState(ExchangeEnd());
                return;
            }
            if (!IsSumReplyLength(f)) {
                if (Elapsed(ReplyTimeout(), t))
                    AskAgainOrGiveUp(t, [&] { SendGetSum(qvareaMonitoring, MonInfoFetched); },
                                     [&] { SetState(S::InfoDone); });
                return;
            }
            if (IsReply(f, qvcmd::GetSum) && AreaIs(f, qvareaMonitoring)) {
                const std::string sum = MonInfoSum();
                if (SumMatches(f, sum)) {
                    // The raw block stays: it is the input to ParseMonInfo.
                    ClearMonInfo(false);
                    // Each generation knows one faulty firmware's block by
                    // its sum and length.
                    const TMonInfoReplacement replaced = Gen4() ? kGen4MonInfoReplacement : kGen3MonInfoReplacement;
                    TMonInfoParse parsed = ParseMonInfo(MonInfo, sum, replaced);
                    // The known faulty block is then itself replaced by the built-in one, after
                    // ParseMonInfo has been given the replacement.
                    if (sum == replaced.Sum && MonInfoLength == replaced.Length) {
                        const auto block = BuiltInMonInfoBlock();
                        MonInfo.assign(block.begin(), block.end());
                        MonInfoLength = static_cast<std::uint16_t>(block.size());
                    }
                    Owner34->MonitoringItems = std::move(parsed.Items);
                    AutoStateItem = parsed.AutoStateItem;
                    AutoSubStateItem = parsed.AutoSubStateItem;
                    SignalItem = parsed.SignalItem;
                    OperatorItem = parsed.OperatorItem;
                    SetState(S::InfoDone);
                    MonInfoLoaded = true;
                    // True here, where the cycle's value updates pass false.
                    Owner->DoChangeMonitoring(true);
                } else {
                    // A mismatch goes back through MonitorStart, which fetches the whole block
                    // again.
                    SetState(S::InfoDone);
                    again = true;
                }
            }
            return;
        case S::InfoDone:
            SetState(S::MonitorStart);
            again = true;
            return;
        case S::MonitorCycle:
            MonitorCycle(t, f, again);
            return;
        default:
            SetState(S::Connected);
            return;
    }
}

template <class TState>
void TQVGen34Internal<TState>::MonitorCycle(std::uint32_t t, std::string_view f, bool& again) {
    // The reply to EndExchange ends the cycle.
    if (IsReply(f, qvcmd::EndExchange)) {
        EndCycle(t);
        again = true;
        return;
    }
    if (IsFrame(f, qvcmd::ErrorReply, 5)) {
        Stamp = t;
        // Failed command, error code, then the group and index of the request.
        const auto p = DecodeParams(f);
        // A refused poll frees its slot without sending it again; its items come round again with
        // their ages.
        if (p.size() >= 4 && p[0] == qvcmd::PollValues)
            for (auto& s : PollSlots)
                if (s.state == 1 && s.group == p[2] && s.index == p[3]) s.state = 0;
        // A refused output is not sent again, or a device that keeps refusing
        // holds the cycle for ever (each refusal is a reply); the item's poll
        // then shows the state the output kept. A refusal that names no output
        // refuses every one awaiting its reply.
        if (!p.empty() && p[0] == qvcmd::SetOutputs) {
            for (auto& s : PollSlots)
                if (s.state == 1 && !s.request.empty() && (p.size() < 4 || (s.group == p[2] && s.index == p[3])))
                    s.state = 0;
            Owner->DoDebug(0, ErrorReplyText(f, generation_));
        }
    }
    // A reply naming the slot's group and index confirms its request count times; an output slot
    // has a count of 1.
    if (IsReply(f, qvcmd::SetOutputs, 9)) {
        Stamp = t;
        const auto p = DecodeParams(f);
        for (auto& s : PollSlots)
            if (s.state == 1 && !s.request.empty() && s.group == p[1] && s.index == p[2]) {
                for (unsigned k = 0; k < s.count; ++k) ConfirmOutputRequest(s.group, s.index);
                s.state = 0;
            }
    }
    if (IsReply(f, qvcmd::PollValues, 11)) {
        Stamp = t;
        const auto p = DecodeParams(f);
        for (auto& s : PollSlots) {
            // A poll reply fills the waiting poll slot with the same group and index; the first
            // value stands at index 3.
            if (s.state != 1 || !s.request.empty() || s.group != p[1] || s.index != p[2]) continue;
            std::size_t pos = 3;
            const double now = LocalNow();
            // No more values than were asked for.
            while (pos < p.size() && s.count > 0 && UpdateItemValue(s.group, s.index, pos, p, now)) {
                ++s.index;
                --s.count;
            }
            // A partly answered slot is set to 2 and sent again for the rest: asked for index 4
            // with a count of 3 and given 2 values, it asks for index 6 with a count of 1.
            s.state = s.count != 0 ? 2 : 0;
            break;
        }
    }
    for (auto& s : PollSlots)
        if (s.state == 1 && TicksElapsed(s.sent, ReplyTimeout(), t)) s.state = 2;
    if (Gen4()) {
        // No exchange to close: the cycle simply ends.
        if (!Owner->GetMonitoringRequest()) {
            SetState(S::Connected);
            Stamp = t;
            return;
        }
    } else {
        // Generation 3 closes the exchange once and then waits for the reply that ends the cycle,
        // or for ReplyTimeout, with no more polls.
        if (!Owner->GetMonitoringRequest() && !EndSent) {
            EndSent = true;
            Stamp = t;
            SendEndExchange();
        }
        if (EndSent) {
            if (Elapsed(ReplyTimeout(), t)) SetState(S::Connected);
            return;
        }
    }
    SchedulePolls(t);
}

template <class TState>
void TQVGen34Internal<TState>::SchedulePolls(std::uint32_t t) {
    auto& items = Owner34->MonitoringItems;
    std::int32_t maxAge = 0, minAge = INT32_MAX;
    for (const auto& item : items) {
        maxAge = std::max(maxAge, item->PollAge);
        minAge = std::min(minAge, item->PollAge);
    }
    // Outputs to be set come first.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (auto* v = (*it)->Value3(); v && v->HasRequest()) (*it)->PollAge = --minAge;

    for (auto& s : PollSlots) {
        // Only free slots are filled; group 255 marks a slot left empty.
        if (s.state != 0) continue;
        s.group = 255;
        // Nothing is due when even the lowest age is above 0.
        if (minAge > 0) continue;
        for (auto& itemPtr : items) {
            auto& item = static_cast<TQV6v3_Monitoring&>(*itemPtr);
            if (item.PollAge != minAge) continue;
            if (s.group == 255) {
                s.group = item.Group;
                s.index = static_cast<std::uint8_t>(item.Index);
                s.count = 1;
                auto* v = item.Value3();
                if (v && v->TakeRequest()) {
                    v->GetRequestBytes(s.request);
                    ++maxAge;
                    // An output set takes the whole slot, and the item's age goes back to 0.
                    item.PollAge = 0;
                    break;  // an output set concerns one item
                }
                s.request.clear();
                ++maxAge;
                // A polled item moves behind all others with the highest age so far.
                item.PollAge = maxAge;
            }
            const std::int32_t diff = item.Index - s.index;
            // Items with the same group and age join the run when their index comes right after
            // it, up to 8 items: index 10 starts it and 11 through 17 raise the count to 8.
            if (s.group == item.Group && diff == s.count && diff < 8) {
                s.count = static_cast<std::uint8_t>(diff + 1);
                item.PollAge = maxAge;
            }
        }
        // The lowest age is found again for the next free slot.
        minAge = INT32_MAX;
        for (const auto& item : items) minAge = std::min(minAge, item->PollAge);
    }

    bool outputOutstanding = false;
    for (std::size_t n = 0; n < PollSlots.size(); ++n) {
        auto& s = PollSlots[n];
        if (s.state == 1) {
            // A slot still waiting on an output keeps the cycle from ending.
            if (!s.request.empty()) outputOutstanding = true;
            continue;
        }
        if (s.group == 255) continue;
        s.state = 1;
        s.sent = t;
        if (!s.request.empty()) {
            // The first parameter adds the slot's number n to 0x60 for outputs, or to 0x50 for
            // polls.
            std::vector<std::uint8_t> p = {static_cast<std::uint8_t>(0x60 + n), s.group, s.index};
            p.insert(p.end(), s.request.begin(), s.request.end());
            SendCommand(qvcmd::SetOutputs, p);
            outputOutstanding = true;
        } else {
            const std::uint8_t p[4] = {static_cast<std::uint8_t>(0x50 + n), s.group, s.index, s.count};
            SendCommand(qvcmd::PollValues, p);
        }
    }

    // Stamp is refreshed by each reply, so this measures CycleTimeout since the last activity.
    // Generation 4 just returns to connected; generation 3 closes the exchange.
    if (Elapsed(CycleTimeout(), t)) {
        if (Gen4()) {
            SetState(S::Connected);
            return;
        }
        EndSent = true;
        Stamp = t;
        SendEndExchange();
        return;
    }
    // The cycle goes on while items are still due or an output awaits its reply.
    if (minAge <= 0 || outputOutstanding) return;
    // A device that is not paced ends the cycle once no slot waits, without closing the exchange.
    if (!Paced()) {
        const bool waiting = std::any_of(PollSlots.begin(), PollSlots.end(), [](const PollSlot& s) {
            return s.state == 1;
        });
        if (!waiting) EndCycle(t);
        return;
    }
    // A paced device is sent EndExchange, and its reply ends the cycle.
    EndSent = true;
    Stamp = t;
    SendEndExchange();
}

template <class TState>
void TQVGen34Internal<TState>::GetMonitoringText(int column, int row, std::string& text) {
    using gen34::Cp1250;
    // Column 0 holds the labels, and columns 2 and 4 hold the values; any other column stays
    // empty.
    text.clear();
    if (column == 0) {
        switch (row) {
            case 0: text = Owner->TranslateMonitoring("AutoState", "Stav automatu"); return;
            case 1: text = Owner->TranslateMonitoring("SignalStrength", Cp1250(U"Síla signálu")); return;
            case 2: text = Owner->TranslateMonitoring("BasicConf", Cp1250(U"Základní nastavení")); return;
            case 3: text = Owner->TranslateMonitoring("MainConf", Cp1250(U"Hlavní nastavení")); return;
            case 4: text = Owner->TranslateMonitoring("Operator", Cp1250(U"GSM operátor")); return;
            default: text = "[???]"; return;
        }
    }
    // Column 4 shows the raw pair a/b; column 2 translates it under the key AutoState_a_b.
    auto autoState = [&](const std::string& a, const std::string& b) {
        if (column == 4) text = a + "/" + b;
        if (column == 2) text = Owner->TranslateMonitoring("AutoState_" + a + "_" + b, a + "/" + b);
    };
    if (row == 0 && AutoStateItem && AutoSubStateItem)
        return autoState(gen34::ItemText(AutoStateItem), gen34::ItemText(AutoSubStateItem));
    if (row == 1 && SignalItem) {
        if (column == 2 || column == 4) {
            const auto* v = dynamic_cast<const TQvUniversal_Monitoring_ROByte*>(SignalItem->Value.get());
            // A value that is not a read-only byte shows as 0, giving "0 %".
            text = gen34::SignalText(v ? v->Value : 0);
        }
        return;
    }
    if (row == 4 && OperatorItem) {
        if (column == 2) {
            text = gen34::ItemText(OperatorItem);
            // An empty operator name shows as "?".
            if (text.empty()) text.assign(1, '?');
        }
        return;
    }
    // The rows without an item, from the last status frame (none in
    // generation 4).
    const TQvBytes& s = StatusParams();
    // Without status parameters, or when the first one is not 0, column 2 shows "?".
    if (s.empty() || s[0] != 0) {
        if (column == 2) text.assign(1, '?');
        return;
    }
    switch (row) {
        case 0:
            if (s.size() <= 2)
                text.assign(1, '?');
            else
                autoState(Hex2(s[2]), Hex2(s[1]));
            return;
        case 1:
            if (s.size() <= 3)
                text.assign(1, '?');
            else if (column == 2 || column == 4)
                text = gen34::SignalText(s[3]);
            return;
        case 2:
        case 3:
            if (column != 2) return;
            if (s.size() <= 4)
                text.assign(1, '?');
            else if (s[4] & (row == 2 ? 1 : 2))
                text = Owner->TranslateMonitoring("Error", "Chyba!");
            else
                text = Owner->TranslateMonitoring("OK", "OK");
            return;
        default:
            return;
    }
}

}  // namespace qv
