#include "link/qv6v2.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "core/text_source.h"
#include "core/ticks.h"
#include "link/frame.h"
#include "platform/clock.h"

namespace qv {

namespace {

// Generation-2 commands; 0x04 and 0x05 mean the opposite of generations 3 and 4.
constexpr std::uint8_t kHello = 0x01;
constexpr std::uint8_t kGetVersion = qvcmd::GetVersion;
constexpr std::uint8_t kGetParameters = qvcmd::GetParameters;
constexpr std::uint8_t kReadBlock8 = 0x04;
constexpr std::uint8_t kWriteBlock8 = 0x05;
constexpr std::uint8_t kResetDevice = qvcmd::ResetDevice;

// The reset guard travels as two raw bytes inside the frame.
static_assert(kResetGuard[0] != kFrameEnd && kResetGuard[1] != kFrameEnd);

// Bits of the action mask (the image's byte status).
constexpr int kMaskToWrite = 1;
constexpr int kMaskWritable = 4;  // a valid byte to write inside the memory
constexpr int kMaskMirrorValid = 32;
constexpr int kMaskReadOnce = 64;

constexpr std::int32_t kBlockSize = 8;
// No block asked since the last proof.
constexpr std::int32_t kNoStretch = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kAddressSpace = 0x10000;

constexpr const char* kResetFailed = "Zarizeni nelze vyresetovat.";
// A request unanswered to its patience: the device does not answer.
constexpr const char* kNoAnswerKey = "QVuni_DeviceDead";
constexpr std::u32string_view kNoAnswerText = U"Zařízení přestalo komunikovat. Ověřte propojení a napájení.";

std::string CommandFrame(std::uint8_t command, const std::vector<std::uint8_t>& params = {}) {
    return BuildFrame(CommandPayload(command, params));
}

std::string ResetFrame() {
    const char payload[] = {static_cast<char>(kResetDevice), static_cast<char>(kResetGuard[0]),
                            static_cast<char>(kResetGuard[1])};
    return BuildFrame(std::string_view(payload, sizeof payload));
}

std::vector<std::uint8_t> AddressParams(std::int32_t address) {
    return {static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>((address >> 8) & 0xFF)};
}

}  // namespace

TQV6v2Internal::TQV6v2Internal(TQV6v2* owner) : TQVStepEngine(owner, kStates), owner(owner) {}

TQV6v2Internal::~TQV6v2Internal() = default;

void TQV6v2Internal::Cut(VOrvGeneralDistributor* node, TDistributorChannel channel, int direction) {
    const std::string_view buffer = node->GetComBuffer(channel, direction)->View();
    // A carriage return in the first two bytes does not end a frame.
    const std::size_t end = buffer.size() > 2 ? buffer.find('\r', 2) : std::string_view::npos;
    if (end == std::string_view::npos) return;
    node->SetWantedLength(channel, direction, static_cast<std::int32_t>(end + 1));
    node->SetCutFailed(channel, direction,
                       static_cast<std::uint8_t>(buffer[end - 1]) != FrameChecksum(buffer.substr(0, end - 1)));
}

void TQV6v2Internal::RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) {
    Cut(Sender, Channel, kDirRecv);
}

void TQV6v2Internal::SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) {
    Cut(Sender, Channel, kDirSend);
}

void TQV6v2Internal::TimerPoll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime) {
    TQVStepEngine::TimerPoll(Sender, TheTime);
    // What is received from now on was read after everything sent so far.
    Line_.EndHandOver();
}

void TQV6v2Internal::DataPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                              std::string_view Data, bool& processed) {
    // A frame whose checksum does not fit is dropped; it may have been any
    // reply.
    if (Channel == nullptr && processed && !Data.empty()) Line_.Damaged();
    TQVStepEngine::DataPoll(Sender, Channel, TheTime, Data, processed);
}

void TQV6v2Internal::Send(std::uint32_t /*TheTime*/, std::string_view frame) {
    if (!owner->LinkOpen()) return;
    // Read before the bytes go: the request is on the line no sooner.
    const std::uint32_t now = GetMicroTicks();
    SendRaw(frame);
    Line_.Sent(frame, now);
}

