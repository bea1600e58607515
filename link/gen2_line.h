// What the generation-2 engine knows of its line: the requests it has sent
// whose replies are still owed, in the order sent. A reply names no request,
// but the device answers in order: a reply of one kind answers the earliest
// owed request of that kind, and every owed request before that one is lost.
// A reply that answers no owed request is dropped and leaves the line unsure,
// as does a frame dropped as damaged.
//
// That match is harmless only while the engine keeps two rules: it never
// owes two requests of one reply kind that ask different things (MaySend),
// and it goes on to a request that another owed request of its kind would
// clash with only once a fence (FenceFor) has proven every such request
// answered or lost. A request is proven lost by a later reply, never by a
// clock.
//
// A reply doubled on the line still slips through those rules: it answers
// the request sent next of its kind. What a copy leaves is one reply more
// than the requests: a later reply then answers nothing. So every credit
// counts only once a proof covers it: the reply to a fence (a request of a
// kind that is not owed) sent after it, with the line sure meanwhile: no
// reply that answered nothing, no damaged frame and no request proven lost
// (Unsure, Lost). A loss counts as well, since a loss and a copy of one
// kind leave as many replies as requests: where one shows, the other may
// hide.
//
// Two timing rules refuse most copies early, at no cost on a clean line. A
// reply handed over with the bytes during whose reading the request was
// sent was on the line before it; and a reply sooner than the request's and
// its own wire time at the line's rate cannot answer it. They only filter:
// each is measured so that it never refuses a true reply (a clock fine
// enough, less one step of it), and nothing rests on them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class VOrvCommunicationComponent;

// How a request is asked until it is answered: again every `interval` ms
// after its last send while fewer than `sends` went out; the step gives up
// once `patience` ms have passed since its first send and nothing answered.
struct TGen2AskRule {
    std::uint32_t interval;
    std::int32_t sends;
    std::uint32_t patience;
};

// Hello every 500 ms; the attempt fails after the eleventh time-out.
inline constexpr TGen2AskRule kGen2Hello{500, 11, 5500};
// GetVersion, GetParameters and the fence that proves them: 500 ms, then the
// connection starts over from Hello (the device may have lost its session);
// a reply however late still counts for its request. Each of them starts
// the connection over once; after that it is asked as a fence is, and its
// patience ends the connection.
inline constexpr TGen2AskRule kGen2Connect{500, 1, 500};
// The fences, made of GetParameters, GetVersion or Hello: 500 ms, four
// times again, and a reply up to 5 s late still counts.
inline constexpr TGen2AskRule kGen2Ask{500, 5, 5000};
// A block: 1000 ms, three times again, and a reply up to 5 s late still
// counts.
inline constexpr TGen2AskRule kGen2Block{1000, 4, 5000};
// The reset: 300 ms, four times again.
inline constexpr TGen2AskRule kGen2Reset{300, 5, 1500};

// A request whose reply is owed.
struct TGen2Request {
    std::string frame;          // as sent: equal frames ask the same thing
    std::uint8_t reply = 0;     // the code its reply carries
    std::uint64_t seq = 0;      // its place among the requests sent, from 1
    std::uint32_t sentUs = 0;   // the fine clock when it was sent
    std::uint32_t batch = 0;    // the hand-over of received bytes it was sent in
    std::uint32_t wireUs = 0;   // the least time before its reply can be in
    // Left owed by an earlier connection: a reply of its kind may come until
    // this long after the latest request of that kind it may stand for.
    std::uint32_t keptFromUs = 0;
};

// A frame received, decoded once where it comes in: every check reads this
// value, not the frame again.
struct TGen2Reply {
    std::string frame;                // as it came
    std::uint8_t code = 0;            // its reply code
    std::vector<std::uint8_t> bytes;  // its parameters
    // Whole: a length and digits its kind has (TGen2Line::ReplyFits).
    bool whole = false;

    static TGen2Reply Decode(std::string_view frame);
    // A block read's reply whose bytes begin with `expected`.
    bool Holds(const std::vector<std::uint8_t>& expected) const;
};

