// The scripted AT modem of the simulator on its own, on a fake time: command
// mode as V.250 plays it, the GSM profile, data calls with their escape, and
// the faults. Every later modem test stands on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/wall_clock.h"
#include "tests/sim/sim_gen34.h"
#include "tests/sim/sim_gsm_modem.h"

namespace qv::sim {
namespace {

using namespace std::string_literals;

// The modem on a line: what is sent reaches it at once, its answers are
// collected as they fall due.
class ModemLine {
public:
    // The persona reference is bound from the core after the core is built. This works only
    // because core_ is declared before modem and members are initialized in declaration order, so
    // swapping the two declarations would bind to an unbuilt core.
    explicit ModemLine(GsmModemOptions options = {})
        : core_(std::make_unique<GsmModemPersona>(std::move(options))),
          modem(static_cast<GsmModemPersona&>(core_.persona())) {
        // One millisecond is run at once so the modem has started and anything it prints on start
        // is already in got before the first Ask.
        Run(1);
    }

    // Time moves in steps of at most 5 ms, and output is collected only at the end of a step: from
    // now 0, Run(12) runs the core at 5, 10 and 12. This is why the log test sees the device's
    // reply at 145 after data sent at 140.
    void Run(double ms) {
        for (const double end = now + ms; now < end;) {
            now = std::min(end, now + 5);
            core_.Run(now);
            // All output due by now is taken and reported as sent at the same moment, so the line
            // never holds bytes back and any pacing is the modem's own.
            const std::string due = core_.DueOutput(now);
            core_.Sent(due.size(), now);
            got += due;
        }
    }
    // What the modem answers to `text` within `ms`.
    std::string Ask(const std::string& text, double ms = 20) {
        // Only the answer to this text is returned; output gathered by an earlier Run is dropped
        // here.
        got.clear();
        // The text arrives whole at the current time, before any time passes, so the modem's
        // delays and guard times are measured from now.
        core_.Receive(text, now);
        Run(ms);
        return got;
    }
    void Send(const std::string& text) { core_.Receive(text, now); }

