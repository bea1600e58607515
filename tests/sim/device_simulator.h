// A simulated device behind a pseudo-terminal, for end-to-end tests of the
// port, the channel tree and the protocol engines over a real tty.
//
// The simulator holds the master side of a pty and runs on its own thread.
// The program under test opens SlavePath() like any serial port. A persona
// (a device of one protocol generation, a modem, ...) answers what arrives;
// the simulator cuts the input into lines at CR, can pace both directions at
// a line rate (a pty moves bytes at once), keeps a log of the traffic and
// injects faults into the persona's replies (all of it in DeviceCore, which
// this simulator runs on real time).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/device_core.h"

namespace qv::sim {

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
        return f(static_cast<P&>(core_.persona()));
    }

    // Waits until pred (run under the lock) holds or timeout_ms pass.
    bool WaitUntil(const std::function<bool()>& pred, int timeout_ms);
    // Waits until every reply has been written to the pty.
    bool WaitIdle(int timeout_ms);

private:
    double Now() const;
    void Run();
    void WriteOutput(double now);

    int master_ = -1;
    int slave_ = -1;  // kept open so the master never sees a hang-up
    int wake_[2] = {-1, -1};
    std::string slave_path_;
    std::thread thread_;
    bool stop_ = false;

    mutable std::mutex mu_;
    std::condition_variable changed_;
    std::int64_t start_ns_ = 0;
    DeviceCore core_;
};

}  // namespace qv::sim
