#include "link/qv6v2.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/text_source.h"
#include "core/ticks.h"
#include "link/frame.h"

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

void TQV6v2Internal::Send(std::uint32_t TheTime, std::string_view frame) {
    if (!owner->LinkOpen()) return;
    SendRaw(frame);
    Line_.Sent(frame, TheTime);
}

void TQV6v2Internal::Ask(std::uint32_t TheTime, std::string frame, bool fence) {
    // The same request again continues its step; another one starts one.
    if (Asking.frame != frame || Asking.fence != fence) {
        Asking = TAsking{};
        Asking.first = TheTime;
    }
    Asking.frame = std::move(frame);
    Asking.fence = fence;
    Asking.last = TheTime;
    ++Asking.sends;
    Send(TheTime, Asking.frame);
}

TQV6v2Internal::TWait TQV6v2Internal::Wait(std::uint32_t TheTime, const TGen2AskRule& rule) const {
    if (TicksElapsed(Asking.first, rule.patience, TheTime)) return TWait::GiveUp;
    if (PhaseBound > 0 && TicksElapsed(PhaseStart, PhaseBound, TheTime)) return TWait::GiveUp;
    if (TicksElapsed(Asking.last, rule.interval, TheTime) && Asking.sends < rule.sends) return TWait::AskAgain;
    return TWait::Waiting;
}

bool TQV6v2Internal::Answered() const { return Answer && !Asking.frame.empty() && Answer->frame == Asking.frame; }

void TQV6v2Internal::RunState(std::uint32_t TheTime, std::string_view frame, bool& again) {
    // Every reply, in whatever state, goes through the line first: it
    // answers the request it answers, or none.
    Reply.clear();
    Answer.reset();
    std::uint8_t stray = 0;
    if (!frame.empty() && TGen2Line::ReplyFits(frame)) {
        TGen2Answer answer = Line_.Take(frame, TheTime);
        if (answer.request) {
            Reply.assign(frame);
            Answer = std::move(answer.request);
        } else {
            stray = FrameByte(frame, 0);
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
        if (Answered()) {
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
            SetState(S::OpenConnection);
            owner->DoScriptNotifyConnect(TConnState::Connecting);
        }
        break;
    // ---- opening the connection
    case S::OpenConnection:
        Asking = TAsking{};
        PhaseStart = TheTime;
        PhaseBound = Gen2ConnectBoundMs();
        RefreshRate();
        SetState(S::SendHello);
        break;
    case S::SendHello:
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
        if (Answered()) {
            Asking = TAsking{};
            SetState(S::AskVersion);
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
                    GiveUpConnection(false);
                }
                break;
            }
        }
        break;
    case S::AskVersion:
        if (!AnyRequest()) {
            SetState(S::ResetStart);
        } else {
            Ask(TheTime, CommandFrame(kGetVersion));
            SetState(S::AwaitVersion);
        }
        break;
    case S::AwaitVersion:
        if (Answered()) {
            Asking = TAsking{};
            const TDeviceVersion device = DecodeVersionReply(Reply);
            owner->SetDevice(device.id, device.version);
            SetState(AnyRequest() ? S::AskParameters : S::ResetStart);
        } else {
            AwaitConnecting(TheTime, S::AskVersion, again);
        }
        break;
    case S::AskParameters:
        if (!AnyRequest()) {
            SetState(S::ResetStart);
        } else {
            Ask(TheTime, CommandFrame(kGetParameters));
            SetState(S::AwaitParameters);
        }
        break;
    case S::AwaitParameters:
        if (Answered()) {
            Asking = TAsking{};
            SetState(S::ReportConnected);
        } else {
            AwaitConnecting(TheTime, S::AskParameters, again);
        }
        break;
    case S::ReportConnected:
        PhaseBound = 0;
        SetState(S::Connected);
        owner->DoScriptNotifyConnect(TConnState::Connected);
        Stamp = TheTime;
        break;
    // ---- connected: a write before a read; no monitoring
    case S::Connected:
        if (owner->GetJobsHeld() && AnyRequest()) {
            // The controller has not yet settled what the device may get.
        } else if (owner->GetWriteRequest()) {
            SetState(S::WriteStart);
            owner->DoScriptNotifyWrite(TScriptState::Started);
        } else if (owner->GetReadRequest()) {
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
            StartTransfer(TheTime, true);
            SetState(S::WriteBlocks);
        }
        break;
    case S::WriteBlocks:
        Transfer(TheTime, true, stray);
        break;
    case S::WriteEnd:
        owner->EndWriteRequest();
        SetState(S::Connected);
        owner->DoScriptNotifyWrite(TScriptState::Idle);
        break;
    // ---- reading
    case S::ReadStart:
        if (owner->GetReadRequest()) {
            StartTransfer(TheTime, false);
            SetState(S::ReadBlocks);
        } else {
            owner->DoScriptNotifyRead(TScriptState::Interrupted);
            SetState(S::ReadEnd);
        }
        break;
    case S::ReadBlocks:
        Transfer(TheTime, false, stray);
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
    if (const std::uint32_t rate = owner->GetLineRate()) {
        Line_.SetRate(rate);
        return;
    }
    VOrvTopDistributor* top = owner->Node()->GetTopDistributor();
    const TLineRate rate = LineRateOf(top ? top->GetComHandler() : nullptr);
    Line_.SetRate(rate.bitsPerSecond, rate.bitsPerByte);
}

