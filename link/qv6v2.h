// The protocol component of generation-2 devices: opens a connection, reads
// the identification and version, and reads or writes the configuration
// memory in blocks of 8 bytes, one request at a time. It resets the device
// at the end of every connection.
//
// Every phase (the reset, the connection, the transfers and the kept
// connection between them) goes through one model of the line (TGen2Line):
// a reply counts for the request it answers, however late it comes. What a
// reply is credited with counts only once a proof covers it: the reply to a
// fence sent after it, with the line sure meanwhile. A transfer finishes,
// and a connection is made, only on such a proof; where the proof is in
// doubt, the blocks since the last one are asked again, each with a proof
// of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "link/gen2_line.h"
#include "link/qv_step_engine.h"
#include "link/qv_universal.h"

namespace qv {

class TQV6v2;

// How a request is asked until it is answered: again every `interval` ms
// after its last send while fewer than `sends` went out; the step gives up
// once `patience` ms have passed since its first send and nothing answered.
struct TGen2AskRule {
    std::uint32_t interval;
    std::int32_t sends;
    std::uint32_t patience;
};

// Hello every 500 ms; the attempt fails after the eleventh time-out.
inline constexpr TGen2AskRule kGen2Hello{500, 11, 5500};
// GetVersion and GetParameters: 500 ms, then the connection starts over
// from Hello (the device may have lost its session); a reply however late
// still counts for its request.
inline constexpr TGen2AskRule kGen2Connect{500, 1, 500};
// The fences, made of GetParameters, GetVersion or Hello: 500 ms, four
// times again, and a reply up to 5 s late still counts.
inline constexpr TGen2AskRule kGen2Ask{500, 5, 5000};
// A block: 1000 ms, three times again, and a reply up to 5 s late still
// counts.
inline constexpr TGen2AskRule kGen2Block{1000, 4, 5000};
// The reset: 300 ms, four times again.
inline constexpr TGen2AskRule kGen2Reset{300, 5, 1500};

// Declared bounds. A phase ends (connected, finished, failed with its
// reason) at the engine's first step after its bound, counted from its
// start: the connection from its Connecting notice, a transfer from its
// Started notice, the reset from its first request.
//
// The connection: Hello to its patience, then GetVersion, GetParameters and
// the fence that proves them, each up to a fence's patience and a session
// opened once more (each starts the connection over from Hello when its
// reply does not come within 500 ms).
constexpr std::uint32_t Gen2ConnectBoundMs() {
    return kGen2Hello.patience + 3 * (kGen2Ask.patience + kGen2Hello.patience);
}
// A transfer of `requests` block requests (one a block; two where a block
// is read twice, with the read check, or written and read back): each may
// wait for a fence and then for its own reply, each to its patience, and
// the fence that proves the last of them.
inline constexpr std::uint32_t kGen2SpareRequests = 3;
constexpr std::uint32_t Gen2TransferBoundMs(std::uint32_t requests) {
    return (requests + kGen2SpareRequests) * (kGen2Ask.patience + kGen2Block.patience);
}
// The requests a transfer of `blocks` blocks is bounded by: each block asked
// twice, and twice more after a proof in doubt.
constexpr std::uint32_t Gen2TransferRequests(std::uint32_t blocks) { return 4 * blocks; }
constexpr std::uint32_t Gen2ResetBoundMs() { return kGen2Reset.patience; }

// The engine's states; 8 and 20 are not used.
enum class TQV6v2State : std::uint8_t {
    // The reset that ends every connection.
    ResetStart = 0,
    SendReset = 1,
    AwaitReset = 2,
    Idle = 3,
    // Opening the connection.
    OpenConnection = 4,
    SendHello = 5,
    AwaitHello = 6,
    // The fence whose reply proves the connection's replies.
    ProveConnection = 7,
    AskVersion = 9,
    AwaitVersion = 10,
    AskParameters = 11,
    AwaitParameters = 12,
    ReportConnected = 13,
    Connected = 14,
    WriteStart = 15,
    WriteBlocks = 16,
    WriteEnd = 17,
    ReadStart = 18,
    ReadBlocks = 19,
    ReadEnd = 21,
};

class TQV6v2Internal : public TQVStepEngine<TQV6v2State> {
public:
    using S = TQV6v2State;
    static constexpr TQvStateTable<S> kStates{{
        {S::ResetStart, TConnState::Resetting},
        {S::SendReset, TConnState::Resetting},
        {S::AwaitReset, TConnState::Resetting},
        {S::Idle, TConnState::Idle},
        {S::OpenConnection, TConnState::Connecting},
        {S::SendHello, TConnState::Connecting},
        {S::AwaitHello, TConnState::Connecting},
        {S::ProveConnection, TConnState::Connecting},
        {S::AskVersion, TConnState::Connecting},
        {S::AwaitVersion, TConnState::Connecting},
        {S::AskParameters, TConnState::Connecting},
        {S::AwaitParameters, TConnState::Connecting},
        {S::ReportConnected, TConnState::Connecting},
        {S::Connected, TConnState::Connected},
        {S::WriteStart, TConnState::Busy},
        {S::WriteBlocks, TConnState::Busy},
        {S::WriteEnd, TConnState::Busy},
        {S::ReadStart, TConnState::Busy},
        {S::ReadBlocks, TConnState::Busy},
        {S::ReadEnd, TConnState::Busy},
    }};

    explicit TQV6v2Internal(TQV6v2* owner);
    ~TQV6v2Internal() override;

