// A simulated device without its line: the persona with its memory, the
// faults injected into its replies, the pacing of both directions at a line
// rate and the traffic log. It runs on the time its owner gives it, so that
// the same device answers behind a pseudo-terminal (real time, on the
// simulator's thread) and inside a test on the fake clock.
//
// Not thread-safe: the owner serialises every call.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sim {

inline constexpr std::size_t kMemorySize = 2048;
using Memory = std::array<std::uint8_t, kMemorySize>;

// Random bytes, the same for the same seed.
Memory RandomMemory(unsigned seed);

enum class Direction { ToDevice, FromDevice };

struct TrafficRecord {
    double ms;  // on the owner's time
    Direction direction;
    std::string bytes;
};

// A fault applied to the nth reply (counted from 1) to a request, or to any
// reply when `command` is -1, and with `every` to each every-th reply after
// it too, at most `times` times (0: no limit). Unsolicited frames are never
// counted.
struct Fault {
    enum class Kind {
        Drop,             // the reply is not sent
        Delay,            // the reply comes delay_ms late; the ones after it keep their order
        CorruptChecksum,  // the reply's checksum byte is wrong
        GoSilent,         // this reply and everything after it are not sent
        Double,           // the reply is sent twice, the second right behind the first
        NoDigit,          // a digit is no digit, under a checksum that fits (delay_ms picks it)
        Cut,              // the reply's end is lost: it runs into the next one (delay_ms picks where)
        LateCopy,         // the reply comes twice, the copy delay_ms after the first, behind what is sent by then
    };
    Kind kind = Kind::Drop;
    int nth = 1;
    int command = -1;
    int delay_ms = 0;
    int every = 0;
    int times = 0;
    // Counting starts with the first reply to a request of one of these
    // commands (a transfer's first block); empty: with the first reply.
    std::vector<int> start_on = {};
};

// How a reply is damaged on the line.
enum class Damage {
    None,
    Checksum,         // the checksum byte is wrong
    Digit,            // a digit is another digit, and the checksum no longer fits
    FittingNonDigit,  // a digit is no digit, and the checksum fits (as one time in 256)
    Cut,              // its end (with the carriage return) is lost: it runs into the next reply
};

// What becomes of one reply, as a test's schedule draws it: not sent, sent
// twice (the copy right behind, or copy_late_ms after the first and behind
// whatever the device sends by then, as a line that repeats a frame later
// does), damaged, or late. Dropped and sent twice with copy_late_ms, only
// the late copy comes: a reply that the line holds back without holding
// back the ones after it. `where` picks the byte a damage hits.
struct ReplyFate {
    bool drop = false;
    bool twice = false;
    int copy_late_ms = 0;
    Damage damage = Damage::None;
    unsigned where = 0;
    int late_ms = 0;
};

// What a persona may do from its handlers.
class SimContext {
public:
    // A reply to the request with command code `request` (-1 for text
    // answers); subject to the faults.
    virtual void Reply(int request, std::string bytes) = 0;
    // The same, each byte at least `gap_ms` after the one before it (a
    // reply that reaches the line in pieces).
    virtual void ReplySpaced(int request, std::string bytes, double gap_ms) = 0;
    // Bytes sent on the device's own initiative (status frames, echo).
    virtual void SendUnsolicited(std::string bytes) = 0;
    virtual Memory& memory() = 0;
    virtual double NowMs() const = 0;

protected:
    ~SimContext() = default;
};

// The behaviour of one kind of device.
class Persona {
public:
    virtual ~Persona() = default;
    // One line of input, ending with its LineEnd.
    virtual void OnLine(SimContext& ctx, std::string_view line) = 0;
    // The byte that ends a line of input.
    virtual char LineEnd() const { return '\r'; }
    // A persona that reads its input byte by byte (a modem, whose escape
    // depends on the time between bytes) answers true: it then gets OnByte
    // for each byte at the byte's due time (SimContext::NowMs) instead of
    // OnLine, and its OnTick runs after every input.
    virtual bool RawInput() const { return false; }
    virtual void OnByte(SimContext& ctx, char byte);
    // Time-driven work (status frames); returns the time (SimContext::NowMs)
    // at which it wants to run again, or a negative value for never.
    virtual double OnTick(SimContext& ctx);
};

