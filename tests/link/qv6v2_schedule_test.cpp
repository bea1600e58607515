// The generation-2 engine under drawn schedules of faults, on the fake clock:
// a connection and several transfers on one kept connection (reads and
// writes, with and without the read check, 64, 256 and 2048 bytes, erased
// and filled memory), where every reply may come on time, late by up to 8 s
// (or every one by the same time, each repeat answered in its turn), not at
// all, twice (the copy right behind, or later, after the next request and
// across a proof) or damaged (its checksum, a digit, a digit that is none
// under a checksum that fits, or its end lost so that it runs into the next
// reply), every request may be lost on its way to the device, and the
// device may drop out for a run of exchanges or lose its session after each
// Hello now and then (or always: it is then never connected, within the
// connection's bound counted from its notice). Some schedules double the
// connection's replies and make the transfers' late; some mix every fault at
// high rates over whole memories; some end the connection after failed
// transfers and failed connections and open a new one while the old replies
// still come in, to a device that answers truly. The line is the port's at
// its rate, slower than the port (as a data call's bearer), or of unknown
// rate, where replies may come at any time after their request and are read
// in pieces. The memories hold random bytes, erased ones, runs of equal
// blocks, blocks alike every other one, or blocks here and there; now and
// then one block of them keeps its bytes through the writes the device
// acknowledges, or through every other one. Seeded and
// repeatable: a failing schedule prints its seed and how to run it alone.
// The test command runs 2,000 schedules in ten shares; the whole count:
//   QV_GEN2_SEEDS=1-4000 build/test/tests/link_qv6v2_schedule_test
//
// What must hold under every schedule:
// - no transfer ends Finished with a byte that differs from the device, nor
//   with a block unwritten, unless its first fault was a copy and a loss of
//   one kind that cancel out (below);
// - the connection (from its notice), each transfer and each reset end
//   within their bounds;
// - no request is asked again sooner than its interval while nothing of its
//   kind came back, and a connection asks a bounded number of requests;
// - no block is written more often than its request rule sends (4), plus
//   once for each reading back that showed other bytes, two at most (so a
//   device that acknowledges writes of a block and keeps its old bytes
//   there fails the write), and no block is asked past the memory's end,
//   nor a read's block past its length;
// - a failure names what happened: no "replies twice" where nothing was
//   doubled, no "device stopped communicating" where every request was
//   answered, no "damaged replies" where none was damaged; a transfer that
//   reaches its stall or its bound while every request is answered in time,
//   nothing doubled nor damaged, fails for data not confirmed (a failing
//   cell under replies that all come nearly as late as still counts);
// - once the faults stop (and the replies already under way have come), the
//   next transfer finishes, and a new connection to a device that answers
//   truly is made, whatever the last one left on the line;
// - a transfer shows the whole done (its gauge at 100 %) as it finishes,
//   and never before;
// - with losses only, at most three in a row, every transfer finishes;
// - with every reply late by as much as 4.8 s, every transfer finishes
//   within the bound its requests give (a fence's wait and the block's
//   each); later than a reply counts (5 s), it fails within its bound;
// - on a clean line a read asks each block once (twice with the read check)
//   and a transfer asks one fence more, whatever the line's rate.
//
// One pair of faults is left out as the first fault of a transfer: a copy of
// a reply and the loss of an exchange of the same kind (its reply or its
// request) before the device gets a request of another kind. The copy's
// extra reply and the lost one cancel out, and the line then holds as many
// replies as requests, in order, exactly as if the copy had been the lost
// reply: nothing on the line tells them apart but time. The timing rules
// catch a copy right behind its original where the engine knows the line's
// rate; a copy that comes later they cannot, on any line, and nothing here
// rests on them. The read check catches the pair (each block read twice).
// After any other fault the pair is drawn as freely as the rest: from the
// first fault a transfer sees, every block is confirmed by a second
// exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "link/qv6v2.h"
#include "tests/link/gen2_record.h"
#include "tests/link/script_link.h"
#include "tests/sim/fake_controller.h"
#include "tests/sim/sim_frame.h"
#include "tests/sim/sim_gen2.h"

