#include "link/gen2_confirm.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/ticks.h"
#include "link/frame.h"

namespace qv {

namespace {

constexpr std::uint8_t kConfirmReadReply = 0x84;
constexpr std::uint8_t kConfirmWriteReply = 0x85;
// No block asked since the last proof.
constexpr std::int32_t kNoStretch = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::u32string_view Gen2ReasonText(std::string_view key) {
    struct TReason {
        const char* key;
        std::u32string_view text;
    };
    static constexpr TReason kReasons[] = {
        {kGen2NoAnswerKey, U"Zařízení přestalo komunikovat. Ověřte propojení a napájení."},
        {kGen2RepliesTwiceKey,
         U"Odpovědi zařízení přicházejí dvakrát. Ověřte propojení a převodník, přes který je zařízení připojeno."},
        {kGen2DamagedKey,
         U"Odpovědi zařízení přicházejí poškozené. Ověřte propojení a převodník, přes který je zařízení připojeno."},
        {kGen2UnconfirmedKey,
         U"Odpovědi zařízení nepotvrzují přenášená data. Ověřte propojení a převodník, přes který je zařízení "
         U"připojeno."},
        {kGen2NotKeptKey,
         U"Zařízení neuchovává data zapsaná na adresu %1: tuto část své paměti nedokáže zapsat. Opakovaný zápis "
         U"nepomůže."},
        {kGen2NotWholeKey,
         U"Zařízení zapisuje celé bloky po 8 bajtech: blok na adrese %1 obsahuje bajty, pro které není hodnota k "
         U"zápisu."},
        {kGen2PastAddressesKey, U"Blok na adrese %1 leží za adresami, které zařízení přijímá."},
    };
    for (const TReason& r : kReasons)
        if (key == r.key) return r.text;
    return kReasons[0].text;
}

const char* Gen2StallKey(const TGen2Met& met, const TGen2Doubts& doubts, const char* noAnswer) {
    // Proofs in doubt in a row, each for a reply more than asked (one that
    // answered nothing, or a block read as another's bytes): the replies come
    // twice, and the device itself is not to blame.
    if (doubts.count >= kGen2DoubtsInARow && doubts.allStray) return kGen2RepliesTwiceKey;
    // Else what kept the phase most since it last went on; a device that
    // answered nothing at all is the last thing to blame where it answered.
    const std::pair<int, const char*> causes[] = {
        {met.damaged, kGen2DamagedKey},
        {met.copies, kGen2RepliesTwiceKey},
        {met.unconfirmed, kGen2UnconfirmedKey},
    };
    const char* key = noAnswer;
    int most = 0;
    for (const auto& [count, cause] : causes) {
        if (count > most) {
            most = count;
            key = cause;
        }
    }
    return key;
}

void TGen2Confirm::Start(bool writing, bool openProof, std::uint32_t now) {
    writing_ = writing;
    stretch_ = TStretch{};
    work_.clear();
    plan_.clear();
    span_ = kGen2SpanMax;
    sureInARow_ = 0;
    known_ = {};
    held_.clear();
    seen_.clear();
    prevCheck_.reset();
    provenFenceReply_ = 0;
    confirm_ = false;
    repeats_ = 0;
    confirmAsked_ = confirmDone_ = 0;
    openProof_ = openProof;
    writes_.clear();
    lastProgress_ = now;
}

void TGen2Confirm::End() {
    stretch_ = TStretch{};
    work_.clear();
    plan_.clear();
}

bool TGen2Confirm::StretchOpen() const { return stretch_.from != kNoStretch || !stretch_.credits.empty(); }

bool TGen2Confirm::InDoubt(const TGen2LineFacts& line) const {
    // A reply that answered nothing: a reply may have been taken for
    // another's. A block read twice with other bytes: one was another's.
    // On a clean line, a damaged frame or a request proven lost too: a copy
    // may have filled its place unseen. Confirming, every block is confirmed
    // by a second exchange where such a copy shows, and a loss costs only
    // the exchange asked again.
    if (confirm_) return line.strays || stretch_.disagree;
    return line.unsure || line.lost || stretch_.disagree;
}

void TGen2Confirm::AskedClean(std::int32_t start) { stretch_.from = std::min(stretch_.from, start); }

const TGen2Credit* TGen2Confirm::LastCredit() const {
    return stretch_.credits.empty() ? nullptr : &stretch_.credits.back();
}

void TGen2Confirm::Progressed(std::uint32_t now) {
    lastProgress_ = now;
    met_ = TGen2Met{};
}

bool TGen2Confirm::Stalled(std::uint32_t now) const {
    // Confirming, a stretch may take long on a slow line; the transfer has
    // stalled only where more than one proof told nothing meanwhile, and the
    // stretches are as short as they get (a fault that keeps coming may yet
    // leave room for one block at a time), or sure stretches brought no
    // block nearer (a failing cell, a block whose answers tell nothing).
    return TicksElapsed(lastProgress_, Gen2StallMs(), now) &&
           (!confirm_ || (met_.doubts >= kGen2BarrenToStall && met_.narrow >= kGen2NarrowToStall) ||
            met_.sterile >= kGen2SterileToStall);
}

// ---- what came

bool TGen2Confirm::PassOver(std::int32_t block, const TGen2Reply& reply) {
    // Confirming, the reply a block read again waits for repeats the bytes
    // of the block read just before it, and not the block's own reading: a
    // copy of that reply, right behind it. Taken for the block's, it would
    // give the block that block's bytes and every block after it the bytes
    // of the one before, until a proof showed it. It is passed over once:
    // where it was the block's own reply after all (its reading before was
    // wrong), the block is asked again, and then its reply counts.
    if (!confirm_) return false;
    // Where a copy may have pushed the replies on already, the reply that
    // looks like a copy is the block before's own: passing it over would
    // hide the copy before it.
    if (!stretch_.aligned || stretch_.passedOver >= 0) return false;
    if (reply.code != kConfirmReadReply) return false;
    if (recentReads_.empty() || recentReads_.back().bytes.empty()) return false;
    const TGen2Work* w = WorkAt(block);
    if (!w || w->toldNothing || recentReads_.back().start == w->start || !reply.Holds(recentReads_.back().bytes))
        return false;
    // A block not read yet may hold the bytes of the one before it (an
    // erased memory, a run of equal blocks): not passed over where these
    // bytes are all alike or another block was read as them too. Nor one
    // read so far, in stretches in doubt, as these bytes among others. (A
    // block that holds the bytes of the one before after all is asked again
    // after its interval, and then its reply counts.) One to be written is
    // to hold what was written: where its reply passed over was its own
    // after all, its writing failed, and its next reading shows it.
    bool pass = false;
    if (!w->Told() && !w->write) {
        std::vector<std::uint8_t> bytes = reply.bytes;
        bytes.resize(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(w->length)));
        if (bytes.empty() || std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == bytes[0]; }))
            return false;
        if (const auto seen = seen_.find(w->start); seen != seen_.end())
            for (const std::vector<std::uint8_t>& b : seen->second)
                if (reply.Holds(b)) return false;
        pass = !SharedBytes(bytes);
    } else {
        const std::vector<std::uint8_t>& expected = w->write ? w->wrote : *w->reading;
        pass = !reply.Holds(expected);
    }
    if (pass) stretch_.passedOver = block;
    return pass;
}

