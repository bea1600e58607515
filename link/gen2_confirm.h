// The rule by which a generation-2 transfer counts its blocks: what a reply
// is credited with, when a proof lets the credits count, and after a fault
// how each block is confirmed. Plain C++: it is told what was asked, what
// came and what a proof showed (the engine reads the line and the clock),
// and answers what to ask next, which blocks count, and when a transfer
// must end and why. The engine (link/qv6v2.*) keeps the phases and the line.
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
// far. A block whose readings back show other bytes than written three
// times fails the write: where they all showed the same bytes, the device
// does not keep what it is written there (its reason names the block);
// else the data is not confirmed. No block is sent with the same bytes more
// often than Gen2BlockWritesMax() in a transfer: the bound counts the
// writes of one block's bytes, so the head of a configuration, written as
// zeros first and whole last, has it twice.
//
// A transfer that confirms nothing ends within the stall time after the
// block it last counted, where its proofs held but brought no block nearer
// (a cell whose readings never agree); where its proofs were in doubt, once
// its stretches were as short as they get. An answer that told nothing of
// its block (passed over as a copy, another block holding its bytes) does
// so once: from then on the block's replies count, so that a block that
// keeps its neighbour's bytes is written again or refused.
//
// The limits: a copy and a loss of one kind that come before any fault the
// engine sees cancel out, and every block between them is taken one out of
// step (the read check reads each block twice and shows it).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "link/gen2_line.h"

