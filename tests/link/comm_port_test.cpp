#include "link/comm_port.h"

#include "core/error.h"
#include "platform/clock.h"

#include "tests/link/owner_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <filesystem>

#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::OwnerLoop;
using test::PtyPair;

std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
    return bytes;
}

// Writes everything to fd in pieces of varied size; gives up after `limit`.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::mt19937 gen(7);
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const std::size_t piece = std::min<std::size_t>(bytes.size() - done, 1 + gen() % 5000);
        const ssize_t w = ::write(fd, bytes.data() + done, piece);
        if (w < 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

std::vector<std::uint8_t> ReadExactly(int fd, std::size_t size, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<std::uint8_t> got;
    std::uint8_t buf[4096];
    while (got.size() < size && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

// A port on the slave side of a pseudo-terminal, closed, not reconnecting.
struct PortOnPty {
    PtyPair pty;
    std::vector<TCommState> states;  // outlives the port, whose end still reports
    TVRQComm32 port;
    OwnerLoop loop{port};

    PortOnPty() {
        port.SetAutoReconnect(false);
        port.SetCommPort(pty.SlavePath());
        port.SetOnStateChange([this](VOrvCommunicationComponent*, TCommState s) { states.push_back(s); });
    }
    bool OpenAndSettle() {
        if (!port.Open()) return false;
        return loop.RunUntil([&] { return !states.empty() && states.back() == TCommState::Open; },
                             30s);
    }
};

TEST(CommPort, ReceivedBytesArriveInOrderOnTheOwnerThreadInBoundedPieces) {
    PortOnPty p;
    ASSERT_TRUE(p.OpenAndSettle()) << p.port.LastError();

    const auto sent = Pattern(300 * 1024, 1);
    std::vector<std::uint8_t> got;
    std::size_t largest = 0;
    bool offThread = false;
    const auto owner = std::this_thread::get_id();
    int advanced = 0;
    p.port.SetOnReceiveData([&](VOrvCommunicationComponent* sender, const std::uint8_t* b,
                                std::uint16_t n) {
        EXPECT_EQ(sender, &p.port);
        offThread |= std::this_thread::get_id() != owner;
        largest = std::max<std::size_t>(largest, n);
        got.insert(got.end(), b, b + n);
    });
    p.port.SetOnAdvancedReceiveData(
        [&](VOrvCommunicationComponent*, TCommChannel channel, const std::uint8_t*, std::uint16_t) {
            EXPECT_EQ(channel, nullptr);
            ++advanced;
        });

    std::atomic<bool> written{false};
    std::thread writer([&] { written = WriteAll(p.pty.Master(), sent, 20s); });
    p.loop.RunUntil([&] { return got.size() >= sent.size(); }, 30s);
    writer.join();

    ASSERT_TRUE(written);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
    EXPECT_FALSE(offThread);
    EXPECT_LE(largest, 2048u);
    EXPECT_GT(advanced, 0);

    // A pseudo-terminal has no modem lines; that does not make the port lost.
    // Nothing else is posted now: the next wake-ups are modem-status polls.
    p.port.Timeouts().ModemPollPeriod = 0;
    const int polls = p.loop.WakeUps() + 3;
    EXPECT_TRUE(p.loop.RunUntil([&] { return p.loop.WakeUps() >= polls; }, 10s));
    p.port.ProcessMessages();
    EXPECT_EQ(p.port.GetState(), TCommState::Open);
    EXPECT_EQ(p.states, (std::vector<TCommState>{TCommState::Closed, TCommState::Open}));
}

TEST(CommPort, SentBytesArriveWholeAtTheFarEnd) {
    PortOnPty p;
    ASSERT_TRUE(p.OpenAndSettle()) << p.port.LastError();
    int txEmpty = 0;
    p.port.OnTxEmpty = [&](TVRQComm32*) { ++txEmpty; };

    const auto sent = Pattern(200 * 1024, 2);
    std::vector<std::uint8_t> got;
    std::thread reader([&] { got = ReadExactly(p.pty.Master(), sent.size(), 20s); });
    std::mt19937 gen(3);
    for (std::size_t done = 0; done < sent.size();) {
        const std::size_t piece = std::min<std::size_t>(sent.size() - done, 1 + gen() % 3000);
        ASSERT_TRUE(p.port.Send(sent.data() + done, static_cast<std::uint32_t>(piece)));
        done += piece;
    }
    reader.join();
    EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size() << " bytes";
    EXPECT_TRUE(p.loop.RunUntil([&] { return txEmpty > 0; }, 30s));
}

// The read thread sees the hang-up itself: the port does not wait for a
// modem-status poll, which never comes due here because the tick stands still.
TEST(CommPort, ClosingTheFarEndMakesThePortLostPromptly) {
    FakeClock clock(1000);
    ScopedClock useClock(clock);
    PortOnPty p;
    ASSERT_TRUE(p.OpenAndSettle()) << p.port.LastError();
    p.port.Timeouts().ModemPollPeriod = 10;

    p.pty.CloseMaster();
    ASSERT_TRUE(p.loop.RunUntil([&] { return p.states.back() == TCommState::Lost; }, 10s));
    EXPECT_EQ(p.port.GetState(), TCommState::Lost);
    EXPECT_FALSE(p.port.IsOpen());
    EXPECT_FALSE(p.port.Send("x", 1));
    // Closing a lost port makes it closed.
    p.port.Close();
    p.port.ProcessMessages();
    EXPECT_EQ(p.states, (std::vector<TCommState>{TCommState::Closed, TCommState::Open,
                                                 TCommState::Lost, TCommState::Closed}));
}

TEST(CommPort, NoDataEventFollowsAClose) {
    PortOnPty p;
    ASSERT_TRUE(p.OpenAndSettle()) << p.port.LastError();
    int received = 0;
    p.port.SetOnReceiveData([&](VOrvCommunicationComponent*, const std::uint8_t*, std::uint16_t) {
        ++received;
    });
    // Data arrives and is queued (the wake-up says so), but the owner does
    // not get to it before closing.
    const int wakeUps = p.loop.WakeUps();
    const auto bytes = Pattern(6000, 4);
    ASSERT_TRUE(WriteAll(p.pty.Master(), bytes, 30s));
    ASSERT_TRUE(p.loop.WaitForWakeUps(wakeUps + 1, 10s));

    // Close has ended the threads: whatever is delivered now is all there is.
    p.port.Close();
    p.port.ProcessMessages();
    EXPECT_EQ(received, 0);
    EXPECT_EQ(p.states.back(), TCommState::Closed);
    EXPECT_FALSE(p.port.Send("x", 1));
}

// The window may supply its wake-up after it has set handlers or opened the
// port. Messages already waiting must still bring a wake-up, or every later
// message (received bytes, a lost adapter) waits behind them for ever.
TEST(CommPort, AWakeUpSuppliedLateHearsOfWaitingMessages) {
    PtyPair pty;
    std::vector<TCommState> states;
    TVRQComm32 port;
    port.SetAutoReconnect(false);
    port.SetCommPort(pty.SlavePath());
    port.SetOnStateChange([&](VOrvCommunicationComponent*, TCommState s) { states.push_back(s); });
    ASSERT_TRUE(port.Open());
    OwnerLoop loop(port);
    const auto bytes = Pattern(100, 5);
    ASSERT_TRUE(WriteAll(pty.Master(), bytes, 30s));
    // An event loop drains only when woken.
    EXPECT_TRUE(loop.WaitForWakeUps(1, 10s));
}

std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// An open whose worker threads cannot start raises and leaves nothing open
// behind. Thread creation is made to fail in a child process by a process
// limit, which needs root to drop to a user of its own; the limit is raised
// until the read thread starts and the write thread fails.
TEST(CommPort, AnOpenWhoseThreadsCannotStartLeavesNoDescriptorBehind) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to limit a child's threads";
    PtyPair pty;
    constexpr uid_t kUser = 54321;  // a user without other processes
    ASSERT_EQ(::chown(pty.SlavePath().c_str(), kUser, kUser), 0);
    enum : int { kReadFailed = 10, kWriteFailed = 11, kLeaked = 12, kStarted = 13, kNoLimit = 14 };
    bool writeFailed = false;
    for (rlim_t limit = 1; limit <= 8 && !writeFailed; ++limit) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit threads{limit, limit};
            if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0 ||
                ::setrlimit(RLIMIT_NPROC, &threads) != 0)
                ::_exit(kNoLimit);
            int code = kStarted;
            {
                TVRQComm32 port;
                port.SetAutoReconnect(false);
                port.SetCommPort(pty.SlavePath());
                const std::size_t before = OpenDescriptors();
                try {
                    port.Open();
                } catch (const EQvError& e) {
                    code = OpenDescriptors() != before || port.IsOpen() ? kLeaked
                           : std::string(e.what()).find("Write") != std::string::npos
                               ? kWriteFailed
                               : kReadFailed;
                }
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        ASSERT_NE(code, kLeaked) << "limit " << limit << ": a descriptor was left open";
        if (code == kStarted || code == kNoLimit) break;
        writeFailed = code == kWriteFailed;
    }
    if (!writeFailed) GTEST_SKIP() << "no process limit stopped the write thread alone here";
}

TEST(CommPort, StateReports) {
    PtyPair pty;
    std::vector<int> states;  // outlives the port, whose end still reports
    TVRQComm32 port;
    OwnerLoop loop(port);
    port.SetAutoReconnect(false);
    port.SetCommPort(pty.SlavePath());
    // The port posts its state reports itself, as it acts: draining the
    // queue delivers every report made so far.
    // Nothing is reported before a handler is set.
    port.Close();
    port.ProcessMessages();
    port.SetOnAdvancedStateChange(
        [&](VOrvCommunicationComponent* sender, TCommChannel channel, TCommState s) {
            EXPECT_EQ(channel, sender);  // the port itself, whatever the main channel
            states.push_back(static_cast<int>(s));
        });
    port.ProcessMessages();
    EXPECT_EQ(states, (std::vector<int>{1}));

    // Opening an open port reopens it without reporting the close in between.
    ASSERT_TRUE(port.Open());
    ASSERT_TRUE(port.Open());
    port.ProcessMessages();
    EXPECT_EQ(states, (std::vector<int>{1, 2}));

    // An open that fails leaves the port blocked, with a message a user can act on.
    port.SetCommPort("/dev/qv-no-such-port");
    port.ProcessMessages();
    EXPECT_EQ(states, (std::vector<int>{1, 2, 1, 0}));
    EXPECT_EQ(port.GetState(), TCommState::Lost);
    EXPECT_NE(port.LastError().find("plugged in"), std::string::npos) << port.LastError();
    EXPECT_EQ(port.LastErrorKind(), TPortFailure::NotThere);

    // A name that is neither a device path nor COMn is refused, never searched for.
    port.SetCommPort("ttyUSB0");
    EXPECT_FALSE(port.Open());
    EXPECT_NE(port.LastError().find("not a port name"), std::string::npos);
    EXPECT_EQ(port.LastErrorKind(), TPortFailure::NotAName);
    EXPECT_EQ(port.LastErrorPort(), "ttyUSB0");
}

TEST(CommPort, LineSettingsTheDeviceRefusesFailWithAClearErrorButKeepThePortOpen) {
    PortOnPty p;
    // A pseudo-terminal always carries 8 data bits without parity.
    p.port.SetDataBits(TDataBits::_7);
    p.port.SetParity(TParity::Even);
    ASSERT_TRUE(p.port.Open());
    EXPECT_TRUE(p.port.IsOpen());
    EXPECT_NE(p.port.LastError().find("7 data bits"), std::string::npos) << p.port.LastError();

    p.port.SetDataBits(TDataBits::_8);
    EXPECT_NE(p.port.LastError().find("even parity"), std::string::npos) << p.port.LastError();
    p.port.SetParity(TParity::None);
    EXPECT_TRUE(p.port.UpdateDCB2()) << p.port.LastError();

    p.port.SetDataBits(TDataBits::_4);
    EXPECT_NE(p.port.LastError().find("4 data bits"), std::string::npos) << p.port.LastError();
    EXPECT_TRUE(p.port.IsOpen());
}

// Port settings as they stand, read from the configuration text.
TEST(CommPort, ConfigurationText) {
    TVRQComm32 port;
    port.SetAutoReconnect(false);
    const std::string defaults = R"("COM1","19200","8","1","None","1/1 1/1","10 0 0 0 0")";
    EXPECT_EQ(port.GetConfigAsString(), defaults);

    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        // the text written is read back unchanged
        {defaults.c_str(), defaults.c_str()},
        // missing, empty and "*" fields keep the current value
        {R"("*","9600")", R"("COM1","9600","8","1","None","1/1 1/1","10 0 0 0 0")"},
        {R"("","","7","*","Even")", R"("COM1","19200","7","1","Even","1/1 1/1","10 0 0 0 0")"},
        {"", defaults.c_str()},
        // values outside the tables keep the current value
        {R"("COM1","12000","9","3","even")", defaults.c_str()},
        {R"(*,*,*,1.5,Space)", R"("COM1","19200","8","1.5","Space","1/1 1/1","10 0 0 0 0")"},
        // lines: control ordinals and levels in several spellings
        {R"("*","*","*","*","*","2/false 3/TRUE")",
         R"("COM1","19200","8","1","None","2/0 3/1","10 0 0 0 0")"},
        {R"("*","*","*","*","*","0/1 4/0")",
         R"("COM1","19200","8","1","None","0/1 1/0","10 0 0 0 0")"},
        {R"("*","*","*","*","*","*","1 2 x 4 5")",
         R"("COM1","19200","8","1","None","1/1 1/1","1 2 0 4 5")"},
        {R"("/dev/ttyUSB3","460800","5","2","Mark","1/0 2/1","0 100 0 50 0")",
         R"("/dev/ttyUSB3","460800","5","2","Mark","1/0 2/1","0 100 0 50 0")"},
        // a name with a quote is written so that it reads back
        {R"("/dev/odd""name")", R"("/dev/odd""name","19200","8","1","None","1/1 1/1","10 0 0 0 0")"},
    };
    for (const auto& c : cases) {
        TVRQComm32 p;
        p.SetAutoReconnect(false);
        p.SetConfigAsString(c.text);
        EXPECT_EQ(p.GetConfigAsString(), c.expected) << c.text;
        EXPECT_FALSE(p.IsOpen());
        TVRQComm32 again;
        again.SetAutoReconnect(false);
        again.SetConfigAsString(p.GetConfigAsString());
        EXPECT_EQ(again.GetConfigAsString(), p.GetConfigAsString()) << c.text;
    }
    TVRQComm32 p;
    p.SetAutoReconnect(false);
    p.SetConfigAsString(R"("/dev/odd""name")");
    EXPECT_EQ(p.CommPort(), "/dev/odd\"name");
}

