// What the generation-2 engine knows of its line: the requests it has sent
// whose replies are still owed, in the order sent. A reply names no request,
// but the device answers in order: a reply of one kind answers the earliest
// owed request of that kind, and every owed request before that one is lost.
// A reply that answers no owed request is dropped and leaves the line unsure.
//
// That match is harmless only while the engine keeps two rules: it never
// owes two requests of one reply kind that ask different things (MaySend),
// and it goes on to a request that another owed request of its kind would
// clash with only once a fence (FenceFor) has proven every such request
// answered or lost. A request is proven lost by a later reply, never by a
// clock.
//
// A reply doubled right behind its original must not answer the request
// sent next. Two rules catch the copy at no cost on a clean line: a reply
// handed over with the bytes during whose reading the request was sent was
// on the line before it; and a reply sooner than the request's and its own
// wire time at the line's rate cannot answer it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class VOrvCommunicationComponent;

// A request whose reply is owed.
struct TGen2Request {
    std::string frame;          // as sent: equal frames ask the same thing
    std::uint8_t reply = 0;     // the code its reply carries
    std::uint32_t sent = 0;     // tick it was sent
    std::uint32_t batch = 0;    // the hand-over of received bytes it was sent in
    std::uint32_t wireMs = 0;   // the least time before its reply can be in
};

// What became of a reply.
struct TGen2Answer {
    // The request it answers; nothing when it answers none.
    std::optional<TGen2Request> request;
    // Owed requests before it, now proven lost.
    int lost = 0;
};

class TGen2Line {
public:
    // The line's rate: bits a second and bits a byte (start, data, parity
    // and stop bits). A rate of 0 is unknown: only the hand-over rule holds.
    void SetRate(std::uint32_t bitsPerSecond, std::uint32_t bitsPerByte = 10);
    std::uint32_t Rate() const { return bitsPerSecond_; }

    // A request went out at `now`.
    void Sent(std::string_view frame, std::uint32_t now);
    // The bytes handed over to the engine from now on are a new hand-over;
    // the engine calls it after each step without a frame.
    void EndHandOver() { ++batch_; }
    // A reply came at `now` (a whole frame with a right checksum, of a
    // length its kind has: ReplyFits). Takes it off the owed requests with
    // every one before it.
    TGen2Answer Take(std::string_view reply, std::uint32_t now);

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

    bool Owes(std::uint8_t reply) const;
    const std::deque<TGen2Request>& Owed() const { return owed_; }
    // A reply answered no owed request since the last ClearUnsure.
    bool Unsure() const { return unsure_; }
    void ClearUnsure() { unsure_ = false; }

    // The code of the reply to a generation-2 command.
    static std::uint8_t ReplyCode(std::string_view frame);
    // Whether a frame is a generation-2 reply of a length its kind has: a
    // block read gives 8 bytes, a write and the reset nothing, GetVersion at
    // least the identification and the version.
    static bool ReplyFits(std::string_view frame);
    // The least wire time of a request and its reply, in whole ms.
    std::uint32_t WireMs(std::string_view request) const;

private:
    std::deque<TGen2Request> owed_;
    std::uint32_t batch_ = 0;
    std::uint32_t bitsPerSecond_ = 0;
    std::uint32_t bitsPerByte_ = 10;
    bool unsure_ = false;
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
