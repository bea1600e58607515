// How the generation-2 engine asks on its line (TGen2Line): the frames cut
// from the byte stream, one request asked until it is answered (again every
// interval while fewer than its rule's sends went out; given up after its
// patience), a request equal to one still owed that waits its interval
// instead of going again, the fences that prove what was sent before them,
// the replies to a request asked more than once that are waited for before
// the next one goes, and the frame received: decoded once, and what it
// answers. The engine (link/qv6v2.*) decides what to ask; this room asks it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "link/distributor.h"
#include "link/gen2_line.h"

namespace qv {

// The request asked now, until answered (TGen2AskRule).
struct TGen2Asked {
    std::string frame;  // none: nothing is asked
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::int32_t sends = 0;
    // The block it asks (-1: none) and the bytes a write sends there.
    std::int32_t block = -1;
    std::vector<std::uint8_t> written;
    // Its first send's place among the requests: a fence proves what was
    // sent before it only by a reply to one of its own sends.
    std::uint64_t firstSeq = 0;
    bool fence = false;
    // A read of a block known for sure, whose bytes show the replies in
    // step or not.
    bool check = false;
    // A frame came damaged while it was asked.
    bool damaged = false;
    // A reply to it was passed over as a copy: its patience starts anew at
    // its next send.
    bool passedOver = false;
};

// The last block answered came this long after it was last asked again or
// later: the reply of its first request, late.
inline constexpr std::uint32_t kGen2LateAfterRepeatMs = 100;

class TGen2Asking {
public:
    enum class TWait { Waiting, AskAgain, GiveUp };

    // `sendRaw` puts a frame on the link.
    explicit TGen2Asking(std::function<void(std::string_view frame)> sendRaw) : sendRaw_(std::move(sendRaw)) {}

    TGen2Line& Line() { return line_; }
    const TGen2Line& Line() const { return line_; }

    // ---- frames
    // Cuts the frame at the front of a channel's buffer (`direction`: kDir
    // Recv or kDirSend), and notes when a received one began to come.
    void Cut(VOrvGeneralDistributor* node, TDistributorChannel channel, int direction);
    // A frame came damaged: it may have been any reply.
    void Damaged();

    // ---- asking
    const TGen2Asked& Asked() const { return asking_; }
    // Nothing is asked any more.
    void Drop() { asking_ = TGen2Asked{}; }
    // A reply that may have been the request's own came, passed over: its
    // patience runs from its next send, whose reply then counts.
    void Answering() { asking_.passedOver = true; }
    // Asks `frame` at `now`: a new step, or the same request asked again;
    // whether it is to be sent now (Send). A request equal to one still
    // owed is not sent now but asked again after its interval.
    struct TAskStep {
        bool fresh;
        bool send;
    };
    TAskStep Ask(std::uint32_t now, std::string frame, bool fence, bool check);
    // Sends `frame` (the request asked): on the line from now.
    void Send(std::string_view frame);
    // Whether a fence of `fence`'s kind goes now (noted as the last one).
    bool FenceDue(std::uint32_t now, const TGen2Line::TFence& fence);
    std::uint8_t LastFence() const { return lastFence_; }
    std::uint32_t LastFenceSent() const { return lastFenceSent_; }
    // Whether the request asked waits, is asked again, or is given up
    // (`phaseOver`: the phase's bound has passed).
    TWait Wait(std::uint32_t now, const TGen2AskRule& rule, bool phaseOver) const;
    // The replies of the owed requests that keep `frame` back may still come
    // by themselves: they are waited for instead of a fence. `late`: the
    // request answered last was answered late.
    bool RepliesDue(std::string_view frame, bool equal, bool late) const;
    // A check read's sends: whether the reply answering `seq` was one's.
    bool TakeCheckReply(std::uint64_t seq) { return checkSends_.erase(seq) > 0; }
    // Check reads no longer owed are answered or lost.
    void ForgetAnsweredChecks();

    // ---- the reply of this step
    // A frame received at `nowTick`: decoded, or nothing where it came
    // damaged (noted so).
    std::optional<TGen2Reply> Receive(std::string_view frame, std::uint32_t nowTick);
    // The timing rules refuse the reply received: a copy as it is.
    bool Refuses(const TGen2Reply& reply) const;
    // The line takes the reply received: the request it answers.
    TGen2Answer Take(const TGen2Reply& reply);
    // The reply of this step and the request it answered, at `nowTick`.
    void Accept(TGen2Reply reply, std::optional<TGen2Request> answer, std::uint32_t nowTick);
    // When a reply last answered a request.
    std::uint32_t LastAnswerTick() const { return lastAnswerTick_; }
    void ClearReply();
    const TGen2Reply& Reply() const { return reply_; }
    const std::optional<TGen2Request>& Answer() const { return answer_; }
    // Whether the reply of this step answers the request asked; for a fence
    // and a check read, one of its own sends.
    bool Answered() const;
    bool FenceAnswered() const;
    bool CheckAnswered() const;
    // The fence's reply went to an earlier one, and another fence proves.
    bool FenceOvertaken() const;

    // ---- replies still coming
    // A new connection: no reply has come late yet.
    void NewConnection() { lateMs_ = 0; }
    // The longest a reply of this connection took, in ms.
    std::uint32_t LateMs() const { return lateMs_; }
    // The fence asked (or a block asked more than once) was answered at
    // `now`; the request asked is dropped.
    void FenceAnsweredAt(std::uint32_t now);
    void BlockAnsweredAt(std::uint32_t now);
    // The proof's fence brought its replies in: waited for as a block's.
    void SettleOn(std::string fence, std::uint32_t now);
    void ClearSettle() { settle_.clear(); }
    // The replies of the last proof, or of a block asked more than once,
    // still come: the next request waits.
    bool Settling(std::uint32_t now);
    // The reply a block read asked more than once took, while its repeats'
    // replies come (empty: none).
    std::string SettledRead() const;
    // The block answered last was answered late: the replies to its
    // repeats follow.
    bool AnsweredLate() const { return answeredLate_; }

private:
    std::function<void(std::string_view)> sendRaw_;
    TGen2Line line_;
    // The hand-over in which the frame being received began to come, and
    // that of the frame cut last.
    std::optional<std::uint32_t> frameFrom_;
    std::optional<std::uint32_t> cutFrom_;
    TGen2Asked asking_;
    TGen2Reply reply_;
    std::optional<TGen2Request> answer_;
    std::uint32_t nowUs_ = 0;  // when the reply received came
    std::uint32_t lateMs_ = 0;
    std::uint32_t lastAnswerTick_ = 0;
    bool answeredLate_ = false;
    // The fence of the last proof, or a block asked more than once, while
    // its replies come in, and when the last of them came.
    std::string settle_;
    std::string settleReply_;  // the reply a block asked more than once took
    std::uint32_t settleTick_ = 0;
    bool settleLate_ = false;  // answered late: the replies to its repeats follow
    std::uint8_t lastFence_ = 0;  // the command of the fence asked last
    std::uint32_t lastFenceSent_ = 0;
    std::set<std::uint64_t> checkSends_;  // the places of the check reads' sends
};

}  // namespace qv
