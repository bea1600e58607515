// The generation-2 engine under drawn schedules of faults, on the fake clock:
// a connection and several transfers on one kept connection (reads and
// writes, with and without the read check, 64, 256 and 2048 bytes, erased
// and filled memory), where every reply may come on time, late by up to 8 s,
// not at all, twice (the copy right behind) or damaged (its checksum, a
// digit, a digit that is none under a checksum that fits, or its end lost so
// that it runs into the next reply), every request may be lost, and the
// device may drop out for a run of exchanges or lose its session after each
// Hello now and then (or always: it is then never connected, within the
// connection's bound counted from its notice). The line is the port's at its
// rate, slower than the port (as a data call's bearer), or of unknown rate,
// where replies may come at any time after their request and are read in
// pieces. Seeded and repeatable: a failing schedule prints its seed and how
// to run it alone.
//
// What must hold under every schedule:
// - no transfer ends Finished with a byte that differs from the device, nor
//   with a block unwritten;
// - the connection (from its notice), each transfer and each reset end
//   within their bounds;
// - once the faults stop (and the replies already under way have come), the
//   next transfer finishes;
// - with losses only, at most three in a row, every transfer finishes;
// - with every reply late by as much as 4.8 s, every transfer finishes
//   within the bound its requests give (a fence's wait and the block's
//   each); later than a reply counts (5 s), it fails within its bound;
// - on a clean line a read asks each block once (twice with the read check)
//   and a transfer asks one fence more, whatever the line's rate.
//
// One pair of faults is never drawn: a copy of a reply and the loss of an
// exchange of the same kind before the device gets a request of another
// kind. The copy's extra reply and the lost one cancel out, and the line
// then holds as many replies as requests, in order, exactly as if the copy
// had been the lost reply: nothing on the line tells them apart but time.
// The timing rules catch that pair where the engine knows the line's rate
// (the engine tests show it); the proofs cannot, and nothing here rests on
// the timing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "link/qv6v2.h"
#include "tests/link/script_link.h"
#include "tests/sim/fake_controller.h"
#include "tests/sim/sim_gen2.h"

namespace qv {
namespace {

using sim::Gen2Persona;
using sim::Memory;

constexpr std::uint32_t kTickMs = test::ScriptLine::kTickMs;
// Every reply late by up to this still finishes a transfer (a reply up to
// 5 s late counts; the rest is the line's time).
constexpr int kLateThatFinishesMs = 4800;

enum class Profile { Clean, Losses, Late, Mixed, Outages, AllLate, Copies, Sessions };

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

// The reply kind of a request line, as a bit.
unsigned KindBit(char command) { return 1u << ((static_cast<unsigned>(command) | 0x80u) & 7u); }

// Everything a schedule does, drawn from its seed.
class Schedule {
public:
    explicit Schedule(std::uint32_t seed) : seed(seed), random_(seed) {
        profile = static_cast<Profile>(Draw(8));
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
        readCheck = Draw(2) == 0;
        erased = Draw(2) == 0;
        const int jobs = 2 + Draw(3);
        for (int i = 0; i < jobs; ++i) faulty.push_back(DrawJob());
        last = DrawJob();
    }

    // The fate of the reply to the request the device has just taken.
    sim::ReplyFate Fate(int request) {
        sim::ReplyFate fate;
        if (faultsOn) fate = Faulty();
        if (jitterMs > 0) fate.late_ms += Draw(jitterMs + 1);
        const unsigned kind = KindBit(static_cast<char>(request));
        // No loss cancels a copy before a request of another kind comes.
        if (copied_ & kind) fate.drop = false;
        if (fate.twice) copied_ |= kind;
        return fate;
    }
    // Whether the device loses the session a Hello has just opened.
    bool LoseSession() { return faultsOn && profile == Profile::Sessions && (rate == 0.6 || Chance(rate)); }
    // Whether a request is lost on its way to the device.
    bool LoseRequest(std::string_view request) {
        dropReply_ = false;
        if (request.empty()) return false;
        // A request of another kind: the copies of the kinds before it are
        // behind it now, where a proof sees them.
        const unsigned kind = KindBit(request[0]);
        copied_ &= kind;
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
        } else if (profile == Profile::Outages) {
            // Now and then the device drops out for a run of exchanges.
            if (outage_ == 0 && Chance(rate / 2)) outage_ = 4 + Draw(12);
            if (outage_ > 0) {
                --outage_;
                dropReply_ = true;
            }
        }
        if (copied_ & kind) lost = dropReply_ = false;
        return lost;
    }