void TQV6v2Internal::Ask(std::uint32_t TheTime, std::string frame, bool fence) {
    // The same request again continues its step; another one starts one.
    if (Asking.frame != frame || Asking.fence != fence) {
        Asking = TAsking{};
        Asking.first = TheTime;
        Asking.firstSeq = Line_.NextSeq();
    }
    Asking.frame = std::move(frame);
    Asking.fence = fence;
    Asking.last = TheTime;
    ++Asking.sends;
    Send(TheTime, Asking.frame);
}

void TQV6v2Internal::AskFence(std::uint32_t TheTime, const TGen2Line::TFence& fence) {
    LastFence = fence.command;
    Ask(TheTime, CommandFrame(fence.command), true);
}

bool TQV6v2Internal::PhaseOver(std::uint32_t TheTime) const {
    return PhaseBound > 0 && TicksElapsed(PhaseStart, PhaseBound, TheTime);
}

TQV6v2Internal::TWait TQV6v2Internal::Wait(std::uint32_t TheTime, const TGen2AskRule& rule) const {
    if (TicksElapsed(Asking.first, rule.patience, TheTime) || PhaseOver(TheTime)) return TWait::GiveUp;
    if (TicksElapsed(Asking.last, rule.interval, TheTime) && Asking.sends < rule.sends) return TWait::AskAgain;
    return TWait::Waiting;
}

bool TQV6v2Internal::Answered() const { return Answer && !Asking.frame.empty() && Answer->frame == Asking.frame; }

bool TQV6v2Internal::FenceAnswered() const {
    // Only a reply to one of its own sends proves what was sent before it:
    // an equal fence owed from earlier is answered first.
    return Asking.fence && Answered() && Answer->seq >= Asking.firstSeq;
}