bool TGen2Confirm::HarmlessCopy(const TGen2Reply& reply, bool refused, const std::string& settledRead) const {
    // Confirming: any acknowledgement: all are alike, and a block written is
    // confirmed only by reading it back. A copy of the check read's reply
    // right behind it. A later copy of the fence's reply where a check read
    // held before it. Any other reply that answered nothing may be the true
    // reply of the last request that a copy pushed out, and shows.
    const std::uint8_t code = reply.code;
    if (provenFenceReply_ != 0 && code == provenFenceReply_) return true;
    if (!confirm_) return false;
    if (code == kConfirmWriteReply) return true;
    // One more reply with the bytes a block asked more than once was
    // answered with, its repeats' replies in: a copy of one of them. (Were
    // its first answer the late reply of a block asked before, pushed on by
    // a copy, that block would hold these bytes too: its own reading, the
    // copy's, shows when a second exchange confirms it.)
    if (code == kConfirmReadReply && !settledRead.empty() && reply.frame == settledRead) return true;
    // A read reply with the bytes every block read in the stretch was
    // answered with: a copy that pushed the replies on would have given
    // each block behind it the bytes of the one before, the same ones. So a
    // run of equal blocks, where no copy shows by its bytes, still proves.
    if (code == kConfirmReadReply) {
        bool reads = false, alike = true;
        for (const TGen2Credit& c : stretch_.credits)
            if (c.command == kGen2ReportRead) {
                reads = true;
                alike = alike && reply.Holds(c.bytes);
            }
        if (reads && alike) return true;
    }
    // A read reply that answered nothing is a copy for sure only where no
    // reply of the stretch can have been another's.
    if (!stretch_.aligned) return false;
    if (stretch_.checked && checkLast_ && reply.Holds(checkExpect_)) return true;
    // A reply the timing rules refused was on the line before the request
    // owed: with the bytes the last block was answered with, a copy of that
    // reply right behind it. (Were it that block's true reply, pushed out by
    // a copy before it, the block's answer would be the bytes of the block
    // before it, other ones.)
    if (refused && code == kConfirmReadReply && !checkLast_ && !stretch_.credits.empty()) {
        const TGen2Credit& last = stretch_.credits.back();
        if (last.command == kGen2ReportRead && reply.Holds(last.bytes) &&
            (last.preds.empty() || !MayHold(last.preds.back(), last.bytes)))
            return true;
    }
    // A copy of the reply of the last block read. Were it that block's own
    // reply, pushed on by a copy before it, the block's answer would hold
    // the bytes of a block read just before it: where none of those is
    // expected to hold these bytes, it is not. So too where the block was
    // asked more than once and answered each time alike: had a copy pushed
    // the replies on, its first answer would differ from the rest.
    if (checkLast_ || stretch_.credits.empty()) return false;
    const TGen2Credit* last = nullptr;
    for (const TGen2Credit& c : stretch_.credits)
        if (c.command == kGen2ReportRead) last = &c;
    if (!last || !reply.Holds(last->bytes)) return false;
    int answers = 0;
    for (const TGen2Credit& c : stretch_.credits)
        if (c.start == last->start && c.command == kGen2ReportRead) ++answers;
    return answers > 1 || !CopyCouldGive(last->start, last->bytes, last->preds);
}

