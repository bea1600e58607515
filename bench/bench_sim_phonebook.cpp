// The SIM file tree and the phonebook of the GSM component:
//   sim_rebuild_us         one Rebuild of the tree of the 60 known files;
//   phonebook_cpbr_250_ms  a "+CPBR" answer of 250 entries and its OK through
//                          the engine's ReceiveLine into the records of a
//                          storage read afresh (fake clock).
#include <string>
#include <vector>

#include "bench_util.h"
#include "modem/gsm_modem.h"
#include "platform/clock.h"

int main() {
    using namespace qv;
    FakeClock clock{1000};
    ScopedClock useClock{clock};
    {
        VOrvModemPerifRecord_SIM record;
        std::size_t files = 0;
        const double ms = bench::BestMs(9, 2000, [&] {
            record.Rebuild();
            files += record.Files().size();
        });
        bench::DoNotOptimize(files);
        bench::Report("sim_rebuild_us", ms * 1000.0, "us");
    }
    {
        VOrvModem modem;
        auto& handler = *modem.FindHandler<VOrvModemPerif_Phonebook>();
        auto& book = modem.Phonebook();
        std::size_t records = 0;
        modem.ChangedPhonebookRecord = [&](const void*, VOrvItemOperation, VOrvModemPhonebookRecord*) { ++records; };
        std::vector<std::string> lines;
        for (int i = 1; i <= 250; ++i)
            lines.push_back("+CPBR: " + std::to_string(i) + ",\"+4206012345" + std::to_string(100 + i % 900) +
                            "\",145,\"Entry number " + std::to_string(i) + "\"\r\n");
        const double ms = bench::BestMs(9, 20, [&] {
            book.Clear();
            book.SetCurrentStorage(&book.FindOrAddStorage("SM"));
            std::string list = "+CPBR=1,250";
            handler.CommandDone(clock.Ticks(), list);
            for (const auto& line : lines) modem.ReceiveLine(clock.Ticks(), line);
            modem.ReceiveLine(clock.Ticks(), "OK\r\n");
        });
        bench::DoNotOptimize(records);
        bench::Report("phonebook_cpbr_250_ms", ms, "ms");
    }
    return 0;
}
