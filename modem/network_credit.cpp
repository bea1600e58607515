// The prepaid credit of the network handler (modem/network.h).
#include <charconv>
#include <iterator>

#include "core/format_settings.h"
#include "core/hex_text.h"
#include "core/ticks.h"
#include "core/tokenizer.h"
#include "core/value_text.h"
#include "modem/gsm_modem.h"
#include "modem/network.h"
#include "modem/sim_files.h"

namespace qv {

namespace {

// A meter read this long ago is stale.
constexpr std::uint32_t kFreshMeterMs = 10000;
// A service-code call or USSD request unanswered this long is given up ...
constexpr std::uint32_t kCreditRequestMs = 60000;
// ... and after this many in a row, the wish too.
constexpr int kCreditTries = 3;

// Each row maps an operator's numeric code, as compared by FindCreditMethod, to how its credit is
// asked for and the service code to send; the CallMeters row needs no code, since it reads the
// meters and price instead.
constexpr TCreditMethodRow kCreditMethods[] = {
    {"23001", TCreditMethod::ServiceCall, "*101#"},
    {"23003", TCreditMethod::Ussd, "*22#"},
    {"23002", TCreditMethod::CallMeters, ""},
};

// A meter counts as stale once kFreshMeterMs (10 s) have passed since its Tick; RecomputeCredit
// refuses to use a stale meter.
bool MeterStale(const TCallMeterValue& Meter, std::uint32_t TheTime) {
    return TicksElapsed(Meter.Tick, kFreshMeterMs, TheTime);
}

// The value of a call meter answer: hexadecimal digits (ACM is three bytes
// on the SIM); 0 when there are none.
std::uint32_t MeterNumber(std::string_view Text) {
    // At most 8 hex digits are read, which is all a uint32_t holds, so the value cannot overflow;
    // reading stops at the first non-hex character, e.g. "0001F4" gives 500.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < Text.size() && i < 8; ++i) {
        const int digit = HexDigitValue(Text[i], -1);
        if (digit < 0) return i == 0 ? 0 : value;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// The next comma-separated item of an answer, its quotes removed.
std::string NextCreditItem(std::string& Rest) {
    // Rest is consumed, so successive calls walk the items in order; leading blanks are cut first.
    CutBlanks(Rest);
    return CutItem(Rest, true, ",");
}

}  // namespace

// Linear search; an operator that is not listed gives nullptr, and callers then drop the credit
// wish.
const TCreditMethodRow* FindCreditMethod(std::string_view Numeric) {
    for (const TCreditMethodRow& row : kCreditMethods)
        if (row.numeric == Numeric) return &row;
    return nullptr;
}

// Uses up to 15 significant digits in general format, so 12.5 with ',' and currency "X" gives
// "12,5 X"; if to_chars fails, the number part is empty.
std::string FormatCredit(double Amount, char DecimalSeparator, const std::string& Currency) {
    char text[40];
    const auto [end, error] = std::to_chars(std::begin(text), std::end(text), Amount, std::chars_format::general, 15);
    std::string number(std::begin(text), error == std::errc() ? end : std::begin(text));
    for (char& c : number)
        if (c == '.') c = DecimalSeparator;
    return number + " " + Currency;
}

// ------------------------------------------------------------------ record

void VOrvModemPerifRecord_Network::SetCredit(const std::string& Text) {
    // Unchanged text is skipped, so Mark(kCredit) is only raised by a real change.
    if (Text == credit_) return;
    credit_ = Text;
    Mark(kCredit);
}

void VOrvModemPerifRecord_Network::ClearCredit(std::uint32_t RestartTime) {
    CreditWanted = false;
    Currency.clear();
    PricePerUnit = 0;
    // The meter ticks are set back from RestartTime by the freshness span, so the meters count as
    // stale at once and are read again before any credit is computed.
    std::uint32_t stale = RestartTime;
    DecCounter(stale, kFreshMeterMs);
    CallMeter.Tick = CallMeterMax.Tick = stale;
}

// ----------------------------------------------------------------- handler

void VOrvModemPerif_Network::AfterRestart(std::uint32_t TheTime) {
    // The handlers on the ACM and ACMmax files pass each new file content to MeterFileChanged; a
    // file the SIM record lacks gets no handler.
    VOrvModemPerif::AfterRestart(TheTime);
    VOrvModemPerifRecord_SIM& sim = Modem().SIM();
    for (const std::uint16_t id : {kSIMfileACM, kSIMfileACMmax})
        if (VOrvSIMfileE* file = sim.GetEF(id))
            file->AddChangeHandler(this, [this](VOrvSIMfileE& changed) { MeterFileChanged(changed); });
}

void VOrvModemPerif_Network::Tick(std::uint32_t TheTime) {
    VOrvModemPerif::Tick(TheTime);
    // Only a request still running after kCreditRequestMs (60 s) is given up.
    if (runningCredit_.empty() || !TicksElapsed(creditStart_, kCreditRequestMs, TheTime)) return;
    // The code is copied because SetRunningCredit clears runningCredit_ and the message still
    // needs it; answers and RecomputeCredit reset the timeout count, so only consecutive timeouts
    // reach kCreditTries.
    const std::string code = runningCredit_;
    SetRunningCredit({}, TheTime);
    if (++creditTimeouts_ >= kCreditTries) DropCreditWish("no answer to " + code);
}

void VOrvModemPerif_Network::SetRunningCredit(const std::string& Code, std::uint32_t TheTime) {
    const bool was = !runningCredit_.empty();
    runningCredit_ = Code;
    creditStart_ = TheTime;
    // The 'C' hold is taken only on the change from idle to running and released only on the
    // change back, so replacing one code with another keeps a single hold; creditStart_ restarts
    // on every call.
    if (!was && !Code.empty()) Engine().AddHold('C');
    if (was && Code.empty()) Engine().ReleaseHold('C');
}

// Clears the wish and the timeout count and reports the reason as a trace error.
void VOrvModemPerif_Network::DropCreditWish(const std::string& Why) {
    record_.CreditWanted = false;
    creditTimeouts_ = 0;
    Engine().FireError(VOrvDECTModemError::Trace, "Credit: " + Why);
}

void VOrvModemPerif_Network::CreditStep(std::uint32_t TheTime) {
    // Runs on every step while the wish stands; the running-request checks below keep it from
    // stacking requests.
    if (!record_.CreditWanted) return;
    // Without an operator to follow there is no method either.
    if (!record_.Options.Has(vsmpNet_workCOPS) || support_.cops == 2) {
        DropCreditWish("no operator");
        return;
    }
    const VOrvModemPerif_Network_Operator* current = record_.CurrentOperator();
    // With no current operator yet, the wish is kept and the step simply waits.
    if (!current) return;
    // The numeric code is on its way unless the modem has no such format.
    if (!current->Known(vsmpNetwork_COPSFormatNumeric) && support_.copsFormats[2] != 2) return;
    const TCreditMethodRow* method = FindCreditMethod(current->Numeric());
    if (!method) {
        DropCreditWish("no method for the operator " + current->Numeric());
        return;
    }
    const std::string code(method->serviceCode);
    switch (method->method) {
    case TCreditMethod::ServiceCall:
        // The dial passes through ClaimCredit, which takes "*...#" as the running code and starts
        // the timeout.
        if (runningCredit_.empty()) AddCommand("D" + code + ";", true, true);
        break;
    case TCreditMethod::Ussd:
        // Mode 1 makes ClaimCredit record the code as running.
        if (runningCredit_.empty()) AddCommand("+CUSD=1,\"" + code + "\"", true, true);
        break;
    case TCreditMethod::CallMeters: {
        VOrvModemPerifRecord_SIM& sim = Modem().SIM();
        const std::pair<TCallMeterValue*, std::uint16_t> meters[] = {{&record_.CallMeter, kSIMfileACM},
                                                                     {&record_.CallMeterMax, kSIMfileACMmax}};
        for (const auto& [meter, file] : meters) {
            // Only stale meters are read again: by AT command when the SIM has no file access,
            // otherwise by a file request whose answer arrives through MeterFileChanged.
            if (!MeterStale(*meter, TheTime)) continue;
            if (sim.Availability() == kSIMAccessNotSupported)
                AddCommand(file == kSIMfileACM ? "+CACM?" : "+CAMM?", false, false);
            else if (VOrvSIMfileE* ef = sim.GetEF(file))
                ef->RequestContents();
        }
        // The price is asked for only while no currency is known.
        if (record_.Currency.empty()) AddCommand("+CPUC?", false, false);
        break;
    }
    }
}

bool VOrvModemPerif_Network::ClaimCredit(std::uint32_t TheTime, std::string& Commands, int& Query) {
    using F = TCommandForm;
    struct Meter {
        std::string_view name;
        int read, set, test;
    };
    static constexpr Meter kMeters[] = {{"+CACM", kNetCACMRead, kNetCACMSet, kNetCACMTest},
                                        {"+CAMM", kNetCAMMRead, kNetCAMMSet, kNetCAMMTest},
                                        {"+CPUC", kNetCPUCRead, kNetCPUCSet, kNetCPUCTest}};
    std::string params;
    for (const Meter& m : kMeters) {
        const F f = ClaimCommand(Commands, m.name, &params);
        if (f == F::None) continue;
        // A form other than Read, Test or Set maps to kNetNone and is not claimed.
        Query = f == F::Read ? m.read : f == F::Test ? m.test : f == F::Set ? m.set : kNetNone;
        return Query != kNetNone;
    }
    if (const F f = ClaimCommand(Commands, "+CUSD", &params); f != F::None) {
        if (f == F::Read || f == F::Test) {
            Query = f == F::Read ? kNetCUSDRead : kNetCUSDTest;
            return true;
        }
        if (f != F::Set) return false;
        // A set form without a mode and a string stays on the list.
        std::string rest = params;
        // A missing mode gives -1 and rejects the command; e.g. +CUSD=1,"*5#" gives mode 1 and the
        // running code *5#, while any other mode ends the running request.
        const int mode = CutInteger(rest, -1);
        if (mode < 0 || rest.empty() || rest[0] != ',') return false;
        rest.erase(0, 1);
        Query = kNetCUSDSet;
        if (mode == 1)
            SetRunningCredit(NextCreditItem(rest), TheTime);
        else
            SetRunningCredit({}, TheTime);
        return true;
    }
    // A call to a service code: "D*...#;". Its answer comes as "+CUSD: ".
    if (Commands.size() > 2 && (Commands[0] == 'D' || Commands[0] == 'd') && Commands[1] == '*') {
        const std::size_t end = Commands.find("#;");
        if (end == std::string::npos || Commands.find_first_of("; ", 2) < end) return false;
        SetRunningCredit("*" + Commands.substr(2, end - 2) + "#", TheTime);
        Commands.erase(0, end + 2);
        Query = kNetNone;
        return true;
    }
    return false;
}

bool VOrvModemPerif_Network::CreditLine(const std::string& Text, std::uint32_t TheTime, bool& Advance,
                                        bool& Handled) {
    // True while some query other than the current line's is still waiting for its answer.
    const bool another = query_ > kNetNone && query_ < kNetAnswered;
    if (StartsWith(Text, "+CUSD: ")) {
        if (query_ == kNetCUSDRead || query_ == kNetCUSDTest) {
            Handled = true;
            SetQuery(kNetAnswered);
            return true;
        }
        // During a +CUSD set query, or with no request running, the line is recognised but left
        // unhandled.
        if (query_ == kNetCUSDSet || runningCredit_.empty()) return true;
        Handled = true;
        const VOrvModemPerif_Network_Operator* current = record_.CurrentOperator();
        const TCreditMethodRow* method = current ? FindCreditMethod(current->Numeric()) : nullptr;
        // The answer counts only for the current operator's own service code; for example, +CUSD:
        // 0,"text" has status 0 and sets the credit to "text". Status 0 or 2 also ends the wish.
        if (method && method->serviceCode == runningCredit_) {
            std::string rest = Text.substr(7);
            std::string status = NextCreditItem(rest);
            CutBlanks(status);
            const int value = CutInteger(status, 0);
            if (value == 0 || value == 2) {
                record_.CreditWanted = false;
                record_.SetCredit(NextCreditItem(rest));
            }
        }
        // Any +CUSD answer ends the running request and resets the timeout count, even if its
        // status is not accepted.
        creditTimeouts_ = 0;
        SetRunningCredit({}, TheTime);
        return true;
    }
    struct Meter {
        std::string_view prefix;
        int read, test;
        TCallMeterValue VOrvModemPerifRecord_Network::*meter;
    };
    // The member pointer picks the meter to fill; +CPUC has none and fills the currency and price
    // instead.
    static constexpr Meter kMeters[] = {
        {"+CACM: ", kNetCACMRead, kNetCACMTest, &VOrvModemPerifRecord_Network::CallMeter},
        {"+CAMM: ", kNetCAMMRead, kNetCAMMTest, &VOrvModemPerifRecord_Network::CallMeterMax},
        {"+CPUC: ", kNetCPUCRead, kNetCPUCTest, nullptr},
    };
    for (const Meter& m : kMeters) {
        if (!StartsWith(Text, m.prefix)) continue;
        if (query_ == m.test) {
            Handled = true;
            SetQuery(kNetAnswered);
        } else if (query_ == m.read) {
            Handled = true;
            std::string rest = Text.substr(m.prefix.size());
            if (m.meter) {
                record_.*m.meter = {MeterNumber(TrimControls(NextCreditItem(rest))), TheTime};
            } else {
                record_.Currency = TrimControls(NextCreditItem(rest));
                record_.PricePerUnit = StrToFloatAnySep(TrimControls(NextCreditItem(rest)), 1);
            }
            SetQuery(kNetAnswered);
            // The credit is computed again after each read, and RecomputeCredit only acts once the
            // currency and both meters are fresh.
            RecomputeCredit(TheTime);
        } else if (another) {
            Advance = true;
        }
        return true;
    }
    return false;
}

void VOrvModemPerif_Network::CreditError() {
    // A modem that cannot read the meters or the price gives no credit.
    if (record_.CreditWanted) DropCreditWish("the call meters cannot be read");
}

// Incomplete files are ignored; any file other than ACM is taken as ACMmax, the only other file
// registered.
void VOrvModemPerif_Network::MeterFileChanged(const VOrvSIMfileE& File) {
    if (!File.IsComplete()) return;
    const TCallMeterValue value{File.Value(0), File.LastUpdateTime()};
    (File.FileId() == kSIMfileACM ? record_.CallMeter : record_.CallMeterMax) = value;
    RecomputeCredit(File.LastUpdateTime());
}

void VOrvModemPerif_Network::RecomputeCredit(std::uint32_t TheTime) {
    if (record_.Currency.empty() || MeterStale(record_.CallMeter, TheTime) ||
        MeterStale(record_.CallMeterMax, TheTime))
        return;
    record_.CreditWanted = false;
    creditTimeouts_ = 0;
    // Working in double keeps a meter above its maximum from wrapping: it gives a negative credit.
    // For example, max 1000, meter 400 and price 0.05 give 600 * 0.05 = 30.
    const double units = static_cast<double>(record_.CallMeterMax.Value) - static_cast<double>(record_.CallMeter.Value);
    record_.SetCredit(FormatCredit(units * record_.PricePerUnit, FormatSettings().DecimalSeparator, record_.Currency));
}

}  // namespace qv
