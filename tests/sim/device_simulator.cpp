/*
 * Runs a DeviceCore on real time behind the master side of a pseudo-terminal. The constructor
 * opens the pty in raw mode, plus a nonblocking pipe used only to wake the thread. Start launches
 * a thread that loops in Run: it feeds bytes read from the master to the core, writes whatever
 * output the core says is due, and sleeps in ppoll until the core's next deadline, new input or a
 * byte on the pipe. Every setter and query takes mu_, which Run holds except while it sleeps, and
 * changed_ is signalled after each pass so WaitUntil can re-check its predicate.
 */
#include "tests/sim/device_simulator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace qv::sim {

namespace {

std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

DeviceSimulator::DeviceSimulator(std::unique_ptr<Persona> persona) : core_(std::move(persona)) {
    // Taken first, so Now() counts milliseconds from construction.
    start_ns_ = SteadyNs();
    char name[256] = {};
    // openpty writes the slave's path into name, which SlavePath() later returns.
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    slave_path_ = name;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Raw until the port sets its own mode: no echo, no CR translation.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    // A throwing constructor gets no destructor call, so the pty descriptors are closed here by
    // hand.
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        CloseFd(master_);
        CloseFd(slave_);
        throw std::runtime_error("pipe2 failed");
    }
}

DeviceSimulator::~DeviceSimulator() {
    // The thread is joined before the descriptors it polls are closed.
    Stop();
    CloseFd(master_);
    CloseFd(slave_);
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
}

void DeviceSimulator::Start() {
    std::lock_guard<std::mutex> lock(mu_);
    // A second Start while the thread runs does nothing.
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
}

void DeviceSimulator::Stop() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (!thread_.joinable()) return;
        // Set under the lock, so Run sees it when it relocks after ppoll.
        stop_ = true;
    }
    const char c = 0;
    // The byte makes the thread's ppoll return at once instead of after its timeout.
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    thread_.join();
    // After the join, so waiters re-check against the thread's final state.
    changed_.notify_all();
}

double DeviceSimulator::Now() const { return static_cast<double>(SteadyNs() - start_ns_) / 1e6; }

void DeviceSimulator::SetBaud(int baud) {
    std::lock_guard<std::mutex> lock(mu_);
    // Ten bits a byte: at 9600 baud each byte takes 10000 / 9600, about 1.04 ms; zero or a
    // negative rate turns pacing off.
    core_.SetByteMs(baud > 0 ? 10000.0 / baud : 0);
}

void DeviceSimulator::SetReplyDelayMs(int ms) {
    std::lock_guard<std::mutex> lock(mu_);
    core_.SetReplyDelayMs(ms);
}

void DeviceSimulator::AddFault(const Fault& fault) {
    std::lock_guard<std::mutex> lock(mu_);
    core_.AddFault(fault);
}

void DeviceSimulator::SetSilent(bool silent) {
    std::lock_guard<std::mutex> lock(mu_);
    core_.SetSilent(silent);
}

bool DeviceSimulator::IsSilent() const {
    std::lock_guard<std::mutex> lock(mu_);
    return core_.IsSilent();
}

void DeviceSimulator::SetTrace(bool on) {
    std::lock_guard<std::mutex> lock(mu_);
    core_.SetTrace(on);
}

std::vector<TrafficRecord> DeviceSimulator::Traffic() const {
    std::lock_guard<std::mutex> lock(mu_);
    return core_.Traffic();
}

std::string DeviceSimulator::BytesToDevice() const {
    std::lock_guard<std::mutex> lock(mu_);
    return core_.BytesToDevice();
}

std::string DeviceSimulator::BytesFromDevice() const {
    std::lock_guard<std::mutex> lock(mu_);
    return core_.BytesFromDevice();
}

void DeviceSimulator::ClearTraffic() {
    std::lock_guard<std::mutex> lock(mu_);
    core_.ClearTraffic();
}

Memory DeviceSimulator::GetMemory() const {
    std::lock_guard<std::mutex> lock(mu_);
    return core_.memory();
}

void DeviceSimulator::SetMemory(const Memory& memory) {
    std::lock_guard<std::mutex> lock(mu_);
    core_.memory() = memory;
}

bool DeviceSimulator::WaitUntil(const std::function<bool()>& pred, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mu_);
    // wait_for runs pred under the lock on each wake-up and returns its last value when the time
    // runs out.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), pred);
}

bool DeviceSimulator::WaitIdle(int timeout_ms) {
    // Idle() is read under mu_, since WaitUntil holds it while the predicate runs.
    return WaitUntil([this] { return core_.Idle(); }, timeout_ms);
}

void DeviceSimulator::WriteOutput(double now) {
    // Called from Run with mu_ held.
    const std::string chunk = core_.DueOutput(now);
    if (chunk.empty()) return;
    const ssize_t n = ::write(master_, chunk.data(), chunk.size());
    if (n <= 0) return;  // the slave's queue is full: try again later
    // The core is told only the n bytes the write took, so a partial write is accounted exactly.
    core_.Sent(static_cast<std::size_t>(n), now);
}

void DeviceSimulator::Run() {
    std::unique_lock<std::mutex> lock(mu_);
    while (!stop_) {
        // One timestamp per pass, so Run, WriteOutput and NextDue agree on the time.
        double now = Now();
        core_.Run(now);
        WriteOutput(now);
        changed_.notify_all();

        // Sleep until the next byte falls due, a delayed reply or a tick is
        // due, input arrives or the thread is told to stop.
        bool want_out = false;
        // now + 50 is passed as the latest wake-up; want_out comes back set when POLLOUT should be
        // watched too.
        const double next = core_.NextDue(now, now + 50, want_out);
        const double wait_ms = std::max(0.0, next - now);
        timespec ts{};
        // For 1234.5 ms: tv_sec is 1 and tv_nsec is 234.5 ms as 234500000 ns.
        ts.tv_sec = static_cast<time_t>(wait_ms / 1000);
        ts.tv_nsec = static_cast<long>(std::fmod(wait_ms, 1000.0) * 1e6);
        pollfd fds[2] = {{master_, static_cast<short>(POLLIN | (want_out ? POLLOUT : 0)), 0},
                         {wake_[0], POLLIN, 0}};
        // The lock is dropped for the sleep so tests can call the setters and WaitUntil meanwhile.
        lock.unlock();
        const int rc = ::ppoll(fds, 2, &ts, nullptr);
        lock.lock();
        // An interrupted ppoll just starts another pass; any other error ends the thread.
        if (rc < 0 && errno != EINTR) break;
        if (stop_) break;
        if (rc > 0 && (fds[0].revents & POLLIN)) {
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            // Input is stamped with a fresh Now(), since the pass's now is stale after the sleep.
            if (n > 0) core_.Receive(std::string_view(buf, static_cast<std::size_t>(n)), Now());
        }
    }
    // Lets waiters see the thread's exit.
    changed_.notify_all();
}

}  // namespace qv::sim
