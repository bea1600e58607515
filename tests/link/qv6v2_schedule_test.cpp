// The generation-2 engine under drawn schedules of faults, on the fake clock:
// a connection and several transfers on one kept connection (reads and
// writes, with and without the read check, 64, 256 and 2048 bytes, erased
// and filled memory), where every reply may come on time, late by up to 8 s,
// not at all, twice (the copy right behind) or damaged, every request may be
// lost, and the device may drop out for a run of exchanges. Seeded and
// repeatable: a failing schedule prints its seed and how to run it alone.
//
// What must hold under every schedule:
// - no transfer ends Finished with a byte that differs from the device, nor
//   with a block unwritten;
// - the connection, each transfer and each reset end within their bounds;
// - once the faults stop (and the replies already under way have come), the
//   next transfer finishes;
// - with losses only, at most three in a row, every transfer finishes;
// - on a clean line a read asks each block once (twice with the read check).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
constexpr std::uint32_t kBaud = 19200;

enum class Profile { Clean, Losses, Late, Mixed, Outages };

const char* Name(Profile p) {
    switch (p) {
    case Profile::Clean: return "clean";
    case Profile::Losses: return "losses";
    case Profile::Late: return "late";
    case Profile::Mixed: return "mixed";
    case Profile::Outages: return "outages";
    }
    return "?";
}

struct Job {
    bool writing;
    int length;
};

// Everything a schedule does, drawn from its seed.
class Schedule {
public:
    explicit Schedule(std::uint32_t seed) : seed(seed), random_(seed) {
        profile = static_cast<Profile>(Draw(5));
        static const double kRates[] = {0.02, 0.1, 0.3, 0.6};
        rate = kRates[Draw(4)];
        paced = Draw(2) == 0;
        readCheck = Draw(2) == 0;
        erased = Draw(2) == 0;
        const int jobs = 2 + Draw(3);
        for (int i = 0; i < jobs; ++i) faulty.push_back(DrawJob());
        last = DrawJob();
    }

    // The fate of a reply the device sends.
    sim::ReplyFate Fate(int /*request*/) {
        sim::ReplyFate fate;
        if (!faultsOn || profile == Profile::Clean) return fate;
        switch (profile) {
        case Profile::Losses:
        case Profile::Outages:
            fate.drop = dropReply_;
            break;
        case Profile::Late:
            if (Chance(rate)) fate.late_ms = Draw(8001);
            break;
        case Profile::Mixed:
            if (!Chance(rate)) break;
            switch (Draw(4)) {
            case 0: fate.late_ms = Draw(8001); break;
            case 1: fate.drop = true; break;
            case 2: fate.twice = true; break;
            default: fate.damage = true; break;
            }
            break;
        case Profile::Clean: break;
        }
        return fate;
    }
    // Whether a request is lost on its way to the device.
    bool LoseRequest() {
        dropReply_ = false;
        if (!faultsOn) return false;
        if (profile == Profile::Losses) {
            // The exchange is lost: its request, or its reply.
            if (!Lost()) return false;
            if (Draw(2) == 0) return true;
            dropReply_ = true;
            return false;
        }
        if (profile == Profile::Mixed) return Chance(rate / 4);
        if (profile == Profile::Outages) {
            // Now and then the device drops out for a run of exchanges.
            if (outage_ == 0 && Chance(rate / 2)) outage_ = 4 + Draw(12);
            if (outage_ == 0) return false;
            --outage_;
            dropReply_ = true;
            return false;
        }
        return false;
    }

    std::string Describe() const {
        std::ostringstream out;
        out << Name(profile) << " at " << rate << (paced ? ", paced" : ", unpaced")
            << (readCheck ? ", read check" : "") << (erased ? ", erased" : ", filled") << "; jobs";
        for (const Job& j : faulty) out << ' ' << (j.writing ? 'W' : 'R') << j.length;
        out << " then " << (last.writing ? 'W' : 'R') << last.length;
        return out.str();
    }

    const std::uint32_t seed;
    Profile profile;
    double rate;
    bool paced, readCheck, erased;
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

