/*
 * Simulates a GSM modem on a serial line. OnByte runs each host byte through one of three paths:
 * command entry (waiting for A and T, then collecting a line until S3), PDU entry, or a data call
 * in which bytes go to an optional device core and a three-plus escape is detected. A finished
 * line is parsed by Run into basic, S-register, dial and extended commands; SMS commands go to
 * GsmSms and SIM, phonebook and lock commands to GsmCard. Final then formats the result according
 * to V, Q, X and +CMEE. OnTick handles timed events (dial results, escape guard times, USSD
 * answers, device output, delayed prompts, incoming SMS, registration reports) and returns the
 * time of the next one.
 */
#include "tests/sim/sim_gsm_modem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/wall_clock.h"
#include "tests/sim/sim_gen34.h"

namespace qv::sim {

namespace {

// Stands for "never due": a silent dial sets it, and OnTick returns -1 when nothing is due sooner.
constexpr double kNever = std::numeric_limits<double>::infinity();
// Also caps a PDU being typed at about twice this many hex characters.
constexpr std::size_t kMaxCommandLine = 1024;
// raw_ keeps only the last 4096 typed bytes, so a very long line is logged by its tail.
constexpr std::size_t kMaxRawLog = 4096;
// Characters this soon after the dial's CR do not abort it (a LF after the CR).
constexpr double kAbortIgnoreMs = 125;

// Numeric result codes.
enum : int { kCodeOk = 0, kCodeConnect = 1, kCodeNoCarrier = 3, kCodeError = 4, kCodeNoDialtone = 6, kCodeBusy = 7,
             kCodeNoAnswer = 8 };

// ASCII only; any other byte passes unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The command line as the modem reads it: blanks outside quotes do not count
// and case does not matter outside quotes.
std::string Normalise(std::string_view body) {
    // Example: the body `+cpbw= 1,"Al ice"` becomes `+CPBW=1,"Al ice"`; inside quotes both case
    // and blanks are kept.
    std::string s;
    bool quoted = false;
    for (const char c : body) {
        if (c == '"') quoted = !quoted;
        if (!quoted && c == ' ') continue;
        s.push_back(quoted ? c : Upper(c));
    }
    return s;
}

// The parameters of a set command, split at commas outside quotes, the
// quotes removed.
std::vector<std::string> SplitArgs(std::string_view args) {
    // Unlike GsmCard::Arguments, escapes are not decoded, and a quote anywhere only toggles the
    // state. Empty input still gives one empty argument, so handlers may read args[0]; `"a,b",3`
    // gives "a,b" and "3".
    std::vector<std::string> out(1);
    bool quoted = false;
    for (const char c : args) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

// A plain decimal number of at most six digits.
bool ToInt(const std::string& s, int& value) {
    // The six-digit limit keeps the value at or below 999999, so std::stoi cannot overflow; the
    // output is written only on success.
    if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), IsDigitByte)) return false;
    value = std::stoi(s);
    return true;
}

// 27.007 9.2 texts of the codes the modem gives.
std::string CmeText(int code) {
    // Used only when +CMEE is 2; any code not listed is answered "unknown".
    switch (code) {
    case 0: return "phone failure";
    case 3: return "operation not allowed";
    case 4: return "operation not supported";
    case 10: return "SIM not inserted";
    case 11: return "SIM PIN required";
    case 12: return "SIM PUK required";
    case 13: return "SIM failure";
    case 14: return "SIM busy";
    case 15: return "SIM wrong";
    case 16: return "incorrect password";
    case 21: return "invalid index";
    case 24: return "text string too long";
    case 26: return "dial string too long";
    case 30: return "no network service";
    case 31: return "network timeout";
    case 32: return "network not allowed - emergency calls only";
    default: return "unknown";
    }
}

// An S-register read is always three digits: S3 = 13 reads "013".
std::string ThreeDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", v);
    return buf;
}

// An alarm time of "+CALA=": "yy/MM/dd,hh:mm:ss", or with a recurrence
// also "hh:mm:ss"; a zone of a sign and two digits may follow.
bool AlarmTimeFits(const std::string& time, bool recurring) {
    // f[3] to f[5] also receive the time in the short form, so the shared range check below covers
    // both layouts.
    int f[6] = {};
    int used = 0;
    std::string zone;
    // %2d takes one or two digits, so "7:30:00" passes as well as "07:30:00"; the year is not
    // range-checked.
    if (std::sscanf(time.c_str(), "%2d/%2d/%2d,%2d:%2d:%2d%n", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &used) == 6) {
        if (f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31) return false;
        zone = time.substr(static_cast<std::size_t>(used));
    } else if (recurring &&
               std::sscanf(time.c_str(), "%2d:%2d:%2d%n", &f[3], &f[4], &f[5], &used) == 3) {
        zone = time.substr(static_cast<std::size_t>(used));
    } else {
        return false;
    }
    if (f[3] > 23 || f[4] > 59 || f[5] > 59) return false;
    // Whatever follows the time must be nothing or exactly a sign and two digits, e.g. "-02".
    return zone.empty() || (zone.size() == 3 && (zone[0] == '+' || zone[0] == '-') && IsDigitByte(zone[1]) &&
                            IsDigitByte(zone[2]));
}

// "0", or weekdays 1-7 separated by commas.
bool RecurrenceFits(const std::string& recurr) {
    // Needs an odd length with days 1-7 at the even positions and commas between them: "1,3,5"
    // passes, while "13" and "1,8" fail.
    if (recurr == "0") return true;
    if (recurr.empty() || recurr.size() % 2 == 0) return false;
    for (std::size_t i = 0; i < recurr.size(); ++i)
        if (i % 2 == 0 ? recurr[i] < '1' || recurr[i] > '7' : recurr[i] != ',') return false;
    return true;
}

}  // namespace

// Sets the identity and OBEX serving that *EOBEX needs; the objects become the content of the OBEX
// server.
GsmModemOptions ObexPhone(std::map<std::string, std::string> objects, GsmModemOptions options) {
    options.manufacturer = "ERICSSON";
    options.model = "T68";
    options.obex = true;
    options.obexServer.objects = std::move(objects);
    return options;
}

// The factory runs only on the first successful data call (StartData), so each modem builds at
// most one device.
GsmModemOptions WithGen3Device(GsmModemOptions options) {
    options.device = [] {
        Gen3Options gen3;
        gen3.status_interval_ms = 0;
        return std::make_unique<Gen3Persona>(gen3);
    };
    return options;
}

struct GsmModemPersona::Outcome {
    // SimBusy: "+CME ERROR: SIM BUSY" as some modems word it; Silent: no
    // final result ever.
    // Cms: "+CMS ERROR: <code>"; Prompt: the "> " of a PDU, no result yet.
    // ObexConnect: "CONNECT" alone, whatever X says.
    enum class Kind {
        Ok, Error, Cme, Cms, Pending, Connect, NoCarrier, Busy, NoAnswer, NoDialtone, SimBusy, Silent, Prompt,
        ObexConnect
    } kind = Kind::Ok;
    // The code of a Cme or Cms outcome; other kinds leave it 0.
    int code = 0;
};

