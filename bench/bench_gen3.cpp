// A full read and a full write of a generation-3 device's 2048 bytes over a
// pseudo-terminal, with the simulated device pacing the line at 19200 and
// 115200 baud. Each figure is the transfer time (from the device's
// go-ahead to the engine's result) as a ratio to a wire-time floor of the
// transfer's frames at 10 bits a byte: every byte one way after the other
// (the figure "ratio"), and the busier direction alone, as a full-duplex
// line could carry both at once ("duplex_ratio"). Below 1 the first figure
// hides time the engine waits; the second shows it. The simulated device
// commits at once, so no commit wait is in the time.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_line.h"
#include "bench_util.h"
#include "tests/sim/gen3_rig.h"

namespace {

using namespace qv;
using namespace qv::sim;
using namespace std::chrono_literals;

constexpr int kSize = 2048, kReadBlock = 28, kWriteBlock = 20, kSegment = 256;

using bench::CommandFrame;
using bench::LineBytes;

LineBytes ReadBytes() {
    LineBytes bytes;
    bytes.Exchange(1, 0);  // BeginMode and its reply
    for (int a = 0; a < kSize; a += kReadBlock) bytes.Exchange(4, 3 + std::min(kReadBlock, kSize - a));
    bytes.Exchange(5, 7);  // the sum
    return bytes;
}

LineBytes WriteBytes() {
    LineBytes bytes;
    bytes.Exchange(1, 0);
    for (int s = 0; s < kSize; s += kSegment) {
        for (int a = 0; a < kSegment; a += kWriteBlock) bytes.Exchange(3 + std::min(kWriteBlock, kSegment - a), 3);
        bytes.Exchange(5, 7);             // the buffer sum
        bytes.Exchange(10, 3);            // the commit and its progress
        bytes.fromDevice += CommandFrame(3);  // the commit's end
    }
    bytes.Exchange(0, 0);  // the end of the exchange
    return bytes;
}

// The transfer's time against both floors.
void Report(const std::string& name, double ms, const LineBytes& bytes, double byteMs) {
    bench::Report(name + "_ratio", ms / (bytes.Both() * byteMs), "x");
    bench::Report(name + "_duplex_ratio", ms / (bytes.Busier() * byteMs), "x");
}

// Time in ms from the engine entering `startState` to the transfer's result.
double Measure(Gen3Rig& rig, std::vector<TScriptState>& notes, TQV6v3State startState) {
    double start = -1;
    const bool done = rig.RunUntil(
        [&] {
            if (start < 0 && rig.comp->Engine3().GetState() == startState) start = bench::NowMs();
            return notes.size() >= 2;
        },
        60s);
    if (!done || start < 0 || notes[1] != TScriptState::Finished) return -1;
    return bench::NowMs() - start;
}

void Run(int baud) {
    Gen3DeviceOptions options;
    options.status_interval_ms = 100;
    Gen3Rig rig(options, baud);
    const Memory device = RandomMemory(3), image = RandomMemory(4);
    rig.sim.SetMemory(device);
    if (!rig.Connect(20s)) {
        std::fprintf(stderr, "no connection at %d baud\n", baud);
        return;
    }
    const double byteMs = 10.0 * 1000.0 / baud;

    rig.image.ExpectRead(kSize);
    rig.comp->SetLengthReading(kSize);
    rig.comp->ReadEEPROM();
    const double readMs = Measure(rig, rig.reads, TQV6v3State::ReadBeginMode);
    rig.RunUntil([&] { return Gen3Rig::Ended(rig.reads); }, 5s);
    const bool read = rig.image.mirror == device;

    rig.image.ExpectWrite(image, kSize);
    rig.comp->SetLengthWriting(kSize);
    rig.comp->WriteEEPROM();
    const double writeMs = Measure(rig, rig.writes, TQV6v3State::WriteBeginMode);
    rig.RunUntil([&] { return Gen3Rig::Ended(rig.writes); }, 5s);
    const bool written = rig.sim.GetMemory() == image && rig.image.mirror == image;

    const std::string b = std::to_string(baud);
    if (readMs > 0 && read)
        Report("gen3_read_" + b, readMs, ReadBytes(), byteMs);
    else
        std::fprintf(stderr, "read at %d baud failed\n", baud);
    if (writeMs > 0 && written)
        Report("gen3_write_" + b, writeMs, WriteBytes(), byteMs);
    else
        std::fprintf(stderr, "write at %d baud failed\n", baud);
}

}  // namespace

int main() {
    Run(19200);
    Run(115200);
    return 0;
}
