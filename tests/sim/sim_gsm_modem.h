// A scripted GSM modem: command mode as V.250 plays it, a GSM profile in
// 27.007 form, data calls to a simulated device, and the faults a modem
// shows on the line.
//
// Command mode. "AT" (either case) is found after any leading bytes, which
// are ignored ("+++\0\x1bAT\r" answers OK); the command line runs to S3 (CR),
// S5 (backspace) deletes, other control bytes are ignored. With E1 the line
// is echoed from its "A". Blanks outside quotes do not count and case does
// not matter. Basic commands E, H, I, L, M, O, P, Q, T, V, X, Z, &C, &D, &F,
// S<n>=<v> and S<n>? follow each other; extended commands are joined by ";".
// Each line gets one final result; the first error ends the line with ERROR,
// or for an error of the phone with "+CME ERROR: " and a number or a text as
// +CMEE says (syntax errors are always ERROR). Results are verbose in CR LF
// (V1) or numeric with CR (V0), and none with Q1.
//
// GSM profile: +CMEE, +CFUN, +CCLK (the PC's clock with an offset), +CBC,
// +CPIN (READY; SIM PIN until the right code,
// SIM PUK after three wrong ones; "+CME ERROR: 14", SIM busy, for a while
// after power-on), +CSQ (99,99 for a while), +CREG and +CGREG (n 0-2,
// searching, then registered, with unsolicited lines), +CGATT, +COPS (?,
// =0, =1, =2, =3, =?), +CBST, +CHLD=?, +CLCC, +CPAS, +CRC, +CLIP, +CHUP,
// +CGMI, +CGMM, +CGMR, +CGSN (and the +G forms), +CIMI, +CCID; each with its
// test form; +CRSM, +CPBS, +CPBR, +CPBW, +CPBF and +CLCK of the SIM card
// (tests/sim/sim_gsm_card.h); the short messages in PDU mode with their "> "
// prompt (tests/sim/sim_gsm_sms.h). Anything else is ERROR (the vendors'
// ^SMSO, ^SBC and *EBCA among them).
//
// Services: a call to a service code ("D*101#;") or a USSD request
// ("+CUSD=1,"*22#"") is answered OK and, a moment later, "+CUSD: " with the
// network's text; the call meters "+CACM", "+CAMM" and the price "+CPUC"
// (the SIM's EF ACM and EF ACMmax hold the same meters); the clock's alarms
// as 27.007 8.16 has them ("+CALA", "+CALD"), texts with V.250's escapes.
// With an OBEX server ("obex"), "AT*EOBEX" is answered "CONNECT" and the
// link carries OBEX packets (tests/sim/sim_obex_server.h) until the answer to
// a DISCONNECT.
//
// Calls. A data dial (D, DT, DP and dial characters, no ";") is a running
// command: it answers "CONNECT <rate>" after the connect delay, or by fault
// BUSY, NO CARRIER, NO ANSWER, NO DIALTONE, ERROR, "+CME ERROR: <n>" or
// nothing; any character that comes 125 ms or more after the dial's CR
// aborts it (NO CARRIER). A dial ending in ";" is a voice call (OK at once).
// Connected, the bytes reach the device persona in a nested DeviceCore,
// optionally paced at the bearer rate. "+++" counts only with the guard time
// (S12, fiftieths of a second, default 1 s) of silence before and after it;
// it answers OK and leaves the call up (online command state), held back
// from the device until it counts. "ATO" goes back to the data, H, H0 and
// +CHUP end the call (H1 is ERROR). The remote may drop the call after a
// number of bytes reached the device ("NO CARRIER"), and the modem may
// vanish (fall silent for good) after a number of bytes or from a time on.
//
// The log keeps the command lines as received (leading bytes included), the
// results and unsolicited lines, and the data of the call, with times.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sim/device_core.h"
#include "tests/sim/sim_gsm_card.h"
#include "tests/sim/sim_gsm_sms.h"
#include "tests/sim/sim_obex_server.h"

namespace qv::sim {

enum class DialFault { None, Busy, NoCarrier, NoAnswer, NoDialtone, Error, CmeError, Silent };

struct GsmOperator {
    std::string longName;
    std::string shortName;
    std::string numeric;
};

// An alarm of the clock, as "+CALA=" set it: the time as sent ("yy/MM/dd,
// hh:mm:ss", or "hh:mm:ss" with a recurrence), the text (escapes decoded)
// and the weekdays ("1,2,3,4,5", "0" every day, empty: a single alarm).
struct SimAlarm {
    std::string time;
    std::string text;
    std::string recurr;
    bool operator==(const SimAlarm&) const = default;
};

struct GsmModemOptions {
    // Identity. The manufacturer is one the detection of a modem knows as a
    // GSM phone, without any model quirks.
    std::string manufacturer = "NOKIA";
    std::string model = "30";
    std::string revision = "V 5.11";
    std::string imei = "490154203237518";
    std::string imsi = "230019876543210";
    std::string iccid = "8942001234567890123";
    // The identity answers begin with their command's name ("+CGMM: 30"),
    // as some modems write them.
    bool identityPrefixes = false;
    // Extended commands (by name, "+GMM") this modem does not have: ERROR
    // in every form.
    std::vector<std::string> refused;
    // The answers of test forms that differ from this modem's own, by name:
    // {"+CRC", "(0)"} answers "+CRC=?" with "+CRC: (0)".
    std::map<std::string, std::string> testAnswers;

