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

// How a block's bytes are reported to the controller.
constexpr int kReportRead = 0;
constexpr int kReportWritten = 1;
constexpr int kReportConfirmed = 2;  // written, and read back equal

constexpr std::int32_t kBlockSize = 8;
// No block asked since the last proof.
constexpr std::int32_t kNoStretch = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kAddressSpace = 0x10000;

constexpr const char* kResetFailed = "Zarizeni nelze vyresetovat.";
// A request unanswered to its patience: the device does not answer.
constexpr const char* kNoAnswerKey = "QVuni_DeviceDead";
constexpr std::u32string_view kNoAnswerText = U"Zařízení přestalo komunikovat. Ověřte propojení a napájení.";
// Proofs that never hold because replies come twice.
constexpr const char* kRepliesTwiceKey = "QVuni_RepliesTwice";
constexpr std::u32string_view kRepliesTwiceText =
    U"Odpovědi zařízení přicházejí dvakrát. Ověřte propojení a převodník, přes který je zařízení připojeno.";

std::string CommandFrame(std::uint8_t command, const std::vector<std::uint8_t>& params = {}) {
    return BuildFrame(CommandPayload(command, params));
}

std::string ResetFrame() {
    const char payload[] = {static_cast<char>(kResetDevice), static_cast<char>(kResetGuard[0]),
                            static_cast<char>(kResetGuard[1])};
    return BuildFrame(std::string_view(payload, sizeof payload));
}

