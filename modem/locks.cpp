/*
 * Handles the "+CLCK" facility lock command at the head of the engine's command list. CommandDone
 * cuts the command off the list and records its form in command_; for the set form it also keeps
 * the parameter list with the password masked. ReceiveLine then takes the "+CLCK: " status line of
 * a set command and passes its first word to the record. The record's OnNotify, set in the
 * constructor, fires the component's event. EstimateReplyTime prices the command by its facility,
 * and Restart and Detach clear the state and the event.
 */
#include "modem/locks.h"

#include <algorithm>

#include "core/tokenizer.h"
#include "modem/gsm_modem.h"

namespace qv {

namespace {

// The parameter list with its third item (the password) as "****", quoted
// when it was; the list is cleared.
std::string MaskPassword(std::string& List) {
    // item counts the commas outside quotes and parenthesised groups, so item 2 is the third
    // parameter. Example: "SC",1,"1234",1 becomes "SC",1,"****",1. At the second comma "\"****\""
    // is written and the characters of item 2 are dropped. The third comma sets item to 3, so
    // copying resumes.
    std::string masked;
    int item = 0;
    bool quoted = false;
    bool inGroup = false;
    for (std::size_t i = 0; i < List.size(); ++i) {
        const char c = List[i];
        if (!quoted && !inGroup && c == ',') {
            ++item;
            masked += c;
            if (item == 2) {
                const bool isQuoted = i + 1 < List.size() && List[i + 1] == '"';
                masked += isQuoted ? "\"****\"" : "****";
            }
            continue;
        }
        // Quote toggling runs even for the dropped password characters, so a comma inside a quoted
        // password does not end item 2.
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '(') inGroup = true;
        if (!quoted && c == ')') inGroup = false;
        if (item != 2) masked += c;
    }
    // The bytes are overwritten before clear() so the password does not stay in the string's
    // storage.
    std::fill(List.begin(), List.end(), '\0');
    List.clear();
    return masked;
}

}  // namespace

VOrvModemPerif_Locks::VOrvModemPerif_Locks(VOrvModem& Modem, TNotifyStringEvent* Event,
                                           VOrvModemPerifRecord_Locks& Record)
    : VOrvModemPerif(Modem), record_(Record), event_(Event) {
    // The lambda captures this; the destructor resets OnNotify so the record cannot call into a
    // destroyed handler. event_ is checked on every call because Detach may null it.
    record_.OnNotify = [this](const std::string& value) {
        if (event_ && *event_) (*event_)(&this->Modem(), value);
    };
}

void VOrvModemPerif_Locks::PollActive(std::uint32_t TheTime) { WaitOver(TheTime); }

void VOrvModemPerif_Locks::CommandDone(std::uint32_t, std::string& Commands) {
    if (!HeadIs(Commands, "+CLCK")) return;
    // rest is everything after the five characters of "+CLCK".
    const std::string_view rest = std::string_view(Commands).substr(5);
    if (rest.substr(0, 1) == "?") {
        Commands.erase(0, 6);
        command_ = kLockRead;
    } else if (rest.substr(0, 2) == "=?") {
        Commands.erase(0, 7);
        command_ = kLockTest;
    } else if (rest.size() > 1 && rest[0] == '=' && rest[1] != ' ' && rest[1] != ';') {
        Commands.erase(0, 6);
        std::string parameters = ReadParameterList(Commands);
        parameters_ = MaskPassword(parameters);
        command_ = kLockCommand;
    }
}

void VOrvModemPerif_Locks::ReceiveLine(std::uint32_t, const std::string& Line, bool& Advance, bool& Handled) {
    const VOrvDECTModemResult result = Engine().CurrentResult();
    if (result == VOrvDECTModemResult::Intermediate) {
        bool error = false;
        std::string text = ExtractBetweenTextEx(Line, "+CLCK: ", "\r\n", error);
        // Lines without the "+CLCK: " prefix are not this handler's.
        if (error || text.empty()) return;
        // A status line while no set command is current belongs to a later command. This also
        // covers a second status line after kLockAnswered.
        if (command_ != kLockCommand) {
            Advance = true;
            return;
        }
        Handled = true;
        command_ = kLockAnswered;
        record_.Notify(CutWord(text));
        return;
    }
    // Errors to the test and set forms are consumed; an error to the read form is not. Every final
    // result clears command_, so IsBusy turns false.
    if (result == VOrvDECTModemResult::Error && (command_ == kLockTest || command_ == kLockCommand)) Handled = true;
    command_ = kLockNone;
}

void VOrvModemPerif_Locks::EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) {
    if (!HeadIs(Commands, "+CLCK=")) return;
    std::string rest = Commands.substr(6);
    // The facility is upper-cased, so "fd" and "FD" both add kLockFixedDialling (2000 ms); any
    // other facility adds kLockOther (10000 ms).
    const std::string facility = UpperAscii(CutWord(rest));
    Ms += facility == "FD" ? kLockFixedDialling : kLockOther;
}

// command_ is cleared before the base Restart runs ResetComm and stamps the start tick.
void VOrvModemPerif_Locks::Restart(std::uint32_t TheTime) {
    command_ = kLockNone;
    VOrvModemPerif::Restart(TheTime);
}

void VOrvModemPerif_Locks::Detach() {
    VOrvModemPerif::Detach();
    event_ = nullptr;
}

}  // namespace qv
