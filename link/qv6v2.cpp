#include "link/qv6v2.h"

#include <algorithm>
#include <cstdio>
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

constexpr std::int32_t kBlockSize = kGen2BlockSize;

constexpr const char* kResetFailed = "Zarizeni nelze vyresetovat.";

std::string CommandFrame(std::uint8_t command, const std::vector<std::uint8_t>& params = {}) {
    return BuildFrame(CommandPayload(command, params));
}

std::string ResetFrame() {
    const char payload[] = {static_cast<char>(kResetDevice), static_cast<char>(kResetGuard[0]),
                            static_cast<char>(kResetGuard[1])};
    return BuildFrame(std::string_view(payload, sizeof payload));
}

// A block's address as the reasons and the trace name it.
std::string BlockAddress(std::int32_t start) {
    char address[8];
    std::snprintf(address, sizeof address, "0x%04X", static_cast<unsigned>(start));
    return address;
}

std::vector<std::uint8_t> AddressParams(std::int32_t address) {
    return {static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>((address >> 8) & 0xFF)};
}

}  // namespace

TQV6v2Internal::TQV6v2Internal(TQV6v2* owner) : TQVStepEngine(owner, kStates), owner(owner), Walk_(*owner) {}

TQV6v2Internal::~TQV6v2Internal() = default;

void TQV6v2Internal::RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) {
    Asker_.Cut(Sender, Channel, kDirRecv);
}

void TQV6v2Internal::SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) {
    Asker_.Cut(Sender, Channel, kDirSend);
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
    if (Channel == nullptr && processed && !Data.empty()) {
        Asker_.Damaged();
        ++Met.damaged;
    }
    TQVStepEngine::DataPoll(Sender, Channel, TheTime, Data, processed);
}

void TQV6v2Internal::Send(std::string_view frame) {
    if (!owner->LinkOpen()) return;
    if (FrameByte(frame, 0) == kWriteBlock8) {
        // Each write a block gets counts against its rule.
        const std::vector<std::uint8_t> params = DecodeParams(frame);
        if (params.size() > 2) {
            const std::int32_t start = params[0] | (params[1] << 8);
            Confirm_.CountWrite(start, std::vector<std::uint8_t>(params.begin() + 2, params.end()));
        }
    }
    Asker_.Send(frame);
}

void TQV6v2Internal::Ask(std::uint32_t TheTime, std::string frame, bool fence, bool check) {
    const TGen2Asking::TAskStep step = Asker_.Ask(TheTime, std::move(frame), fence, check);
    if (step.fresh && Transferring()) Confirm_.CountAsked();
    if (step.send) Send(Asking.frame);
}

void TQV6v2Internal::AskFence(std::uint32_t TheTime, const TGen2Line::TFence& fence) {
    if (Asker_.FenceDue(TheTime, fence)) Ask(TheTime, CommandFrame(fence.command), true);
}

bool TQV6v2Internal::KeptBack(std::uint32_t TheTime, std::string_view frame) {
    // An owed request of its kind asks something else: a fence proves it
    // answered or lost first, unless its replies may still come by
    // themselves.
    if (Line_.MaySend(frame)) return false;
    if (!Asker_.RepliesDue(frame, false, Asker_.AnsweredLate())) AskFence(TheTime, Line_.FenceFor(frame));
    return true;
}

bool TQV6v2Internal::Transferring() const { return GetState() == S::ReadBlocks || GetState() == S::WriteBlocks; }

TGen2LineFacts TQV6v2Internal::LineFacts() const {
    return {Line_.Stray(), Line_.Strays(), Line_.Damage(), Line_.Unsure(), Line_.Lost()};
}

bool TQV6v2Internal::PhaseOver(std::uint32_t TheTime) const {
    return PhaseBound > 0 && TicksElapsed(PhaseStart, PhaseBound, TheTime);
}

