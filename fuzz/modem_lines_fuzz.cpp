// The GSM modem component on its rig fed received bytes, ticks, queued
// commands, mode changes and raw lines in any order, with or without the
// simulator's modem answering, its handlers (presence, data mode, SIM PIN,
// network, identity, operation, calls) and its dial tracker working beside
// two scripted ones. Every command line
// sent begins with "AT", has no CR before its end, and is longer than "AT",
// the limit and the CR only when it holds one command; no code of a
// "+CPIN=" command is ever shown in the reported text traffic.
//
// The input: one byte of set-up (bit 0: the simulated modem answers; bit 1:
// the second handler handles its errors; bit 2: the first handler hands on
// "+" lines that are not its command's; bit 3: the SIM wants the PIN 1234,
// which the component knows), then actions, each an opcode byte (mod 8) and
// its operands:
//   0 n bytes   received bytes          4 a    Activity (mod 3)
//   1 t         t x 10 ms of ticks      5 b    Bypass (bit 0)
//   2 n k...    n%4+1 commands queued   6 r    a raw line (mod 4)
//   3 m         DataMode -100/0/1/2/3   7 x    restart, limit, end command
// A command k is entry k%64 of the dictionary below, flags first and last
// in bits 6 and 7; past the dictionary its text follows up to a 0 byte.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "modem/gsm_modem.h"
#include "modem/line_cut.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/sim_gsm_modem.h"

namespace {

constexpr std::array<std::string_view, 12> kCommands = {
    "+CSQ", "+CREG?", "E0", "H", "D123;", "+CPIN=\"1234\"", "+COPS?", "+CLCC", "S0?", "+CGATT?", "O", "+CBST=71,0,1",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    qv::test::ModemRig<qv::VOrvModem> rig;
    const std::uint8_t setup = in.Byte();
    if (setup & 1) {
        qv::sim::GsmModemOptions options;
        if (setup & 8) options.pin = "1234";
        rig.Attach(std::make_unique<qv::sim::GsmModemPersona>(options));
    }
    if (setup & 8) rig.modem->CommandCPIN().SetPIN("1234");
    auto& a = rig.AddHandler("a");
    auto& b = rig.AddHandler("b");
    a.owns = {"+CSQ", "+CREG?", "E0", "S0?"};
    b.owns = {"+CPIN=\"1234\"", "D123;", "H", "+COPS?", "+CLCC"};
    b.handlesErrors = (setup & 2) != 0;
    if (setup & 4) {
        a.onLine = [](qv::test::RecordingHandler& self, const std::string& line, bool& advance, bool&) {
            if (!self.current.empty() && line.size() > 1 && line[0] == '+' &&
                line.compare(0, 4, self.current, 0, 4) != 0)
                advance = true;
        };
    }

    // What the first handler queues on its next poll.
    struct Planned {
        std::string command;
        bool first, last;
    };
    std::vector<Planned> plan;
    int accepted = 0;
    int limit = 0;
    std::string alone;  // the first handler's one command of this poll
    a.onPollActive = [&](qv::test::RecordingHandler& self, std::uint32_t) {
        limit = self.Engine().Options().CurrentLineLimit;
        accepted = 0;
        for (const auto& p : plan) {
            if (!self.AddCommand(p.command, p.first, p.last)) continue;
            if (++accepted == 1) alone = p.command;
        }
        plan.clear();
    };
    const auto forward = rig.link.onSend;
    rig.link.onSend = [&, forward](std::string_view bytes) {
        const bool fromPoll = accepted > 0;
        if (fromPoll) {
            // The line the builder made of what was accepted in this poll.
            QV_FUZZ_CHECK(bytes.size() > 3 && bytes.substr(0, 2) == "AT");
        }
        if (bytes.size() >= 3 && bytes.substr(0, 2) == "AT" && bytes.back() == '\r') {
            QV_FUZZ_CHECK(bytes.find('\r') == bytes.size() - 1);
            // Over the limit only alone: the first handler's command, or one
            // of the GSM handlers' (which hold no separator).
            const std::string_view text = bytes.substr(2, bytes.size() - 3);
            std::string rest(text);
            qv::CutFirstCommand(rest);
            qv::CutCommandSeparators(rest);
            QV_FUZZ_CHECK(static_cast<int>(text.size()) < limit || (accepted == 1 && text == alone) ||
                          (!fromPoll && rest.empty()));
        }
        accepted = 0;
        if (forward) forward(bytes);
    };

    auto& modem = *rig.modem;
    while (!in.Empty()) {
        switch (in.Byte() % 8) {
        case 0:
            rig.Deliver(in.Take(in.Byte()));
            break;
        case 1:
            rig.Run(10u * in.Byte());
            break;
        case 2: {
            const int n = in.Byte() % 4 + 1;
            for (int i = 0; i < n; ++i) {
                const std::uint8_t k = in.Byte();
                const std::size_t entry = k & 0x3F;
                const std::string text(entry < kCommands.size() ? kCommands[entry] : in.Piece());
                plan.push_back({text, (k & 0x40) != 0, (k & 0x80) != 0});
            }
            break;
        }
        case 3: {
            static constexpr std::int32_t kModes[] = {-100, 0, 1, 2, 3};
            modem.DataMode().SetValue(kModes[in.Byte() % 5]);
            break;
        }
        case 4:
            modem.SetActivity(static_cast<qv::VOrvDECTModemActivity>(in.Byte() % 3));
            break;
        case 5:
            modem.DataMode().SetBypass(in.Bool());
            break;
        case 6:
            switch (in.Byte() % 4) {
            case 0: modem.SendRawLine(rig.Now(), "AT"); break;
            case 1: modem.SendRaw(rig.Now(), "+++"); break;
            case 2: modem.SendRaw(rig.Now(), std::string("\0\x1B", 2)); break;
            default: modem.SendRawLine(rig.Now(), "ATO"); break;
            }
            break;
        default:
            switch (in.Byte() % 3) {
            case 0: modem.Restart(); break;
            case 1: modem.Options().CurrentLineLimit = in.Byte() % 64; break;
            default: modem.EndCurrentCommand(); break;
            }
            break;
        }
    }
    // The codes stay masked in every shown copy of the text traffic: each
    // direction's text, as far as no data comes between, holds no "+CPIN="
    // with the code.
    std::string shown[2];
    auto check = [](const std::string& text) { QV_FUZZ_CHECK(text.find("+CPIN=\"1234\"") == std::string::npos); };
    for (const auto& t : rig.transfers) {
        const int dir = t.type == qv::votltSentText || t.type == qv::votltSentData ? 1 : 0;
        if (t.type == qv::votltReceivedData || t.type == qv::votltSentData) {
            check(shown[dir]);
            shown[dir].clear();
            continue;
        }
        for (const char c : t.data) shown[dir].push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    for (const auto& text : shown) check(text);
    return 0;
}