// The card gets references to options_.card and options_.pin, so a PIN replaced through +CPIN with
// the PUK becomes the card's SC password at once.
GsmModemPersona::GsmModemPersona(GsmModemOptions options)
    : options_(std::move(options)), card_(std::make_unique<GsmCard>(options_.card, options_.iccid, options_.pin)),
      sms_(std::make_unique<GsmSms>(options_.sms)) {
    Reset();
}

GsmModemPersona::~GsmModemPersona() = default;

// Resets only the V.250 settings (echo, verbose, quiet, X, &C, &D and the S-registers); SIM,
// network, call and +CMEE state are left unchanged.
void GsmModemPersona::Reset() {
    echo_ = options_.echo;
    verbose_ = true;
    quiet_ = false;
    x_ = 4;
    andC_ = 1;
    andD_ = 2;
    s_.fill(0);
    // S2 is the escape character, S3 and S4 the line ends, S5 backspace and S7 the carrier wait.
    // S12 = 50 gives a guard time of 50 * 20 = 1000 ms in DataByte and OnTick.
    s_[2] = '+';
    s_[3] = '\r';
    s_[4] = '\n';
    s_[5] = 8;
    s_[6] = 2;
    s_[7] = options_.carrierWaitS;
    s_[8] = 2;
    s_[10] = 14;
    s_[12] = 50;
}

void GsmModemPersona::PowerOn(double now) {
    // Only the first byte or tick counts, whichever comes first; after it powerOn_ is no longer
    // negative.
    if (powerOn_ >= 0) return;
    powerOn_ = now;
    sim_ = options_.pin.empty() ? Sim::Ready : Sim::Pin;
    cfun_ = options_.cfun;
    // The registration clock starts only when the SIM busy period ends.
    regFrom_ = now + options_.simBusyMs;
}

// Returns the raw bytes typed for each executed line, edits and echo-free text included, not the
// normalised body.
std::vector<std::string> GsmModemPersona::CommandLines() const {
    std::vector<std::string> lines;
    for (const auto& e : log_)
        if (e.kind == GsmLogEntry::Kind::CommandLine) lines.push_back(e.text);
    return lines;
}

void GsmModemPersona::AddLog(double ms, GsmLogEntry::Kind kind, std::string text) {
    const bool data = kind == GsmLogEntry::Kind::ToDevice || kind == GsmLogEntry::Kind::FromDevice;
    // Data bytes of the same direction logged at the same millisecond are merged into one entry,
    // so a burst handed over in one ToDevice call is logged as one text.
    if (data && !log_.empty() && log_.back().kind == kind && log_.back().ms == ms) {
        log_.back().text += text;
        return;
    }
    log_.push_back({ms, kind, std::move(text)});
}

// ------------------------------------------------------------------ output

std::string GsmModemPersona::Eol() const {
    // The line end is S3 then S4, CR LF by default.
    return {static_cast<char>(s_[3]), static_cast<char>(s_[4])};
}

std::string GsmModemPersona::InfoText(const std::string& text) const {
    // In verbose mode each information line gets a leading and a trailing line end; numeric mode
    // gives only the trailing one.
    return verbose_ ? Eol() + text + Eol() : text + Eol();
}

std::string GsmModemPersona::ResultText(int code, const std::string& verbose) const {
    if (quiet_) return {};
    if (verbose_) return Eol() + verbose + Eol();
    // In numeric mode a result with a code gives the digits and S3 only (OK under V0 is "0\r").
    // Results without a code, such as +CME and +CMS errors, keep their text.
    return (code < 0 ? verbose : std::to_string(code)) + static_cast<char>(s_[3]);
}

std::string GsmModemPersona::ResultName(const Outcome& o) const {
    using K = Outcome::Kind;
    switch (o.kind) {
    case K::Ok: return "OK";
    case K::Error: return "ERROR";
    // +CMEE=2 gives the text, e.g. "+CME ERROR: incorrect password"; otherwise the number is
    // given.
    case K::Cme: return "+CME ERROR: " + (cmee_ == 2 ? CmeText(o.code) : std::to_string(o.code));
    // Under X0 the speed is left out; any other X value adds connectRate.
    case K::Connect: return x_ == 0 ? "CONNECT" : "CONNECT " + std::to_string(options_.connectRate);
    case K::ObexConnect: return "CONNECT";
    case K::NoCarrier: return "NO CARRIER";
    case K::Busy: return "BUSY";
    case K::NoAnswer: return "NO ANSWER";
    case K::NoDialtone: return "NO DIALTONE";
    case K::SimBusy: return "+CME ERROR: SIM BUSY";
    case K::Cms: return "+CMS ERROR: " + std::to_string(o.code);
    case K::Pending:
    case K::Silent:
    case K::Prompt: return {};
    }
    return {};
}

std::string GsmModemPersona::FinalText(const Outcome& o) const {
    using K = Outcome::Kind;
    static constexpr std::pair<K, int> kCodes[] = {{K::Ok, kCodeOk},           {K::Error, kCodeError},
                                                   {K::Connect, kCodeConnect}, {K::ObexConnect, kCodeConnect},
                                                   {K::NoCarrier, kCodeNoCarrier},
                                                   {K::Busy, kCodeBusy},       {K::NoAnswer, kCodeNoAnswer},
                                                   {K::NoDialtone, kCodeNoDialtone}};
    if (o.kind == K::Pending || o.kind == K::Silent || o.kind == K::Prompt) return {};
    // A Cme, Cms or SimBusy outcome finds no pair in the table and keeps -1.
    int code = -1;  // "+CME ERROR: " keeps its text in either form
    for (const auto& [kind, number] : kCodes)
        if (kind == o.kind) code = number;
    return ResultText(code, ResultName(o));
}

// The information lines collected in out and the final result go to the host in one reply; once
// vanished_ is set, nothing is sent.
void GsmModemPersona::Final(SimContext& ctx, const Outcome& o, std::string out) {
    if (o.kind != Outcome::Kind::Pending && o.kind != Outcome::Kind::Silent && o.kind != Outcome::Kind::Prompt) {
        AddLog(ctx.NowMs(), GsmLogEntry::Kind::Result, ResultName(o));
        out += FinalText(o);
    }
    if (!out.empty() && !vanished_) ctx.Reply(-1, out);
}

GsmModemPersona::Outcome GsmModemPersona::Cme(int code) const {
    // With +CMEE=0 every card and SIM error becomes a plain ERROR.
    if (cmee_ == 0) return {Outcome::Kind::Error, 0};
    return {Outcome::Kind::Cme, code};
}

// Sends text outside any command, such as unsolicited results, echo and device output.
void GsmModemPersona::Emit(SimContext& ctx, const std::string& bytes) {
    if (!vanished_ && !bytes.empty()) ctx.SendUnsolicited(bytes);
}

void GsmModemPersona::Unsolicited(SimContext& ctx, const std::string& text) {
    AddLog(ctx.NowMs(), GsmLogEntry::Kind::Unsolicited, text);
    Emit(ctx, InfoText(text));
}

// ------------------------------------------------------------------- input

