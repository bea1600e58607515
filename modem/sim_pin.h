// The SIM PIN handler of the GSM modem component: it keeps the SIM state
// ("+CPIN?") and unlocks the SIM or the phone by itself with the PIN, PIN2,
// PUK (with a new PIN), PUK2 (with a new PIN2) or phone lock code, taken
// from the record or from a code database keyed by the card number (ICCID)
// or, for the phone lock code, the IMEI. The modem is ready to go only with
// the SIM READY.
//
// Codes are secrets: they live in wiping strings, reach the modem alone in
// their command line and are shown masked in all reported traffic and
// traces. A code only goes out when it is one: a PIN, PIN2 or phone lock
// code of 4 to 8 digits, a PUK or PUK2 of 8 digits; any other text counts
// as no code, so nothing but digits can reach the command. A code the modem
// refused is remembered with the card (or phone) it was refused for and is
// not sent again to it; the controller restarts the modem after every call,
// so a memory that a restart emptied would let a wrong code be tried once a
// call until the SIM blocks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/secret_string.h"
#include "modem/gsm_perif.h"

namespace qv {

enum VOrvModemPerifCPINState : std::uint8_t {
    vsmpCPINState_Unknown = 0,     // not yet asked
    vsmpCPINStateNotInserted = 1,  // the SIM is missing or unusable
    vsmpCPINStateBlocked = 2,      // this value or a higher one: a SIM answered
    vsmpCPINStateSimPin = 3,
    vsmpCPINStateSimPin2 = 4,
    vsmpCPINStateSimPuk = 5,
    vsmpCPINStateSimPuk2 = 6,
    vsmpCPINStatePhSimPin = 7,
    vsmpCPINStateReady = 8,
};

using TNotifyPINEvent = std::function<void(const void* Sender, VOrvModemPerifCPINState Value)>;

// The kinds of code, numbered as the database's items (the phone lock code
// is the first item of its line).
enum class TPinKind : std::uint8_t { Pin = 0, Pin2 = 1, Puk = 2, Puk2 = 3, PhonePin = 4 };

// The two comment lines every code database begins with.
inline constexpr const char* kPinDatabaseComment1 = "; Line format 1: ICCID=pin,pin2,puk,puk2";
inline constexpr const char* kPinDatabaseComment2 = "; Line format 2: IMEI=ph-pin";

// Whether Code may go out as a code of Kind: 4 to 8 digits, 8 for a PUK.
bool IsSendableCode(TPinKind Kind, const TQvSecretString& Code);

class VOrvModemPerifRecord_CPIN {
public:
    VOrvModemPerifRecord_CPIN();
    ~VOrvModemPerifRecord_CPIN();
    VOrvModemPerifRecord_CPIN(const VOrvModemPerifRecord_CPIN&) = delete;
    VOrvModemPerifRecord_CPIN& operator=(const VOrvModemPerifRecord_CPIN&) = delete;

    VOrvModemPerifCPINState State() const { return state_; }
    // A change tells OnChange.
    void SetState(VOrvModemPerifCPINState Value);
    // Without telling anyone (a restart).
    void ResetState() { state_ = vsmpCPINState_Unknown; }

    // The codes; the new PIN and PIN2 sent with a PUK come from PIN and PIN2.
    // A replaced code is wiped.
    const TQvSecretString& PIN() const { return codes_[0]; }
    const TQvSecretString& PIN2() const { return codes_[1]; }
    const TQvSecretString& PUK() const { return codes_[2]; }
    const TQvSecretString& PUK2() const { return codes_[3]; }
    const TQvSecretString& PHPIN() const { return codes_[4]; }
    const TQvSecretString& Code(TPinKind Kind) const { return codes_[static_cast<std::size_t>(Kind)]; }
    void SetCode(TPinKind Kind, const TQvSecretString& Value);
    void SetPIN(const TQvSecretString& Value) { SetCode(TPinKind::Pin, Value); }
    void SetPIN2(const TQvSecretString& Value) { SetCode(TPinKind::Pin2, Value); }
    void SetPUK(const TQvSecretString& Value) { SetCode(TPinKind::Puk, Value); }
    void SetPUK2(const TQvSecretString& Value) { SetCode(TPinKind::Puk2, Value); }
    void SetPHPIN(const TQvSecretString& Value) { SetCode(TPinKind::PhonePin, Value); }