TEST(CommPort, ConfigurationTextReopensWhenAutoReconnecting) {
    PortOnPty p;
    ASSERT_TRUE(p.OpenAndSettle());
    // A change closes an open port; without reconnection it stays closed.
    p.port.SetConfigAsString(R"("*","9600")");
    EXPECT_FALSE(p.port.IsOpen());
    p.port.SetAutoReconnect(true);  // opens again
    EXPECT_TRUE(p.port.IsOpen());
    p.port.SetConfigAsString(R"("*","38400")");
    EXPECT_TRUE(p.port.IsOpen());
    EXPECT_EQ(p.port.BaudRate(), TBaudRate::__38400);
    // The same text again changes nothing and keeps the port as it is.
    p.port.SetConfigAsString(p.port.GetConfigAsString());
    EXPECT_TRUE(p.port.IsOpen());
}

TEST(CommPort, AssignCopiesSettingsButNotThePortName) {
    TVRQComm32 a, b;
    a.SetAutoReconnect(false);
    b.SetAutoReconnect(false);
    a.SetCommPort("COM5");
    b.SetCommPort("COM7");
    a.SetConfigAsString(R"("*","57600","7","2","Odd","0/0 2/1","5 6 7 8 9")");
    a.Timeouts().ModemPollPeriod = 1000;
    // The main port's handlers: none of them may fire for the copy.
    a.OnRequestHangup = [](TVRQComm32*) {};
    a.OnRing = [](TVRQComm32*, bool) {};
    a.OnChangedRLSD = [](TVRQComm32*, bool) {};
    a.OnErrorOther = [](TVRQComm32*, std::uint32_t) {};
    a.OnRxChar = [](TVRQComm32*) {};
    a.SetOnStateChange([](VOrvCommunicationComponent*, TCommState) {});
    a.SetOnReceiveData([](VOrvCommunicationComponent*, const std::uint8_t*, std::uint16_t) {});
    a.SetTraceHook([](const std::string&) {});
    bool ownStateHandler = false;
    b.SetOnStateChange([&](VOrvCommunicationComponent*, TCommState) { ownStateHandler = true; });
    b.Assign(a);
    EXPECT_EQ(b.CommPort(), "COM7");
    EXPECT_EQ(b.GetConfigAsString(), R"("COM7","57600","7","2","Odd","0/0 2/1","5 6 7 8 9")");
    EXPECT_EQ(b.Timeouts().ModemPollPeriod, 10u);
    EXPECT_FALSE(b.OnRequestHangup);
    EXPECT_FALSE(b.OnRing);
    EXPECT_FALSE(b.OnChangedRLSD);
    EXPECT_FALSE(b.OnErrorOther);
    EXPECT_FALSE(b.OnRxChar);
    EXPECT_FALSE(b.GetOnReceiveData());
    ASSERT_TRUE(b.GetOnStateChange());
    b.GetOnStateChange()(&b, TCommState::Closed);
    EXPECT_TRUE(ownStateHandler) << "the copy keeps its own state handler";
}