    std::string Describe() const {
        std::ostringstream out;
        out << Name(profile) << " at " << rate;
        if (profile == Profile::AllLate) out << " (" << allLateMs << " ms)";
        switch (line) {
        case LineKind::Port: out << ", port at " << lineBaud; break;
        case LineKind::Slower: out << ", line at " << lineBaud << " under a port at " << engineBaud; break;
        case LineKind::Unknown:
            out << ", unknown rate (line " << lineBaud << ", up to " << jitterMs << " ms later, pieces of "
                << readPiece << ")";
            break;
        }
        out << (readCheck ? ", read check" : "") << (erased ? ", erased" : ", filled") << "; jobs";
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
    bool readCheck, erased;
    std::vector<Job> faulty;
    Job last{};
    bool faultsOn = true;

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
    sim::ReplyFate Faulty() {
        sim::ReplyFate fate;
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
        }
        return fate;
    }

    std::mt19937 random_;
    int inRow_ = 0;
    int outage_ = 0;
    bool dropReply_ = false;
    unsigned copied_ = 0;
};

// The engine, a device on the scripted line and a controller over a real
// image, with the time of every notice the engine gives.
class Run {
public:
    explicit Run(Schedule& s)
        : s_(s), device_(std::make_unique<Gen2Persona>()), controller_(s.readCheck) {
        if (s.erased)
            device_.memory().fill(0xFF);
        else
            device_.memory() = sim::RandomMemory(s.seed);
        if (s.lineBaud) device_.SetByteMs(10.0 * 1000.0 / s.lineBaud);
        if (s.engineBaud) gen2_.SetLineRate(s.engineBaud);
        rig_.readPiece = s.readPiece;
        device_.SetReplyFates([this](int request) { return s_.Fate(request); });
        device_.SetRequestLoss([this](std::string_view line) { return s_.LoseRequest(line); });
        static_cast<Gen2Persona&>(device_.persona()).SetSessionLoss([this] { return s_.LoseSession(); });
        if (std::getenv("QV_SIM_TRACE")) device_.SetTrace(true);
        rig_.Attach(device_);
        // The reset's bound runs from its first request.
        auto send = rig_.link.onSend;
        rig_.link.onSend = [this, send](std::string_view bytes) {
            if (resetting_ && !resetSince_ && !bytes.empty() && bytes[0] == Gen2Persona::kReset) resetSince_ = Now();
            send(bytes);
        };
        controller_.Attach(gen2_);
        // The times of the notices, beside what the controller records.
        auto connState = gen2_.OnConnStateChanged;
        gen2_.OnConnStateChanged = [this, connState](TQVUniversal* c, TConnState state) {
            connState(c, state);
            if (state == TConnState::Idle && resetSince_) Within("the reset", *resetSince_, Gen2ResetBoundMs());
            resetting_ = state == TConnState::Resetting;
            resetSince_.reset();
        };
        auto connect = gen2_.OnScriptNotifyConnect;
        gen2_.OnScriptNotifyConnect = [this, connect](TQVUniversal* c, TConnState note) {
            connect(c, note);
            if (note == TConnState::Connecting) {
                connectSince_ = Now();
            } else if (connectSince_) {
                Within("the connection", *connectSince_, Gen2ConnectBoundMs());
                connectSince_.reset();
            }
        };
        for (auto* notify : {&gen2_.OnScriptNotifyRead, &gen2_.OnScriptNotifyWrite}) {
            auto recorded = *notify;
            *notify = [this, recorded](TQVUniversal* c, TScriptState state) {
                recorded(c, state);
                if (state == TScriptState::Started) {
                    transferSince_ = Now();
                    sentAtStart_ = rig_.link.sent.size();
                } else if (state != TScriptState::Idle && transferSince_) {
                    tookMs_ = Now() - *transferSince_;
                    Within("a transfer", *transferSince_, gen2_.engine().TransferBoundMs());
                    transferSince_.reset();
                }
            };
        }
        gen2_.OnError = [](TQVUniversal*, int& severity, const std::string&) { severity = 0; };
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
            // Known device bytes, and new ones over the range: random over a
            // filled memory, or erased, so that blocks repeat.
            Memory fresh = sim::RandomMemory(s_.seed * 7 + static_cast<unsigned>(job.length));
            if (!s_.erased && (s_.seed & 1)) fresh.fill(0xFF);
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
        const bool finished = states.size() >= 2 && states[states.size() - 2] == TScriptState::Finished;
        if (!finished) return false;
        // Every reply late by no more than a fence's and a block's wait: the
        // transfer keeps the bound its requests give.
        if (s_.faultsOn && s_.AllFinish() && s_.profile == Profile::AllLate && tookMs_ &&
            *tookMs_ > Gen2TransferBoundMs(requests) + kTickMs)
            return Fail("a transfer of " + std::to_string(requests) + " requests took " + std::to_string(*tookMs_) +
                        " ms");
        if (clean) {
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
            if (!job.writing && asked != static_cast<int>(requests))
                return Fail("a clean read asked " + std::to_string(asked) + " blocks for " + std::to_string(requests));
        }
        if (job.writing) {
            for (int a = 0; a < job.length; ++a)
                if (device_.memory()[a] != intended[a])
                    return Fail("a write finished with address " + std::to_string(a) + " unwritten");
        } else {
            const Memory mirror = controller_.ConfirmedMirror(0x00);
            const Memory mirrorElse = controller_.ConfirmedMirror(0xFF);
            for (int a = 0; a < job.length; ++a) {
                if (mirror[a] != mirrorElse[a])
                    return Fail("a read finished with address " + std::to_string(a) + " unread");
                if (mirror[a] != device_.memory()[a])
                    return Fail("a read finished with a wrong byte at address " + std::to_string(a));
            }
        }
        return true;
    }

