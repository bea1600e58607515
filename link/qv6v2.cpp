#include "link/qv6v2.h"

#include <algorithm>
#include <cstdio>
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

// The reasons a phase fails with, and their built-in texts.
struct TGen2Reason {
    const char* key;
    std::u32string_view text;
};
constexpr TGen2Reason kGen2Reasons[] = {
    {kGen2NoAnswerKey, U"Zařízení přestalo komunikovat. Ověřte propojení a napájení."},
    {kGen2RepliesTwiceKey,
     U"Odpovědi zařízení přicházejí dvakrát. Ověřte propojení a převodník, přes který je zařízení připojeno."},
    {kGen2DamagedKey,
     U"Odpovědi zařízení přicházejí poškozené. Ověřte propojení a převodník, přes který je zařízení připojeno."},
    {kGen2UnconfirmedKey,
     U"Odpovědi zařízení nepotvrzují přenášená data. Ověřte propojení a převodník, přes který je zařízení "
     U"připojeno."},
};

// Bits of the action mask that ask for a visit.
constexpr int kMaskToRead = 2;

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
    if (direction == kDirRecv) {
        // When a received frame began to come: a reply whose first bytes
        // came before its request went out is no reply to it.
        if (buffer.empty()) {
            FrameFrom.reset();
        } else if (!FrameFrom) {
            FrameFrom = Line_.HandOver();
        }
        if (end != std::string_view::npos) {
            CutFrom = *FrameFrom;
            // What follows the frame came by now.
            if (buffer.size() > end + 1)
                FrameFrom = Line_.HandOver();
            else
                FrameFrom.reset();
        }
    }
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
    if (Channel == nullptr && processed && !Data.empty()) {
        Line_.Damaged();
        Asking.damaged = true;
        ++Met.damaged;
    }
    TQVStepEngine::DataPoll(Sender, Channel, TheTime, Data, processed);
}

void TQV6v2Internal::Send(std::uint32_t /*TheTime*/, std::string_view frame) {
    if (!owner->LinkOpen()) return;
    if (FrameByte(frame, 0) == kWriteBlock8) {
        // Each write a block gets counts against its rule.
        const std::vector<std::uint8_t> params = DecodeParams(frame);
        if (params.size() > 2) {
            const std::int32_t start = params[0] | (params[1] << 8);
            const std::vector<std::uint8_t> bytes(params.begin() + 2, params.end());
            MayWrite(start, bytes);
            ++Writes[start].sent;
        }
    }
    // Read before the bytes go: the request is on the line no sooner.
    const std::uint32_t now = GetMicroTicks();
    // The replies to a check read's sends tell of no block of the stretch.
    if (Asking.check && Asking.frame == frame) CheckSends.insert(Line_.NextSeq());
    SendRaw(frame);
    Line_.Sent(frame, now);
}