TEST(CommPort, SettingsDialogRoundTrip) {
    struct FakeDialog : IPortSettingsDialog {
        TResult result = TResult::Confirmed;
        TSerialSettings seen;
        TResult Execute(const std::string&, TSerialSettings& s, bool) override {
            seen = s;
            s.BaudRate = 115200;
            s.Parity = 1;
            s.RtsControl = 0;
            s.OutxCtsFlow = true;  // not taken from the dialog
            return result;
        }
    } dialog;
    TVRQComm32 port;
    port.SetAutoReconnect(false);
    EXPECT_FALSE(port.ConfigDialog(true));  // no dialog supplied
    port.SetSettingsDialog(&dialog);
    dialog.result = IPortSettingsDialog::TResult::Cancelled;
    EXPECT_TRUE(port.ConfigDialog(true));
    EXPECT_EQ(dialog.seen.BaudRate, 19200u);
    EXPECT_EQ(port.BaudRate(), TBaudRate::__19200);
    dialog.result = IPortSettingsDialog::TResult::Confirmed;
    EXPECT_FALSE(port.ConfigDialog(false));  // the closed port cannot take it
    EXPECT_EQ(port.BaudRate(), TBaudRate::_115200);
    EXPECT_EQ(port.Parity(), TParity::Odd);
    EXPECT_EQ(port.Signals().RTSControl(), VOrvSignalControl_RTSOff);
    EXPECT_FALSE(port.Signals().CTSHandshake());

    // Each port has the dialog its owner gave it; a probe port copied from
    // the main port has it too.
    TVRQComm32 other;
    other.SetAutoReconnect(false);
    EXPECT_FALSE(other.ConfigDialog(true));
    other.Assign(port);
    dialog.result = IPortSettingsDialog::TResult::Cancelled;
    EXPECT_TRUE(other.ConfigDialog(true));
}

