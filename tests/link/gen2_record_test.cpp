// The generation-2 engine's behaviour as a record: a fixed set of runs on the
// fake clock (clean reads and writes of lengths around a block and a whole
// memory, with and without the read check, on a line at once and at 19200
// baud with the rate known and not; and the named faulty lines), each its
// every request with its time and how it ended, as one hash, compared with
// the fixture in tests/data/link/gen2_record.txt. A change that means no
// change of behaviour leaves each hash as it was; one that does writes the
// fixture anew (gen2_record.h says how) and says why.
//
// Its runs are split into shares by name, so that each ctest test stays
// short in the sanitizer build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "link/qv6v2.h"
#include "tests/link/gen2_record.h"
#include "tests/link/gen2_rig.h"
#include "tests/sim/sim_gen2.h"

namespace qv {
namespace {

using sim::Fault;
using sim::Gen2Persona;
using sim::Memory;
using test::Gen2Line;

struct RecordRun {
    std::string name;
    bool writing = false;
    int length = 0;
    bool readCheck = false;
    std::uint32_t lineBaud = 0;
    std::uint32_t engineBaud = 0;
    // Faults and device options, before the connection.
    std::function<void(Gen2Line&)> setup;
    sim::Gen2Options options{};
    // The transfer runs on a kept connection (made first), or opens its own.
    bool kept = true;
};

// Runs `run` and gives its record.
std::string Record(const RecordRun& run) {
    Gen2Line line(run.readCheck, run.lineBaud, run.engineBaud, run.options);
    test::Gen2Record record;
    auto send = line.rig.link.onSend;
    line.rig.link.onSend = [&](std::string_view bytes) {
        record.Sent(line.rig.clock.Ticks(), bytes);
        send(bytes);
    };
    if (run.setup) run.setup(line);
    if (run.kept) {
        line.gen2.StartMonitoring();
        record.Add(std::uint64_t{
            line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 120000)});
    }
    const Memory target = line.Changed(run.length);
    const auto& states = line.Start(run.writing, target, run.length);
    const bool ended =
        line.rig.RunUntil([&] { return !states.empty() && states.back() == TScriptState::Idle; }, 4 * 3600 * 1000);
    record.Add(std::uint64_t{ended});
    record.Add(std::uint64_t{line.rig.clock.Ticks()});
    if (run.kept) {
        line.gen2.StopRequests(true);
        line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Idle; }, 60000);
    }
    for (const TScriptState s : states) record.Add(static_cast<std::uint64_t>(s));
    for (const TConnState s : line.controller.connectNotes) record.Add(static_cast<std::uint64_t>(s) + 100);
    for (const std::string& e : line.errors) record.Add(e);
    for (const std::string& f : line.failures) record.Add(f);
    const Memory device = line.device.memory();
    record.Add(std::string_view(reinterpret_cast<const char*>(device.data()), device.size()));
    for (const std::uint8_t missing : {0x00, 0xFF}) {
        const Memory mirror = line.controller.ConfirmedMirror(missing);
        record.Add(std::string_view(reinterpret_cast<const char*>(mirror.data()), mirror.size()));
    }
    record.Add(std::uint64_t{line.gen2.engine().Repeated()});
    record.Add(std::uint64_t{line.gen2.engine().ConfirmExchanges()});
    record.Add(std::uint64_t{line.gen2.engine().ConfirmedBlocks()});
    // QV_GEN2_RECORD_DUMP=1: what each run did, to see where two records
    // part.
    if (std::getenv("QV_GEN2_RECORD_DUMP")) {
        std::fprintf(stderr, "%s: %s at %u ms, %zu bytes sent, states", run.name.c_str(), ended ? "ended" : "running",
                     line.rig.clock.Ticks(), line.rig.link.sent.size());
        for (const TScriptState s : states) std::fprintf(stderr, " %d", static_cast<int>(s));
        for (const std::string& e : line.errors) std::fprintf(stderr, " [%s]", e.c_str());
        std::fprintf(stderr, "\n");
    }
    return record.Hex();
}