void TQV6v2Internal::RunState(std::uint32_t TheTime, std::string_view frame, bool& again) {
    // Every reply, in whatever state, goes through the line first: it
    // answers the request it answers, or none.
    Reply.clear();
    Answer.reset();
    if (!frame.empty()) {
        if (!TGen2Line::ReplyFits(frame)) {
            Line_.Damaged();
        } else if (TGen2Answer answer = Line_.Take(frame, GetMicroTicks()); answer.request) {
            Reply.assign(frame);
            Answer = std::move(answer.request);
        }
    }
    switch (GetState()) {
    // ---- the reset that ends every connection
    case S::ResetStart:
        Asking = TAsking{};
        PhaseBound = 0;
        // A connection that no Hello reply opened has nothing to end.
        SetState(std::exchange(SkipReset, false) ? S::Idle : S::SendReset);
        again = true;
        break;
    case S::SendReset:
        Ask(TheTime, ResetFrame());
        SetState(S::AwaitReset);
        break;
    case S::AwaitReset:
        if (owner->GetClosing()) {
            // The reset has gone; whether the device took it could only be
            // shown in a box, and the program is closing.
            Asking = TAsking{};
            SetState(S::Idle);
        } else if (Answered()) {
            Asking = TAsking{};
            owner->DoChangeMonitoring(true);
            SetState(S::Idle);
        } else {
            switch (Wait(TheTime, kGen2Reset)) {
            case TWait::Waiting: break;
            case TWait::AskAgain: SetState(S::SendReset); break;
            case TWait::GiveUp:
                if (FailureText.empty()) FailureText = owner->TranslateText("QVuni_CannotReset", kResetFailed);
                Asking = TAsking{};
                SetState(S::Idle);
                break;
            }
        }
        break;
    // ---- idle
    case S::Idle:
        if (!FailureText.empty()) {
            const std::string text = std::move(FailureText);
            FailureText.clear();
            if (owner->OnShowFailure) owner->OnShowFailure(owner, owner->FailureCaption(), text);
        } else if (AnyRequest()) {
            // The connection's bound runs from its notice.
            PhaseStart = TheTime;
            PhaseBound = Gen2ConnectBoundMs();
            SetState(S::OpenConnection);
            owner->DoScriptNotifyConnect(TConnState::Connecting);
        }
        break;
    // ---- opening the connection
    case S::OpenConnection:
        Asking = TAsking{};
        Opened = EverOpened = false;
        Version.reset();
        ParametersKnown = false;
        ConnectionProven = false;
        ProofFrom = 0;
        RefreshRate();
        SetState(S::SendHello);
        break;
    case S::SendHello:
        TakeConnectReply();
        if (!AnyRequest()) {
            Asking = TAsking{};
            PhaseBound = 0;
            SetState(S::Idle);
        } else {
            Ask(TheTime, CommandFrame(kHello));
            SetState(S::AwaitHello);
        }
        break;
    case S::AwaitHello:
        TakeConnectReply();
        if (Opened) {
            Asking = TAsking{};
            SetState(S::AskVersion);
            again = true;
        } else {
            switch (Wait(TheTime, kGen2Hello)) {
            case TWait::Waiting: break;
            case TWait::AskAgain:
                SetState(S::SendHello);
                again = true;
                break;
            case TWait::GiveUp:
                // Withdrawn meanwhile: idle without a reset, as at a time-out.
                if (!AnyRequest()) {
                    SetState(S::SendHello);
                    again = true;
                } else {
                    GiveUpConnection(EverOpened);
                }
                break;
            }
        }
        break;
    case S::AskVersion:
        TakeConnectReply();
        if (!AnyRequest()) {
            SetState(S::ResetStart);
        } else if (Version) {
            SetState(S::AskParameters);
            again = true;
        } else {
            AskConnecting(TheTime, kGetVersion);
            SetState(S::AwaitVersion);
        }
        break;
    case S::AwaitVersion:
        TakeConnectReply();
        AwaitConnecting(TheTime, Version.has_value(), S::AskParameters, again);
        break;
    case S::AskParameters:
        TakeConnectReply();
        if (!AnyRequest()) {
            SetState(S::ResetStart);
        } else if (ParametersKnown) {
            Asking = TAsking{};
            SetState(S::ProveConnection);
            again = true;
        } else {
            AskConnecting(TheTime, kGetParameters);
            SetState(S::AwaitParameters);
        }
        break;
    case S::AwaitParameters:
        TakeConnectReply();
        AwaitConnecting(TheTime, ParametersKnown, S::ProveConnection, again);
        break;
    case S::ProveConnection:
        // The connection's replies count once a request sent after them is
        // answered (a fence, or a Hello that opened the session anew):
        // nothing the connection asked is on the line any more.
        TakeConnectReply();
        if (!AnyRequest()) {
            SetState(S::ResetStart);
        } else if (ConnectionProven && Line_.Unsure()) {
            // A reply answered nothing meanwhile: the reply taken for the
            // proof may have been another's. Proven again.
            Line_.Proved();
            ConnectionProven = false;
            ProofFrom = Line_.NextSeq();
            AskFence(TheTime, Line_.Fence(LastFence));
        } else if (ConnectionProven) {
            Asking = TAsking{};
            Line_.Proved();
            SetState(S::ReportConnected);
            again = true;
        } else if (!Asking.fence || Answered()) {
            // None asked yet, or the reply went to an equal fence owed from
            // earlier (which took older requests off): a fence chosen anew.
            AskFence(TheTime, Line_.Fence(LastFence));
        } else {
            AwaitConnecting(TheTime, false, S::ReportConnected, again);
        }
        break;
    case S::ReportConnected:
        PhaseBound = 0;
        if (Version) owner->SetDevice(Version->id, Version->version);
        SetState(S::Connected);
        owner->DoScriptNotifyConnect(TConnState::Connected);
        Stamp = TheTime;
        break;
    // ---- connected: a write before a read; no monitoring
    case S::Connected:
        if (owner->GetJobsHeld() && AnyRequest()) {
            // The controller has not yet settled what the device may get.
        } else if (owner->GetWriteRequest()) {
            // A transfer's bound runs from its notice.
            PhaseStart = TheTime;
            SetState(S::WriteStart);
            owner->DoScriptNotifyWrite(TScriptState::Started);
        } else if (owner->GetReadRequest()) {
            PhaseStart = TheTime;
            SetState(S::ReadStart);
            owner->DoScriptNotifyRead(TScriptState::Started);
        } else if (!owner->GetMonitoringRequest()) {
            SetState(S::ResetStart);
        }
        break;
    // ---- writing
    case S::WriteStart:
        if (!owner->GetWriteRequest()) {
            owner->DoScriptNotifyWrite(TScriptState::Interrupted);
            SetState(S::WriteEnd);
        } else {
            StartTransfer(true);
            SetState(S::WriteBlocks);
        }
        break;
    case S::WriteBlocks:
        Transfer(TheTime, true);
        break;
    case S::WriteEnd:
        owner->EndWriteRequest();
        SetState(S::Connected);
        owner->DoScriptNotifyWrite(TScriptState::Idle);
        break;
    // ---- reading
    case S::ReadStart:
        if (owner->GetReadRequest()) {
            StartTransfer(false);
            SetState(S::ReadBlocks);
        } else {
            owner->DoScriptNotifyRead(TScriptState::Interrupted);
            SetState(S::ReadEnd);
        }
        break;
    case S::ReadBlocks:
        Transfer(TheTime, false);
        break;
    case S::ReadEnd:
        owner->EndReadRequest();
        SetState(S::Connected);
        owner->DoScriptNotifyRead(TScriptState::Idle);
        break;
    default:
        break;
    }
}