void GsmModemPersona::OnByte(SimContext& ctx, char byte) {
    const double now = ctx.NowMs();
    PowerOn(now);
    // After vanishAtMs from power-on the modem stops answering for good; later bytes are dropped.
    if (options_.vanishAtMs >= 0 && now - powerOn_ >= options_.vanishAtMs) vanished_ = true;
    if (vanished_) return;
    // While OBEX is active every byte belongs to the OBEX server, not to command entry.
    if (obexServer_) {
        ObexByte(ctx, byte);
        return;
    }
    switch (call_) {
    case Call::Dialing:
        // Bytes within 125 ms of the dial's CR, such as the LF after it, are dropped without
        // aborting the call.
        if (now < dialIgnoreUntil_) return;
        // Any character aborts the dial.
        call_ = Call::None;
        Final(ctx, {Outcome::Kind::NoCarrier, 0}, {});
        return;
    case Call::Data:
        DataByte(ctx, byte);
        return;
    // None, Voice and OnlineCommand all take commands.
    default:
        CommandByte(ctx, byte);
        return;
    }
}

void GsmModemPersona::CommandByte(SimContext& ctx, char c) {
    raw_.push_back(c);
    // Keeps only the newest 4096 bytes for the command-line log.
    if (raw_.size() > kMaxRawLog) raw_.erase(0, raw_.size() - kMaxRawLog);
    auto echo = [&] {
        if (echo_) Emit(ctx, std::string(1, c));
    };
    // Bytes before an A are neither echoed nor kept. "AA" restarts the prefix, and any other byte
    // after A drops it.
    switch (entry_) {
    case Entry::Idle:
        if (Upper(c) == 'A') {
            entry_ = Entry::GotA;
            line_.assign(1, c);
            echo();
        }
        return;
    case Entry::GotA:
        if (Upper(c) == 'T') {
            entry_ = Entry::Line;
            line_.push_back(c);
            echo();
        } else if (Upper(c) == 'A') {
            line_.assign(1, c);
            echo();
        } else {
            entry_ = Entry::Idle;
            line_.clear();
        }
        return;
    case Entry::Pdu:
        PduByte(ctx, c);
        return;
    case Entry::Line:
        // The echo of the CR goes out before executing the line, so it comes ahead of the
        // response. The body is everything after the "AT".
        if (c == static_cast<char>(s_[3])) {
            echo();
            const std::string body = line_.substr(2);
            entry_ = Entry::Idle;
            line_.clear();
            ExecuteLine(ctx, body);
        } else if (c == static_cast<char>(s_[5])) {
            // Backspace never removes the "AT" itself, and a backspace that removes nothing is not
            // echoed.
            if (line_.size() > 2) {
                line_.pop_back();
                echo();
            }
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            // A line too long for the modem ends in ERROR.
            if (line_.size() <= kMaxCommandLine) line_.push_back(c);
            echo();
        }
        return;
    }
}

void GsmModemPersona::PduByte(SimContext& ctx, char c) {
    constexpr char kCtrlZ = 26, kEsc = 27;
    // Ctrl-Z submits the PDU to GsmSms; Esc drops it, and the default Ok outcome answers OK.
    // Either way command entry and any pending "> " end.
    if (c == kCtrlZ || c == kEsc) {
        entry_ = Entry::Idle;
        laterPrompt_.clear();
        AddLog(ctx.NowMs(), GsmLogEntry::Kind::Pdu, pdu_ + c);
        raw_.clear();
        std::string out;
        Outcome o;
        if (c == kCtrlZ) {
            const GsmSms::Answer a = sms_->Pdu(pdu_);
            for (const auto& line : a.lines) out += InfoText(line);
            // A plain OK is kept unless GsmSms reports a CMS error; its information lines come
            // before the result.
            if (a.kind == GsmSms::Answer::Kind::Cms) o = {Outcome::Kind::Cms, a.code};
        }
        pdu_.clear();
        Final(ctx, o, std::move(out));
        return;
    }
    // A phone echoes the PDU, not its end; line ends are not part of it.
    if (c == '\r' || c == '\n') return;
    if (pdu_.size() <= 2 * kMaxCommandLine) pdu_.push_back(c);
    if (echo_) Emit(ctx, std::string(1, c));
}

// Messages are held until OnTick finds the modem idle in command entry and outside a data call.
void GsmModemPersona::Incoming(const std::string& Pdu, bool StatusReport) { incoming_.push_back({Pdu, StatusReport}); }

void GsmModemPersona::DataByte(SimContext& ctx, char c) {
    const double now = ctx.NowMs();
    // The guard time in ms is S12 in fiftieths of a second times 20, e.g. 50 gives 1000 ms. An S2
    // above 127 turns the escape off.
    const double guard = s_[12] * 20.0;
    if (s_[2] <= 127 && c == static_cast<char>(s_[2])) {
        // The first '+' counts only after a full guard time of silence since the last byte; the
        // second and third count only within a guard time of the previous '+'. The pluses are held
        // back, not sent to the device.
        const bool starts = pluses_ == 0 && now - lastHostByte_ >= guard;
        const bool goesOn = pluses_ > 0 && pluses_ < 3 && now - lastPlus_ <= guard;
        if (starts || goesOn) {
            ++pluses_;
            lastPlus_ = now;
            lastHostByte_ = now;
            held_.push_back(c);
            return;
        }
    }
    // No escape: what was held back is data after all.
    std::string bytes = std::move(held_);
    held_.clear();
    bytes.push_back(c);
    pluses_ = 0;
    lastHostByte_ = now;
    ToDevice(ctx, bytes);
}

// Each byte is given to the device and logged; the loop stops as soon as the call ends, so the
// bytes after a drop are lost.
void GsmModemPersona::ToDevice(SimContext& ctx, std::string_view bytes) {
    const double now = ctx.NowMs();
    for (const char c : bytes) {
        if (call_ != Call::Data || vanished_) return;
        if (device_) device_->Receive(std::string_view(&c, 1), now);
        ++bytesToDevice_;
        AddLog(now, GsmLogEntry::Kind::ToDevice, std::string(1, c));
        // vanishAfterBytes wins over dropAfterBytes when both are reached. A drop sends NO CARRIER
        // as unsolicited output and ends the call without a reply.
        if (options_.vanishAfterBytes >= 0 && bytesToDevice_ >= options_.vanishAfterBytes) {
            vanished_ = true;
        } else if (options_.dropAfterBytes >= 0 && bytesToDevice_ >= options_.dropAfterBytes) {
            EndCall();
            AddLog(now, GsmLogEntry::Kind::Unsolicited, "NO CARRIER");
            Emit(ctx, FinalText({Outcome::Kind::NoCarrier, 0}));
        }
    }
}

// --------------------------------------------------------------- execution

void GsmModemPersona::ExecuteLine(SimContext& ctx, const std::string& body) {
    const double now = ctx.NowMs();
    // The raw bytes are logged before execution, and raw_ is cleared for the next line.
    AddLog(now, GsmLogEntry::Kind::CommandLine, raw_);
    raw_.clear();
    std::string out;
    const Outcome o = body.size() > kMaxCommandLine ? Outcome{Outcome::Kind::Error, 0} : Run(ctx, body, out);
    Final(ctx, o, std::move(out));
    // With a connect delay of 0 the dial is already due, so CONNECT or a failure follows at once
    // instead of waiting for OnTick.
    if (o.kind == Outcome::Kind::Pending && dialDue_ <= now) DialResult(ctx);
}

