#include "modem/modem_texts.h"

#include "core/text_source.h"
#include "core/utf8.h"

namespace qv {

namespace {

constexpr std::string_view kSection = "OrvDECTModem.Modem";
// The texts of the SMS list's view.
constexpr std::string_view kSmsSection = "OrvSMSList";

constexpr TModemBuiltInText kModemTexts[] = {
    {kModemTextsCzech, kSection, "HintAT", "(Presence test)"},
    {kModemTextsCzech, kSection, "HintDataMode", "Data mode"},
    {kModemTextsCzech, kSection, "HintCPIN", "AT+CPIN"},
    {kModemTextsCzech, kSection, "HintIdentity", "Identity"},
    {kModemTextsCzech, kSection, "HintOperation", "Operation"},
    {kModemTextsCzech, kSection, "HintNetwork", "Network"},
    {kModemTextsCzech, kSection, "HintCalls", "Calls"},
    {kModemTextsCzech, kSection, "HintSMSs", "SMSs"},
    {kModemTextsCzech, kSection, "DeviceReseted", "Zařízení bylo pravděpodobně odpojeno. Začít od začátku?"},
    {kModemTextsCzech, kSmsSection, "Ident", "Id"},
    {kModemTextsCzech, kSmsSection, "State", "Stav"},
    {kModemTextsCzech, kSmsSection, "Text", "Text"},
    {kModemTextsCzech, kSmsSection, "SMSState_0", "Zjišťuji..."},
    {kModemTextsCzech, kSmsSection, "SMSState_1", "Chyba čtení PDU"},
    {kModemTextsCzech, kSmsSection, "SMSState_2", "Přijatá"},
    {kModemTextsCzech, kSmsSection, "SMSState_3", "Přečtená"},
    {kModemTextsCzech, kSmsSection, "SMSState_4", "Neodeslaná"},
    {kModemTextsCzech, kSmsSection, "SMSState_5", "Posílá se..."},
    {kModemTextsCzech, kSmsSection, "SMSState_6", "Ukládá se..."},
    {kModemTextsCzech, kSmsSection, "SMSState_7", "Chyba odeslání"},
    {kModemTextsCzech, kSmsSection, "SMSState_8", "Odeslána"},
    {kModemTextsCzech, kSmsSection, "SMSState_9", "Maže se..."},

    {kModemTextsGerman, kSection, "HintAT", "(Anwesenheitstest)"},
    {kModemTextsGerman, kSection, "HintDataMode", "Datenmodus"},
    {kModemTextsGerman, kSection, "HintCPIN", "AT+CPIN"},
    {kModemTextsGerman, kSection, "HintIdentity", "Identität"},
    {kModemTextsGerman, kSection, "HintOperation", "Betrieb"},
    {kModemTextsGerman, kSection, "HintNetwork", "Netz"},
    {kModemTextsGerman, kSection, "HintCalls", "Anrufe"},
    {kModemTextsGerman, kSection, "HintSMSs", "SMS"},
    {kModemTextsGerman, kSection, "DeviceReseted",
     "Das Gerät wurde wahrscheinlich getrennt. Von vorne beginnen?"},
    {kModemTextsGerman, kSmsSection, "Ident", "Id"},
    {kModemTextsGerman, kSmsSection, "State", "Status"},
    {kModemTextsGerman, kSmsSection, "Text", "Text"},
    {kModemTextsGerman, kSmsSection, "SMSState_0", "Prüfe..."},
    {kModemTextsGerman, kSmsSection, "SMSState_1", "Fehler beim Lesen der PDU"},
    {kModemTextsGerman, kSmsSection, "SMSState_2", "Empfangen"},
    {kModemTextsGerman, kSmsSection, "SMSState_3", "Gelesen"},
    {kModemTextsGerman, kSmsSection, "SMSState_4", "Nicht gesendet"},
    {kModemTextsGerman, kSmsSection, "SMSState_5", "Wird gesendet..."},
    {kModemTextsGerman, kSmsSection, "SMSState_6", "Wird gespeichert..."},
    {kModemTextsGerman, kSmsSection, "SMSState_7", "Sendefehler"},
    {kModemTextsGerman, kSmsSection, "SMSState_8", "Gesendet"},
    {kModemTextsGerman, kSmsSection, "SMSState_9", "Wird gelöscht..."},

    {kModemTextsEnglish, kSection, "HintAT", "(Presence test)"},
    {kModemTextsEnglish, kSection, "HintDataMode", "Data mode"},
    {kModemTextsEnglish, kSection, "HintCPIN", "AT+CPIN"},
    {kModemTextsEnglish, kSection, "HintIdentity", "Identity"},
    {kModemTextsEnglish, kSection, "HintOperation", "Operation"},
    {kModemTextsEnglish, kSection, "HintNetwork", "Network"},
    {kModemTextsEnglish, kSection, "HintCalls", "Calls"},
    {kModemTextsEnglish, kSection, "HintSMSs", "SMSs"},
    {kModemTextsEnglish, kSection, "DeviceReseted", "The device was probably disconnected. Start from the beginning?"},
    {kModemTextsEnglish, kSmsSection, "Ident", "Id"},
    {kModemTextsEnglish, kSmsSection, "State", "State"},
    {kModemTextsEnglish, kSmsSection, "Text", "Text"},
    {kModemTextsEnglish, kSmsSection, "SMSState_0", "Checking..."},
    {kModemTextsEnglish, kSmsSection, "SMSState_1", "Error reading PDU"},
    {kModemTextsEnglish, kSmsSection, "SMSState_2", "Received"},
    {kModemTextsEnglish, kSmsSection, "SMSState_3", "Read"},
    {kModemTextsEnglish, kSmsSection, "SMSState_4", "Unsent"},
    {kModemTextsEnglish, kSmsSection, "SMSState_5", "Sending..."},
    {kModemTextsEnglish, kSmsSection, "SMSState_6", "Storing..."},
    {kModemTextsEnglish, kSmsSection, "SMSState_7", "Send error"},
    {kModemTextsEnglish, kSmsSection, "SMSState_8", "Sent"},
    {kModemTextsEnglish, kSmsSection, "SMSState_9", "Deleting..."},
};

}  // namespace

std::span<const TModemBuiltInText> ModemBuiltInTexts() { return kModemTexts; }

TBuiltInTexts ModemTexts() {
    // One language's sections, in the order of the table.
    auto language = [](std::uint16_t id) {
        std::string text;
        std::string_view section;
        for (const auto& t : kModemTexts) {
            if (t.Language != id) continue;
            if (t.Section != section) {
                section = t.Section;
                text += '[';
                text += section;
                text += "]\n";
            }
            text += t.Key;
            text += "=\"";
            text += t.Text;
            text += "\"\n";
        }
        return text;
    };
    return {.Name = "modem",
            .Czech = language(kModemTextsCzech),
            .German = language(kModemTextsGerman),
            .English = language(kModemTextsEnglish)};
}

std::string ModemTextDefault(std::string_view Key) {
    for (const auto& t : kModemTexts) {
        if (t.Language != kModemTextsCzech || t.Key != Key) continue;
        const std::u16string wide = Utf8ToWide(t.Text);
        return BuiltInText(std::u32string(wide.begin(), wide.end()));
    }
    return {};
}

}  // namespace qv