    // Echo (E) at power-on and after "ATZ" or "AT&F".
    bool echo = true;

    // The phone functionality at power-on, and what "+CFUN=?" answers.
    int cfun = 1;
    std::string cfunTest = "(0,1,4),(0-1)";

    // The clock: this far ahead of the PC's wall clock (platform/wall_clock.h),
    // in the time zone given in quarter hours as 27.007 writes it.
    double clockAheadSeconds = 0;
    std::string clockZone = "+04";
    // The battery as "+CBC" tells it: 0 on the battery, 1 with external
    // power, 2 none; the level 0-100.
    int batteryConnection = 0;
    int batteryLevel = 85;

    // The SIM. An empty PIN: READY from the start.
    std::string pin;
    std::string puk = "12345678";
    double simBusyMs = 0;  // "+CME ERROR: 14" to the SIM's commands this long from power-on

    // The network.
    double csqUnknownMs = 0;  // "+CSQ: 99,99" this long from power-on
    int rssi = 20;
    int ber = 0;
    bool network = true;     // false: searching for ever
    double registerMs = 0;   // searching this long after the SIM became ready
    int registeredStat = 1;  // 1 home, 5 roaming
    std::string lac = "00C3";
    std::string cellId = "1A2B";
    // The first is the one the modem registers on by itself.
    std::vector<GsmOperator> operators = {{"QV Net", "QVNET", "23001"}, {"Other Net", "OTHER", "23002"}};

    // Data calls.
    double connectDelayMs = 0;
    int connectRate = 9600;
    DialFault dialFault = DialFault::None;
    int dialCmeError = 30;
    // The carrier wait the modem reports in its register S7, in seconds.
    int carrierWaitS = 50;
    // The device behind the calls, made at the first connect and kept, so
    // that its memory outlives a call; none: the data goes nowhere.
    std::function<std::unique_ptr<Persona>()> device;
    // The memory the device starts with (erased when not given).
    std::optional<Memory> deviceMemory;
    int bearerBaud = 0;          // 0: the data passes at once
    long dropAfterBytes = -1;    // the remote ends the call once this many bytes reached the device
    long vanishAfterBytes = -1;  // the modem falls silent once this many bytes reached the device
    double vanishAtMs = -1;      // ... or this long from power-on

    // The SIM card's files, phonebook storages and facility locks.
    GsmCardOptions card;
    // The short messages.
    GsmSmsOptions sms;

    // The texts the network answers a service code with ("+CUSD: <m>,
    // "<text>",15"); a code not listed is answered "+CUSD: 4".
    std::map<std::string, std::string> ussd = {{"*101#", "Zbyva 75 Kc"}, {"*22#", "Kredit 75 CZK"}};
    int ussdStatus = 0;        // <m>: 0 done, 1 more wanted, 2 ended by the network
    double ussdDelayMs = 300;  // after the OK
    bool ussdSilent = false;   // the network never answers
    // The price per call meter unit, as "+CPUC" reads it.
    std::string currency = "CZK";
    std::string pricePerUnit = "0.50";

    // The alarms: their numbers, the longest text, the alarms set.
    int firstAlarm = 1, lastAlarm = 5;
    int alarmTextLength = 16;
    std::map<int, SimAlarm> alarms;

    // An OBEX server behind "AT*EOBEX".
    bool obex = false;
    // Without one, "AT*EOBEX" is answered ERROR, or this when it is "OK" or
    // "NO CARRIER".
    std::string noObexAnswer = "ERROR";
    ObexServerOptions obexServer;
};

// A phone of the maker that has an OBEX server, with the objects given.
GsmModemOptions ObexPhone(std::map<std::string, std::string> objects, GsmModemOptions options = {});

// A generation-3 device without status frames behind the modem's calls.
GsmModemOptions WithGen3Device(GsmModemOptions options = {});

struct GsmLogEntry {
    enum class Kind { CommandLine, Result, Unsolicited, ToDevice, FromDevice, Pdu, ObexRequest, ObexResponse };
    double ms;
    Kind kind;
    std::string text;
};

class GsmModemPersona : public Persona {
public:
    explicit GsmModemPersona(GsmModemOptions options = {});
    ~GsmModemPersona() override;

    bool RawInput() const override { return true; }
    void OnByte(SimContext& ctx, char byte) override;
    void OnLine(SimContext&, std::string_view) override {}
    double OnTick(SimContext& ctx) override;

