// The base of the GSM modem component's handlers (identity, PIN, operation,
// and the handlers of the network, calls, SMS and the rest): the seven
// operations the GSM component adds to the engine's handler base, and the
// services they share for reading the commands they claim and the results
// they get.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "modem/modem_perif.h"

namespace qv {

class VOrvModem;

// An event that carries only its sender (the component).
using TNotifyModemEvent = std::function<void(const void* Sender)>;

// The parameters of a "=" command at the front of Text, in a normalised form:
// items separated by ",", a quoted item (doubled quotes and "#" codes read)
// quoted again, a parenthesised group put back in parentheses. Reading stops
// at a blank or ";" (which stay in Text) or after an item not followed by a
// comma; Text keeps what follows.
std::string ReadParameterList(std::string& Text);

// Text in upper case (ASCII letters only, as modems write their commands).
std::string UpperAscii(std::string_view Text);
// Whether Commands begins with Name, compared without regard to case.
bool HeadIs(std::string_view Commands, std::string_view Name);

// A received line without its line end.
std::string LineText(const std::string& Line);

// The value list of a test answer: its first parenthesised list, normalised
// ("(0,1,4),(0-1)" gives "0-1,4"); an answer without one is read whole.
std::string TestValueList(const std::string& Value);

// A set of a record's options (an enumeration numbered from 0).
template <class TOption>
class TModemOptionSet {
public:
    constexpr TModemOptionSet() = default;
    constexpr TModemOptionSet(std::initializer_list<TOption> options) {
        for (const auto o : options) Include(o);
    }
    constexpr bool Has(TOption o) const { return (bits_ >> o) & 1u; }
    constexpr void Include(TOption o) { bits_ |= static_cast<std::uint8_t>(1u << o); }
    constexpr void Exclude(TOption o) { bits_ &= static_cast<std::uint8_t>(~(1u << o)); }
    constexpr bool operator==(const TModemOptionSet&) const = default;

private:
    std::uint8_t bits_ = 0;
};

// How a command stands at the head of a command list.
enum class TCommandForm : std::uint8_t {
    None,  // not this command
    Exec,  // the name alone
    Read,  // "?"
    Test,  // "=?"
    Set,   // "=" and parameters
};

// What a final result means to a handler.
enum class TFinalKind : std::uint8_t { None, Ok, Error, Busy, Other };

class VOrvModemPerif : public VOrvDECTModemPerif {
public:
    explicit VOrvModemPerif(VOrvModem& Modem);

    // ------------------------------------------- operations, in slot order

    // The identity handler learnt the manufacturer or the model (trimmed,
    // upper case).
    virtual void ModelQuirks(const std::string& Manufacturer, const std::string& Model);
    // The PDU sub-node's timer while it is active and Activity is Active.
    virtual void PollPDU(std::uint32_t TheTime);
    virtual void PDUReceived(std::uint32_t TheTime, std::string_view Data);
    virtual void PDUSent(std::uint32_t TheTime, std::string_view Data);
    virtual void PollOBEX(std::uint32_t TheTime);
    virtual void OBEXReceived(std::uint32_t TheTime, std::string_view Data);
    virtual void OBEXSent(std::uint32_t TheTime, std::string_view Data);

    // ------------------------------------------------------------ services

    VOrvModem& Modem() const { return *modem_; }

    // Claims Name (compared without regard to case) at the head of Commands:
    // the form that follows it, the name and its suffix cut off. For Set the
    // parameters are read with ReadParameterList into *Params. A name that
    // goes on with other characters is another command: None, nothing cut.
    static TCommandForm ClaimCommand(std::string& Commands, std::string_view Name, std::string* Params = nullptr);
    // The engine's current result as the handler takes it. A result that
    // ended a combined line early is read from its own line.
    TFinalKind FinalKind(const std::string& Line) const;
    // After a busy answer: false until AfterError has passed since the start
    // tick; then the waiting flag is cleared.
    bool WaitOver(std::uint32_t TheTime);
    // The presence test lets handlers send, and the engine is not busy for
    // this one.
    bool MaySend(std::uint32_t TheTime);

private:
    VOrvModem* modem_;
};

}  // namespace qv