// What became of a reply.
struct TGen2Answer {
    // The request it answers; nothing when it answers none.
    std::optional<TGen2Request> request;
    // Owed requests before it, now proven lost.
    int lost = 0;
    // It answers none, and leaves the line unsure.
    bool stray = false;
    // It answers none, but a request of its kind of an earlier connection,
    // or one taken for lost, may still be answered: a late reply, no copy.
    bool late = false;
    // A request of its kind was owed, but the reply was on the line before
    // that request's reply could be (the timing rules): a copy for sure.
    bool refused = false;
};

class TGen2Line {
public:
    // The line's rate: bits a second and bits a byte (start, data, parity
    // and stop bits). A rate of 0 is unknown: only the hand-over rule holds.
    void SetRate(std::uint32_t bitsPerSecond, std::uint32_t bitsPerByte = 10);
    std::uint32_t Rate() const { return bitsPerSecond_; }
    // The step of the clock the times are read from, in microseconds: two
    // readings may lie that much closer than the moments they stand for.
    void SetClockStep(std::uint32_t stepUs) { clockStepUs_ = stepUs; }

    // A request went out at `nowUs` (fine clock).
    void Sent(std::string_view frame, std::uint32_t nowUs);
    // The bytes handed over to the engine from now on are a new hand-over;
    // the engine calls it after each step without a frame.
    void EndHandOver() { ++batch_; }
    // The hand-over of received bytes now running.
    std::uint32_t HandOver() const { return batch_; }
    // A reply came at `nowUs` (a whole frame with a right checksum, of a
    // length and digits its kind has: ReplyFits), its first byte handed over
    // in `fromHandOver` (HandOver()). Takes it off the owed requests with
    // every one before it.
    TGen2Answer Take(std::string_view reply, std::uint32_t nowUs, std::uint32_t fromHandOver);
    // Whether Take would refuse the reply by the timing rules: a request of
    // its kind is owed, but the reply was on the line before its own could be.
    bool Refuses(std::string_view reply, std::uint32_t nowUs, std::uint32_t fromHandOver) const;
    // A frame was dropped as damaged: it may have been any reply.
    void Damaged() { damaged_ = true; }

    // Whether `frame` may be sent now: no owed request of its reply kind
    // asks something else.
    bool MaySend(std::string_view frame) const;
    // A fence for `frame`: a request (GetParameters, GetVersion or Hello)
    // of a kind whose earliest owed request, if any, comes after every owed
    // request that keeps `frame` back, so that its reply proves them all
    // answered or lost. When every fence kind is owed before one of them,
    // the one owed latest, which proves nothing yet: its reply takes the
    // older requests off, and the next fence proves.
    struct TFence {
        std::uint8_t command;
        bool proves;
    };
    TFence FenceFor(std::string_view frame) const;
    // A fence that proves the whole line: of a kind not owed at all (other
    // than `avoid`, the fence before, where another is not owed either), or,
    // when every fence kind is owed, the one owed latest (proving nothing
    // yet, as above).
    TFence Fence(std::uint8_t avoid = 0) const;