namespace qv {
namespace {

using sim::Gen2Persona;
using sim::Memory;

constexpr std::uint32_t kTickMs = test::ScriptLine::kTickMs;
// Every reply late by up to this still finishes a transfer (a reply up to
// 5 s late counts; the rest is the line's time).
constexpr int kLateThatFinishesMs = 4800;

enum class Profile {
    Clean,
    Losses,
    Late,
    Mixed,
    Outages,
    AllLate,
    Copies,
    Sessions,
    LateCopies,     // copies that come later than right behind, across proofs
    HighMixed,      // 5 % doubled, 3 % lost, 3 % late 1-3 s, whole memories
    ConnectCopies,  // the connection's replies doubled, the transfers' late
    Reconnects,     // failed transfers and connections, then a new connection
    Periodic,       // every Nth reply doubled, lost, late or damaged, N = 2 to 7
    LateAck,        // one acknowledgement late and its repeat's lost, the rest on time
    Withdrawn,      // every reply late, a read withdrawn, then a new connection
    Pairs,          // copies, each with a loss of its kind some replies later
};
constexpr int kProfiles = 16;

const char* Name(Profile p) {
    switch (p) {
    case Profile::Clean: return "clean";
    case Profile::Losses: return "losses";
    case Profile::Late: return "late";
    case Profile::Mixed: return "mixed";
    case Profile::Outages: return "outages";
    case Profile::AllLate: return "all late";
    case Profile::Copies: return "late and doubled";
    case Profile::Sessions: return "sessions lost";
    case Profile::LateCopies: return "late copies";
    case Profile::HighMixed: return "high mixed";
    case Profile::ConnectCopies: return "doubled connection, late transfers";
    case Profile::Reconnects: return "reconnects";
    case Profile::Periodic: return "periodic";
    case Profile::LateAck: return "late acknowledgement, its repeat's lost";
    case Profile::Withdrawn: return "withdrawn while late";
    case Profile::Pairs: return "copies and losses in pairs";
    }
    return "?";
}

// The line: the port's at its rate, slower than the port the engine is
// told of, or of a rate the engine does not know.
enum class LineKind { Port, Slower, Unknown };

struct Job {
    bool writing;
    int length;
};

// What the memory and the bytes written hold: random bytes, an erased
// memory, runs of equal blocks, every other block alike (a block between
// two equal ones), or an erased memory with random blocks here and there.
enum class Bytes { Random, Erased, Runs, Alternating, Sparse };
constexpr int kByteKinds = 5;

const char* Name(Bytes b) {
    switch (b) {
    case Bytes::Random: return "filled";
    case Bytes::Erased: return "erased";
    case Bytes::Runs: return "runs of equal blocks";
    case Bytes::Alternating: return "every other block alike";
    case Bytes::Sparse: return "erased with blocks here and there";
    }
    return "?";
}

// A memory of the kind, the same for the same seed.
Memory MemoryOf(Bytes kind, unsigned seed) {
    const Memory random = sim::RandomMemory(seed);
    Memory m;
    m.fill(0xFF);
    constexpr std::size_t kBlock = 8;
    std::mt19937 draw(seed);
    for (std::size_t b = 0; b < m.size() / kBlock; ++b) {
        std::size_t from = b;  // the block of `random` it takes
        bool erased = false;
        switch (kind) {
        case Bytes::Random: break;
        case Bytes::Erased: erased = true; break;
        case Bytes::Runs: from = b - b % (1 + seed % 5); break;
        case Bytes::Alternating: from = b % 2; break;
        case Bytes::Sparse: erased = draw() % 4 != 0; break;
        }
        if (!erased) std::copy_n(random.begin() + from * kBlock, kBlock, m.begin() + b * kBlock);
    }
    return m;
}

// The reply kind of a request line, as a bit.
unsigned KindBit(char command) { return 1u << ((static_cast<unsigned>(command) | 0x80u) & 7u); }

// Everything a schedule does, drawn from its seed.
class Schedule {
public:
    explicit Schedule(std::uint32_t seed) : seed(seed), random_(seed) {
        profile = static_cast<Profile>(Draw(kProfiles));
        static const double kRates[] = {0.02, 0.1, 0.3, 0.6};
        rate = kRates[Draw(4)];
        line = static_cast<LineKind>(Draw(3));
        static const std::uint32_t kBauds[] = {9600, 19200, 115200};
        switch (line) {
        case LineKind::Port:
            lineBaud = engineBaud = kBauds[Draw(3)];
            break;
        case LineKind::Slower:
            lineBaud = 9600;
            engineBaud = kBauds[1 + Draw(2)];
            break;
        case LineKind::Unknown:
            lineBaud = Draw(3) == 0 ? 0 : kBauds[Draw(3)];
            engineBaud = 0;
            static const int kJitters[] = {0, 5, 30, 200};
            jitterMs = kJitters[Draw(4)];
            readPiece = Draw(2) == 0 ? 0 : 1 + static_cast<std::size_t>(Draw(8));
            break;
        }
        allLateMs = Draw(8001);
        // A fixed lateness of whole seconds and a little, as a slow bridge
        // answers, now and then.
        if (Draw(2) == 0) allLateMs = 1000 * (1 + Draw(8)) + 50 * Draw(2);
        readCheck = Draw(2) == 0;
        bytes = static_cast<Bytes>(Draw(kByteKinds));
        erased = bytes == Bytes::Erased;
        const int jobs = 2 + Draw(3);
        for (int i = 0; i < jobs; ++i) faulty.push_back(DrawJob());
        last = DrawJob();
        periodN = 2 + Draw(6);
        periodKind = Draw(4);
        periodFromTransfer = Draw(2) == 0;
        periodLateMs = 500 + Draw(4301);
        lateAckAt = 3 + Draw(60);
        if (profile == Profile::LateAck) {
            // Writes on a kept connection.
            for (Job& j : faulty) j = {true, 256};
        }
        if (profile == Profile::Reconnects) {
            static const int kIdle[] = {0, 500, 3000, 9000};
            idleMs = kIdle[Draw(4)];
        }
        if (profile == Profile::HighMixed) {
            // Whole memories.
            for (Job& j : faulty) j.length = 2048;
            faulty.resize(2);
        }
        // Drawn apart, so that the schedules drawn before stay as they were:
        // now and then, with the read check, a device that acknowledges the
        // writes of one block of the first 64 bytes (every job's) and keeps
        // its old bytes there, or loses every other write there, while the
        // faults last.
        std::mt19937 apart(seed ^ 0x5EEDu);
        if (readCheck && profile != Profile::Clean && apart() % 6 == 0) {
            unwritable = static_cast<int>(8 * (apart() % 8));
            unwritableEveryOther = apart() % 2 == 0;
        }
        // Drawn apart again: now and then a cell in the first 64 bytes that
        // answers other bytes at every read; and, in a memory whose blocks
        // alternate, two blocks there that keep their old bytes through
        // every write they acknowledge (or through the first), written with
        // their neighbours swapped, so that a block's old bytes are the new
        // ones of the next.
        std::mt19937 device(seed ^ 0xCE11u);
        const bool often = profile == Profile::Clean;
        if (unwritable < 0 && device() % (often ? 3 : 10) == 0) noisy = static_cast<int>(8 * (device() % 8));
        if (unwritable < 0 && noisy < 0 && (bytes == Bytes::Alternating || (often && device() % 2 == 0)) &&
            device() % (often ? 1 : 3) == 0) {
            const int first = static_cast<int>(8 * (device() % 7));
            kept = {first, first + 8 * (1 + static_cast<int>(device() % ((56 - first) / 8)))};
            keptLosses = static_cast<int>(device() % 2);
        }
        // Drawn apart once more: now and then, on a line whose every reply
        // comes nearly as late as still counts, a failing cell in the last
        // block of the first 64 bytes, so that a transfer of them reaches
        // its bound while the device answers every request in time.
        std::mt19937 late(seed ^ 0x1A7Eu);
        if (profile == Profile::AllLate && unwritable < 0 && kept.empty() && late() % 4 == 0) {
            allLateMs = 4000 + static_cast<int>(late() % 601);
            noisy = 56;
        }
    }

    // A transfer starts: until its first fault, no loss may cancel a copy.
    void NewJob() { jobFaulted_ = false; }
    // The phase the device answers in, as the test knows it.
    void SetConnecting(bool connecting) { connecting_ = connecting; }
    // The time on the line, for the copies' windows.
    std::function<double()> now;

