// The GSM handlers of the component in long sessions, fed what a phone and a
// network may answer: the answer lines of calls ("+CLCC: ", "RING",
// "+CLIP: ", ...), network and operators ("+CREG: ", "+COPS: ", "+CSQ: ",
// "+CBST: "), identity (plain lines and "+CGMI: " forms), clock and battery
// ("+CCLK: ", "+CBC: ", "^SBC: "), locks ("+CLCK: ") and the dial results the
// dial tracker reads, in any state of the handlers, with or without the
// simulator's modem answering beside them; typed commands, and any wish of a
// user: calls dialled, answered and hung up, operators, bearer, clock,
// functionality and error reports. Every command line the component builds
// begins with "AT", ends with its one CR, holds only printable characters
// and closes every quoted string it opens; a dial holds only dial characters;
// every call is in a state, of a type and finished for a reason there is,
// and the signal is a level 27.007 has.
//
// The input: one byte of set-up (bit 0: the simulator's modem answers;
// bits 1-3: its dial fault; bit 4: it finds no network; bit 5: its identity
// answers carry their names; bit 6: echo off), then actions, each an opcode
// byte (mod 9) and its operands:
//   0 k text    the line answer k (dictionary below) with the text
//   1 text      the text as a line of its own
//   2 r         a final result (r mod 8)
//   3 t         t x 100 ms pass (150 s at most an input)
//   4 w text    a call: dial the text as data (w%4 0) or voice (1), hang
//               up call w/4 (2), answer the calls that come in (3)
//   5 w v       a network wish (w%6): COPS mode, COPS format, CREG mode,
//               bearer speed, the operator list, operator v chosen
//   6 w v       a wish of the operation (w%5): clock offset, functionality,
//               error reports, identity read again, credit
//   7 k         a typed command (dictionary k)
//   8 x         DataMode -100/0/1, Bypass, Activity, restart
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "modem/call_types.h"
#include "modem/gsm_modem.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/sim_gsm_modem.h"