GsmModemPersona::Outcome GsmModemPersona::Run(SimContext& ctx, const std::string& body, std::string& out) {
    const std::string s = Normalise(body);
    const Outcome error{Outcome::Kind::Error, 0};
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // Semicolons between commands are skipped.
        if (c == ';') {
            ++i;
            continue;
        }
        // An extended name is the prefix character plus upper-case letters, digits and the
        // punctuation listed; its suffix runs to the next ';' outside quotes.
        if (c == '+' || c == '*' || c == '^' || c == '$' || c == '%') {
            std::size_t j = i + 1;
            while (j < s.size() && (IsUpperLetter(s[j]) || IsDigitByte(s[j]) || std::strchr("!%-./:_", s[j]))) ++j;
            const std::string name = s.substr(i, j - i);
            std::size_t k = j;
            for (bool quoted = false; k < s.size() && (quoted || s[k] != ';'); ++k)
                if (s[k] == '"') quoted = !quoted;
            const Outcome o = Extended(ctx, name, s.substr(j, k - j), out);
            // The first result other than OK ends the line; information lines already gathered in
            // out are still sent before it.
            if (o.kind != Outcome::Kind::Ok) return o;
            i = k;
            continue;
        }
        // D takes the rest of the line up to ';'. A ';' makes a voice call and lets the following
        // commands run; a data dial ends the line.
        if (c == 'D') {
            std::size_t k = i + 1;
            while (k < s.size() && s[k] != ';') ++k;
            const bool voice = k < s.size();
            const Outcome o = Dial(ctx, s.substr(i + 1, k - i - 1), voice);
            if (o.kind != Outcome::Kind::Ok || !voice) return o;
            i = k + 1;
            continue;
        }
        if (c == 'S') {
            std::size_t j = i + 1;
            int n = 0;
            const std::size_t digits = j;
            while (j < s.size() && IsDigitByte(s[j]) && n < 1000) n = n * 10 + (s[j++] - '0');
            // Needs a register number up to 255 followed by '?' or '='. "S7=60" sets S7 to 60;
            // "S7=" sets it to 0.
            if (j == digits || n > 255 || j >= s.size()) return error;
            if (s[j] == '?') {
                out += InfoText(ThreeDigits(s_[static_cast<std::size_t>(n)]));
                i = j + 1;
                continue;
            }
            if (s[j] != '=') return error;
            ++j;
            int v = 0;
            while (j < s.size() && IsDigitByte(s[j]) && v < 1000) v = v * 10 + (s[j++] - '0');
            if (v > 255) return error;
            s_[static_cast<std::size_t>(n)] = v;
            i = j;
            continue;
        }
        // Basic commands are an optional '&', one letter and optional digits; no digits means 0,
        // so "E0V" gives E0 then V0.
        const bool amp = c == '&';
        std::size_t j = i + (amp ? 1 : 0);
        if (j >= s.size() || !IsUpperLetter(s[j])) return error;
        const char letter = s[j++];
        int value = 0;
        while (j < s.size() && IsDigitByte(s[j]) && value < 1000) value = value * 10 + (s[j++] - '0');
        const Outcome o = Basic(ctx, letter, value, amp, out);
        if (o.kind != Outcome::Kind::Ok) return o;
        i = j;
    }
    return {};
}

GsmModemPersona::Outcome GsmModemPersona::Basic(SimContext& ctx, char letter, int value, bool amp, std::string& out) {
    const Outcome ok{}, error{Outcome::Kind::Error, 0};
    // Accepts 0 to max and stores the value with the field's own type; the digits cannot be
    // negative.
    auto set = [&](auto& field, int max) {
        if (value > max) return error;
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
        return ok;
    };
    if (amp) {
        switch (letter) {
        case 'C': return set(andC_, 1);
        case 'D': return set(andD_, 2);
        case 'F':
            if (value != 0) return error;
            Reset();
            return ok;
        default: return error;
        }
    }
    int ignored = 0;
    switch (letter) {
    case 'E': return set(echo_, 1);
    case 'Q': return set(quiet_, 1);
    case 'V': return set(verbose_, 1);
    case 'X': return set(x_, 4);
    // L, M, T and P accept their ranges but change nothing; T and P accept only 0, which they get
    // when written bare.
    case 'L': return set(ignored, 3);
    case 'M': return set(ignored, 2);
    case 'T':
    case 'P': return set(ignored, 0);
    case 'Z':
        if (value != 0) return error;
        EndCall();
        Reset();
        return ok;
    case 'H':
        // V.250 defines H0 only.
        if (value != 0) return error;
        EndCall();
        return ok;
    case 'I':
        if (value != 0) return error;
        out += InfoText(options_.manufacturer);
        out += InfoText(options_.model);
        return ok;
    case 'O':
        if (value != 0) return error;
        // O works only in online command state, left by an escape, and returns to the data call
        // with CONNECT.
        if (call_ != Call::OnlineCommand) return {Outcome::Kind::NoCarrier, 0};
        call_ = Call::Data;
        lastHostByte_ = ctx.NowMs();
        return {Outcome::Kind::Connect, 0};
    default: return error;
    }
}