void TQV6v2Internal::AskCheck(std::uint32_t TheTime, std::int32_t start, const std::vector<std::uint8_t>& bytes) {
    std::string check = CommandFrame(kReadBlock8, AddressParams(start));
    // A read of that block still owed would answer first, and its own reply
    // wait behind it: the fence proves alone.
    if (Line_.OwesFrame(check)) {
        if (!Asker_.RepliesDue(check, true, Asker_.AnsweredLate())) AskFence(TheTime, Line_.Fence(Asker_.LastFence()));
        return;
    }
    if (KeptBack(TheTime, check)) return;
    Confirm_.CheckAsked(bytes);
    Ask(TheTime, std::move(check), false, true);
}

const char* TQV6v2Internal::NoAnswerKey() const {
    // Frames came while the request waited, each damaged: the device answers,
    // and the line spoils what it says.
    return Asking.damaged ? kGen2DamagedKey : kGen2NoAnswerKey;
}

const char* TQV6v2Internal::TransferStallKey(std::uint32_t TheTime) const {
    const bool answering = !TicksElapsed(Asker_.LastAnswerTick(), kGen2Block.patience, TheTime);
    return Gen2StallKey(Met, Doubts, answering && !Asking.damaged ? kGen2UnconfirmedKey : NoAnswerKey());
}

void TQV6v2Internal::ReportFailure(const char* key, const std::string& address) {
    // One nobody took is shown by the engine itself, in words, not as its key.
    int severity = kSeverityError;
    owner->DoError(severity, key, address.empty() ? std::vector<std::string>{} : std::vector<std::string>{address});
    if (severity == 0 || !FailureText.empty()) return;
    FailureText = FormatMsg(owner->TranslateText(key, BuiltInText(Gen2ReasonText(key))), {address});
}

void TQV6v2Internal::TakeFrame(std::string_view frame) {
    // Every reply, in whatever state, goes through the line first: it
    // answers the request it answers, or none.
    Asker_.ClearReply();
    if (frame.empty()) return;
    std::optional<TGen2Reply> in = Asker_.Receive(frame, GetTickCount());
    if (!in) {
        ++Met.damaged;
        return;
    }
    // Confirming, the reply of a block asked once as a read that repeats
    // the last block's is passed over (the timing rules refuse a copy as it
    // is).
    if (!Asker_.Refuses(*in) && Transferring() && !Asking.frame.empty() && !Asking.fence && !Asking.check &&
        Asking.sends == 1 && FrameByte(Asking.frame, 0) == kReadBlock8 && Line_.OwesFrame(Asking.frame) &&
        Confirm_.PassOver(Asking.block, *in)) {
        // The device answered (that reply may have been the block's own):
        // the block's patience runs from here.
        Asker_.Answering();
        return;
    }
    TGen2Answer answer = Asker_.Take(*in);
    // A reply that answered nothing may be known for a copy that misleads
    // nothing (the check read's own reply behind the copy taken for it,
    // among them).
    if (answer.stray && (Confirm_.CheckReplyBehindCopy(*in) ||
                         (Transferring() && Confirm_.HarmlessCopy(*in, answer.refused, Asker_.SettledRead()))))
        Line_.Excuse();
    if (answer.request) Asker_.Accept(std::move(*in), std::move(answer.request), GetTickCount());
}

void TQV6v2Internal::RunState(std::uint32_t TheTime, std::string_view frame, bool& again) {
    TakeFrame(frame);
    switch (GetState()) {
    case S::ResetStart:
    case S::SendReset:
    case S::AwaitReset: RunReset(TheTime, again); break;
    case S::Idle: RunIdle(TheTime); break;
    case S::Connected: RunConnected(TheTime); break;
    case S::WriteStart:
    case S::WriteBlocks:
    case S::WriteEnd: RunTransfer(TheTime, true); break;
    case S::ReadStart:
    case S::ReadBlocks:
    case S::ReadEnd: RunTransfer(TheTime, false); break;
    default: RunConnection(TheTime, again); break;
    }
}

// ---- the reset that ends every connection