    // Fake time in milliseconds; it only moves inside Run.
    double now = 0;
    std::string got;

private:
    DeviceCore core_;

public:
    GsmModemPersona& modem;
};

// One command and the exact bytes it must produce within Ask's default 20 ms.
struct Exchange {
    std::string send;
    std::string answer;
};

void Play(ModemLine& line, const std::vector<Exchange>& session) {
    // Both sides go through Printable so control bytes are visible in a failure, and the sent text
    // names the failing exchange; an answer that falls due later than 20 ms after sending counts
    // as missing.
    for (const auto& e : session) EXPECT_EQ(Printable(line.Ask(e.send)), Printable(e.answer)) << Printable(e.send);
}

// Verbose result codes are framed by CR LF on both sides; with V0 the tests expect only the digit
// and a CR.
const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";

TEST(GsmModemSim, CommandModeAsV250PlaysIt) {
    ModemLine line;
    // The s suffix on the second text keeps its NUL byte, where a plain literal would end; the NUL
    // and ESC before the A are neither echoed nor run.
    Play(line, {
                   // Echo from the "A"; leading bytes are ignored.
                   {"AT\r", "AT\r" + kOk},
                   {"+++\0\x1b" "AT\r"s, "AT\r" + kOk},
                   {"xyzAT\r", "AT\r" + kOk},
                   {"ate0\r", "ate0\r" + kOk},
                   {"AT\r", kOk},
                   // Blanks and case do not matter; basic commands follow each other.
                   {"AT S7=45 S0=0 L1 V1 X4 &c1 E0 Q0\r", kOk},
                   {"ATs7?\r", "\r\n045\r\n" + kOk},
                   {"AT S7 = 45\r", kOk},
                   {"ATE0E0\r", kOk},
                   {"ATI\r", "\r\nNOKIA\r\n\r\n30\r\n" + kOk},
                   // Backspace deletes, other control bytes are ignored.
                   {"ATXX\b\b\x01\r", kOk},
                   // H and H0 hang up; V.250 has no H1.
                   {"ATH\r", kOk},
                   {"ATH0\r", kOk},
                   {"ATH1\r", kError},
                   {"ATO\r", "\r\nNO CARRIER\r\n"},
                   {"ATE2\r", kError},
                   {"ATJ\r", kError},
                   // Numeric results end with CR; information text keeps CR LF.
                   {"ATV0\r", "0\r"},
                   {"ATI\r", "NOKIA\r\n30\r\n0\r"},
                   {"ATX9\r", "4\r"},
                   {"AT+CSQ\r", "+CSQ: 20,0\r\n0\r"},
                   // Q1: no result codes at all.
                   {"ATQ1V1\r", ""},
                   {"AT+CGMI\r", "\r\nNOKIA\r\n"},
                   {"ATQ0\r", kOk},
                   {"ATZ\r", kOk},
                   {"AT\r", "AT\r" + kOk},  // Z brought the echo back
               });
}

TEST(GsmModemSim, ExtendedCommandsAndTheFirstErrorOfALine) {
    ModemLine line;
    line.Ask("ATE0\r");
    // Commands of one line run in order and the first failing one ends the line: the results
    // before it stay, the rest is not run, and the final code is that error.
    Play(line, {
                   {"AT+CSQ;+CREG?\r", "\r\n+CSQ: 20,0\r\n\r\n+CREG: 0,1\r\n" + kOk},
                   {"AT+CSQ;+CXXCID;+CREG?\r", "\r\n+CSQ: 20,0\r\n" + kError},
                   {"AT+CSQ=1\r", kError},
                   {"AT+CPIN=\"1234\"\r", kError},  // ERROR while +CMEE is 0
                   {"AT+CMEE=1;+CPIN=\"1234\"\r", "\r\n+CME ERROR: 3\r\n"},
                   {"AT+CMEE=2;+CPIN=\"1234\"\r", "\r\n+CME ERROR: operation not allowed\r\n"},
                   {"AT+CMEE=3\r", kError},  // a syntax error stays ERROR
                   {"AT+CMEE?\r", "\r\n+CMEE: 2\r\n" + kOk},
                   {"AT+CGMI;+GMM;+CGMR;+GSN\r", "\r\nNOKIA\r\n\r\n30\r\n\r\nV 5.11\r\n\r\n490154203237518\r\n" + kOk},
                   {"AT+CIMI;+CCID\r", "\r\n230019876543210\r\n\r\n+CCID: 8942001234567890123\r\n" + kOk},
                   {"AT+CFUN?;+CPAS;+CRC?;+CLIP?\r",
                    "\r\n+CFUN: 1\r\n\r\n+CPAS: 0\r\n\r\n+CRC: 0\r\n\r\n+CLIP: 0,1\r\n" + kOk},
                   {"AT+CRC=1;+CLIP=1;+CRC?\r", "\r\n+CRC: 1\r\n" + kOk},
                   {"AT+CBST?\r", "\r\n+CBST: 7,0,1\r\n" + kOk},
                   {"AT+CBST=71,0,1;+CBST?\r", "\r\n+CBST: 71,0,1\r\n" + kOk},
                   {"AT+CBST=8\r", kError},
                   {"AT+CLCC\r", kOk},
                   {"AT+CHUP\r", kOk},
               });
}

TEST(GsmModemSim, EveryCommandHasItsTestForm) {
    ModemLine line;
    line.Ask("ATE0\r");
    const std::vector<Exchange> tests = {
        {"+CMEE", "+CMEE: (0-2)"},
        {"+CFUN", "+CFUN: (0,1,4),(0-1)"},
        {"+CPIN", ""},
        {"+CSQ", "+CSQ: (0-31,99),(0-7,99)"},
        {"+CREG", "+CREG: (0-2)"},
        {"+CGREG", "+CGREG: (0-2)"},
        {"+CGATT", "+CGATT: (0,1)"},
        {"+COPS", "+COPS: (2,\"QV Net\",\"QVNET\",\"23001\"),(1,\"Other Net\",\"OTHER\",\"23002\"),,(0-4),(0-2)"},
        {"+CBST", "+CBST: (0-7,12,14,65,66,68,70,71,75),(0,1),(0-3)"},
        {"+CHLD", "+CHLD: (0,1,1x,2,2x,3,4)"},
        {"+CLCC", ""},
        {"+CPAS", "+CPAS: (0-5)"},
        {"+CRC", "+CRC: (0,1)"},
        {"+CLIP", "+CLIP: (0,1)"},
        {"+CHUP", ""},
        {"+CGMI", ""}, {"+CGMM", ""}, {"+CGMR", ""}, {"+CGSN", ""},
        {"+GMI", ""}, {"+GMM", ""}, {"+GMR", ""}, {"+GSN", ""},
        {"+CIMI", ""},
        {"+CCID", ""},
        {"+CCLK", ""},
        {"+CBC", "+CBC: (0-3),(0-100)"},
    };
    // An empty expected answer means the test form prints nothing but the final OK.
    for (const auto& t : tests)
        EXPECT_EQ(line.Ask("AT" + t.send + "=?\r"), (t.answer.empty() ? "" : "\r\n" + t.answer + "\r\n") + kOk)
            << t.send;
    // A command the modem lacks gives ERROR even in its test form.
    EXPECT_EQ(line.Ask("AT+CSMS=?\r"), kError);
}

TEST(GsmModemSim, TheSimAsksForItsPin) {
    GsmModemOptions options;
    options.pin = "1234";
    // Until simBusyMs has passed, the SIM answers +CME ERROR 14 to every command that needs it.
    options.simBusyMs = 500;
    ModemLine line(options);
    line.Ask("ATE0;+CMEE=1\r");
    Play(line, {
                   {"AT+CPIN?\r", "\r\n+CME ERROR: 14\r\n"},
                   {"AT+CCID\r", "\r\n+CME ERROR: 14\r\n"},
               });
    // By now 61 ms have passed (1 on start, 20 for ATE0, 20 per exchange), so 500 more leave the
    // busy time behind.
    line.Run(500);
    // With a PIN pending, commands that need the SIM give +CME ERROR 11, registration reads as not
    // registered, and one wrong PIN gives 16 while the right one is still taken afterwards.
    Play(line, {
                   {"AT+CPIN?\r", "\r\n+CPIN: SIM PIN\r\n" + kOk},
                   {"AT+CIMI\r", "\r\n+CME ERROR: 11\r\n"},
                   {"AT+CREG?\r", "\r\n+CREG: 0,0\r\n" + kOk},
                   {"ATD123\r", "\r\n+CME ERROR: 11\r\n"},
                   {"AT+CPIN=\"1111\"\r", "\r\n+CME ERROR: 16\r\n"},
                   {"AT+CPIN=\"1234\"\r", kOk},
                   {"AT+CPIN?;+CIMI\r", "\r\n+CPIN: READY\r\n\r\n230019876543210\r\n" + kOk},
               });
}

TEST(GsmModemSim, TheClockRunsAheadOfThePcsAsItWasSet) {
    FakeWallClock pc(1715953530);  // 2024-05-17 13:45:30 UTC
    ScopedWallClock usePc(pc);
    FakeTimeZone zone(60, TTimeZoneRules{60, 60, {}, {}});
    ScopedTimeZone useZone(zone);
    GsmModemOptions options;
    // The modem clock shows the PC's local time plus this lead: 13:45:30 UTC in a zone 60 minutes
    // ahead is 14:45:30, plus 30 s gives 14:46:00, and the zone is told as +04 in quarter hours.
    options.clockAheadSeconds = 30;
    ModemLine line(options);
    line.Ask("ATE0;+CMEE=1\r");
    // A set time keeps its zone and runs on from the moment it is set; a set without a zone keeps
    // the zone set before; a bad month, a bad zone or a number gives +CME ERROR 3, while the bare
    // command without = is a syntax ERROR.
    Play(line, {
                   {"AT+CCLK?\r", "\r\n+CCLK: \"24/05/17,14:46:00+04\"\r\n" + kOk},
                   {"AT+CCLK=\"24/05/17,14:45:20-08\"\r", kOk},
                   {"AT+CCLK?\r", "\r\n+CCLK: \"24/05/17,14:45:20-08\"\r\n" + kOk},
                   {"AT+CCLK=\"24/05/17,14:45:20\"\r", kOk},
                   {"AT+CCLK=\"24/13/17,14:45:20\"\r", "\r\n+CME ERROR: 3\r\n"},
                   {"AT+CCLK=\"24/05/17,14:45:20+4x\"\r", "\r\n+CME ERROR: 3\r\n"},
                   {"AT+CCLK=1\r", "\r\n+CME ERROR: 3\r\n"},
                   {"AT+CCLK\r", kError},
               });
    // One minute later on the PC the set time has moved one minute too: 14:45:20 becomes 14:46:20,
    // still with -08.
    pc.Set(1715953530 + 60);
    EXPECT_EQ(line.Ask("AT+CCLK?\r"), "\r\n+CCLK: \"24/05/17,14:46:20-08\"\r\n" + kOk);
}

TEST(GsmModemSim, TheBatteryAndTheCommandsAModemDoesNotHave) {
    GsmModemOptions options;
    options.batteryConnection = 1;
    options.batteryLevel = 40;
    // The refused command fails even in its test form, yet its +GMM alias still answers and, with
    // identityPrefixes, carries its name as a prefix; +CBC has no read form.
    options.refused = {"+CGMM"};
    options.identityPrefixes = true;
    options.cfun = 0;
    ModemLine line(options);
    line.Ask("ATE0\r");
    Play(line, {
                   {"AT+CBC\r", "\r\n+CBC: 1,40\r\n" + kOk},
                   {"AT+CBC?\r", kError},
                   {"AT+CGMM=?\r", kError},
                   {"AT+GMM\r", "\r\n+GMM: 30\r\n" + kOk},
                   {"AT+CFUN?\r", "\r\n+CFUN: 0\r\n" + kOk},
                   {"AT^SMSO=?\r", kError},
                   {"AT^SBC?\r", kError},
                   {"AT*EBCA=?\r", kError},
               });
}

TEST(GsmModemSim, ThreeWrongPinsAskForThePuk) {
    GsmModemOptions options;
    options.pin = "1234";
    ModemLine line(options);
    line.Ask("ATE0;+CMEE=1\r");
    // Each wrong PIN goes in its own line; after the third the SIM wants its PUK, a PIN alone is
    // refused with 16, and the PUK with a new PIN unlocks it.
    for (int i = 0; i < 3; ++i) line.Ask("AT+CPIN=\"0000\"\r");
    Play(line, {
                   {"AT+CPIN?\r", "\r\n+CPIN: SIM PUK\r\n" + kOk},
                   {"AT+CPIN=\"1234\"\r", "\r\n+CME ERROR: 16\r\n"},
                   {"AT+CPIN=\"12345678\",\"4321\"\r", kOk},
                   {"AT+CPIN?\r", "\r\n+CPIN: READY\r\n" + kOk},
               });
}

TEST(GsmModemSim, TheNetworkIsSearchedThenFound) {
    GsmModemOptions options;
    // Registration completes 1000 ms after start and the signal reads 99,99 for the first 300 ms;
    // the first exchanges fall within both.
    options.registerMs = 1000;
    options.csqUnknownMs = 300;
    ModemLine line(options);
    // The line is echoed before the E0 in it takes effect.
    Play(line, {
                   {"ATE0;+CREG=2;+CGREG=1\r", "ATE0;+CREG=2;+CGREG=1\r" + kOk},
                   {"AT+CSQ;+CREG?;+CGATT?\r", "\r\n+CSQ: 99,99\r\n\r\n+CREG: 2,2\r\n\r\n+CGATT: 0\r\n" + kOk},
                   {"AT+COPS?\r", "\r\n+COPS: 0\r\n" + kOk},
                   {"ATD123\r", kError},  // no network yet, and +CMEE is 0
               });
    // Cleared so got holds only what the modem tells unasked; now is at 81 ms, so running 1000 ms
    // passes the registration time.
    line.got.clear();
    line.Run(1000);
    // The change is told on its own.
    EXPECT_EQ(line.got, "\r\n+CREG: 1,\"00C3\",\"1A2B\"\r\n\r\n+CGREG: 1\r\n");
    // +COPS=3 sets only the format of later reads; a manual choice of an unknown network fails, as
    // ERROR while +CMEE is 0 and as 30 once it is 1.
    Play(line, {
                   {"AT+CSQ;+CREG?\r", "\r\n+CSQ: 20,0\r\n\r\n+CREG: 2,1,\"00C3\",\"1A2B\"\r\n" + kOk},
                   {"AT+COPS?\r", "\r\n+COPS: 0,0,\"QV Net\"\r\n" + kOk},
                   {"AT+COPS=3,2;+COPS?\r", "\r\n+COPS: 0,2,\"23001\"\r\n" + kOk},
                   {"AT+COPS=1,2,\"23002\";+COPS?\r", "\r\n+COPS: 1,2,\"23002\"\r\n" + kOk},
                   {"AT+COPS=1,0,\"Nowhere\"\r", kError},
                   {"AT+CMEE=1;+COPS=1,0,\"Nowhere\"\r", "\r\n+CME ERROR: 30\r\n"},
                   {"AT+COPS=0;+COPS=3,0;+COPS?\r", "\r\n+COPS: 0,0,\"QV Net\"\r\n" + kOk},
                   {"AT+CGATT?\r", "\r\n+CGATT: 1\r\n" + kOk},
                   // The phone leaves the network, which is told at once.
                   {"AT+CFUN=4;+CREG?;+CSQ\r",
                    "\r\n+CREG: 2,0\r\n\r\n+CSQ: 99,99\r\n" + kOk + "\r\n+CREG: 0\r\n\r\n+CGREG: 0\r\n"},
               });
}

TEST(GsmModemSim, WithoutANetworkTheModemSearchesForEver) {
    GsmModemOptions options;
    options.network = false;
    ModemLine line(options);
    // A minute on, the state is still 2, searching; the echo is still on because no ATE0 came
    // before.
    line.Run(60000);
    EXPECT_EQ(line.Ask("ATE0;+CREG?\r"), "ATE0;+CREG?\r\r\n+CREG: 0,2\r\n" + kOk);
}

// A device behind the call that answers each line it gets.
class EchoDevice : public Persona {
public:
    // Each line the device gets is answered with R: followed by that line.
    void OnLine(SimContext& ctx, std::string_view line) override { ctx.Reply(-1, "R:" + std::string(line)); }
};

GsmModemOptions WithDevice() {
    GsmModemOptions options;
    // The options hold a factory; the modem makes the device behind the call from it.
    options.device = [] { return std::make_unique<EchoDevice>(); };
    return options;
}

TEST(GsmModemSim, ADialEndsWithItsResult) {
    struct Case {
        const char* name;
        DialFault fault;
        std::string x;  // ATX setting
        std::string result;
    };
    // The ATX level decides which results appear: X0 gives CONNECT without a rate, X1 has no BUSY
    // and X3 no NO DIALTONE, both falling back to NO CARRIER.
    const std::vector<Case> cases = {
        {"connected", DialFault::None, "X4", "CONNECT 9600"},
        {"connected, X0", DialFault::None, "X0", "CONNECT"},
        {"busy", DialFault::Busy, "X4", "BUSY"},
        {"busy, no busy detection", DialFault::Busy, "X1", "NO CARRIER"},
        {"no carrier", DialFault::NoCarrier, "X4", "NO CARRIER"},
        {"no answer", DialFault::NoAnswer, "X4", "NO ANSWER"},
        {"no dial tone", DialFault::NoDialtone, "X4", "NO DIALTONE"},
        {"no dial tone, X3", DialFault::NoDialtone, "X3", "NO CARRIER"},
        {"error", DialFault::Error, "X4", "ERROR"},
        {"+CME ERROR", DialFault::CmeError, "X4", "+CME ERROR: 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GsmModemOptions options = WithDevice();
        options.dialFault = c.fault;
        options.connectDelayMs = 3000;
        ModemLine line(options);
        line.Ask("ATE0" + c.x + "+CMEE=1\r");
        // The dial starts at 21 ms (1 on start, 20 for ATE0), so its result falls due at 3021:
        // nothing by 3011, then the result within the next 20 ms.
        EXPECT_EQ(line.Ask("ATDT123\r", 2990), "");
        EXPECT_EQ(line.Ask("", 20), "\r\n" + c.result + "\r\n");
        EXPECT_EQ(line.modem.InCall(), c.fault == DialFault::None);
        // The tone prefix T is not part of the dialled number, and the number is kept after a
        // failed dial too.
        EXPECT_EQ(line.modem.DialledNumber(), "123");
    }
}

TEST(GsmModemSim, AnyCharacterAbortsADial) {
    GsmModemOptions options = WithDevice();
    // A silent dial brings no result by itself, so only an aborting byte ends it.
    options.dialFault = DialFault::Silent;
    ModemLine line(options);
    line.Ask("ATE0\r");
    EXPECT_EQ(line.Ask("ATDP 12,3\r\n", 100), "");  // the LF within 125 ms does not count
    EXPECT_EQ(line.Ask("", 60000), "");
    // This CR comes long after the dial's own CR LF, so it aborts the dial: NO CARRIER follows and
    // no call is left.
    EXPECT_EQ(line.Ask("\r"), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(line.modem.InCall());
    EXPECT_EQ(line.Ask("AT\r"), kOk);  // the aborting byte is no command
}

TEST(GsmModemSim, AVoiceDialAnswersAtOnceAndIsListed) {
    ModemLine line;
    line.Ask("ATE0\r");
    // A dial ending in ; is a voice call: OK at once, listed by +CLCC with type 145 for its +
    // number and +CPAS 4; a second dial while it is up is refused.
    Play(line, {
                   {"ATD+420123;\r", kOk},
                   {"AT+CLCC;+CPAS\r", "\r\n+CLCC: 1,0,0,0,0,\"+420123\",145\r\n\r\n+CPAS: 4\r\n" + kOk},
                   {"ATD1;\r", kError},
                   {"AT+CHUP;+CLCC\r", kOk},
               });
}

TEST(GsmModemSim, ADataCallCarriesTheBytesAndEscapesOnlyWithItsGuardTimes) {
    ModemLine line(WithDevice());
    line.Ask("ATE0\r");
    // ATD without ; makes a data call: after CONNECT the bytes go to the device until an escape.
    EXPECT_EQ(line.Ask("ATD123\r"), "\r\nCONNECT 9600\r\n");
    EXPECT_EQ(line.Ask("hello\r"), "R:hello\r");
    // "+++" 0.5 s after data is data.
    line.Run(500);
    EXPECT_EQ(line.Ask("+++", 1500), "");
    EXPECT_EQ(line.Ask("\r"), "R:+++\r");
    // A byte within the guard time after it makes it data too.
    line.Run(1200);
    // There are 1.2 s of silence before, but x follows within 0.5 s, so +++x is data.
    line.Ask("+++", 500);
    EXPECT_EQ(line.Ask("x\r", 1500), "R:+++x\r");
    // With a second's silence before and after, it escapes and the call stays.
    line.Run(1200);
    // After 1.2 s of silence, +++ and 990 ms of quiet give nothing yet; the OK comes once the full
    // second after it has passed, and the call stays up in command mode.
    EXPECT_EQ(line.Ask("+++", 990), "");
    EXPECT_EQ(line.Ask("", 20), kOk);
    EXPECT_TRUE(line.modem.InCall());
    EXPECT_FALSE(line.modem.InDataState());
    // In command mode during a call, +CLCC lists it and ATO goes back to data.
    Play(line, {
                   {"AT+CLCC\r", "\r\n+CLCC: 1,0,0,1,0,\"123\",129\r\n" + kOk},
                   {"ATO\r", "\r\nCONNECT 9600\r\n"},
                   {"again\r", "R:again\r"},
               });
    // A shorter guard time (S12 in fiftieths of a second).
    line.Run(1100);
    // This escape only brings back command mode; its OK is not checked.
    line.Ask("+++", 1100);
    Play(line, {
                   {"ATS12=10\r", kOk},
                   {"ATO\r", "\r\nCONNECT 9600\r\n"},
               });
    // S12=10 is ten fiftieths, 200 ms of guard, so 250 ms of silence before and after now suffice.
    line.Run(250);
    EXPECT_EQ(line.Ask("+++", 250), kOk);
    // ATH1 is refused in a call too; ATH ends the call, and ATO then has no call to go back to.
    Play(line, {
                   {"ATH1\r", kError},
                   {"ATH\r", kOk},
                   {"AT+CLCC\r", kOk},
                   {"ATO\r", "\r\nNO CARRIER\r\n"},
               });
    // 6 for hello CR, 4 for +++ CR, 5 for +++x CR, 6 for again CR; no successful escape reached
    // the device.
    EXPECT_EQ(line.modem.BytesToDevice(), 21);  // hello, +++ twice, again
}

TEST(GsmModemSim, TheBearerRatePacesTheCall) {
    GsmModemOptions options = WithDevice();
    options.bearerBaud = 9600;
    ModemLine line(options);
    // D1 follows ATE0 in the same line, so the call is made without a second Ask.
    line.Ask("ATE0;D1\r");
    const std::string frame = std::string(99, 'a') + "\r";
    // The frame is 99 bytes and a CR, 100 in all; at 9600 baud about 960 bytes a second get
    // through, so the device does not have the whole line within 100 ms.
    EXPECT_EQ(line.Ask(frame, 100), "");  // 100 bytes take 104 ms to the device
    EXPECT_EQ(line.Ask("", 250), "R:" + frame);
}

TEST(GsmModemSim, TheRemoteDropsTheCallAfterSomeBytes) {
    GsmModemOptions options = WithDevice();
    options.dropAfterBytes = 4;
    ModemLine line(options);
    line.Ask("ATE0;D1\r");
    // Only abcd of the line reaches the device before the remote drops; NO CARRIER ends the call
    // and the modem is back in command mode.
    EXPECT_EQ(line.Ask("abcdefg\r"), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(line.modem.InCall());
    EXPECT_EQ(line.modem.BytesToDevice(), 4);
    EXPECT_EQ(line.Ask("AT\r"), kOk);
    // The device keeps its memory between calls; what it got of the cut
    // call is only a part of a line.
    EXPECT_EQ(line.Ask("ATD1\r"), "\r\nCONNECT 9600\r\n");
    // The device still holds abcd without a line end, so xy CR completes it into one line.
    EXPECT_EQ(line.Ask("xy\r"), "R:abcdxy\r");
}

TEST(GsmModemSim, TheModemVanishes) {
    struct Case {
        const char* name;
        long afterBytes;
        double atMs;
    };
    // Each case sets one trigger and leaves the other at -1.
    for (const Case& c : {Case{"after bytes", 3, -1}, Case{"from a time on", -1, 5000}}) {
        SCOPED_TRACE(c.name);
        GsmModemOptions options = WithDevice();
        options.vanishAfterBytes = c.afterBytes;
        options.vanishAtMs = c.atMs;
        ModemLine line(options);
        line.Ask("ATE0;D1\r");
        // Only the byte case sends data; in both cases the Run that follows takes now past 5000
        // ms.
        if (c.afterBytes > 0) line.Ask("abcdef\r");
        line.Run(5000);
        EXPECT_TRUE(line.modem.Vanished());
        // Once vanished the modem answers nothing, neither a correctly guarded escape nor a
        // command.
        line.Run(1100);
        EXPECT_EQ(line.Ask("+++", 1100), "");
        EXPECT_EQ(line.Ask("AT\r", 1000), "");
    }
}

TEST(GsmModemSim, TheLogKeepsCommandLinesResultsAndDataWithTimes) {
    ModemLine line(WithDevice());
    // With 1 ms on start this puts now at 100, so the first line and its OK are logged at 100 and
    // each later Ask starts 20 ms on.
    line.Run(99);
    line.Ask("+++\0\x1b" "AT\r"s);
    line.Ask("ATE0;D5\r");
    line.Ask("ping\r");
    std::vector<std::string> entries;
    // Kinds are printed as their enum numbers; the device's reply is logged at 145, the end of the
    // first 5 ms step after the data at 140.
    for (const auto& e : line.modem.Log())
        entries.push_back(std::to_string(static_cast<int>(e.ms)) + " " + std::to_string(static_cast<int>(e.kind)) +
                          " " + Printable(e.text));
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "100 0 +++<00><1B>AT<0D>",
                           "100 1 OK",
                           "120 0 ATE0;D5<0D>",
                           "120 1 CONNECT 9600",
                           "140 3 ping<0D>",
                           "145 4 R:ping<0D>",
                       }));
    // Command lines are kept as they were received, leading bytes and CR included.
    EXPECT_EQ(line.modem.CommandLines(), (std::vector<std::string>{"+++\0\x1b" "AT\r"s, "ATE0;D5\r"}));
}

TEST(GsmModemSim, AGenerationThreeDeviceAnswersThroughTheCall) {
    const GsmModemOptions options = WithGen3Device();
    ModemLine line(options);
    line.Ask("ATE0;D1\r");
    // The answer through the call is compared with the frame MakeFrame builds, and the device
    // behind the call exists once the call is up.
    EXPECT_EQ(Printable(line.Ask("\x07\x08\r"s)), Printable(MakeFrame("\x87" "30"s)));
    ASSERT_NE(line.modem.Device(), nullptr);
}

// The SIM card as 27.007 and GSM 11.11 have it: restricted SIM access, the
// phonebook with V.250 string escapes, the facility locks.
TEST(GsmModemSim, TheSimCardsFilesPhonebookAndLocks) {
    // Each access kind runs on a fresh modem; the status words for the same cases differ between
    // the two, so the expected values are picked by uicc.
    for (const auto access : {SimAccess::Gsm, SimAccess::Uicc}) {
        const bool uicc = access == SimAccess::Uicc;
        SCOPED_TRACE(uicc ? "UICC" : "GSM");
        GsmModemOptions options;
        options.card.access = access;
        ModemLine line(options);
        line.Ask("ATE0;+CMEE=2\r");
        const std::string notFound = uicc ? "106,130" : "148,4";
        // A read of 256 bytes is a syntax ERROR, not status words; reading 3 bytes from offset 8
        // of the 10-byte file gives status words and no data.
        Play(line, {
                       {"AT+CRSM=?\r", kOk},
                       {"AT+CRSM=242,28474\r",
                        "\r\n+CRSM: 144,0,\"" +
                            std::string(uicc ? "621982054221001C0A83026F3A8A01058B036F0601800201188800"
                                             : "000001186F3A04001100440102011C") +
                            "\"\r\n" + kOk},
                       {"AT+CRSM=176,12258,0,0,10\r", "\r\n+CRSM: 144,0,\"982400214365870921F3\"\r\n" + kOk},
                       {"AT+CRSM=176,12258,0,8,3\r", "\r\n+CRSM: 103,0\r\n" + kOk},
                       {"AT+CRSM=176,12258,0,0,256\r", kError},
                       {"AT+CRSM=178,28473,0,4,3;+CRSM=178,28473,5,4,3\r",
                        "\r\n+CRSM: 144,0,\"000064\"\r\n\r\n+CRSM: 144,0,\"00003C\"\r\n" + kOk},
                       {"AT+CRSM=178,28473,6,4,3\r", "\r\n+CRSM: " + std::string(uicc ? "106,131" : "148,2") + "\r\n" + kOk},
                       {"AT+CRSM=242,28478\r", "\r\n+CRSM: " + notFound + "\r\n" + kOk},
                       {"AT+CRSM=214,28473,0,0,3,\"000001\"\r",
                        "\r\n+CRSM: " + std::string(uicc ? "105,130" : "152,4") + "\r\n" + kOk},
                   });
    }
    ModemLine line;
    line.Ask("ATE0;+CMEE=2\r");
    // +CPBW takes its text with V.250 escapes, \22 for a quote and \5C for a backslash; +CPBR
    // gives it back escaped the same way, while the card stores the plain bytes.
    Play(line, {
                   {"AT+CPBS=?;+CPBS?\r", "\r\n+CPBS: (\"SM\",\"FD\",\"ON\")\r\n\r\n+CPBS: \"SM\",2,250\r\n" + kOk},
                   {"AT+CPBR=?;+CPBW=?\r", "\r\n+CPBR: (1-250),40,18\r\n\r\n+CPBW: (1-250),40,(129,145),18\r\n" + kOk},
                   {"at+cpbw=3,\"+420123\",,\"a\\22b\\5Cc\\E8;\"\r", kOk},
                   {"AT+CPBR=1,3\r",
                    "\r\n+CPBR: 1,\"420601234567\",145,\"Alice\"\r\n\r\n+CPBR: 2,\"602111222\",129,\"Bob\"\r\n"
                    "\r\n+CPBR: 3,\"+420123\",145,\"a\\22b\\5Cc\\E8;\"\r\n" +
                        kOk},
                   {"AT+CPBF=\"b\"\r", "\r\n+CPBF: 2,\"602111222\",129,\"Bob\"\r\n" + kOk},
                   {"AT+CPBW=2\r", kOk},
                   {"AT+CPBW=7,\"1\",129,\"A text far too long\"\r", "\r\n+CME ERROR: text string too long\r\n"},
                   {"AT+CPBW=251,\"1\"\r", "\r\n+CME ERROR: invalid index\r\n"},
                   {"AT+CPBS=\"FD\";+CPBW=?\r", "\r\n+CME ERROR: operation not allowed\r\n"},
                   {"AT+CPBW=1,\"113\"\r", "\r\n+CME ERROR: operation not allowed\r\n"},
                   {"AT+CPBS=\"XX\"\r", "\r\n+CME ERROR: operation not supported\r\n"},
                   {"AT+CLCK=\"SC\",2;+CLCK=\"AO\",2\r", "\r\n+CLCK: 1\r\n\r\n+CLCK: 0\r\n" + kOk},
                   {"AT+CLCK=\"SC\",0,\"0000\"\r", "\r\n+CME ERROR: incorrect password\r\n"},
                   {"AT+CLCK=\"SC\",0,\"1234\";+CLCK=\"SC\",2\r", "\r\n+CLCK: 0\r\n" + kOk},
               });
    // The card's state lives in the modem's options; book 0 is SM, the first in the +CPBS list.
    // +CPBW with only an index removed entry 2, and FD stays selected even though writing to it is
    // refused.
    const auto& sm = line.modem.options().card.phonebooks[0];
    EXPECT_EQ(sm.entries.count(2), 0u);
    EXPECT_EQ(sm.entries.at(3), (SimPhonebookEntry{"+420123", 145, "a\"b\\c\xE8;"}));
    EXPECT_EQ(line.modem.options().card.selected, "FD");

    // The faults: a busy SIM, then no answer at all.
    GsmModemOptions faulty;
    // Each fault hits its command once here: the first +CPBR gets SIM BUSY and the second its
    // entry, and the first +CRSM gets no answer at all, after which the modem still takes
    // commands.
    faulty.card.faults = {{"+CPBR", CardFault::Kind::SimBusy, 1, {}}, {"+CRSM", CardFault::Kind::Silent, 1, {}}};
    ModemLine busy(faulty);
    busy.Ask("ATE0\r");
    Play(busy, {
                   {"AT+CPBR=1\r", "\r\n+CME ERROR: SIM BUSY\r\n"},
                   {"AT+CPBR=1\r", "\r\n+CPBR: 1,\"420601234567\",145,\"Alice\"\r\n" + kOk},
                   {"AT+CRSM=242,12258\r", ""},
                   {"AT\r", kOk},
               });
}

}  // namespace
}  // namespace qv::sim