GsmModemPersona::Outcome GsmModemPersona::Extended(SimContext& ctx, const std::string& name,
                                                   const std::string& suffix, std::string& out) {
    const Outcome ok{}, error{Outcome::Kind::Error, 0};
    const double now = ctx.NowMs();
    // Exec is no suffix, Read is "?", Test is "=?", and Set is "=" with parameters; Alarm relies
    // on this order.
    enum class Form { Exec, Read, Test, Set } form;
    std::vector<std::string> args;
    if (suffix.empty()) {
        form = Form::Exec;
    } else if (suffix == "?") {
        form = Form::Read;
    } else if (suffix == "=?") {
        form = Form::Test;
    } else if (suffix[0] == '=') {
        form = Form::Set;
        args = SplitArgs(std::string_view(suffix).substr(1));
    } else {
        return error;
    }
    auto info = [&](const std::string& text) {
        out += InfoText(text);
        return ok;
    };
    // A set command with one number of at most `max`, stored in `field`.
    auto setOne = [&](int& field, int max) {
        int v = 0;
        if (args.size() != 1 || !ToInt(args[0], v) || v > max) return error;
        field = v;
        return ok;
    };
    // Commands with only an action and a test form (which answers OK).
    auto identity = [&](const std::string& text) {
        if (form == Form::Test) return ok;
        return form == Form::Exec ? info(text) : error;
    };
    // Evaluated once so that every check in this command sees the same SIM busy state.
    const bool simBusy = SimBusy(now);
    // A refused name gets ERROR in every form before any handling; a configured test answer
    // replaces only the test form.
    if (std::find(options_.refused.begin(), options_.refused.end(), name) != options_.refused.end()) return error;
    if (const auto answer = options_.testAnswers.find(name); form == Form::Test && answer != options_.testAnswers.end())
        return info(name + ": " + answer->second);

    if (name == "+CMEE") {
        if (form == Form::Test) return info("+CMEE: (0-2)");
        if (form == Form::Read) return info("+CMEE: " + std::to_string(cmee_));
        return form == Form::Set ? setOne(cmee_, 2) : error;
    }
    if (name == "+CFUN") {
        if (form == Form::Test) return info("+CFUN: " + options_.cfunTest);
        if (form == Form::Read) return info("+CFUN: " + std::to_string(cfun_));
        int fun = 0, rst = 0;
        // Only functions 0, 1 and 4 are accepted, with an optional reset flag of 0 or 1.
        if (form != Form::Set || args.empty() || args.size() > 2 || !ToInt(args[0], fun) ||
            (fun != 0 && fun != 1 && fun != 4) || (args.size() == 2 && (!ToInt(args[1], rst) || rst > 1)))
            return error;
        // Turning the radio back on restarts the registration clock, so +CREG shows searching
        // again for registerMs.
        if (fun == 1 && cfun_ != 1) regFrom_ = now;
        cfun_ = fun;
        return ok;
    }
    if (name == "+CCLK") {
        if (form == Form::Test) return ok;
        // The date-time values are in days, while the clock offset is kept in seconds: an offset
        // of 3600 adds 1/24 to LocalNow().
        const double day = 86400.0;
        if (form == Form::Read) {
            const TCalendarTime c = DateTimeToCalendar(LocalNow() + options_.clockAheadSeconds / day);
            char text[40];
            std::snprintf(text, sizeof text, "+CCLK: \"%02d/%02d/%02d,%02d:%02d:%02d%s\"", c.Year % 100, c.Month,
                          c.Day, c.Hour, c.Minute, c.Second, options_.clockZone.c_str());
            return info(text);
        }
        if (form != Form::Set) return error;
        // "yy/MM/dd,hh:mm:ss" and an optional zone of a sign and two digits.
        TCalendarTime c;
        int consumed = 0;
        if (args.size() != 1 ||
            std::sscanf(args[0].c_str(), "%2d/%2d/%2d,%2d:%2d:%2d%n", &c.Year, &c.Month, &c.Day, &c.Hour, &c.Minute,
                        &c.Second, &consumed) != 6)
            return Cme(3);
        const std::string zone = args[0].substr(static_cast<std::size_t>(consumed));
        const bool zoneOk = zone.empty() || (zone.size() == 3 && (zone[0] == '+' || zone[0] == '-') &&
                                             IsDigitByte(zone[1]) && IsDigitByte(zone[2]));
        if (!zoneOk || c.Month < 1 || c.Month > 12 || c.Day < 1 || c.Day > 31 || c.Hour > 23 || c.Minute > 59 ||
            c.Second > 59)
            return Cme(3);
        // The two-digit year is taken as 20yy, and the offset from the local clock is kept so that
        // reads move on in real time.
        c.Year += 2000;
        options_.clockAheadSeconds = (CalendarToDateTime(c) - LocalNow()) * day;
        if (!zone.empty()) options_.clockZone = zone;
        return ok;
    }
    if (name == "+CBC") {
        if (form == Form::Test) return info("+CBC: (0-3),(0-100)");
        if (form != Form::Exec) return error;
        return info("+CBC: " + std::to_string(options_.batteryConnection) + "," +
                    std::to_string(options_.batteryLevel));
    }
    if (name == "+CPIN") {
        if (form == Form::Test) return ok;
        if (form == Form::Exec) return error;
        if (simBusy) return Cme(14);
        if (form == Form::Read)
            return info(std::string("+CPIN: ") +
                        (sim_ == Sim::Ready ? "READY" : sim_ == Sim::Pin ? "SIM PIN" : "SIM PUK"));
        // One argument is a PIN; a second one is the new PIN after a PUK.
        if (args.empty() || args.size() > 2) return error;
        if (sim_ == Sim::Ready) return Cme(3);
        if (sim_ == Sim::Pin && args[0] == options_.pin) {
            sim_ = Sim::Ready;
            regFrom_ = now;
            return ok;
        }
        if (sim_ == Sim::Puk && args.size() == 2 && args[0] == options_.puk && !args[1].empty()) {
            options_.pin = args[1];
            sim_ = Sim::Ready;
            regFrom_ = now;
            return ok;
        }
        // Only a wrong PIN uses up a try; reaching 0 moves to the PUK state. A wrong PUK answers
        // CME 16 without limit.
        if (sim_ == Sim::Pin && --pinTries_ <= 0) sim_ = Sim::Puk;
        return Cme(16);
    }
    if (name == "+CSQ") {
        if (form == Form::Test) return info("+CSQ: (0-31,99),(0-7,99)");
        if (form != Form::Exec) return error;
        // Signal is unknown (99,99) for csqUnknownMs after power-on and whenever +CFUN is not 1.
        const bool unknown = now - powerOn_ < options_.csqUnknownMs || cfun_ != 1;
        return info("+CSQ: " + (unknown ? std::string("99,99")
                                         : std::to_string(options_.rssi) + "," + std::to_string(options_.ber)));
    }
    if (name == "+CREG" || name == "+CGREG") {
        // +CREG and +CGREG keep their own n but report the same registration state.
        int& n = name == "+CREG" ? cregN_ : cgregN_;
        if (form == Form::Test) return info(name + ": (0-2)");
        if (form == Form::Set) return setOne(n, 2);
        if (form != Form::Read) return error;
        const int stat = RegStat(now);
        std::string text = name + ": " + std::to_string(n) + "," + std::to_string(stat);
        if (n == 2 && Registered(now)) text += ",\"" + options_.lac + "\",\"" + options_.cellId + "\"";
        return info(text);
    }
    if (name == "+CGATT") {
        if (form == Form::Test) return info("+CGATT: (0,1)");
        if (form == Form::Read) return info("+CGATT: " + std::to_string(cgatt_ && Registered(now) ? 1 : 0));
        return form == Form::Set ? setOne(cgatt_, 1) : error;
    }
    if (name == "+COPS") {
        if (form == Form::Test) {
            std::string list = "+COPS: ";
            for (std::size_t k = 0; k < options_.operators.size(); ++k) {
                const auto& op = options_.operators[k];
                // The current operator is marked 2 only while registered; the list ends with an
                // empty element before the mode and format ranges.
                const int stat = Registered(now) && k == operator_ ? 2 : 1;
                list += "(" + std::to_string(stat) + ",\"" + op.longName + "\",\"" + op.shortName + "\",\"" +
                        op.numeric + "\"),";
            }
            return info(list + ",(0-4),(0-2)");
        }
        if (form == Form::Read) {
            const GsmOperator* op = Registered(now) ? CurrentOperator() : nullptr;
            if (!op) return info("+COPS: " + std::to_string(copsMode_));
            const std::string& text = copsFormat_ == 0 ? op->longName : copsFormat_ == 1 ? op->shortName : op->numeric;
            return info("+COPS: " + std::to_string(copsMode_) + "," + std::to_string(copsFormat_) + ",\"" + text +
                        "\"");
        }
        int mode = 0, format = 0;
        // Set always has at least one argument, so args[0] exists.
        if (form != Form::Set || !ToInt(args[0], mode) || mode > 4) return error;
        if (args.size() >= 2 && (!ToInt(args[1], format) || format > 2)) return error;
        // Mode 3 sets only the format, mode 2 deregisters, and leaving mode 2 restarts the
        // registration clock.
        if (mode == 3) {
            if (args.size() != 2) return error;
            copsFormat_ = format;
            return ok;
        }
        if (mode == 2) {
            copsMode_ = 2;
            return ok;
        }
        if (sim_ != Sim::Ready || simBusy) return Cme(simBusy ? 14 : 11);
        if (copsMode_ == 2) regFrom_ = now;
        if (args.size() >= 2) copsFormat_ = format;
        // Automatic mode always picks the first operator in the list.
        if (mode == 0) {
            copsMode_ = 0;
            operator_ = 0;
            return ok;
        }
        if (args.size() != 3) return error;
        for (std::size_t k = 0; k < options_.operators.size(); ++k) {
            const auto& op = options_.operators[k];
            // The name must match in the chosen format, e.g. with format 2 the numeric code. On no
            // match, mode 4 falls back to automatic while mode 1 answers CME 30.
            if (args[2] == (format == 0 ? op.longName : format == 1 ? op.shortName : op.numeric)) {
                operator_ = k;
                copsMode_ = 1;
                return ok;
            }
        }
        if (mode == 4) {
            copsMode_ = 0;
            operator_ = 0;
            return ok;
        }
        return Cme(30);
    }
    if (name == "+CBST") {
        if (form == Form::Test) return info("+CBST: (0-7,12,14,65,66,68,70,71,75),(0,1),(0-3)");
        if (form == Form::Read)
            return info("+CBST: " + std::to_string(cbst_[0]) + "," + std::to_string(cbst_[1]) + "," +
                        std::to_string(cbst_[2]));
        if (form != Form::Set || args.size() > 3) return error;
        static constexpr int kSpeeds[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 14, 65, 66, 68, 70, 71, 75};
        static constexpr int kMax[] = {-1, 1, 3};
        // Missing trailing values keep their current settings: "+CBST=71" changes only the speed.
        std::array<int, 3> v = cbst_;
        for (std::size_t k = 0; k < args.size(); ++k) {
            if (!ToInt(args[k], v[k])) return error;
            if (k > 0 && v[k] > kMax[k]) return error;
        }
        if (std::find(std::begin(kSpeeds), std::end(kSpeeds), v[0]) == std::end(kSpeeds)) return error;
        cbst_ = v;
        return ok;
    }
    if (name == "+CHLD") return form == Form::Test ? info("+CHLD: (0,1,1x,2,2x,3,4)") : error;
    if (name == "+CUSD") {
        if (form == Form::Test) return info("+CUSD: (0-2)");
        if (form == Form::Read) return info("+CUSD: " + std::to_string(cusdN_));
        int n = 0;
        if (form != Form::Set || args.size() > 3 || (!args[0].empty() && (!ToInt(args[0], n) || n > 2)))
            return error;
        if (sim_ != Sim::Ready || simBusy) return Cme(simBusy ? 14 : 11);
        // n = 2 neither changes the setting nor queues an answer; an empty n counts as 0.
        if (n != 2) cusdN_ = n;
        if (args.size() >= 2 && n != 2) AnswerServiceCode(now, args[1]);
        return ok;
    }
    if (name == "+CACM" || name == "+CAMM" || name == "+CPUC") {
        if (form == Form::Test) return ok;
        if (form == Form::Exec) return error;
        if (sim_ != Sim::Ready || simBusy) return Cme(simBusy ? 14 : 11);
        // Setting is accepted but ignored. Reads give six hex digits: acm 100 gives "000064".
        if (form == Form::Set) return ok;  // the SIM's values stay as they are
        char meter[24];
        std::snprintf(meter, sizeof meter, "\"%06X\"",
                      static_cast<unsigned>(name == "+CACM" ? options_.card.acm : options_.card.acmMax));
        if (name != "+CPUC") return info(name + ": " + meter);
        return info("+CPUC: \"" + options_.currency + "\",\"" + options_.pricePerUnit + "\"");
    }
    if (name == "+CALA" || name == "+CALD") return Alarm(name, static_cast<int>(form), args, out);
    if (name == "*EOBEX") {
        if (form != Form::Exec) return error;
        if (!options_.obex) {
            if (options_.noObexAnswer == "OK") return ok;
            if (options_.noObexAnswer == "NO CARRIER") return {Outcome::Kind::NoCarrier, 0};
            return error;
        }
        // From here on every byte goes to ObexByte until the server reports an end.
        obexServer_ = std::make_unique<ObexServer>(options_.obexServer, obexSeen_);
        return {Outcome::Kind::ObexConnect, 0};
    }
    if (name == "+CLCC") {
        if (form == Form::Test) return ok;
        if (form != Form::Exec) return error;
        // One call line per active call: mode 0 for voice and 1 for data, type 145 when the number
        // begins with '+'.
        if (call_ == Call::Data || call_ == Call::OnlineCommand || call_ == Call::Voice) {
            const int mode = call_ == Call::Voice ? 0 : 1;
            const int type = !number_.empty() && number_[0] == '+' ? 145 : 129;
            out += InfoText("+CLCC: 1,0,0," + std::to_string(mode) + ",0,\"" + number_ + "\"," + std::to_string(type));
        }
        return ok;
    }
    if (name == "+CPAS") {
        if (form == Form::Test) return info("+CPAS: (0-5)");
        // Any call state, dialing included, reports 4.
        return form == Form::Exec ? info(std::string("+CPAS: ") + (call_ == Call::None ? "0" : "4")) : error;
    }
    if (name == "+CRC") {
        if (form == Form::Test) return info("+CRC: (0,1)");
        if (form == Form::Read) return info("+CRC: " + std::to_string(crc_));
        return form == Form::Set ? setOne(crc_, 1) : error;
    }
    if (name == "+CLIP") {
        if (form == Form::Test) return info("+CLIP: (0,1)");
        if (form == Form::Read) return info("+CLIP: " + std::to_string(clip_) + ",1");
        return form == Form::Set ? setOne(clip_, 1) : error;
    }
    if (name == "+CHUP") {
        if (form == Form::Test) return ok;
        if (form != Form::Exec) return error;
        EndCall();
        return ok;
    }
    // With identityPrefixes set, the answers get the command name in front, e.g. "+CGMI: " plus
    // the manufacturer.
    const std::string named = options_.identityPrefixes ? name + ": " : std::string();
    if (name == "+CGMI" || name == "+GMI") return identity(named + options_.manufacturer);
    if (name == "+CGMM" || name == "+GMM") return identity(named + options_.model);
    if (name == "+CGMR" || name == "+GMR") return identity(named + options_.revision);
    if (name == "+CGSN" || name == "+GSN") return identity(named + options_.imei);
    if (name == "+CIMI") {
        if (form == Form::Exec && simBusy) return Cme(14);
        if (form == Form::Exec && sim_ != Sim::Ready) return Cme(sim_ == Sim::Pin ? 11 : 12);
        return identity(options_.imsi);
    }
    if (name == "+CCID") {
        if (form == Form::Exec && simBusy) return Cme(14);
        return identity("+CCID: " + options_.iccid);
    }
    if (GsmSms::Handles(name)) {
        // The test form of an SMS or card command works even while the SIM is busy or locked.
        if (form != Form::Test && simBusy) return Cme(14);
        if (form != Form::Test && sim_ != Sim::Ready) return Cme(sim_ == Sim::Pin ? 11 : 12);
        const GsmSms::Answer a = sms_->Command(name, suffix);
        for (const auto& line : a.lines) out += InfoText(line);
        using A = GsmSms::Answer::Kind;
        switch (a.kind) {
        case A::Ok: return ok;
        case A::Cms: return {Outcome::Kind::Cms, a.code};
        case A::SimBusy: return {Outcome::Kind::SimBusy, 0};
        case A::Silent: return {Outcome::Kind::Silent, 0};
        // Switches input to PDU entry. The "> " goes out now, or on the next tick when
        // promptInTwoWrites asks for it to come separately.
        case A::Prompt:
            entry_ = Entry::Pdu;
            pdu_.clear();
            out += Eol();
            if (a.promptInTwoWrites)
                laterPrompt_ = "> ";
            else
                out += "> ";
            return {Outcome::Kind::Prompt, 0};
        default: return error;
        }
    }
    if (GsmCard::Handles(name)) {
        if (form != Form::Test && simBusy) return Cme(14);
        if (form != Form::Test && sim_ != Sim::Ready) return Cme(sim_ == Sim::Pin ? 11 : 12);
        const GsmCard::Answer a = card_->Command(name, suffix);
        for (const auto& line : a.lines) out += InfoText(line);
        using A = GsmCard::Answer::Kind;
        switch (a.kind) {
        case A::Ok: return ok;
        // Goes through Cme, so with +CMEE=0 card errors become plain ERROR.
        case A::Cme: return Cme(a.code);
        case A::SimBusy: return {Outcome::Kind::SimBusy, 0};
        case A::Silent: return {Outcome::Kind::Silent, 0};
        default: return error;
        }
    }
    return error;
}

