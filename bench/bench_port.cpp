// The serial port over a pseudo-terminal: how long bytes written at the far
// end take to reach the owner thread, how many bytes per second it carries,
// and what an idle open port costs.
#include "bench_util.h"

#include "link/comm_port.h"
#include "tests/link/owner_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using qv::bench::NowMs;
using qv::bench::Report;

// CPU time of all threads of the process, from the scheduler's own account.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct Bench {
    qv::test::PtyPair pty;
    qv::TVRQComm32 port;
    qv::test::OwnerLoop loop{port};
    std::size_t received = 0;
    double lastArrival = 0;

    bool Open(qv::TBaudRate rate) {
        port.SetAutoReconnect(false);
        port.SetBaudRate(rate);
        port.SetCommPort(pty.SlavePath());
        port.Timeouts().ModemPollPeriod = 1000;  // as the main window sets it
        port.SetOnReceiveData([this](qv::VOrvCommunicationComponent*, const std::uint8_t*,
                                     std::uint16_t n) {
            received += n;
            lastArrival = NowMs();
        });
        return port.Open();
    }
};

}  // namespace

int main() {
    Bench b;
    if (!b.Open(qv::TBaudRate::_460800)) {
        std::fprintf(stderr, "cannot open %s: %s\n", b.pty.SlavePath().c_str(),
                     b.port.LastError().c_str());
        return 1;
    }
    b.loop.RunFor(50ms);

    // Latency: one small frame at a time, the owner thread waiting in its loop.
    std::vector<double> latencies;
    const std::uint8_t frame[8] = {0x8C, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 1000; ++i) {
        const std::size_t before = b.received;
        const double start = NowMs();
        if (write(b.pty.Master(), frame, sizeof frame) != sizeof frame) return 1;
        b.loop.RunUntil([&] { return b.received >= before + sizeof frame; }, 2s);
        latencies.push_back(b.lastArrival - start);
        std::this_thread::sleep_for(std::chrono::microseconds(500 + (i % 7) * 300));
    }
    std::sort(latencies.begin(), latencies.end());
    Report("port_latency_p50", latencies[latencies.size() / 2], "ms");
    Report("port_latency_p99", latencies[latencies.size() * 99 / 100], "ms");

    // Throughput: the far end writes as fast as the terminal takes it.
    {
        const std::size_t total = 32u << 20;
        const std::size_t start = b.received;
        std::thread writer([&] {
            std::vector<std::uint8_t> chunk(4096, 0x55);
            std::size_t done = 0;
            while (done < total) {
                pollfd p{b.pty.Master(), POLLOUT, 0};
                if (poll(&p, 1, 1000) <= 0) break;
                const ssize_t w = write(b.pty.Master(), chunk.data(), chunk.size());
                if (w <= 0) break;
                done += static_cast<std::size_t>(w);
            }
        });
        const double t0 = NowMs();
        b.loop.RunUntil([&] { return b.received - start >= total; }, 60s);
        const double t1 = NowMs();
        writer.join();
        Report("port_throughput", (b.received - start) / 1024.0 / ((t1 - t0) / 1000.0), "KiB/s");
        // What the fastest listed rate needs: 460800 baud, 10 bits a byte.
        Report("port_throughput_needed", 460800 / 10 / 1024.0, "KiB/s");
    }

    // Idle: an open port with its owner loop, nothing on the line, for 5 s.
    b.loop.RunFor(200ms);
    const double cpu0 = CpuMs(), wall0 = NowMs();
    b.loop.RunFor(5s);
    const double cpu1 = CpuMs(), wall1 = NowMs();
    Report("port_idle_cpu", 100.0 * (cpu1 - cpu0) / (wall1 - wall0), "percent");
    return 0;
}