namespace qv {

inline constexpr std::int32_t kGen2BlockSize = 8;
// How a block's bytes are reported to the controller.
inline constexpr int kGen2ReportRead = 0;
inline constexpr int kGen2ReportWritten = 1;
inline constexpr int kGen2ReportConfirmed = 2;  // written, and read back equal

// A transfer that gets no new block for longer than late replies explain
// (three times the longest patience) fails with its reason, whatever its
// bound: a user can wait for that.
constexpr std::uint32_t Gen2StallMs() { return 3 * kGen2Block.patience; }
// Confirming, a stretch may take that long on a slow line: the transfer has
// stalled only once this many proofs told nothing meanwhile, the last ones
// of stretches of a single block; or once sure stretches brought no block
// nearer to its confirmation this often (readings that differ from the
// last): the device, not the line, keeps its blocks from counting.
inline constexpr int kGen2BarrenToStall = 3;
inline constexpr int kGen2NarrowToStall = 2;
inline constexpr int kGen2SterileToStall = 2;
// Proofs in doubt in a row, all with a reply that answered nothing, after
// which a line is taken for one that doubles its replies: the phase fails
// with that reason.
inline constexpr int kGen2DoubtsInARow = kGen2Ask.sends;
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
// transfer is sent with the same bytes more often than
// Gen2BlockWritesMax().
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
// The device does not keep what is written to a block (its address is the
// text's %1): it is the device's, not the line's.
inline constexpr const char* kGen2NotKeptKey = "QVuni_BlockNotKept";
// A write's block holds bytes without a value to write (the device writes
// whole blocks), or lies past the 16-bit addresses (the address is %1).
inline constexpr const char* kGen2NotWholeKey = "QVuni_BlockNotWhole";
inline constexpr const char* kGen2PastAddressesKey = "QVuni_BlockPastAddresses";
// The built-in (Czech) text of a reason's key.
std::u32string_view Gen2ReasonText(std::string_view key);

// What kept a phase from going on since it last did: proofs in doubt for a
// reply more than asked, damaged frames, readings that did not confirm the
// data, requests asked again without a reply.
struct TGen2Met {
    int copies = 0;
    int damaged = 0;
    int unconfirmed = 0;
    int unanswered = 0;
    int doubts = 0;   // proofs that confirmed nothing
    int narrow = 0;   // of them, in doubt, of stretches of a single block
    int sterile = 0;  // of them, sure, that brought no block nearer
};

// Proofs in doubt in a row, and whether each had a reply that answered
// nothing.
struct TGen2Doubts {
    int count = 0;
    bool allStray = true;
    // One more: whether the line doubles its replies, by now.
    bool Add(bool stray) {
        ++count;
        allStray = allStray && stray;
        return count >= kGen2DoubtsInARow && allStray;
    }
    void Clear() { *this = TGen2Doubts{}; }
};

// The reason a phase that no longer goes on fails with: what kept it
// (`noAnswer`: the reason a request unanswered to its patience gives).
const char* Gen2StallKey(const TGen2Met& met, const TGen2Doubts& doubts, const char* noAnswer);

// What the line showed since the last proof (TGen2Line).
struct TGen2LineFacts {
    bool stray = false;   // a reply that answered nothing, no late one
    bool strays = false;  // a reply that answered nothing, copy or late
    bool damage = false;  // a frame dropped as damaged
    bool unsure = false;  // either of the two
    bool lost = false;    // a request proven lost
};

// A block read, with the bytes its reply was taken to hold.
struct TGen2Read {
    std::int32_t start;
    std::vector<std::uint8_t> bytes;
    std::uint32_t tick = 0;  // when its reply came
};

// A block reply taken since the last proof: where, the bytes and how they
// are reported (read or written).
struct TGen2Credit {
    std::int32_t start;
    std::vector<std::uint8_t> bytes;
    int command;
    // The blocks read last before it: a copy of one of their replies in its
    // place, the block's own reply lost, gives it that block's bytes.
    std::vector<TGen2Read> preds;
    // The block's answer after a reply passed over as a copy, where it may
    // be another's: another block holds its bytes, or a late reply may still
    // come (where the reply passed over was the block's own after all, such
    // a one takes its place unseen). It tells nothing of the block.
    bool tellsNothing = false;
};

// A block of the transfer known for sure (confirmed) and its bytes.
struct TGen2Known {
    std::int32_t start = -1;
    std::vector<std::uint8_t> bytes;
};

// A block being confirmed, after a fault: what the walk asked of it (read
// it, or write `wrote`), and what sure stretches told of it so far.
struct TGen2Work {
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
    // Its last reading in a sure stretch (a block read, or read back), and
    // the block read just before that reading.
    std::optional<std::vector<std::uint8_t>> reading;
    std::vector<TGen2Read> readingPreds;
    // Readings in a row that agreed, each after a block a copy could have
    // come from: a third one confirms.
    int agreed = 0;
    // When it was last asked, among the block exchanges; 0: never.
    std::uint64_t order = 0;
    // Its answer after a reply passed over told nothing (another block
    // holds those bytes): its replies are no longer passed over, so that
    // its readings decide (a block that keeps the bytes of its neighbour).
    bool toldNothing = false;
    // Asked in the open stretch, and whether to be written.
    bool asked = false;
    bool askedWrite = false;
    // Whether a sure stretch told something of it yet.
    bool Told() const { return written || backReads > 0 || reading.has_value(); }
};

// What the walk over the configuration offers next: a block (to read, or to
// write with `bytes`), none, or a block the device cannot take, which ends
// the transfer for the reason `fail`.
struct TGen2Walked {
    enum class TKind { Block, None, Ended };
    TKind kind = TKind::None;
    const char* fail = nullptr;
    std::int32_t start = 0;
    std::int32_t length = 0;
    bool write = false;
    std::vector<std::uint8_t> bytes;
};

// A block confirmed by a proof, to report (read twice, or written and read
// back).
struct TGen2Confirmed {
    std::int32_t start;
    std::vector<std::uint8_t> bytes;
    int command;
};

// What a proof means for the transfer.
struct TGen2Verdict {
    // The transfer fails with this reason.
    const char* fail = nullptr;
    // The transfer fails: the device does not keep what the block at this
    // address is written (-1: no such block).
    std::int32_t refusedAt = -1;
    // Before a transfer confirms: the stretch's credits count (sure), or
    // none of them does and from here on every block is confirmed (in
    // doubt): the walk goes back to `from`.
    bool cleanSure = false;
    bool cleanDoubt = false;
    std::int32_t from = 0;
    std::vector<TGen2Credit> credits;
    // Confirming: the blocks the proof confirmed, in order.
    std::vector<TGen2Confirmed> confirmed;
};

class TGen2Confirm {
public:
    // What kept the running phase, and its proofs in doubt in a row: the
    // engine's, which its other phases count in too.
    TGen2Confirm(TGen2Met& met, TGen2Doubts& doubts) : met_(met), doubts_(doubts) {}

    // A new connection: no block read before counts as recent.
    void NewConnection() { recentReads_.clear(); }
    // A transfer starts at `now`; `openProof`: what an earlier transfer left
    // on the line is proven answered or lost before its first block.
    void Start(bool writing, bool openProof, std::uint32_t now);
    // The transfer ended: nothing of it is asked any more.
    void End();

    // Whether every block is confirmed by a second exchange, from some
    // point of the transfer on.
    bool Confirming() const { return confirm_; }
    // The first block waits for a proof of the line.
    bool OpenProof() const { return openProof_; }
    // Block exchanges asked again, exchanges asked since confirming began,
    // and blocks confirmed.
    std::uint32_t Repeated() const { return repeats_; }
    std::uint32_t ConfirmExchanges() const { return confirmAsked_; }
    std::uint32_t ConfirmedBlocks() const { return confirmDone_; }

