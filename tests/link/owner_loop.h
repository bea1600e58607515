// A small owner loop that stands in for the window's event loop.
#pragma once

#include "link/comm_port.h"
#include "tests/platform/pty_pair.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace qv::test {

// The port's wake-up lands here; RunUntil delivers the port's messages on
// the calling thread until a condition holds or the time is up.
class OwnerLoop {
public:
    explicit OwnerLoop(TVRQComm32& port) : port_(port) {
        port_.SetWakeUp([this] {
            std::lock_guard lock(mutex_);
            woken_ = true;
            ++wakeUps_;
            cv_.notify_one();
        });
    }
    ~OwnerLoop() { port_.SetWakeUp(nullptr); }

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            port_.ProcessMessages();
            if (done()) return true;
            std::unique_lock lock(mutex_);
            if (!cv_.wait_until(lock, end, [this] { return woken_; })) return done();
            woken_ = false;
        }
    }
    void RunFor(std::chrono::milliseconds time) {
        RunUntil([] { return false; }, time);
    }
    int WakeUps() {
        std::lock_guard lock(mutex_);
        return wakeUps_;
    }

private:
    TVRQComm32& port_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    int wakeUps_ = 0;
};

}  // namespace qv::test