    // The fate of the reply to the request the device has just taken.
    sim::ReplyFate Fate(int request) {
        sim::ReplyFate fate;
        if (faultsOn) fate = Faulty(request);
        if (jitterMs > 0) fate.late_ms += Draw(jitterMs + 1);
        const unsigned kind = KindBit(static_cast<char>(request));
        // A loss drawn for this kind some replies after a copy of it.
        if (auto due = pairLosses_.find(kind); due != pairLosses_.end() && --due->second <= 0) {
            pairLosses_.erase(due);
            fate.drop = true;
        }
        if (!jobFaulted_) {
            // Until the transfer's first fault that shows by itself (a loss
            // that no copy can cancel, a damaged frame), no loss cancels a
            // copy: none of its kind until a request of another kind comes
            // after the copy.
            if (InWindow(kind)) fate.drop = false;
            // (A reply lost whose copy still comes is a late reply.)
            if ((fate.drop && !fate.twice) || fate.damage != sim::Damage::None) jobFaulted_ = true;
        }
        // A copy drawn after a transfer's first fault may still be on its
        // way when the next transfer begins: its window counts there.
        if (fate.twice) windows_.push_back({kind, Now() + fate.late_ms + fate.copy_late_ms + 100.0});
        if (fate.twice) copiesDrawn = true;
        if (fate.drop || fate.damage != sim::Damage::None || fate.late_ms > kLateThatFinishesMs) unanswered = true;
        if (fate.damage != sim::Damage::None) damaged = true;
        return fate;
    }
    // Whether the device loses the session a Hello has just opened.
    bool LoseSession() {
        const bool lose = faultsOn && profile == Profile::Sessions && (rate == 0.6 || Chance(rate));
        if (lose) unanswered = true;
        return lose;
    }
    // Whether a request is lost on its way to the device.
    bool LoseRequest(std::string_view request) {
        dropReply_ = false;
        if (request.empty()) return false;
        // A request of another kind: a copy that came before it is behind it
        // now, where a proof sees it.
        const unsigned kind = KindBit(request[0]);
        std::erase_if(windows_, [&](const Window& w) { return w.kind != kind && Now() > w.delivered; });
        if (!faultsOn) return false;
        bool lost = false;
        if (profile == Profile::Losses) {
            // The exchange is lost: its request, or its reply.
            if (Lost()) {
                if (Draw(2) == 0)
                    lost = true;
                else
                    dropReply_ = true;
            }
        } else if (profile == Profile::Mixed) {
            lost = Chance(rate / 4);
        } else if (profile == Profile::HighMixed) {
            // Half of the 3 % of exchanges lost are lost on their way in.
            lost = Chance(0.015);
        } else if (profile == Profile::Outages) {
            // Now and then the device drops out for a run of exchanges.
            if (outage_ == 0 && Chance(rate / 2)) outage_ = 4 + Draw(12);
            if (outage_ > 0) {
                --outage_;
                dropReply_ = true;
            }
        }
        if (!jobFaulted_) {
            if (InWindow(kind)) lost = dropReply_ = false;
            if (lost || dropReply_) jobFaulted_ = true;
        }
        if (lost || dropReply_) unanswered = true;
        return lost;
    }

    std::string Describe() const {
        std::ostringstream out;
        out << Name(profile) << " at " << rate;
        if (profile == Profile::AllLate) out << " (" << allLateMs << " ms)";
        if (profile == Profile::Reconnects) out << " (idle " << idleMs << " ms between)";
        switch (line) {
        case LineKind::Port: out << ", port at " << lineBaud; break;
        case LineKind::Slower: out << ", line at " << lineBaud << " under a port at " << engineBaud; break;
        case LineKind::Unknown:
            out << ", unknown rate (line " << lineBaud << ", up to " << jitterMs << " ms later, pieces of "
                << readPiece << ")";
            break;
        }
        if (profile == Profile::Periodic)
            out << " (every " << periodN << "th " << (periodKind == 0 ? "doubled" : periodKind == 1 ? "lost" : periodKind == 2 ? "late" : "damaged")
                << (periodFromTransfer ? " in transfers" : "") << ")";
        out << (readCheck ? ", read check" : "") << ", " << Name(bytes);
        if (unwritable >= 0)
            out << ", block " << unwritable << (unwritableEveryOther ? " loses every other write" : " unwritable");
        if (noisy >= 0) out << ", block " << noisy << " answers other bytes at every read";
        if (!kept.empty())
            out << ", blocks " << kept[0] << " and " << kept[1] << " keep their bytes through "
                << (keptLosses == 0 ? "every write" : "the first write") << ", written swapped";
        out << "; jobs";
        for (const Job& j : faulty) out << ' ' << (j.writing ? 'W' : 'R') << j.length;
        out << " then " << (last.writing ? 'W' : 'R') << last.length;
        return out.str();
    }

    // Whether every transfer must finish under the schedule's faults.
    bool AllFinish() const {
        return profile == Profile::Clean || profile == Profile::Losses ||
               (profile == Profile::AllLate && allLateMs <= kLateThatFinishesMs);
    }