    // The database, always beginning with its two comment lines.
    const std::vector<TQvSecretString>& Database() const { return database_; }
    // Takes the lines (wiping the old ones) and puts the comment lines back.
    void SetDatabase(const std::vector<TQvSecretString>& Lines);

    // The code of Kind: the record's own, else item n of the database line
    // whose key (the text before "=", unquoted) equals Key exactly; empty
    // when there is none or it is not sendable.
    TQvSecretString LookUp(TPinKind Kind, const std::string& Key) const;

    std::function<void(VOrvModemPerifCPINState)> OnChange;

private:
    void RestoreComments();

    VOrvModemPerifCPINState state_ = vsmpCPINState_Unknown;
    std::array<TQvSecretString, 5> codes_;
    std::vector<TQvSecretString> database_;
};

// The queries, numbered as the handler keeps them.
enum : int {
    kPinNone = 0,
    kPinState = 1,     // "+CPIN?"
    kPin2State = 2,    // "+CPIN2?"
    kPinCode = 3,      // "+CPIN=" with a code
    kPin2Code = 4,     // "+CPIN2=" with a code
    kPinTest = 5,      // "+CPIN=?"
    kPin2Test = 6,     // "+CPIN2=?"
    kPinAnswered = 7,
};

class VOrvModemPerif_CPIN : public VOrvModemPerif {
public:
    VOrvModemPerif_CPIN(VOrvModem& Modem, TNotifyPINEvent* Event, VOrvModemPerifRecord_CPIN& Record);
    ~VOrvModemPerif_CPIN() override { record_.OnChange = nullptr; }

    void PollActive(std::uint32_t TheTime) override;
    void CommandDone(std::uint32_t TheTime, std::string& Commands) override;
    void ReceiveLine(std::uint32_t TheTime, const std::string& Line, bool& Advance, bool& Handled) override;
    void EstimateReplyTime(std::uint32_t& Ms, std::string& Commands) override;
    // A modem without SIM functions: the SIM counts as ready.
    void SettingChanged(std::uint32_t TheTime, int Kind) override;
    // Base; the state unknown without a notice. The refused codes stay.
    void Restart(std::uint32_t TheTime) override;
    void ResetComm(std::uint32_t TheTime) override;
    void Detach() override;
    std::string GetHint() const override;
    bool IsReadyToGo() const override { return record_.State() == vsmpCPINStateReady; }
    bool IsBusy() const override { return IsWaiting() || query_ != kPinNone; }

    const VOrvModemPerifRecord_CPIN& Record() const { return record_; }
    int Query() const { return query_; }
    // Whether Code was refused as a code of Kind for the card (or phone)
    // now in the modem.
    bool IsRefused(TPinKind Kind, const TQvSecretString& Code) const;
    // The code sent with the command in flight, and the new PIN sent with it.
    const TQvSecretString& CodeSent() const { return codeSent_; }
    const TQvSecretString& NewPinSent() const { return newPinSent_; }

private:
    struct TRefused {
        TQvSecretString code;
        std::string key;  // the ICCID, or the IMEI for the phone lock code
    };

    void SetQuery(int Query);
    // The key of the card, or the IMEI for the phone lock code.
    std::string KeyOf(TPinKind Kind) const;
    void Refuse(TPinKind Kind, const TQvSecretString& Code);
    void Accept(TPinKind Kind, const TQvSecretString& Code);
    // Queues the code command alone; false when there was nothing to send.
    bool SendCode(bool Pin2, TPinKind Kind, TPinKind NewKind);

    VOrvModemPerifRecord_CPIN& record_;
    TNotifyPINEvent* event_;
    int query_ = kPinNone;
    TQvSecretString codeSent_, newPinSent_;
    std::uint32_t lastAnswer_ = 0;
    std::array<TRefused, 5> refused_;
};

}  // namespace qv
