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
// and a connection is made, only on such a proof.
//
// A transfer on a clean line asks each block once and proves them all at
// its end. From the first fault it sees (a reply that answered nothing, a
// damaged frame, a request proven lost, a block answered twice with other
// bytes) none of the blocks since the last proof counts, and every block
// from there on counts only once a second exchange in a later stretch
// confirms it: a block read, by a second reading equal to it; a block
// written, by a reading of it equal to what was written. A confirming
// stretch asks several blocks, each once: the first exchanges of new blocks
// between the second exchanges of the blocks of the stretch before, those
// in the opposite order. A reply taken for the request after its own (a
// copy in its place) gives a block the bytes of the block asked before it,
// and that is another block in each of its two exchanges: two readings that
// agree are the block's own, unless two blocks hold equal bytes. A stretch
// in doubt counts nothing, and the next one holds fewer blocks; a sure one,
// more. A block is written again only where a reading of it showed other
// bytes.
//
// A copy of a fence's reply can prove a stretch too soon, with a block's
// reply still to come, which the next stretch would then take for its own.
// So before its fence a stretch reads a block whose bytes are known (the
// last block again at the end of a transfer; a block confirmed before, when
// confirming): replies out of step give it another block's bytes.
//
// What starts confirming is a reply twice, one lost, one damaged; a late
// reply alone does not. Confirming, the second exchanges go to the blocks
// first asked longest ago, and new blocks are taken only while few wait for
// theirs: a read learns its length from its first blocks before it goes
// far. A read never asks past its length (its last block is asked so that
// it ends there), nor past the memory's end. A block whose readings back
// show other bytes than written three times fails the write: the device
// does not keep them; no block is sent more often than Gen2BlockWritesMax().
//
// The limits: a copy and a loss of one kind that come before any fault the
// engine sees cancel out, and every block between them is taken one out of
// step (the read check reads each block twice and shows it); and a reply
// counts up to 5 s after its request, so where every reply comes 4 s late
// or later a single lost reply fails the transfer: the reply to the
// request asked again 1 s later comes too late.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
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
// GetVersion, GetParameters and the fence that proves them: 500 ms, then the
// connection starts over from Hello (the device may have lost its session);
// a reply however late still counts for its request. Each of them starts
// the connection over once; after that it is asked as a fence is, and its
// patience ends the connection.
inline constexpr TGen2AskRule kGen2Connect{500, 1, 500};
// The fences, made of GetParameters, GetVersion or Hello: 500 ms, four
// times again, and a reply up to 5 s late still counts.
inline constexpr TGen2AskRule kGen2Ask{500, 5, 5000};
// A block: 1000 ms, three times again, and a reply up to 5 s late still
// counts.
inline constexpr TGen2AskRule kGen2Block{1000, 4, 5000};
// The reset: 300 ms, four times again.
inline constexpr TGen2AskRule kGen2Reset{300, 5, 1500};
// Proofs in doubt in a row, all with a reply that answered nothing, after
// which a line is taken for one that doubles its replies: the phase fails
// with that reason.
inline constexpr int kGen2DoubtsInARow = kGen2Ask.sends;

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
// A transfer that gets no new block for longer than late replies explain
// (three times the longest patience) fails with its reason, whatever its
// bound: a user can wait for that.
constexpr std::uint32_t Gen2StallMs() { return 3 * kGen2Block.patience; }
// Confirming, a stretch may take that long on a slow line: the transfer has
// stalled only once this many proofs told nothing meanwhile, the last ones
// of stretches of a single block.
inline constexpr int kGen2BarrenToStall = 3;
inline constexpr int kGen2NarrowToStall = 2;
// The reset: its repeats, or where the connection's replies came late (the
// longest took `lateMs`), as long as they took and an interval more, at most
// a fence's patience: a good transfer on a slow line ends without a reset
// that seemed to fail.
constexpr std::uint32_t Gen2ResetBoundMs(std::uint32_t lateMs = 0) {
    const std::uint32_t late = (lateMs < kGen2Ask.patience ? lateMs : kGen2Ask.patience) + kGen2Reset.interval;
    return late > kGen2Reset.patience ? late : kGen2Reset.patience;
}
// The blocks read shortly before a reading (their replies came less than
// this before its own) whose replies a copy in its place may come from; two
// readings agree only where no block among both could have given them.
inline constexpr std::uint32_t kGen2CopyWindowMs = 500;
// Readings that agreed though a copy could have given them, after which the
// next agreeing one confirms a block.
inline constexpr int kGen2AgreeInstead = 2;
// Other bytes a block was read as that are kept for it, at most.
inline constexpr std::size_t kGen2SeenMax = 4;
// Readings back of one block that showed other bytes than were written to
// it, after which the transfer fails: the device does not keep what it is
// written there (a cell it cannot write; generation 2 has no error reply).
// Each such reading before that allows one write more, so no block of a
// transfer is sent more often than Gen2BlockWritesMax().
inline constexpr int kGen2WriteRefusals = 3;
constexpr std::int32_t Gen2BlockWritesMax() { return kGen2Block.sends + kGen2WriteRefusals - 1; }
// Blocks a confirming stretch asks at most: half of them a first exchange,
// half a second one. A stretch in doubt halves the next; a sure one doubles
// it.
inline constexpr int kGen2SpanMax = 24;
inline constexpr int kGen2SureToGrow = 2;
// What a failure names (the keys of the failure texts).
inline constexpr const char* kGen2NoAnswerKey = "QVuni_DeviceDead";
inline constexpr const char* kGen2RepliesTwiceKey = "QVuni_RepliesTwice";
inline constexpr const char* kGen2DamagedKey = "QVuni_RepliesDamaged";
inline constexpr const char* kGen2UnconfirmedKey = "QVuni_DataUnconfirmed";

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
    std::uint32_t ResetBoundMs() const { return Gen2ResetBoundMs(LateMs); }
    // Block exchanges asked again in this transfer: after a proof failed, a
    // reading that differed from the one before, a block written again.
    std::uint32_t Repeated() const { return Repeats; }
    // Whether the running or last transfer had every block confirmed from
    // some point on, after a fault.
    bool Confirming() const { return Confirm; }
    // Block exchanges (block requests, check reads and fences, each asked
    // once however often it was sent) since the transfer began confirming,
    // and the blocks confirmed meanwhile.
    std::uint32_t ConfirmExchanges() const { return ConfirmAsked; }
    std::uint32_t ConfirmedBlocks() const { return ConfirmDone; }

