// The device controller: its idle main tick (refresh and memory labels) with
// a module of 500 settings plugged, and a full read and a full write of a
// 2048-byte configuration of the generation-3 device through the controller
// over a pseudo-terminal at 19200 baud. Each transfer figure is its time
// (from the transfer's start to its queued result) over the wire-time floor
// of its frames, both ways, at 10 bits a byte; a write sends the 32-byte
// head twice (zeros first, itself last), so the floor counts it twice.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_util.h"
#include "gen3_line_bytes.h"
#include "tests/app/app_fakes.h"
#include "tests/app/controller_rig.h"
#include "tests/sim/sim_gen3_device.h"

namespace {

using namespace qv;
using namespace std::chrono_literals;
using Rig = test::ControllerRigOf<test::YesBoxes>;

constexpr std::uint32_t kGen3Id = 0x30D382;
constexpr int kSize = 2048, kSegment = 256;

// The write's floor: the image in segments, then the head once more.
bench::LineBytes WriteFloor() {
    bench::LineBytes bytes = bench::Gen3WriteBytes(kSize, kSegment);
    bench::AddGen3Segment(bytes, test::kRigHead);
    return bytes;
}

std::unique_ptr<sim::Persona> Device() {
    sim::Gen3DeviceOptions options;
    options.status_interval_ms = 100;
    return std::make_unique<sim::Gen3DevicePersona>(options);
}

void MeasureTick() {
    Rig rig(Device());
    rig.layout.bodyBytes = 470;  // with the head's 28 and the two texts: 500 settings
    rig.AddModule({kGen3Id});
    VUniModule& controller = rig.Make();
    if (controller.PlugMemoryMap(kGen3Id, 1, 5, false)) {
        std::fprintf(stderr, "the module was not plugged\n");
        return;
    }
    rig.layout.Fill(*controller.Settings(), 3, "abc", "def");
    for (int i = 0; i < 100; ++i) controller.Tick();
    constexpr int kTicks = 20000;
    const double start = bench::NowMs();
    for (int i = 0; i < kTicks; ++i) controller.Tick();
    bench::Report("controller_tick_us", (bench::NowMs() - start) * 1000.0 / kTicks, "us");
}

// The time from the transfer's start to its result, in ms; -1 on failure.
double Transfer(Rig& rig, const char* outcome) {
    rig.app.queued.clear();
    double start = -1;
    const bool done = rig.RunUntil(
        [&] {
            if (start < 0 && rig.app.progressShown) start = bench::NowMs();
            return !rig.app.queued.empty();
        },
        120s);
    const double ms = bench::NowMs() - start;
    if (!done || start < 0 || test::FirstKey(rig.app.queued.front().text) != outcome) return -1;
    rig.RunUntil([&] { return rig.controller->GetMetaState() == TMetaState::StateDiscon; }, 10s);
    return ms;
}

void MeasureTransfers() {
    constexpr int baud = 19200;
    const double byteMs = 10.0 * 1000.0 / baud;
    Rig rig(Device(), baud);
    const std::string text1(255, 'a'), text2(255, 'b');
    rig.layout.bodyBytes = kSize - test::RigLength(text1, text2, 0);
    rig.AddModule({kGen3Id});
    rig.sim.SetMemory(test::RigMemory(text1, text2, rig.layout.bodyBytes, kSize));
    VUniModule& controller = rig.Make();

    controller.ReadEEPROM();
    const double readMs = Transfer(rig, "EepReadOK");
    if (readMs > 0 && controller.Image().GetConfigLength() == kSize)
        bench::Report("controller_read_19200_ratio", readMs / (bench::Gen3ReadBytes(kSize).Both() * byteMs), "x");
    else
        std::fprintf(stderr, "the read failed\n");

    rig.layout.Fill(*controller.Settings(), 9, std::string(255, 'c'), std::string(255, 'd'));
    controller.WriteEEPROM();
    const double writeMs = Transfer(rig, "EepWriteOK");
    const sim::Memory expected = test::RigMemory(std::string(255, 'c'), std::string(255, 'd'), rig.layout.bodyBytes,
                                                 kSize, 9);
    if (writeMs > 0 && rig.sim.GetMemory() == expected)
        bench::Report("controller_write_19200_ratio", writeMs / (WriteFloor().Both() * byteMs), "x");
    else
        std::fprintf(stderr, "the write failed\n");
}

}  // namespace

int main() {
    MeasureTick();
    MeasureTransfers();
    return 0;
}
