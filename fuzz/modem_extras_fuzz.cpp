// The credit and the alarms of the GSM component fed what a phone and a
// network may answer: "+CUSD: ", "+CACM: ", "+CAMM: ", "+CPUC: ", "+CALA: "
// and "+CALD: " lines and final results in every state of the handlers,
// typed commands, and any wish of a user, with the simulator's phone on one
// of the operators or none. No answer or wish brings anything into an alarm
// command but its 27.007 form with an escaped text, and the credit's hold is
// placed exactly while a credit request runs.
//
// The input: one byte of set-up (bits 0-1: the phone is on "23001",
// "23002", "23003" or has no phone; bit 2: the phone refuses "+CRSM"; bit 3:
// the network never answers a service code), then actions, each an opcode
// byte (mod 8) and its operands:
//   0 text     the line "+CUSD: " text        4 t      t x 100 ms of ticks
//   1 k text   the line "+CACM: ", "+CAMM: ", 5 n w text  wish for alarm n%8:
//              "+CPUC: ", "+CALA: " or "+CALD: "       time (w%4 0, days ahead
//              (k%5) and text                          from the text's first
//   2 r        a final result (OK, ERROR,              byte, -10000 or 0), text
//              +CME ERROR: 4, CONNECT)                 (1) or days (2, 3)
//   3 k        a typed command (dictionary k)  6       the credit wanted
//                                              7 x     restart, Activity
#include <cstdio>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "modem/gsm_modem.h"
#include "platform/wall_clock.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/sim_gsm_modem.h"

namespace {

constexpr std::string_view kTyped[] = {
    "AT+CALA?", "AT+CALA=?", "AT+CALD=?", "AT+CALD=3", "AT+CALA=\"24/05/20,08:00:00\",2,,\"x\"",
    "AT+CUSD=1,\"*22#\"", "ATD*101#;", "AT+CACM?;+CAMM?", "AT+CPUC?", "AT+CUSD=?", "AT+CACM=?", "AT+CUSD=2",
};
constexpr std::string_view kResults[] = {"OK\r\n", "ERROR\r\n", "+CME ERROR: 4\r\n", "CONNECT\r\n"};
constexpr std::string_view kPrefixes[] = {"+CACM: ", "+CAMM: ", "+CPUC: ", "+CALA: ", "+CALD: "};

// The alarm commands the handler builds: 27.007's order, quoted times and an
// escaped text of printable ASCII.
void CheckAlarmCommand(std::string_view command) {
    static const std::regex kForms(
        R"re(\+CALA=\?|\+CALA\?|\+CALD=\d+|\+CALA="\d\d/\d\d/\d\d,\d\d:\d\d:\d\d",\d+(,,"([ !#-\[\]-~]|\\[0-9A-F]{2})*"|,,,"[1-7](,[1-7])*")?)re");
    const bool fits = std::regex_match(std::string(command), kForms);
    if (!fits) std::fprintf(stderr, "alarm command: %.*s\n", static_cast<int>(command.size()), command.data());
    QV_FUZZ_CHECK(fits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    qv::test::ModemRig<qv::VOrvModem> rig;
    const std::uint8_t setup = in.Byte();
    static constexpr const char* kOperators[] = {"23001", "23002", "23003"};
    if ((setup & 3) != 3) {
        qv::sim::GsmModemOptions o;
        o.operators = {{"Net", "NET", kOperators[setup & 3]}};
        if (setup & 4) o.refused = {"+CRSM"};
        o.ussdSilent = (setup & 8) != 0;
        o.alarms = {{1, {"24/05/20,08:00:00", "A", ""}}, {2, {"07:30:00", "", "1,2"}}};
        rig.Attach(std::make_unique<qv::sim::GsmModemPersona>(o));
    }
    auto& modem = *rig.modem;
    auto& net = *modem.FindHandler<qv::VOrvModemPerif_Network>();

    bool typing = false;
    const auto forward = rig.link.onSend;
    rig.link.onSend = [&, forward](std::string_view bytes) {
        if (!typing && bytes.size() > 3 && bytes.substr(0, 2) == "AT" && bytes.back() == '\r') {
            // Each command of the line; the alarm commands go alone or after
            // ";", and hold no ";" of their own outside quotes.
            std::string command;
            bool quoted = false;
            const std::string body = std::string(bytes.substr(2, bytes.size() - 3)) + ";";
            for (const char c : body) {
                if (c == '"') quoted = !quoted;
                if (c != ';' || quoted) {
                    command += c;
                    continue;
                }
                if (command.rfind("+CAL", 0) == 0) CheckAlarmCommand(command);
                command.clear();
            }
        }
        if (forward) forward(bytes);
    };
    modem.SetActivity(qv::VOrvDECTModemActivity_Active);
    modem.Restart();

    auto& record = modem.Operation();
    while (!in.Empty()) {
        switch (in.Byte() % 8) {
        case 0:
            rig.Deliver("+CUSD: " + std::string(in.Piece()) + "\r\n");
            break;
        case 1: {
            const std::string_view prefix = kPrefixes[in.Byte() % 5];
            rig.Deliver(std::string(prefix) + std::string(in.Piece()) + "\r\n");
            break;
        }
        case 2:
            rig.Deliver(kResults[in.Byte() % 4]);
            break;
        case 3:
            typing = true;
            modem.SendRawLine(rig.Now(), kTyped[in.Byte() % std::size(kTyped)]);
            typing = false;
            break;
        case 4:
            rig.Run(100u * in.Byte());
            break;
        case 5: {
            auto& alarm = record.AlarmAt(in.Byte() % 8);
            const std::uint8_t what = in.Byte();
            const std::string text(in.Piece());
            switch (what % 4) {
            case 0:
                alarm.WantedTime = text.empty() ? 0
                                   : text[0] == 'x' ? qv::kAlarmNone
                                                    : qv::LocalNow() + static_cast<unsigned char>(text[0]) / 16.0;
                break;
            case 1: alarm.WantedText = text; break;
            default: alarm.SetWantedDaysOfWeek(text); break;
            }
            break;
        }
        case 6:
            modem.Network().CreditWanted = in.Bool();
            break;
        default:
            if (in.Bool())
                modem.Restart();
            else
                modem.SetActivity(static_cast<qv::VOrvDECTModemActivity>(in.Byte() % 3));
            break;
        }
        const bool held = modem.HoldReasons().find('C') != std::string::npos;
        QV_FUZZ_CHECK(held == !net.RunningCredit().empty());
        for (const auto& alarm : record.Alarms()) {
            if (!alarm) continue;
            QV_FUZZ_CHECK(alarm->Kind() <= 2);
            for (const auto day : alarm->Days()) QV_FUZZ_CHECK(day <= 2);
        }
        QV_FUZZ_CHECK(record.Alarms().size() <= static_cast<std::size_t>(qv::kLargestAlarmNumber) + 1);
    }
    return 0;
}