private:
    // One request asked until answered (TGen2AskRule).
    struct TAsking {
        std::string frame;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::int32_t sends = 0;
        // The block it asks (-1: none) and the bytes a write sends there.
        std::int32_t block = -1;
        std::vector<std::uint8_t> written;
        // Its first send's place among the requests: a fence proves what
        // was sent before it only by a reply to one of its own sends.
        std::uint64_t firstSeq = 0;
        bool fence = false;
        // A read of a block known for sure, whose bytes show the replies in
        // step or not.
        bool check = false;
        // A frame came damaged while it was asked.
        bool damaged = false;
    };
    enum class TWait { Waiting, AskAgain, GiveUp };
    // A block reply taken since the last proof: where, the bytes and how
    // they are reported (0 read, 1 written).
    // A block read, with the bytes its reply was taken to hold.
    struct TRead {
        std::int32_t start;
        std::vector<std::uint8_t> bytes;
        std::uint32_t tick = 0;  // when its reply came
    };
    struct TCredit {
        std::int32_t start;
        std::vector<std::uint8_t> bytes;
        int command;
        // The blocks read last before it: a copy of one of their replies in
        // its place, the block's own reply lost, gives it that block's bytes.
        std::vector<TRead> preds;
        // The block's answer after a reply passed over as a copy, where it
        // may be another's: another block holds its bytes, or a late reply
        // may still come (where the reply passed over was the block's own
        // after all, such a one takes its place unseen). It tells nothing
        // of the block.
        bool tellsNothing = false;
    };
    // What was asked and taken since the last proof: the first block asked,
    // the credits, and whether one block was answered twice with other
    // bytes.
    struct TStretch {
        std::int32_t from = std::numeric_limits<std::int32_t>::max();
        std::vector<TCredit> credits;
        bool disagree = false;
        // No reply so far in the stretch can have been another's: each block
        // read gave other bytes than the one read before it. Only then is a
        // reply that repeats the last one a copy of it for sure.
        bool aligned = true;
        // The block whose reply was passed over as a copy of the last one,
        // until its answer comes.
        std::int32_t passedOver = -1;
        bool checked = false;  // a block known for sure was read in it
        // A copy of the block's reply took the check read's place: its own
        // reply is still to come.
        bool checkAwaited = false;
        std::optional<std::vector<std::uint8_t>> checkBytes;  // the bytes it was to hold
    };
    // A block being confirmed, after a fault: what the walk asked of it (read
    // it, or write `wrote`), and what sure stretches told of it so far.
    struct TWork {
        std::int32_t start = 0;
        std::int32_t length = 0;
        bool write = false;
        std::vector<std::uint8_t> wrote;
        // Its next exchange writes it (else: reads it).
        bool mustWrite = false;
        // Its writing was acknowledged in a sure stretch.
        bool written = false;
        // Readings back in sure stretches equal to what was written.
        int backReads = 0;
        // Its last reading in a sure stretch (a block read, or read back),
        // and the block read just before that reading.
        std::optional<std::vector<std::uint8_t>> reading;
        std::vector<TRead> readingPreds;
        // Readings in a row that agreed, each after a block a copy could
        // have come from: a third one confirms.
        int agreed = 0;
        // When it was last asked, among the block exchanges; 0: never.
        std::uint64_t order = 0;
        // Asked in the open stretch, and whether to be written.
        bool asked = false;
        bool askedWrite = false;
        // Whether a sure stretch told something of it yet.
        bool Told() const { return written || backReads > 0 || reading.has_value(); }
    };
    // A block of the transfer known for sure (confirmed) and its bytes.
    struct TKnown {
        std::int32_t start = -1;
        std::vector<std::uint8_t> bytes;
    };
    // What a block had written in this transfer: the writes sent, and the
    // readings back that showed other bytes (each allows one write more).
    struct TWrites {
        std::uint32_t sent = 0;
        std::uint32_t refused = 0;
        std::vector<std::uint8_t> bytes;
    };
    // What kept a transfer from going on since it last did: proofs in doubt
    // for a reply more than asked, damaged frames, readings that did not
    // confirm the data, requests asked again without a reply.
    struct TMet {
        int copies = 0;
        int damaged = 0;
        int unconfirmed = 0;
        int unanswered = 0;
        int doubts = 0;  // proofs in doubt
        int narrow = 0;  // of them, of stretches of a single block
    };

    void RunState(std::uint32_t TheTime, std::string_view frame, bool& again) override;
    // The line's view of a frame received: the request it answers, if any.
    void TakeFrame(std::string_view frame);
    // A reply that answered nothing is a copy that misleads nothing
    // (`refused`: the timing rules refused it).
    bool HarmlessCopy(const TGen2Reply& reply, bool refused) const;
    // The reply of this step is a copy of the last block's reply, in the
    // place of the reply of a block whose reading is known: passed over.
    bool EchoOfLastRead(const TGen2Reply& reply) const;
    // The phases, each with its own states.
    void RunReset(std::uint32_t TheTime, bool& again);
    void RunIdle(std::uint32_t TheTime);
    void RunConnection(std::uint32_t TheTime, bool& again);
    void RunConnected(std::uint32_t TheTime);
    void RunTransfer(std::uint32_t TheTime, bool writing);
    // The transfer's blocks, one step.
    void Blocks(std::uint32_t TheTime, bool writing);

    void Send(std::uint32_t TheTime, std::string_view frame);
    // Sends `frame`: the request of a new step, or the same request (or
    // fence) asked again.
    void Ask(std::uint32_t TheTime, std::string frame, bool fence = false, bool check = false);
    void AskFence(std::uint32_t TheTime, const TGen2Line::TFence& fence);
    // The last block answered came this long after it was last asked again
    // or later: the reply of its first request, late.
    static constexpr std::uint32_t kGen2LateAfterRepeatMs = 100;
    bool AnsweredLate = false;
    // The fence of the last proof, or a block asked more than once, while
    // its replies come in, and when the last of them came.
    std::string Settle;
    std::string SettleReply;  // the reply a block asked more than once took
    std::uint32_t SettleTick = 0;
    bool SettleLate = false;  // answered late: the replies to its repeats follow
    // The last proof was in doubt only for late replies of an earlier
    // connection.
    bool LateOnly = false;
    // The replies of the owed requests that keep `frame` back may still come
    // by themselves: they are waited for instead of a fence.
    // `late`: the request answered last was answered late.
    bool RepliesDue(std::string_view frame, bool equal, bool late) const;
    TWait Wait(std::uint32_t TheTime, const TGen2AskRule& rule) const;
    // The running phase's bound has passed.
    bool PhaseOver(std::uint32_t TheTime) const;
    // Whether the reply of this step answers the request being asked; for
    // a fence, one of its own sends.
    bool Answered() const;
    bool FenceAnswered() const;
    // The fence's reply went to an earlier one, and another fence proves.
    bool FenceOvertaken() const;
    // The reply of this step answers the check read asked, and whether it
    // holds the bytes known for that block.
    bool CheckAnswered() const;
    bool CheckHolds() const;
    // The reply of this step holds the bytes the stretch's last block was
    // read as (a copy of its reply).
    bool ReplyRepeatsTheBlock() const;
    // A block known for sure outside the blocks of the stretch, to be read
    // before its fence; none fits: null. Know: a block is known for sure.
    const TKnown* CheckBlock();
    // Reads the block at `start` to find `bytes` there (or first a fence,
    // where a read of another block is owed).
    void AskCheck(std::uint32_t TheTime, std::int32_t start, const std::vector<std::uint8_t>& bytes);
    void Know(std::int32_t start, const std::vector<std::uint8_t>& bytes);
    // The line's rate, from the component or its serial port, and the
    // clock's step.
    void RefreshRate();
    // The reason a request unanswered to its patience fails a phase with:
    // the device does not answer, or its replies come damaged.
    const char* NoAnswerKey() const;
    // The reason a phase that no longer goes on fails with: what kept it.
    const char* StallKey() const;
    // Reports the reason of a failure; one nobody took is shown when idle.
    void ReportFailure(const char* key);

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
    // A proof ended the stretch: its credits count when the line was sure;
    // else none of them does, and from here on every block is confirmed.
    void Prove(std::uint32_t TheTime, bool writing);
    // A proof in confirming: what the stretch told of each block it asked.
    void ProveWork(std::uint32_t TheTime, bool sure);
    // The block `w` is confirmed: its bytes are reported (0 read twice, 2
    // written and read back) and it leaves the work.
    void Confirmed(std::uint32_t TheTime, const TWork& w, int command);
    // A proof in doubt, with or without a reply that answered nothing:
    // whether the line doubles its replies, by now.
    bool Doubt(bool stray);
    // Something since the last proof puts the stretch in doubt.
    bool InDoubt() const;
    bool StretchOpen() const;
    // The block the walk visits next (BlockStart, BlockLength; `write`: it
    // is to be written, with `bytes`); false when none is left, or when it
    // ended the transfer.
    bool WalkNext(bool writing, bool& write, std::vector<std::uint8_t>& bytes);
    // The next block request of a clean transfer; empty when none is left,
    // or when it ended the transfer.
    std::string NextBlock(bool writing);
    // Confirming: the next request of the stretch, its check read and its
    // fence, or a new stretch; the transfer ends when no block is left.
    void NextConfirming(std::uint32_t TheTime, bool writing);
    // The blocks of a new confirming stretch: first exchanges of blocks not
    // told of yet (new ones from the walk), between second exchanges of the
    // others, most recently asked first.
    void PlanStretch(bool writing);
    TWork* WorkAt(std::int32_t start);
    // Whether the block at `start` may be written `bytes` once more: its
    // request's sends, and one more for each reading back that showed other
    // bytes. The reason when it may not.
    bool MayWrite(std::int32_t start, const std::vector<std::uint8_t>& bytes);
    const char* WritesKey(std::int32_t start);
    // A reading back of the block at `start` showed other bytes than were
    // written: whether that was the last one its writes allow.
    bool Refused(std::int32_t start);
    // Fails the transfer: the device does not keep what the block at
    // `start` is written (its address goes to the trace).
    void FailRefused(bool writing, std::int32_t start);
    // The stretch's last reply of a kind (read or written) for the block at
    // `start`, if any.
    const TCredit* LastCredit(std::int32_t start, int command) const;
    // A new block was answered or confirmed: the transfer goes on.
    void Progressed(std::uint32_t TheTime);
    // No new block for longer than late replies explain, after more than one
    // proof that told nothing.
    bool Stalled(std::uint32_t TheTime) const;
    void ShowProgress(bool writing, std::int32_t done);
    void EndTransfer(bool writing, TScriptState result);
    void FailTransfer(bool writing, const char* key);
    void Cut(VOrvGeneralDistributor* node, TDistributorChannel channel, int direction);

    TQV6v2* owner;
    TGen2Line Line_;
    // The hand-over in which the frame being received began to come, and
    // that of the frame cut last.
    std::optional<std::uint32_t> FrameFrom;
    std::optional<std::uint32_t> CutFrom;

    std::string FailureText;  // shown when the engine is next idle
    bool SkipReset = false;   // the connection ends without a reset
    TAsking Asking;           // the request asked now; no frame: none
    // The reply of this step and the request it answered.
    TGen2Reply Reply;
    std::optional<TGen2Request> Answer;
    // The running phase (connection or transfer), its bound, and whether a
    // reply answered nothing in it; proofs in doubt in a row, and whether
    // each had such a reply.
    std::uint32_t PhaseStart = 0;
    std::uint32_t PhaseBound = 0;
    int Doubts = 0;
    bool DoubtsAllStray = true;
    // The longest a reply of this connection took, in ms.
    std::uint32_t LateMs = 0;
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
    std::uint32_t ProofStart = 0;
    std::uint32_t LastFenceSent = 0;
    // The transfer: the block asked, whether it confirms every block, the
    // stretch since the last proof, and when a block was last answered
    // (proven, once confirming).
    std::int32_t BlockStart = 0;
    std::int32_t BlockLength = 0;  // 0 to 8
    bool Confirm = false;
    bool OpenProof = false;        // the first block waits for a proof of the line
    std::uint64_t TransferFrom = 0;  // the place of the transfer's first request
    TStretch Stretch;
    // Confirming: the blocks not yet confirmed, in the walk's order; the
    // ones the open stretch still asks; how many it may ask; the block
    // exchanges counted so far.
    std::vector<TWork> Work;
    std::vector<std::int32_t> Plan;
    int Span = kGen2SpanMax;
    int SureInARow = 0;
    std::uint64_t Orders = 0;
    // The blocks read last on this connection, the latest last.
    std::vector<TRead> RecentReads;
    // Whether another block than the one at `start` is known to hold
    // `bytes`, or was read as them in a sure stretch.
    bool ForeignBytes(std::int32_t start, const std::vector<std::uint8_t>& bytes) const;
    // Notes the block read now among the recent ones.
    void NoteRead(std::int32_t start, const std::vector<std::uint8_t>& bytes);
    // Whether a reply of a block read shortly before both of two readings
    // of `block` could have given both `bytes`.
    bool CopyCouldGiveBoth(std::int32_t block, const std::vector<std::uint8_t>& bytes, const std::vector<TRead>& a,
                           const std::vector<TRead>& b) const;
    // Whether the block read as `read` may hold `bytes`: as it is known,
    // expected, or was read; unknown: it may.
    bool MayHold(const TRead& read, const std::vector<std::uint8_t>& bytes) const;
    // Whether more than one block of the transfer was read (or is to be
    // written, or is known) as `bytes`.
    bool SharedBytes(const std::vector<std::uint8_t>& bytes) const;
    // Whether a reply of a block read shortly before a reading of `block`
    // could have given it `bytes`.
    bool CopyCouldGive(std::int32_t block, const std::vector<std::uint8_t>& bytes, const std::vector<TRead>& window) const;
    // The blocks known for sure last: read in a stretch, one shows by its
    // bytes a reply taken for another's (it holds another block's).
    std::array<TKnown, 8> Known;
    // This transfer's blocks confirmed, with their bytes; and the bytes each
    // block was read as so far: a block may hold any of them (a reading of
    // it may have been another's, and its own come elsewhere).
    std::map<std::int32_t, std::vector<std::uint8_t>> Held;
    std::map<std::int32_t, std::vector<std::vector<std::uint8_t>>> Seen;
    TKnown LastAsCheck;  // the stretch's last block, where none is known yet
    std::vector<std::uint8_t> CheckExpect;  // what the check read asked must give
    bool CheckLast = false;                 // the check read was the last block read
    std::set<std::uint64_t> CheckSends;     // the places of the check reads' sends
    // The bytes the check read of the last confirming stretch was to give;
    // the reply code of the fence of the last proof, where a check read held
    // before it (0 otherwise).
    std::optional<std::vector<std::uint8_t>> PrevCheck;
    std::uint8_t ProvenFenceReply = 0;
    std::uint32_t LastProgress = 0;
    TMet Met;
    // The blocks a write sent whose writing is not yet proven.
    std::vector<std::pair<std::int32_t, std::int32_t>> WritesInDoubt;
    std::map<std::int32_t, TWrites> Writes;
    std::uint8_t LastFence = 0;  // the command of the fence asked last
    std::uint32_t Repeats = 0;
    std::uint32_t TransferBound = 0;
    std::uint32_t ConfirmAsked = 0;
    std::uint32_t ConfirmDone = 0;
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