    // ---- what came
    // Confirming, the reply of the block at `block`, asked once as a read,
    // is passed over as a copy of the last block's reply: the reply of a
    // block whose reading is known, repeating the block read just before
    // it. Marks it so (PassedOver).
    bool PassOver(std::int32_t block, const TGen2Reply& reply);
    std::int32_t PassedOver() const { return stretch_.passedOver; }
    // A reply that answered nothing is a copy that misleads nothing
    // (`refused`: the timing rules refused it). `settledRead`: the reply a
    // block read asked more than once took, while its repeats' replies come.
    bool HarmlessCopy(const TGen2Reply& reply, bool refused, const std::string& settledRead) const;
    // A reply that answered nothing holds what the check read was to give,
    // after a copy took its place: the check's own reply. Notes it so.
    bool CheckReplyBehindCopy(const TGen2Reply& reply);
    // The reply of a block read at `start` (`length`: the block's bytes, as
    // the walk asked it; `mayStillCome`: a late reply of its kind may still
    // come) or of a block written with `bytes`, received at `now`: the
    // credit, handed on with Take. Nothing: it tells nothing of this
    // transfer.
    TGen2Credit Read(std::int32_t start, const TGen2Reply& reply, std::int32_t length, bool mayStillCome,
                     std::uint32_t now);
    TGen2Credit Written(std::int32_t start, std::vector<std::uint8_t> bytes);
    void Take(TGen2Credit credit);
    // The check read asked (bytes it must give); its reply came at `now`.
    void CheckAsked(const std::vector<std::uint8_t>& bytes);
    void CheckAnswered(std::int32_t block, const TGen2Reply& reply, std::uint32_t now);

    // ---- the stretch
    bool StretchOpen() const;
    // Something since the last proof puts the stretch in doubt.
    bool InDoubt(const TGen2LineFacts& line) const;
    // A block asked at `start` in a clean stretch.
    void AskedClean(std::int32_t start);
    // The stretch's last credit; null when none.
    const TGen2Credit* LastCredit() const;
    const std::vector<TGen2Credit>& Credits() const { return stretch_.credits; }
    bool Checked() const { return stretch_.checked; }
    bool CheckPending() const { return stretch_.checked || stretch_.checkAwaited; }
    // A fence answered with `fenceReply` proved the stretch, the line as
    // `line` showed it: what that means (the engine hands bytes on and
    // fails as it says).
    TGen2Verdict Prove(const TGen2LineFacts& line, std::uint8_t fenceReply, std::uint32_t now);

    // ---- confirming: what to ask
    // A new stretch is to be planned.
    bool NeedsPlan() const { return plan_.empty() && !StretchOpen(); }
    bool PlanEmpty() const { return plan_.empty(); }
    // Plans a new stretch, taking new blocks from `walk`; false where the
    // walk ended the transfer. `total`: the read's length (none for a
    // write), `now` the time.
    bool PlanStretch(const std::function<TGen2Walked()>& walk, std::int32_t total, std::uint32_t now);
    // No block is planned and every block is confirmed (a read's past
    // `total` are not asked).
    bool AllConfirmed(std::int32_t total);
    // The next block of the stretch, or null when it asked them all.
    const TGen2Work* NextPlanned();
    // The block planned next was asked (`write`: written).
    void Asked(bool write);
    // A block known for sure outside the blocks of the stretch, to be read
    // before its fence; none fits: null.
    const TGen2Known* CheckBlock();

    // ---- writes
    // Whether the block at `start` may be written `bytes` once more: its
    // request's sends, and one more for each reading back that showed other
    // bytes.
    bool MayWrite(std::int32_t start, const std::vector<std::uint8_t>& bytes);
    // A write of `bytes` to the block at `start` goes out.
    void CountWrite(std::int32_t start, const std::vector<std::uint8_t>& bytes);
    // The reason a block may not be written again: readings back refused it,
    // else the writes went unanswered (`noAnswer`).
    const char* WritesKey(std::int32_t start, const char* noAnswer);
    // The reason a block refused as often as a block may fails the write
    // with: its readings back all showed the same other bytes, so the
    // device does not keep what it is written there; readings that differ
    // from each other do not confirm the data.
    const char* RefusedKey(std::int32_t start) const;

    // ---- the stall rule
    // A new block was answered or confirmed at `now`: the transfer goes on.
    void Progressed(std::uint32_t now);
    // No new block for longer than late replies explain, after more than
    // one proof that told nothing.
    bool Stalled(std::uint32_t now) const;
    // What the rule knows of a block not yet confirmed; null: none.
    const TGen2Work* WorkOf(std::int32_t start) const { return WorkAt(start); }
    // When the transfer last went on (a block answered, or confirmed).
    std::uint32_t LastProgress() const { return lastProgress_; }
    // Confirming, a block exchange was asked.
    void CountAsked() {
        if (confirm_) ++confirmAsked_;
    }

private:
    // What was asked and taken since the last proof: the first block asked,
    // the credits, and whether one block was answered twice with other
    // bytes.
    struct TStretch {
        std::int32_t from = std::numeric_limits<std::int32_t>::max();
        std::vector<TGen2Credit> credits;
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
    // What a block had written in this transfer: the writes sent, and the
    // readings back that showed other bytes (each allows one write more).
    struct TWrites {
        std::uint32_t sent = 0;
        std::uint32_t refused = 0;
        std::vector<std::uint8_t> bytes;
        // What the readings back that refused it showed, and whether they
        // all showed the same: the device keeps other bytes there.
        std::optional<std::vector<std::uint8_t>> refusedAs;
        bool refusedAlike = true;
    };

