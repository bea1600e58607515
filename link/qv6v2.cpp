#include "link/qv6v2.h"

#include <algorithm>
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

constexpr std::uint32_t kResetTimeout = 300;
constexpr std::uint32_t kReplyTimeout = 500;
constexpr std::int32_t kBlockSize = 8;
constexpr std::int32_t kAddressSpace = 0x10000;
constexpr std::int32_t kResetAttempts = 4;
constexpr std::int32_t kHelloAttempts = 10;

// Exact lengths of the block replies: a read answers 8 bytes as 16 digits.
constexpr std::size_t kReadReplyLength = 1 + 2 * kBlockSize + 2;
constexpr std::size_t kWriteReplyLength = 3;
constexpr std::size_t kVersionReplyLength = 13;

constexpr const char* kResetFailed = "Zarizeni nelze vyresetovat.";
// A block unanswered after its repetitions, or a line that does not come
// clean: the device does not answer.
constexpr const char* kNoAnswerKey = "QVuni_DeviceDead";
constexpr std::u32string_view kNoAnswerText = U"Zařízení přestalo komunikovat. Ověřte propojení a napájení.";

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

void TQV6v2Internal::RunState(std::uint32_t TheTime, std::string_view frame, bool& again) {
    // A GetParameters reply, in whatever state, is one a clean line waits for.
    if (ResyncsOwed > 0 && IsReply(frame, kGetParameters)) --ResyncsOwed;
    switch (GetState()) {
    // ---- the reset that ends every connection
    case S::ResetStart:
        Retries = kResetAttempts;
        SetState(S::SendReset);
        again = true;
        break;
    case S::SendReset: {
        const char payload[] = {static_cast<char>(kResetDevice), static_cast<char>(kResetGuard[0]),
                                static_cast<char>(kResetGuard[1])};
        Ask(TheTime, S::AwaitReset, [&] { SendFrame(std::string_view(payload, sizeof payload)); });
        break;
    }
    case S::AwaitReset:
        if (IsReply(frame, kResetDevice)) {
            // The device answers in order: nothing asked before is owed now.
            ResyncsOwed = 0;
            LineUnsure = false;
            owner->DoChangeMonitoring(true);
            SetState(S::Idle);
        } else if (Elapsed(kResetTimeout, TheTime)) {
            AskAgainOrGiveUp(TheTime, AskFrom(S::SendReset), [&] {
                if (FailureText.empty()) FailureText = owner->TranslateText("QVuni_CannotReset", kResetFailed);
                SetState(S::Idle);
            });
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
        SetState(S::SendHello);
        Retries = kHelloAttempts;
        break;
    case S::SendHello:
        if (!AnyRequest()) {
            SetState(S::Idle);
        } else {
            Ask(TheTime, S::AwaitHello, [&] { SendCommand(kHello, {}); });
        }
        break;
    case S::AwaitHello:
        if (IsReply(frame, kHello)) {
            ResyncsOwed = 0;
            LineUnsure = false;
            SetState(S::AskVersion);
            Retries = 4;
        } else if (Elapsed(kReplyTimeout, TheTime)) {
            // Hello is repeated until the requests are withdrawn: after every
            // eleventh time-out the attempt is reported failed, and goes on.
            AskAgainOrGiveUp(TheTime, AskFrom(S::SendHello), [&] {
                owner->DoScriptNotifyConnect(TConnState::Idle);
                Retries = kHelloAttempts;
                SetState(S::SendHello);
            });
            again = true;
        }
        break;
    case S::AskVersion:
        if (!AnyRequest()) {
            SetState(S::ResetStart);
        } else {
            Ask(TheTime, S::AwaitVersion, [&] { SendCommand(kGetVersion, {}); });
        }
        break;
    case S::AwaitVersion:
        if (IsReply(frame, kGetVersion, kVersionReplyLength)) {
            const TDeviceVersion device = DecodeVersionReply(frame);
            owner->SetDevice(device.id, device.version);
            if (!AnyRequest()) {
                SetState(S::ResetStart);
            } else {
                SetState(S::AskParameters);
                Retries = 4;
            }
        } else if (Elapsed(kReplyTimeout, TheTime)) {
            // The connection starts again from Hello.
            SetState(S::OpenConnection);
            again = true;
        }
        break;
    case S::AskParameters:
        if (!AnyRequest()) {
            SetState(S::ResetStart);
        } else {
            Ask(TheTime, S::AwaitParameters, [&] { SendCommand(kGetParameters, {}); });
        }
        break;
    case S::AwaitParameters:
        if (IsReply(frame, kGetParameters)) {
            SetState(S::ReportConnected);
            Retries = 4;
        } else if (Elapsed(kReplyTimeout, TheTime)) {
            // The connection starts again from Hello.
            SetState(S::OpenConnection);
            again = true;
        }
        break;
    case S::ReportConnected:
        PreviousReply.clear();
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
            SetState(S::WriteBlocks);
            owner->SetPosition(0);
            // A block left over from an earlier transfer is not this one's
            // (the line it may have left unsure is made clean first).
            BlockState = 0;
            Resyncing = false;
        }
        break;
    case S::WriteBlocks:
        Transfer(TheTime, frame, true);
        break;
    case S::WriteEnd:
        owner->EndWriteRequest();
        SetState(S::Connected);
        owner->DoScriptNotifyWrite(TScriptState::Idle);
        break;
    // ---- reading
    case S::ReadStart:
        if (owner->GetReadRequest()) {
            SetState(S::ReadBlocks);
            owner->SetPosition(0);
            BlockState = 0;
            Resyncing = false;
        } else {
            owner->DoScriptNotifyRead(TScriptState::Interrupted);
            SetState(S::ReadEnd);
        }
        break;
    case S::ReadBlocks:
        Transfer(TheTime, frame, false);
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

void TQV6v2Internal::EndTransfer(bool writing, TScriptState result) {
    Resyncing = false;
    if (writing) {
        owner->DoScriptNotifyWrite(result);
        SetState(S::WriteEnd);
    } else {
        owner->DoScriptNotifyRead(result);
        SetState(S::ReadEnd);
    }
}

void TQV6v2Internal::FailTransfer(bool writing, const std::string& key, std::u32string_view text) {
    // The reason before the result, as the other engines report it; one
    // nobody took is shown by the engine itself, in words, not as its key.
    int severity = kSeverityError;
    owner->DoError(severity, key);
    if (severity != 0 && FailureText.empty()) FailureText = owner->TranslateText(key, BuiltInText(text));
    EndTransfer(writing, TScriptState::Failed);
}

void TQV6v2Internal::StartResync(std::uint32_t TheTime) {
    SendCommand(kGetParameters, {});
    ++ResyncsOwed;
    Resyncing = true;
    ResyncStamp = TheTime;
}

void TQV6v2Internal::AskBlockAgain(std::uint32_t TheTime, bool writing, bool repetition) {
    // What the block's request got may still come: the line is made clean
    // before the block is asked again.
    LineUnsure = true;
    if (repetition && ++BlockRetries > static_cast<std::int32_t>(kGen2BlockRepeats)) {
        FailTransfer(writing, kNoAnswerKey, kNoAnswerText);
        return;
    }
    BlockState = 2;
    StartResync(TheTime);
}

void TQV6v2Internal::TakeBlockReply(std::uint32_t TheTime, std::string_view frame, bool writing) {
    const std::uint8_t code = FrameByte(frame, 0);
    if (code == ReplyTo(kWriteBlock8) && BlockCommand == kWriteBlock8 && frame.size() == kWriteReplyLength) {
        for (std::int32_t i = 0; i < BlockLength; ++i)
            owner->SetMirrorByte(BlockStart + i, owner->GetShowingByte(BlockStart + i), 1);
        PreviousReply.clear();
    } else if (code == ReplyTo(kReadBlock8) && BlockCommand == kReadBlock8 && frame.size() == kReadReplyLength) {
        if (frame == PreviousReply && BlockStart != PreviousStart) {
            // The reply to the block before, doubled, would shift every
            // block after it by one: the block is asked again on a clean
            // line, which the reply then comes from. A repetition it is not.
            AskBlockAgain(TheTime, writing, false);
            return;
        }
        const std::vector<std::uint8_t> bytes = DecodeParams(frame);
        const auto n = std::min(static_cast<std::int32_t>(bytes.size()), BlockLength);
        for (std::int32_t i = 0; i < n; ++i) owner->SetMirrorByte(BlockStart + i, bytes[i], 0);
        const std::int32_t total = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
        const std::int32_t done = (writing ? owner->StoredPosition() : BlockStart) + n;
        owner->SetProgress(total > 0 ? done * 100 / total : 50);
        PreviousReply.assign(frame);
        PreviousStart = BlockStart;
    } else {
        return;  // not the answer to this block's request
    }
    BlockState = 0;
}

void TQV6v2Internal::Transfer(std::uint32_t TheTime, std::string_view frame, bool writing) {
    const bool requested = writing ? owner->GetWriteRequest() : owner->GetReadRequest();
    const S transferring = GetState();

    // 0. Making the line clean: every frame until the GetParameters replies
    // are in answers an earlier request and is dropped.
    if (Resyncing) {
        if (ResyncsOwed > 0) {
            if (!requested) {
                EndTransfer(writing, TScriptState::Interrupted);
            } else if (TicksElapsed(ResyncStamp, kGen2ResyncTimeout, TheTime)) {
                FailTransfer(writing, kNoAnswerKey, kNoAnswerText);
            }
            return;
        }
        Resyncing = false;
        LineUnsure = false;
        // The first reply on a clean line is its request's.
        PreviousReply.clear();
        frame = {};
    }

    // 1. The reply to the pending block.
    if (!frame.empty() && requested && BlockState == 1) {
        TakeBlockReply(TheTime, frame, writing);
        if (GetState() != transferring || Resyncing) return;
    }

    // 2. A block without reply is asked again, at most kGen2BlockRepeats times;
    // a withdrawn request is not, and its reply may still come.
    if (BlockState == 1 && TicksElapsed(BlockStamp, kGen2BlockTimeout, TheTime)) {
        if (requested) {
            AskBlockAgain(TheTime, writing);
        } else {
            LineUnsure = true;
            EndTransfer(writing, TScriptState::Interrupted);
        }
        return;
    }

    // 3. The next block.
    if (requested && BlockState == 0) {
        BlockStart = owner->GetPosition();
        BlockLength = std::clamp((writing ? owner->GetLengthWriting() : owner->GetLengthReading()) - BlockStart, 0, kBlockSize);
        if (writing && BlockLength > 0 && BlockLength < kBlockSize) {
            // The device writes whole blocks: the last one reaches back over
            // bytes that have a valid value to write.
            while (BlockLength < kBlockSize && BlockStart > 0 &&
                   (owner->GetActionMask(BlockStart - 1) & kMaskWritable)) {
                --BlockStart;
                ++BlockLength;
            }
            if (BlockLength < kBlockSize) {
                EndTransfer(true, TScriptState::Failed);
                return;
            }
        }
        // The device takes 16-bit addresses: a block beyond them would wrap
        // round to address 0 and be credited to the wrong bytes.
        if (BlockLength > 0 && BlockStart + BlockLength > kAddressSpace) {
            EndTransfer(writing, TScriptState::Failed);
            return;
        }
    }

    // 4. Send it.
    if (BlockState == 1) return;
    if (BlockLength < 1 || !requested) {
        // 5. Nothing left to send.
        EndTransfer(writing, requested ? TScriptState::Finished : TScriptState::Interrupted);
        return;
    }
    // A transfer after one that ended on a time-out starts on a clean line.
    if (LineUnsure) {
        StartResync(TheTime);
        return;
    }
    if (BlockState == 0) BlockRetries = 0;
    BlockState = 1;
    BlockStamp = TheTime;
    std::vector<std::uint8_t> params = {static_cast<std::uint8_t>(BlockStart & 0xFF),
                                        static_cast<std::uint8_t>((BlockStart >> 8) & 0xFF)};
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
                return;
            }
            writable = false;
        }
    }
    // A read writes a block only when its first byte must be written, and
    // then only a whole block of valid bytes.
    const bool sendWrite = writing ? writable && mustWrite
                                   : writable && BlockLength == kBlockSize &&
                                         (owner->GetActionMask(BlockStart) & kMaskToWrite);
    if (sendWrite) {
        for (std::int32_t i = 0; i < BlockLength; ++i) params.push_back(owner->GetShowingByte(BlockStart + i));
        BlockCommand = kWriteBlock8;
    } else {
        BlockCommand = kReadBlock8;
    }
    SendCommand(BlockCommand, params);
}

TQV6v2::TQV6v2(TQVComponentKey key) : TQVMemoryComponent(key) { Engine = std::make_unique<TQV6v2Internal>(this); }

}  // namespace qv
