// A generation-4 device over a pseudo-terminal, with the simulated device
// pacing the line at 19200 and 115200 baud: a full read and a full write of
// its 2048 bytes, from the connected state to the result, and at 19200 baud
// the connection, from the first line clear to the connected state with the
// password handed over at once. Each figure is the time as a ratio to the
// wire-time floor of the frames it took: every byte both ways, one after the
// other, 10 bits a byte. The simulated device commits at once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_line.h"
#include "bench_util.h"
#include "tests/sim/gen4_rig.h"

namespace {

using namespace qv;
using namespace qv::sim;
using namespace std::chrono_literals;

constexpr int kSize = 2048, kReadBlock = 28, kWriteBlock = 20, kSegment = 256;

using bench::CommandFrame;
using bench::LineBytes;

LineBytes ReadBytes() {
    LineBytes line;
    for (int a = 0; a < kSize; a += kReadBlock) line.Exchange(6, 5 + std::min(kReadBlock, kSize - a));
    line.Exchange(9, 11);  // the sum
    return line;
}

LineBytes WriteBytes() {
    LineBytes line;
    line.Exchange(1, 0);  // the write mode
    for (int s = 0; s < kSize; s += kSegment) {
        for (int a = 0; a < kSegment; a += kWriteBlock) line.Exchange(5 + std::min(kWriteBlock, kSegment - a), 5);
        line.Exchange(9, 11);              // the buffer sum
        line.Exchange(10, 3);              // the commit and its progress
        line.fromDevice += CommandFrame(3);  // the commit's end
    }
    line.Exchange(0, 0);  // the end of the exchange
    return line;
}

LineBytes ConnectBytes(const Gen4DeviceOptions& o) {
    LineBytes line;
    line.toDevice += 1;  // the line clear
    line.Exchange(0, 1);                                                    // protocol
    line.Exchange(0, 5 + static_cast<int>(o.version_text.size()));         // version
    line.Exchange(34, 23);                                                  // challenge
    line.Exchange(23, 3 + static_cast<int>(o.rights.size()));              // answer
    line.Exchange(0, 16);                                                   // parameters
    line.Exchange(3, 3);                                                    // attach
    return line;
}

// Time in ms from the engine entering `startState` until `done`.
double Measure(Gen4Rig& rig, TQV7v4State startState, const std::function<bool()>& done) {
    double start = -1;
    const bool ok = rig.RunUntil(
        [&] {
            if (start < 0 && rig.State() == startState) start = bench::NowMs();
            return start >= 0 && done();
        },
        60s);
    return ok ? bench::NowMs() - start : -1;
}

// A transfer's time from `startState` to its result; -1 unless it finished.
double Transfer(Gen4Rig& rig, TQV7v4State startState, const std::vector<TScriptState>& notes) {
    const double ms = Measure(rig, startState, [&] { return notes.size() >= 2; });
    rig.RunUntil([&] { return Gen3Controller::Ended(notes); }, 5s);
    return notes.size() >= 2 && notes[1] == TScriptState::Finished ? ms : -1;
}

void Report(const std::string& name, double ms, const LineBytes& line, double byteMs) {
    if (ms > 0) bench::Report(name, ms / (line.Both() * byteMs), "x");
}

void Run(int baud) {
    Gen4DeviceOptions options;
    options.write_segment = kSegment;
    Gen4Rig rig(options, baud);
    const Memory device = RandomMemory(3), image = RandomMemory(4);
    rig.sim.SetMemory(device);
    const double byteMs = 10.0 * 1000.0 / baud;
    const std::string b = std::to_string(baud);

    rig.comp->SetWantMonitoring(false);
    rig.comp->StartMonitoring();
    const double connectMs = Measure(rig, TQV7v4State::AwaitProtocol,
                                     [&] { return rig.comp->GetConnState() == TConnState::Connected; });
    if (connectMs < 0) {
        std::fprintf(stderr, "no connection at %d baud\n", baud);
        return;
    }
    if (baud == 19200) Report("gen4_connect_" + b + "_ratio", connectMs, ConnectBytes(options), byteMs);

    rig.image.ExpectRead(kSize);
    rig.comp->SetLengthReading(kSize);
    rig.comp->ReadEEPROM();
    const double readMs = Transfer(rig, TQV7v4State::ReadGoAhead, rig.reads);
    if (readMs > 0 && rig.image.mirror == device)
        Report("gen4_read_" + b + "_ratio", readMs, ReadBytes(), byteMs);
    else
        std::fprintf(stderr, "read at %d baud failed\n", baud);

    rig.image.ExpectWrite(image, kSize);
    rig.comp->SetLengthWriting(kSize);
    rig.comp->WriteEEPROM();
    const double writeMs = Transfer(rig, TQV7v4State::WriteGoAhead, rig.writes);
    if (writeMs > 0 && rig.sim.GetMemory() == image)
        Report("gen4_write_" + b + "_ratio", writeMs, WriteBytes(), byteMs);
    else
        std::fprintf(stderr, "write at %d baud failed\n", baud);
}

}  // namespace

int main() {
    Run(19200);
    Run(115200);
    return 0;
}
