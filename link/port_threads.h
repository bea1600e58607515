// The two worker threads of an open serial port. The read thread waits for
// incoming bytes and line events; the write thread writes the buffers that
// the port hands it. Neither touches the port's events or properties: all
// they learn reaches the owner thread as messages through the port's queue.
#pragma once

#include "platform/owner_queue.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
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
    std::vector<std::uint8_t> Bytes;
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

// What an open port shares with its threads; lives from Open to close.
struct TPortLink {
    int Fd = -1;
    int StopFd = -1;  // an eventfd; once signalled both threads end
    TPortQueue* Queue = nullptr;
    // Tick of the last successful modem-status read, written by the owner.
    std::atomic<std::uint32_t>* LastModemRead = nullptr;
    // The owner's least time between two reads of the modem lines.
    std::atomic<std::uint32_t> PollPeriod{10};
    std::atomic<char> EvtChar{0};
    // Bluetooth ports never report an empty send queue.
    bool NoTxEmpty = false;
    // Set by the write thread after a write; the read thread reports the
    // send queue empty once the device has sent it all.
    std::atomic<bool> TxPending{false};
};

class TReadThread {
public:
    explicit TReadThread(TPortLink& link);  // starts the thread
    ~TReadThread();                         // waits for it
    TReadThread(const TReadThread&) = delete;
    TReadThread& operator=(const TReadThread&) = delete;

    void Join();

private:
    void Run();

    TPortLink& link_;
    std::thread thread_;
};

class TWriteThread {
public:
    explicit TWriteThread(TPortLink& link);  // starts the thread
    ~TWriteThread();                         // waits for it
    TWriteThread(const TWriteThread&) = delete;
    TWriteThread& operator=(const TWriteThread&) = delete;

    // Hands a buffer to the thread; false when the thread has ended.
    bool Post(std::vector<std::uint8_t> bytes);
    bool Terminated() const { return terminated_.load(); }
    void Join();

private:
    void Run();
    enum class WriteResult { Written, Stopped, Failed };
    WriteResult WriteBuffer(const std::vector<std::uint8_t>& bytes, int& error);

    TPortLink& link_;
    int inputFd_ = -1;  // eventfd: new input
    std::mutex mutex_;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::atomic<bool> terminated_{false};
    std::thread thread_;
};

}  // namespace qv
