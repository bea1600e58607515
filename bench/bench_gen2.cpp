// A full generation-2 read and write of the 2048-byte memory over a
// simulated device paced at 19200 baud, each as a ratio of its time to two
// floors of the line at 10 bits a byte: every byte on the line one way after
// the other (the figure "ratio"), and the busier direction alone, as a
// full-duplex line could carry both at once ("duplex_ratio"). Below 1 the
// first figure hides time the engine waits; the second shows it.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_util.h"
#include "link/qv6v2.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/fake_controller.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_link.h"

using namespace qv;
using namespace std::chrono_literals;

namespace {

constexpr int kBaud = 19200;

struct LineBytes {
    double toDevice = 0, fromDevice = 0;
};

LineBytes Count(const sim::DeviceSimulator& device) {
    LineBytes n;
    for (const auto& r : device.Traffic())
        (r.direction == sim::Direction::ToDevice ? n.toDevice : n.fromDevice) += static_cast<double>(r.bytes.size());
    return n;
}

struct Ratios {
    double halfDuplex, fullDuplex;
};

bool Finished(const std::vector<TScriptState>& states) {
    for (TScriptState s : states)
        if (s == TScriptState::Finished) return true;
    return false;
}

// Runs one transfer and returns its time as ratios of the wire-time floors.
Ratios Measure(sim::DeviceSimulator& device, sim::SimLink& link, const std::function<void()>& start,
               const std::vector<TScriptState>& states) {
    device.ClearTraffic();
    const double t0 = bench::NowMs();
    start();
    if (!link.RunUntil([&] { return Finished(states); }, 120s)) std::fprintf(stderr, "transfer did not finish\n");
    const double elapsed = bench::NowMs() - t0;
    device.WaitIdle(1000);
    const LineBytes bytes = Count(device);
    const double byteMs = 10.0 * 1000.0 / kBaud;
    return {elapsed / ((bytes.toDevice + bytes.fromDevice) * byteMs),
            elapsed / (std::max(bytes.toDevice, bytes.fromDevice) * byteMs)};
}

}  // namespace

int main() {
    const sim::Memory memory = sim::RandomMemory(7);

    sim::DeviceSimulator device(std::make_unique<sim::Gen2Persona>());
    device.SetMemory(memory);
    device.SetBaud(kBaud);
    device.Start();
    sim::SimLink link(device.SlavePath());
    if (!link.Open()) {
        std::fprintf(stderr, "cannot open %s: %s\n", device.SlavePath().c_str(), link.port.LastError().c_str());
        return 1;
    }
    sim::FakeController controller;
    auto component = MakeComponent<TQV6v2>();
    TQV6v2& gen2 = *component;
    gen2.SetDistributor(&link.root);
    controller.Attach(gen2);

    // Connected, with nothing to do but stay so.
    gen2.StartMonitoring();
    if (!link.RunUntil([&] { return gen2.GetConnState() == TConnState::Connected; }, 10s)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }

    controller.ClearImage();
    const Ratios read = Measure(
        device, link,
        [&] {
            gen2.SetLengthReading(2048);
            gen2.ReadEEPROM();
        },
        controller.readStates);
    if (!(controller.ConfirmedMirror() == memory)) std::fprintf(stderr, "read differs from the device\n");
    bench::Report("gen2_read_19200_ratio", read.halfDuplex, "x");
    bench::Report("gen2_read_19200_duplex_ratio", read.fullDuplex, "x");

    sim::Memory inverted = memory;
    for (auto& b : inverted) b = static_cast<std::uint8_t>(~b);
    controller.SetShowing(inverted);
    const Ratios write = Measure(
        device, link,
        [&] {
            gen2.SetLengthWriting(2048);
            gen2.WriteEEPROM();
        },
        controller.writeStates);
    if (!(device.GetMemory() == inverted)) std::fprintf(stderr, "write differs from the image\n");
    bench::Report("gen2_write_19200_ratio", write.halfDuplex, "x");
    bench::Report("gen2_write_19200_duplex_ratio", write.fullDuplex, "x");

    gen2.StopRequests(true);
    component.reset();
    return 0;
}
