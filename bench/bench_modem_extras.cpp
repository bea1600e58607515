// The GSM component's credit, alarms and OBEX fetcher:
//   obex_fetch_ratio       the time to fetch a 16 KiB object from the
//                          simulator's phone on a pseudo-terminal paced at
//                          115200 bit/s (from the request to the link back in
//                          command mode), over the wire time of every byte that
//                          passed both ways, at ten bits a byte; goal 1.2 or less;
//   modem_extras_poll_us   the credit, alarm and OBEX steps of one active poll
//                          with a credit request running, three known alarms
//                          and every object fetched: nothing to send; goal 2 us
//                          or less.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_util.h"
#include "modem/gsm_modem.h"
#include "tests/link/script_link.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gsm_modem.h"
#include "tests/sim/sim_link.h"

namespace {

using namespace qv;
using namespace std::chrono_literals;

constexpr int kBaud = 115200;

std::string Phonebook16k() {
    std::string text;
    for (int i = 0; text.size() < 16384; ++i)
        text += "BEGIN:VCARD\r\nN:Contact " + std::to_string(i) + "\r\nTEL:+4206001" + std::to_string(10000 + i) +
                "\r\nEND:VCARD\r\n";
    text.resize(16384);
    return text;
}

// One fetch; the ratio of its time to the wire time of its bytes, or a
// negative value when it did not complete.
double FetchRatio(const std::string& object) {
    sim::DeviceSimulator phone(std::make_unique<sim::GsmModemPersona>(sim::ObexPhone({{"telecom/pb.vcf", object}})));
    phone.SetBaud(kBaud);
    phone.Start();
    sim::SimLink link(phone.SlavePath());
    if (!link.Open()) return -1;
    VOrvModem modem;
    modem.SetDistributor(&link.root);
    modem.SetActivity(VOrvDECTModemActivity_Active);
    modem.Restart();
    double ratio = -1;
    if (link.RunUntil([&] { return modem.IsReadyToGo(); }, 60s)) {
        link.RunFor(300ms);
        phone.WaitIdle(2000);
        phone.ClearTraffic();
        auto& fetched = modem.OBEX().Request("telecom/pb.vcf");
        const double start = bench::NowMs();
        if (link.RunUntil([&] { return fetched.Fetched() && modem.DataMode().GetValue() == 0; }, 60s)) {
            const double ms = bench::NowMs() - start;
            const double bytes =
                static_cast<double>(phone.BytesToDevice().size() + phone.BytesFromDevice().size());
            ratio = ms / (bytes * 10.0 * 1000.0 / kBaud);
        }
    }
    modem.SetDistributor(nullptr);
    return ratio;
}

void MeasureFetch() {
    const std::string object = Phonebook16k();
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        const double ratio = FetchRatio(object);
        if (ratio > 0 && (best < 0 || ratio < best)) best = ratio;
    }
    if (best > 0)
        bench::Report("obex_fetch_ratio", best, "x");
    else
        std::fprintf(stderr, "the object was not fetched\n");
}

void MeasurePoll() {
    test::ScriptLine line;
    sim::GsmModemOptions o = sim::ObexPhone({{"a", "alpha"}});
    o.operators = {{"Net", "NET", "23003"}};
    o.ussdSilent = true;
    o.lastAlarm = 3;
    o.alarms = {{1, {"24/05/20,08:00:00", "One", ""}},
                {2, {"24/05/21,08:00:00", "Two", ""}},
                {3, {"07:30:00", "", "1,2,3,4,5"}}};
    sim::DeviceCore device(std::make_unique<sim::GsmModemPersona>(o));
    line.Attach(device);
    VOrvModem modem;
    modem.SetDistributor(&line.top);
    modem.SetActivity(VOrvDECTModemActivity_Active);
    modem.Restart();
    auto& net = *modem.FindHandler<VOrvModemPerif_Network>();
    auto& op = *modem.FindHandler<VOrvModemPerif_Operation>();
    auto& obex = *modem.FindHandler<VOrvModemPerif_OBEX>();
    modem.OBEX().Request("a");
    modem.Network().CreditWanted = true;
    const bool settled = line.RunUntil(
        [&] {
            const auto* third = modem.Operation().Alarm(3);
            return modem.OBEX().Find("a")->Fetched() && !net.RunningCredit().empty() && third && third->Known() &&
                   modem.DataMode().GetValue() == 0 && !modem.IsCommandCurrent();
        },
        120000);
    if (!settled) {
        std::fprintf(stderr, "the modem did not settle\n");
        modem.SetDistributor(nullptr);
        return;
    }
    const std::uint32_t now = line.clock.Ticks();
    const double ms = bench::BestMs(9, 20000, [&] {
        net.CreditStep(now);
        op.AlarmStep(now);
        obex.PollActive(now);
    });
    bench::Report("modem_extras_poll_us", ms * 1000.0, "us");
    modem.SetDistributor(nullptr);
}

}  // namespace

int main() {
    MeasurePoll();
    MeasureFetch();
    return 0;
}