    const std::uint32_t seed;
    Profile profile;
    double rate;
    LineKind line;
    std::uint32_t lineBaud = 0;    // the device's pace; 0: at once
    std::uint32_t engineBaud = 0;  // what the engine is told; 0: nothing
    int jitterMs = 0;
    std::size_t readPiece = 0;
    int allLateMs = 0;
    int idleMs = 0;  // Reconnects: the time between two connections
    bool readCheck, erased;
    // The block whose writes the device acknowledges and does not keep (or
    // only every other one); -1: none.
    int unwritable = -1;
    bool unwritableEveryOther = false;
    // The block that answers other bytes at every read; -1: none.
    int noisy = -1;
    // Blocks that keep their old bytes through every write (keptLosses 0)
    // or the first; the writes swap neighbouring blocks.
    std::vector<int> kept;
    int keptLosses = 0;
    // A device fault that no line explains: the transfer may fail for it.
    bool DeviceFaults() const { return unwritable >= 0 || noisy >= 0 || !kept.empty(); }
    // A failing cell's bytes have no right value (two readings may agree
    // where a copy stood in for one of them); without the read check a
    // write on a clean line reads back only its last block, so a block the
    // device does not keep may pass unseen.
    bool Unchecked(int address) const {
        auto in = [&](int block) { return block >= 0 && address >= block && address < block + 8; };
        return in(noisy) || (!readCheck && std::any_of(kept.begin(), kept.end(), in));
    }
    std::vector<Job> faulty;
    Job last{};
    bool faultsOn = true;
    Bytes bytes = Bytes::Random;
    // Periodic: every periodN-th reply, a copy (0), lost (1), late (2) or
    // damaged (3), counted from the connection or only in transfers.
    int periodN = 2, periodKind = 0, periodLateMs = 0;
    bool periodFromTransfer = false;
    int lateAckAt = 0;  // LateAck: the acknowledgement that comes late
    // Since the last connection began: a reply was drawn twice; a request
    // went unanswered (lost, its reply lost, damaged or later than counts,
    // the session lost, the device silent).
    bool copiesDrawn = false;
    bool unanswered = false;
    bool damaged = false;

private:
    int Draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    Job DrawJob() {
        const int pick = Draw(20);
        return {Draw(2) == 0, pick < 9 ? 64 : pick < 18 ? 256 : 2048};
    }
    // An exchange lost, never a fourth in a row.
    bool Lost() {
        const bool lost = inRow_ < 3 && Chance(rate);
        inRow_ = lost ? inRow_ + 1 : 0;
        return lost;
    }
    sim::Damage DrawDamage() {
        static const sim::Damage kDamages[] = {sim::Damage::Checksum, sim::Damage::Digit,
                                               sim::Damage::FittingNonDigit, sim::Damage::Cut};
        return kDamages[Draw(4)];
    }
    sim::ReplyFate Faulty(int request) {
        sim::ReplyFate fate;
        const bool block = request == Gen2Persona::kReadBlock8 || request == Gen2Persona::kWriteBlock8;
        switch (profile) {
        case Profile::Clean:
        case Profile::Sessions: break;
        case Profile::Losses:
        case Profile::Outages: fate.drop = dropReply_; break;
        case Profile::Late:
            if (Chance(rate)) fate.late_ms = Draw(8001);
            break;
        case Profile::AllLate: fate.late_ms = allLateMs; break;
        case Profile::Copies:
            // Late enough that blocks are asked again, and copies among them.
            if (Chance(rate)) fate.late_ms = 3400 + Draw(3001);
            fate.twice = Chance(rate / 3);
            break;
        case Profile::Mixed:
            if (!Chance(rate)) break;
            switch (Draw(4)) {
            case 0: fate.late_ms = Draw(8001); break;
            case 1: fate.drop = true; break;
            case 2: fate.twice = true; break;
            default:
                fate.damage = DrawDamage();
                fate.where = static_cast<unsigned>(Draw(1 << 16));
                break;
            }
            break;
        case Profile::LateCopies:
            // The copy comes after the next request, or seconds later,
            // across proofs; some replies come late too.
            if (Chance(rate / 4)) {
                fate.twice = true;
                static const int kLater[] = {15, 40, 70, 300};
                fate.copy_late_ms = kLater[Draw(4)] + Draw(20);
            }
            if (Chance(rate / 4)) fate.late_ms = 1000 + Draw(2001);
            break;
        case Profile::HighMixed: {
            const int pick = Draw(100);
            if (pick < 5) {
                fate.twice = true;
                if (Draw(2) == 0) fate.copy_late_ms = 10 + Draw(90);
            } else if (pick < 8) {
                fate.drop = Chance(0.5);
            } else if (pick < 11) {
                fate.late_ms = 1000 + Draw(2001);
            }
            break;
        }
        case Profile::ConnectCopies:
            if (connecting_)
                fate.twice = Chance(std::max(rate, 0.3));
            else if (Chance(rate))
                fate.late_ms = 1000 + Draw(4001);
            break;
        case Profile::Periodic:
            // Every Nth reply, of any kind, counted from the connection or
            // only within transfers.
            if (periodFromTransfer && connecting_) break;
            if (++periodCount_ % periodN != 0) break;
            switch (periodKind) {
            case 0: fate.twice = true; break;
            case 1: fate.drop = true; break;
            case 2: fate.late_ms = periodLateMs; break;
            default:
                fate.damage = DrawDamage();
                fate.where = static_cast<unsigned>(Draw(1 << 16));
                break;
            }
            break;
        case Profile::LateAck:
            // One acknowledgement 1.9 s late, and that of its repeat lost.
            if (request != Gen2Persona::kWriteBlock8) break;
            ++acks_;
            if (acks_ == lateAckAt) fate.late_ms = 1900;
            if (acks_ == lateAckAt + 1) fate.drop = true;
            break;
        case Profile::Withdrawn:
            // About 2.9 s late, now and then much later.
            fate.late_ms = 2900 + Draw(100);
            if (Chance(0.05)) fate.late_ms = 3900;
            if (Chance(0.02)) fate.late_ms = 9300;
            break;
        case Profile::Pairs:
            // A copy, right behind or later, and a loss of its kind 1 to 20
            // replies of that kind later.
            if (Chance(rate / 8)) {
                fate.twice = true;
                if (Draw(2) == 0) fate.copy_late_ms = 10 + Draw(300);
                const unsigned kind = KindBit(static_cast<char>(request));
                if (!pairLosses_.contains(kind)) pairLosses_[kind] = 1 + Draw(20);
            }
            break;
        case Profile::Reconnects:
            // Transfers that fail: the device gone for a while now and then,
            // and replies the line holds back by seconds, to come while the
            // engine is idle or connects anew.
            if (outage_ > 0) {
                --outage_;
                fate.drop = true;
            } else if (block && Chance(rate / 2)) {
                outage_ = 20;
                fate.drop = true;
            }
            if (fate.drop && Chance(0.5)) {
                fate.twice = true;
                fate.copy_late_ms = 1500 + Draw(6500);
            } else if (!fate.drop && Chance(rate)) {
                fate.late_ms = 1500 + Draw(3000);
            }
            break;
        }
        return fate;
    }

    struct Window {
        unsigned kind;
        double delivered;  // no sooner than this was the copy on the line
        };
    bool InWindow(unsigned kind) const {
        return std::any_of(windows_.begin(), windows_.end(), [&](const Window& w) { return w.kind == kind; });
    }
    double Now() const { return now ? now() : 0.0; }