bool TGen2Confirm::CheckReplyBehindCopy(const TGen2Reply& reply) {
    if (!stretch_.checkAwaited || !reply.Holds(checkExpect_)) return false;
    // The check read's own reply, behind the copy taken for it.
    stretch_.checkAwaited = false;
    stretch_.checked = true;
    return true;
}

TGen2Credit TGen2Confirm::Written(std::int32_t start, std::vector<std::uint8_t> bytes) {
    TGen2Credit credit{start, std::move(bytes), kGen2ReportWritten, {}};
    stretch_.from = std::min(stretch_.from, credit.start);
    return credit;
}

TGen2Credit TGen2Confirm::Read(std::int32_t start, const TGen2Reply& reply, std::int32_t length, bool mayStillCome,
                               std::uint32_t now) {
    TGen2Credit credit{start, {}, kGen2ReportRead, {}};
    const std::vector<std::uint8_t>& bytes = reply.bytes;
    // The block's length as the walk asked it.
    if (const TGen2Work* w = confirm_ ? WorkAt(credit.start) : nullptr) length = w->length;
    credit.bytes.assign(bytes.begin(), bytes.begin() + std::min(static_cast<std::int32_t>(bytes.size()), length));
    // One block read twice since the last proof with other bytes: one of
    // the readings was another block's.
    const TGen2Credit* before = nullptr;
    for (const TGen2Credit& c : stretch_.credits) {
        if (c.command != kGen2ReportRead) continue;
        if (c.start == credit.start && c.bytes != credit.bytes) stretch_.disagree = true;
        // (Its answers to repeats, alike, are no copies of another's.)
        before = c.start == credit.start ? nullptr : &c;
    }
    if (stretch_.passedOver == credit.start) {
        // The replies are in step again behind it, whichever it was.
        credit.tellsNothing = ForeignBytes(credit.start, credit.bytes) || mayStillCome;
        stretch_.passedOver = -1;
    } else if (before && before->bytes == credit.bytes) {
        // Perhaps a copy of the reply before.
        stretch_.aligned = false;
    }
    credit.preds = recentReads_;
    std::vector<std::vector<std::uint8_t>>& seen = seen_[credit.start];
    if (std::find(seen.begin(), seen.end(), credit.bytes) == seen.end() && seen.size() < kGen2SeenMax)
        seen.push_back(credit.bytes);
    NoteRead(credit.start, credit.bytes, now);
    checkLast_ = false;
    stretch_.from = std::min(stretch_.from, credit.start);
    return credit;
}

void TGen2Confirm::Take(TGen2Credit credit) { stretch_.credits.push_back(std::move(credit)); }

void TGen2Confirm::CheckAsked(const std::vector<std::uint8_t>& bytes) {
    checkExpect_ = bytes;
    stretch_.checkBytes = bytes;
}

void TGen2Confirm::CheckAnswered(std::int32_t block, const TGen2Reply& reply, std::uint32_t now) {
    // A block known for sure read back as something else: the replies are
    // out of step, and the stretch is in doubt. Unless what came is the
    // stretch's block again (a copy of its reply, right behind it): then the
    // check's own reply is still to come.
    if (block >= 0) NoteRead(block, reply.bytes, now);
    checkLast_ = true;
    const auto repeatsTheBlock = [&] {
        if (stretch_.credits.empty()) return false;
        const TGen2Credit& last = stretch_.credits.back();
        return last.command == kGen2ReportRead && reply.Holds(last.bytes);
    };
    if (reply.Holds(checkExpect_))
        stretch_.checked = true;
    else if (stretch_.aligned && repeatsTheBlock())
        stretch_.checkAwaited = true;
    else
        stretch_.disagree = true;
}

// ---- proofs

