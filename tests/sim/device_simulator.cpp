#include "tests/sim/device_simulator.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "tests/sim/sim_frame.h"

namespace qv::sim {

namespace {

// A line longer than this without a CR is noise and is dropped.
constexpr std::size_t kMaxLine = 1024;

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

double Persona::OnTick(SimContext&) { return -1; }

void SimContext::Reply(int request, std::string bytes) { sim_.Emit(request, std::move(bytes), true); }

void SimContext::SendUnsolicited(std::string bytes) { sim_.Emit(-1, std::move(bytes), false); }

Memory& SimContext::memory() { return sim_.memory_; }

double SimContext::NowMs() const { return sim_.Now(); }

DeviceSimulator::DeviceSimulator(std::unique_ptr<Persona> persona) : persona_(std::move(persona)) {
    start_ns_ = SteadyNs();
    memory_.fill(0xFF);
    char name[256] = {};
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
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        CloseFd(master_);
        CloseFd(slave_);
        throw std::runtime_error("pipe2 failed");
    }
    if (const char* env = std::getenv("QV_SIM_TRACE"); env && *env) trace_ = true;
}

DeviceSimulator::~DeviceSimulator() {
    Stop();
    CloseFd(master_);
    CloseFd(slave_);
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
}

void DeviceSimulator::Start() {
    std::lock_guard<std::mutex> lock(mu_);
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
}

void DeviceSimulator::Stop() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (!thread_.joinable()) return;
        stop_ = true;
    }
    const char c = 0;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    thread_.join();
    changed_.notify_all();
}

double DeviceSimulator::Now() const { return static_cast<double>(SteadyNs() - start_ns_) / 1e6; }

void DeviceSimulator::SetBaud(int baud) {
    std::lock_guard<std::mutex> lock(mu_);
    byte_ms_ = baud > 0 ? 10000.0 / baud : 0;
}

void DeviceSimulator::SetReplyDelayMs(int ms) {
    std::lock_guard<std::mutex> lock(mu_);
    reply_delay_ms_ = ms;
}

void DeviceSimulator::AddFault(const Fault& fault) {
    std::lock_guard<std::mutex> lock(mu_);
    faults_.push_back({fault, 0});
}

void DeviceSimulator::SetSilent(bool silent) {
    std::lock_guard<std::mutex> lock(mu_);
    silent_ = silent;
}

bool DeviceSimulator::IsSilent() const {
    std::lock_guard<std::mutex> lock(mu_);
    return silent_;
}

void DeviceSimulator::SetTrace(bool on) {
    std::lock_guard<std::mutex> lock(mu_);
    trace_ = on;
}

std::vector<TrafficRecord> DeviceSimulator::Traffic() const {
    std::lock_guard<std::mutex> lock(mu_);
    return traffic_;
}

std::string DeviceSimulator::BytesToDevice() const {
    std::lock_guard<std::mutex> lock(mu_);
    std::string all;
    for (const auto& r : traffic_)
        if (r.direction == Direction::ToDevice) all += r.bytes;
    return all;
}

std::string DeviceSimulator::BytesFromDevice() const {
    std::lock_guard<std::mutex> lock(mu_);
    std::string all;
    for (const auto& r : traffic_)
        if (r.direction == Direction::FromDevice) all += r.bytes;
    return all;
}

void DeviceSimulator::ClearTraffic() {
    std::lock_guard<std::mutex> lock(mu_);
    traffic_.clear();
}

Memory DeviceSimulator::GetMemory() const {
    std::lock_guard<std::mutex> lock(mu_);
    return memory_;
}

void DeviceSimulator::SetMemory(const Memory& memory) {
    std::lock_guard<std::mutex> lock(mu_);
    memory_ = memory;
}

bool DeviceSimulator::WaitUntil(const std::function<bool()>& pred, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mu_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), pred);
}

bool DeviceSimulator::WaitIdle(int timeout_ms) {
    return WaitUntil([this] { return output_.empty() && input_.empty(); },
                     timeout_ms);
}

void DeviceSimulator::Log(Direction direction, std::string_view bytes, double now) {
    traffic_.push_back({now, direction, std::string(bytes)});
    if (trace_)
        std::fprintf(stderr, "[sim %9.3f] %s %s\n", now,
                     direction == Direction::ToDevice ? "<-" : "->", Printable(bytes).c_str());
}