    GsmModemOptions& options() { return options_; }
    const std::vector<GsmLogEntry>& Log() const { return log_; }
    // The command lines as received, each ending with its CR.
    std::vector<std::string> CommandLines() const;
    // Whether a data call is up (connected, in data or online command state).
    bool InCall() const { return call_ == Call::Data || call_ == Call::OnlineCommand; }
    bool InDataState() const { return call_ == Call::Data; }
    bool Vanished() const { return vanished_; }
    // The device behind the calls (once a call was made), or nullptr.
    DeviceCore* Device() { return device_.get(); }
    // Bytes that reached the device in the current or last call.
    long BytesToDevice() const { return bytesToDevice_; }
    // The number last dialled.
    const std::string& DialledNumber() const { return number_; }
    // The short messages.
    GsmSms& Sms() { return *sms_; }
    // A message arrives (a status report with StatusReport): told on the
    // next tick as "+CNMI" asks.
    void Incoming(const std::string& Pdu, bool StatusReport = false);
    // Whether a PDU is being entered after the prompt.
    bool EnteringPdu() const { return entry_ == Entry::Pdu; }
    // The link carries OBEX packets.
    bool InObexMode() const { return obexServer_ != nullptr; }

private:
    enum class Call { None, Dialing, Data, OnlineCommand, Voice };
    enum class Sim { Ready, Pin, Puk };
    enum class Entry { Idle, GotA, Line, Pdu };
    struct Outcome;

    void PowerOn(double now);
    void Reset();
    void CommandByte(SimContext& ctx, char c);
    void PduByte(SimContext& ctx, char c);
    void DataByte(SimContext& ctx, char c);
    void ExecuteLine(SimContext& ctx, const std::string& body);
    Outcome Run(SimContext& ctx, const std::string& line, std::string& out);
    Outcome Basic(SimContext& ctx, char letter, int value, bool amp, std::string& out);
    Outcome Extended(SimContext& ctx, const std::string& name, const std::string& suffix, std::string& out);
    Outcome Dial(SimContext& ctx, const std::string& digits, bool voice);
    Outcome Cme(int code) const;
    bool SimBusy(double now) const { return now - powerOn_ < options_.simBusyMs; }
    int RegStat(double now) const;
    bool Registered(double now) const;
    const GsmOperator* CurrentOperator() const;
    void EndCall();
    void StartData(SimContext& ctx);
    void ToDevice(SimContext& ctx, std::string_view bytes);
    void Unsolicited(SimContext& ctx, const std::string& text);
    void Emit(SimContext& ctx, const std::string& bytes);
    void DialResult(SimContext& ctx);
    void ObexByte(SimContext& ctx, char byte);
    // The network's answer to a service code, after the OK.
    void AnswerServiceCode(double now, const std::string& code);
    Outcome Alarm(const std::string& name, int form, const std::vector<std::string>& args, std::string& out);

    std::string Eol() const;
    std::string InfoText(const std::string& text) const;
    std::string ResultText(int code, const std::string& verbose) const;
    // The verbose text of a final result ("OK", "CONNECT 9600").
    std::string ResultName(const Outcome& o) const;
    std::string FinalText(const Outcome& o) const;
    // Logs the final result and replies with Out and it.
    void Final(SimContext& ctx, const Outcome& o, std::string out);
    void AddLog(double ms, GsmLogEntry::Kind kind, std::string text);

    GsmModemOptions options_;
    std::vector<GsmLogEntry> log_;
    double powerOn_ = -1;
    bool vanished_ = false;

    // Settings.
    std::array<int, 256> s_{};
    bool echo_ = true, verbose_ = true, quiet_ = false;
    int x_ = 4, cmee_ = 0, cfun_ = 1, cregN_ = 0, cgregN_ = 0, copsMode_ = 0, copsFormat_ = 0;
    int crc_ = 0, clip_ = 0, cgatt_ = 1, andC_ = 1, andD_ = 2;
    std::array<int, 3> cbst_{7, 0, 1};
    std::size_t operator_ = 0;

    // SIM and registration.
    Sim sim_ = Sim::Ready;
    int pinTries_ = 3;
    double regFrom_ = 0;  // searching since
    int cregShown_ = -1, cgregShown_ = -1;

    // The command line being received.
    Entry entry_ = Entry::Idle;
    std::string line_;  // from "AT", as typed
    std::string raw_;   // every byte since the last line ended

    // The call.
    Call call_ = Call::None;
    std::string number_;
    double dialDue_ = 0;
    double dialIgnoreUntil_ = 0;
    std::unique_ptr<DeviceCore> device_;
    long bytesToDevice_ = 0;
    double lastHostByte_ = 0;
    int pluses_ = 0;
    double lastPlus_ = 0;
    std::string held_;

    std::unique_ptr<GsmCard> card_;
    std::unique_ptr<GsmSms> sms_;
    std::string pdu_;          // entered after the prompt
    std::string laterPrompt_;  // the prompt's second write
    std::vector<std::pair<std::string, bool>> incoming_;

    // USSD answers due, with their times; the OBEX session.
    std::vector<std::pair<double, std::string>> ussdDue_;
    int cusdN_ = 0;
    std::unique_ptr<ObexServer> obexServer_;
    std::map<std::uint8_t, int> obexSeen_;
};

}  // namespace qv::sim