TGen2Verdict TGen2Confirm::Prove(const TGen2LineFacts& line, std::uint8_t fenceReply, std::uint32_t now) {
    // The credits count when the line was sure since the last proof. Where
    // it was not, the reply taken for one of them may have been another's:
    // none counts, and from here on every block is confirmed.
    // A reply that answered nothing, and a block read as another's bytes
    // (a check read's, or a second reading's): a reply more than asked.
    // A check read whose own reply never came after a copy took its place
    // proves nothing.
    TGen2Verdict verdict;
    if (stretch_.checkAwaited) stretch_.disagree = true;
    const bool stray = line.stray;
    // The proof was in doubt only for late replies of an earlier connection.
    const bool lateOnly = line.strays && !stray && !line.damage && !stretch_.disagree && !stretch_.checkAwaited;
    const bool open = StretchOpen();
    const bool sure = confirm_ ? !line.strays && !(open && InDoubt(line)) : !line.unsure && !(open && InDoubt(line));
    // A block read with its known bytes showed the replies in step before
    // this fence: a second reply to the fence, later, misleads nothing.
    provenFenceReply_ = sure && stretch_.checked ? fenceReply : 0;
    if (sure) {
        doubts_.Clear();
    } else {
        // A reply that answered nothing and no earlier connection explains
        // was a reply twice; a block read as another's bytes, replies out of
        // step (a late one may do that too).
        if (stray)
            ++met_.copies;
        else if (stretch_.disagree)
            ++met_.unconfirmed;
        // Confirming, a line that doubles replies is taken for one only once
        // stretches of a single block fail too: longer ones meet a copy more
        // often, and are made shorter first.
        if ((!confirm_ || span_ == 1) && doubts_.Add(stray)) {
            verdict.fail = kGen2RepliesTwiceKey;
            return verdict;
        }
    }
    // What an earlier transfer left is proven answered or lost.
    if (sure) openProof_ = false;
    if (!open) {
        // A fault before the first block (a copy, a damaged frame; not late
        // replies of an earlier transfer alone) is the transfer's first: a
        // copy and a loss that cancel out may follow unseen, so every block
        // is confirmed from here on.
        if (!sure && !lateOnly && !confirm_) {
            confirm_ = true;
            span_ = kGen2SpanMax;
        }
        return verdict;
    }
    if (confirm_) {
        ProveWork(sure, lateOnly, now, verdict);
        stretch_ = TStretch{};
        return verdict;
    }
    verdict.from = stretch_.from;
    if (sure) {
        if (writing_) {
            // A block written earlier and read back now as other bytes is
            // written again, as often as its writes allow.
            std::set<std::int32_t> refused;
            for (const TGen2Credit& c : stretch_.credits) {
                const auto w = writes_.find(c.start);
                if (c.command != kGen2ReportRead || w == writes_.end() || w->second.sent == 0 ||
                    std::equal(c.bytes.begin(), c.bytes.end(), w->second.bytes.begin(), w->second.bytes.end()) ||
                    !refused.insert(c.start).second)
                    continue;
                if (Refused(c.start, c.bytes)) {
                    verdict.refusedAt = c.start;
                    return verdict;
                }
            }
        }
        // The last block proven is known for sure from here on.
        if (!stretch_.credits.empty()) Know(stretch_.credits.back().start, stretch_.credits.back().bytes);
        verdict.cleanSure = true;
        verdict.credits = std::move(stretch_.credits);
        Progressed(now);
        stretch_ = TStretch{};
        return verdict;
    }
    repeats_ += static_cast<std::uint32_t>(stretch_.credits.size());
    ++met_.doubts;
    // Confirming from here on. A block written in the stretch is read back
    // before it is written again: its writing may have been done.
    confirm_ = true;
    span_ = kGen2SpanMax;
    verdict.cleanDoubt = true;
    verdict.credits = std::move(stretch_.credits);
    stretch_ = TStretch{};
    return verdict;
}