void TQV6v2Internal::RefreshRate() {
    Line_.SetClockStep(GetMicroStep());
    if (const std::uint32_t rate = owner->GetLineRate()) {
        Line_.SetRate(rate);
        return;
    }
    VOrvTopDistributor* top = owner->Node()->GetTopDistributor();
    const TLineRate rate = LineRateOf(top ? top->GetComHandler() : nullptr);
    Line_.SetRate(rate.bitsPerSecond, rate.bitsPerByte);
}

void TQV6v2Internal::TakeConnectReply() {
    // A reply counts for the request it answers, whenever it comes: a late
    // one is not asked again.
    if (!Answer) return;
    if (ProofFrom != 0 && Answer->seq >= ProofFrom) ConnectionProven = true;
    switch (FrameByte(Answer->frame, 0)) {
    case kHello:
        // Equal Hellos ask the same: whichever a reply answers, the device
        // answered one since the connection (re)started. Where its session
        // is gone meanwhile, the next request starts over once more.
        Opened = EverOpened = true;
        break;
    case kGetVersion: Version = DecodeVersionReply(Reply); break;
    case kGetParameters: ParametersKnown = true; break;
    default: break;
    }
}

void TQV6v2Internal::AskConnecting(std::uint32_t TheTime, std::uint8_t command) {
    Ask(TheTime, CommandFrame(command));
    // A reply to anything sent from now on proves this request answered or
    // lost.
    ProofFrom = Line_.NextSeq();
    ConnectionProven = false;
}

void TQV6v2Internal::StartOver(bool& again) {
    // The device may have lost its session after Hello: open it anew. What
    // it has told stays known; a reply still under way counts when it comes.
    Opened = false;
    Asking = TAsking{};
    SetState(S::SendHello);
    again = true;
}

void TQV6v2Internal::AwaitConnecting(std::uint32_t TheTime, bool known, S next, bool& again) {
    if (known) {
        Asking = TAsking{};
        SetState(next);
        again = true;
        return;
    }
    if (!AnyRequest()) {
        SetState(S::ResetStart);
        return;
    }
    if (PhaseOver(TheTime)) {
        GiveUpConnection(true);
        return;
    }
    if (Wait(TheTime, kGen2Connect) != TWait::Waiting) StartOver(again);
}