    std::mt19937 random_;
    int inRow_ = 0;
    int outage_ = 0;
    bool dropReply_ = false;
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
        if (s.paced) {
            device_.SetByteMs(10.0 * 1000.0 / kBaud);
            gen2_.SetLineRate(kBaud);
        }
        device_.SetReplyFates([this](int request) { return s_.Fate(request); });
        device_.SetRequestLoss([this](std::string_view) { return s_.LoseRequest(); });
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
                } else if (state != TScriptState::Idle && transferSince_) {
                    Within("a transfer", *transferSince_, Gen2TransferBoundMs(requests_));
                    transferSince_.reset();
                }
            };
        }
        gen2_.OnError = [](TQVUniversal*, int& severity, const std::string&) { severity = 0; };
    }

    // Runs one job to its end; false when it did not finish. Checks what a
    // finished transfer left in the image and the device.
    bool Do(const Job& job) {
        const int blocks = job.length / 8;
        requests_ = static_cast<std::uint32_t>(blocks * (s_.readCheck || job.writing ? 2 : 1));
        // Nothing looks back at the traffic of an earlier job.
        rig_.link.sent.clear();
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
        const std::uint32_t limit = Gen2ConnectBoundMs() + Gen2TransferBoundMs(requests_) + Gen2ResetBoundMs() + 60000;
        const bool ended = rig_.RunUntil(
            [&] {
                if (!states.empty() && states.back() == TScriptState::Idle) return true;
                // The connection failed: the request is withdrawn.
                return states.empty() && controller_.connectNotes.size() > notes &&
                       controller_.connectNotes.back() == TConnState::Idle && !gen2_.AnyRequest();
            },
            limit);
        if (!ended) {
            Fail("the job did not end");
            return false;
        }
        const bool finished = states.size() >= 2 && states[states.size() - 2] == TScriptState::Finished;
        if (!finished) return false;
        if (job.writing) {
            for (int a = 0; a < job.length; ++a)
                if (device_.memory()[a] != intended[a])
                    return Fail("a write finished with address " + std::to_string(a) + " unwritten");
        } else {
            // A clean line costs one exchange a block (two with the read
            // check), erased or not.
            const int asked = test::CountFrames(rig_.link.sent, Gen2Persona::kReadBlock8);
            if (s_.profile == Profile::Clean && asked != static_cast<int>(requests_))
                return Fail("a clean read asked " + std::to_string(asked) + " blocks for " + std::to_string(requests_));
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
    std::optional<std::uint32_t> resetSince_, connectSince_, transferSince_;
    std::uint32_t requests_ = 0;
};

// The schedule's failures; none when every property holds.
std::vector<std::string> RunSchedule(std::uint32_t seed) {
    Schedule s(seed);
    Run run(s);
    for (const Job& job : s.faulty) {
        const bool finished = run.Do(job);
        if (!finished && s.profile == Profile::Losses)
            run.Fail("a transfer did not finish under losses at most three in a row");
        if (!finished && s.profile == Profile::Clean) run.Fail("a transfer did not finish on a clean line");
    }
    run.StopFaults();
    if (!run.Do(s.last)) run.Fail("the transfer after the faults stopped did not finish");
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
    return {1, 2000};
}

TEST(Gen2Schedules, EveryScheduleEndsRightWithinItsBounds) {
    const auto [first, last] = Seeds();
    int failed = 0;
    for (std::uint32_t seed = first; seed <= last; ++seed) {
        const std::vector<std::string> failures = RunSchedule(seed);
        if (failures.empty()) continue;
        if (++failed <= 10)
            ADD_FAILURE() << "seed " << seed << ": " << failures.front() << "\n  replay: QV_GEN2_SEEDS=" << seed
                          << " QV_SIM_TRACE=1 " << ::testing::internal::GetArgvs().front()
                          << " --gtest_filter=Gen2Schedules.*";
    }
    EXPECT_EQ(failed, 0) << "of " << (last - first + 1) << " schedules";
}

}  // namespace
}  // namespace qv