namespace {

constexpr std::uint32_t kStepMs = 50;
constexpr std::uint32_t kSessionMs = 150000;

constexpr std::string_view kAnswers[] = {
    "+CLCC: ",  "RING",      "+CRING: ", "+CLIP: ",   "+CHLD: ",   "+CPAS: ",   "+CRC: ",       "*ECAV: ",
    "*ECAM: ",  "+CREG: ",   "+CGREG: ", "+COPS: ",   "+CSQ: ",    "+CBST: ",   "+CGATT: ",     "+CGMI: ",
    "+CGMM: ",  "+CGMR: ",   "+CGSN: ",  "+CCID: ",   "+CXXCID: ", "+CCLK: ",   "+CBC: ",       "^SBC: ",
    "*EBCA: ",  "+CFUN: ",   "+CMEE: ",  "+CLCK: ",   "+CPIN: ",   "CONNECT",   "NO CARRIER",   "BUSY",
    "NO ANSWER", "NO DIALTONE", "+CME ERROR: ",
};
constexpr std::string_view kResults[] = {
    "OK\r\n", "ERROR\r\n", "+CME ERROR: 3\r\n", "+CME ERROR: SIM BUSY\r\n", "NO CARRIER\r\n", "CONNECT 9600\r\n",
    "BUSY\r\n", "NO ANSWER\r\n",
};
constexpr std::string_view kTyped[] = {
    "ATD123;", "ATD123", "ATA", "ATH", "AT+CLCC", "AT+COPS=?", "AT+COPS?", "AT+CLCK=\"SC\",2",
    "AT+CLCK=\"FD\",1,\"1234\"", "AT+CCLK?", "AT+CBC", "AT+CGSN", "AT+CFUN=1", "ATO", "AT+CREG?", "AT+CHLD=?",
};

// A line the component built: printable, its quoted strings closed, a dial
// of dial characters only.
void CheckLine(std::string_view bytes) {
    QV_FUZZ_CHECK(bytes.size() >= 3 && bytes.substr(0, 2) == "AT" && bytes.back() == '\r');
    const std::string_view body = bytes.substr(2, bytes.size() - 3);
    bool quoted = false;
    for (const char c : body) {
        const auto u = static_cast<unsigned char>(c);
        QV_FUZZ_CHECK(u >= 0x20 && u <= 0x7E);
        if (c == '"') quoted = !quoted;
    }
    QV_FUZZ_CHECK(!quoted);
    if (!body.empty() && (body[0] == 'D' || body[0] == 'd')) {
        std::string_view number = body.substr(1);
        if (!number.empty() && number.back() == ';') number.remove_suffix(1);
        QV_FUZZ_CHECK(qv::IsDialString(number));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::fuzz::TInput in(data, size);
    qv::test::ModemRig<qv::VOrvModem> rig;
    const std::uint8_t setup = in.Byte();
    if (setup & 1) {
        qv::sim::GsmModemOptions o;
        o.dialFault = static_cast<qv::sim::DialFault>((setup >> 1 & 7) % 8);
        o.network = (setup & 16) == 0;
        o.identityPrefixes = (setup & 32) != 0;
        o.echo = (setup & 64) == 0;
        rig.Attach(std::make_unique<qv::sim::GsmModemPersona>(o));
    }
    auto& modem = *rig.modem;
    bool typing = false;
    const auto forward = rig.link.onSend;
    rig.link.onSend = [&, forward](std::string_view bytes) {
        // The component's own command lines; raw data and PDUs go by.
        if (!typing && bytes.size() >= 3 && bytes.substr(0, 2) == "AT" && bytes.back() == '\r') CheckLine(bytes);
        if (forward) forward(bytes);
    };
    modem.SetActivity(qv::VOrvDECTModemActivity_Active);
    modem.Restart();

    // Time passes in steps of 50 ms (a timer as coarse as a desktop's), at
    // most two and a half minutes of it an input.
    std::uint32_t passed = 0;
    auto pass = [&](std::uint32_t ms) {
        for (std::uint32_t t = 0; t < ms && passed < kSessionMs; t += kStepMs, passed += kStepMs) rig.Tick(kStepMs);
    };
    auto& calls = modem.Calls();
    auto& net = modem.Network();
    auto& operation = modem.Operation();
    while (!in.Empty()) {
        switch (in.Byte() % 9) {
        case 0: {
            const std::string_view answer = kAnswers[in.Byte() % std::size(kAnswers)];
            rig.Deliver(std::string(answer) + std::string(in.Piece()) + "\r\n");
            break;
        }
        case 1:
            rig.Deliver(std::string(in.Piece()) + "\r\n");
            break;
        case 2:
            rig.Deliver(kResults[in.Byte() % std::size(kResults)]);
            break;
        case 3:
            pass(100u * in.Byte());
            break;
        case 4: {
            const std::uint8_t w = in.Byte();
            const std::string text(in.Piece());
            switch (w % 4) {
            case 0:
            case 1: {
                qv::VOrvModemPerifRecord_Call& call = *calls.Add();
                call.WantedPhone = text;
                call.WantedCallType = w % 4 == 0 ? qv::vsmctData : qv::vsmctVoice;
                call.Dial();
                break;
            }
            case 2:
                if (calls.Count() > 0) calls.GetItem(w / 4 % calls.Count())->Hangup();
                break;
            default:
                for (int i = 0; i < calls.Count(); ++i)
                    if (calls.GetItem(i)->Incoming) calls.GetItem(i)->Dial();
                break;
            }
            break;
        }
        case 5: {
            const std::uint8_t w = in.Byte();
            const std::uint8_t v = in.Byte();
            switch (w % 6) {
            case 0: net.WantedCOPSMode = static_cast<qv::VOrvModemPerifNetwork_COPSMode>(v % 6); break;
            case 1: net.WantedCOPSFormat = static_cast<qv::VOrvModemPerifNetwork_COPSFormat>(v % 4); break;
            case 2: net.WantedCREGSolic = static_cast<qv::VOrvModemPerifNetwork_CREGSolic>(v % 5); break;
            case 3: net.SetWantedCBSTspeed(v == 255 ? -1 : v); break;
            case 4: net.ListWanted = true; break;
            default:
                net.SetWantedOperator(net.Operators().empty() ? nullptr
                                                              : net.Operators()[v % net.Operators().size()].get());
                break;
            }
            break;
        }
        case 6: {
            const std::uint8_t w = in.Byte();
            const std::uint8_t v = in.Byte();
            switch (w % 5) {
            case 0: operation.WantedCCLKofs = v == 0 ? qv::kKeepModemClock : (v - 128) / 24.0; break;
            case 1: operation.SetWantedCFUNState(static_cast<qv::VOrvModemPerifOperation_CFUNState>(v % 4)); break;
            case 2: operation.SetWantedCMEEValue(static_cast<qv::VOrvModemPerifOperation_CMEEValue>(v % 5)); break;
            case 3:
                if (v % 3 == 0) modem.Identity().SetRereadIMEI(true);
                if (v % 3 == 1) modem.Identity().SetRereadIMSI(true);
                if (v % 3 == 2) modem.Identity().SetRereadICCID(true);
                break;
            default: net.CreditWanted = true; break;
            }
            break;
        }
        case 7:
            typing = true;
            modem.SendRawLine(rig.Now(), std::string(kTyped[in.Byte() % std::size(kTyped)]));
            typing = false;
            break;
        default: {
            const std::uint8_t x = in.Byte();
            switch (x % 4) {
            case 0: {
                static constexpr std::int32_t kModes[] = {-100, 0, 1};
                modem.DataMode().SetValue(kModes[x / 4 % 3]);
                break;
            }
            case 1: modem.DataMode().SetBypass((x & 4) != 0); break;
            case 2: modem.SetActivity(static_cast<qv::VOrvDECTModemActivity>(x / 4 % 3)); break;
            default: modem.Restart(); break;
            }
            break;
        }
        }
        for (int i = 0; i < calls.Count(); ++i) {
            const qv::VOrvModemPerifRecord_Call& call = *calls.GetItem(i);
            QV_FUZZ_CHECK(call.State() <= qv::vsmcsBusy);
            QV_FUZZ_CHECK(call.FinishReason() <= qv::vsmcfNOCARRIER);
            QV_FUZZ_CHECK(call.CallType() <= qv::vsmctFax);
        }
        QV_FUZZ_CHECK((net.Signal() >= 0 && net.Signal() <= 31) || net.Signal() == 99);
    }
    // The session goes on a while after the input.
    passed = 0;
    pass(10000);
    return 0;
}
