// The terminal window, offscreen, under the link traffic it shows.
//
// Flood: the far end of a pseudo-terminal sends random bytes paced at 115200
// baud to a port whose data the terminal shows as received bytes, with the
// component's default limits (so trimming runs throughout) and the times
// shown. How late a 10 ms timer of the window thread fires, how much the
// resident memory grows from the first trim to the end, and how many bytes
// never reached the terminal.
//
// Capacity: the byte rate the terminal sustains with the main window's
// limits (11,000 lines, 6,553,500 characters) and a full output, against
// the 11,520 bytes/s of 115200 baud. The rate is taken over the window
// thread's processor time, which other programs on the machine do not
// inflate.
//
// An optional argument gives the flood's length in seconds (60).
#include "bench_util.h"

#include "link/gui/port_event_pump.h"
#include "link/gui/terminal.h"
#include "tests/platform/pty_pair.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using qv::bench::NowMs;
using qv::bench::Report;

constexpr double kLineRate = 115200 / 10.0;  // bytes per second of 115200 baud

double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// CPU time of the calling thread: what the work costs, whatever else runs.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

QTextDocument* Output(const qv::VOrvTerminal& term) {
    return term.Form()->findChild<QPlainTextEdit*>()->document();
}

void Flood(double seconds) {
    qv::test::PtyPair pty;
    ::fcntl(pty.Master(), F_SETFL, ::fcntl(pty.Master(), F_GETFL) | O_NONBLOCK);
    qv::TVRQComm32 port;
    port.SetAutoReconnect(false);
    port.SetBaudRate(qv::TBaudRate::_115200);
    port.SetCommPort(pty.SlavePath());
    port.Timeouts().ModemPollPeriod = 1000;  // as the main window sets it
    qv::TPortEventPump pump(port);

    qv::VOrvTerminal term;
    term.SetShowOptions(qv::votsoShowTimes);
    term.SetVisible(true);
    std::size_t received = 0;
    port.SetOnReceiveData([&](qv::VOrvCommunicationComponent*, const std::uint8_t* bytes, std::uint16_t n) {
        received += n;
        term.AddData(bytes, n, 0);
    });
    double residentAtFirstTrim = -1;
    QObject::connect(Output(term), &QTextDocument::contentsChange, [&](int, int removed, int) {
        if (removed > 0 && residentAtFirstTrim < 0) residentAtFirstTrim = ResidentBytes();
    });
    if (!port.Open()) {
        std::fprintf(stderr, "cannot open %s: %s\n", pty.SlavePath().c_str(), port.LastError().c_str());
        std::exit(1);
    }

    std::vector<double> lateness;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    double last = NowMs();
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const double now = NowMs();
        lateness.push_back(std::max(0.0, now - last - 10.0));
        last = now;
    });
    timer.start(10);

    std::atomic<std::size_t> sent{0};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::mt19937 gen(1);
        const double start = NowMs();
        std::vector<std::uint8_t> piece;
        for (double elapsed = 0; elapsed < seconds * 1000; elapsed = NowMs() - start) {
            const auto due = static_cast<std::size_t>(elapsed / 1000 * kLineRate);
            piece.clear();
            while (sent + piece.size() < due) piece.push_back(static_cast<std::uint8_t>(gen()));
            for (std::size_t off = 0; off < piece.size();) {
                pollfd p{pty.Master(), POLLOUT, 0};
                ::poll(&p, 1, 100);
                const ssize_t w = ::write(pty.Master(), piece.data() + off, piece.size() - off);
                if (w > 0) off += static_cast<std::size_t>(w);
            }
            sent += piece.size();
            std::this_thread::sleep_for(1ms);
        }
        done = true;
    });

    QEventLoop loop;
    QTimer check;
    double drainedBy = 0;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!done) return;
        if (drainedBy == 0) drainedBy = NowMs() + 2000;
        if (received >= sent || NowMs() > drainedBy) loop.quit();
    });
    check.start(50);
    loop.exec();
    writer.join();
    timer.stop();
    port.SetOnReceiveData(nullptr);

    std::sort(lateness.begin(), lateness.end());
    Report("term_flood_lag_p99_ms", lateness.empty() ? 0 : lateness[lateness.size() * 99 / 100], "ms");
    Report("term_flood_rss_growth_mb",
           residentAtFirstTrim < 0 ? 0 : std::max(0.0, ResidentBytes() - residentAtFirstTrim) / 1e6, "MB");
    Report("term_flood_lost_bytes", static_cast<double>(sent - std::min<std::size_t>(received, sent)), "bytes");
}

void Capacity() {
    qv::VOrvTerminal term;
    term.SetMaxLines(11000);
    term.SetMaxChars(6553500);
    term.SetShowOptions(qv::votsoShowTimes);
    term.SetVisible(true);
    bool full = false;
    QObject::connect(Output(term), &QTextDocument::contentsChange, [&](int, int removed, int) {
        full |= removed > 0;
    });
    std::mt19937 gen(2);
    std::vector<std::uint8_t> piece(64);  // what a port typically delivers at a time
    // One turn of the window's event loop: the pieces a port delivers in
    // about 10 ms at the rate measured, then the window's own work.
    auto turn = [&] {
        for (int i = 0; i < 40; ++i) {
            for (auto& b : piece) b = static_cast<std::uint8_t>(gen());
            term.AddData(piece.data(), static_cast<int>(piece.size()), 0);
        }
        QApplication::processEvents();
        return 40 * piece.size();
    };
    while (!full) turn();

    std::size_t bytes = 0;
    const double start = NowMs();
    const double cpuStart = ThreadCpuMs();
    while (NowMs() - start < 5000) bytes += turn();
    Report("term_capacity_ratio", static_cast<double>(bytes) / ((ThreadCpuMs() - cpuStart) / 1000) / kLineRate,
           "x");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    Flood(argc > 1 ? std::atof(argv[1]) : 60);
    Capacity();
    return 0;
}