GsmModemPersona::Outcome GsmModemPersona::Dial(SimContext& ctx, const std::string& digits, bool voice) {
    const double now = ctx.NowMs();
    // V.250: characters that are no dial digit or modifier are ignored; the
    // modifiers do not belong to the number.
    std::string number;
    // Example: "T123,4" gives "1234"; spaces were already removed by Normalise.
    for (const char c : digits)
        if (IsDigitByte(c) || std::strchr("*#+ABCD", c)) number.push_back(c);
    if (number.empty() || call_ != Call::None) return {Outcome::Kind::Error, 0};
    if (SimBusy(now)) return Cme(14);
    if (sim_ != Sim::Ready) return Cme(sim_ == Sim::Pin ? 11 : 12);
    if (!Registered(now)) return Cme(30);
    // "ATD*100#;" is a service code: it gets a +CUSD answer and no call, and the line goes on.
    if (voice && number.size() >= 2 && number.front() == '*' && number.back() == '#') {
        // A service code: no call, the network answers.
        AnswerServiceCode(now, number);
        return {};
    }
    number_ = number;
    if (voice) {
        call_ = Call::Voice;
        return {};
    }
    call_ = Call::Dialing;
    // A silent fault never becomes due, so the dial stays in progress until a byte aborts it.
    dialDue_ = options_.dialFault == DialFault::Silent ? kNever : now + options_.connectDelayMs;
    dialIgnoreUntil_ = now + kAbortIgnoreMs;
    return {Outcome::Kind::Pending, 0};
}

