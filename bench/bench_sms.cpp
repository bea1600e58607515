// The SMS codec and the SMS handler: building and reading a full 7-bit
// message part, and a "+CMGL=4" answer of 255 messages read into the list.
#include <cstdint>
#include <string>

#include "bench_util.h"
#include "modem/gsm_modem.h"
#include "modem/sms_handler.h"
#include "platform/clock.h"
#include "platform/wall_clock.h"

using namespace qv;

namespace {

// A part of a long message: a concatenation header and 153 characters.
std::string PartText() {
    std::string text;
    while (text.size() < 160) text += "Zprava cislo 1, cast prvni; ";
    return text.substr(0, 160);
}

}  // namespace

int main() {
    FakeWallClock wall(1721037600);
    ScopedWallClock useWall(wall);

    VOrvSMSList list;
    VOrvSMSRecord& submit = *list.GetOrCreateRecord("PC", 0);
    submit.SetState(smsStateUnsent);
    submit.SetKind(smsKindSubmit);
    submit.SetSCA("+420603052000");
    submit.SetPhone("+420777123456");
    submit.SetText(PartText());
    submit.SetHeaderElements({{0x00, std::string("\x2A\x02\x01", 3)}});
    std::string pdu;
    const double buildMs = bench::BestMs(7, 2000, [&] {
        submit.SetText(PartText());
        submit.preparePDUpart(0);
        pdu = submit.GetPDUText();
        bench::DoNotOptimize(pdu);
    });
    bench::Report("sms_pdu_build_us", buildMs * 1000, "us");

    // The matching DELIVER: the same user data after a DELIVER's head.
    // After the centre, first octet, reference, address, PID, DCS and validity.
    const std::string userData = pdu.substr(42);
    const std::string deliver = "07912460305002004" "00C91247077214365" "0000" "42705121436580" + userData;
    VOrvSMSRecord& received = *list.GetOrCreateRecord("PC", 0);
    received.SetState(smsStateReceived);
    const double parseMs = bench::BestMs(7, 2000, [&] {
        received.SetPDUText(deliver);
        bench::DoNotOptimize(received.Text().size());
    });
    if (received.State() != smsStateReceived || received.Text().size() != 153) {
        std::fprintf(stderr, "the DELIVER did not read\n");
        return 1;
    }
    bench::Report("sms_pdu_parse_us", parseMs * 1000, "us");

    // 255 messages listed.
    FakeClock clock(1000);
    ScopedClock useClock(clock);
    VOrvModem modem;
    modem.SMSs().Options = {};
    auto& handler = *modem.FindHandler<VOrvModemPerif_SMSs>();
    modem.SMSs().Storages.SetCurrent(1, "SM");
    std::vector<std::string> lines;
    for (int i = 1; i <= 255; ++i) {
        lines.push_back("+CMGL: " + std::to_string(i) + ",1,," + std::to_string(deliver.size() / 2 - 8) + "\r\n");
        lines.push_back(deliver + "\r\n");
    }
    double best = 0;
    for (int run = 0; run < 7; ++run) {
        VOrvSMSList fresh;
        modem.SetSMSList(&fresh);
        std::string command = "+CMGL=4";
        handler.CommandDone(clock.Ticks(), command);
        const double start = bench::NowMs();
        for (const auto& line : lines) modem.ReceiveLine(clock.Ticks(), line);
        modem.ReceiveLine(clock.Ticks(), "OK\r\n");
        const double ms = bench::NowMs() - start;
        if (fresh.RecordCount() != 255) {
            std::fprintf(stderr, "%d messages listed, not 255\n", fresh.RecordCount());
            return 1;
        }
        modem.SetSMSList(nullptr);
        if (run == 0 || ms < best) best = ms;
    }
    bench::Report("sms_cmgl_255_ms", best, "ms");
    return 0;
}
