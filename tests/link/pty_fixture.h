// A pseudo-terminal pair whose far end (the master) plays the device, and a
// small owner loop that stands in for the window's event loop.
#pragma once

#include "link/comm_port.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#include <pty.h>
#include <unistd.h>

namespace qv::test {

class PtyPair {
public:
    PtyPair() {
        char name[128] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) std::abort();
        path_ = name;
    }
    ~PtyPair() {
        CloseMaster();
        if (slave_ >= 0) ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int Master() const { return master_; }
    const std::string& SlavePath() const { return path_; }
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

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
