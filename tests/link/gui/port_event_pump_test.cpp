#include "link/gui/port_event_pump.h"

#include "tests/core/gui/qt_app.h"
#include "tests/platform/pty_pair.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::PtyPair;
using test::RunLoopUntil;

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::mt19937 gen(5);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
    return bytes;
}

// Writes everything to the far end; false when it did not go within `limit`.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (std::size_t done = 0; done < bytes.size();) {
        if (std::chrono::steady_clock::now() > end) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t w = ::write(fd, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 4096));
        if (w > 0) done += static_cast<std::size_t>(w);
    }
    return true;
}

struct PortOnPty {
    PtyPair pty;
    TVRQComm32 port;

    PortOnPty() {
        ::fcntl(pty.Master(), F_SETFL, ::fcntl(pty.Master(), F_GETFL) | O_NONBLOCK);
        port.SetAutoReconnect(false);
        port.SetCommPort(pty.SlavePath());
    }
};

TEST(PortEventPump, DataAndStateEventsArriveOnTheWindowThreadInPostingOrder) {
    PortOnPty p;
    TPortEventPump pump(p.port);
    std::vector<std::string> events;  // a run of data events counts once
    std::vector<std::uint8_t> got;
    bool offThread = false;
    const auto window = std::this_thread::get_id();
    p.port.SetOnStateChange([&](VOrvCommunicationComponent*, TCommState s) {
        offThread |= std::this_thread::get_id() != window;
        events.push_back("state " + std::to_string(static_cast<int>(s)));
    });
    p.port.SetOnReceiveData([&](VOrvCommunicationComponent*, const std::uint8_t* b, std::uint16_t n) {
        offThread |= std::this_thread::get_id() != window;
        if (events.empty() || events.back() != "data") events.push_back("data");
        got.insert(got.end(), b, b + n);
    });
    ASSERT_TRUE(RunLoopUntil([&] { return !events.empty(); }));
    ASSERT_TRUE(p.port.Open()) << p.port.LastError();

    const auto sent = Pattern(200 * 1024);
    std::thread writer([&] { WriteAll(p.pty.Master(), sent, 20s); });
    EXPECT_TRUE(RunLoopUntil([&] { return got.size() >= sent.size(); }, 30000));
    writer.join();
    p.pty.CloseMaster();  // the device goes (a pseudo-terminal drops what was not read)
    EXPECT_TRUE(RunLoopUntil([&] { return events.back() == "state 0"; }, 30000));
    EXPECT_EQ(events, (std::vector<std::string>{"state 1", "state 2", "data", "state 0"}));
    EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size() << " bytes";
    EXPECT_FALSE(offThread);
}

// The window stays responsive while a backlog of received data is handed
// over: each queued call handles messages for about 10 ms, and the event
// loop runs the window's timers between two calls. Without the bound the
// whole backlog would be handled in one call.
TEST(PortEventPump, ATimerKeepsFiringWhileAFloodIsDelivered) {
    PortOnPty p;
    TPortEventPump pump(p.port);
    std::size_t received = 0;
    p.port.SetOnReceiveData([&](VOrvCommunicationComponent*, const std::uint8_t*, std::uint16_t n) {
        received += n;
        // A window that takes a millisecond over every piece it shows.
        const auto busy = std::chrono::steady_clock::now() + 1ms;
        while (std::chrono::steady_clock::now() < busy) {
        }
    });
    ASSERT_TRUE(p.port.Open()) << p.port.LastError();

    // The backlog builds up while the window thread is busy elsewhere.
    const auto sent = Pattern(512 * 1024);
    ASSERT_TRUE(WriteAll(p.pty.Master(), sent, 20s));

    int ticksDuringFlood = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (received > 0 && received < sent.size()) ++ticksDuringFlood;
    });
    timer.start(10);
    EXPECT_TRUE(RunLoopUntil([&] { return received == sent.size(); }, 60000));
    EXPECT_GE(ticksDuringFlood, 5);
}

// A window that sets handlers on the port clears them before it goes; its
// pump goes with it. A state report that was waiting reaches nobody.
TEST(PortEventPump, AWindowDestroyedWhileAStateReportWaitsIsNeverCalled) {
    struct Window {
        TVRQComm32& port;
        TPortEventPump pump{port};
        std::vector<TCommState> states;
        explicit Window(TVRQComm32& p) : port(p) {
            port.SetOnStateChange([this](VOrvCommunicationComponent*, TCommState s) { states.push_back(s); });
        }
        ~Window() { port.SetOnStateChange(nullptr); }
    };
    PortOnPty p;
    auto window = std::make_unique<Window>(p.port);
    ASSERT_TRUE(p.port.Open()) << p.port.LastError();  // a report waits, a call is posted
    window.reset();
    QApplication::processEvents();
    p.port.ProcessMessages();

    // A window that owns its port destroys its pump and then the port, which
    // calls nothing as it goes, although its handlers still point at the window.
    struct OwningWindow {
        PtyPair pty;
        TVRQComm32 port;
        TPortEventPump pump{port};
        int calls = 0;
        OwningWindow() {
            port.SetAutoReconnect(false);
            port.SetCommPort(pty.SlavePath());
            port.SetOnStateChange([this](VOrvCommunicationComponent*, TCommState) { ++calls; });
        }
    };
    auto owning = std::make_unique<OwningWindow>();
    ASSERT_TRUE(owning->port.Open()) << owning->port.LastError();
    owning.reset();
    QApplication::processEvents();
}

}  // namespace
}  // namespace qv