void TQV6v2Internal::Ask(std::uint32_t TheTime, std::string frame, bool fence, bool check) {
    // The same request again continues its step; another one starts one.
    const bool fresh = Asking.frame != frame || Asking.fence != fence || Asking.check != check;
    if (fresh) {
        Asking = TAsking{};
        // What it asks, decoded once.
        const std::vector<std::uint8_t> params = DecodeParams(frame);
        if (params.size() >= 2) Asking.block = params[0] | (params[1] << 8);
        if (FrameByte(frame, 0) == kWriteBlock8 && params.size() > 2) Asking.written.assign(params.begin() + 2, params.end());
        Asking.first = TheTime;
        Asking.firstSeq = Line_.NextSeq();
        if (Confirm && (GetState() == S::ReadBlocks || GetState() == S::WriteBlocks)) ++ConfirmAsked;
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

bool TQV6v2Internal::CheckHolds() const { return Reply.Holds(CheckExpect); }

bool TQV6v2Internal::ReplyRepeatsTheBlock() const {
    if (Stretch.credits.empty()) return false;
    const TCredit& last = Stretch.credits.back();
    return last.command == kReportRead && Reply.Holds(last.bytes);
}

bool TQV6v2Internal::RepliesDue(std::string_view frame, bool equal, bool late) const {
    // The requests that keep `frame` back (of its kind, asking something
    // else; or, `equal`, asking the same) were asked again while a reply
    // came late: their replies follow it, in order. Waited for while the
    // last of them was sent less than its interval ago; then a fence proves
    // them answered or lost. (A reply that came soon after a repeat was
    // that repeat's, the first one's lost: nothing follows.)
    if (!late) return false;
    const std::uint8_t code = TGen2Line::ReplyCode(frame);
    const std::uint32_t nowUs = GetMicroTicks();
    return std::any_of(Line_.Owed().begin(), Line_.Owed().end(), [&](const TGen2Request& r) {
        // As long as this connection's replies have taken, at least an
        // interval.
        const std::uint32_t waitMs = std::max(IntervalOf(r.frame), std::min(LateMs, kGen2Ask.patience) + kGen2LateAfterRepeatMs);
        return r.reply == code && (r.frame == frame) == equal && nowUs - r.sentUs < waitMs * 1000u;
    });
}

void TQV6v2Internal::AskCheck(std::uint32_t TheTime, std::int32_t start, const std::vector<std::uint8_t>& bytes) {
    std::string check = CommandFrame(kReadBlock8, AddressParams(start));
    // A read of that block still owed would answer first, and its own reply
    // wait behind it: the fence proves alone.
    if (Line_.OwesFrame(check)) {
        if (!RepliesDue(check, true, AnsweredLate)) AskFence(TheTime, Line_.Fence(LastFence));
        return;
    }
    if (!Line_.MaySend(check)) {
        if (!RepliesDue(check, false, AnsweredLate)) AskFence(TheTime, Line_.FenceFor(check));
        return;
    }
    CheckExpect = bytes;
    Stretch.checkBytes = bytes;
    Ask(TheTime, std::move(check), false, true);
}

const TQV6v2Internal::TKnown* TQV6v2Internal::CheckBlock() {
    // Its bytes differ from the stretch's last reading, so that a copy of
    // that reply taken for the check read shows; outside the blocks the
    // stretch asked. Rather one whose bytes no block being confirmed is
    // expected to hold and other than the last check's: a copy of its reply
    // taken for a block of the next stretch then tells nothing wrong. Where
    // every known block holds those bytes, the stretch goes without one.
    const std::vector<std::uint8_t>* last = nullptr;
    for (const TCredit& c : Stretch.credits)
        if (c.command == kReportRead) last = &c.bytes;
    auto expected = [&](const std::vector<std::uint8_t>& bytes) {
        return std::any_of(Work.begin(), Work.end(), [&](const TWork& w) {
            return (w.write && w.wrote == bytes) || (w.reading && *w.reading == bytes);
        });
    };
    const TKnown* fallback = nullptr;
    for (const TKnown& k : Known) {
        if (k.start < 0) continue;
        const std::int32_t end = k.start + static_cast<std::int32_t>(k.bytes.size());
        if (std::any_of(Work.begin(), Work.end(), [&](const TWork& w) {
                return w.asked && end > w.start && k.start < w.start + w.length;
            }))
            continue;
        if (last && k.bytes == *last) continue;
        if ((!PrevCheck || k.bytes != *PrevCheck) && !expected(k.bytes)) return &k;
        if (!fallback) fallback = &k;
    }
    if (fallback) return fallback;
    // None known yet: the stretch's last block again, as read or as written,
    // as a clean transfer ends.
    if (Stretch.credits.empty()) return nullptr;
    LastAsCheck = TKnown{Stretch.credits.back().start, Stretch.credits.back().bytes};
    return &LastAsCheck;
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

const char* TQV6v2Internal::NoAnswerKey() const {
    // Frames came while the request waited, each damaged: the device answers,
    // and the line spoils what it says.
    return Asking.damaged ? kGen2DamagedKey : kGen2NoAnswerKey;
}

const char* TQV6v2Internal::StallKey() const {
    // Proofs in doubt in a row, each for a reply more than asked (one that
    // answered nothing, or a block read as another's bytes): the replies come
    // twice, and the device itself is not to blame.
    if (Doubts >= kGen2DoubtsInARow && DoubtsAllStray) return kGen2RepliesTwiceKey;
    // Else what kept the phase most since it last went on; a device that
    // answered nothing at all is the last thing to blame where it answered.
    const std::pair<int, const char*> causes[] = {
        {Met.damaged, kGen2DamagedKey},
        {Met.copies, kGen2RepliesTwiceKey},
        {Met.unconfirmed, kGen2UnconfirmedKey},
    };
    const char* key = NoAnswerKey();
    int most = 0;
    for (const auto& [count, cause] : causes) {
        if (count > most) {
            most = count;
            key = cause;
        }
    }
    return key;
}

void TQV6v2Internal::ReportFailure(const char* key) {
    // One nobody took is shown by the engine itself, in words, not as its key.
    int severity = kSeverityError;
    owner->DoError(severity, key);
    if (severity == 0 || !FailureText.empty()) return;
    std::u32string_view builtIn = kGen2Reasons[0].text;
    for (const TGen2Reason& r : kGen2Reasons)
        if (std::string_view(key) == r.key) builtIn = r.text;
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
    Reply = TGen2Reply{};
    Answer.reset();
    if (frame.empty()) return;
    TGen2Reply in = TGen2Reply::Decode(frame);
    if (!in.whole) {
        Line_.Damaged();
        Asking.damaged = true;
        ++Met.damaged;
        return;
    }
    const std::uint32_t nowUs = GetMicroTicks();
    // The replies of a request asked more than once still come in: a copy
    // right behind the last of them is waited for too.
    if (!Settle.empty() && FrameByte(frame, 0) == TGen2Line::ReplyCode(Settle)) SettleTick = GetTickCount();
    // (A copy the timing rules refuse is known for one as it is.)
    if (!Line_.Refuses(frame, nowUs, CutFrom.value_or(Line_.HandOver())) && EchoOfLastRead(in)) {
        Stretch.passedOver = Asking.block;
        return;
    }
    TGen2Answer answer = Line_.Take(frame, nowUs, CutFrom.value_or(Line_.HandOver()));
    CutFrom.reset();
    // How long this connection's replies take: the reset waits as long. (A
    // request asked again is counted from its first send: the longer.)
    if (answer.request) LateMs = std::max(LateMs, (nowUs - answer.request->sentUs) / 1000);
    if (answer.stray && Stretch.checkAwaited && in.Holds(CheckExpect)) {
        // The check read's own reply, behind the copy taken for it.
        Stretch.checkAwaited = false;
        Stretch.checked = true;
        Line_.Excuse();
    } else if (answer.stray && HarmlessCopy(in, answer.refused)) {
        Line_.Excuse();
    }
    if (!answer.request) return;
    Reply = std::move(in);
    Answer = std::move(answer.request);
}

bool TQV6v2Internal::EchoOfLastRead(const TGen2Reply& reply) const {
    // Confirming, the reply a block read again waits for repeats the bytes
    // of the block read just before it, and not the block's own reading: a
    // copy of that reply, right behind it. Taken for the block's, it would
    // give the block that block's bytes and every block after it the bytes
    // of the one before, until a proof showed it. It is passed over once:
    // where it was the block's own reply after all (its reading before was
    // wrong), the block is asked again, and then its reply counts.
    if (!Confirm || (GetState() != S::ReadBlocks && GetState() != S::WriteBlocks)) return false;
    // Where a copy may have pushed the replies on already, the reply that
    // looks like a copy is the block before's own: passing it over would
    // hide the copy before it.
    if (!Stretch.aligned || Stretch.passedOver >= 0) return false;
    if (Asking.frame.empty() || Asking.fence || Asking.check || Asking.sends != 1) return false;
    if (FrameByte(Asking.frame, 0) != kReadBlock8 || reply.code != ReplyTo(kReadBlock8)) return false;
    if (RecentReads.empty() || RecentReads.back().bytes.empty()) return false;
    const TWork* w = const_cast<TQV6v2Internal*>(this)->WorkAt(Asking.block);
    if (!w || RecentReads.back().start == w->start || !reply.Holds(RecentReads.back().bytes)) return false;
    if (!Line_.OwesFrame(Asking.frame)) return false;
    // A block not read yet may hold the bytes of the one before it (an
    // erased memory, a run of equal blocks): not passed over where these
    // bytes are all alike or another block was read as them too. Nor one
    // read so far, in stretches in doubt, as these bytes among others. (A
    // block that holds the bytes of the one before after all is asked again
    // after its interval, and then its reply counts.) One to be written is
    // to hold what was written: where its reply passed over was its own
    // after all, its writing failed, and its next reading shows it.
    if (!w->Told() && !w->write) {
        std::vector<std::uint8_t> bytes = reply.bytes;
        bytes.resize(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(w->length)));
        if (bytes.empty() || std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == bytes[0]; }))
            return false;
        if (const auto seen = Seen.find(w->start); seen != Seen.end())
            for (const std::vector<std::uint8_t>& b : seen->second)
                if (reply.Holds(b)) return false;
        return !SharedBytes(bytes);
    }
    const std::vector<std::uint8_t>& expected = w->write ? w->wrote : *w->reading;
    return !reply.Holds(expected);
}