void GsmModemPersona::DialResult(SimContext& ctx) {
    using K = Outcome::Kind;
    Outcome o;
    call_ = Call::None;
    switch (options_.dialFault) {
    case DialFault::None:
        StartData(ctx);
        o = {K::Connect, 0};
        break;
    // Busy needs X3 or X4 and no dial tone needs X2 or X4; lower X levels give NO CARRIER instead.
    case DialFault::Busy: o = {x_ >= 3 ? K::Busy : K::NoCarrier, 0}; break;
    case DialFault::NoCarrier: o = {K::NoCarrier, 0}; break;
    case DialFault::NoAnswer: o = {K::NoAnswer, 0}; break;
    case DialFault::NoDialtone: o = {x_ == 2 || x_ == 4 ? K::NoDialtone : K::NoCarrier, 0}; break;
    case DialFault::Error: o = {K::Error, 0}; break;
    case DialFault::CmeError: o = Cme(options_.dialCmeError); break;
    case DialFault::Silent: return;
    }
    Final(ctx, o, {});
}

GsmModemPersona::Outcome GsmModemPersona::Alarm(const std::string& name, int form,
                                                const std::vector<std::string>& args, std::string& out) {
    enum { Exec, Read, Test, Set };  // the order of Extended's forms
    const Outcome ok{}, error{Outcome::Kind::Error, 0};
    // Example: alarms 1-5 give "(1-5)" for both test answers.
    const std::string numbers = "(" + std::to_string(options_.firstAlarm) + "-" + std::to_string(options_.lastAlarm) + ")";
    auto number = [&](const std::string& text, int& n) {
        return ToInt(text, n) && n >= options_.firstAlarm && n <= options_.lastAlarm;
    };
    if (name == "+CALD") {
        if (form == Test) {
            out += InfoText("+CALD: " + numbers);
            return ok;
        }
        int n = 0;
        // Every failure of +CALD, a wrong form included, answers CME 21.
        if (form != Set || args.size() != 1 || !number(args[0], n)) return Cme(21);
        options_.alarms.erase(n);
        return ok;
    }
    if (form == Test) {
        out += InfoText("+CALA: " + numbers + ",(0)," + std::to_string(options_.alarmTextLength) + ",13,(0)");
        return ok;
    }
    if (form == Read) {
        for (const auto& [n, alarm] : options_.alarms)
            out += InfoText("+CALA: \"" + alarm.time + "\"," + std::to_string(n) + ",0," +
                            (alarm.text.empty() ? std::string() : QuoteCardText(alarm.text)) + "," +
                            (alarm.recurr.empty() ? std::string() : "\"" + alarm.recurr + "\"") + ",0");
        return ok;
    }
    // Parameters are, in order: time, index, type, text, recurrence and silent. An empty index
    // means the first alarm, and the type must be 0 when given.
    if (form != Set || args.size() > 6) return error;
    // <time>,<n>,<type>,<text>,<recurr>,<silent>
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };
    int n = options_.firstAlarm;
    if (!arg(1).empty() && !number(arg(1), n)) return Cme(21);
    int type = 0;
    if (!arg(2).empty() && (!ToInt(arg(2), type) || type != 0)) return Cme(4);
    const std::string recurr = arg(4);
    if (!recurr.empty() && !RecurrenceFits(recurr)) return Cme(4);
    // The zero time deletes the alarm, on a modem without "+CALD".
    if (arg(0) == "00/00/00,00:00:00") {
        options_.alarms.erase(n);
        return ok;
    }
    // A recurrence allows the short "hh:mm:ss" form of the time.
    if (!AlarmTimeFits(arg(0), !recurr.empty())) return Cme(4);
    // The text is unescaped like the card's texts, and its length limit counts decoded bytes;
    // setting replaces any alarm with the same index.
    const std::string text = DecodeCardEscapes(arg(3));
    if (static_cast<int>(text.size()) > options_.alarmTextLength) return Cme(24);
    options_.alarms[n] = {arg(0), text, recurr};
    return ok;
}

void GsmModemPersona::AnswerServiceCode(double now, const std::string& code) {
    if (options_.ussdSilent) return;
    const auto found = options_.ussd.find(code);
    // An unknown code gets status 4 with no text; a known one gets the configured status, its text
    // and 15.
    const std::string answer = found == options_.ussd.end()
                                   ? "+CUSD: 4"
                                   : "+CUSD: " + std::to_string(options_.ussdStatus) + ",\"" + found->second + "\",15";
    // Answers are queued for ussdDelayMs and held back during a data call or OBEX.
    ussdDue_.emplace_back(now + options_.ussdDelayMs, answer);
}

