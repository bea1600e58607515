/*
 * Gives the GSM handlers their shared base and the text helpers they use on AT command lines. The
 * helpers split off a command's form and parameters, compare heads without regard to case, strip
 * CR LF and read range lists. The base's broadcast hooks do nothing, so a handler overrides only
 * those it needs. FinalKind, WaitOver and MaySend wrap the engine's result, timeouts and busy
 * state for a handler's own sending.
 */
#include "modem/gsm_perif.h"

#include "core/ascii.h"
#include "core/range_list.h"
#include "core/tokenizer.h"
#include "modem/gsm_modem.h"

namespace qv {

// Consumes parameters from the front of Text, stopping at a space or ';' or when no comma follows.
// Each token gets its quotes or parentheses back according to its first character, and the tokens
// are joined with commas.
std::string ReadParameterList(std::string& Text) {
    std::string params;
    bool first = true;
    while (!Text.empty() && Text[0] != ' ' && Text[0] != ';') {
        const char lead = Text[0];
        bool cutSeparator = false;
        const std::string token = CutTokenStr(Text, cutSeparator, " ;,");
        if (!first) params += ',';
        first = false;
        if (lead == '"')
            params += '"' + token + '"';
        else if (lead == '(')
            params += '(' + token + ')';
        else
            params += token;
        if (Text.empty() || Text[0] != ',') break;
        Text.erase(0, 1);
    }
    return params;
}

std::string UpperAscii(std::string_view Text) {
    std::string upper(Text);
    for (char& c : upper) c = AsciiUpper(c);
    return upper;
}

// Compares the head of Commands with Name without regard to case; Commands shorter than Name never
// match.
bool HeadIs(std::string_view Commands, std::string_view Name) {
    if (Commands.size() < Name.size()) return false;
    for (std::size_t i = 0; i < Name.size(); ++i)
        if (AsciiUpper(Commands[i]) != AsciiUpper(Name[i])) return false;
    return true;
}

std::string LineText(const std::string& Line) {
    std::string text = Line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

// Only the first parenthesised group is parsed, so "(0-3),(1)" reads "(0-3)". A value that does
// not start with "(" is parsed whole, and parse errors are ignored.
std::string TestValueList(const std::string& Value) {
    std::string rest = Value;
    CutBlanks(rest);
    bool error = false;
    if (rest.empty() || rest[0] != '(') return ParseRangeList(rest, error);
    const auto close = rest.find(')');
    return ParseRangeList(close == std::string::npos ? rest : rest.substr(0, close + 1), error);
}

VOrvModemPerif::VOrvModemPerif(VOrvModem& Modem) : VOrvDECTModemPerif(Modem), modem_(&Modem) {}

void VOrvModemPerif::ModelQuirks(const std::string&, const std::string&) {}
void VOrvModemPerif::PollPDU(std::uint32_t) {}
void VOrvModemPerif::PDUReceived(std::uint32_t, std::string_view) {}
void VOrvModemPerif::PDUSent(std::uint32_t, std::string_view) {}
void VOrvModemPerif::PollOBEX(std::uint32_t) {}
void VOrvModemPerif::OBEXReceived(std::uint32_t, std::string_view) {}
void VOrvModemPerif::OBEXSent(std::uint32_t, std::string_view) {}

// Order matters: "=?" is checked before "=", so "+CMGF=?" is Test rather than Set with "?". Exec
// needs the name to end at the string's end, a space or ';', so Name "+CMG" never claims "+CMGF".
// Example: "+CMGF=1;+CSQ" gives Set with Params "1".
TCommandForm VOrvModemPerif::ClaimCommand(std::string& Commands, std::string_view Name, std::string* Params) {
    if (!HeadIs(Commands, Name)) return TCommandForm::None;
    const std::string_view rest = std::string_view(Commands).substr(Name.size());
    if (rest.substr(0, 2) == "=?") {
        Commands.erase(0, Name.size() + 2);
        return TCommandForm::Test;
    }
    if (rest.substr(0, 1) == "?") {
        Commands.erase(0, Name.size() + 1);
        return TCommandForm::Read;
    }
    if (rest.substr(0, 1) == "=") {
        Commands.erase(0, Name.size() + 1);
        std::string params = ReadParameterList(Commands);
        if (Params) *Params = std::move(params);
        return TCommandForm::Set;
    }
    if (rest.empty() || rest[0] == ' ' || rest[0] == ';') {
        Commands.erase(0, Name.size());
        return TCommandForm::Exec;
    }
    return TCommandForm::None;
}

// When the engine dropped the line, the line is classified here, and an intermediate line then
// counts as Other rather than None.
TFinalKind VOrvModemPerif::FinalKind(const std::string& Line) const {
    VOrvDECTModemResult result = Engine().CurrentResult();
    if (result == VOrvDECTModemResult::Dropped) {
        result = Modem().ClassifyResult(Line);
        if (result == VOrvDECTModemResult::Intermediate) return TFinalKind::Other;
    }
    switch (result) {
    case VOrvDECTModemResult::Intermediate: return TFinalKind::None;
    case VOrvDECTModemResult::OK: return TFinalKind::Ok;
    case VOrvDECTModemResult::Error: return TFinalKind::Error;
    case VOrvDECTModemResult::Busy: return TFinalKind::Busy;
    default: return TFinalKind::Other;
    }
}

// Not waiting means ready at once. Otherwise the wait ends, and is cleared, once AfterError has
// passed since the handler's start tick.
bool VOrvModemPerif::WaitOver(std::uint32_t TheTime) {
    if (!IsWaiting()) return true;
    if (!StartTickElapsed(Engine().Timeouts().AfterError, TheTime)) return false;
    SetWaiting(false);
    return true;
}

// A handler may send only while the modem is usable and the engine is not busy for this handler.
bool VOrvModemPerif::MaySend(std::uint32_t TheTime) {
    return Engine().Present().Usable && !Engine().IsEngineBusy(TheTime, this);
}

}  // namespace qv
