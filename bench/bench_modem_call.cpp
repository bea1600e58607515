// A data call through the program's GSM component:
//   modem_ready_ms     fake time from Restart (Active) to IsReadyToGo, with
//                      the default time-outs and the simulator's modem
//                      answering at once;
//   modem_ready_lines  the command lines sent on the way.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "bench_util.h"
#include "modem/gsm_modem.h"
#include "tests/link/script_link.h"
#include "tests/sim/sim_gsm_modem.h"

namespace {

using namespace qv;

void MeasureReady() {
    test::ScriptLine line;
    auto persona = std::make_unique<sim::GsmModemPersona>();
    sim::GsmModemPersona& gsm = *persona;
    sim::DeviceCore device(std::move(persona));
    line.Attach(device);
    VOrvModem modem;
    modem.Name = "OrvModem";
    modem.SetDistributor(&line.top);
    SetUpProgramModem(modem);
    modem.SetActivity(VOrvDECTModemActivity_Active);
    const std::uint32_t start = line.clock.Ticks();
    modem.Restart();
    if (line.RunUntil([&] { return modem.IsReadyToGo(); }, 60000)) {
        bench::Report("modem_ready_ms", line.clock.Ticks() - start, "ms");
        bench::Report("modem_ready_lines", static_cast<double>(gsm.CommandLines().size()), "lines");
    } else {
        std::fprintf(stderr, "the modem did not get ready\n");
    }
    modem.SetDistributor(nullptr);
}

}  // namespace

int main() {
    MeasureReady();
    return 0;
}
