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
// Two more on the fake clock, over a line paced at 19200 whose rate the
// engine does not know, as on a pseudo-terminal: a whole read with every
// fifth reply 3.5 s late, as a ratio of its time to the clean read's plus
// the time each late reply holds the line ("late_ratio"); and one with 2 %
// of the replies doubled, 2 % lost and 2 % late by 1.5 s, as a ratio of its
// time to the clean read's ("mixed_ratio").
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

// A whole read on the fake clock, replies paced at 19200, their fates drawn
// by `fates`; its time from its start to its result, nothing when it did
// not finish with the device's bytes.
std::optional<double> FakeClockRead(const sim::Memory& memory, const std::function<sim::ReplyFate(int)>& fates) {
    sim::DeviceCore device(std::make_unique<sim::Gen2Persona>());
    device.memory() = memory;
    device.SetByteMs(10.0 * 1000.0 / kBaud);
    if (fates) device.SetReplyFates(fates);
    test::ScriptRig<TQV6v2> rig;
    rig.Attach(device);
    TQV6v2& gen2 = rig.comp();
    sim::FakeController controller;
    controller.Attach(gen2);
    gen2.StartMonitoring();
    if (!rig.RunUntil([&] { return gen2.GetConnState() == TConnState::Connected; }, 60000)) return std::nullopt;
    controller.ClearImage();
    gen2.SetLengthReading(kSize);
    gen2.ReadEEPROM();
    const std::uint32_t start = rig.clock.Ticks();
    if (!rig.RunUntil([&] { return Finished(controller.readStates) || controller.readStates.size() >= 3; }, 3600000))
        return std::nullopt;
    const double ms = rig.clock.Ticks() - start;
    if (!Finished(controller.readStates) || !(controller.ConfirmedMirror() == memory)) return std::nullopt;
    return ms;
}

void MeasureLateAndMixed(const sim::Memory& memory) {
    const std::optional<double> clean = FakeClockRead(memory, {});
    if (!clean) {
        std::fprintf(stderr, "the clean read on the fake clock did not finish right\n");
        return;
    }
    int replies = 0, late = 0;
    const std::optional<double> lateRead = FakeClockRead(memory, [&](int) {
        sim::ReplyFate fate;
        if (++replies % 5 == 0) {
            fate.late_ms = 3500;
            ++late;
        }
        return fate;
    });
    if (lateRead)
        bench::Report("gen2_read_late_ratio", *lateRead / (*clean + late * 3500.0), "x");
    else
        std::fprintf(stderr, "the read with late replies did not finish right\n");
    std::mt19937 random(1);
    const std::optional<double> mixed = FakeClockRead(memory, [&](int) {
        sim::ReplyFate fate;
        const int pick = std::uniform_int_distribution<int>(0, 99)(random);
        if (pick < 2)
            fate.twice = true;
        else if (pick < 4)
            fate.drop = true;
        else if (pick < 6)
            fate.late_ms = 1500;
        return fate;
    });
    if (mixed)
        bench::Report("gen2_read_mixed_ratio", *mixed / *clean, "x");
    else
        std::fprintf(stderr, "the read with mixed faults did not finish right\n");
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
    MeasureLateAndMixed(memory);
    return 0;
}