void TQV6v2Internal::ReportNoAnswer() {
    // One nobody took is shown by the engine itself, in words, not as its key.
    int severity = kSeverityError;
    owner->DoError(severity, kNoAnswerKey);
    if (severity != 0 && FailureText.empty())
        FailureText = owner->TranslateText(kNoAnswerKey, BuiltInText(kNoAnswerText));
}

void TQV6v2Internal::GiveUpConnection(bool opened) {
    // The reason, then the failure notice; nothing starts again by itself,
    // so an unattended run ends here too. The controller sees the
    // connection end (resetting, then idle) as at any withdrawal.
    ReportNoAnswer();
    owner->DoScriptNotifyConnect(TConnState::Idle);
    owner->EndReadRequest();
    owner->EndWriteRequest();
    owner->StopRequests(true);
    SkipReset = !opened;
    SetState(S::ResetStart);
}

void TQV6v2Internal::StartTransfer(bool writing) {
    owner->SetPosition(0);
    Asking = TAsking{};
    Credits.clear();
    Careful = false;
    StretchFrom = kNoStretch;
    Repeats = 0;
    // What an earlier transfer left on the line is proven answered or lost
    // before the first block.
    OpenProof = !Line_.Quiet();
    WritesInDoubt.clear();
    RefreshRate();
    // Every block may be asked twice (the read check, a write's head).
    const std::int32_t length = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
    const auto blocks = static_cast<std::uint32_t>(std::max(length, 0) + kBlockSize - 1) / kBlockSize;
    PhaseBound = TransferBound = Gen2TransferBoundMs(Gen2TransferRequests(blocks));
}

void TQV6v2Internal::EndTransfer(bool writing, TScriptState result) {
    // A request still owed stays on the line: its reply may yet come. A
    // transfer that did not finish leaves none of its unproven bytes behind:
    // a read's are taken back, and where a write sent a block the device's
    // bytes are unknown.
    if (result != TScriptState::Finished) {
        if (!writing)
            for (const TCredit& c : Credits)
                for (std::size_t i = 0; i < c.bytes.size(); ++i)
                    owner->ForgetMirrorByte(c.start + static_cast<std::int32_t>(i));
        for (const auto& [start, length] : WritesInDoubt)
            for (std::int32_t a = start; a < start + length; ++a) owner->ForgetMirrorByte(a);
    }
    WritesInDoubt.clear();
    Credits.clear();
    Asking = TAsking{};
    PhaseBound = 0;
    if (writing) {
        owner->DoScriptNotifyWrite(result);
        SetState(S::WriteEnd);
    } else {
        owner->DoScriptNotifyRead(result);
        SetState(S::ReadEnd);
    }
}

void TQV6v2Internal::FailTransfer(bool writing) {
    // The reason before the result, as the other engines report it.
    ReportNoAnswer();
    EndTransfer(writing, TScriptState::Failed);
}

void TQV6v2Internal::Credit(bool writing) {
    const std::uint8_t command = FrameByte(Answer->frame, 0);
    const std::vector<std::uint8_t> asked = DecodeParams(Answer->frame);
    if (asked.size() < 2 || (command != kReadBlock8 && command != kWriteBlock8)) return;
    // The reply belongs to the request it answers, and so to its address.
    TCredit credit{asked[0] | (asked[1] << 8), {}, 0};
    const bool current = Answered();
    const std::int32_t total = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
    if (command == kWriteBlock8) {
        credit.bytes.assign(asked.begin() + 2, asked.end());
        credit.command = 1;
    } else {
        const std::vector<std::uint8_t> bytes = DecodeParams(Reply);
        const std::int32_t length = current ? BlockLength : std::clamp(total - credit.start, 0, kBlockSize);
        credit.bytes.assign(bytes.begin(), bytes.begin() + std::min(static_cast<std::int32_t>(bytes.size()), length));
    }
    const auto n = static_cast<std::int32_t>(credit.bytes.size());
    StretchFrom = std::min(StretchFrom, credit.start);
    if (!writing) {
        // A read hands its bytes on at once: the controller learns the
        // configuration's length from them. A proof in doubt takes them back.
        for (std::int32_t i = 0; i < n; ++i) owner->SetMirrorByte(credit.start + i, credit.bytes[i], 0);
    } else if (current) {
        // A write's bytes wait for their proof; meanwhile the write goes on
        // past them.
        if (credit.start + n > owner->StoredPosition()) owner->SetPosition(credit.start + n);
    }
    if (current) {
        const std::int32_t done = (writing ? owner->StoredPosition() : BlockStart + n);
        owner->SetProgress(total > 0 ? std::min(done, total) * 100 / total : 50);
    }
    Credits.push_back(std::move(credit));
}