void DeviceSimulator::Emit(int request, std::string bytes, bool counted) {
    if (silent_ || bytes.empty()) return;
    const double now = Now();
    double due = now + reply_delay_ms_;
    if (counted) {
        // Every fault counts the reply before any of them acts on it.
        bool drop = false;
        for (auto& fs : faults_) {
            if (fs.fault.command != -1 && fs.fault.command != request) continue;
            if (++fs.seen != fs.fault.nth) continue;
            switch (fs.fault.kind) {
            case Fault::Kind::Drop:
                drop = true;
                break;
            case Fault::Kind::GoSilent:
                silent_ = true;
                drop = true;
                break;
            case Fault::Kind::Delay:
                due += fs.fault.delay_ms;
                break;
            case Fault::Kind::CorruptChecksum:
                if (bytes.size() >= 3) {
                    char& sum = bytes[bytes.size() - 2];
                    char wrong = static_cast<char>(sum ^ 0x01);
                    if (wrong == '\r') wrong = static_cast<char>(sum ^ 0x02);
                    sum = wrong;
                }
                break;
            }
        }
        if (drop) return;
    }
    Enqueue(bytes, due);
}

void DeviceSimulator::Enqueue(const std::string& bytes, double start) {
    // A device answers in order: a late reply holds back the ones after it.
    double due = std::max(last_output_due_, start);
    for (char c : bytes) {
        due += byte_ms_;
        output_.push_back({due, c});
    }
    last_output_due_ = due;
}

void DeviceSimulator::ProcessInput(double now) {
    SimContext ctx(*this);
    while (!input_.empty() && input_.front().due <= now) {
        const char c = input_.front().byte;
        input_.pop_front();
        line_.push_back(c);
        if (c == '\r') {
            const std::string line = std::move(line_);
            line_.clear();
            persona_->OnLine(ctx, line);
        } else if (line_.size() > kMaxLine) {
            line_.clear();
        }
    }
}

void DeviceSimulator::WriteOutput(double now) {
    std::string chunk;
    for (const auto& t : output_) {
        if (t.due > now) break;
        chunk.push_back(t.byte);
    }
    if (chunk.empty()) return;
    const ssize_t n = ::write(master_, chunk.data(), chunk.size());
    if (n <= 0) return;  // the slave's queue is full: try again later
    Log(Direction::FromDevice, std::string_view(chunk).substr(0, static_cast<std::size_t>(n)), now);
    output_.erase(output_.begin(), output_.begin() + n);
}

void DeviceSimulator::Run() {
    std::unique_lock<std::mutex> lock(mu_);
    SimContext ctx(*this);
    tick_due_ = 0;
    while (!stop_) {
        double now = Now();
        ProcessInput(now);
        if (tick_due_ >= 0 && tick_due_ <= now) tick_due_ = persona_->OnTick(ctx);
        WriteOutput(now);
        changed_.notify_all();

        // Sleep until the next byte falls due, a delayed reply or a tick is
        // due, input arrives or the thread is told to stop.
        double next = now + 50;
        if (!input_.empty()) next = std::min(next, input_.front().due);
        if (tick_due_ >= 0) next = std::min(next, tick_due_);
        bool want_out = false;
        if (!output_.empty()) {
            if (output_.front().due <= now) want_out = true;  // blocked by a full queue
            else next = std::min(next, output_.front().due);
        }
        const double wait_ms = std::max(0.0, next - now);
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(wait_ms / 1000);
        ts.tv_nsec = static_cast<long>(std::fmod(wait_ms, 1000.0) * 1e6);
        pollfd fds[2] = {{master_, static_cast<short>(POLLIN | (want_out ? POLLOUT : 0)), 0},
                         {wake_[0], POLLIN, 0}};
        lock.unlock();
        const int rc = ::ppoll(fds, 2, &ts, nullptr);
        lock.lock();
        if (rc < 0 && errno != EINTR) break;
        if (stop_) break;
        if (rc > 0 && (fds[0].revents & POLLIN)) {
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) {
                now = Now();
                Log(Direction::ToDevice, std::string_view(buf, static_cast<std::size_t>(n)), now);
                double due = std::max(last_input_due_, now);
                for (ssize_t i = 0; i < n; ++i) {
                    due += byte_ms_;
                    input_.push_back({due, buf[i]});
                }
                last_input_due_ = due;
            }
        }
    }
    changed_.notify_all();
}

}  // namespace qv::sim