void TGen2Confirm::ProveWork(bool sure, bool lateOnly, std::uint32_t now, TGen2Verdict& verdict) {
    // The check read of this stretch: the next one reads another, where it
    // can.
    prevCheck_ = stretch_.checkBytes;
    const std::uint32_t confirmedBefore = confirmDone_;
    std::int32_t refusedAt = -1;
    // Whether a sure stretch brought a block nearer to its end: a first
    // reading, an acknowledgement, readings that agree, a refusal, an answer
    // that told nothing the first time (each is bounded).
    bool advanced = false;
    std::vector<std::int32_t> asked;
    for (TGen2Work& w : work_)
        if (std::exchange(w.asked, false)) asked.push_back(w.start);
    for (const std::int32_t start : asked) {
        TGen2Work* w = WorkAt(start);
        if (!w) continue;
        // The answer to the exchange it was asked for.
        const TGen2Credit* got = LastCredit(start, w->askedWrite ? kGen2ReportWritten : kGen2ReportRead);
        if (!sure) {
            // Written in a stretch in doubt: perhaps written. It is read back
            // before it is written again.
            if (w->mustWrite) w->mustWrite = false;
            continue;
        }
        if (!got) continue;
        if (got->tellsNothing) {
            // Once only: its replies are no longer passed over.
            advanced = advanced || !w->toldNothing;
            w->toldNothing = true;
            continue;
        }
        if (got->command == kGen2ReportWritten) {
            advanced = advanced || !w->written;
            w->written = true;
            w->mustWrite = false;
            continue;
        }
        // Two readings agree only where no copy of one reply could have
        // given both.
        // Where the blocks read around are too few to read it after others,
        // a third agreeing reading does.
        const bool otherPred =
            !CopyCouldGiveBoth(start, got->bytes, got->preds, w->readingPreds) || w->agreed >= kGen2AgreeInstead;
        if (w->write) {
            if (got->bytes == w->wrote) {
                // Written, and read back where no copy could have given
                // those bytes; or read back so twice.
                advanced = true;
                if ((w->written && !CopyCouldGive(start, got->bytes, got->preds)) || (w->backReads > 0 && otherPred)) {
                    Confirmed(*w, kGen2ReportConfirmed, verdict);
                } else {
                    if (w->backReads > 0) ++w->agreed;
                    w->backReads = 1;
                    w->readingPreds = got->preds;
                }
            } else {
                // The device holds something else: written again, once more
                // than the rule allows before, unless it has refused it as
                // often as a block may.
                w->mustWrite = true;
                w->written = false;
                w->backReads = 0;
                advanced = true;
                if (Refused(w->start, got->bytes) && refusedAt < 0) refusedAt = w->start;
                ++repeats_;
                ++met_.unconfirmed;
            }
            continue;
        }
        if (w->reading && *w->reading == got->bytes && otherPred) {
            Confirmed(*w, kGen2ReportRead, verdict);
            continue;
        }
        // A reading that differs from the last starts the agreement over.
        if (w->reading) {
            ++repeats_;
            if (*w->reading != got->bytes) {
                ++met_.unconfirmed;
                w->agreed = 0;
            } else {
                // Agreeing, though not yet enough.
                ++w->agreed;
                advanced = true;
            }
        } else {
            advanced = true;
        }
        w->reading = got->bytes;
        w->readingPreds = got->preds;
    }
    if (!sure) {
        repeats_ += static_cast<std::uint32_t>(asked.size());
        // Replies of an earlier connection, late, come to an end: a stretch
        // they alone put in doubt is no stall.
        if (!lateOnly) {
            ++met_.doubts;
            if (span_ == 1) ++met_.narrow;
        }
        // A fault now and then costs a stretch; faults that keep coming make
        // the stretches shorter, so that some fit between them.
        if (sureInARow_ == 0) span_ = std::max(1, span_ / 2);
        sureInARow_ = 0;
        plan_.clear();
        return;
    }
    // Longer again only after several sure stretches: a fault that comes
    // every few replies keeps the stretches short.
    if (++sureInARow_ >= kGen2SureToGrow) {
        span_ = std::min(kGen2SpanMax, span_ * 2);
        sureInARow_ = 0;
    }
    if (refusedAt >= 0) {
        verdict.refusedAt = refusedAt;
        return;
    }
    // Only a block confirmed is a step on. A stretch that told of blocks
    // without confirming one (a write acknowledged, a first reading) is
    // barren, however sure its proof: else a device that acknowledges what
    // it does not keep would keep the transfer going.
    if (confirmDone_ != confirmedBefore) {
        Progressed(now);
    } else {
        ++met_.doubts;
        if (!advanced) {
            ++met_.sterile;
            ++met_.unconfirmed;
        }
    }
}

void TGen2Confirm::Confirmed(const TGen2Work& w, int command, TGen2Verdict& verdict) {
    const TGen2Work done = w;
    std::erase_if(work_, [&](const TGen2Work& x) { return x.start == done.start; });
    const std::vector<std::uint8_t>& bytes = command == kGen2ReportConfirmed ? done.wrote : *done.reading;
    Know(done.start, bytes);
    held_[done.start] = bytes;
    ++confirmDone_;
    verdict.confirmed.push_back(TGen2Confirmed{done.start, bytes, command});
}

// ---- writes

bool TGen2Confirm::MayWrite(std::int32_t start, const std::vector<std::uint8_t>& bytes) {
    // A write of other bytes is a new one (the head a write sends as zeros
    // first and whole last).
    TWrites& w = writes_[start];
    if (w.bytes != bytes) {
        w = TWrites{};
        w.bytes = bytes;
    }
    return w.sent < static_cast<std::uint32_t>(kGen2Block.sends) +
                        std::min(w.refused, static_cast<std::uint32_t>(kGen2WriteRefusals - 1));
}