void TQV6v2Internal::Prove(bool writing) {
    // The credits count when the line was sure since the last proof; or
    // when each reply kind was asked a single thing since it (a block goes
    // only after a sure proof), so that whatever a reply answered, it
    // answered that. Where the line was unsure, the reply taken for this
    // proof may have been another's: the line is proven again before the
    // next block.
    const bool sure = !Line_.Unsure();
    const bool counts = sure || !Line_.Mixed();
    Line_.Proved();
    OpenProof = !sure;
    const std::int32_t from = StretchFrom;
    StretchFrom = kNoStretch;
    if (counts) {
        if (writing && from != kNoStretch) {
            // The walk goes over the stretch again: what the reports leave to
            // do (a second read, a head written last) is done next.
            owner->SetPosition(std::min(owner->StoredPosition(), from));
            for (const TCredit& c : Credits)
                for (std::size_t i = 0; i < c.bytes.size(); ++i)
                    owner->SetMirrorByte(c.start + static_cast<std::int32_t>(i), c.bytes[i], c.command);
            WritesInDoubt.clear();
        }
        Credits.clear();
        return;
    }
    if (from == kNoStretch) return;  // nothing of the transfer was in doubt
    // None of the stretch counts, and from here on every block gets a proof
    // of its own.
    if (!writing)
        for (const TCredit& c : Credits)
            for (std::size_t i = 0; i < c.bytes.size(); ++i) owner->ForgetMirrorByte(c.start + static_cast<std::int32_t>(i));
    Repeats += static_cast<std::uint32_t>(Credits.size());
    Credits.clear();
    Careful = true;
    owner->SetPosition(std::min(owner->StoredPosition(), from));
}

std::string TQV6v2Internal::NextBlock(bool writing) {
    BlockStart = owner->GetPosition();
    const std::int32_t total = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
    BlockLength = std::clamp(total - BlockStart, 0, kBlockSize);
    if (writing && BlockLength > 0 && BlockLength < kBlockSize) {
        // The device writes whole blocks: the last one reaches back over
        // bytes that have a valid value to write.
        while (BlockLength < kBlockSize && BlockStart > 0 && (owner->GetActionMask(BlockStart - 1) & kMaskWritable)) {
            --BlockStart;
            ++BlockLength;
        }
        if (BlockLength < kBlockSize) {
            EndTransfer(true, TScriptState::Failed);
            return {};
        }
    }
    if (BlockLength < 1) return {};
    // The device takes 16-bit addresses: a block beyond them would wrap
    // round to address 0 and be credited to the wrong bytes.
    if (BlockStart + BlockLength > kAddressSpace) {
        EndTransfer(writing, TScriptState::Failed);
        return {};
    }
    bool writable = true;
    bool mustWrite = false;
    for (std::int32_t i = 0; i < BlockLength; ++i) {
        const int mask = owner->GetActionMask(BlockStart + i);
        if (mask & kMaskToWrite) mustWrite = true;
        if (writable && !(mask & kMaskWritable)) {
            // A byte read validly from the device without a value to write
            // would be overwritten.
            if ((mask & (kMaskReadOnce | kMaskMirrorValid)) == kMaskMirrorValid) {
                EndTransfer(writing, TScriptState::Failed);
                return {};
            }
            writable = false;
        }
    }
    // A read writes a block only when its first byte must be written, and
    // then only a whole block of valid bytes.
    const bool sendWrite = writing ? writable && mustWrite
                                   : writable && BlockLength == kBlockSize &&
                                         (owner->GetActionMask(BlockStart) & kMaskToWrite);
    std::vector<std::uint8_t> params = AddressParams(BlockStart);
    if (!sendWrite) return CommandFrame(kReadBlock8, params);
    for (std::int32_t i = 0; i < BlockLength; ++i) params.push_back(owner->GetShowingByte(BlockStart + i));
    return CommandFrame(kWriteBlock8, params);
}

