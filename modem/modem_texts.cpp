#include "modem/modem_texts.h"

#include "core/text_source.h"
#include "core/utf8.h"

namespace qv {

namespace {

constexpr std::string_view kSection = "OrvDECTModem.Modem";

constexpr TModemBuiltInText kModemTexts[] = {
    {kModemTextsCzech, kSection, "HintAT", "(Presence test)"},
    {kModemTextsCzech, kSection, "HintDataMode", "Data mode"},
    {kModemTextsCzech, kSection, "HintCPIN", "AT+CPIN"},
    {kModemTextsCzech, kSection, "HintIdentity", "Identity"},
    {kModemTextsCzech, kSection, "HintOperation", "Operation"},
    {kModemTextsCzech, kSection, "HintNetwork", "Network"},
    {kModemTextsCzech, kSection, "HintCalls", "Calls"},
    {kModemTextsCzech, kSection, "DeviceReseted", "Zařízení bylo pravděpodobně odpojeno. Začít od začátku?"},

    {kModemTextsGerman, kSection, "HintAT", "(Anwesenheitstest)"},
    {kModemTextsGerman, kSection, "HintDataMode", "Datenmodus"},
    {kModemTextsGerman, kSection, "HintCPIN", "AT+CPIN"},
    {kModemTextsGerman, kSection, "HintIdentity", "Identität"},
    {kModemTextsGerman, kSection, "HintOperation", "Betrieb"},
    {kModemTextsGerman, kSection, "HintNetwork", "Netz"},
    {kModemTextsGerman, kSection, "HintCalls", "Anrufe"},
    {kModemTextsGerman, kSection, "DeviceReseted",
     "Das Gerät wurde wahrscheinlich getrennt. Von vorne beginnen?"},

    {kModemTextsEnglish, kSection, "HintAT", "(Presence test)"},
    {kModemTextsEnglish, kSection, "HintDataMode", "Data mode"},
    {kModemTextsEnglish, kSection, "HintCPIN", "AT+CPIN"},
    {kModemTextsEnglish, kSection, "HintIdentity", "Identity"},
    {kModemTextsEnglish, kSection, "HintOperation", "Operation"},
    {kModemTextsEnglish, kSection, "HintNetwork", "Network"},
    {kModemTextsEnglish, kSection, "HintCalls", "Calls"},
    {kModemTextsEnglish, kSection, "DeviceReseted", "The device was probably disconnected. Start from the beginning?"},
};

}  // namespace

std::span<const TModemBuiltInText> ModemBuiltInTexts() { return kModemTexts; }

std::string ModemTextDefault(std::string_view Key) {
    for (const auto& t : kModemTexts) {
        if (t.Language != kModemTextsCzech || t.Key != Key) continue;
        const std::u16string wide = Utf8ToWide(t.Text);
        return BuiltInText(std::u32string(wide.begin(), wide.end()));
    }
    return {};
}

}  // namespace qv
