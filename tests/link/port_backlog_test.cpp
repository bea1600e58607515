// A port whose owner falls behind (a window busy elsewhere) keeps its memory
// bounded: the read thread stops reading while more than a mebibyte of
// received data waits, and at most one modem-status poll waits at a time.
// Nothing is lost: the rest waits in the kernel and arrives once the owner
// catches up.
#include "link/comm_port.h"
#include "link/port_threads.h"

#include "platform/clock.h"
#include "tests/link/owner_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::OwnerLoop;
using test::PtyPair;

constexpr std::size_t kFlood = 3 * kMaxUndeliveredBytes;

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::mt19937 gen(11);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
    return bytes;
}

// Writes `bytes` to the far end as fast as the near end takes them. Stalled
// once half a second has passed without progress: the reader has stopped.
class Writer {
public:
    Writer(int fd, const std::vector<std::uint8_t>& bytes) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);  // never stuck in a write
        thread_ = std::thread([this, fd, &bytes] { Run(fd, bytes); });
    }
    ~Writer() {
        stop_ = true;
        thread_.join();
    }
    std::size_t Written() const { return written_; }
    // False when everything was written without a stall.
    bool WaitUntilStalled(std::chrono::milliseconds limit) const {
        WaitFor([this] { return stalled_ || done_; }, limit);
        return stalled_;
    }
    bool WaitUntilDone(std::chrono::milliseconds limit) const { return WaitFor([this] { return done_.load(); }, limit); }

private:
    template <typename Done>
    static bool WaitFor(Done done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
        return done();
    }
    void Run(int fd, const std::vector<std::uint8_t>& bytes) {
        auto progress = std::chrono::steady_clock::now();
        while (!stop_ && written_ < bytes.size()) {
            pollfd p{fd, POLLOUT, 0};
            const ssize_t w = ::poll(&p, 1, 100) > 0
                                  ? ::write(fd, bytes.data() + written_, std::min<std::size_t>(bytes.size() - written_, 4096))
                                  : -1;
            const auto now = std::chrono::steady_clock::now();
            if (w > 0) {
                written_ += static_cast<std::size_t>(w);
                progress = now;
            } else if (now - progress > 500ms) {
                stalled_ = true;
            } else {
                std::this_thread::sleep_for(1ms);  // a full terminal may still report room
            }
        }
        done_ = written_ == bytes.size();
    }

    std::atomic<std::size_t> written_{0};
    std::atomic<bool> stalled_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(PortBacklog, TheReadThreadWaitsForItsOwnerWithAMebibyteAndOnePollQueued) {
    PtyPair pty;
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(fd, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &raw), 0);
    auto link = std::make_shared<TPortLink>();
    link->Fd = fd;
    link->StopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    link->Queue = std::make_shared<TPortQueue>();
    link->LastModemRead = GetTickCount() - 100000;  // the modem lines are due all the time
    const auto sent = Pattern(kFlood);
    std::vector<std::uint8_t> got;
    {
        // However the test ends, the thread is told to stop before it is awaited.
        struct Stop {
            int fd;
            ~Stop() {
                const std::uint64_t one = 1;
                [[maybe_unused]] const auto r = ::write(fd, &one, sizeof one);
            }
        };
        TReadThread thread(link);
        const Stop stop{link->StopFd};
        Writer writer(pty.Master(), sent);
        ASSERT_TRUE(writer.WaitUntilStalled(30s)) << writer.Written() << " bytes written";

        std::size_t waiting = 0;
        int polls = 0;
        while (auto m = link->Queue->Take()) {
            if (m->Kind == TPortMessageKind::Data) {
                waiting += m->Bytes.size();
                got.insert(got.end(), m->Bytes.begin(), m->Bytes.end());
            }
            polls += m->Kind == TPortMessageKind::ModemPoll;
        }
        EXPECT_LE(waiting, kMaxUndeliveredBytes + kReadPieceSize);
        EXPECT_EQ(polls, 1);
        EXPECT_LT(writer.Written(), kFlood);

        // The owner catches up, as the port does when it handles them.
        const auto end = std::chrono::steady_clock::now() + 30s;
        link->Undelivered -= waiting;
        link->PollQueued = false;
        while (got.size() < sent.size() && std::chrono::steady_clock::now() < end) {
            while (auto m = link->Queue->Take()) {
                if (m->Kind != TPortMessageKind::Data) continue;
                got.insert(got.end(), m->Bytes.begin(), m->Bytes.end());
                link->Undelivered -= m->Bytes.size();
            }
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(writer.WaitUntilDone(10s));
    }
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
}

// The port itself tells its read thread what it has handled: a port that
// fell behind delivers everything once its owner gets to it.
TEST(PortBacklog, APortThatFellBehindLosesNothing) {
    PtyPair pty;
    TVRQComm32 port;
    port.SetAutoReconnect(false);
    port.SetCommPort(pty.SlavePath());
    OwnerLoop loop(port);
    std::vector<std::uint8_t> got;
    port.SetOnReceiveData([&](VOrvCommunicationComponent*, const std::uint8_t* b, std::uint16_t n) {
        got.insert(got.end(), b, b + n);
    });
    ASSERT_TRUE(port.Open()) << port.LastError();
    const auto sent = Pattern(kFlood);
    Writer writer(pty.Master(), sent);
    ASSERT_TRUE(writer.WaitUntilStalled(30s)) << writer.Written() << " bytes written";
    EXPECT_LT(writer.Written(), kFlood);
    EXPECT_TRUE(loop.RunUntil([&] { return got.size() >= sent.size(); }, 30s));
    EXPECT_TRUE(writer.WaitUntilDone(10s));
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
}

}  // namespace
}  // namespace qv