void TQV6v2Internal::Transfer(std::uint32_t TheTime, bool writing) {
    const S transferring = GetState();
    const bool requested = writing ? owner->GetWriteRequest() : owner->GetReadRequest();

    // 1. The reply of this step counts for the request it answers. (Taken
    // before the controller hears of it: a step may run inside its handlers.)
    if (Answer) {
        const std::uint8_t command = FrameByte(Answer->frame, 0);
        if (command == kReadBlock8 || command == kWriteBlock8) Credit(writing);
        if (GetState() != transferring) return;
    }
    if (FenceAnswered()) {
        Asking = TAsking{};
        Prove(writing);
        if (GetState() != transferring) return;
    } else if (Answered()) {
        // A block answered; or a fence's reply went to an equal fence owed
        // from earlier, which took older requests off: a fence is chosen anew.
        Asking = TAsking{};
    }

    // The transfer's bound has passed.
    if (PhaseOver(TheTime)) {
        FailTransfer(writing);
        return;
    }

    // 2. Withdrawn: a block asked waits for its answer or its time-out, and
    // is not asked again.
    const bool blockAsked = !Asking.frame.empty() && !Asking.fence;
    if (!requested) {
        if (blockAsked && !TicksElapsed(Asking.last, kGen2Block.interval, TheTime)) return;
        EndTransfer(writing, TScriptState::Interrupted);
        return;
    }

    // 3. A stretch in doubt goes no further, not even for the block asked:
    // its proof comes now.
    if (!Asking.fence && StretchFrom != kNoStretch && Line_.Unsure()) {
        AskFence(TheTime, Line_.Fence(LastFence));
        return;
    }

    // 4. A request asked: asked again until answered, to its patience.
    if (!Asking.frame.empty()) {
        switch (Wait(TheTime, Asking.fence ? kGen2Ask : kGen2Block)) {
        case TWait::Waiting: return;
        case TWait::AskAgain: Ask(TheTime, Asking.frame, Asking.fence); return;
        case TWait::GiveUp: FailTransfer(writing); return;
        }
    }

    // 5. What an earlier transfer left, or what a proof in doubt may have
    // left, is proven answered or lost before the next block.
    if (OpenProof) {
        AskFence(TheTime, Line_.Fence(LastFence));
        return;
    }

    // 6. The next block; none left: the transfer ends once a proof covers
    // every block it asked.
    const std::string next = NextBlock(writing);
    if (GetState() != transferring) return;
    if (next.empty()) {
        if (StretchFrom != kNoStretch || !Credits.empty()) {
            AskFence(TheTime, Line_.Fence(LastFence));
            return;
        }
        EndTransfer(writing, TScriptState::Finished);
        return;
    }
    // Another owed request of its kind asks something else; or, once the
    // line has been in doubt, another block was asked since the last proof:
    // a fence first.
    if (Careful && Line_.WouldMix(next)) {
        AskFence(TheTime, Line_.Fence(LastFence));
        return;
    }
    if (!Line_.MaySend(next)) {
        AskFence(TheTime, Line_.FenceFor(next));
        return;
    }
    StretchFrom = std::min(StretchFrom, BlockStart);
    if (writing && FrameByte(next, 0) == kWriteBlock8) WritesInDoubt.emplace_back(BlockStart, BlockLength);
    Ask(TheTime, next);
}

TQV6v2::TQV6v2(TQVComponentKey key) : TQVMemoryComponent(key) { Engine = std::make_unique<TQV6v2Internal>(this); }

}  // namespace qv
