// A data call through the program's GSM component:
//   modem_ready_ms          fake time from Restart (Active) to IsReadyToGo,
//                           with the default time-outs and the simulator's
//                           modem answering at once;
//   modem_ready_lines       the command lines sent on the way;
//   modem_dial_to_device_ms on the pty, with the controller dialling, from
//                           the dial's command line reaching the simulator to
//                           the first byte its device receives (connect
//                           delay 0);
//   modem_read_9600_ratio   a 2048-byte read of the generation-3 device
//                           through the controller over the call at a
//                           9600 bit/s bearer, from the transfer's start to
//                           its queued result, over the wire-time floor of its
//                           frames both ways at 10 bits a byte.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_util.h"
#include "gen3_line_bytes.h"
#include "modem/gsm_modem.h"
#include "tests/app/app_fakes.h"
#include "tests/app/modem_rig.h"
#include "tests/link/script_link.h"
#include "tests/sim/sim_gsm_modem.h"

namespace {

using namespace qv;
using namespace std::chrono_literals;
using Rig = test::ModemRigOf<test::YesBoxes>;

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

void MeasureDial() {
    Rig rig(3);
    VUniModule& controller = rig.Make();
    controller.ConnectClick();
    if (!rig.RunToConnected()) {
        std::fprintf(stderr, "the call did not come up\n");
        return;
    }
    double dial = -1, first = -1;
    for (const sim::GsmLogEntry& e : rig.ModemLog()) {
        if (e.kind == sim::GsmLogEntry::Kind::CommandLine && e.text.find("ATD") != std::string::npos) dial = e.ms;
        if (e.kind == sim::GsmLogEntry::Kind::ToDevice && dial >= 0 && first < 0) first = e.ms;
    }
    if (dial >= 0 && first >= 0) bench::Report("modem_dial_to_device_ms", first - dial, "ms");
    controller.ConnectClick();
    rig.RunToDiscon();
}

void MeasureRead() {
    constexpr int kSize = 2048;
    constexpr int baud = 9600;
    const double byteMs = 10.0 * 1000.0 / baud;
    const std::string text1(255, 'a'), text2(255, 'b');
    const int body = kSize - test::RigLength(text1, text2, 0);
    sim::GsmModemOptions options;
    options.bearerBaud = baud;
    options.deviceMemory = test::RigMemory(text1, text2, body, kSize);
    Rig rig(3, options);
    rig.layout.bodyBytes = body;
    VUniModule& controller = rig.Make();
    controller.ConnectClick();
    if (!rig.RunToConnected(60s)) {
        std::fprintf(stderr, "the call did not come up\n");
        return;
    }
    controller.ReadEEPROM();
    double start = -1;
    const bool done = rig.RunUntil(
        [&] {
            if (start < 0 && rig.app.progressShown) start = bench::NowMs();
            return !rig.app.queued.empty();
        },
        180s);
    const double ms = bench::NowMs() - start;
    if (done && start >= 0 && test::FirstKey(rig.app.queued.front().text) == "EepReadOK" &&
        controller.Image().GetConfigLength() == kSize)
        bench::Report("modem_read_9600_ratio", ms / (bench::Gen3ReadBytes(kSize).Both() * byteMs), "x");
    else
        std::fprintf(stderr, "the read failed\n");
    controller.ConnectClick();
    rig.RunToDiscon();
}

}  // namespace

int main() {
    MeasureReady();
    MeasureDial();
    MeasureRead();
    return 0;
}