    std::mt19937 random_;
    int periodCount_ = 0;
    int acks_ = 0;
    std::map<unsigned, int> pairLosses_;
    int inRow_ = 0;
    int outage_ = 0;
    bool dropReply_ = false;
    bool jobFaulted_ = false;
    bool connecting_ = true;
    std::vector<Window> windows_;
};

// The engine, a device on the scripted line and a controller over a real
// image, with the time of every notice the engine gives.
class Run {
public:
    explicit Run(Schedule& s)
        : s_(s), device_(std::make_unique<Gen2Persona>()), controller_(s.readCheck) {
        device_.memory() = MemoryOf(s.bytes, s.seed);
        if (s.lineBaud) device_.SetByteMs(10.0 * 1000.0 / s.lineBaud);
        if (s.engineBaud) gen2_.SetLineRate(s.engineBaud);
        rig_.readPiece = s.readPiece;
        device_.SetReplyFates([this](int request) { return s_.Fate(request); });
        device_.SetRequestLoss([this](std::string_view line) { return s_.LoseRequest(line); });
        static_cast<Gen2Persona&>(device_.persona()).SetSessionLoss([this] { return s_.LoseSession(); });
        static_cast<Gen2Persona&>(device_.persona()).SetUnwritable(s.unwritable, s.unwritableEveryOther);
        static_cast<Gen2Persona&>(device_.persona()).SetNoisy(s.noisy);
        static_cast<Gen2Persona&>(device_.persona()).SetKept(s.kept, s.keptLosses);
        if (std::getenv("QV_SIM_TRACE")) device_.SetTrace(true);
        s_.now = [this] { return static_cast<double>(Now()); };
        rig_.Attach(device_);
        // The reset's bound runs from its first request; every request keeps
        // its pace.
        auto send = rig_.link.onSend;
        rig_.link.onSend = [this, send](std::string_view bytes) {
            record.Sent(Now(), bytes);
            if (resetting_ && !resetSince_ && !bytes.empty() && bytes[0] == Gen2Persona::kReset) resetSince_ = Now();
            Paced(bytes);
            send(bytes);
        };
        controller_.Attach(gen2_);
        // When a reply of each kind began to come to the engine.
        rig_.onDeliver = [this](std::string_view bytes) {
            for (const char c : bytes) {
                if (replyStart_) lastReply_[static_cast<std::uint8_t>(c)] = Now();
                replyStart_ = c == '\r';
            }
        };
        // The times of the notices, beside what the controller records.
        auto connState = gen2_.OnConnStateChanged;
        gen2_.OnConnStateChanged = [this, connState](TQVUniversal* c, TConnState state) {
            connState(c, state);
            if (state == TConnState::Idle && resetSince_) Within("the reset", *resetSince_, gen2_.engine().ResetBoundMs());
            resetting_ = state == TConnState::Resetting;
            resetSince_.reset();
        };
        auto connect = gen2_.OnScriptNotifyConnect;
        gen2_.OnScriptNotifyConnect = [this, connect](TQVUniversal* c, TConnState note) {
            connect(c, note);
            record.Add(static_cast<std::uint64_t>(note) + 100);
            s_.SetConnecting(note == TConnState::Connecting);
            if (note == TConnState::Connecting) {
                s_.unanswered = false;
                requestsAtConnect_ = device_.Requests().size();
                connectSince_ = Now();
                sentAtConnect_ = rig_.link.sent.size();
            } else if (connectSince_) {
                Within("the connection", *connectSince_, Gen2ConnectBoundMs());
                connectSince_.reset();
                // A connection asks Hello, the version, the parameters and
                // its proof each to their rule, once more after a session
                // opened anew: no more than that many.
                const std::string asked = rig_.link.sent.substr(std::min(sentAtConnect_, rig_.link.sent.size()));
                int requests = 0;
                for (const std::uint8_t c : {0x01, 0x02, 0x03}) requests += test::CountFrames(asked, c);
                if (requests > kConnectRequests)
                    Fail("a connection asked " + std::to_string(requests) + " requests");
            }
        };
        for (auto* notify : {&gen2_.OnScriptNotifyRead, &gen2_.OnScriptNotifyWrite}) {
            auto recorded = *notify;
            *notify = [this, recorded](TQVUniversal* c, TScriptState state) {
                recorded(c, state);
                record.Add(static_cast<std::uint64_t>(state));
                // A transfer that reached its stall or its bound while the
                // device answered every request in time, nothing doubled
                // nor damaged, failed for data not confirmed (or for what
                // the device itself refused).
                if (state == TScriptState::Failed && transferSince_ &&
                    (Now() - *transferSince_ > gen2_.engine().TransferBoundMs() ||
                     Now() - gen2_.engine().LastProgressTick() >= Gen2StallMs()) &&
                    !s_.unanswered && !device_.IsSilent() && AllAnswered() && !s_.copiesDrawn && !s_.damaged &&
                    transferKey_ != kGen2UnconfirmedKey && transferKey_ != kGen2NotKeptKey &&
                    transferKey_ != kGen2NotWholeKey && transferKey_ != kGen2PastAddressesKey)
                    Fail("a transfer that reached its stall or its bound while the device answered failed for " +
                         transferKey_);
                if (state == TScriptState::Started) transferKey_.clear();
                // The whole shows as a transfer finishes, and only then.
                if (state == TScriptState::Finished && !wholeShown_)
                    Fail("a transfer finished without showing the whole done");
                if (state != TScriptState::Finished && state != TScriptState::Idle && wholeShown_)
                    Fail("a transfer showed the whole done before it failed");
                wholeShown_ = false;
                if (state == TScriptState::Started) {
                    s_.NewJob();
                    transferSince_ = Now();
                    sentAtStart_ = rig_.link.sent.size();
                } else if (state != TScriptState::Idle && transferSince_) {
                    // A device fault on a clean line: the transfer ends within
                    // the stall time after the last block it counted.
                    if (state == TScriptState::Failed && s_.DeviceFaults() &&
                        (s_.profile == Profile::Clean || !s_.faultsOn) &&
                        Now() - gen2_.engine().LastProgressTick() > Gen2StallMs() + kTickMs)
                        Fail("a transfer failed " + std::to_string(Now() - gen2_.engine().LastProgressTick()) +
                             " ms after it last went on");
                    tookMs_ = Now() - *transferSince_;
                    Within("a transfer", *transferSince_, gen2_.engine().TransferBoundMs());
                    transferSince_.reset();
                }
            };
        }
        gen2_.OnChangeProgress = [this](TQVUniversal* c) {
            if (wholeShown_) Fail("a transfer showed the whole done and went on");
            wholeShown_ = c->GetProgressPercent() >= 100;
        };
        gen2_.OnError = [this](TQVUniversal*, int& severity, const std::string& key) {
            severity = 0;
            record.Add(key);
            transferKey_ = key;
            if (std::getenv("QV_SIM_TRACE")) std::fprintf(stderr, "[engine error %s]\n", key.c_str());
            Truthful(key);
        };
    }