void TQV6v2Internal::AwaitConnecting(std::uint32_t TheTime, S askState, bool& again) {
    switch (Wait(TheTime, kGen2Ask)) {
    case TWait::Waiting: break;
    case TWait::AskAgain:
        // The same request again: whichever of them a reply answers, it
        // answers the same question.
        SetState(askState);
        again = true;
        break;
    case TWait::GiveUp:
        if (AnyRequest())
            GiveUpConnection(true);
        else
            SetState(S::ResetStart);
        break;
    }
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

void TQV6v2Internal::StartTransfer(std::uint32_t TheTime, bool writing) {
    owner->SetPosition(0);
    Asking = TAsking{};
    LastWritten.reset();
    Doubts.clear();
    Unwritten = 0;
    RefreshRate();
    // Every block may be asked twice (the read check, a write's read-back).
    const std::int32_t length = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
    const auto blocks = static_cast<std::uint32_t>(std::max(length, 0) + kBlockSize - 1) / kBlockSize;
    PhaseStart = TheTime;
    PhaseBound = Gen2TransferBoundMs(2 * blocks);
}

void TQV6v2Internal::EndTransfer(bool writing, TScriptState result) {
    // A request still owed stays on the line: its reply may yet come.
    Asking = TAsking{};
    PhaseBound = 0;
    LastWritten.reset();
    Doubts.clear();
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

void TQV6v2Internal::TakeBlockReply(bool writing) {
    const std::uint8_t command = FrameByte(Answer->frame, 0);
    const std::vector<std::uint8_t> asked = DecodeParams(Answer->frame);
    if (asked.size() < 2 || (command != kReadBlock8 && command != kWriteBlock8)) return;
    // The reply belongs to the request it answers, and so to its address.
    const std::int32_t address = asked[0] | (asked[1] << 8);
    if (command == kWriteBlock8) {
        TDoubt written{address, std::vector<std::uint8_t>(asked.begin() + 2, asked.end())};
        for (std::size_t i = 0; i < written.bytes.size(); ++i)
            owner->SetMirrorByte(address + static_cast<std::int32_t>(i), written.bytes[i], 1);
        LastWritten = std::move(written);
        return;
    }
    const std::vector<std::uint8_t> bytes = DecodeParams(Reply);
    const std::int32_t total = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
    const bool current = Answered();
    const std::int32_t length = current ? BlockLength : std::clamp(total - address, 0, kBlockSize);
    const auto n = std::min(static_cast<std::int32_t>(bytes.size()), length);
    for (std::int32_t i = 0; i < n; ++i) owner->SetMirrorByte(address + i, bytes[i], 0);
    if (current) {
        const std::int32_t done = (writing ? owner->StoredPosition() : BlockStart) + n;
        owner->SetProgress(total > 0 ? done * 100 / total : 50);
    }
    // A block in doubt read back: written as sent, or to be written again.
    const auto doubt = std::find_if(Doubts.begin(), Doubts.end(), [&](const TDoubt& d) { return d.start == address; });
    if (doubt == Doubts.end()) return;
    const bool same =
        bytes.size() >= doubt->bytes.size() && std::equal(doubt->bytes.begin(), doubt->bytes.end(), bytes.begin());
    Doubts.erase(doubt);
    if (same) return;
    ++Unwritten;
    if (address < owner->StoredPosition()) owner->SetPosition(address);
}

void TQV6v2Internal::TakeStray(std::uint8_t code, bool writing) {
    // A write acknowledgement that answers nothing: the one taken for the
    // block written last may have been it, doubled. That block is read back
    // before the write finishes.
    if (!writing || code != ReplyTo(kWriteBlock8) || !LastWritten) return;
    const std::int32_t start = LastWritten->start;
    if (std::none_of(Doubts.begin(), Doubts.end(), [&](const TDoubt& d) { return d.start == start; }))
        Doubts.push_back(*LastWritten);
}

std::string TQV6v2Internal::NextBlock(bool writing) {
    if (writing && !Doubts.empty()) {
        BlockStart = Doubts.front().start;
        BlockLength = kBlockSize;
        return CommandFrame(kReadBlock8, AddressParams(BlockStart));
    }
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

void TQV6v2Internal::Transfer(std::uint32_t TheTime, bool writing, std::uint8_t stray) {
    const S transferring = GetState();
    const bool requested = writing ? owner->GetWriteRequest() : owner->GetReadRequest();

    // 1. The reply of this step counts for the request it answers. (Taken
    // before the controller hears of it: a step may run inside its handlers.)
    const bool answered = Answered();
    if (Answer) TakeBlockReply(writing);
    if (GetState() != transferring) return;
    if (stray) TakeStray(stray, writing);
    if (Unwritten > static_cast<std::int32_t>(kGen2BlockRepeats)) {
        FailTransfer(writing);
        return;
    }
    if (answered && !Asking.fence) Asking = TAsking{};

    // 2. Withdrawn: a block asked waits for its answer or its time-out, and
    // is not asked again.
    const bool blockAsked = !Asking.frame.empty() && !Asking.fence;
    if (!requested) {
        if (blockAsked && !TicksElapsed(Asking.last, kGen2Block.interval, TheTime)) return;
        EndTransfer(writing, TScriptState::Interrupted);
        return;
    }

    // 3. The block asked: asked again until answered, to its patience.
    if (blockAsked) {
        switch (Wait(TheTime, kGen2Block)) {
        case TWait::Waiting: return;
        case TWait::AskAgain: Ask(TheTime, Asking.frame); return;
        case TWait::GiveUp: FailTransfer(writing); return;
        }
    }

    // 4. The next request: a block, or a block in doubt read back.
    const std::string next = NextBlock(writing);
    if (GetState() != transferring) return;
    if (next.empty()) {
        EndTransfer(writing, TScriptState::Finished);
        return;
    }
    // 5. A fence asked: the next request goes once its reply proves every
    // request that kept it back answered or lost.
    if (Asking.fence) {
        if (answered) {
            const bool proven = Asking.proves && Asking.fenceFor == next;
            Asking = TAsking{};
            if (proven) {
                Ask(TheTime, next);
                return;
            }
        } else {
            switch (Wait(TheTime, kGen2Ask)) {
            case TWait::Waiting: return;
            case TWait::AskAgain: Ask(TheTime, Asking.frame, true); return;
            case TWait::GiveUp: FailTransfer(writing); return;
            }
        }
    }
    // Another request of its kind is owed that asks something else: a fence
    // first.
    if (!Line_.MaySend(next)) {
        const TGen2Line::TFence fence = Line_.FenceFor(next);
        Ask(TheTime, CommandFrame(fence.command), true);
        Asking.fenceFor = next;
        Asking.proves = fence.proves;
        return;
    }
    Ask(TheTime, next);
}

TQV6v2::TQV6v2(TQVComponentKey key) : TQVMemoryComponent(key) { Engine = std::make_unique<TQV6v2Internal>(this); }

}  // namespace qv