// How soon a request may go again while an equal one is owed.
std::uint32_t IntervalOf(std::string_view frame) {
    switch (FrameByte(frame, 0)) {
    case kReadBlock8:
    case kWriteBlock8: return kGen2Block.interval;
    case kResetDevice: return kGen2Reset.interval;
    default: return kGen2Ask.interval;
    }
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

void TQV6v2Internal::Ask(std::uint32_t TheTime, std::string frame, bool fence, bool check) {
    // The same request again continues its step; another one starts one.
    const bool fresh = Asking.frame != frame || Asking.fence != fence || Asking.check != check;
    if (fresh) {
        Asking = TAsking{};
        Asking.first = TheTime;
        Asking.firstSeq = Line_.NextSeq();
    }
    Asking.frame = std::move(frame);
    Asking.fence = fence;
    Asking.check = check;
    Asking.last = TheTime;
    ++Asking.sends;
    // A request equal to one still owed asks the same: its reply answers
    // this one too, and it is not sent again sooner than its interval. (A
    // proof counts only by a reply to its own send: a fence or a check read
    // waits, and goes when its rule asks it again.) What is not sent now is
    // asked again after its interval, each send then counted.
    if (fresh && ((!fence && !check && Line_.OwesFrame(Asking.frame)) ||
                  Line_.OwesFrameWithin(Asking.frame, GetMicroTicks(), IntervalOf(Asking.frame) * 1000u))) {
        Asking.sends = 0;
        return;
    }
    Send(TheTime, Asking.frame);
}

void TQV6v2Internal::AskFence(std::uint32_t TheTime, const TGen2Line::TFence& fence) {
    // Every fence kind owed: a fence of the kind owed latest takes older
    // requests off when answered, and proves nothing yet; one goes no
    // sooner than a fence's interval after the last, while the owed ones'
    // replies may still free a kind.
    if (!fence.proves && !TicksElapsed(LastFenceSent, kGen2Ask.interval, TheTime)) return;
    LastFence = fence.command;
    LastFenceSent = TheTime;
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

bool TQV6v2Internal::FenceOvertaken() const {
    // The reply of this step went to an equal fence owed from earlier, which
    // took the requests before it off the line. Where another kind is free
    // now, a fence of it proves at once; else the fence asked waits for its
    // own reply, which comes after it: a new one of its kind would only
    // stand in line behind it.
    return Asking.fence && Answered() && !FenceAnswered() && Line_.Fence(LastFence).proves;
}

bool TQV6v2Internal::CheckAnswered() const {
    // As a fence: only a reply to one of its own sends.
    return Asking.check && Answered() && Answer->seq >= Asking.firstSeq;
}

bool TQV6v2Internal::Holds(std::string_view frame, const std::vector<std::uint8_t>& bytes) {
    if (FrameByte(frame, 0) != ReplyTo(kReadBlock8)) return false;
    const std::vector<std::uint8_t> held = DecodeParams(frame);
    return held.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin());
}

bool TQV6v2Internal::CheckHolds() const { return Holds(Reply, CheckExpect); }

bool TQV6v2Internal::ReplyRepeatsTheBlock() const {
    if (Stretch.credits.empty()) return false;
    const TCredit& last = Stretch.credits.back();
    return last.command == kReportRead && Holds(Reply, last.bytes);
}

void TQV6v2Internal::AskCheck(std::uint32_t TheTime, std::int32_t start, const std::vector<std::uint8_t>& bytes) {
    std::string check = CommandFrame(kReadBlock8, AddressParams(start));
    // A read of that block still owed would answer first, and its own reply
    // wait behind it: the fence proves alone.
    if (Line_.OwesFrame(check)) {
        AskFence(TheTime, Line_.Fence(LastFence));
        return;
    }
    if (!Line_.MaySend(check)) {
        AskFence(TheTime, Line_.FenceFor(check));
        return;
    }
    CheckExpect = bytes;
    Stretch.checkBytes = bytes;
    Ask(TheTime, std::move(check), false, true);
}

const TQV6v2Internal::TKnown* TQV6v2Internal::CheckBlock() const {
    // Its bytes differ from what the block confirmed is expected to hold
    // (its reading so far, the bytes written): a copy of its reply taken for
    // the next stretch's block then disagrees. Where every known block holds
    // those bytes, the stretch goes without one.
    const std::vector<std::uint8_t>* expected = Check.write ? &Check.wrote : Check.reading ? &*Check.reading : nullptr;
    for (const TKnown& k : Known) {
        if (k.start < 0) continue;
        const std::int32_t end = k.start + static_cast<std::int32_t>(k.bytes.size());
        if (end > Check.start && k.start < Check.start + Check.length) continue;
        if (!expected || k.bytes != *expected) return &k;
    }
    return nullptr;
}

void TQV6v2Internal::Know(std::int32_t start, const std::vector<std::uint8_t>& bytes) {
    // The newest known block is read in the next stretches; a known one it
    // overlaps (a last block written reaching back) is known no more.
    const std::int32_t end = start + static_cast<std::int32_t>(bytes.size());
    for (TKnown& k : Known)
        if (k.start >= 0 && k.start < end && start < k.start + static_cast<std::int32_t>(k.bytes.size())) k = TKnown{};
    std::rotate(Known.rbegin(), Known.rbegin() + 1, Known.rend());
    Known[0] = TKnown{start, bytes};
}

const char* TQV6v2Internal::FailureKey() const {
    // Proofs in doubt, each for a reply more than asked (one that answered
    // nothing, or a block read as another's bytes): the replies come twice,
    // and the device itself is not to blame.
    return Doubts > 0 && DoubtsAllStray ? kRepliesTwiceKey : kNoAnswerKey;
}

void TQV6v2Internal::ReportFailure(const char* key) {
    // One nobody took is shown by the engine itself, in words, not as its key.
    int severity = kSeverityError;
    owner->DoError(severity, key);
    if (severity == 0 || !FailureText.empty()) return;
    const std::u32string_view builtIn = std::string_view(key) == kRepliesTwiceKey ? kRepliesTwiceText : kNoAnswerText;
    FailureText = owner->TranslateText(key, BuiltInText(builtIn));
}

bool TQV6v2Internal::Doubt(bool stray) {
    ++Doubts;
    DoubtsAllStray = DoubtsAllStray && stray;
    return Doubts >= kGen2DoubtsInARow && DoubtsAllStray;
}

void TQV6v2Internal::TakeFrame(std::string_view frame) {
    // Every reply, in whatever state, goes through the line first: it
    // answers the request it answers, or none.
    Reply.clear();
    Answer.reset();
    if (frame.empty()) return;
    if (!TGen2Line::ReplyFits(frame)) {
        Line_.Damaged();
        return;
    }
    TGen2Answer answer = Line_.Take(frame, GetMicroTicks());
    if (answer.stray && Stretch.checkAwaited && Holds(frame, CheckExpect)) {
        // The check read's own reply, behind the copy taken for it.
        Stretch.checkAwaited = false;
        Stretch.checked = true;
        Line_.Excuse();
    } else if (answer.stray && HarmlessCopy(frame)) {
        Line_.Excuse();
    }
    if (!answer.request) return;
    Reply.assign(frame);
    Answer = std::move(answer.request);
}

bool TQV6v2Internal::HarmlessCopy(std::string_view frame) const {
    // Confirming, a stretch asks one block, however often: a reply more of
    // its kind with the bytes already taken for it (any acknowledgement, for
    // a block written, which its reading back checks) misleads nothing,
    // whichever request it came for; nor does a reply with the bytes of a
    // block known for sure (a late repeat's, or its copy).
    const S state = GetState();
    if (state != S::ReadBlocks && state != S::WriteBlocks) return false;
    const std::uint8_t code = FrameByte(frame, 0);
    if (ProvenFenceReply != 0 && code == ProvenFenceReply) return true;
    if (!Confirm || Check.start < 0) return false;
    for (const TCredit& c : Stretch.credits) {
        if (c.start != Check.start) continue;
        if (c.command == kReportWritten && code == ReplyTo(kWriteBlock8)) return true;
        if (c.command == kReportRead && Holds(frame, c.bytes)) return true;
    }
    return std::any_of(Known.begin(), Known.end(),
                       [&](const TKnown& k) { return k.start >= 0 && Holds(frame, k.bytes); });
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
    default:
        if (Answered()) {
            Asking = TAsking{};
            owner->DoChangeMonitoring(true);
            SetState(S::Idle);
            break;
        }
        switch (Wait(TheTime, kGen2Reset)) {
        case TWait::Waiting: break;
        case TWait::AskAgain: SetState(S::SendReset); break;
        case TWait::GiveUp:
            // A program that closes has no box left to say it in.
            if (FailureText.empty() && !owner->GetClosing())
                FailureText = owner->TranslateText("QVuni_CannotReset", kResetFailed);
            Asking = TAsking{};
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
        Line_.NewConnection();
        Asking = TAsking{};
        Opened = EverOpened = false;
        Version.reset();
        ParametersKnown = false;
        VersionRestarted = ParametersRestarted = ProofRestarted = false;
        ConnectionProven = false;
        ProofFrom = 0;
        Doubts = 0;
        DoubtsAllStray = true;
        RefreshRate();
        SetState(S::SendHello);
        return;
    }
    TakeConnectReply();
    switch (GetState()) {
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
        if (Opened) {
            Asking = TAsking{};
            SetState(S::AskVersion);
            again = true;
            break;
        }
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
            Asking = TAsking{};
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
    if (ConnectionEnds(TheTime)) return;
    bool& restarted = GetState() == S::AwaitVersion ? VersionRestarted : ParametersRestarted;
    if (!restarted) {
        if (Wait(TheTime, kGen2Connect) == TWait::Waiting) return;
        restarted = true;
        StartOver(again);
        return;
    }
    // Asked again after a session opened anew: to a fence's patience.
    switch (Wait(TheTime, kGen2Ask)) {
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
        if (!Line_.Unsure()) {
            Asking = TAsking{};
            Line_.Proved();
            Doubts = 0;
            DoubtsAllStray = true;
            SetState(S::ReportConnected);
            again = true;
            return;
        }
        // The reply taken for the proof may have been another's: proven
        // again, unless no proof ever holds.
        Line_.Proved();
        ConnectionProven = false;
        ProofFrom = Line_.NextSeq();
        Asking = TAsking{};
        if (Doubt(stray)) {
            GiveUpConnection(true);
            return;
        }
    }
    if (!Asking.frame.empty() && FenceOvertaken()) Asking = TAsking{};
    if (Asking.frame.empty()) {
        // A fence after one whose proof was in doubt waits a fence's
        // interval: what is still under way comes meanwhile.
        if (Doubts > 0 && !TicksElapsed(LastFenceSent, kGen2Ask.interval, TheTime)) return;
        AskFence(TheTime, Line_.Fence(LastFence));
        return;
    }
    // No reply to the fence yet (a reply to an equal fence owed from earlier
    // proves nothing; its own comes after it): asked again; unanswered, the
    // connection starts over once from Hello, then it ends.
    switch (Wait(TheTime, ProofRestarted ? kGen2Ask : kGen2Connect)) {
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
    ReportFailure(FailureKey());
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
    owner->SetPosition(0);
    Asking = TAsking{};
    Stretch = TStretch{};
    Check = TCheck{};
    Known = {};
    PrevCheck.reset();
    ProvenFenceReply = 0;
    Confirm = false;
    Repeats = 0;
    Doubts = 0;
    DoubtsAllStray = true;
    // What an earlier transfer left on the line is proven answered or lost
    // before the first block.
    OpenProof = !Line_.Quiet();
    WritesInDoubt.clear();
    RefreshRate();
    LastProgress = PhaseStart;
    // Every block may be asked twice (the read check, a write's head).
    const std::int32_t length = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
    const auto blocks = static_cast<std::uint32_t>(std::max(length, 0) + kBlockSize - 1) / kBlockSize;
    PhaseBound = TransferBound = Gen2TransferBoundMs(Gen2TransferRequests(blocks));
}

bool TQV6v2Internal::StretchOpen() const { return Stretch.from != kNoStretch || !Stretch.credits.empty(); }

bool TQV6v2Internal::InDoubt() const {
    // A reply that answered nothing or a damaged frame: a reply may have
    // been taken for another's. A block read twice with other bytes: one was
    // another's. A request proven lost: a copy may have filled its place
    // unseen; once every block is confirmed by a second exchange, such a
    // copy shows there, and a stretch of one question asked again loses
    // nothing by a lost repeat.
    return Line_.Unsure() || (!Confirm && Line_.Lost()) || Stretch.disagree;
}

void TQV6v2Internal::ShowProgress(bool writing, std::int32_t done) {
    const std::int32_t total = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
    owner->SetProgress(total > 0 ? std::clamp(done, 0, total) * 100 / total : 50);
}

void TQV6v2Internal::EndTransfer(bool writing, TScriptState result) {
    // A request still owed stays on the line: its reply may yet come. A
    // transfer that did not finish leaves none of its unproven bytes behind:
    // a read's are taken back, and where a write sent a block the device's
    // bytes are unknown.
    if (result != TScriptState::Finished) {
        if (!writing && !Confirm)
            for (const TCredit& c : Stretch.credits)
                for (std::size_t i = 0; i < c.bytes.size(); ++i)
                    owner->ForgetMirrorByte(c.start + static_cast<std::int32_t>(i));
        for (const auto& [start, length] : WritesInDoubt)
            for (std::int32_t a = start; a < start + length; ++a) owner->ForgetMirrorByte(a);
    }
    WritesInDoubt.clear();
    Stretch = TStretch{};
    Check = TCheck{};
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

void TQV6v2Internal::FailTransfer(bool writing, const char* key) {
    // The reason before the result, as the other engines report it.
    ReportFailure(key);
    EndTransfer(writing, TScriptState::Failed);
}

void TQV6v2Internal::Credit(std::uint32_t TheTime, bool writing) {
    const std::uint8_t command = FrameByte(Answer->frame, 0);
    const std::vector<std::uint8_t> asked = DecodeParams(Answer->frame);
    if (asked.size() < 2 || (command != kReadBlock8 && command != kWriteBlock8)) return;
    // The reply belongs to the request it answers, and so to its address.
    TCredit credit{asked[0] | (asked[1] << 8), {}, kReportRead};
    const bool current = Answered();
    const std::int32_t total = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
    if (command == kWriteBlock8) {
        credit.bytes.assign(asked.begin() + 2, asked.end());
        credit.command = kReportWritten;
    } else {
        const std::vector<std::uint8_t> bytes = DecodeParams(Reply);
        const std::int32_t length = current ? BlockLength : std::clamp(total - credit.start, 0, kBlockSize);
        credit.bytes.assign(bytes.begin(), bytes.begin() + std::min(static_cast<std::int32_t>(bytes.size()), length));
        // One block read twice since the last proof with other bytes: one
        // of the readings was another block's.
        for (const TCredit& c : Stretch.credits)
            if (c.start == credit.start && c.command == kReportRead && c.bytes != credit.bytes) Stretch.disagree = true;
    }
    const auto n = static_cast<std::int32_t>(credit.bytes.size());
    Stretch.from = std::min(Stretch.from, credit.start);
    if (!Confirm) {
        if (!writing) {
            // A read hands its bytes on at once: the controller learns the
            // configuration's length from them. A proof in doubt takes them
            // back.
            for (std::int32_t i = 0; i < n; ++i) owner->SetMirrorByte(credit.start + i, credit.bytes[i], credit.command);
        } else if (current && credit.start + n > owner->StoredPosition()) {
            // A write's bytes wait for their proof; meanwhile the write goes
            // on past them.
            owner->SetPosition(credit.start + n);
        }
        if (current) {
            ShowProgress(writing, writing ? owner->StoredPosition() : BlockStart + n);
            Progressed(TheTime);
        }
    }
    Stretch.credits.push_back(std::move(credit));
}

void TQV6v2Internal::Prove(std::uint32_t TheTime, bool writing) {
    // The credits count when the line was sure since the last proof. Where
    // it was not, the reply taken for one of them may have been another's:
    // none counts, and from here on every block is confirmed.
    // A reply that answered nothing, and a block read as another's bytes
    // (a check read's, or a second reading's): a reply more than asked.
    // A check read whose own reply never came after a copy took its place
    // proves nothing.
    if (Stretch.checkAwaited) Stretch.disagree = true;
    const bool stray = Line_.Stray() || Stretch.disagree;
    const bool open = StretchOpen();
    const bool sure = !Line_.Unsure() && !(open && InDoubt());
    Line_.Proved();
    // A block read with its known bytes showed the replies in step before
    // this fence: a second reply to the fence, later, misleads nothing.
    ProvenFenceReply = sure && Stretch.checked && Answer ? ReplyTo(FrameByte(Answer->frame, 0)) : 0;
    if (sure) {
        Doubts = 0;
        DoubtsAllStray = true;
    } else if (Doubt(stray)) {
        FailTransfer(writing, kRepliesTwiceKey);
        return;
    }
    // What an earlier transfer left is proven answered or lost.
    if (sure) OpenProof = false;
    if (!open) return;
    if (Confirm) {
        ProveCheck(TheTime, sure);
        Stretch = TStretch{};
        return;
    }
    const std::int32_t from = Stretch.from;
    if (sure) {
        if (writing) {
            // The walk goes over the stretch again: what the reports leave to
            // do (a second read, a head written last) is done next.
            owner->SetPosition(std::min(owner->StoredPosition(), from));
            for (const TCredit& c : Stretch.credits)
                for (std::size_t i = 0; i < c.bytes.size(); ++i)
                    owner->SetMirrorByte(c.start + static_cast<std::int32_t>(i), c.bytes[i], c.command);
            WritesInDoubt.clear();
        }
        // The last block proven is known for sure from here on.
        if (!Stretch.credits.empty()) Know(Stretch.credits.back().start, Stretch.credits.back().bytes);
        Progressed(TheTime);
        Stretch = TStretch{};
        return;
    }
    if (!writing)
        for (const TCredit& c : Stretch.credits)
            for (std::size_t i = 0; i < c.bytes.size(); ++i) owner->ForgetMirrorByte(c.start + static_cast<std::int32_t>(i));
    Repeats += static_cast<std::uint32_t>(Stretch.credits.size());
    Confirm = true;
    owner->SetPosition(std::min(owner->StoredPosition(), from));
    Stretch = TStretch{};
}

void TQV6v2Internal::ProveCheck(std::uint32_t TheTime, bool sure) {
    // The check read of the stretch before: a copy of its reply, taken for
    // this stretch's block with the block's own reply lost, holds its bytes.
    // A reading with those bytes tells nothing.
    const std::optional<std::vector<std::uint8_t>> before = std::exchange(PrevCheck, Stretch.checkBytes);
    // The stretch's last answer for the block being confirmed.
    const TCredit* got = nullptr;
    for (const TCredit& c : Stretch.credits)
        if (c.start == Check.start) got = &c;
    if (!sure || !got) return;
    if (got->command == kReportWritten) {
        // Written: its reading back comes next.
        if (!Check.written) Progressed(TheTime);
        Check.written = true;
        return;
    }
    if (before && got->bytes == *before) return;
    if (Check.write) {
        if (Check.written && got->bytes == Check.wrote) {
            Confirmed(TheTime, kReportConfirmed);
        } else {
            // The device holds something else: written again.
            Check.written = false;
            ++Repeats;
        }
        return;
    }
    if (Check.reading && *Check.reading == got->bytes) {
        Confirmed(TheTime, kReportRead);
        return;
    }
    // A first reading is a step on; one that differs from the last is not.
    if (Check.reading)
        ++Repeats;
    else
        Progressed(TheTime);
    Check.reading = got->bytes;
}

void TQV6v2Internal::Confirmed(std::uint32_t TheTime, int command) {
    const TCheck done = std::exchange(Check, TCheck{});
    const std::vector<std::uint8_t>& bytes = command == kReportConfirmed ? done.wrote : *done.reading;
    // The walk goes on past the block before the controller hears of it: it
    // may move the walk itself (a head written last).
    const std::int32_t end = done.start + static_cast<std::int32_t>(bytes.size());
    if (owner->StoredPosition() < end) owner->SetPosition(end);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::int32_t a = done.start + static_cast<std::int32_t>(i);
        owner->SetMirrorByte(a, bytes[i], command);
        // Two readings agreed: the controller's read check counts both.
        if (command == kReportRead) owner->SetMirrorByte(a, bytes[i], command);
    }
    std::erase_if(WritesInDoubt, [&](const auto& w) { return w.first == done.start; });
    Know(done.start, bytes);
    const bool writing = GetState() == S::WriteBlocks;
    ShowProgress(writing, end);
    Progressed(TheTime);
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
    std::vector<std::uint8_t> bytes;
    if (sendWrite)
        for (std::int32_t i = 0; i < BlockLength; ++i) bytes.push_back(owner->GetShowingByte(BlockStart + i));
    if (Confirm) {
        // The block confirmed now: a new one starts its check afresh.
        if (Check.start != BlockStart || Check.length != BlockLength || Check.write != sendWrite) {
            Check = TCheck{};
            Check.start = BlockStart;
            Check.length = BlockLength;
            Check.write = sendWrite;
        }
        if (sendWrite && Check.written) return CommandFrame(kReadBlock8, params);
        if (sendWrite) Check.wrote = bytes;
    }
    if (!sendWrite) return CommandFrame(kReadBlock8, params);
    params.insert(params.end(), bytes.begin(), bytes.end());
    return CommandFrame(kWriteBlock8, params);
}

void TQV6v2Internal::Blocks(std::uint32_t TheTime, bool writing) {
    const S transferring = GetState();
    const bool requested = writing ? owner->GetWriteRequest() : owner->GetReadRequest();

    // 1. The reply of this step counts for the request it answers. (Taken
    // before the controller hears of it: a step may run inside its handlers.)
    if (Answer && !(Asking.check && Answered())) {
        const std::uint8_t command = FrameByte(Answer->frame, 0);
        if (command == kReadBlock8 || command == kWriteBlock8) Credit(TheTime, writing);
        if (GetState() != transferring) return;
    }
    if (FenceAnswered()) {
        Asking = TAsking{};
        Prove(TheTime, writing);
        if (GetState() != transferring) return;
    } else if (CheckAnswered()) {
        // A block known for sure read back as something else: the replies
        // are out of step, and the stretch is in doubt. Unless what came is
        // the stretch's block again (a copy of its reply, right behind it):
        // then the check's own reply is still to come.
        if (CheckHolds())
            Stretch.checked = true;
        else if (ReplyRepeatsTheBlock())
            Stretch.checkAwaited = true;
        else
            Stretch.disagree = true;
        Asking = TAsking{};
    } else if (Answered() && ((!Asking.fence && !Asking.check) || FenceOvertaken())) {
        // A block answered, or a fence's reply went to an equal fence owed
        // from earlier and another fence now proves.
        Asking = TAsking{};
    }

    // The transfer's bound has passed, or no new block came for longer than
    // late replies explain.
    if (PhaseOver(TheTime) || TicksElapsed(LastProgress, Gen2StallMs(), TheTime)) {
        FailTransfer(writing, FailureKey());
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
    if (!Asking.fence && !Asking.check && StretchOpen() && InDoubt()) {
        AskFence(TheTime, Line_.Fence(LastFence));
        return;
    }

    // 4. A request asked: asked again until answered, to its patience.
    if (!Asking.frame.empty()) {
        switch (Wait(TheTime, Asking.fence ? kGen2Ask : kGen2Block)) {
        case TWait::Waiting: return;
        case TWait::AskAgain: Ask(TheTime, Asking.frame, Asking.fence, Asking.check); return;
        case TWait::GiveUp: FailTransfer(writing, kNoAnswerKey); return;
        }
    }

    // 5. What an earlier transfer left is proven answered or lost before the
    // first block; after a proof in doubt, a fence's interval later.
    if (OpenProof) {
        if (Doubts > 0 && !TicksElapsed(LastFenceSent, kGen2Ask.interval, TheTime)) return;
        AskFence(TheTime, Line_.Fence(LastFence));
        return;
    }

    // 6. The next block; none left: the transfer ends once a proof covers
    // every block it asked.
    const std::string next = NextBlock(writing);
    if (GetState() != transferring) return;
    // A copy of a fence's reply can stand in for its own and prove too soon,
    // with block replies still to come. So before its fence a stretch reads
    // a block whose bytes are known: replies out of step give it another
    // block's. Its last block, at the end of a transfer (read again, or read
    // back as written); confirming, a block known for sure.
    if (next.empty()) {
        if (StretchOpen()) {
            if (!Confirm && !Stretch.checked && !InDoubt() && !Stretch.credits.empty()) {
                AskCheck(TheTime, Stretch.credits.back().start, Stretch.credits.back().bytes);
                return;
            }
            AskFence(TheTime, Line_.Fence(LastFence));
            return;
        }
        EndTransfer(writing, TScriptState::Finished);
        return;
    }
    // Confirming, each exchange stands alone between two proofs.
    if (Confirm && StretchOpen()) {
        const TKnown* known = Stretch.checked ? nullptr : CheckBlock();
        if (known)
            AskCheck(TheTime, known->start, known->bytes);
        else
            AskFence(TheTime, Line_.Fence(LastFence));
        return;
    }
    if (!Line_.MaySend(next)) {
        AskFence(TheTime, Line_.FenceFor(next));
        return;
    }
    Stretch.from = std::min(Stretch.from, BlockStart);
    if (FrameByte(next, 0) == kWriteBlock8) WritesInDoubt.emplace_back(BlockStart, BlockLength);
    Ask(TheTime, next);
}

TQV6v2::TQV6v2(TQVComponentKey key) : TQVMemoryComponent(key) { Engine = std::make_unique<TQV6v2Internal>(this); }

}  // namespace qv