std::vector<RecordRun> CleanRuns() {
    struct LineKind {
        const char* name;
        std::uint32_t lineBaud, engineBaud;
    };
    std::vector<RecordRun> runs;
    for (const LineKind& l : {LineKind{"at once", 0, 0}, LineKind{"19200 known", test::kBaud, test::kBaud},
                              LineKind{"19200 unknown", test::kBaud, 0}})
        for (const int length : {1, 5, 7, 8, 9, 64, 399, 2045, 2048})
            for (const bool writing : {false, true})
                for (const bool check : {false, true}) {
                    RecordRun r;
                    r.name = std::string("clean ") + (writing ? "W" : "R") + std::to_string(length) +
                             (check ? " check " : " ") + l.name;
                    r.writing = writing;
                    r.length = length;
                    r.readCheck = check;
                    r.lineBaud = l.lineBaud;
                    r.engineBaud = l.engineBaud;
                    runs.push_back(std::move(r));
                }
    return runs;
}

// Faults on the block replies, as qvsim's --double-reply and its kin.
std::function<void(Gen2Line&)> Every(Fault::Kind kind, int n, int ms = 0, bool fromTransfer = true) {
    return [=](Gen2Line& line) {
        for (const Fault& f : sim::Gen2ReplyFaults(kind, n, n, ms, true, fromTransfer)) line.device.AddFault(f);
    };
}

std::vector<RecordRun> FaultRuns() {
    std::vector<RecordRun> runs;
    auto add = [&](std::string name, bool writing, int length, bool check, bool paced,
                   std::function<void(Gen2Line&)> setup, sim::Gen2Options options = {}) {
        RecordRun r;
        r.name = std::move(name);
        r.writing = writing;
        r.length = length;
        r.readCheck = check;
        r.lineBaud = r.engineBaud = paced ? test::kBaud : 0;
        r.setup = std::move(setup);
        r.options = std::move(options);
        runs.push_back(std::move(r));
    };
    struct Kind {
        const char* name;
        Fault::Kind kind;
        int ms;
    };
    // Every Nth reply lost, late, doubled, damaged, copied late.
    for (const Kind& k : {Kind{"lost", Fault::Kind::Drop, 0}, Kind{"late", Fault::Kind::Delay, 3500},
                          Kind{"doubled", Fault::Kind::Double, 0}, Kind{"damaged", Fault::Kind::CorruptChecksum, 0},
                          Kind{"no digit", Fault::Kind::NoDigit, 3}, Kind{"cut", Fault::Kind::Cut, 5},
                          Kind{"copied late", Fault::Kind::LateCopy, 40}})
        for (const int n : {2, 3, 5, 7, 9})
            for (const bool writing : {false, true})
                for (const bool check : {false, true}) {
                    const std::string name = std::string("every ") + std::to_string(n) + " " + k.name + " " +
                                             (writing ? "W" : "R") + "256" + (check ? " check" : "");
                    add(name, writing, 256, check, n % 2 == 1, Every(k.kind, n, k.ms));
                }
    // Every third reply doubled and every fifth 3.5 s late, a QVA7-sized
    // read and a write.
    for (const bool writing : {false, true})
        add(std::string("doubled 3 late 5 ") + (writing ? "W" : "R") + "399", writing, 399, false, false,
            [](Gen2Line& line) {
                Every(Fault::Kind::Double, 3)(line);
                Every(Fault::Kind::Delay, 5, 3500)(line);
            });
    // One acknowledgement late and its repeat's lost.
    for (const int at : {1, 6, 17})
        add("late acknowledgement " + std::to_string(at), true, 256, false, true, [at](Gen2Line& line) {
            auto acks = std::make_shared<int>(0);
            line.device.SetReplyFates([acks, at](int request) {
                sim::ReplyFate fate;
                if (request != Gen2Persona::kWriteBlock8) return fate;
                ++*acks;
                if (*acks == at) fate.late_ms = 1900;
                if (*acks == at + 1) fate.drop = true;
                return fate;
            });
        });
    // Blocks the device does not keep.
    for (const bool everyOther : {false, true})
        for (const bool check : {false, true}) {
            sim::Gen2Options o;
            o.unwritableBlock = 0x40;
            o.unwritableEveryOther = everyOther;
            add(std::string("unwritable 0x40") + (everyOther ? " every other" : "") + (check ? " check" : ""), true,
                161, check, false, {}, o);
            add(std::string("unwritable 0x40 doubled 3") + (everyOther ? " every other" : "") + (check ? " check" : ""),
                true, 161, check, false, Every(Fault::Kind::Double, 3), o);
        }
    // A read to the memory's end from a device that answers short there.
    for (const bool check : {false, true}) {
        sim::Gen2Options o;
        o.shortAtEnd = true;
        add(std::string("short at end R2045") + (check ? " check" : ""), false, 2045, check, false,
            Every(Fault::Kind::Double, 3), o);
    }
    // A device that stops answering, one whose bytes keep changing, one that
    // answers damaged frames only.
    add("silent after 20 R256", false, 256, false, false, [](Gen2Line& line) {
        line.device.AddFault({Fault::Kind::GoSilent, 20, Gen2Persona::kReadBlock8, 0, 0, 0, {}});
    });
    add("changing bytes R64", false, 64, false, true, [](Gen2Line& line) {
        auto replies = std::make_shared<int>(0);
        line.device.SetReplyFates([replies, &line](int request) {
            sim::ReplyFate fate;
            if (request != Gen2Persona::kReadBlock8) return fate;
            ++*replies;
            for (int a = 0; a < 64; ++a) line.device.memory()[a] = static_cast<std::uint8_t>(a * 7 + *replies);
            fate.drop = *replies == 3;
            return fate;
        });
    });
    add("damaged always R256", false, 256, false, true, [](Gen2Line& line) {
        for (const int command : {Gen2Persona::kReadBlock8, Gen2Persona::kGetVersion, Gen2Persona::kGetParameters})
            line.device.AddFault({Fault::Kind::CorruptChecksum, 1, command, 0, 1, 0, {Gen2Persona::kReadBlock8}});
    });
    // A copy late and a loss of its kind that cancel out.
    for (const bool check : {false, true})
        add(std::string("copy and loss R256") + (check ? " check" : ""), false, 256, check, true, [](Gen2Line& line) {
            line.device.AddFault({Fault::Kind::LateCopy, 3, Gen2Persona::kReadBlock8, 100, 0, 0, {}});
            line.device.AddFault({Fault::Kind::Drop, 12, Gen2Persona::kReadBlock8, 0, 0, 0, {}});
        });
    return runs;
}

