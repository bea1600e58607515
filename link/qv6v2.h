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
// and a connection is made, only on such a proof. Which blocks a proof lets
// count, what a transfer asks next and when it must end is the rule of
// TGen2Confirm (link/gen2_confirm.h); this engine keeps the phases, asks
// the requests and tells the rule what came.
//
// A read never asks past its length (its last block is asked so that it
// ends there), nor past the memory's end. A reply counts up to 5 s after
// its request, so where every reply comes 4 s late or later a single lost
// reply fails the transfer: the reply to the request asked again 1 s later
// comes too late.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "link/gen2_asking.h"
#include "link/gen2_confirm.h"
#include "link/gen2_line.h"
#include "link/gen2_walk.h"
#include "link/qv_step_engine.h"
#include "link/qv_universal.h"

namespace qv {

class TQV6v2;

// Declared bounds. A phase ends (connected, finished, failed with its
// reason) at the engine's first step after its bound, counted from its
// start: the connection from its Connecting notice, a transfer from its
// Started notice, the reset from its first request.
//
// The connection: Hello to its patience, then GetVersion, GetParameters and
// the fence that proves them, each up to 500 ms, a session opened once more
// and then a fence's patience.
constexpr std::uint32_t Gen2ConnectBoundMs() {
    return kGen2Hello.patience + 3 * (kGen2Connect.patience + kGen2Hello.patience + kGen2Ask.patience);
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
// twice, and twice more once a fault has it confirmed.
constexpr std::uint32_t Gen2TransferRequests(std::uint32_t blocks) { return 4 * blocks; }
// The reset: its repeats, or where the connection's replies came late (the
// longest took `lateMs`), as long as they took and an interval more, at most
// a fence's patience: a good transfer on a slow line ends without a reset
// that seemed to fail.
constexpr std::uint32_t Gen2ResetBoundMs(std::uint32_t lateMs = 0) {
    const std::uint32_t late = (lateMs < kGen2Ask.patience ? lateMs : kGen2Ask.patience) + kGen2Reset.interval;
    return late > kGen2Reset.patience ? late : kGen2Reset.patience;
}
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
    // The bound of the reset, in ms from its first request: longer where the
    // connection's replies came late.
    std::uint32_t ResetBoundMs() const { return Gen2ResetBoundMs(Asker_.LateMs()); }
    // Block exchanges asked again in this transfer: after a proof failed, a
    // reading that differed from the one before, a block written again.
    std::uint32_t Repeated() const { return Confirm_.Repeated(); }
    // Whether the running or last transfer had every block confirmed from
    // some point on, after a fault.
    bool Confirming() const { return Confirm_.Confirming(); }
    // Block exchanges (block requests, check reads and fences, each asked
    // once however often it was sent) since the transfer began confirming,
    // and the blocks confirmed meanwhile.
    std::uint32_t ConfirmExchanges() const { return Confirm_.ConfirmExchanges(); }
    std::uint32_t ConfirmedBlocks() const { return Confirm_.ConfirmedBlocks(); }
    // When the running or last transfer last went on: a block answered, or
    // (confirming) confirmed.
    std::uint32_t LastProgressTick() const { return Confirm_.LastProgress(); }

private:
    using TWait = TGen2Asking::TWait;

    void RunState(std::uint32_t TheTime, std::string_view frame, bool& again) override;
    // The line's view of a frame received: the request it answers, if any.
    void TakeFrame(std::string_view frame);
    // The phases, each with its own states.
    void RunReset(std::uint32_t TheTime, bool& again);
    void RunIdle(std::uint32_t TheTime);
    void RunConnection(std::uint32_t TheTime, bool& again);
    void RunConnected(std::uint32_t TheTime);
    void RunTransfer(std::uint32_t TheTime, bool writing);
    // The transfer's blocks, one step.
    void Blocks(std::uint32_t TheTime, bool writing);
    // A block transfer is running.
    bool Transferring() const;

    void Send(std::string_view frame);
    // Sends `frame`: the request of a new step, or the same request (or
    // fence) asked again.
    void Ask(std::uint32_t TheTime, std::string frame, bool fence = false, bool check = false);
    void AskFence(std::uint32_t TheTime, const TGen2Line::TFence& fence);
    // Whether `frame` is kept back by an owed request of its kind that asks
    // something else (then a fence is asked, where its replies are not due).
    bool KeptBack(std::uint32_t TheTime, std::string_view frame);
    // The running phase's bound has passed.
    bool PhaseOver(std::uint32_t TheTime) const;
    // Reads the block at `start` to find `bytes` there (or first a fence,
    // where a read of another block is owed).
    void AskCheck(std::uint32_t TheTime, std::int32_t start, const std::vector<std::uint8_t>& bytes);
    // What the line showed since the last proof.
    TGen2LineFacts LineFacts() const;
    // The line's rate, from the component or its serial port, and the
    // clock's step.
    void RefreshRate();
    // The reason a request unanswered to its patience fails a phase with:
    // the device does not answer, or its replies come damaged.
    const char* NoAnswerKey() const;
    // The reason a phase that no longer goes on fails with: what kept it.
    const char* StallKey() const { return Gen2StallKey(Met, Doubts, NoAnswerKey()); }
    // The same for a transfer at `TheTime`: where nothing else kept it and
    // the device answered within a block's patience, the data was not
    // confirmed in time; the device is not dead.
    const char* TransferStallKey(std::uint32_t TheTime) const;
    // Reports the reason of a failure; one nobody took is shown when idle.
    // `address`: the block the reason names (its %1), if any.
    void ReportFailure(const char* key, const std::string& address = {});

    // ---- the connection
    // What the connection has learnt from the reply of this step.
    void TakeConnectReply();
    // Sends GetVersion or GetParameters.
    void AskConnecting(std::uint32_t TheTime, std::uint8_t command);
    // Waits for a reply of the connection (`known`: it came) and goes on to
    // `next`; without it in time the connection starts over once from Hello,
    // then the request is asked to a fence's patience.
    void AwaitConnecting(std::uint32_t TheTime, bool known, S next, bool& again);
    // The connection, a Hello answered, ends here: withdrawn, or past its
    // bound.
    bool ConnectionEnds(std::uint32_t TheTime);
    // The fence whose reply, with the line sure, proves the connection.
    void ProveConnection(std::uint32_t TheTime, bool& again);
    // Opens the session anew; what the device has told stays known.
    void StartOver(bool& again);
    // Ends a connection not made; `opened`: a Hello was answered, so the
    // device is reset.
    void GiveUpConnection(bool opened);

    // ---- the transfers
    void StartTransfer(bool writing);
    // The block reply of this step: what it tells of the block it answers.
    void Credit(std::uint32_t TheTime, bool writing);
    // A proof ended the stretch: what it means for the transfer.
    void Prove(std::uint32_t TheTime, bool writing);
    // The block the walk visits next (BlockStart, BlockLength); one that
    // cannot be asked ends the transfer.
    TGen2Walked WalkNext(bool writing);
    // The next block request of a clean transfer; empty when none is left,
    // or when it ended the transfer.
    std::string NextBlock(bool writing);
    // Confirming: the next request of the stretch, its check read and its
    // fence, or a new stretch; the transfer ends when no block is left.
    void NextConfirming(std::uint32_t TheTime, bool writing);
    // Fails the transfer: the device does not keep what the block at
    // `start` is written (its address goes to the trace).
    void FailRefused(bool writing, std::int32_t start);
    void EndTransfer(bool writing, TScriptState result);
    void FailTransfer(bool writing, const char* key, const std::string& address = {});

    TQV6v2* owner;
    // The line, the request asked now (no frame: none), and the reply of
    // this step with the request it answered.
    TGen2Asking Asker_{[this](std::string_view frame) { SendRaw(frame); }};
    TGen2Line& Line_ = Asker_.Line();
    const TGen2Asked& Asking = Asker_.Asked();
    const TGen2Reply& Reply = Asker_.Reply();
    const std::optional<TGen2Request>& Answer = Asker_.Answer();

    std::string FailureText;  // shown when the engine is next idle
    bool SkipReset = false;   // the connection ends without a reset
    // The running phase (connection or transfer), its bound; what kept it
    // from going on, and its proofs in doubt in a row.
    std::uint32_t PhaseStart = 0;
    std::uint32_t PhaseBound = 0;
    TGen2Met Met;
    TGen2Doubts Doubts;
    // The connection: what the device has told, whether a Hello was answered
    // since it (re)started and whether one ever was.
    bool Opened = false;
    bool EverOpened = false;
    std::optional<TDeviceVersion> Version;
    bool ParametersKnown = false;
    // The steps (GetVersion, GetParameters, the proof) that started the
    // connection over already: each does so once.
    bool VersionRestarted = false;
    bool ParametersRestarted = false;
    bool ProofRestarted = false;
    // The first request sent after the last GetVersion or GetParameters, and
    // whether a reply to it, or to one after it, has come; when the proof
    // step began.
    std::uint64_t ProofFrom = 0;
    bool ConnectionProven = false;
    // The transfer: the block asked, the place of its first request, and
    // the rule that counts its blocks.
    std::int32_t BlockStart = 0;
    std::int32_t BlockLength = 0;  // 0 to 8
    std::uint64_t TransferFrom = 0;
    TGen2Confirm Confirm_{Met, Doubts};
    TGen2Walk Walk_;
    // The blocks a write sent whose writing is not yet proven.
    std::vector<std::pair<std::int32_t, std::int32_t>> WritesInDoubt;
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