    void TimerPoll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime) override;
    void DataPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                  std::string_view Data, bool& processed) override;
    void RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) override;
    void SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) override;

    // What the engine knows of the line.
    const TGen2Line& Line() const { return Line_; }
    // The bound of the running or last transfer, in ms from its start.
    std::uint32_t TransferBoundMs() const { return TransferBound; }
    // Blocks asked again in this transfer after a proof failed.
    std::uint32_t Repeated() const { return Repeats; }

private:
    // One request asked until answered (TGen2AskRule).
    struct TAsking {
        std::string frame;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::int32_t sends = 0;
        // Its first send's place among the requests: a fence proves what
        // was sent before it only by a reply to one of its own sends.
        std::uint64_t firstSeq = 0;
        bool fence = false;
    };
    enum class TWait { Waiting, AskAgain, GiveUp };
    // A block credited since the last proof: where, the bytes and how they
    // are reported (0 read, 1 written).
    struct TCredit {
        std::int32_t start;
        std::vector<std::uint8_t> bytes;
        int command;
    };

    void RunState(std::uint32_t TheTime, std::string_view frame, bool& again) override;
    void Send(std::uint32_t TheTime, std::string_view frame);
    // Sends `frame`: the request of a new step, or the same request (or
    // fence) asked again.
    void Ask(std::uint32_t TheTime, std::string frame, bool fence = false);
    void AskFence(std::uint32_t TheTime, const TGen2Line::TFence& fence);
    TWait Wait(std::uint32_t TheTime, const TGen2AskRule& rule) const;
    // The running phase's bound has passed.
    bool PhaseOver(std::uint32_t TheTime) const;
    // Whether the reply of this step answers the request being asked; for
    // a fence, one of its own sends.
    bool Answered() const;
    bool FenceAnswered() const;
    // The line's rate, from the component or its serial port, and the
    // clock's step.
    void RefreshRate();
    // What the connection has learnt from the reply of this step.
    void TakeConnectReply();
    // Sends GetVersion or GetParameters.
    void AskConnecting(std::uint32_t TheTime, std::uint8_t command);
    // A GetVersion, GetParameters or its fence went unanswered: the
    // connection starts over from Hello; what is known stays known.
    void StartOver(bool& again);
    // Waits for a reply of the connection (`known`: it came) and goes on to
    // `next`; without it in time the connection starts over.
    void AwaitConnecting(std::uint32_t TheTime, bool known, S next, bool& again);
    // The reason of a request unanswered to its patience.
    void ReportNoAnswer();
    // Ends a connection not made within its bound; `opened`: a Hello was
    // answered, so the device is reset.
    void GiveUpConnection(bool opened);
    void StartTransfer(bool writing);
    void Transfer(std::uint32_t TheTime, bool writing);
    // The block reply of this step: what it tells of the block it answers.
    void Credit(bool writing);
    // A proof ended the stretch: its credits count, or, when the line was in
    // doubt, none of them does and the transfer goes on with a proof between
    // any two blocks.
    void Prove(bool writing);
    // The next block request of the transfer; empty when none is left, or
    // when it ended the transfer.
    std::string NextBlock(bool writing);
    void EndTransfer(bool writing, TScriptState result);
    void FailTransfer(bool writing);
    void Cut(VOrvGeneralDistributor* node, TDistributorChannel channel, int direction);

    TQV6v2* owner;
    TGen2Line Line_;

    std::string FailureText;  // shown when the engine is next idle
    bool SkipReset = false;   // the connection ends without a reset
    TAsking Asking;           // the request asked now; no frame: none
    // The reply of the running step and the request it answered.
    std::string Reply;
    std::optional<TGen2Request> Answer;
    // The running phase (connection or transfer) and its bound.
    std::uint32_t PhaseStart = 0;
    std::uint32_t PhaseBound = 0;
    // The connection: what the device has told, whether a Hello was answered
    // since it (re)started and whether one ever was.
    bool Opened = false;
    bool EverOpened = false;
    std::optional<TDeviceVersion> Version;
    bool ParametersKnown = false;
    // The first request sent after the last GetVersion or GetParameters, and
    // whether a reply to it, or to one after it, has come.
    std::uint64_t ProofFrom = 0;
    bool ConnectionProven = false;
    // The transfer: the block asked, whether every block needs a proof of
    // its own, the first address asked and the credits since the last proof
    // (a read reports its bytes at once, a write only once they are proven),
    // and the blocks asked again.
    std::int32_t BlockStart = 0;
    std::int32_t BlockLength = 0;  // 0 to 8
    bool Careful = false;
    bool OpenProof = false;      // the next block waits for a proof of the line
    // The blocks a write sent since the last proof that counted.
    std::vector<std::pair<std::int32_t, std::int32_t>> WritesInDoubt;
    std::uint8_t LastFence = 0;  // the command of the fence asked last
    std::int32_t StretchFrom = 0;
    std::vector<TCredit> Credits;
    std::uint32_t Repeats = 0;
    std::uint32_t TransferBound = 0;
};

class TQV6v2 : public TQVMemoryComponent {
public:
    explicit TQV6v2(TQVComponentKey key);

    // Shows a failure of the component to the user, in a box with the given
    // caption and an OK button; the application supplies it.
    std::function<void(TQV6v2* Sender, const std::string& Caption, const std::string& Text)> OnShowFailure;

    // The line's rate in bits a second when the link does not tell it (a
    // line the tests play); 0: as the serial port is set.
    void SetLineRate(std::uint32_t bitsPerSecond) { lineRate_ = bitsPerSecond; }
    std::uint32_t GetLineRate() const { return lineRate_; }

    TQV6v2Internal& engine() { return static_cast<TQV6v2Internal&>(*Engine); }

protected:
    ~TQV6v2() override = default;

private:
    std::uint32_t lineRate_ = 0;
};

}  // namespace qv
