// A simulated device behind a pseudo-terminal, for end-to-end tests of the
// port, the channel tree and the protocol engines over a real tty.
//
// The simulator holds the master side of a pty and runs on its own thread.
// The program under test opens SlavePath() like any serial port. A persona
// (a device of one protocol generation, a modem, ...) answers what arrives;
// the simulator cuts the input into lines at CR, can pace both directions at
// a line rate (a pty moves bytes at once), keeps a log of the traffic and
// injects faults into the persona's replies.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qv::sim {

inline constexpr std::size_t kMemorySize = 2048;
using Memory = std::array<std::uint8_t, kMemorySize>;

enum class Direction { ToDevice, FromDevice };

struct TrafficRecord {
    double ms;  // since the simulator was created
    Direction direction;
    std::string bytes;
};

// A fault applied to the nth reply (counted from 1) to a request, or to any
// reply when `command` is -1. Unsolicited frames are never counted.
struct Fault {
    enum class Kind {
        Drop,             // the reply is not sent
        Delay,            // the reply, and every one after it, comes delay_ms later
        CorruptChecksum,  // the reply's checksum byte is wrong
        GoSilent,         // this reply and everything after it are not sent
    };
    Kind kind = Kind::Drop;
    int nth = 1;
    int command = -1;
    int delay_ms = 0;
};

class DeviceSimulator;

// What a persona may do from its handlers, which run on the simulator's
// thread with the simulator's lock held.
class SimContext {
public:
    // A reply to the request with command code `request` (-1 for text
    // answers); subject to the faults.
    void Reply(int request, std::string bytes);
    // Bytes sent on the device's own initiative (status frames, echo).
    void SendUnsolicited(std::string bytes);
    Memory& memory();
    double NowMs() const;

private:
    friend class DeviceSimulator;
    explicit SimContext(DeviceSimulator& sim) : sim_(sim) {}
    DeviceSimulator& sim_;
};

// The behaviour of one kind of device.
class Persona {
public:
    virtual ~Persona() = default;
    // One line of input, ending with its CR.
    virtual void OnLine(SimContext& ctx, std::string_view line) = 0;
    // Time-driven work (status frames); returns the time (SimContext::NowMs)
    // at which it wants to run again, or a negative value for never.
    virtual double OnTick(SimContext& ctx);
};

class DeviceSimulator {
public:
    // Opens the pty; the thread starts with Start().
    explicit DeviceSimulator(std::unique_ptr<Persona> persona);
    ~DeviceSimulator();
    DeviceSimulator(const DeviceSimulator&) = delete;
    DeviceSimulator& operator=(const DeviceSimulator&) = delete;

    // Path of the slave side, to be opened as a serial port.
    const std::string& SlavePath() const { return slave_path_; }

    void Start();
    // Stops the thread; safe to call twice. The pty stays open until the
    // simulator is destroyed.
    void Stop();

    // Paces both directions at `baud` with 10 bits a byte; 0 (the default)
    // moves bytes as fast as the pty does.
    void SetBaud(int baud);
    // Time the device takes before each reply (replies keep their order).
    void SetReplyDelayMs(int ms);
    void AddFault(const Fault& fault);
    void SetSilent(bool silent);
    bool IsSilent() const;
    // Prints the traffic to stderr as it passes (also on with QV_SIM_TRACE set).
    void SetTrace(bool on);

    std::vector<TrafficRecord> Traffic() const;
    // All bytes received or sent so far, in order.
    std::string BytesToDevice() const;
    std::string BytesFromDevice() const;
    void ClearTraffic();

    Memory GetMemory() const;
    void SetMemory(const Memory& memory);

    // Runs f with the persona, under the simulator's lock.
    template <typename P, typename F>
    decltype(auto) WithPersona(F&& f) {
        std::lock_guard<std::mutex> lock(mu_);
        return f(static_cast<P&>(*persona_));
    }

    // Waits until pred (run under the lock) holds or timeout_ms pass.
    bool WaitUntil(const std::function<bool()>& pred, int timeout_ms);
    // Waits until every reply has been written to the pty.
    bool WaitIdle(int timeout_ms);

private:
    friend class SimContext;

    struct Timed {
        double due;
        char byte;
    };

    double Now() const;
    void Run();
    void Emit(int request, std::string bytes, bool counted);
    void Enqueue(const std::string& bytes, double start);
    void ProcessInput(double now);
    void WriteOutput(double now);
    void Log(Direction direction, std::string_view bytes, double now);

    std::unique_ptr<Persona> persona_;
    int master_ = -1;
    int slave_ = -1;  // kept open so the master never sees a hang-up
    int wake_[2] = {-1, -1};
    std::string slave_path_;
    std::thread thread_;
    bool stop_ = false;

    mutable std::mutex mu_;
    std::condition_variable changed_;
    std::int64_t start_ns_ = 0;
    double byte_ms_ = 0;
    double reply_delay_ms_ = 0;
    bool silent_ = false;
    bool trace_ = false;
    struct FaultState {
        Fault fault;
        int seen = 0;
    };
    std::vector<FaultState> faults_;
    std::deque<Timed> input_;
    double last_input_due_ = 0;
    std::string line_;
    std::deque<Timed> output_;
    double last_output_due_ = 0;
    double tick_due_ = 0;
    std::vector<TrafficRecord> traffic_;
    Memory memory_{};
};

}  // namespace qv::sim
