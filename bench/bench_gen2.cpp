// A full generation-2 read and write of the 2048-byte memory over a
// simulated device paced at 19200 baud, a read of an erased device, and a
// read by an engine that knows the line's rate (so that its timing rules
// measure every reply on the program's own clock), each as a ratio of its
// time (from its start to its result) to two floors of the line at 10 bits
// a byte, counted from one exchange a block: every byte on the line one way
// after the other (the figure "ratio", the series floor), and the busier
// direction alone, as a full-duplex line could carry both at once
// ("duplex_ratio"). Below 1 the first figure hides time the engine waits;
// the second shows it. An exchange beyond one a block shows in both, as
// does a true reply taken for a copy and asked again.
//
// On the fake clock, over a line paced at 19200 whose rate the engine does
// not know, as on a pseudo-terminal: the exchanges a block costs once a fault
// has every block confirmed (a whole read and a whole write whose first reply
// is lost, the rest clean: "gen2_confirm_exchanges_per_block", block
// requests, check reads and fences each counted once however often sent;
// and reads of a configuration's length with every third reply doubled,
// "gen2_confirm_doubled3_..."));
// and whole reads on faulty lines, each as a ratio of its time to a
// reference read that asks each block once on the same line (the clean read
// plus the lateness of each of its own replies that comes late and a
// block's interval for each that is lost): every fifth reply 3.5 s late
// ("gen2_read_late5_ref_ratio"); 2 % of the replies doubled, 2 % lost and
// 2 % late by 1.5 s, over five draws ("gen2_read_mixed_ref_ratio"); every
// reply 2.2 s late
// ("gen2_read_slow_ref_ratio"). The faults start with the transfer. And the
// seconds a 232-byte write takes with every third reply doubled and every
// fifth 3.5 s late ("gen2_write_232_copies_late5_s"), as a program test
// makes it through the simulator.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_line.h"
#include "bench_util.h"
#include "link/qv6v2.h"
#include "tests/link/script_link.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/fake_controller.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_link.h"

using namespace qv;
using namespace std::chrono_literals;

