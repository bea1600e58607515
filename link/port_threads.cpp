#include "link/port_threads.h"

#include "core/ticks.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>

#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qv {

// ------------------------------------------------------------------ the link

TPortLink::~TPortLink() {
    if (Fd >= 0) ::close(Fd);
    if (StopFd >= 0) ::close(StopFd);
}

void TPortLink::Post(TPortMessage message) const {
    message.Session = Session;
    Queue->Post(std::move(message));
}

void TPortLink::PostHangupRequest() const { Post({TPortMessageKind::Error, 0, 0, {}}); }

void TPortLink::PostLost(int error, const std::string& why) const {
    Post({TPortMessageKind::Error, static_cast<std::uint32_t>(error ? error : EIO), 1, {why.begin(), why.end()}});
}

// ---------------------------------------------------------------- the threads

namespace {

void ReportFailure(const TPortLink& link, const char* what) noexcept {
    try {
        link.PostLost(EIO, std::string("A port thread ended on an error: ") + what);
    } catch (...) {
        // Nothing is left to tell it with. (A wake-up that raised still
        // delivers: the message is queued before the wake-up runs.)
    }
}

}  // namespace

TPortThread::~TPortThread() { JoinFor(kPortThreadStopLimit); }

bool TPortThread::JoinFor(std::chrono::milliseconds limit) {
    if (!thread_.joinable()) return true;
    bool done = false;
    {
        std::unique_lock lock(end_->mutex);
        done = end_->ended.wait_for(lock, limit, [this] { return end_->done; });
    }
    if (!done) {
        // It holds its link and its end record, so it can finish on its own.
        thread_.detach();
        return false;
    }
    thread_.join();  // it has only to return
    return true;
}

void TPortThread::Start(std::shared_ptr<TPortLink> link, std::function<void(TPortLink&)> body) {
    thread_ = std::thread([link = std::move(link), end = end_, body = std::move(body)] {
        try {
            body(*link);
        } catch (const std::exception& e) {
            ReportFailure(*link, e.what());
        } catch (...) {
            ReportFailure(*link, "unknown exception");
        }
        {
            std::lock_guard lock(end->mutex);
            end->done = true;
        }
        end->ended.notify_all();
    });
}