bool TQV6v2Internal::HarmlessCopy(const TGen2Reply& reply, bool refused) const {
    // Confirming: any acknowledgement: all are alike, and a block written is
    // confirmed only by reading it back. A copy of the check read's reply
    // right behind it. A later copy of the fence's reply where a check read
    // held before it. Any other reply that answered nothing may be the true
    // reply of the last request that a copy pushed out, and shows.
    const S state = GetState();
    if (state != S::ReadBlocks && state != S::WriteBlocks) return false;
    const std::uint8_t code = reply.code;
    if (ProvenFenceReply != 0 && code == ProvenFenceReply) return true;
    if (!Confirm) return false;
    if (code == ReplyTo(kWriteBlock8)) return true;
    // One more reply with the bytes a block asked more than once was
    // answered with, its repeats' replies in: a copy of one of them. (Were
    // its first answer the late reply of a block asked before, pushed on by
    // a copy, that block would hold these bytes too: its own reading, the
    // copy's, shows when a second exchange confirms it.)
    if (code == ReplyTo(kReadBlock8) && !Settle.empty() && FrameByte(Settle, 0) == kReadBlock8 && reply.frame == SettleReply)
        return true;
    // A read reply with the bytes every block read in the stretch was
    // answered with: a copy that pushed the replies on would have given
    // each block behind it the bytes of the one before, the same ones. So a
    // run of equal blocks, where no copy shows by its bytes, still proves.
    if (code == ReplyTo(kReadBlock8)) {
        bool reads = false, alike = true;
        for (const TCredit& c : Stretch.credits)
            if (c.command == kReportRead) {
                reads = true;
                alike = alike && reply.Holds(c.bytes);
            }
        if (reads && alike) return true;
    }
    // A read reply that answered nothing is a copy for sure only where no
    // reply of the stretch can have been another's.
    if (!Stretch.aligned) return false;
    if (Stretch.checked && CheckLast && reply.Holds(CheckExpect)) return true;
    // A reply the timing rules refused was on the line before the request
    // owed: with the bytes the last block was answered with, a copy of that
    // reply right behind it. (Were it that block's true reply, pushed out by
    // a copy before it, the block's answer would be the bytes of the block
    // before it, other ones.)
    if (refused && code == ReplyTo(kReadBlock8) && !CheckLast && !Stretch.credits.empty()) {
        const TCredit& last = Stretch.credits.back();
        if (last.command == kReportRead && reply.Holds(last.bytes) &&
            (last.preds.empty() || !MayHold(last.preds.back(), last.bytes)))
            return true;
    }
    // A copy of the reply of the last block read. Were it that block's own
    // reply, pushed on by a copy before it, the block's answer would hold
    // the bytes of a block read just before it: where none of those is
    // expected to hold these bytes, it is not. So too where the block was
    // asked more than once and answered each time alike: had a copy pushed
    // the replies on, its first answer would differ from the rest.
    if (CheckLast || Stretch.credits.empty()) return false;
    const TCredit* last = nullptr;
    for (const TCredit& c : Stretch.credits)
        if (c.command == kReportRead) last = &c;
    if (!last || !reply.Holds(last->bytes)) return false;
    int answers = 0;
    for (const TCredit& c : Stretch.credits)
        if (c.start == last->start && c.command == kReportRead) ++answers;
    return answers > 1 || !CopyCouldGive(last->start, last->bytes, last->preds);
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
        // Where the connection's replies came late, as long as they took.
        switch (Wait(TheTime, {kGen2Reset.interval, kGen2Reset.sends, ResetBoundMs()})) {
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
        Line_.NewConnection(GetMicroTicks(), 2 * Gen2StallMs() * 1000u);
        RecentReads.clear();
        Asking = TAsking{};
        LateMs = 0;
        Met = TMet{};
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
        // A damaged frame was a reply lost: it leaves the line in step, and
        // the connection's replies of one kind all say the same.
        if (!Line_.Strays()) {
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
        if (stray) ++Met.copies;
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
    owner->SetPosition(0);
    Asking = TAsking{};
    Stretch = TStretch{};
    Work.clear();
    Plan.clear();
    Settle.clear();
    Span = kGen2SpanMax;
    SureInARow = 0;
    Known = {};
    Held.clear();
    Seen.clear();
    PrevCheck.reset();
    ProvenFenceReply = 0;
    Confirm = false;
    Repeats = 0;
    ConfirmAsked = ConfirmDone = 0;
    Doubts = 0;
    DoubtsAllStray = true;
    Met = TMet{};
    // What an earlier transfer left on the line is proven answered or lost
    // before the first block.
    OpenProof = !Line_.Quiet();
    TransferFrom = Line_.NextSeq();
    WritesInDoubt.clear();
    Writes.clear();
    RefreshRate();
    LastProgress = PhaseStart;
    // Every block may be asked twice (the read check, a write's head).
    const std::int32_t length = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
    const auto blocks = static_cast<std::uint32_t>(std::max(length, 0) + kBlockSize - 1) / kBlockSize;
    PhaseBound = TransferBound = Gen2TransferBoundMs(Gen2TransferRequests(blocks));
}

bool TQV6v2Internal::StretchOpen() const { return Stretch.from != kNoStretch || !Stretch.credits.empty(); }

bool TQV6v2Internal::InDoubt() const {
    // A reply that answered nothing: a reply may have been taken for
    // another's. A block read twice with other bytes: one was another's.
    // On a clean line, a damaged frame or a request proven lost too: a copy
    // may have filled its place unseen. Confirming, every block is confirmed
    // by a second exchange where such a copy shows, and a loss costs only
    // the exchange asked again.
    if (Confirm) return Line_.Strays() || Stretch.disagree;
    return Line_.Unsure() || Line_.Lost() || Stretch.disagree;
}

void TQV6v2Internal::Progressed(std::uint32_t TheTime) {
    LastProgress = TheTime;
    Met = TMet{};
}

bool TQV6v2Internal::Stalled(std::uint32_t TheTime) const {
    // Confirming, a stretch may take long on a slow line; the transfer has
    // stalled only where more than one proof told nothing meanwhile, and the
    // stretches are as short as they get (a fault that keeps coming may yet
    // leave room for one block at a time).
    return TicksElapsed(LastProgress, Gen2StallMs(), TheTime) &&
           (!Confirm || (Met.doubts >= kGen2BarrenToStall && Met.narrow >= kGen2NarrowToStall));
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
    Work.clear();
    Plan.clear();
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

bool TQV6v2Internal::MayWrite(std::int32_t start, const std::vector<std::uint8_t>& bytes) {
    // A write of other bytes is a new one (the head a write sends as zeros
    // first and whole last).
    TWrites& w = Writes[start];
    if (w.bytes != bytes) w = TWrites{0, 0, bytes};
    return w.sent < static_cast<std::uint32_t>(kGen2Block.sends) +
                        std::min(w.refused, static_cast<std::uint32_t>(kGen2WriteRefusals - 1));
}

bool TQV6v2Internal::Refused(std::int32_t start) {
    return ++Writes[start].refused >= static_cast<std::uint32_t>(kGen2WriteRefusals);
}

void TQV6v2Internal::FailRefused(bool writing, std::int32_t start) {
    // Written, acknowledged and read back as something else time and again:
    // the device does not keep those bytes. Writing on would only wear the
    // cell.
    char address[8];
    std::snprintf(address, sizeof address, "%04X", static_cast<unsigned>(start));
    owner->DoDebug(1, BuiltInText(U"Zařízení neuchovává data zapsaná do bloku 0x") + address);
    FailTransfer(writing, kGen2UnconfirmedKey);
}

const char* TQV6v2Internal::WritesKey(std::int32_t start) {
    // Readings back refused what was written: the data is not confirmed;
    // else the writes went unanswered.
    return Writes[start].refused > 0 ? kGen2UnconfirmedKey : NoAnswerKey();
}

void TQV6v2Internal::Credit(std::uint32_t TheTime, bool writing) {
    const std::uint8_t command = FrameByte(Answer->frame, 0);
    const std::vector<std::uint8_t> asked = DecodeParams(Answer->frame);
    if (asked.size() < 2 || (command != kReadBlock8 && command != kWriteBlock8)) return;
    // The reply belongs to the request it answers, and so to its address.
    TCredit credit{asked[0] | (asked[1] << 8), {}, kReportRead, {}};
    const bool current = Answered();
    const std::int32_t total = writing ? owner->GetLengthWriting() : owner->GetLengthReading();
    // The late reply of an earlier transfer's request counts for its block
    // where this transfer has it; one past this transfer's length tells
    // nothing of it.
    if (Answer->seq < TransferFrom && credit.start >= total) return;
    if (command == kWriteBlock8) {
        credit.bytes.assign(asked.begin() + 2, asked.end());
        credit.command = kReportWritten;
    } else {
        const std::vector<std::uint8_t>& bytes = Reply.bytes;
        const TWork* w = Confirm ? WorkAt(credit.start) : nullptr;
        const std::int32_t length = w ? w->length : current ? BlockLength : std::clamp(total - credit.start, 0, kBlockSize);
        credit.bytes.assign(bytes.begin(), bytes.begin() + std::min(static_cast<std::int32_t>(bytes.size()), length));
        // One block read twice since the last proof with other bytes: one
        // of the readings was another block's.
        const TCredit* before = nullptr;
        for (const TCredit& c : Stretch.credits) {
            if (c.command != kReportRead) continue;
            if (c.start == credit.start && c.bytes != credit.bytes) Stretch.disagree = true;
            // (Its answers to repeats, alike, are no copies of another's.)
            before = c.start == credit.start ? nullptr : &c;
        }
        if (Stretch.passedOver == credit.start) {
            // The replies are in step again behind it, whichever it was.
            credit.tellsNothing =
                ForeignBytes(credit.start, credit.bytes) || Line_.MayStillCome(ReplyTo(kReadBlock8), GetMicroTicks());
            Stretch.passedOver = -1;
        } else if (before && before->bytes == credit.bytes) {
            // Perhaps a copy of the reply before.
            Stretch.aligned = false;
        }
        credit.preds = RecentReads;
        std::vector<std::vector<std::uint8_t>>& seen = Seen[credit.start];
        if (std::find(seen.begin(), seen.end(), credit.bytes) == seen.end() && seen.size() < kGen2SeenMax)
            seen.push_back(credit.bytes);
        NoteRead(credit.start, credit.bytes);
        CheckLast = false;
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
    // Check reads no longer owed are answered or lost.
    std::erase_if(CheckSends, [&](std::uint64_t seq) {
        return std::none_of(Line_.Owed().begin(), Line_.Owed().end(), [&](const TGen2Request& r) { return r.seq == seq; });
    });
    const bool stray = Line_.Stray();
    LateOnly = Line_.Strays() && !stray && !Line_.Damage() && !Stretch.disagree && !Stretch.checkAwaited;
    const bool open = StretchOpen();
    const bool sure = Confirm ? !Line_.Strays() && !(open && InDoubt()) : !Line_.Unsure() && !(open && InDoubt());
    Line_.Proved();
    // A block read with its known bytes showed the replies in step before
    // this fence: a second reply to the fence, later, misleads nothing.
    ProvenFenceReply = sure && Stretch.checked && Answer ? ReplyTo(FrameByte(Answer->frame, 0)) : 0;
    if (sure) {
        Doubts = 0;
        DoubtsAllStray = true;
    } else {
        // A reply that answered nothing and no earlier connection explains
        // was a reply twice; a block read as another's bytes, replies out of
        // step (a late one may do that too).
        if (stray)
            ++Met.copies;
        else if (Stretch.disagree)
            ++Met.unconfirmed;
        // Confirming, a line that doubles replies is taken for one only once
        // stretches of a single block fail too: longer ones meet a copy more
        // often, and are made shorter first.
        if ((!Confirm || Span == 1) && Doubt(stray)) {
            FailTransfer(writing, kGen2RepliesTwiceKey);
            return;
        }
    }
    // What an earlier transfer left is proven answered or lost.
    if (sure) OpenProof = false;
    if (!open) {
        // A fault before the first block (a copy, a damaged frame; not late
        // replies of an earlier transfer alone) is the transfer's first: a
        // copy and a loss that cancel out may follow unseen, so every block
        // is confirmed from here on.
        if (!sure && !LateOnly && !Confirm) {
            Confirm = true;
            Span = kGen2SpanMax;
        }
        return;
    }
    if (Confirm) {
        ProveWork(TheTime, sure);
        Stretch = TStretch{};
        return;
    }
    const std::int32_t from = Stretch.from;
    if (sure) {
        if (writing) {
            // A block written earlier and read back now as other bytes is
            // written again, as often as its writes allow.
            std::set<std::int32_t> refused;
            for (const TCredit& c : Stretch.credits) {
                const auto w = Writes.find(c.start);
                if (c.command != kReportRead || w == Writes.end() || w->second.sent == 0 ||
                    std::equal(c.bytes.begin(), c.bytes.end(), w->second.bytes.begin(), w->second.bytes.end()) ||
                    !refused.insert(c.start).second)
                    continue;
                if (Refused(c.start)) {
                    FailRefused(writing, c.start);
                    return;
                }
            }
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
    ++Met.doubts;
    // Confirming from here on. A block written in the stretch is read back
    // before it is written again: its writing may have been done.
    Confirm = true;
    Span = kGen2SpanMax;
    owner->SetPosition(std::min(owner->StoredPosition(), from));
    Stretch = TStretch{};
}

const TQV6v2Internal::TCredit* TQV6v2Internal::LastCredit(std::int32_t start, int command) const {
    const TCredit* got = nullptr;
    for (const TCredit& c : Stretch.credits)
        if (c.start == start && c.command == command) got = &c;
    return got;
}

TQV6v2Internal::TWork* TQV6v2Internal::WorkAt(std::int32_t start) {
    const auto it = std::find_if(Work.begin(), Work.end(), [&](const TWork& w) { return w.start == start; });
    return it == Work.end() ? nullptr : &*it;
}

void TQV6v2Internal::ProveWork(std::uint32_t TheTime, bool sure) {
    // The check read of this stretch: the next one reads another, where it
    // can.
    PrevCheck = Stretch.checkBytes;
    const std::uint32_t confirmedBefore = ConfirmDone;
    std::int32_t refusedAt = -1;
    std::vector<std::int32_t> asked;
    for (TWork& w : Work)
        if (std::exchange(w.asked, false)) asked.push_back(w.start);
    for (const std::int32_t start : asked) {
        TWork* w = WorkAt(start);
        if (!w) continue;
        // The answer to the exchange it was asked for.
        const TCredit* got = LastCredit(start, w->askedWrite ? kReportWritten : kReportRead);
        if (!sure) {
            // Written in a stretch in doubt: perhaps written. It is read back
            // before it is written again.
            if (w->mustWrite) w->mustWrite = false;
            continue;
        }
        if (!got || got->tellsNothing) continue;
        if (got->command == kReportWritten) {
            w->written = true;
            w->mustWrite = false;
            continue;
        }
        // Two readings agree only where no copy of one reply could have
        // given both.
        // Where the blocks read around are too few to read it after others,
        // a third agreeing reading does.
        const bool otherPred =
            !CopyCouldGiveBoth(start, got->bytes, got->preds, w->readingPreds) || w->agreed >= kGen2AgreeInstead;
        if (w->write) {
            if (got->bytes == w->wrote) {
                // Written, and read back where no copy could have given
                // those bytes; or read back so twice.
                if ((w->written && !CopyCouldGive(start, got->bytes, got->preds)) || (w->backReads > 0 && otherPred)) {
                    Confirmed(TheTime, *w, kReportConfirmed);
                } else {
                    if (w->backReads > 0) ++w->agreed;
                    w->backReads = 1;
                    w->readingPreds = got->preds;
                }
            } else {
                // The device holds something else: written again, once more
                // than the rule allows before, unless it has refused it as
                // often as a block may.
                w->mustWrite = true;
                w->written = false;
                w->backReads = 0;
                if (Refused(w->start) && refusedAt < 0) refusedAt = w->start;
                ++Repeats;
                ++Met.unconfirmed;
            }
            continue;
        }
        if (w->reading && *w->reading == got->bytes && otherPred) {
            Confirmed(TheTime, *w, kReportRead);
            continue;
        }
        // A reading that differs from the last starts the agreement over.
        if (w->reading) {
            ++Repeats;
            if (*w->reading != got->bytes) {
                ++Met.unconfirmed;
                w->agreed = 0;
            } else {
                // Agreeing, though not yet enough.
                ++w->agreed;
            }
        }
        w->reading = got->bytes;
        w->readingPreds = got->preds;
    }
    if (!sure) {
        Repeats += static_cast<std::uint32_t>(asked.size());
        // Replies of an earlier connection, late, come to an end: a stretch
        // they alone put in doubt is no stall.
        if (!LateOnly) {
            ++Met.doubts;
            if (Span == 1) ++Met.narrow;
        }
        // A fault now and then costs a stretch; faults that keep coming make
        // the stretches shorter, so that some fit between them.
        if (SureInARow == 0) Span = std::max(1, Span / 2);
        SureInARow = 0;
        Plan.clear();
        return;
    }
    // Longer again only after several sure stretches: a fault that comes
    // every few replies keeps the stretches short.
    if (++SureInARow >= kGen2SureToGrow) {
        Span = std::min(kGen2SpanMax, Span * 2);
        SureInARow = 0;
    }
    if (refusedAt >= 0) {
        FailRefused(GetState() == S::WriteBlocks, refusedAt);
        return;
    }
    // Only a block confirmed is a step on. A stretch that told of blocks
    // without confirming one (a write acknowledged, a first reading) is
    // barren, however sure its proof: else a device that acknowledges what
    // it does not keep would keep the transfer going.
    if (ConfirmDone != confirmedBefore)
        Progressed(TheTime);
    else
        ++Met.doubts;
}

void TQV6v2Internal::Confirmed(std::uint32_t TheTime, const TWork& w, int command) {
    const TWork done = w;
    std::erase_if(Work, [&](const TWork& x) { return x.start == done.start; });
    const std::vector<std::uint8_t>& bytes = command == kReportConfirmed ? done.wrote : *done.reading;
    const auto n = static_cast<std::int32_t>(bytes.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t a = done.start + i;
        owner->SetMirrorByte(a, bytes[static_cast<std::size_t>(i)], command);
        // Two readings agreed: the controller's read check counts both.
        if (command == kReportRead) owner->SetMirrorByte(a, bytes[static_cast<std::size_t>(i)], command);
    }
    std::erase_if(WritesInDoubt, [&](const auto& x) { return x.first == done.start; });
    Know(done.start, bytes);
    Held[done.start] = bytes;
    ++ConfirmDone;
    // What the controller asks of the block now (a head written last, a
    // byte shown anew) the walk visits again.
    for (std::int32_t i = 0; i < n; ++i) {
        if (owner->GetActionMask(done.start + i) & (kMaskToWrite | kMaskToRead)) {
            owner->LowerPosition(done.start);
            break;
        }
    }
    const bool writing = GetState() == S::WriteBlocks;
    ShowProgress(writing, done.start + n);
    (void)TheTime;
}

bool TQV6v2Internal::WalkNext(bool writing, bool& write, std::vector<std::uint8_t>& bytes) {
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
            return false;
        }
    }
    if (BlockLength < 1) return false;
    const std::int32_t walked = BlockStart;
    if (!writing && BlockLength < kBlockSize && total >= kBlockSize) {
        // A block request reads 8 bytes: the last block of a read is asked
        // so that it ends where the read does (the bytes before it read
        // again), never past its length nor the memory's end, which a read
        // never reaches beyond.
        BlockStart = total - kBlockSize;
        BlockLength = kBlockSize;
    }
    // The device takes 16-bit addresses: a block beyond them would wrap
    // round to address 0 and be credited to the wrong bytes.
    if (BlockStart + BlockLength > kAddressSpace) {
        EndTransfer(writing, TScriptState::Failed);
        return false;
    }
    bool writable = true;
    bool mustWrite = false;
    for (std::int32_t i = 0; i < BlockLength; ++i) {
        const int mask = owner->GetActionMask(BlockStart + i);
        if (mask & kMaskToWrite) mustWrite = true;
        if (writable && !(mask & kMaskWritable)) {
            // A byte read validly from the device without a value to write
            // would be overwritten. (The bytes a read's last block reaches
            // back over to end where the read does are only read again.)
            if (BlockStart + i >= walked && (mask & (kMaskReadOnce | kMaskMirrorValid)) == kMaskMirrorValid) {
                EndTransfer(writing, TScriptState::Failed);
                return false;
            }
            writable = false;
        }
    }
    // A read writes a block only when its first byte must be written, and
    // then only a whole block of valid bytes.
    write = writing ? writable && mustWrite
                    : writable && BlockLength == kBlockSize && (owner->GetActionMask(BlockStart) & kMaskToWrite);
    bytes.clear();
    if (write)
        for (std::int32_t i = 0; i < BlockLength; ++i) bytes.push_back(owner->GetShowingByte(BlockStart + i));
    return true;
}

std::string TQV6v2Internal::NextBlock(bool writing) {
    bool write = false;
    std::vector<std::uint8_t> bytes;
    if (!WalkNext(writing, write, bytes)) return {};
    std::vector<std::uint8_t> params = AddressParams(BlockStart);
    if (!write) return CommandFrame(kReadBlock8, params);
    params.insert(params.end(), bytes.begin(), bytes.end());
    return CommandFrame(kWriteBlock8, params);
}

void TQV6v2Internal::PlanStretch(bool writing) {
    const S transferring = GetState();
    // A read whose length shrank (the configuration's own) asks nothing
    // past it. Its blocks there wait: the length may grow again as the
    // configuration's bytes come in.
    const std::int32_t total = writing ? std::numeric_limits<std::int32_t>::max() : owner->GetLengthReading();
    std::vector<const TWork*> told, fresh;
    for (const TWork& w : Work)
        if (w.start < total) (w.Told() ? told : fresh).push_back(&w);
    // Second exchanges for the blocks first asked longest ago: none waits
    // behind newer ones (the head of a read, which its length comes from,
    // among them).
    std::sort(told.begin(), told.end(), [](const TWork* a, const TWork* b) { return a->order < b->order; });
    std::vector<std::int32_t> olds, news;
    for (const TWork* w : told) olds.push_back(w->start);
    for (const TWork* w : fresh) news.push_back(w->start);
    const auto span = static_cast<std::size_t>(Span);
    const std::size_t half = std::max<std::size_t>(1, span / 2);
    auto oldQuota = std::min(olds.size(), half);
    // New blocks only as far as the blocks still waiting for their second
    // exchange leave room: the walk keeps no more than a stretch ahead of
    // what is confirmed, so a read learns its length before it goes far.
    const std::size_t waiting = olds.size() - oldQuota;
    const std::size_t newQuota = std::min(span - oldQuota, span > waiting ? span - waiting : 0);
    // New blocks from the walk, past the blocks it has handed over already.
    while (news.size() < newQuota) {
        bool write = false;
        std::vector<std::uint8_t> bytes;
        if (!WalkNext(writing, write, bytes)) {
            if (GetState() != transferring) return;
            break;
        }
        if (WorkAt(BlockStart)) {
            owner->SetPosition(BlockStart + BlockLength);
            continue;
        }
        TWork w;
        w.start = BlockStart;
        w.length = BlockLength;
        w.write = write;
        w.wrote = bytes;
        // Written before in this transfer with these bytes (in a stretch in
        // doubt): read back first.
        const auto before = Writes.find(BlockStart);
        w.mustWrite = write && !(before != Writes.end() && before->second.bytes == bytes && before->second.sent > 0);
        owner->SetPosition(BlockStart + BlockLength);
        // Kept in the walk's order.
        const auto at = std::find_if(Work.begin(), Work.end(), [&](const TWork& x) { return x.start > w.start; });
        Work.insert(at, std::move(w));
        news.push_back(BlockStart);
    }
    if (news.size() > newQuota) news.resize(newQuota);
    if (news.size() < newQuota || newQuota == 0) oldQuota = std::min(olds.size(), span - news.size());
    olds.resize(oldQuota);
    // Within the stretch in the opposite order of their first exchanges:
    // most recently asked first.
    std::reverse(olds.begin(), olds.end());
    // A first exchange, then a second one, in turn.
    Plan.clear();
    for (std::size_t i = 0; i < std::max(news.size(), olds.size()); ++i) {
        if (i < news.size()) Plan.push_back(news[i]);
        if (i < olds.size()) Plan.push_back(olds[i]);
    }
    // No block is read again shortly after a block read shortly before its
    // last reading: a copy of that block's reply could give it the same
    // bytes twice. Such a block changes places with a later one it suits.
    auto reads = [&](std::int32_t start) {
        const TWork* w = WorkAt(start);
        return w && !w->mustWrite;
    };
    std::vector<TRead> recent = RecentReads;
    auto clashes = [&](std::int32_t start) {
        const TWork* w = WorkAt(start);
        if (!w || !w->Told() || w->mustWrite) return false;
        return CopyCouldGiveBoth(start, w->write ? w->wrote : *w->reading, recent, w->readingPreds);
    };
    for (std::size_t i = 0; i < Plan.size(); ++i) {
        if (!reads(Plan[i])) continue;
        if (clashes(Plan[i])) {
            for (std::size_t j = i + 1; j < Plan.size(); ++j) {
                if (reads(Plan[j]) && !clashes(Plan[j])) {
                    std::swap(Plan[i], Plan[j]);
                    break;
                }
            }
        }
        // Read in this stretch, soon, and expected to give its reading.
        const TWork* w = WorkAt(Plan[i]);
        std::vector<std::uint8_t> expect;
        if (w && w->write) expect = w->wrote;
        if (w && !w->write && w->reading) expect = *w->reading;
        recent.push_back(TRead{Plan[i], expect, GetTickCount()});
    }
}

bool TQV6v2Internal::ForeignBytes(std::int32_t start, const std::vector<std::uint8_t>& bytes) const {
    auto holds = [&](const std::vector<std::uint8_t>& b) {
        return b.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), b.begin());
    };
    // Bytes another block is known to hold, or was read as in a sure
    // stretch.
    for (const auto& [block, held] : Held)
        if (block != start && holds(held)) return true;
    for (const TKnown& k : Known)
        if (k.start >= 0 && k.start != start && holds(k.bytes)) return true;
    return std::any_of(Work.begin(), Work.end(), [&](const TWork& w) {
        return w.start != start && ((w.reading && holds(*w.reading)) || (w.write && holds(w.wrote)));
    });
}

void TQV6v2Internal::NoteRead(std::int32_t start, const std::vector<std::uint8_t>& bytes) {
    // The blocks whose replies came within the copy window, each once with
    // its last reading.
    const std::uint32_t now = GetTickCount();
    std::erase_if(RecentReads, [&](const TRead& r) {
        return r.start == start || TicksElapsed(r.tick, kGen2CopyWindowMs, now);
    });
    RecentReads.push_back(TRead{start, bytes, now});
}

bool TQV6v2Internal::MayHold(const TRead& read, const std::vector<std::uint8_t>& bytes) const {
    if (const auto held = Held.find(read.start); held != Held.end()) return held->second == bytes;
    for (const TKnown& k : Known)
        if (k.start == read.start) return k.bytes == bytes;
    if (const auto seen = Seen.find(read.start);
        seen != Seen.end() && std::find(seen->second.begin(), seen->second.end(), bytes) != seen->second.end())
        return true;
    // Bytes that more than one block was read as (an erased memory, runs of
    // equal blocks): a block not confirmed yet may hold them too, whatever
    // it was read as (a reading of it may have been pushed on).
    if (SharedBytes(bytes)) return true;
    for (const TWork& w : Work) {
        if (w.start != read.start) continue;
        if (w.write) return w.wrote == bytes;
        if (w.reading) return *w.reading == bytes || read.bytes == bytes;
    }
    return read.bytes.empty() || read.bytes == bytes;
}

bool TQV6v2Internal::SharedBytes(const std::vector<std::uint8_t>& bytes) const {
    std::int32_t first = -1;
    auto another = [&](std::int32_t start) {
        if (first < 0) first = start;
        return start != first;
    };
    for (const TKnown& k : Known)
        if (k.start >= 0 && k.bytes == bytes && another(k.start)) return true;
    for (const TWork& w : Work)
        if (((w.write && w.wrote == bytes) || (w.reading && *w.reading == bytes)) && another(w.start)) return true;
    for (const TRead& r : RecentReads)
        if (r.bytes == bytes && another(r.start)) return true;
    return false;
}

bool TQV6v2Internal::CopyCouldGiveBoth(std::int32_t block, const std::vector<std::uint8_t>& bytes,
                                       const std::vector<TRead>& a, const std::vector<TRead>& b) const {
    // The block read right before each: a copy before it pushes its own
    // reply on to the block, whatever it was read as then. The same block
    // both times, unless it is known to hold other bytes.
    if (!a.empty() && !b.empty()) {
        const TRead& pa = a.back();
        const TRead& pb = b.back();
        if (pa.start == pb.start && pa.start != block) {
            const auto known = std::find_if(Known.begin(), Known.end(), [&](const TKnown& k) { return k.start == pa.start; });
            if (known == Known.end() || known->bytes == bytes) return true;
        }
    }
    // A block read shortly before each of them, other than the block
    // itself, that may hold those bytes: a copy of its reply in place of the
    // block's own gives each. (The same block, read so either time; or two
    // blocks that hold equal bytes, as a block between two equal ones.)
    const bool same = std::any_of(a.begin(), a.end(), [&](const TRead& x) {
        if (x.start == block) return false;
        return std::any_of(b.begin(), b.end(),
                           [&](const TRead& y) { return y.start == x.start && (MayHold(x, bytes) || MayHold(y, bytes)); });
    });
    return same || (CopyCouldGive(block, bytes, a) && CopyCouldGive(block, bytes, b));
}

bool TQV6v2Internal::CopyCouldGive(std::int32_t block, const std::vector<std::uint8_t>& bytes,
                                   const std::vector<TRead>& window) const {
    // A block read shortly before, other than the block itself, that may
    // hold those bytes.
    return std::any_of(window.begin(), window.end(),
                       [&](const TRead& x) { return x.start != block && MayHold(x, bytes); });
}

void TQV6v2Internal::NextConfirming(std::uint32_t TheTime, bool writing) {
    const S transferring = GetState();
    if (Plan.empty() && !StretchOpen()) {
        PlanStretch(writing);
        if (GetState() != transferring) return;
        if (Plan.empty()) {
            // Nothing left to ask, and every block confirmed (a read's past
            // its length are not asked).
            if (!writing) {
                const std::int32_t total = owner->GetLengthReading();
                std::erase_if(Work, [&](const TWork& w) { return w.start >= total; });
            }
            if (Work.empty()) EndTransfer(writing, TScriptState::Finished);
            return;
        }
    }
    while (!Plan.empty()) {
        TWork* w = WorkAt(Plan.front());
        if (!w) {
            Plan.erase(Plan.begin());
            continue;
        }
        std::vector<std::uint8_t> params = AddressParams(w->start);
        const bool write = w->mustWrite;
        if (write) {
            if (!MayWrite(w->start, w->wrote)) {
                FailTransfer(writing, WritesKey(w->start));
                return;
            }
            params.insert(params.end(), w->wrote.begin(), w->wrote.end());
        }
        std::string frame = CommandFrame(write ? kWriteBlock8 : kReadBlock8, params);
        if (!Line_.MaySend(frame)) {
            if (!RepliesDue(frame, false, AnsweredLate)) AskFence(TheTime, Line_.FenceFor(frame));
            return;
        }
        Plan.erase(Plan.begin());
        w->asked = true;
        w->askedWrite = write;
        w->order = ++Orders;
        BlockStart = w->start;
        BlockLength = w->length;
        Stretch.from = std::min(Stretch.from, w->start);
        if (write) WritesInDoubt.emplace_back(w->start, w->length);
        Ask(TheTime, std::move(frame));
        return;
    }
    // The stretch asked its blocks: a block known for sure, then the fence.
    if (!Stretch.checked && !Stretch.checkAwaited) {
        if (const TKnown* known = CheckBlock()) {
            AskCheck(TheTime, known->start, known->bytes);
            return;
        }
    }
    AskFence(TheTime, Line_.Fence(LastFence));
}

void TQV6v2Internal::Blocks(std::uint32_t TheTime, bool writing) {
    const S transferring = GetState();
    const bool requested = writing ? owner->GetWriteRequest() : owner->GetReadRequest();

    // 1. The reply of this step counts for the request it answers. (Taken
    // before the controller hears of it: a step may run inside its handlers.)
    // (A reply to a check read, or to a repeat of one answered already,
    // tells of no block of the stretch.)
    const bool checkReply = Answer && CheckSends.erase(Answer->seq) > 0;
    if (Answer && !(Asking.check && Answered()) && !checkReply) {
        const std::uint8_t command = FrameByte(Answer->frame, 0);
        if (command == kReadBlock8 || command == kWriteBlock8) Credit(TheTime, writing);
        if (GetState() != transferring) return;
    }
    if (FenceAnswered()) {
        const std::string fence = Asking.frame;
        SettleLate = Asking.sends > 1 && TicksElapsed(Asking.last, kGen2LateAfterRepeatMs, TheTime);
        Asking = TAsking{};
        Prove(TheTime, writing);
        if (GetState() != transferring) return;
        if (Confirm) {
            Settle = fence;
            SettleReply.clear();
            SettleTick = TheTime;
        }
    } else if (CheckAnswered()) {
        // A block known for sure read back as something else: the replies
        // are out of step, and the stretch is in doubt. Unless what came is
        // the stretch's block again (a copy of its reply, right behind it):
        // then the check's own reply is still to come.
        if (Asking.block >= 0) NoteRead(Asking.block, Reply.bytes);
        CheckLast = true;
        if (CheckHolds())
            Stretch.checked = true;
        else if (Stretch.aligned && ReplyRepeatsTheBlock())
            Stretch.checkAwaited = true;
        else
            Stretch.disagree = true;
        Asking = TAsking{};
    } else if (Answered() && ((!Asking.fence && !Asking.check) || FenceOvertaken())) {
        // A block answered, or a fence's reply went to an equal fence owed
        // from earlier and another fence now proves. A block answered well
        // after it was last asked again was answered late: the replies to
        // its repeats follow.
        AnsweredLate = Asking.sends > 1 && TicksElapsed(Asking.last, kGen2LateAfterRepeatMs, TheTime);
        // Asked more than once: the replies to its repeats come in next,
        // with a copy perhaps; the next request waits for them.
        if (Asking.sends > 1) {
            Settle = Asking.frame;
            SettleReply = Reply.frame;
            SettleTick = TheTime;
            SettleLate = AnsweredLate;
        }
        Asking = TAsking{};
    }

    // The transfer's bound has passed, or no new block came for longer than
    // late replies explain.
    if (PhaseOver(TheTime) || Stalled(TheTime)) {
        FailTransfer(writing, StallKey());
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

    // 4. A request asked: asked again until answered, to its patience. A
    // block is written no more often than its rule allows.
    if (!Asking.frame.empty()) {
        // A block whose reply was passed over as a copy may be asked once
        // more: that reply may have been its own.
        TGen2AskRule rule = Asking.fence ? kGen2Ask : kGen2Block;
        if (!Asking.fence && !Asking.check && Stretch.passedOver >= 0 && Stretch.passedOver == Asking.block)
            ++rule.sends;
        switch (Wait(TheTime, rule)) {
        case TWait::Waiting: return;
        case TWait::AskAgain:
            ++Met.unanswered;
            if (FrameByte(Asking.frame, 0) == kWriteBlock8 && !MayWrite(Asking.block, Asking.written)) {
                FailTransfer(writing, WritesKey(Asking.block));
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
    if (!Settle.empty()) {
        // (Where the reply came soon after a repeat, it was that repeat's,
        // and no more are due.)
        if (RepliesDue(Settle, true, SettleLate) || TheTime == SettleTick) return;
        Settle.clear();
    }

    // 5. What an earlier transfer left is proven answered or lost before the
    // first block; after a proof in doubt, a fence's interval later.
    if (OpenProof) {
        if (Doubts > 0 && !TicksElapsed(LastFenceSent, kGen2Ask.interval, TheTime)) return;
        AskFence(TheTime, Line_.Fence(LastFence));
        return;
    }

    // 6. Confirming: the blocks of the stretch, its check read and its fence.
    if (Confirm) {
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
        if (StretchOpen()) {
            if (!Stretch.checked && !InDoubt() && !Stretch.credits.empty()) {
                AskCheck(TheTime, Stretch.credits.back().start, Stretch.credits.back().bytes);
                return;
            }
            AskFence(TheTime, Line_.Fence(LastFence));
            return;
        }
        EndTransfer(writing, TScriptState::Finished);
        return;
    }
    if (!Line_.MaySend(next)) {
        if (!RepliesDue(next, false, AnsweredLate)) AskFence(TheTime, Line_.FenceFor(next));
        return;
    }
    if (FrameByte(next, 0) == kWriteBlock8) {
        const std::vector<std::uint8_t> params = DecodeParams(next);
        if (!MayWrite(BlockStart, std::vector<std::uint8_t>(params.begin() + 2, params.end()))) {
            FailTransfer(writing, WritesKey(BlockStart));
            return;
        }
        WritesInDoubt.emplace_back(BlockStart, BlockLength);
    }
    Stretch.from = std::min(Stretch.from, BlockStart);
    Ask(TheTime, next);
}

TQV6v2::TQV6v2(TQVComponentKey key) : TQVMemoryComponent(key) { Engine = std::make_unique<TQV6v2Internal>(this); }

}  // namespace qv
