/*
 * Holds the modem's hint and SMS-list texts as three built-in language blocks in the same
 * key="text" form. ModemBuiltInTexts hands all three to the language layer. ModemTextDefault looks
 * a key up in the Czech block alone and converts the text it finds.
 */
#include "modem/modem_texts.h"

#include "core/text_source.h"
#include "core/utf8.h"

namespace qv {

namespace {

// Every key follows a newline, which ModemTextDefault's search relies on.
constexpr std::string_view kCzech = R"lng([OrvDECTModem.Modem]
HintAT="(Test přítomnosti)"
HintDataMode="Datový režim"
HintCPIN="AT+CPIN"
HintIdentity="Identita"
HintOperation="Provoz"
HintNetwork="Síť"
HintCalls="Hovory"
HintSMSs="SMS"
DeviceReseted="Zařízení bylo pravděpodobně odpojeno. Začít od začátku?"
[OrvSMSList]
Ident="Id"
State="Stav"
Text="Text"
SMSState_0="Zjišťuji..."
SMSState_1="Chyba čtení PDU"
SMSState_2="Přijatá"
SMSState_3="Přečtená"
SMSState_4="Neodeslaná"
SMSState_5="Posílá se..."
SMSState_6="Ukládá se..."
SMSState_7="Chyba odeslání"
SMSState_8="Odeslána"
SMSState_9="Maže se..."
)lng";

constexpr std::string_view kGerman = R"lng([OrvDECTModem.Modem]
HintAT="(Anwesenheitstest)"
HintDataMode="Datenmodus"
HintCPIN="AT+CPIN"
HintIdentity="Identität"
HintOperation="Betrieb"
HintNetwork="Netz"
HintCalls="Anrufe"
HintSMSs="SMS"
DeviceReseted="Das Gerät wurde wahrscheinlich getrennt. Von vorne beginnen?"
[OrvSMSList]
Ident="Id"
State="Status"
Text="Text"
SMSState_0="Prüfe..."
SMSState_1="Fehler beim Lesen der PDU"
SMSState_2="Empfangen"
SMSState_3="Gelesen"
SMSState_4="Nicht gesendet"
SMSState_5="Wird gesendet..."
SMSState_6="Wird gespeichert..."
SMSState_7="Sendefehler"
SMSState_8="Gesendet"
SMSState_9="Wird gelöscht..."
)lng";

constexpr std::string_view kEnglish = R"lng([OrvDECTModem.Modem]
HintAT="(Presence test)"
HintDataMode="Data mode"
HintCPIN="AT+CPIN"
HintIdentity="Identity"
HintOperation="Operation"
HintNetwork="Network"
HintCalls="Calls"
HintSMSs="SMSs"
DeviceReseted="The device was probably disconnected. Start from the beginning?"
[OrvSMSList]
Ident="Id"
State="State"
Text="Text"
SMSState_0="Checking..."
SMSState_1="Error reading PDU"
SMSState_2="Received"
SMSState_3="Read"
SMSState_4="Unsent"
SMSState_5="Sending..."
SMSState_6="Storing..."
SMSState_7="Send error"
SMSState_8="Sent"
SMSState_9="Deleting..."
)lng";

}  // namespace

// The strings are copied, so the result does not refer to these constants.
TBuiltInTexts ModemBuiltInTexts() {
    return {.Name = "modem", .Czech = std::string(kCzech), .German = std::string(kGerman),
            .English = std::string(kEnglish)};
}

std::string ModemTextDefault(std::string_view Key) {
    std::string head = "\n";
    // The head ends in =" so a key cannot match a longer one. For example, "SMSState_1" finds
    // \nSMSState_1=" and never SMSState_10. For HintCalls, from points just past the opening
    // quote, and to points at the quote that ends the line.
    head.append(Key).append("=\"");
    const std::size_t at = kCzech.find(head);
    if (at == std::string_view::npos) return {};
    const std::size_t from = at + head.size();
    const std::size_t to = kCzech.find("\"\n", from);
    // The UTF-8 slice is widened to 16-bit units, each unit is copied into a 32-bit character, and
    // the result goes to BuiltInText.
    const std::u16string wide = Utf8ToWide(kCzech.substr(from, to - from));
    return BuiltInText(std::u32string(wide.begin(), wide.end()));
}

}  // namespace qv
