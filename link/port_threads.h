// The two worker threads of an open serial port. The read thread waits for
// incoming bytes and line events; the write thread writes the buffers that
// the port hands it. Neither touches the port's events or properties: all
// they learn reaches the owner thread as messages through the port's queue.
#pragma once

#include "platform/owner_queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv {

// Messages to the port's owner, handled in posting order.
enum class TPortMessageKind : std::uint8_t {
    Data = 1,         // Bytes: received bytes (at most 2048)
    Error = 2,        // WParam 0: hang-up request; else an errno and LParam 1: the port is lost
    StateReport = 3,  // WParam: a state, or 3 for "the current one"
    CommEvent = 4,    // WParam: event bits; LParam: line-error bits << 16 | modem-status word
    ModemPoll = 5,    // time to read the modem-status lines
};

struct TPortMessage {
    TPortMessageKind Kind = TPortMessageKind::Data;
    std::uint32_t WParam = 0;
    std::uint32_t LParam = 0;
    std::vector<std::uint8_t> Bytes;  // Data: the bytes; Error: a text for the trace, if any
    std::uint32_t Session = 0;        // of the threads that posted it (TPortLink::Session)
};

using TPortQueue = TOwnerQueue<TPortMessage>;

// Event bits of a comm event.
inline constexpr std::uint32_t kEvRxChar = 0x0001;
inline constexpr std::uint32_t kEvRxFlag = 0x0002;
inline constexpr std::uint32_t kEvTxEmpty = 0x0004;
inline constexpr std::uint32_t kEvCts = 0x0008;
inline constexpr std::uint32_t kEvDsr = 0x0010;
inline constexpr std::uint32_t kEvRlsd = 0x0020;
inline constexpr std::uint32_t kEvBreak = 0x0040;
inline constexpr std::uint32_t kEvErr = 0x0080;
inline constexpr std::uint32_t kEvRing = 0x0100;

// Line-error bits of a comm event.
inline constexpr std::uint32_t kCeRxOver = 0x0001;
inline constexpr std::uint32_t kCeOverrun = 0x0002;
inline constexpr std::uint32_t kCeRxParity = 0x0004;
inline constexpr std::uint32_t kCeFrame = 0x0008;
inline constexpr std::uint32_t kCeBreak = 0x0010;

// The largest piece the read thread delivers at once.
inline constexpr std::size_t kReadPieceSize = 2048;

// While more received bytes than this wait for the owner, the read thread
// reads no more: the kernel's buffer and the line's flow control hold the
// rest until the owner catches up.
inline constexpr std::size_t kMaxUndeliveredBytes = std::size_t{1} << 20;

// How long the port gives each of its threads to end when it closes.
inline constexpr std::chrono::milliseconds kPortThreadStopLimit{10000};

// What an open port shares with its threads. The threads hold it too, so
// that a thread that does not end in time (TPortThread::JoinFor) still finds
// everything it uses after the port has closed or gone.
struct TPortLink {
    TPortLink() = default;
    ~TPortLink();  // closes Fd and StopFd
    TPortLink(const TPortLink&) = delete;
    TPortLink& operator=(const TPortLink&) = delete;

    // The link's own descriptor of the device (a duplicate of the port's), so
    // that a late thread never works on a number the process has reused.
    int Fd = -1;
    int StopFd = -1;  // an eventfd; once signalled both threads end
    std::shared_ptr<TPortQueue> Queue;
    // Stamped on every message the threads post: the owner drops what a
    // closed session's late thread still reports.
    std::uint32_t Session = 0;
    // Tick of the last successful modem-status read, written by the owner.
    std::atomic<std::uint32_t> LastModemRead{0};
    // The owner's least time between two reads of the modem lines.
    std::atomic<std::uint32_t> PollPeriod{10};
    std::atomic<char> EvtChar{0};
    // Bluetooth ports never report an empty send queue.
    bool NoTxEmpty = false;
    // Set by the write thread after a write; the read thread reports the
    // send queue empty once the device has sent it all.
    std::atomic<bool> TxPending{false};
    // Received bytes posted and not yet handled by the owner.
    std::atomic<std::size_t> Undelivered{0};
    // A modem-status poll waits for the owner; no second one is posted.
    std::atomic<bool> PollQueued{false};

    void Post(TPortMessage message) const;
    void PostHangupRequest() const;
    // The port is lost (an errno; 0 stands for EIO); `why` goes to the trace.
    void PostLost(int error, const std::string& why = {}) const;
};

// A worker thread of an open port.
class TPortThread {
public:
    TPortThread(const TPortThread&) = delete;
    TPortThread& operator=(const TPortThread&) = delete;

    // Waits until the thread has ended, at most `limit`. False when it has
    // not: it is then no longer awaited and ends on its own once it gets to
    // see the stop.
    bool JoinFor(std::chrono::milliseconds limit);

protected:
    TPortThread() = default;
    // Waits for the thread as JoinFor with kPortThreadStopLimit.
    ~TPortThread();
    // Runs `body` on a new thread. A thread that ends on an exception posts
    // "lost": the port would otherwise stay open and deaf.
    void Start(std::shared_ptr<TPortLink> link, std::function<void(TPortLink&)> body);

private:
    struct TEnd {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    std::shared_ptr<TEnd> end_ = std::make_shared<TEnd>();
    std::thread thread_;
};

class TReadThread final : public TPortThread {
public:
    explicit TReadThread(std::shared_ptr<TPortLink> link);  // starts the thread
};

class TWriteThread final : public TPortThread {
public:
    explicit TWriteThread(std::shared_ptr<TPortLink> link);  // starts the thread

    // Hands a buffer to the thread; false when the thread has ended.
    bool Post(std::vector<std::uint8_t> bytes);
    bool Terminated() const;

private:
    struct TInbox;  // the buffers handed over and not yet written
    static void Run(TPortLink& link, TInbox& inbox);

    std::shared_ptr<TInbox> inbox_;
};

}  // namespace qv