    // A failure names what happened: no "replies twice" where no reply was
    // drawn twice, no "device stopped communicating" where every request
    // since the connection began was answered, no "damaged replies" where
    // none was damaged.
    void Truthful(const std::string& key) {
        if (key == kGen2RepliesTwiceKey && !s_.copiesDrawn) Fail("failed for replies twice, none drawn twice");
        if (key == kGen2NoAnswerKey && !s_.unanswered && !device_.IsSilent() && AllAnswered())
            Fail("failed for no reply, every request answered");
        if (key == kGen2DamagedKey && !s_.damaged) Fail("failed for damaged replies, none damaged");
        if (key == kGen2NotKeptKey && s_.unwritable < 0 && s_.kept.empty())
            Fail("failed for a block the device does not keep, every block kept");
    }

    // Runs one job to its end; false when it did not finish. Checks what a
    // finished transfer left in the image and the device.
    bool Do(const Job& job, bool clean) {
        const int blocks = job.length / 8;
        const auto requests = static_cast<std::uint32_t>(blocks * (s_.readCheck || job.writing ? 2 : 1));
        // Nothing looks back at the traffic of an earlier job.
        rig_.link.sent.clear();
        sentAtStart_ = 0;
        tookMs_.reset();
        device_.ClearTraffic();
        // Monitoring keeps the connection between the transfers.
        if (!gen2_.GetMonitoringRequest()) gen2_.StartMonitoring();
        std::vector<TScriptState>& states = job.writing ? controller_.writeStates : controller_.readStates;
        states.clear();
        const std::size_t notes = controller_.connectNotes.size();
        Memory intended = device_.memory();
        if (job.writing) {
            // Known device bytes, and new ones over the range, of the
            // schedule's kind; over a filled memory, erased now and then,
            // so that blocks repeat.
            Memory fresh = MemoryOf(s_.bytes, s_.seed * 7 + static_cast<unsigned>(job.length));
            if (s_.bytes == Bytes::Random && (s_.seed & 1)) fresh.fill(0xFF);
            // Neighbouring blocks swapped: each block's old bytes are the
            // new ones of the next.
            if (!s_.kept.empty())
                for (int a = 0; a < static_cast<int>(fresh.size()); ++a) fresh[a] = device_.memory()[a ^ 8];
            std::copy(fresh.begin(), fresh.begin() + job.length, intended.begin());
            controller_.SetMirror(device_.memory());
            controller_.SetShowing(intended, 0, job.length);
            gen2_.SetLengthWriting(job.length);
            gen2_.WriteEEPROM();
        } else {
            controller_.ClearImage();
            gen2_.SetLengthReading(job.length);
            gen2_.ReadEEPROM();
        }
        const std::uint32_t limit = Gen2ConnectBoundMs() + 4 * Gen2TransferBoundMs(2 * requests) + 60000;
        const bool ended = rig_.RunUntil(
            [&] {
                if (!states.empty() && states.back() == TScriptState::Idle) return true;
                // The connection failed: the request is withdrawn.
                return states.empty() && controller_.connectNotes.size() > notes &&
                       controller_.connectNotes.back() == TConnState::Idle && !gen2_.AnyRequest();
            },
            limit);
        if (!ended) return Fail("the job did not end");
        // No block written more often than its bound, and no block asked
        // past the memory's end, nor a read's past its length.
        std::map<std::string, int> writes;
        for (std::size_t at = 0; at < rig_.link.sent.size();) {
            const std::size_t end = rig_.link.sent.find('\r', at);
            if (end == std::string::npos) break;
            const std::string frame = rig_.link.sent.substr(at, end + 1 - at);
            at = end + 1;
            const auto command = static_cast<std::uint8_t>(frame[0]);
            if (command != Gen2Persona::kWriteBlock8 && command != Gen2Persona::kReadBlock8) continue;
            const std::vector<std::uint8_t> params = DecodeParams(frame);
            if (params.size() < 2) continue;
            const int address = params[0] | (params[1] << 8);
            if (address + 8 > static_cast<int>(sim::kMemorySize))
                return Fail("block " + std::to_string(address) + " asked past the memory's end");
            if (command == Gen2Persona::kReadBlock8) {
                if (!job.writing && address >= job.length)
                    return Fail("a read of " + std::to_string(job.length) + " bytes asked block " +
                                std::to_string(address));
                continue;
            }
            if (++writes[frame] > Gen2BlockWritesMax())
                return Fail("block " + std::to_string(address) + " was written " + std::to_string(writes[frame]) +
                            " times");
        }
        const bool finished = states.size() >= 2 && states[states.size() - 2] == TScriptState::Finished;
        if (!finished) return false;
        // Every reply late by no more than a fence's and a block's wait: the
        // transfer keeps the bound its requests give.
        if (s_.faultsOn && s_.AllFinish() && s_.profile == Profile::AllLate && tookMs_ &&
            *tookMs_ > Gen2TransferBoundMs(requests) + kTickMs)
            return Fail("a transfer of " + std::to_string(requests) + " requests took " + std::to_string(*tookMs_) +
                        " ms");
        if (clean && !s_.DeviceFaults()) {
            // One exchange a block (two with the read check), erased or not,
            // and one fence; a write that the read check reads back proves
            // the writing before it reads.
            const std::string sent = rig_.link.sent.substr(sentAtStart_);
            const int fences = test::CountFrames(sent, 0x01) + test::CountFrames(sent, 0x02) +
                               test::CountFrames(sent, 0x03);
            const int asked = test::CountFrames(sent, Gen2Persona::kReadBlock8);
            const int written = test::CountFrames(sent, Gen2Persona::kWriteBlock8);
            const int proofs = asked + written == 0 ? 0 : job.writing && s_.readCheck && written > 0 ? 2 : 1;
            if (fences != proofs)
                return Fail("a clean transfer asked " + std::to_string(fences) + " fences for " +
                            std::to_string(proofs) + " proofs");
            // and the last block read once more before the proof.
            if (!job.writing && asked != static_cast<int>(requests) + 1)
                return Fail("a clean read asked " + std::to_string(asked) + " blocks for " + std::to_string(requests));
        }
        if (job.writing) {
            for (int a = 0; a < job.length; ++a)
                if (device_.memory()[a] != intended[a] && !s_.Unchecked(a))
                    return Fail("a write finished with address " + std::to_string(a) + " unwritten");
        } else {
            const Memory mirror = controller_.ConfirmedMirror(0x00);
            const Memory mirrorElse = controller_.ConfirmedMirror(0xFF);
            for (int a = 0; a < job.length; ++a) {
                if (mirror[a] != mirrorElse[a])
                    return Fail("a read finished with address " + std::to_string(a) + " unread");
                if (mirror[a] != device_.memory()[a] && !s_.Unchecked(a))
                    return Fail("a read finished with a wrong byte at address " + std::to_string(a) + " (" + std::to_string(mirror[a]) + " for " + std::to_string(device_.memory()[a]) + ", job " + std::to_string(job.length) + ")");
            }
        }
        return true;
    }