void TGen2Confirm::CountWrite(std::int32_t start, const std::vector<std::uint8_t>& bytes) {
    // Each write a block gets counts against its rule.
    MayWrite(start, bytes);
    ++writes_[start].sent;
}

bool TGen2Confirm::Refused(std::int32_t start, const std::vector<std::uint8_t>& bytes) {
    TWrites& w = writes_[start];
    if (w.refusedAs && *w.refusedAs != bytes) w.refusedAlike = false;
    w.refusedAs = bytes;
    return ++w.refused >= static_cast<std::uint32_t>(kGen2WriteRefusals);
}

const char* TGen2Confirm::RefusedKey(std::int32_t start) const {
    const auto w = writes_.find(start);
    return w != writes_.end() && w->second.refusedAlike ? kGen2NotKeptKey : kGen2UnconfirmedKey;
}

const char* TGen2Confirm::WritesKey(std::int32_t start, const char* noAnswer) {
    // Readings back refused what was written: the data is not confirmed;
    // else the writes went unanswered.
    return writes_[start].refused > 0 ? kGen2UnconfirmedKey : noAnswer;
}

// ---- confirming: what to ask

TGen2Work* TGen2Confirm::WorkAt(std::int32_t start) {
    const auto it = std::find_if(work_.begin(), work_.end(), [&](const TGen2Work& w) { return w.start == start; });
    return it == work_.end() ? nullptr : &*it;
}

const TGen2Work* TGen2Confirm::WorkAt(std::int32_t start) const {
    return const_cast<TGen2Confirm*>(this)->WorkAt(start);
}

const TGen2Credit* TGen2Confirm::LastCredit(std::int32_t start, int command) const {
    const TGen2Credit* got = nullptr;
    for (const TGen2Credit& c : stretch_.credits)
        if (c.start == start && c.command == command) got = &c;
    return got;
}

bool TGen2Confirm::PlanStretch(const std::function<TGen2Walked()>& walk, std::int32_t total, std::uint32_t now) {
    // A read whose length shrank (the configuration's own) asks nothing
    // past it. Its blocks there wait: the length may grow again as the
    // configuration's bytes come in.
    if (writing_) total = std::numeric_limits<std::int32_t>::max();
    std::vector<const TGen2Work*> told, fresh;
    for (const TGen2Work& w : work_)
        if (w.start < total) (w.Told() ? told : fresh).push_back(&w);
    // Second exchanges for the blocks first asked longest ago: none waits
    // behind newer ones (the head of a read, which its length comes from,
    // among them).
    std::sort(told.begin(), told.end(), [](const TGen2Work* a, const TGen2Work* b) { return a->order < b->order; });
    std::vector<std::int32_t> olds, news;
    for (const TGen2Work* w : told) olds.push_back(w->start);
    for (const TGen2Work* w : fresh) news.push_back(w->start);
    const auto span = static_cast<std::size_t>(span_);
    const std::size_t half = std::max<std::size_t>(1, span / 2);
    auto oldQuota = std::min(olds.size(), half);
    // New blocks only as far as the blocks still waiting for their second
    // exchange leave room: the walk keeps no more than a stretch ahead of
    // what is confirmed, so a read learns its length before it goes far.
    const std::size_t waiting = olds.size() - oldQuota;
    const std::size_t newQuota = std::min(span - oldQuota, span > waiting ? span - waiting : 0);
    // New blocks from the walk, past the blocks it has handed over already.
    while (news.size() < newQuota) {
        const TGen2Walked next = walk();
        if (next.kind == TGen2Walked::TKind::Ended) return false;
        if (next.kind == TGen2Walked::TKind::None) break;
        if (WorkAt(next.start)) continue;
        TGen2Work w;
        w.start = next.start;
        w.length = next.length;
        w.write = next.write;
        w.wrote = next.bytes;
        // Written before in this transfer with these bytes (in a stretch in
        // doubt): read back first.
        const auto before = writes_.find(next.start);
        w.mustWrite = next.write && !(before != writes_.end() && before->second.bytes == next.bytes && before->second.sent > 0);
        // Kept in the walk's order.
        const auto at = std::find_if(work_.begin(), work_.end(), [&](const TGen2Work& x) { return x.start > w.start; });
        work_.insert(at, std::move(w));
        news.push_back(next.start);
    }
    if (news.size() > newQuota) news.resize(newQuota);
    if (news.size() < newQuota || newQuota == 0) oldQuota = std::min(olds.size(), span - news.size());
    olds.resize(oldQuota);
    // Within the stretch in the opposite order of their first exchanges:
    // most recently asked first.
    std::reverse(olds.begin(), olds.end());
    // A first exchange, then a second one, in turn.
    plan_.clear();
    for (std::size_t i = 0; i < std::max(news.size(), olds.size()); ++i) {
        if (i < news.size()) plan_.push_back(news[i]);
        if (i < olds.size()) plan_.push_back(olds[i]);
    }
    // No block is read again shortly after a block read shortly before its
    // last reading: a copy of that block's reply could give it the same
    // bytes twice. Such a block changes places with a later one it suits.
    auto reads = [&](std::int32_t start) {
        const TGen2Work* w = WorkAt(start);
        return w && !w->mustWrite;
    };
    std::vector<TGen2Read> recent = recentReads_;
    auto clashes = [&](std::int32_t start) {
        const TGen2Work* w = WorkAt(start);
        if (!w || !w->Told() || w->mustWrite) return false;
        return CopyCouldGiveBoth(start, w->write ? w->wrote : *w->reading, recent, w->readingPreds);
    };
    for (std::size_t i = 0; i < plan_.size(); ++i) {
        if (!reads(plan_[i])) continue;
        if (clashes(plan_[i])) {
            for (std::size_t j = i + 1; j < plan_.size(); ++j) {
                if (reads(plan_[j]) && !clashes(plan_[j])) {
                    std::swap(plan_[i], plan_[j]);
                    break;
                }
            }
        }
        // Read in this stretch, soon, and expected to give its reading.
        const TGen2Work* w = WorkAt(plan_[i]);
        std::vector<std::uint8_t> expect;
        if (w && w->write) expect = w->wrote;
        if (w && !w->write && w->reading) expect = *w->reading;
        recent.push_back(TGen2Read{plan_[i], expect, now});
    }
    return true;
}

