#include "link/gen2_asking.h"

#include <algorithm>
#include <utility>

#include "core/ticks.h"
#include "link/frame.h"
#include "platform/clock.h"

namespace qv {

namespace {

constexpr std::uint8_t kAskReadBlock8 = 0x04;
constexpr std::uint8_t kAskWriteBlock8 = 0x05;

// How soon a request may go again while an equal one is owed.
std::uint32_t AskIntervalOf(std::string_view frame) {
    switch (FrameByte(frame, 0)) {
    case kAskReadBlock8:
    case kAskWriteBlock8: return kGen2Block.interval;
    case qvcmd::ResetDevice: return kGen2Reset.interval;
    default: return kGen2Ask.interval;
    }
}

}  // namespace

void TGen2Asking::Cut(VOrvGeneralDistributor* node, TDistributorChannel channel, int direction) {
    const std::string_view buffer = node->GetComBuffer(channel, direction)->View();
    // A carriage return in the first two bytes does not end a frame.
    const std::size_t end = buffer.size() > 2 ? buffer.find('\r', 2) : std::string_view::npos;
    if (direction == kDirRecv) {
        // When a received frame began to come: a reply whose first bytes
        // came before its request went out is no reply to it.
        if (buffer.empty()) {
            frameFrom_.reset();
        } else if (!frameFrom_) {
            frameFrom_ = line_.HandOver();
        }
        if (end != std::string_view::npos) {
            cutFrom_ = *frameFrom_;
            // What follows the frame came by now.
            if (buffer.size() > end + 1)
                frameFrom_ = line_.HandOver();
            else
                frameFrom_.reset();
        }
    }
    if (end == std::string_view::npos) return;
    node->SetWantedLength(channel, direction, static_cast<std::int32_t>(end + 1));
    node->SetCutFailed(channel, direction,
                       static_cast<std::uint8_t>(buffer[end - 1]) != FrameChecksum(buffer.substr(0, end - 1)));
}

void TGen2Asking::Damaged() {
    line_.Damaged();
    asking_.damaged = true;
}

TGen2Asking::TAskStep TGen2Asking::Ask(std::uint32_t now, std::string frame, bool fence, bool check) {
    // The same request again continues its step; another one starts one.
    const bool fresh = asking_.frame != frame || asking_.fence != fence || asking_.check != check;
    if (fresh) {
        asking_ = TGen2Asked{};
        // What it asks, decoded once.
        const std::vector<std::uint8_t> params = DecodeParams(frame);
        if (params.size() >= 2) asking_.block = params[0] | (params[1] << 8);
        if (FrameByte(frame, 0) == kAskWriteBlock8 && params.size() > 2)
            asking_.written.assign(params.begin() + 2, params.end());
        asking_.first = now;
        asking_.firstSeq = line_.NextSeq();
    }
    asking_.frame = std::move(frame);
    asking_.fence = fence;
    asking_.check = check;
    asking_.last = now;
    if (std::exchange(asking_.passedOver, false)) asking_.first = now;
    ++asking_.sends;
    // A request equal to one still owed asks the same: its reply answers
    // this one too, and it is not sent again sooner than its interval. (A
    // proof counts only by a reply to its own send: a fence or a check read
    // waits, and goes when its rule asks it again.) What is not sent now is
    // asked again after its interval, each send then counted.
    if (fresh && ((!fence && !check && line_.OwesFrame(asking_.frame)) ||
                  line_.OwesFrameWithin(asking_.frame, GetMicroTicks(), AskIntervalOf(asking_.frame) * 1000u))) {
        asking_.sends = 0;
        return {fresh, false};
    }
    return {fresh, true};
}

void TGen2Asking::Send(std::string_view frame) {
    // Read before the bytes go: the request is on the line no sooner.
    const std::uint32_t now = GetMicroTicks();
    // The replies to a check read's sends tell of no block of the stretch.
    if (asking_.check && asking_.frame == frame) checkSends_.insert(line_.NextSeq());
    sendRaw_(frame);
    line_.Sent(frame, now);
}

bool TGen2Asking::FenceDue(std::uint32_t now, const TGen2Line::TFence& fence) {
    // Every fence kind owed: a fence of the kind owed latest takes older
    // requests off when answered, and proves nothing yet; one goes no
    // sooner than a fence's interval after the last, while the owed ones'
    // replies may still free a kind.
    if (!fence.proves && !TicksElapsed(lastFenceSent_, kGen2Ask.interval, now)) return false;
    lastFence_ = fence.command;
    lastFenceSent_ = now;
    return true;
}

TGen2Asking::TWait TGen2Asking::Wait(std::uint32_t now, const TGen2AskRule& rule, bool phaseOver) const {
    if (TicksElapsed(asking_.first, rule.patience, now) || phaseOver) return TWait::GiveUp;
    if (TicksElapsed(asking_.last, rule.interval, now) && asking_.sends < rule.sends) return TWait::AskAgain;
    return TWait::Waiting;
}

bool TGen2Asking::RepliesDue(std::string_view frame, bool equal, bool late) const {
    // The requests that keep `frame` back (of its kind, asking something
    // else; or, `equal`, asking the same) were asked again while a reply
    // came late: their replies follow it, in order. Waited for while the
    // last of them was sent less than its interval ago; then a fence proves
    // them answered or lost. (A reply that came soon after a repeat was
    // that repeat's, the first one's lost: nothing follows.)
    if (!late) return false;
    const std::uint8_t code = TGen2Line::ReplyCode(frame);
    const std::uint32_t nowUs = GetMicroTicks();
    return std::any_of(line_.Owed().begin(), line_.Owed().end(), [&](const TGen2Request& r) {
        // As long as this connection's replies have taken, at least an
        // interval.
        const std::uint32_t waitMs =
            std::max(AskIntervalOf(r.frame), std::min(lateMs_, kGen2Ask.patience) + kGen2LateAfterRepeatMs);
        return r.reply == code && (r.frame == frame) == equal && nowUs - r.sentUs < waitMs * 1000u;
    });
}

void TGen2Asking::ForgetAnsweredChecks() {
    std::erase_if(checkSends_, [&](std::uint64_t seq) {
        return std::none_of(line_.Owed().begin(), line_.Owed().end(), [&](const TGen2Request& r) { return r.seq == seq; });
    });
}

std::optional<TGen2Reply> TGen2Asking::Receive(std::string_view frame, std::uint32_t nowTick) {
    TGen2Reply in = TGen2Reply::Decode(frame);
    if (!in.whole) {
        Damaged();
        return std::nullopt;
    }
    nowUs_ = GetMicroTicks();
    // The replies of a request asked more than once still come in: a copy
    // right behind the last of them is waited for too.
    if (!settle_.empty() && in.code == TGen2Line::ReplyCode(settle_)) settleTick_ = nowTick;
    return in;
}

bool TGen2Asking::Refuses(const TGen2Reply& reply) const {
    return line_.Refuses(reply.frame, nowUs_, cutFrom_.value_or(line_.HandOver()));
}

TGen2Answer TGen2Asking::Take(const TGen2Reply& reply) {
    TGen2Answer answer = line_.Take(reply.frame, nowUs_, cutFrom_.value_or(line_.HandOver()));
    cutFrom_.reset();
    // How long this connection's replies take: the reset waits as long. (A
    // request asked again is counted from its first send: the longer.)
    if (answer.request) lateMs_ = std::max(lateMs_, (nowUs_ - answer.request->sentUs) / 1000);
    return answer;
}

void TGen2Asking::Accept(TGen2Reply reply, std::optional<TGen2Request> answer, std::uint32_t nowTick) {
    lastAnswerTick_ = nowTick;
    reply_ = std::move(reply);
    answer_ = std::move(answer);
}

void TGen2Asking::ClearReply() {
    reply_ = TGen2Reply{};
    answer_.reset();
}

bool TGen2Asking::Answered() const { return answer_ && !asking_.frame.empty() && answer_->frame == asking_.frame; }

bool TGen2Asking::FenceAnswered() const {
    // Only a reply to one of its own sends proves what was sent before it:
    // an equal fence owed from earlier is answered first.
    return asking_.fence && Answered() && answer_->seq >= asking_.firstSeq;
}

bool TGen2Asking::CheckAnswered() const {
    // As a fence: only a reply to one of its own sends.
    return asking_.check && Answered() && answer_->seq >= asking_.firstSeq;
}

bool TGen2Asking::FenceOvertaken() const {
    // The reply of this step went to an equal fence owed from earlier, which
    // took the requests before it off the line. Where another kind is free
    // now, a fence of it proves at once; else the fence asked waits for its
    // own reply, which comes after it: a new one of its kind would only
    // stand in line behind it.
    return asking_.fence && Answered() && !FenceAnswered() && line_.Fence(lastFence_).proves;
}

void TGen2Asking::FenceAnsweredAt(std::uint32_t now) {
    settleLate_ = asking_.sends > 1 && TicksElapsed(asking_.last, kGen2LateAfterRepeatMs, now);
    Drop();
}

void TGen2Asking::SettleOn(std::string fence, std::uint32_t now) {
    settle_ = std::move(fence);
    settleReply_.clear();
    settleTick_ = now;
}

void TGen2Asking::BlockAnsweredAt(std::uint32_t now) {
    // A block answered well after it was last asked again was answered
    // late: the replies to its repeats follow.
    answeredLate_ = asking_.sends > 1 && TicksElapsed(asking_.last, kGen2LateAfterRepeatMs, now);
    // Asked more than once: the replies to its repeats come in next, with a
    // copy perhaps; the next request waits for them.
    if (asking_.sends > 1) {
        settle_ = asking_.frame;
        settleReply_ = reply_.frame;
        settleTick_ = now;
        settleLate_ = answeredLate_;
    }
    Drop();
}

bool TGen2Asking::Settling(std::uint32_t now) {
    if (settle_.empty()) return false;
    // (Where the reply came soon after a repeat, it was that repeat's, and
    // no more are due.)
    if (RepliesDue(settle_, true, settleLate_) || now == settleTick_) return true;
    settle_.clear();
    return false;
}

std::string TGen2Asking::SettledRead() const {
    return !settle_.empty() && FrameByte(settle_, 0) == kAskReadBlock8 ? settleReply_ : std::string();
}

}  // namespace qv