    // Stops the faults and lets the replies under way come.
    void StopFaults() {
        s_.faultsOn = false;
        static_cast<Gen2Persona&>(device_.persona()).SetUnwritable(-1);
        static_cast<Gen2Persona&>(device_.persona()).SetNoisy(-1);
        static_cast<Gen2Persona&>(device_.persona()).SetKept({}, 0);
        rig_.RunUntil(
            [&] {
                const TConnState cs = gen2_.GetConnState();
                return device_.Idle() && (cs == TConnState::Connected || cs == TConnState::Idle);
            },
            60000);
        rig_.Run(100);
    }

    // Ends the connection and, after the schedule's idle time, opens a new
    // one to a device that answers truly from now on, while the replies of
    // the old one may still come: it is made within its bound. With
    // `failFirst` a connection to the device while it does not answer fails
    // first.
    void Reconnect(bool failFirst) {
        gen2_.StopRequests(true);
        if (!rig_.RunUntil([&] { return gen2_.GetConnState() == TConnState::Idle; }, 60000)) {
            Fail("the connection did not end");
            return;
        }
        rig_.Run(static_cast<std::uint32_t>(s_.idleMs));
        if (failFirst) {
            device_.SetSilent(true);
            const std::size_t notes = controller_.connectNotes.size();
            gen2_.StartMonitoring();
            rig_.RunUntil([&] { return controller_.connectNotes.size() >= notes + 2; }, 60000);
            device_.SetSilent(false);
            rig_.RunUntil([&] { return gen2_.GetConnState() == TConnState::Idle; }, 60000);
            rig_.Run(static_cast<std::uint32_t>(s_.idleMs));
        }
        const bool faults = s_.faultsOn;
        s_.faultsOn = false;
        const std::size_t notes = controller_.connectNotes.size();
        gen2_.StartMonitoring();
        const bool connected = rig_.RunUntil(
            [&] { return controller_.connectNotes.size() > notes && controller_.connectNotes.back() != TConnState::Connecting; },
            Gen2ConnectBoundMs() + 1000);
        if (!connected || controller_.connectNotes.back() != TConnState::Connected)
            Fail("a device that answers truly was not connected after failed transfers");
        s_.faultsOn = faults;
    }

    // Whether every request since the connection began had its own reply
    // whole within the time a reply counts (the device's log tells).
    bool AllAnswered() const {
        const auto& requests = device_.Requests();
        for (std::size_t i = requestsAtConnect_; i < requests.size(); ++i)
            if (requests[i].replyDue < 0 || requests[i].replyDue - requests[i].received > kLateThatFinishesMs) return false;
        return true;
    }

    // A read withdrawn while its late replies are under way, and a new
    // connection while they still come: it is made within its bound.
    void WithdrawAndReconnect(std::uint32_t afterMs) {
        if (!gen2_.GetMonitoringRequest()) gen2_.StartMonitoring();
        controller_.ClearImage();
        gen2_.SetLengthReading(256);
        gen2_.ReadEEPROM();
        rig_.RunUntil([&] { return gen2_.GetConnState() == TConnState::Busy; }, Gen2ConnectBoundMs() + 1000);
        rig_.Run(afterMs);
        gen2_.StopRequests(true);
        if (!rig_.RunUntil([&] { return gen2_.GetConnState() == TConnState::Idle; }, 60000)) {
            Fail("the withdrawn connection did not end");
            return;
        }
        const std::size_t notes = controller_.connectNotes.size();
        gen2_.StartMonitoring();
        const bool ended = rig_.RunUntil(
            [&] { return controller_.connectNotes.size() > notes && controller_.connectNotes.back() != TConnState::Connecting; },
            Gen2ConnectBoundMs() + 1000);
        // Unless a reply came later than counts: then it fails, for no reply.
        if (!ended || (controller_.connectNotes.back() != TConnState::Connected && AllAnswered()))
            Fail("a device whose replies come late was not connected after a withdrawn read");
    }

    bool Fail(const std::string& what) {
        failures.push_back(what);
        return false;
    }

    std::vector<std::string> failures;
    // Every request with its time, every notice and reason: the run's record.
    test::Gen2Record record;

private:
    // Requests asked per connection at most (Hello to its rule, then
    // GetVersion, GetParameters and the proof each to 500 ms, a session
    // opened anew and a fence's rule, and proofs in doubt).
    static constexpr int kConnectRequests =
        kGen2Hello.sends + 3 * (1 + kGen2Hello.sends + kGen2Ask.sends) + 2 * kGen2DoubtsInARow;

    std::uint32_t Now() const { return rig_.clock.Ticks(); }
    // A request sent again sooner than its interval after an equal one only
    // once that one's own reply has come (not a copy, which the engine
    // cannot tell from it): the device's log tells.
    void Paced(std::string_view bytes) {
        if (bytes.empty()) return;
        const std::uint8_t command = static_cast<std::uint8_t>(bytes[0]);
        const std::uint32_t interval = command == Gen2Persona::kReset ? kGen2Reset.interval
                                       : command == Gen2Persona::kReadBlock8 || command == Gen2Persona::kWriteBlock8
                                           ? kGen2Block.interval
                                           : kGen2Ask.interval;
        const std::string frame(bytes);
        std::vector<std::uint32_t>& sent = sends_[frame];
        const double now = Now();
        for (std::size_t k = 0; k < sent.size(); ++k) {
            const std::uint32_t sinceMs = Now() - sent[k];
            if (sinceMs + kTickMs >= interval) continue;
            // The device's k-th line of this frame is this send's.
            std::size_t seen = 0;
            double replyDue = -1;
            bool reached = false, provenLost = false;
            const auto& requests = device_.Requests();
            for (std::size_t i = 0; i < requests.size(); ++i) {
                if (requests[i].line != frame || seen++ != k) continue;
                reached = true;
                replyDue = requests[i].replyDue;
                // The device answers in order: a reply to a later request
                // that came proves this one's lost.
                for (std::size_t j = i + 1; j < requests.size(); ++j)
                    if (requests[j].replyDue >= 0 && requests[j].replyDue <= now) provenLost = true;
                break;
            }
            if (reached && (provenLost || (replyDue >= 0 && replyDue <= now))) continue;
            // Nothing of its kind came back since: the engine had nothing
            // that could pass for its reply.
            const auto reply = static_cast<std::uint8_t>(command | 0x80);
            if (lastReply_[reply] < sent[k])
                Fail("a request was asked again " + std::to_string(sinceMs) + " ms after it while its reply had not come: " +
                     sim::Printable(frame));
        }
        sent.push_back(Now());
    }
    void Within(const char* phase, std::uint32_t since, std::uint32_t bound) {
        // A phase ends at the engine's first step after its bound.
        if (Now() - since > bound + kTickMs)
            Fail(std::string(phase) + " took " + std::to_string(Now() - since) + " ms, bound " + std::to_string(bound));
    }