class DeviceCore {
public:
    explicit DeviceCore(std::unique_ptr<Persona> persona);
    ~DeviceCore();
    DeviceCore(const DeviceCore&) = delete;
    DeviceCore& operator=(const DeviceCore&) = delete;

    // Time of one byte on the line in each direction; 0 moves bytes at once.
    void SetByteMs(double ms) { byte_ms_ = ms; }
    // Time the device takes before each reply (replies keep their order).
    void SetReplyDelayMs(double ms) { reply_delay_ms_ = ms; }
    void AddFault(const Fault& fault) { faults_.push_back({fault, 0}); }
    void SetSilent(bool silent) { silent_ = silent; }
    // Schedules a test draws: the fate of each counted reply (on top of the
    // faults), and whether a request line is lost on its way to the device.
    void SetReplyFates(std::function<ReplyFate(int request)> fates) { fates_ = std::move(fates); }
    void SetRequestLoss(std::function<bool(std::string_view line)> lose) { lose_ = std::move(lose); }
    bool IsSilent() const { return silent_; }
    // Prints the traffic to stderr as it passes (also on with QV_SIM_TRACE set).
    void SetTrace(bool on) { trace_ = on; }

    // Bytes that reached the device at `now`: each is taken one byte time
    // after the one before it.
    void Receive(std::string_view bytes, double now);
    // Runs what has fallen due by `now`: the input lines reach the persona,
    // then its timed work runs.
    void Run(double now);
    // The output that has fallen due by `now`, oldest first; Sent() takes the
    // first `count` of them off as gone out on the line.
    std::string DueOutput(double now) const;
    void Sent(std::size_t count, double now);
    // The earliest time after `now` at which something falls due, at most
    // `limit`; `blocked` tells that output is due already (and waits for room).
    double NextDue(double now, double limit, bool& blocked) const;
    bool Idle() const { return output_.empty() && input_.empty() && late_copies_.empty(); }

    const std::vector<TrafficRecord>& Traffic() const { return traffic_; }
    // Every request line that reached the device, in order, with when its
    // own reply (not a copy) has all come out: never (-1) when the request
    // was lost on its way, its reply dropped or damaged, or it is no
    // request the device answers.
    struct RequestRecord {
        std::string line;
        double replyDue = -1;
        double received = 0;  // when the line came in whole
    };
    const std::vector<RequestRecord>& Requests() const { return requests_; }
    // All bytes received or sent so far, in order.
    std::string BytesToDevice() const { return Bytes(Direction::ToDevice); }
    std::string BytesFromDevice() const { return Bytes(Direction::FromDevice); }
    void ClearTraffic() { traffic_.clear(); }

    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    Persona& persona() { return *persona_; }

private:
    class Context;
    struct Timed {
        double due;
        char byte;
    };
    // A copy that the line sends later than right behind its original.
    struct LateCopy {
        double due;
        std::string bytes;
    };
    struct FaultState {
        Fault fault;
        int seen = 0;
        int acted = 0;
        bool started = false;
    };

    void Emit(int request, std::string bytes, bool counted, double now, double gap_ms = 0);
    void Enqueue(const std::string& bytes, double start, double gap_ms);
    // A wrong checksum (never a carriage return), or the damage drawn.
    static void Spoil(std::string& bytes, Damage damage = Damage::Checksum, unsigned where = 0);
    void Log(Direction direction, std::string_view bytes, double now);
    std::string Bytes(Direction direction) const;

    std::unique_ptr<Persona> persona_;
    double byte_ms_ = 0;
    double reply_delay_ms_ = 0;
    bool silent_ = false;
    bool trace_ = false;
    std::vector<FaultState> faults_;
    std::function<ReplyFate(int)> fates_;
    std::function<bool(std::string_view)> lose_;
    std::deque<Timed> input_;
    double last_input_due_ = 0;
    std::string line_;
    std::deque<Timed> output_;
    double last_output_due_ = 0;
    std::vector<LateCopy> late_copies_;
    double tick_due_ = 0;
    std::vector<TrafficRecord> traffic_;
    std::vector<RequestRecord> requests_;
    // The request whose reply the persona gives now; none: -1.
    long answering_ = -1;
    Memory memory_{};
};

}  // namespace qv::sim