namespace {

bool StopRequested(const TPortLink& link) {
    pollfd p{link.StopFd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Changes of the line counters since the last look, as event and error bits.
struct LineCounters {
    bool supported = false;
    serial_icounter_struct last{};

    void Start(int fd) { supported = ::ioctl(fd, TIOCGICOUNT, &last) == 0; }

    // False when the device has gone.
    bool Check(int fd, std::uint32_t& mask, std::uint32_t& errors) {
        if (!supported) return true;
        serial_icounter_struct now{};
        if (::ioctl(fd, TIOCGICOUNT, &now) != 0) {
            if (IsVanishedDeviceError(errno)) return false;
            supported = false;
            return true;
        }
        if (now.cts != last.cts) mask |= kEvCts;
        if (now.dsr != last.dsr) mask |= kEvDsr;
        if (now.dcd != last.dcd) mask |= kEvRlsd;
        if (now.rng != last.rng) mask |= kEvRing;
        if (now.brk != last.brk) mask |= kEvBreak;
        std::uint32_t lineErrors = 0;
        if (now.frame != last.frame) lineErrors |= kCeFrame;
        if (now.overrun != last.overrun) lineErrors |= kCeOverrun;
        if (now.parity != last.parity) lineErrors |= kCeRxParity;
        if (now.buf_overrun != last.buf_overrun) lineErrors |= kCeRxOver;
        if (lineErrors) {
            mask |= kEvErr;
            if (now.brk != last.brk) lineErrors |= kCeBreak;
            errors |= lineErrors;
        }
        last = now;
        return true;
    }
};

// The owner reads the modem lines once this has passed since the last read.
std::uint32_t PollPeriod(const TPortLink& link) { return std::max<std::uint32_t>(10, link.PollPeriod.load()); }

// How long the read thread may sleep: 100 ms while there are line counters
// to watch, else until the modem lines are due (at least 100 ms), and 10 ms
// while the send queue drains. Nothing wakes the thread or its owner
// without a reason.
int WaitTime(const TPortLink& link, bool watchCounters) {
    if (link.TxPending.load()) return 10;
    if (watchCounters) return 100;
    const std::uint32_t period = PollPeriod(link);
    const std::uint32_t since = GetTickCount() - link.LastModemRead.load();
    const std::uint32_t due = since < period ? period - since + 1 : 0;
    return static_cast<int>(std::clamp<std::uint32_t>(due, 100, 60000));
}

// ---------------------------------------------------------------- read thread

void RunReadThread(TPortLink& link) {
    const std::uint32_t eventMask = link.NoTxEmpty ? 0x1FB : 0x1FF;
    LineCounters counters;
    counters.Start(link.Fd);
    std::vector<std::uint8_t> piece(kReadPieceSize);
    bool watching = true;  // false once the device has gone
    pollfd fds[2] = {{link.StopFd, POLLIN, 0}, {link.Fd, POLLIN, 0}};

    for (;;) {
        fds[0].revents = fds[1].revents = 0;
        // With the owner far behind, the device is left unread for a while.
        const bool backlog = link.Undelivered.load() > kMaxUndeliveredBytes;
        const int timeout = backlog ? 10 : WaitTime(link, counters.supported);
        const int n = ::poll(fds, watching && !backlog ? 2 : 1, watching ? timeout : -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            link.PostHangupRequest();
            pollfd stop{link.StopFd, POLLIN, 0};
            ::poll(&stop, 1, 100);  // do not spin on a failing wait
            continue;
        }
        if (fds[0].revents) break;

        std::uint32_t mask = 0, errors = 0;
        int lostError = 0;
        if (watching && fds[1].revents) {
            if (fds[1].revents & POLLIN) {
                const ssize_t got = ::read(link.Fd, piece.data(), piece.size());
                if (got > 0) {
                    link.Undelivered.fetch_add(static_cast<std::size_t>(got));
                    link.Post({TPortMessageKind::Data, static_cast<std::uint32_t>(got), 0,
                               {piece.begin(), piece.begin() + got}});
                    mask |= kEvRxChar;
                    if (std::memchr(piece.data(), link.EvtChar.load(), static_cast<size_t>(got)))
                        mask |= kEvRxFlag;
                } else if (got == 0) {
                    lostError = EIO;  // a hung-up terminal reads as end of file
                } else if (errno != EAGAIN && errno != EINTR) {
                    if (IsVanishedDeviceError(errno))
                        lostError = errno;
                    else
                        link.PostHangupRequest();
                }
            } else {
                lostError = EIO;  // POLLHUP, POLLERR or POLLNVAL without data
            }
        }
        if (watching && !lostError && !counters.Check(link.Fd, mask, errors)) lostError = EIO;
        if (watching && !lostError && link.TxPending.load()) {
            int queued = 0;
            if (::ioctl(link.Fd, TIOCOUTQ, &queued) != 0 || queued == 0) {
                link.TxPending.store(false);
                mask |= kEvTxEmpty;
            }
        }
        mask &= eventMask;
        if (watching && !lostError && mask) {
            std::uint32_t word = 0;
            int lines = 0;
            if (::ioctl(link.Fd, TIOCMGET, &lines) == 0) {
                if (lines & TIOCM_CTS) word |= kModemCts;
                if (lines & TIOCM_DSR) word |= kModemDsr;
                if (lines & TIOCM_RNG) word |= kModemRing;
                if (lines & TIOCM_CAR) word |= kModemRlsd;
            } else if (ModemResultFromErrno(errno) == TModemResult::Lost) {
                lostError = errno;
            }
            if (!lostError) link.Post({TPortMessageKind::CommEvent, mask, (errors << 16) | word, {}});
        }
        if (lostError) {
            // Report once and stop watching: a hung-up device stays readable.
            link.PostLost(lostError);
            watching = false;
            continue;
        }
        if (TicksElapsed(link.LastModemRead.load(), PollPeriod(link), GetTickCount()) &&
            !link.PollQueued.exchange(true))
            link.Post({TPortMessageKind::ModemPoll, 0, 0, {}});
    }
    ::tcflush(link.Fd, TCIFLUSH);
}

}  // namespace

TReadThread::TReadThread(std::shared_ptr<TPortLink> link) { Start(std::move(link), RunReadThread); }

// --------------------------------------------------------------- write thread

struct TWriteThread::TInbox {
    TInbox() : InputFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~TInbox() {
        if (InputFd >= 0) ::close(InputFd);
    }
    TInbox(const TInbox&) = delete;
    TInbox& operator=(const TInbox&) = delete;

    const int InputFd;  // eventfd: new input
    std::mutex Mutex;
    std::deque<std::vector<std::uint8_t>> Buffers;
    std::atomic<bool> Terminated{false};
};

TWriteThread::TWriteThread(std::shared_ptr<TPortLink> link) : inbox_(std::make_shared<TInbox>()) {
    Start(std::move(link), [inbox = inbox_](TPortLink& l) { Run(l, *inbox); });
}

bool TWriteThread::Terminated() const { return inbox_->Terminated.load(); }

bool TWriteThread::Post(std::vector<std::uint8_t> bytes) {
    {
        std::lock_guard lock(inbox_->Mutex);
        if (inbox_->Terminated.load()) return false;
        inbox_->Buffers.push_back(std::move(bytes));
    }
    const std::uint64_t one = 1;
    return ::write(inbox_->InputFd, &one, sizeof one) == sizeof one || errno == EAGAIN;
}

namespace {

enum class WriteResult { Written, Stopped, Failed };

WriteResult WriteBuffer(const TPortLink& link, const std::vector<std::uint8_t>& bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(link.Fd, bytes.data() + done, bytes.size() - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            // The output queue is full: wait until it takes more, or for the stop.
            pollfd fds[2] = {{link.StopFd, POLLIN, 0}, {link.Fd, POLLOUT, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return WriteResult::Failed;
            }
            if (fds[0].revents) return WriteResult::Stopped;
            if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                error = EIO;
                return WriteResult::Failed;
            }
            continue;
        }
        error = w < 0 ? errno : EIO;
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}

}  // namespace

void TWriteThread::Run(TPortLink& link, TInbox& inbox) {
    // However the thread ends: the send side is purged and nothing more is taken.
    struct Shutdown {
        TPortLink& link;
        TInbox& inbox;
        ~Shutdown() {
            ::tcflush(link.Fd, TCOFLUSH);
            std::lock_guard lock(inbox.Mutex);
            inbox.Terminated.store(true);
            inbox.Buffers.clear();
        }
    } shutdown{link, inbox};

    if (inbox.InputFd < 0) {
        link.PostHangupRequest();
        return;
    }
    pollfd fds[2] = {{link.StopFd, POLLIN, 0}, {inbox.InputFd, POLLIN, 0}};
    for (;;) {
        std::vector<std::uint8_t> bytes;
        bool have = false;
        {
            std::lock_guard lock(inbox.Mutex);
            if (!inbox.Buffers.empty()) {
                bytes = std::move(inbox.Buffers.front());
                inbox.Buffers.pop_front();
                have = true;
            }
        }
        if (!have) {
            fds[0].revents = fds[1].revents = 0;
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                link.PostHangupRequest();
                return;
            }
            if (fds[0].revents) return;
            std::uint64_t count = 0;
            [[maybe_unused]] const auto r = ::read(inbox.InputFd, &count, sizeof count);
            continue;
        }
        if (StopRequested(link)) return;
        int error = 0;
        const WriteResult result = WriteBuffer(link, bytes, error);
        if (result == WriteResult::Stopped) return;
        if (result == WriteResult::Failed) {
            // The device no longer takes bytes: tell the owner at once,
            // rather than letting the protocol engines time out.
            link.PostLost(error);
            return;
        }
        link.TxPending.store(true);
    }
}

}  // namespace qv