bool TGen2Confirm::AllConfirmed(std::int32_t total) {
    if (!writing_) std::erase_if(work_, [&](const TGen2Work& w) { return w.start >= total; });
    return work_.empty();
}

const TGen2Work* TGen2Confirm::NextPlanned() {
    while (!plan_.empty()) {
        if (const TGen2Work* w = WorkAt(plan_.front())) return w;
        plan_.erase(plan_.begin());
    }
    return nullptr;
}

void TGen2Confirm::Asked(bool write) {
    TGen2Work* w = WorkAt(plan_.front());
    plan_.erase(plan_.begin());
    w->asked = true;
    w->askedWrite = write;
    w->order = ++orders_;
    stretch_.from = std::min(stretch_.from, w->start);
}

const TGen2Known* TGen2Confirm::CheckBlock() {
    // Its bytes differ from the stretch's last reading, so that a copy of
    // that reply taken for the check read shows; outside the blocks the
    // stretch asked. Rather one whose bytes no block being confirmed is
    // expected to hold and other than the last check's: a copy of its reply
    // taken for a block of the next stretch then tells nothing wrong. Where
    // every known block holds those bytes, the stretch goes without one.
    const std::vector<std::uint8_t>* last = nullptr;
    for (const TGen2Credit& c : stretch_.credits)
        if (c.command == kGen2ReportRead) last = &c.bytes;
    auto expected = [&](const std::vector<std::uint8_t>& bytes) {
        return std::any_of(work_.begin(), work_.end(), [&](const TGen2Work& w) {
            return (w.write && w.wrote == bytes) || (w.reading && *w.reading == bytes);
        });
    };
    const TGen2Known* fallback = nullptr;
    for (const TGen2Known& k : known_) {
        if (k.start < 0) continue;
        const std::int32_t end = k.start + static_cast<std::int32_t>(k.bytes.size());
        if (std::any_of(work_.begin(), work_.end(), [&](const TGen2Work& w) {
                return w.asked && end > w.start && k.start < w.start + w.length;
            }))
            continue;
        if (last && k.bytes == *last) continue;
        if ((!prevCheck_ || k.bytes != *prevCheck_) && !expected(k.bytes)) return &k;
        if (!fallback) fallback = &k;
    }
    if (fallback) return fallback;
    // None known yet: the stretch's last block again, as read or as written,
    // as a clean transfer ends.
    if (stretch_.credits.empty()) return nullptr;
    lastAsCheck_ = TGen2Known{stretch_.credits.back().start, stretch_.credits.back().bytes};
    return &lastAsCheck_;
}

// ---- readings and copies

void TGen2Confirm::Know(std::int32_t start, const std::vector<std::uint8_t>& bytes) {
    // The newest known block is read in the next stretches; a known one it
    // overlaps (a last block written reaching back) is known no more.
    const std::int32_t end = start + static_cast<std::int32_t>(bytes.size());
    for (TGen2Known& k : known_)
        if (k.start >= 0 && k.start < end && start < k.start + static_cast<std::int32_t>(k.bytes.size())) k = TGen2Known{};
    std::rotate(known_.rbegin(), known_.rbegin() + 1, known_.rend());
    known_[0] = TGen2Known{start, bytes};
}

