// A full read and a full write of a generation-3 device's 2048 bytes over a
// pseudo-terminal, with the simulated device pacing the line at 19200 and
// 115200 baud. Each figure is the transfer time (from the device's
// go-ahead to the engine's result) as a ratio to the wire-time floor: every
// byte of the transfer's frames on the line, both ways, 10 bits a byte.
// The simulated device commits at once, so no commit wait is in the time.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "bench_util.h"
#include "tests/sim/gen3_rig.h"

namespace {

using namespace qv;
using namespace qv::sim;
using namespace std::chrono_literals;

constexpr int kSize = 2048, kReadBlock = 28, kWriteBlock = 20, kSegment = 256;

// Frame length of a command with n parameter bytes.
int Frame(int n) { return 1 + 2 * n + 2; }

double ReadFloorBytes() {
    double bytes = Frame(1) + Frame(0);  // BeginMode and its reply
    for (int a = 0; a < kSize; a += kReadBlock) {
        const int n = std::min(kReadBlock, kSize - a);
        bytes += Frame(4) + Frame(3 + n);
    }
    return bytes + Frame(5) + Frame(7);  // the sum
}

double WriteFloorBytes() {
    double bytes = Frame(1) + Frame(0);
    for (int s = 0; s < kSize; s += kSegment) {
        for (int a = 0; a < kSegment; a += kWriteBlock) {
            const int n = std::min(kWriteBlock, kSegment - a);
            bytes += Frame(3 + n) + Frame(3);
        }
        bytes += Frame(5) + Frame(7);             // the buffer sum
        bytes += Frame(10) + Frame(3) + Frame(3);  // the commit, its progress and its end
    }
    return bytes + Frame(0) + Frame(0);  // the end of the exchange
}

Memory RandomMemory(unsigned seed) {
    std::mt19937 gen(seed);
    Memory m;
    for (auto& b : m) b = static_cast<std::uint8_t>(gen());
    return m;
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
    const double bitMs = 10.0 * 1000.0 / baud;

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
        bench::Report("gen3_read_" + b + "_ratio", readMs / (ReadFloorBytes() * bitMs), "x");
    else
        std::fprintf(stderr, "read at %d baud failed\n", baud);
    if (writeMs > 0 && written)
        bench::Report("gen3_write_" + b + "_ratio", writeMs / (WriteFloorBytes() * bitMs), "x");
    else
        std::fprintf(stderr, "write at %d baud failed\n", baud);
}

}  // namespace

int main() {
    Run(19200);
    Run(115200);
    return 0;
}