void GsmModemPersona::ObexByte(SimContext& ctx, char byte) {
    const double now = ctx.NowMs();
    bool ended = false;
    const std::size_t before = obexServer_->Requests().size();
    const std::string answer = obexServer_->Take(std::string_view(&byte, 1), ended);
    const auto& requests = obexServer_->Requests();
    // Only requests the server has completed since this byte arrived are logged, so each request
    // is logged once.
    for (std::size_t i = before; i < requests.size(); ++i) AddLog(now, GsmLogEntry::Kind::ObexRequest, requests[i]);
    if (!answer.empty()) {
        AddLog(now, GsmLogEntry::Kind::ObexResponse, answer);
        ctx.Reply(-1, answer);
    }
    if (!ended) return;
    // Commands again, whatever the answer was.
    obexServer_.reset();
    entry_ = Entry::Idle;
    line_.clear();
    raw_.clear();
}

void GsmModemPersona::StartData(SimContext& ctx) {
    call_ = Call::Data;
    // Made at the first call and kept, so that its memory outlives a call.
    if (!device_ && options_.device) {
        device_ = std::make_unique<DeviceCore>(options_.device());
        if (options_.deviceMemory) device_->memory() = *options_.deviceMemory;
        // Ten bit times per byte: 9600 baud gives 10000 / 9600, about 1.04 ms per byte.
        if (options_.bearerBaud > 0) device_->SetByteMs(10000.0 / options_.bearerBaud);
    }
    // Each call restarts the byte count that vanishAfterBytes and dropAfterBytes use.
    bytesToDevice_ = 0;
    lastHostByte_ = ctx.NowMs();
    pluses_ = 0;
    held_.clear();
}

void GsmModemPersona::EndCall() {
    // Any escape pluses held back are dropped rather than sent.
    call_ = Call::None;
    pluses_ = 0;
    held_.clear();
}

// ------------------------------------------------------------ the network

int GsmModemPersona::RegStat(double now) const {
    // 0 means not registered: before power-on, with +CFUN not 1, after deregistering with +COPS=2,
    // or while the SIM is locked or busy.
    if (powerOn_ < 0 || cfun_ != 1 || copsMode_ == 2) return 0;
    if (sim_ != Sim::Ready || SimBusy(now)) return 0;
    // 2 means searching, for registerMs after regFrom_ or for as long as there is no network.
    if (!options_.network || now - regFrom_ < options_.registerMs) return 2;
    return options_.registeredStat;
}

bool GsmModemPersona::Registered(double now) const {
    const int stat = RegStat(now);
    // Only 1 (home) and 5 (roaming) count as registered.
    return stat == 1 || stat == 5;
}

const GsmOperator* GsmModemPersona::CurrentOperator() const {
    // nullptr when the index is out of range, e.g. with an empty operator list.
    return operator_ < options_.operators.size() ? &options_.operators[operator_] : nullptr;
}

// ------------------------------------------------------------------- time

double GsmModemPersona::OnTick(SimContext& ctx) {
    const double now = ctx.NowMs();
    PowerOn(now);
    if (options_.vanishAtMs >= 0 && now - powerOn_ >= options_.vanishAtMs) vanished_ = true;
    if (vanished_) return -1;
    const double guard = s_[12] * 20.0;

    // Three pluses followed by a full guard time of silence complete the escape: the call stays
    // up, command entry restarts and OK is sent.
    if (call_ == Call::Data && pluses_ == 3 && now - lastPlus_ >= guard) {
        // The escape counts: the call stays up in online command state.
        pluses_ = 0;
        held_.clear();
        call_ = Call::OnlineCommand;
        entry_ = Entry::Idle;
        line_.clear();
        raw_.clear();
        Final(ctx, {}, {});
    } else if (call_ == Call::Data && pluses_ > 0 && pluses_ < 3 && now - lastPlus_ > guard) {
        std::string bytes = std::move(held_);
        held_.clear();
        pluses_ = 0;
        ToDevice(ctx, bytes);
    }
    if (call_ == Call::Dialing && now >= dialDue_) DialResult(ctx);
    for (auto due = ussdDue_.begin(); due != ussdDue_.end();) {
        // Answers that are due stay queued during a data call or an OBEX session and go out later.
        if (due->first > now || call_ == Call::Data || obexServer_) {
            ++due;
            continue;
        }
        Unsolicited(ctx, due->second);
        due = ussdDue_.erase(due);
    }

    if (device_) {
        device_->Run(now);
        // Device output reaches the host only during a data call; the device keeps running between
        // calls.
        if (call_ == Call::Data) {
            const std::string out = device_->DueOutput(now);
            if (!out.empty()) {
                device_->Sent(out.size(), now);
                AddLog(now, GsmLogEntry::Kind::FromDevice, out);
                Emit(ctx, out);
            }
        }
    }

    // The rest of a prompt, and the messages that arrived.
    if (!laterPrompt_.empty() && entry_ == Entry::Pdu) {
        Emit(ctx, laterPrompt_);
        laterPrompt_.clear();
    }
    // Messages wait while a line is being typed or a PDU is being entered.
    if (!incoming_.empty() && call_ != Call::Data && entry_ == Entry::Idle) {
        for (const auto& [pdu, report] : incoming_)
            for (const std::string& line : sms_->Incoming(pdu, report)) Unsolicited(ctx, line);
        incoming_.clear();
    }

    // Registration changes, told while the modem takes commands.
    const bool told = call_ != Call::Data && call_ != Call::Dialing;
    const int stat = RegStat(now);
    struct Reg {
        int& shown;
        int n;
        const char* prefix;
    };
    // Each report remembers the last state shown. The first tick only records it, and changes
    // during a data call or a dial are recorded without being reported, so they are skipped rather
    // than sent later.
    for (const Reg& r : {Reg{cregShown_, cregN_, "+CREG: "}, Reg{cgregShown_, cgregN_, "+CGREG: "}}) {
        if (stat == r.shown) continue;
        if (r.shown >= 0 && r.n > 0 && told) {
            std::string text = r.prefix + std::to_string(stat);
            if (r.n == 2 && Registered(now)) text += ",\"" + options_.lac + "\",\"" + options_.cellId + "\"";
            Unsolicited(ctx, text);
        }
        r.shown = stat;
    }

    double next = kNever;
    auto consider = [&](double at) {
        if (at > now && at < next) next = at;
    };
    if (pluses_ == 3) consider(lastPlus_ + guard);
    // One ms past the guard time, because the flush test above needs the time to be strictly
    // greater.
    if (pluses_ > 0 && pluses_ < 3) consider(lastPlus_ + guard + 1);
    if (call_ == Call::Dialing) consider(dialDue_);
    // A delayed prompt or waiting messages ask for a tick 1 ms later.
    if (!laterPrompt_.empty() || !incoming_.empty()) consider(now + 1);
    for (const auto& due : ussdDue_) consider(due.first);
    // Times at or before now are ignored by consider, so periods that have ended do not keep
    // asking for ticks.
    consider(powerOn_ + options_.simBusyMs);
    consider(powerOn_ + options_.csqUnknownMs);
    consider(regFrom_ + options_.registerMs);
    if (options_.vanishAtMs >= 0) consider(powerOn_ + options_.vanishAtMs);
    if (device_) {
        bool blocked = false;
        // The device is asked for its next due time within the next second.
        consider(device_->NextDue(now, now + 1000, blocked));
    }
    return next == kNever ? -1 : next;
}

}  // namespace qv::sim
