// The program's side of a simulated line: a real serial port opened on the
// simulator's pty, a channel tree bound to it, and an owner loop that hands
// the port's messages to the tree as they come and ticks the tree every
// 10 ms, as the main window's timer does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "link/comm_port.h"
#include "link/distributor.h"
#include "platform/clock.h"

namespace qv::sim {

class SimLink {
public:
    static constexpr std::uint32_t kTickMs = 10;

    // Sets the port up on `path` (19200 baud); Open() opens it.
    explicit SimLink(const std::string& path);
    ~SimLink();
    SimLink(const SimLink&) = delete;
    SimLink& operator=(const SimLink&) = delete;

    bool Open();

    // Runs the owner loop until `done` holds or `limit` has passed (on the
    // steady clock); true when `done` held.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    void RunFor(std::chrono::milliseconds time);

    // With a fake clock the loop does not wait: each turn moves the clock
    // on by one tick (for lines on which nothing answers).
    void UseFakeClock(FakeClock* clock) { fake_ = clock; }

    TVRQComm32 port;
    VOrvTopDistributor root{"top"};

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    FakeClock* fake_ = nullptr;
};

}  // namespace qv::sim