    Schedule& s_;
    sim::DeviceCore device_;
    test::ScriptRig<TQV6v2> rig_;
    TQV6v2& gen2_ = rig_.comp();
    sim::FakeController controller_;
    bool resetting_ = false;
    // The engine's last change of progress showed the whole done.
    bool wholeShown_ = false;
    // The reason the running or last transfer failed with; empty: none.
    std::string transferKey_;
    std::optional<std::uint32_t> resetSince_, connectSince_, transferSince_, tookMs_;
    std::size_t sentAtStart_ = 0;
    std::size_t sentAtConnect_ = 0;
    std::size_t requestsAtConnect_ = 0;
    // When each frame was sent, in order; when a reply of each kind last
    // came to the engine.
    std::map<std::string, std::vector<std::uint32_t>> sends_;
    std::map<std::uint8_t, double> lastReply_;
    bool replyStart_ = true;
};

// The schedule's failures; none when every property holds. `record`: the
// run's record.
std::vector<std::string> RunSchedule(std::uint32_t seed, std::string* record = nullptr) {
    Schedule s(seed);
    Run run(s);
    if (s.profile == Profile::Withdrawn) run.WithdrawAndReconnect(static_cast<std::uint32_t>(500 + seed % 2500));
    bool failFirst = false;
    for (const Job& job : s.faulty) {
        const bool finished = run.Do(job, s.profile == Profile::Clean);
        // (A write to a block the device does not keep cannot; nor, where it
        // loses every other write there, one whose repeats meet the writes
        // it loses often enough; nor a transfer over a cell that answers
        // other bytes at every read.)
        const bool cannot = (job.writing && (s.unwritable >= 0 || !s.kept.empty())) || s.noisy >= 0;
        if (!finished && s.AllFinish() && !cannot) run.Fail(std::string("a transfer did not finish, ") + Name(s.profile));
        if (s.profile == Profile::Reconnects) {
            run.Reconnect(failFirst);
            failFirst = !failFirst;
        }
    }
    run.StopFaults();
    if (!run.Do(s.last, false)) run.Fail("the transfer after the faults stopped did not finish");
    std::vector<std::string> out;
    for (const std::string& f : run.failures) out.push_back(s.Describe() + ": " + f);
    if (record) *record = run.record.Hex();
    return out;
}

// The seeds to run: QV_GEN2_SEEDS=first[-last] picks them (one to replay a
// failure), else the share `share` of a fixed range.
// The test command runs kSeeds schedules in kShares shares, each a ctest
// test of its own, short enough with every core busy in the sanitizer build;
// QV_GEN2_SEEDS=1-4000 runs the whole count (in the first share).
constexpr std::uint32_t kSeeds = 2000;
constexpr int kShares = 10;

std::pair<std::uint32_t, std::uint32_t> Seeds(int share) {
    if (const char* env = std::getenv("QV_GEN2_SEEDS"); env && *env) {
        if (share > 0) return {1, 0};
        unsigned first = 0, last = 0;
        const int n = std::sscanf(env, "%u-%u", &first, &last);
        return {first, n == 2 ? last : first};
    }
    const auto each = kSeeds / kShares;
    return {static_cast<std::uint32_t>(share) * each + 1, static_cast<std::uint32_t>(share + 1) * each};
}

// What a failure says, without its numbers and the schedule: how failures
// are counted by kind.
std::string KindOf(const std::string& failure) {
    std::string kind = failure.substr(failure.rfind(": ") + 2);
    kind.erase(std::remove_if(kind.begin(), kind.end(), [](char c) { return c >= '0' && c <= '9'; }), kind.end());
    return kind;
}

void RunSchedules(int share) {
    const auto [first, last] = Seeds(share);
    int failed = 0;
    std::map<std::string, int> kinds;
    // Each schedule's record against the one made before a change that
    // means none (tests/link/gen2_record.h).
    const auto recorded = test::LoadGen2Record(QV_TEST_DATA_DIR "/link/gen2_schedule_record.txt");
    const std::string writeTo = test::Gen2RecordWritePath();
    std::string lines;
    int changed = 0;
    for (std::uint32_t seed = first; seed <= last; ++seed) {
        std::string record;
        const std::vector<std::string> failures = RunSchedule(seed, &record);
        const std::string name = "seed " + std::to_string(seed);
        if (!writeTo.empty()) {
            lines += name + " " + record + "\n";
        } else if (const auto it = recorded.find(name); it != recorded.end() && it->second != record) {
            if (++changed <= 10) ADD_FAILURE() << name << ": the engine's requests or their outcome changed";
        }
        if (failures.empty()) continue;
        ++kinds[KindOf(failures.front())];
        if (++failed <= 10)
            ADD_FAILURE() << "seed " << seed << ": " << failures.front() << "\n  replay: QV_GEN2_SEEDS=" << seed
                          << " QV_SIM_TRACE=1 " << ::testing::internal::GetArgvs().front()
                          << " --gtest_filter='*Gen2Schedules*'";
    }
    std::ostringstream tally;
    for (const auto& [kind, n] : kinds) tally << "\n  " << n << " x " << kind;
    EXPECT_EQ(failed, 0) << "of " << (last + 1 - first) << " schedules:" << tally.str();
    EXPECT_EQ(changed, 0) << "schedules whose record changed";
    if (!writeTo.empty()) test::AppendGen2Record(writeTo, lines);
}

class Gen2Schedules : public ::testing::TestWithParam<int> {};

TEST_P(Gen2Schedules, EveryScheduleEndsRightWithinItsBounds) { RunSchedules(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Share, Gen2Schedules, ::testing::Range(0, kShares));

}  // namespace
}  // namespace qv