namespace {

constexpr int kBaud = 19200;
constexpr int kSize = 2048, kBlock = 8;

// One exchange a block: ReadBlock8 (the address) and its 8 bytes, or
// WriteBlock8 (the address and 8 bytes) and its acknowledgement.
bench::LineBytes Floor(bool writing) {
    bench::LineBytes line;
    for (int a = 0; a < kSize; a += kBlock) writing ? line.Exchange(2 + kBlock, 0) : line.Exchange(2, kBlock);
    return line;
}

bool Finished(const std::vector<TScriptState>& states) {
    for (TScriptState s : states)
        if (s == TScriptState::Finished) return true;
    return false;
}

// Runs one transfer and reports its time as ratios of the floors.
void Measure(const std::string& name, bool writing, sim::SimLink& link, const std::function<void()>& start,
             const std::vector<TScriptState>& states) {
    const double t0 = bench::NowMs();
    start();
    if (!link.RunUntil([&] { return Finished(states); }, 120s)) std::fprintf(stderr, "%s did not finish\n", name.c_str());
    const double elapsed = bench::NowMs() - t0;
    const bench::LineBytes floor = Floor(writing);
    const double byteMs = 10.0 * 1000.0 / kBaud;
    bench::Report(name + "_ratio", elapsed / (floor.Both() * byteMs), "x");
    bench::Report(name + "_duplex_ratio", elapsed / (floor.Busier() * byteMs), "x");
}

// A device holding `memory`, and the engine connected to it, with nothing
// to do but stay so.
struct Connected {
    // `rated`: the engine is told the line's rate, as a serial port tells it.
    explicit Connected(const sim::Memory& memory, bool rated = false)
        : device(std::make_unique<sim::Gen2Persona>()), link(nullptr) {
        device.SetMemory(memory);
        device.SetBaud(kBaud);
        device.Start();
        link = std::make_unique<sim::SimLink>(device.SlavePath());
        if (!link->Open()) {
            std::fprintf(stderr, "cannot open %s: %s\n", device.SlavePath().c_str(), link->port.LastError().c_str());
            return;
        }
        component = MakeComponent<TQV6v2>();
        if (rated) component->SetLineRate(kBaud);
        component->SetDistributor(&link->root);
        controller.Attach(*component);
        component->StartMonitoring();
        ok = link->RunUntil([&] { return component->GetConnState() == TConnState::Connected; }, 10s);
        if (!ok) std::fprintf(stderr, "no connection\n");
    }
    ~Connected() {
        if (component) component->StopRequests(true);
        component.reset();
        link.reset();
        device.Stop();
    }
    sim::DeviceSimulator device;
    std::unique_ptr<sim::SimLink> link;
    TQVComponentPtr<TQV6v2> component;
    sim::FakeController controller;
    bool ok = false;
};

// A whole read, whose bytes must be the device's.
void MeasureRead(const std::string& name, Connected& c, const sim::Memory& expected) {
    TQV6v2& gen2 = *c.component;
    c.controller.ClearImage();
    Measure(
        name, false, *c.link,
        [&] {
            gen2.SetLengthReading(kSize);
            gen2.ReadEEPROM();
        },
        c.controller.readStates);
    if (!(c.controller.ConfirmedMirror() == expected)) std::fprintf(stderr, "%s differs from the device\n", name.c_str());
}

// The fate of each reply, from a transfer's start; a new one for each run,
// so that a reference can replay the same fates.
using FateMaker = std::function<std::function<sim::ReplyFate(int)>()>;

struct FakeRun {
    double ms = 0;
    std::uint32_t exchanges = 0, confirmed = 0;
};

// A whole read or write on the fake clock, replies paced at 19200, their
// fates drawn from the transfer's start; its time from its start to its
// result, nothing when it did not finish with the device's bytes.
std::optional<FakeRun> FakeClockTransfer(const sim::Memory& memory, bool writing,
                                         const std::function<sim::ReplyFate(int)>& fates, int length = kSize,
                                         const sim::Memory* writeBytes = nullptr) {
    sim::DeviceCore device(std::make_unique<sim::Gen2Persona>());
    device.memory() = memory;
    device.SetByteMs(10.0 * 1000.0 / kBaud);
    bool on = false;
    if (fates) device.SetReplyFates([&](int request) { return on ? fates(request) : sim::ReplyFate{}; });
    test::ScriptRig<TQV6v2> rig;
    rig.Attach(device);
    TQV6v2& gen2 = rig.comp();
    sim::FakeController controller;
    controller.Attach(gen2);
    gen2.StartMonitoring();
    if (!rig.RunUntil([&] { return gen2.GetConnState() == TConnState::Connected; }, 60000)) return std::nullopt;
    sim::Memory wanted = memory;
    if (writing) {
        for (int a = 0; a < length; ++a) wanted[a] = writeBytes ? (*writeBytes)[a] : static_cast<std::uint8_t>(~wanted[a]);
        controller.SetMirror(memory);
        controller.SetShowing(wanted, 0, length);
        gen2.SetLengthWriting(length);
        gen2.WriteEEPROM();
    } else {
        controller.ClearImage();
        gen2.SetLengthReading(length);
        gen2.ReadEEPROM();
    }
    on = true;
    const std::vector<TScriptState>& states = writing ? controller.writeStates : controller.readStates;
    const std::uint32_t start = rig.clock.Ticks();
    if (!rig.RunUntil([&] { return Finished(states) || states.size() >= 3; }, 3600000)) return std::nullopt;
    FakeRun run;
    run.ms = rig.clock.Ticks() - start;
    run.exchanges = gen2.engine().ConfirmExchanges();
    run.confirmed = gen2.engine().ConfirmedBlocks();
    const sim::Memory read = controller.ConfirmedMirror();
    const bool right = writing ? device.memory() == wanted
                               : std::equal(memory.begin(), memory.begin() + length, read.begin());
    if (!Finished(states) || !right) return std::nullopt;
    return run;
}

void MeasureConfirming(const sim::Memory& memory) {
    for (const bool writing : {false, true}) {
        int replies = 0;
        const std::optional<FakeRun> run = FakeClockTransfer(memory, writing, [&](int) {
            sim::ReplyFate fate;
            fate.drop = ++replies == 1;
            return fate;
        });
        if (!run || run->confirmed == 0) {
            std::fprintf(stderr, "the %s after a lost reply did not finish right\n", writing ? "write" : "read");
            continue;
        }
        bench::Report(writing ? "gen2_confirm_write_exchanges_per_block" : "gen2_confirm_exchanges_per_block",
                      static_cast<double>(run->exchanges) / run->confirmed, "exchanges");
    }
}

// A read of a configuration's length (1075 bytes) with every third reply
// doubled from the transfer's start, the copy right behind: the exchanges a
// block costs once confirming, over bytes that differ from block to block
// ("gen2_confirm_doubled3_exchanges_per_block") and over blocks alike every
// third one with runs of zeros between, as a list of records is
// ("gen2_confirm_doubled3_records_exchanges_per_block"), where a copy of a
// neighbour's reply can give the same bytes.
void MeasureDoubled(const sim::Memory& memory) {
    constexpr int kLength = 0x433;
    sim::Memory records = memory;
    for (int b = 0; b < kSize / kBlock; ++b) {
        if (b % 7 == 6) std::fill_n(records.begin() + b * kBlock, kBlock, 0);
        else if (b % 3 == 0 && b > 3) std::copy_n(records.begin() + 3 * kBlock, kBlock, records.begin() + b * kBlock);
    }
    const std::pair<const char*, const sim::Memory*> cases[] = {
        {"gen2_confirm_doubled3_exchanges_per_block", &memory},
        {"gen2_confirm_doubled3_records_exchanges_per_block", &records},
    };
    for (const auto& [name, bytes] : cases) {
        int replies = 0;
        const std::optional<FakeRun> run = FakeClockTransfer(
            *bytes, false,
            [&](int) {
                sim::ReplyFate fate;
                fate.twice = ++replies % 3 == 0;
                return fate;
            },
            kLength);
        if (!run || run->confirmed == 0) {
            std::fprintf(stderr, "%s: the read did not finish right\n", name);
            continue;
        }
        bench::Report(name, static_cast<double>(run->exchanges) / run->confirmed, "exchanges");
    }
}

// Reads on a faulty line as a ratio to the reference reads: the clean read,
// plus what the fates of its own replies (each block once and a fence) cost;
// over `runs` draws of the fates (`make` takes the draw's number).
void MeasureAgainstReference(const std::string& name, const sim::Memory& memory, double cleanMs,
                             const std::function<std::function<sim::ReplyFate(int)>(int)>& make, int runs = 1) {
    double took = 0, reference = 0;
    for (int r = 0; r < runs; ++r) {
        const std::optional<FakeRun> run = FakeClockTransfer(memory, false, make(r));
        if (!run) {
            std::fprintf(stderr, "%s did not finish right\n", name.c_str());
            return;
        }
        took += run->ms;
        const auto fates = make(r);
        reference += cleanMs;
        for (int i = 0; i < kSize / kBlock + 1; ++i) {
            const sim::ReplyFate fate = fates(0x04);
            reference += fate.drop ? kGen2Block.interval : fate.late_ms;
        }
    }
    bench::Report(name, took / reference, "x");
}

void MeasureFaultyLines(const sim::Memory& memory) {
    const std::optional<FakeRun> clean = FakeClockTransfer(memory, false, {});
    if (!clean) {
        std::fprintf(stderr, "the clean read on the fake clock did not finish right\n");
        return;
    }
    MeasureAgainstReference("gen2_read_late5_ref_ratio", memory, clean->ms, [](int) {
        return [replies = 0](int) mutable {
            sim::ReplyFate fate;
            if (++replies % 5 == 0) fate.late_ms = 3500;
            return fate;
        };
    });
    // Five draws of the faults: one draw's figure depends much on where its
    // faults fall.
    MeasureAgainstReference(
        "gen2_read_mixed_ref_ratio", memory, clean->ms,
        [](int draw) {
        return [random = std::mt19937(static_cast<unsigned>(1 + draw))](int) mutable {
            sim::ReplyFate fate;
            const int pick = std::uniform_int_distribution<int>(0, 99)(random);
            if (pick < 2)
                fate.twice = true;
            else if (pick < 4)
                fate.drop = true;
            else if (pick < 6)
                fate.late_ms = 1500;
            return fate;
        };
        },
        5);
    MeasureAgainstReference("gen2_read_slow_ref_ratio", memory, clean->ms, [](int) {
        return [](int) {
            sim::ReplyFate fate;
            fate.late_ms = 2200;
            return fate;
        };
    });
    // The write a program test makes through the simulator: 232 bytes (as
    // many as the 01-DA-02 sample's) over an erased device, every third
    // reply twice and every fifth 3.5 s late from the transfer's start.
    sim::Memory erased;
    erased.fill(0xFF);
    // A configuration's bytes differ from block to block; a write of one
    // byte value everywhere would meet copies it cannot tell by their bytes.
    const sim::Memory configuration = sim::RandomMemory(5);
    int replies = 0;
    const std::optional<FakeRun> write = FakeClockTransfer(
        erased, true,
        [&](int) {
            sim::ReplyFate fate;
            ++replies;
            fate.twice = replies % 3 == 0;
            if (replies % 5 == 0) fate.late_ms = 3500;
            return fate;
        },
        232, &configuration);
    if (write)
        bench::Report("gen2_write_232_copies_late5_s", write->ms / 1000.0, "s");
    else
        std::fprintf(stderr, "the write through copies and late replies did not finish right\n");
}

}  // namespace

int main() {
    const sim::Memory memory = sim::RandomMemory(7);
    {
        Connected c(memory);
        if (!c.ok) return 1;
        MeasureRead("gen2_read_19200", c, memory);
        sim::Memory inverted = memory;
        for (auto& b : inverted) b = static_cast<std::uint8_t>(~b);
        c.controller.SetShowing(inverted);
        TQV6v2& gen2 = *c.component;
        Measure(
            "gen2_write_19200", true, *c.link,
            [&] {
                gen2.SetLengthWriting(kSize);
                gen2.WriteEEPROM();
            },
            c.controller.writeStates);
        if (!(c.device.GetMemory() == inverted)) std::fprintf(stderr, "write differs from the image\n");
    }
    {
        // An erased device: every block equal to the one before.
        sim::Memory erased;
        erased.fill(0xFF);
        Connected c(erased);
        if (!c.ok) return 1;
        MeasureRead("gen2_read_erased_19200", c, erased);
    }
    {
        Connected c(memory, true);
        if (!c.ok) return 1;
        MeasureRead("gen2_read_19200_rated", c, memory);
    }
    MeasureConfirming(memory);
    MeasureDoubled(memory);
    MeasureFaultyLines(memory);
    return 0;
}