void TQV6v2Internal::RunReset(std::uint32_t TheTime, bool& again) {
    switch (GetState()) {
    case S::ResetStart:
        Asker_.Drop();
        PhaseBound = 0;
        // A connection that no Hello reply opened has nothing to end.
        SetState(std::exchange(SkipReset, false) ? S::Idle : S::SendReset);
        again = true;
        break;
    case S::SendReset:
        Ask(TheTime, ResetFrame());
        SetState(S::AwaitReset);
        break;
    default:
        if (Asker_.Answered()) {
            Asker_.Drop();
            owner->DoChangeMonitoring(true);
            SetState(S::Idle);
            break;
        }
        // Where the connection's replies came late, as long as they took.
        switch (Asker_.Wait(TheTime, {kGen2Reset.interval, kGen2Reset.sends, ResetBoundMs()}, PhaseOver(TheTime))) {
        case TWait::Waiting: break;
        case TWait::AskAgain: SetState(S::SendReset); break;
        case TWait::GiveUp:
            // A program that closes has no box left to say it in.
            if (FailureText.empty() && !owner->GetClosing())
                FailureText = owner->TranslateText("QVuni_CannotReset", kResetFailed);
            Asker_.Drop();
            SetState(S::Idle);
            break;
        }
        break;
    }
}

// ---- idle

void TQV6v2Internal::RunIdle(std::uint32_t TheTime) {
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
}

// ---- opening the connection