// A worker thread that ends on an exception would leave the port open and
// deaf; it reports the port lost instead. The read thread is made to fail
// where it posts (the owner's wake-up raises).
TEST(CommPort, AReadThreadThatFailsMakesThePortLost) {
    PortOnPty p;
    std::vector<std::string> trace;
    p.port.SetTraceHook([&](const std::string& text) { trace.push_back(text); });
    ASSERT_TRUE(p.OpenAndSettle()) << p.port.LastError();

    p.loop.RaiseInNextWorkerWakeUp();
    ASSERT_EQ(::write(p.pty.Master(), "x", 1), 1);
    ASSERT_TRUE(p.loop.RunUntil([&] { return p.states.back() == TCommState::Lost; }, 10s));
    EXPECT_FALSE(p.port.IsOpen());
    EXPECT_NE(p.port.LastError().find("is lost"), std::string::npos) << p.port.LastError();
    EXPECT_EQ(p.port.LastErrorKind(), TPortFailure::Lost);
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace.front().find("wake-up failed"), std::string::npos) << trace.front();
}

// Closing gives each thread a bounded time to end. A thread that does not
// (here one that hangs in the owner's wake-up, standing for any call that
// does not return) is reported and left behind: the port closes all the same,
// and the late thread is let go once the report is made.
TEST(CommPort, AThreadThatDoesNotEndInTimeIsReportedAndThePortClosesAnyway) {
    PortOnPty p;
    p.port.SetThreadStopLimit(50ms);
    std::vector<std::string> trace;
    p.port.SetTraceHook([&](const std::string& text) {
        trace.push_back(text);
        p.loop.Release();
    });
    ASSERT_TRUE(p.OpenAndSettle()) << p.port.LastError();
    int received = 0;
    p.port.SetOnReceiveData([&](VOrvCommunicationComponent*, const std::uint8_t*, std::uint16_t) { ++received; });

    p.loop.HangInNextWorkerWakeUp();
    ASSERT_EQ(::write(p.pty.Master(), "x", 1), 1);
    ASSERT_TRUE(p.loop.WaitUntilHanging(10s));
    p.port.Close();
    // The read thread is stopped first (a busy machine may also keep the
    // write thread past so short a limit).
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace[0].find("read thread of the port " + p.pty.SlavePath() + " did not end within 50 ms"),
              std::string::npos)
        << trace[0];
    p.port.ProcessMessages();
    EXPECT_EQ(p.states.back(), TCommState::Closed);
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(p.port.Send("x", 1));
}

// The owner of a port is being torn down when the port goes: nothing it set
// is called any more (not even the wake-up), although a state report waits
// and the close makes another.
TEST(CommPort, DestroyingThePortCallsNoHandler) {
    PtyPair pty;
    std::atomic<bool> destroying{false};
    std::atomic<int> lateCalls{0};
    {
        TVRQComm32 port;
        port.SetAutoReconnect(false);
        port.SetCommPort(pty.SlavePath());
        const auto late = [&] {
            if (destroying) ++lateCalls;
        };
        port.SetWakeUp(late);
        port.SetTraceHook([&](const std::string&) { late(); });
        port.SetOnStateChange([&](VOrvCommunicationComponent*, TCommState) { late(); });
        port.SetOnAdvancedStateChange([&](VOrvCommunicationComponent*, TCommChannel, TCommState) { late(); });
        port.SetOnReceiveData([&](VOrvCommunicationComponent*, const std::uint8_t*, std::uint16_t) { late(); });
        port.OnRequestHangup = [&](TVRQComm32*) { late(); };
        ASSERT_TRUE(port.Open());
        destroying = true;
    }
    EXPECT_EQ(lateCalls, 0);
}

}  // namespace
}  // namespace qv