constexpr int kShares = 6;

void RunShare(int share) {
    const std::string fixture = QV_TEST_DATA_DIR "/link/gen2_record.txt";
    const std::string writeTo = test::Gen2RecordWritePath();
    const auto expected = test::LoadGen2Record(fixture);
    std::vector<RecordRun> runs = CleanRuns();
    for (RecordRun& r : FaultRuns()) runs.push_back(std::move(r));
    std::string lines;
    int index = 0, compared = 0;
    for (const RecordRun& run : runs) {
        if (index++ % kShares != share) continue;
        const std::string got = Record(run);
        if (!writeTo.empty()) {
            lines += run.name + " " + got + "\n";
            continue;
        }
        const auto it = expected.find(run.name);
        if (it == expected.end()) {
            ADD_FAILURE() << "no record of " << run.name;
            continue;
        }
        ++compared;
        EXPECT_EQ(got, it->second) << run.name << ": the engine's requests or their outcome changed";
    }
    if (!writeTo.empty()) test::AppendGen2Record(writeTo, lines);
    else EXPECT_GT(compared, 0);
}

class Gen2RecordShare : public ::testing::TestWithParam<int> {};

TEST_P(Gen2RecordShare, EachRunAsksAndEndsAsRecorded) { RunShare(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Share, Gen2RecordShare, ::testing::Range(0, kShares));

}  // namespace
}  // namespace qv