void TQV6v2Internal::RunConnection(std::uint32_t TheTime, bool& again) {
    if (GetState() == S::OpenConnection) {
        // Whatever an earlier connection left on the line is no request of
        // this one: its late replies answer nothing here.
        Line_.NewConnection(GetMicroTicks(), 2 * Gen2StallMs() * 1000u);
        Confirm_.NewConnection();
        Asker_.Drop();
        Asker_.NewConnection();
        Met = TGen2Met{};
        Opened = EverOpened = false;
        Version.reset();
        ParametersKnown = false;
        VersionRestarted = ParametersRestarted = ProofRestarted = false;
        ConnectionProven = false;
        ProofFrom = 0;
        Doubts.Clear();
        RefreshRate();
        SetState(S::SendHello);
        return;
    }
    TakeConnectReply();
    switch (GetState()) {
    case S::SendHello:
        if (!AnyRequest()) {
            Asker_.Drop();
            PhaseBound = 0;
            SetState(S::Idle);
        } else {
            Ask(TheTime, CommandFrame(kHello));
            SetState(S::AwaitHello);
        }
        break;
    case S::AwaitHello:
        if (Opened) {
            Asker_.Drop();
            SetState(S::AskVersion);
            again = true;
            break;
        }
        switch (Asker_.Wait(TheTime, kGen2Hello, PhaseOver(TheTime))) {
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
        break;
    case S::AskVersion:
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
    case S::AwaitVersion: AwaitConnecting(TheTime, Version.has_value(), S::AskParameters, again); break;
    case S::AskParameters:
        if (!AnyRequest()) {
            SetState(S::ResetStart);
        } else if (ParametersKnown) {
            Asker_.Drop();
            SetState(S::ProveConnection);
            again = true;
        } else {
            AskConnecting(TheTime, kGetParameters);
            SetState(S::AwaitParameters);
        }
        break;
    case S::AwaitParameters: AwaitConnecting(TheTime, ParametersKnown, S::ProveConnection, again); break;
    case S::ProveConnection: ProveConnection(TheTime, again); break;
    case S::ReportConnected:
        PhaseBound = 0;
        if (Version) owner->SetDevice(Version->id, Version->version);
        SetState(S::Connected);
        owner->DoScriptNotifyConnect(TConnState::Connected);
        Stamp = TheTime;
        break;
    default: break;
    }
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
    case kGetVersion: Version = DecodeVersionReply(Reply.frame); break;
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
    Asker_.Drop();
    SetState(S::SendHello);
    again = true;
}

void TQV6v2Internal::AwaitConnecting(std::uint32_t TheTime, bool known, S next, bool& again) {
    if (known) {
        Asker_.Drop();
        SetState(next);
        again = true;
        return;
    }
    if (ConnectionEnds(TheTime)) return;
    bool& restarted = GetState() == S::AwaitVersion ? VersionRestarted : ParametersRestarted;
    if (!restarted) {
        if (Asker_.Wait(TheTime, kGen2Connect, PhaseOver(TheTime)) == TWait::Waiting) return;
        restarted = true;
        StartOver(again);
        return;
    }
    // Asked again after a session opened anew: to a fence's patience.
    switch (Asker_.Wait(TheTime, kGen2Ask, PhaseOver(TheTime))) {
    case TWait::Waiting: break;
    case TWait::AskAgain: AskConnecting(TheTime, FrameByte(Asking.frame, 0)); break;
    case TWait::GiveUp: GiveUpConnection(true); break;
    }
}

bool TQV6v2Internal::ConnectionEnds(std::uint32_t TheTime) {
    // Withdrawn: the device is reset. Past its bound: it fails.
    if (!AnyRequest()) {
        SetState(S::ResetStart);
        return true;
    }
    if (!PhaseOver(TheTime)) return false;
    GiveUpConnection(true);
    return true;
}

void TQV6v2Internal::ProveConnection(std::uint32_t TheTime, bool& again) {
    // The connection's replies count once a request sent after them is
    // answered (a fence, or a Hello that opened the session anew), with the
    // line sure meanwhile: nothing the connection asked is on the line any
    // more, and no reply was taken for another's.
    if (ConnectionEnds(TheTime)) return;
    if (ConnectionProven) {
        const bool stray = Line_.Stray();
        // A damaged frame was a reply lost: it leaves the line in step, and
        // the connection's replies of one kind all say the same.
        if (!Line_.Strays()) {
            Asker_.Drop();
            Line_.Proved();
            Doubts.Clear();
            SetState(S::ReportConnected);
            again = true;
            return;
        }
        // The reply taken for the proof may have been another's: proven
        // again, unless no proof ever holds.
        Line_.Proved();
        ConnectionProven = false;
        ProofFrom = Line_.NextSeq();
        Asker_.Drop();
        if (stray) ++Met.copies;
        if (Doubts.Add(stray)) {
            GiveUpConnection(true);
            return;
        }
    }
    if (!Asking.frame.empty() && Asker_.FenceOvertaken()) Asker_.Drop();
    if (Asking.frame.empty()) {
        // A fence after one whose proof was in doubt waits a fence's
        // interval: what is still under way comes meanwhile.
        if (Doubts.count > 0 && !TicksElapsed(Asker_.LastFenceSent(), kGen2Ask.interval, TheTime)) return;
        AskFence(TheTime, Line_.Fence(Asker_.LastFence()));
        return;
    }
    // No reply to the fence yet (a reply to an equal fence owed from earlier
    // proves nothing; its own comes after it): asked again; unanswered, the
    // connection starts over once from Hello, then it ends.
    switch (Asker_.Wait(TheTime, ProofRestarted ? kGen2Ask : kGen2Connect, PhaseOver(TheTime))) {
    case TWait::Waiting: break;
    case TWait::AskAgain: Ask(TheTime, Asking.frame, true); break;
    case TWait::GiveUp:
        if (ProofRestarted) {
            GiveUpConnection(true);
        } else {
            ProofRestarted = true;
            StartOver(again);
        }
        break;
    }
}

void TQV6v2Internal::GiveUpConnection(bool opened) {
    // The reason, then the failure notice; nothing starts again by itself,
    // so an unattended run ends here too. The controller sees the
    // connection end (resetting, then idle) as at any withdrawal.
    ReportFailure(StallKey());
    owner->DoScriptNotifyConnect(TConnState::Idle);
    owner->EndReadRequest();
    owner->EndWriteRequest();
    owner->StopRequests(true);
    SkipReset = !opened;
    SetState(S::ResetStart);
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

// ---- connected: a write before a read; no monitoring

void TQV6v2Internal::RunConnected(std::uint32_t TheTime) {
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
}

// ---- the transfers

void TQV6v2Internal::RunTransfer(std::uint32_t TheTime, bool writing) {
    switch (GetState()) {
    case S::WriteStart:
    case S::ReadStart:
        if (!(writing ? owner->GetWriteRequest() : owner->GetReadRequest())) {
            if (writing)
                owner->DoScriptNotifyWrite(TScriptState::Interrupted);
            else
                owner->DoScriptNotifyRead(TScriptState::Interrupted);
            SetState(writing ? S::WriteEnd : S::ReadEnd);
        } else {
            StartTransfer(writing);
            SetState(writing ? S::WriteBlocks : S::ReadBlocks);
        }
        break;
    case S::WriteEnd:
        owner->EndWriteRequest();
        SetState(S::Connected);
        owner->DoScriptNotifyWrite(TScriptState::Idle);
        break;
    case S::ReadEnd:
        owner->EndReadRequest();
        SetState(S::Connected);
        owner->DoScriptNotifyRead(TScriptState::Idle);
        break;
    default: Blocks(TheTime, writing); break;
    }
}

void TQV6v2Internal::StartTransfer(bool writing) {
    Walk_.Start(writing);
    Asker_.Drop();
    Asker_.ClearSettle();
    Doubts.Clear();
    Met = TGen2Met{};
    // What an earlier transfer left on the line is proven answered or lost
    // before the first block.
    Confirm_.Start(writing, !Line_.Quiet(), PhaseStart);
    TransferFrom = Line_.NextSeq();
    WritesInDoubt.clear();
    owner->ClearProgress();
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
        if (!writing && !Confirm_.Confirming())
            for (const TGen2Credit& c : Confirm_.Credits()) Walk_.Forget(c.start, static_cast<std::int32_t>(c.bytes.size()));
        for (const auto& [start, length] : WritesInDoubt) Walk_.Forget(start, length);
    }
    WritesInDoubt.clear();
    Confirm_.End();
    Asker_.Drop();
    PhaseBound = 0;
    if (result == TScriptState::Finished) Walk_.ShowFinished();
    if (writing) {
        owner->DoScriptNotifyWrite(result);
        SetState(S::WriteEnd);
    } else {
        owner->DoScriptNotifyRead(result);
        SetState(S::ReadEnd);
    }
}

void TQV6v2Internal::FailTransfer(bool writing, const char* key, const std::string& address) {
    // The reason before the result, as the other engines report it.
    ReportFailure(key, address);
    EndTransfer(writing, TScriptState::Failed);
}

void TQV6v2Internal::FailRefused(bool writing, std::int32_t start) {
    // Written, acknowledged and read back as the same other bytes time and
    // again: the device does not keep what it is written there (a memory it
    // cannot write). Writing on would only wear the cell. Readings back that
    // differ from each other do not confirm the data.
    const char* key = Confirm_.RefusedKey(start);
    const std::string address = BlockAddress(start);
    owner->DoDebug(1, key == kGen2NotKeptKey
                          ? BuiltInText(U"Zařízení neuchovává data zapsaná do bloku ") + address
                          : BuiltInText(U"Čtení bloku ") + address + BuiltInText(U" nepotvrzují zapsaná data"));
    FailTransfer(writing, key, address);
}

void TQV6v2Internal::Credit(std::uint32_t TheTime, bool writing) {
    const std::uint8_t command = FrameByte(Answer->frame, 0);
    const std::vector<std::uint8_t> asked = DecodeParams(Answer->frame);
    if (asked.size() < 2 || (command != kReadBlock8 && command != kWriteBlock8)) return;
    // The reply belongs to the request it answers, and so to its address.
    const std::int32_t start = asked[0] | (asked[1] << 8);
    const bool current = Asker_.Answered();
    const std::int32_t total = Walk_.Total();
    // The late reply of an earlier transfer's request counts for its block
    // where this transfer has it; one past this transfer's length tells
    // nothing of it.
    if (Answer->seq < TransferFrom && start >= total) return;
    TGen2Credit credit =
        command == kWriteBlock8
            ? Confirm_.Written(start, std::vector<std::uint8_t>(asked.begin() + 2, asked.end()))
            : Confirm_.Read(start, Reply, current ? BlockLength : std::clamp(total - start, 0, kBlockSize),
                            Line_.MayStillCome(ReplyTo(kReadBlock8), GetMicroTicks()), GetTickCount());
    const auto n = static_cast<std::int32_t>(credit.bytes.size());
    if (!Confirm_.Confirming()) {
        if (!writing) {
            // A read hands its bytes on at once: the controller learns the
            // configuration's length from them. A proof in doubt takes them
            // back.
            Walk_.Hand(credit);
        } else if (current) {
            // A write's bytes wait for their proof; meanwhile the write goes
            // on past them.
            Walk_.Acknowledged(credit.start + n);
        }
        if (current) {
            Walk_.ShowProgress(writing ? Walk_.Position() : BlockStart + n);
            Confirm_.Progressed(TheTime);
        }
    }
    Confirm_.Take(std::move(credit));
}

void TQV6v2Internal::Prove(std::uint32_t TheTime, bool writing) {
    // Check reads no longer owed are answered or lost.
    Asker_.ForgetAnsweredChecks();
    const TGen2LineFacts line = LineFacts();
    Line_.Proved();
    const std::uint8_t fenceReply = Answer ? ReplyTo(FrameByte(Answer->frame, 0)) : 0;
    const TGen2Verdict verdict = Confirm_.Prove(line, fenceReply, TheTime);
    if (verdict.fail) {
        FailTransfer(writing, verdict.fail);
        return;
    }
    for (const TGen2Confirmed& done : verdict.confirmed) {
        Walk_.Report(done);
        std::erase_if(WritesInDoubt, [&](const auto& x) { return x.first == done.start; });
    }
    if (!verdict.confirmed.empty()) Walk_.ShowConfirmed();
    if (verdict.refusedAt >= 0) {
        FailRefused(writing, verdict.refusedAt);
        return;
    }
    if (verdict.cleanSure && writing) {
        // The walk goes over the stretch again: what the reports leave to
        // do (a second read, a head written last) is done next.
        Walk_.Back(verdict.from);
        for (const TGen2Credit& c : verdict.credits) Walk_.Hand(c);
        WritesInDoubt.clear();
    } else if (verdict.cleanDoubt) {
        // None of the stretch counts: a read's bytes are taken back, and the
        // walk goes back to where it began. A block written in it is read
        // back before it is written again: its writing may have been done.
        if (!writing)
            for (const TGen2Credit& c : verdict.credits) Walk_.Forget(c.start, static_cast<std::int32_t>(c.bytes.size()));
        Walk_.Back(verdict.from);
        // From here on the transfer shows the bytes confirmed.
        Walk_.ShowConfirmed();
    }
}

TGen2Walked TQV6v2Internal::WalkNext(bool writing) {
    TGen2Walked next = Walk_.Next();
    BlockStart = next.start;
    BlockLength = next.length;
    // A block the device cannot take ends the transfer with its reason.
    if (next.kind == TGen2Walked::TKind::Ended) FailTransfer(writing, next.fail, BlockAddress(next.start));
    return next;
}

std::string TQV6v2Internal::NextBlock(bool writing) {
    const TGen2Walked next = WalkNext(writing);
    if (next.kind != TGen2Walked::TKind::Block) return {};
    std::vector<std::uint8_t> params = AddressParams(BlockStart);
    if (!next.write) return CommandFrame(kReadBlock8, params);
    params.insert(params.end(), next.bytes.begin(), next.bytes.end());
    return CommandFrame(kWriteBlock8, params);
}

void TQV6v2Internal::NextConfirming(std::uint32_t TheTime, bool writing) {
    if (Confirm_.NeedsPlan()) {
        // New blocks from the walk, past the blocks it has handed over.
        const auto walk = [&] {
            const TGen2Walked next = WalkNext(writing);
            if (next.kind == TGen2Walked::TKind::Block) Walk_.Past(next.start, next.length);
            return next;
        };
        if (!Confirm_.PlanStretch(walk, Walk_.Total(), GetTickCount())) return;
        if (Confirm_.PlanEmpty()) {
            // Nothing left to ask, and every block confirmed (a read's past
            // its length are not asked).
            if (Confirm_.AllConfirmed(Walk_.Total())) EndTransfer(writing, TScriptState::Finished);
            return;
        }
    }
    if (const TGen2Work* w = Confirm_.NextPlanned()) {
        std::vector<std::uint8_t> params = AddressParams(w->start);
        const bool write = w->mustWrite;
        if (write) {
            if (!Confirm_.MayWrite(w->start, w->wrote)) {
                FailTransfer(writing, Confirm_.WritesKey(w->start, NoAnswerKey()));
                return;
            }
            params.insert(params.end(), w->wrote.begin(), w->wrote.end());
        }
        std::string frame = CommandFrame(write ? kWriteBlock8 : kReadBlock8, params);
        if (KeptBack(TheTime, frame)) return;
        BlockStart = w->start;
        BlockLength = w->length;
        if (write) WritesInDoubt.emplace_back(w->start, w->length);
        Confirm_.Asked(write);
        Ask(TheTime, std::move(frame));
        return;
    }
    // The stretch asked its blocks: a block known for sure, then the fence.
    if (!Confirm_.CheckPending()) {
        if (const TGen2Known* known = Confirm_.CheckBlock()) {
            AskCheck(TheTime, known->start, known->bytes);
            return;
        }
    }
    AskFence(TheTime, Line_.Fence(Asker_.LastFence()));
}

void TQV6v2Internal::Blocks(std::uint32_t TheTime, bool writing) {
    const S transferring = GetState();
    const bool requested = writing ? owner->GetWriteRequest() : owner->GetReadRequest();

    // 1. The reply of this step counts for the request it answers. (Taken
    // before the controller hears of it: a step may run inside its handlers.)
    // (A reply to a check read, or to a repeat of one answered already,
    // tells of no block of the stretch.)
    const bool checkReply = Answer && Asker_.TakeCheckReply(Answer->seq);
    if (Answer && !(Asking.check && Asker_.Answered()) && !checkReply) {
        const std::uint8_t command = FrameByte(Answer->frame, 0);
        if (command == kReadBlock8 || command == kWriteBlock8) Credit(TheTime, writing);
        if (GetState() != transferring) return;
    }
    if (Asker_.FenceAnswered()) {
        const std::string fence = Asking.frame;
        Asker_.FenceAnsweredAt(TheTime);
        Prove(TheTime, writing);
        if (GetState() != transferring) return;
        if (Confirm_.Confirming()) Asker_.SettleOn(fence, TheTime);
    } else if (Asker_.CheckAnswered()) {
        Confirm_.CheckAnswered(Asking.block, Reply, GetTickCount());
        Asker_.Drop();
    } else if (Asker_.Answered() && ((!Asking.fence && !Asking.check) || Asker_.FenceOvertaken())) {
        // A block answered, or a fence's reply went to an equal fence owed
        // from earlier and another fence now proves; the replies to its
        // repeats are waited for.
        Asker_.BlockAnsweredAt(TheTime);
    }

    // The transfer's bound has passed, or no new block came for longer than
    // late replies explain.
    if (PhaseOver(TheTime) || Confirm_.Stalled(TheTime)) {
        FailTransfer(writing, TransferStallKey(TheTime));
        return;
    }

    // 2. Withdrawn: a block asked waits for its answer or its time-out, and
    // is not asked again.
    const bool blockAsked = !Asking.frame.empty() && !Asking.fence && !Asking.check;
    if (!requested) {
        if (blockAsked && !TicksElapsed(Asking.last, kGen2Block.interval, TheTime)) return;
        EndTransfer(writing, TScriptState::Interrupted);
        return;
    }

    // 3. A stretch in doubt goes no further, not even for the block asked:
    // its proof comes now.
    if (!Asking.fence && !Asking.check && Confirm_.StretchOpen() && Confirm_.InDoubt(LineFacts())) {
        AskFence(TheTime, Line_.Fence(Asker_.LastFence()));
        return;
    }

    // 4. A request asked: asked again until answered, to its patience. A
    // block is written no more often than its rule allows.
    if (!Asking.frame.empty()) {
        // A block whose reply was passed over as a copy may be asked once
        // more: that reply may have been its own.
        TGen2AskRule rule = Asking.fence ? kGen2Ask : kGen2Block;
        if (!Asking.fence && !Asking.check && Confirm_.PassedOver() >= 0 && Confirm_.PassedOver() == Asking.block)
            ++rule.sends;
        switch (Asker_.Wait(TheTime, rule, PhaseOver(TheTime))) {
        case TWait::Waiting: return;
        case TWait::AskAgain:
            ++Met.unanswered;
            if (FrameByte(Asking.frame, 0) == kWriteBlock8 && !Confirm_.MayWrite(Asking.block, Asking.written)) {
                FailTransfer(writing, Confirm_.WritesKey(Asking.block, NoAnswerKey()));
                return;
            }
            Ask(TheTime, Asking.frame, Asking.fence, Asking.check);
            return;
        case TWait::GiveUp: FailTransfer(writing, NoAnswerKey()); return;
        }
    }

    // A proof, or a block asked more than once, ends with the replies it
    // brought in: those to its repeats, and a copy right behind the last,
    // which then answers nothing asked since and misleads nothing (after a
    // proof), or shows for a copy of that block's reply.
    if (Asker_.Settling(TheTime)) return;

    // 5. What an earlier transfer left is proven answered or lost before the
    // first block; after a proof in doubt, a fence's interval later.
    if (Confirm_.OpenProof()) {
        if (Doubts.count > 0 && !TicksElapsed(Asker_.LastFenceSent(), kGen2Ask.interval, TheTime)) return;
        AskFence(TheTime, Line_.Fence(Asker_.LastFence()));
        return;
    }

    // 6. Confirming: the blocks of the stretch, its check read and its fence.
    if (Confirm_.Confirming()) {
        NextConfirming(TheTime, writing);
        return;
    }

    // The next block; none left: the transfer ends once a proof covers every
    // block it asked.
    const std::string next = NextBlock(writing);
    if (GetState() != transferring) return;
    // A copy of a fence's reply can stand in for its own and prove too soon,
    // with block replies still to come. So before its fence a stretch reads
    // a block whose bytes are known: replies out of step give it another
    // block's. Its last block, at the end of a transfer (read again, or read
    // back as written).
    if (next.empty()) {
        if (Confirm_.StretchOpen()) {
            const TGen2Credit* last = Confirm_.LastCredit();
            if (!Confirm_.Checked() && !Confirm_.InDoubt(LineFacts()) && last) {
                AskCheck(TheTime, last->start, last->bytes);
                return;
            }
            AskFence(TheTime, Line_.Fence(Asker_.LastFence()));
            return;
        }
        EndTransfer(writing, TScriptState::Finished);
        return;
    }
    if (KeptBack(TheTime, next)) return;
    if (FrameByte(next, 0) == kWriteBlock8) {
        const std::vector<std::uint8_t> params = DecodeParams(next);
        if (!Confirm_.MayWrite(BlockStart, std::vector<std::uint8_t>(params.begin() + 2, params.end()))) {
            FailTransfer(writing, Confirm_.WritesKey(BlockStart, NoAnswerKey()));
            return;
        }
        WritesInDoubt.emplace_back(BlockStart, BlockLength);
    }
    Confirm_.AskedClean(BlockStart);
    Ask(TheTime, next);
}

TQV6v2::TQV6v2(TQVComponentKey key) : TQVMemoryComponent(key) { Engine = std::make_unique<TQV6v2Internal>(this); }

}  // namespace qv