    // Stops the faults and lets the replies under way come.
    void StopFaults() {
        s_.faultsOn = false;
        rig_.RunUntil(
            [&] {
                const TConnState cs = gen2_.GetConnState();
                return device_.Idle() && (cs == TConnState::Connected || cs == TConnState::Idle);
            },
            60000);
        rig_.Run(100);
    }

    bool Fail(const std::string& what) {
        failures.push_back(what);
        return false;
    }

    std::vector<std::string> failures;

private:
    std::uint32_t Now() const { return rig_.clock.Ticks(); }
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
    std::optional<std::uint32_t> resetSince_, connectSince_, transferSince_, tookMs_;
    std::size_t sentAtStart_ = 0;
};

// The schedule's failures; none when every property holds.
std::vector<std::string> RunSchedule(std::uint32_t seed) {
    Schedule s(seed);
    Run run(s);
    for (const Job& job : s.faulty) {
        const bool finished = run.Do(job, s.profile == Profile::Clean);
        if (!finished && s.AllFinish()) run.Fail(std::string("a transfer did not finish, ") + Name(s.profile));
    }
    run.StopFaults();
    if (!run.Do(s.last, false)) run.Fail("the transfer after the faults stopped did not finish");
    std::vector<std::string> out;
    for (const std::string& f : run.failures) out.push_back(s.Describe() + ": " + f);
    return out;
}

// The seeds to run: QV_GEN2_SEEDS=first[-last] picks them (one to replay a
// failure), else a fixed range.
std::pair<std::uint32_t, std::uint32_t> Seeds() {
    if (const char* env = std::getenv("QV_GEN2_SEEDS"); env && *env) {
        unsigned first = 0, last = 0;
        const int n = std::sscanf(env, "%u-%u", &first, &last);
        return {first, n == 2 ? last : first};
    }
    return {1, 3000};
}

// What a failure says, without its numbers and the schedule: how failures
// are counted by kind.
std::string KindOf(const std::string& failure) {
    std::string kind = failure.substr(failure.rfind(": ") + 2);
    kind.erase(std::remove_if(kind.begin(), kind.end(), [](char c) { return c >= '0' && c <= '9'; }), kind.end());
    return kind;
}

TEST(Gen2Schedules, EveryScheduleEndsRightWithinItsBounds) {
    const auto [first, last] = Seeds();
    int failed = 0;
    std::map<std::string, int> kinds;
    for (std::uint32_t seed = first; seed <= last; ++seed) {
        const std::vector<std::string> failures = RunSchedule(seed);
        if (failures.empty()) continue;
        ++kinds[KindOf(failures.front())];
        if (++failed <= 10)
            ADD_FAILURE() << "seed " << seed << ": " << failures.front() << "\n  replay: QV_GEN2_SEEDS=" << seed
                          << " QV_SIM_TRACE=1 " << ::testing::internal::GetArgvs().front()
                          << " --gtest_filter=Gen2Schedules.*";
    }
    std::ostringstream tally;
    for (const auto& [kind, n] : kinds) tally << "\n  " << n << " x " << kind;
    EXPECT_EQ(failed, 0) << "of " << (last - first + 1) << " schedules:" << tally.str();
}

}  // namespace
}  // namespace qv