    bool Owes(std::uint8_t reply) const;
    bool OwesFrame(std::string_view frame) const;
    // Whether a request equal to `frame` owed (or proven lost, or of an
    // earlier connection) was sent less than `withinUs` before `nowUs`.
    bool OwesFrameWithin(std::string_view frame, std::uint32_t nowUs, std::uint32_t withinUs) const;
    const std::deque<TGen2Request>& Owed() const { return owed_; }
    // A reply answered no owed request, or a frame was damaged, since the
    // last proof: a proof now is in doubt. A reply may have been credited to
    // a request it does not answer, the fence's among them; the extra reply
    // that leaves may show as one of another kind (a reply credited past an
    // owed request of another kind takes that one off as lost, and its own
    // reply then answers nothing).
    bool Unsure() const;
    // A reply that answered nothing came since the last proof, and no
    // request of an earlier connection explains it: a reply came twice. One
    // that was on the line before anything sent since the proof could be
    // answered (handed over with the proof's reply, or before a request went
    // out) belongs to the time before the proof: the device answers in
    // order, so it answers nothing proven there; it is a copy, and puts
    // nothing in doubt.
    bool Stray() const { return copies_ > 0; }
    // The last reply that answered nothing is known for a copy that
    // misleads nothing: it leaves the line sure.
    void Excuse();
    // A frame was dropped as damaged since the last proof.
    bool Damage() const { return damaged_; }
    // A reply that answered nothing came since the last proof, copy or late.
    bool Strays() const { return strays_ > 0; }
    // A request was proven lost since the last proof.
    bool Lost() const { return lost_; }
    // A reply of kind `reply` may still come late: a request of that kind
    // of an earlier connection, or one taken for lost, may still be
    // answered.
    bool MayStillCome(std::uint8_t reply, std::uint32_t nowUs) const;
    // A fence's reply proved every request before it answered or lost:
    // a new stretch starts. (The reply taken for a later request may have
    // been a copy: a request it proved lost may still be answered, and one
    // equal to it goes no sooner than its interval after it:
    // OwesFrameWithin.)
    void Proved();
    // Nothing owed, and nothing asked or heard since the last proof.
    bool Quiet() const;
    // A new connection: nothing is owed any more. A reply to an earlier
    // connection's request that comes now answers nothing, and shows; it
    // puts a proof in doubt like any such reply, but it is late, not a copy
    // (Stray), for as long as such a reply still counts (`keepUs`).
    void NewConnection(std::uint32_t nowUs, std::uint32_t keepUs);
    // The place the next request sent will have.
    std::uint64_t NextSeq() const { return seq_ + 1; }

    // The code of the reply to a generation-2 command.
    static std::uint8_t ReplyCode(std::string_view frame);
    // Whether a frame is a generation-2 reply of a length its kind has (a
    // block read gives 8 bytes, a write and the reset nothing, GetVersion at
    // least the identification and the version) whose parameters are all
    // hexadecimal digits: a reply cut short and joined to the next frame
    // can have a fitting length and checksum, never such digits.
    static bool ReplyFits(std::string_view frame);
    // The least wire time of a request and its reply, in microseconds; 0
    // while the rate is unknown.
    std::uint32_t WireUs(std::string_view request) const;

private:
    bool TooSoon(const TGen2Request& request, std::uint32_t nowUs, std::uint32_t from) const;

    std::deque<TGen2Request> owed_;
    std::uint32_t batch_ = 0;
    std::uint64_t seq_ = 0;
    std::uint32_t bitsPerSecond_ = 0;
    std::uint32_t bitsPerByte_ = 10;
    std::uint32_t clockStepUs_ = 1000;
    // Since the last proof: whether a request went out, a reply answered
    // nothing, a frame was damaged or a request was proven lost.
    bool sent_ = false;
    std::uint32_t sentBatch_ = 0;  // the hand-over the first of them went out in
    int strays_ = 0;
    int copies_ = 0;   // those of strays_ that no earlier connection explains
    bool lastLate_ = false;
    bool damaged_ = false;
    bool lost_ = false;
    // Requests of earlier connections that were owed when a new one began.
    std::deque<TGen2Request> earlier_;
    std::uint32_t keepUs_ = 0;
    // Requests proven lost since the last proof, and before it.
    std::deque<TGen2Request> lostSince_;
    std::deque<TGen2Request> lostBefore_;
    // Requests taken for lost: a reply of theirs that still comes is late.
    std::deque<TGen2Request> takenLost_;
};

// The rate of the serial port under `link`, in bits a second and bits a
// byte (the least the port's framing gives); 0 when the link is no serial
// port or a pseudo-terminal, which moves bytes at once whatever its rate.
struct TLineRate {
    std::uint32_t bitsPerSecond = 0;
    std::uint32_t bitsPerByte = 10;
};
TLineRate LineRateOf(const VOrvCommunicationComponent* link);

}  // namespace qv
