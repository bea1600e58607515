#include "modem/modem_texts.h"

#include "core/text_source.h"
#include "core/utf8.h"

namespace qv {

namespace {

constexpr std::string_view kCzech = R"lng([OrvDECTModem.Modem]
HintAT="(Presence test)"
HintDataMode="Data mode"
HintCPIN="AT+CPIN"
HintIdentity="Identity"
HintOperation="Operation"
HintNetwork="Network"
HintCalls="Calls"
DeviceReseted="Zařízení bylo pravděpodobně odpojeno. Začít od začátku?"
)lng";

constexpr std::string_view kGerman = R"lng([OrvDECTModem.Modem]
HintAT="(Anwesenheitstest)"
HintDataMode="Datenmodus"
HintCPIN="AT+CPIN"
HintIdentity="Identität"
HintOperation="Betrieb"
HintNetwork="Netz"
HintCalls="Anrufe"
DeviceReseted="Das Gerät wurde wahrscheinlich getrennt. Von vorne beginnen?"
)lng";

constexpr std::string_view kEnglish = R"lng([OrvDECTModem.Modem]
HintAT="(Presence test)"
HintDataMode="Data mode"
HintCPIN="AT+CPIN"
HintIdentity="Identity"
HintOperation="Operation"
HintNetwork="Network"
HintCalls="Calls"
DeviceReseted="The device was probably disconnected. Start from the beginning?"
)lng";

}  // namespace

TBuiltInTexts ModemBuiltInTexts() {
    return {.Name = "modem", .Czech = std::string(kCzech), .German = std::string(kGerman),
            .English = std::string(kEnglish)};
}

std::string ModemTextDefault(std::string_view Key) {
    std::string head = "\n";
    head.append(Key).append("=\"");
    const std::size_t at = kCzech.find(head);
    if (at == std::string_view::npos) return {};
    const std::size_t from = at + head.size();
    const std::size_t to = kCzech.find("\"\n", from);
    const std::u16string wide = Utf8ToWide(kCzech.substr(from, to - from));
    return BuiltInText(std::u32string(wide.begin(), wide.end()));
}

}  // namespace qv
