/*
 * Drives the program's side of a simulated line. The constructor configures the port and binds it
 * to the channel tree, and RunUntil is the owner loop that feeds the port's messages to the tree
 * and ticks it. The port's wake-up callback sets a flag under the mutex and signals the condition
 * variable, so the loop sleeps until a message comes, a tick is due or the limit passes.
 */
#include "tests/sim/sim_link.h"

namespace qv::sim {

SimLink::SimLink(const std::string& path) {
    port.SetAutoReconnect(false);
    port.SetCommPort(path);
    port.SetBaudRate(TBaudRate::__19200);
    port.SetWakeUp([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        woken_ = true;
        cv_.notify_one();
    });
    root.SetComHandler(&port);
}

SimLink::~SimLink() {
    // The tree is unbound before the port closes, and the wake-up callback, which captures this,
    // is cleared only after the port is closed.
    root.SetComHandler(nullptr);
    port.Close();
    port.SetWakeUp(nullptr);
}

bool SimLink::Open() { return port.Open(); }

bool SimLink::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    auto nextTick = Clock::now();
    for (;;) {
        port.ProcessMessages();
        if (done()) return true;
        // With a fake clock the loop never waits: each turn advances the clock by one tick and
        // ticks the tree.
        if (fake_) {
            fake_->Advance(kTickMs);
            root.TimerTick();
            if (done()) return true;
            if (Clock::now() >= end) return false;
            continue;
        }
        const auto now = Clock::now();
        if (now >= nextTick) {
            root.TimerTick();
            nextTick = now + std::chrono::milliseconds(kTickMs);
            if (done()) return true;
        }
        if (now >= end) return false;
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_until(lock, std::min(nextTick, end), [this] { return woken_; });
        // The flag is cleared whether the wait ended by a wake-up or by timeout, so one wake-up
        // covers one turn.
        woken_ = false;
    }
}

void SimLink::RunFor(std::chrono::milliseconds time) {
    RunUntil([] { return false; }, time);
}

}  // namespace qv::sim