    // Confirming: what the stretch told of each block it asked.
    void ProveWork(bool sure, bool lateOnly, std::uint32_t now, TGen2Verdict& verdict);
    // The block `w` is confirmed (read twice, or written and read back).
    void Confirmed(const TGen2Work& w, int command, TGen2Verdict& verdict);
    TGen2Work* WorkAt(std::int32_t start);
    const TGen2Work* WorkAt(std::int32_t start) const;
    // The stretch's last reply of a kind (read or written) for the block at
    // `start`, if any.
    const TGen2Credit* LastCredit(std::int32_t start, int command) const;
    // A reading back of the block at `start` showed `bytes`, other than were
    // written: whether that was the last one its writes allow.
    bool Refused(std::int32_t start, const std::vector<std::uint8_t>& bytes);
    // The block at `start` is known for sure to hold `bytes`.
    void Know(std::int32_t start, const std::vector<std::uint8_t>& bytes);
    // Notes the block read at `now` among the recent ones.
    void NoteRead(std::int32_t start, const std::vector<std::uint8_t>& bytes, std::uint32_t now);
    // Whether another block than the one at `start` is known to hold
    // `bytes`, or was read as them in a sure stretch.
    bool ForeignBytes(std::int32_t start, const std::vector<std::uint8_t>& bytes) const;
    // Whether a reply of a block read shortly before both of two readings
    // of `block` could have given both `bytes`.
    bool CopyCouldGiveBoth(std::int32_t block, const std::vector<std::uint8_t>& bytes,
                           const std::vector<TGen2Read>& a, const std::vector<TGen2Read>& b) const;
    // Whether a reply of a block read shortly before a reading of `block`
    // could have given it `bytes`.
    bool CopyCouldGive(std::int32_t block, const std::vector<std::uint8_t>& bytes,
                       const std::vector<TGen2Read>& window) const;
    // Whether the block read as `read` may hold `bytes`: as it is known,
    // expected, or was read; unknown: it may.
    bool MayHold(const TGen2Read& read, const std::vector<std::uint8_t>& bytes) const;
    // Whether more than one block of the transfer was read (or is to be
    // written, or is known) as `bytes`.
    bool SharedBytes(const std::vector<std::uint8_t>& bytes) const;

    TGen2Met& met_;
    TGen2Doubts& doubts_;
    bool writing_ = false;
    bool confirm_ = false;
    bool openProof_ = false;
    TStretch stretch_;
    // Confirming: the blocks not yet confirmed, in the walk's order; the
    // ones the open stretch still asks; how many it may ask.
    std::vector<TGen2Work> work_;
    std::vector<std::int32_t> plan_;
    int span_ = kGen2SpanMax;
    int sureInARow_ = 0;
    std::uint64_t orders_ = 0;
    // The blocks read last on this connection, the latest last.
    std::vector<TGen2Read> recentReads_;
    // The blocks known for sure last: read in a stretch, one shows by its
    // bytes a reply taken for another's (it holds another block's).
    std::array<TGen2Known, 8> known_;
    // This transfer's blocks confirmed, with their bytes; and the bytes each
    // block was read as so far: a block may hold any of them (a reading of
    // it may have been another's, and its own come elsewhere).
    std::map<std::int32_t, std::vector<std::uint8_t>> held_;
    std::map<std::int32_t, std::vector<std::vector<std::uint8_t>>> seen_;
    TGen2Known lastAsCheck_;                  // the stretch's last block, where none is known yet
    std::vector<std::uint8_t> checkExpect_;   // what the check read asked must give
    bool checkLast_ = false;                  // the check read was the last block read
    // The bytes the check read of the last confirming stretch was to give;
    // the reply code of the fence of the last proof, where a check read held
    // before it (0 otherwise).
    std::optional<std::vector<std::uint8_t>> prevCheck_;
    std::uint8_t provenFenceReply_ = 0;
    std::uint32_t lastProgress_ = 0;
    std::map<std::int32_t, TWrites> writes_;
    std::uint32_t repeats_ = 0;
    std::uint32_t confirmAsked_ = 0;
    std::uint32_t confirmDone_ = 0;
};

}  // namespace qv
