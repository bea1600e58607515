// A small owner loop that stands in for the window's event loop.
#pragma once

#include "link/comm_port.h"
#include "tests/platform/pty_pair.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace qv::test {

// The port's wake-up lands here; RunUntil delivers the port's messages on
// the calling thread until a condition holds or the time is up. The next
// wake-up on a worker thread can be made to raise or to hang, to stand for
// a worker that fails or does not return.
class OwnerLoop {
public:
    explicit OwnerLoop(TVRQComm32& port) : port_(port) {
        port_.SetWakeUp([this] {
            {
                std::lock_guard lock(mutex_);
                woken_ = true;
                ++wakeUps_;
            }
            cv_.notify_all();
            if (std::this_thread::get_id() == owner_) return;
            if (raiseNext_.exchange(false)) throw std::runtime_error("wake-up failed");
            if (hangNext_.exchange(false)) Hang();
        });
    }
    ~OwnerLoop() {
        Release();
        port_.SetWakeUp(nullptr);
    }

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
    // Waits, without delivering anything, until there have been `count`
    // wake-ups in all.
    bool WaitForWakeUps(int count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] { return wakeUps_ >= count; });
    }

    void RaiseInNextWorkerWakeUp() { raiseNext_ = true; }
    void HangInNextWorkerWakeUp() { hangNext_ = true; }
    // Waits until a worker hangs in its wake-up.
    bool WaitUntilHanging(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [this] { return hanging_; });
    }
    // Lets a hanging worker go on; any thread.
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }

private:
    void Hang() {
        std::unique_lock lock(mutex_);
        hanging_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return released_; });
    }

    TVRQComm32& port_;
    const std::thread::id owner_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable cv_;
    bool woken_ = false;
    int wakeUps_ = 0;
    std::atomic<bool> raiseNext_{false};
    std::atomic<bool> hangNext_{false};
    bool hanging_ = false;
    bool released_ = false;
};

}  // namespace qv::test
