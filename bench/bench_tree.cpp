// Throughput of the channel distribution tree in its worst case: every byte
// arrives on its own, so every arrival runs a dispatch and a whole tick.
// Three consumers hang under the root: a device-frame consumer, a line
// consumer that never finds its line end, and a byte counter.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "link/distributor.h"
#include "link/frame.h"

namespace {

using namespace qv;

// A device frame of 65 bytes: command, 31 parameter bytes as 62 digits,
// checksum, carriage return.
std::string MakeFrame(int seed) {
    std::vector<std::uint8_t> params(31);
    for (std::size_t i = 0; i < params.size(); ++i) params[i] = static_cast<std::uint8_t>(seed * 7 + i);
    return BuildFrame(CommandPayload(0x85, params));
}

}  // namespace

int main(int argc, char** argv) {
    VOrvTopDistributor top("top");
    VOrvDistributor device("device"), lines("lines"), counter("counter");
    device.SetDistributor(&top);
    lines.SetDistributor(&top);
    counter.SetDistributor(&top);

    std::size_t frames = 0, badFrames = 0, ticks = 0, counted = 0, shown = 0;
    device.OnAdvancedRecvDecode = [](VOrvGeneralDistributor* n, TDistributorChannel ch, std::uint32_t) {
        CutReceivedFrame(*n, ch);
    };
    device.OnAdvancedRecvPoll = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                    std::string_view data, bool& processed) {
        if (processed) {
            ++badFrames;
            return;
        }
        frames += data.size() == 65;
        processed = true;
    };
    device.OnTimerPoll = [&](VOrvGeneralDistributor*, std::uint32_t) { ++ticks; };
    // Lines end in CR LF; 401 bytes without one are cut as a bad piece.
    lines.OnAdvancedRecvDecode = [](VOrvGeneralDistributor* n, TDistributorChannel ch, std::uint32_t) {
        const std::string_view s = n->GetComBuffer(ch, kDirRecv)->View();
        std::size_t end = std::string_view::npos;
        for (const char* p = s.data(); (p = static_cast<const char*>(
                                            std::memchr(p, '\r', s.size() - (p - s.data())))) != nullptr;
             ++p) {
            if (p + 1 < s.data() + s.size() && p[1] == '\n') {
                end = static_cast<std::size_t>(p - s.data());
                break;
            }
        }
        if (end != std::string_view::npos) {
            n->SetWantedLength(ch, kDirRecv, static_cast<std::int32_t>(end + 2));
            n->SetCutFailed(ch, kDirRecv, false);
        } else if (s.size() >= 401) {
            n->SetWantedLength(ch, kDirRecv, 401);
        }
    };
    lines.OnTimerPoll = [&](VOrvGeneralDistributor*, std::uint32_t) { ++ticks; };
    counter.OnAdvancedRecvCharPoll = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                         std::uint8_t) { ++counted; };
    top.OnComRecvTransfer = [&](VOrvGeneralDistributor*, std::uint32_t, std::string_view data,
                                VOrvGeneralDistributor*, bool) { shown += data.size(); };

    std::string stream;
    for (int i = 0; i < 256; ++i) stream += MakeFrame(i);

    const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;  // fewer for a profiler
    const double start = bench::NowMs();
    for (int r = 0; r < rounds; ++r)
        for (const char c : stream) top.ReceiveData(nullptr, std::string_view(&c, 1));
    const double elapsed = bench::NowMs() - start;

    const double bytes = static_cast<double>(stream.size()) * rounds;
    bench::DoNotOptimize(ticks);
    if (frames != 256u * static_cast<unsigned>(rounds) || badFrames != 0 || counted != bytes || shown != bytes) {
        std::fprintf(stderr, "bench_tree: wrong delivery (%zu frames, %zu bad, %zu counted, %zu shown)\n",
                     frames, badFrames, counted, shown);
        return 1;
    }
    bench::Report("tree_dispatch", bytes / (elapsed / 1000.0) / 1e6, "MB/s");
    top.DeleteChannel(nullptr);
    return 0;
}