void TGen2Confirm::NoteRead(std::int32_t start, const std::vector<std::uint8_t>& bytes, std::uint32_t now) {
    // The blocks whose replies came within the copy window, each once with
    // its last reading.
    std::erase_if(recentReads_, [&](const TGen2Read& r) {
        return r.start == start || TicksElapsed(r.tick, kGen2CopyWindowMs, now);
    });
    recentReads_.push_back(TGen2Read{start, bytes, now});
}

bool TGen2Confirm::ForeignBytes(std::int32_t start, const std::vector<std::uint8_t>& bytes) const {
    auto holds = [&](const std::vector<std::uint8_t>& b) {
        return b.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), b.begin());
    };
    // Bytes another block is known to hold, or was read as in a sure
    // stretch.
    for (const auto& [block, held] : held_)
        if (block != start && holds(held)) return true;
    for (const TGen2Known& k : known_)
        if (k.start >= 0 && k.start != start && holds(k.bytes)) return true;
    return std::any_of(work_.begin(), work_.end(), [&](const TGen2Work& w) {
        return w.start != start && ((w.reading && holds(*w.reading)) || (w.write && holds(w.wrote)));
    });
}

bool TGen2Confirm::MayHold(const TGen2Read& read, const std::vector<std::uint8_t>& bytes) const {
    if (const auto held = held_.find(read.start); held != held_.end()) return held->second == bytes;
    for (const TGen2Known& k : known_)
        if (k.start == read.start) return k.bytes == bytes;
    if (const auto seen = seen_.find(read.start);
        seen != seen_.end() && std::find(seen->second.begin(), seen->second.end(), bytes) != seen->second.end())
        return true;
    // Bytes that more than one block was read as (an erased memory, runs of
    // equal blocks): a block not confirmed yet may hold them too, whatever
    // it was read as (a reading of it may have been pushed on).
    if (SharedBytes(bytes)) return true;
    for (const TGen2Work& w : work_) {
        if (w.start != read.start) continue;
        if (w.write) return w.wrote == bytes;
        if (w.reading) return *w.reading == bytes || read.bytes == bytes;
    }
    return read.bytes.empty() || read.bytes == bytes;
}

bool TGen2Confirm::SharedBytes(const std::vector<std::uint8_t>& bytes) const {
    std::int32_t first = -1;
    auto another = [&](std::int32_t start) {
        if (first < 0) first = start;
        return start != first;
    };
    for (const TGen2Known& k : known_)
        if (k.start >= 0 && k.bytes == bytes && another(k.start)) return true;
    for (const TGen2Work& w : work_)
        if (((w.write && w.wrote == bytes) || (w.reading && *w.reading == bytes)) && another(w.start)) return true;
    for (const TGen2Read& r : recentReads_)
        if (r.bytes == bytes && another(r.start)) return true;
    return false;
}

bool TGen2Confirm::CopyCouldGiveBoth(std::int32_t block, const std::vector<std::uint8_t>& bytes,
                                     const std::vector<TGen2Read>& a, const std::vector<TGen2Read>& b) const {
    // The block read right before each: a copy before it pushes its own
    // reply on to the block, whatever it was read as then. The same block
    // both times, unless it is known to hold other bytes.
    if (!a.empty() && !b.empty()) {
        const TGen2Read& pa = a.back();
        const TGen2Read& pb = b.back();
        if (pa.start == pb.start && pa.start != block) {
            const auto known =
                std::find_if(known_.begin(), known_.end(), [&](const TGen2Known& k) { return k.start == pa.start; });
            if (known == known_.end() || known->bytes == bytes) return true;
        }
    }
    // A block read shortly before each of them, other than the block
    // itself, that may hold those bytes: a copy of its reply in place of the
    // block's own gives each. (The same block, read so either time; or two
    // blocks that hold equal bytes, as a block between two equal ones.)
    const bool same = std::any_of(a.begin(), a.end(), [&](const TGen2Read& x) {
        if (x.start == block) return false;
        return std::any_of(b.begin(), b.end(), [&](const TGen2Read& y) {
            return y.start == x.start && (MayHold(x, bytes) || MayHold(y, bytes));
        });
    });
    return same || (CopyCouldGive(block, bytes, a) && CopyCouldGive(block, bytes, b));
}

bool TGen2Confirm::CopyCouldGive(std::int32_t block, const std::vector<std::uint8_t>& bytes,
                                 const std::vector<TGen2Read>& window) const {
    // A block read shortly before, other than the block itself, that may
    // hold those bytes.
    return std::any_of(window.begin(), window.end(),
                       [&](const TGen2Read& x) { return x.start != block && MayHold(x, bytes); });
}

}  // namespace qv
