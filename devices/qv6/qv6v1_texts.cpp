/*
 * Builds the built-in texts of the QV6 version 1 frame in Czech, German and English. For each
 * language it starts from the communicator frames' shared text and drops every shared line whose
 * key the frame's own text also gives. It then appends the frame's own lines and wraps the result
 * as the frame's section for the listed device identification. A key is the part of a line before
 * its first '=', so the frame's text wins over the shared one for a repeated key.
 */
#include "devices/qv6/qv6v1_texts.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "devices/basic/basic_texts.h"

namespace qv {
namespace {

// The device identifications handed to FrameSections for each of the three languages.
constexpr std::string_view kQV6V1FrameDevices[] = {"A0D302"};

// The frame's own keys; a key the communicator frames share gets this
// frame's text.
constexpr std::string_view kQV6V1Czech = R"lng(SheetVDins="Virtuální vstupy"
GroupInit="Inici"
LabelModemInits="Inicializace modemu:"
CheckStateToT0="Posílat stav vždy i na T0"
CheckPINAuth="Vyžadovat autentifikaci PINem"
GroupMsgSendOnQV6="Zpráva při ..."
LabelOnOffQV6="Zapnutí/vypnutí"
LabelMainPwrQV6="Změně napájení"
CheckSendOnMsgQV6_Hint="Zpráva při zapnutí"
CheckSendOffMsgQV6_Hint="Zpráva při vypnutí"
CheckMainPwrOnQV6_Hint="Zpráva při obnovení napájení"
CheckMainPwrOffQV6_Hint="Zpráva při výpadku napájení"
)lng";

// Same keys as the Czech text, so the override works the same way for every language.
constexpr std::string_view kQV6V1German = R"lng(SheetVDins="Virtuelle Eingänge"
GroupInit="Initialisierung"
LabelModemInits="Modeminitialisierung:"
CheckStateToT0="Zustand immer auch an T0 senden"
CheckPINAuth="Authentifizierung mit PIN verlangen"
GroupMsgSendOnQV6="Meldung bei ..."
LabelOnOffQV6="Ein-/Ausschalten"
LabelMainPwrQV6="Änderung der Versorgung"
CheckSendOnMsgQV6_Hint="Meldung beim Einschalten"
CheckSendOffMsgQV6_Hint="Meldung beim Ausschalten"
CheckMainPwrOnQV6_Hint="Meldung bei Wiederkehr der Versorgung"
CheckMainPwrOffQV6_Hint="Meldung bei Ausfall der Versorgung"
)lng";

constexpr std::string_view kQV6V1English = R"lng(SheetVDins="Virtual inputs"
GroupInit="Initialisation"
LabelModemInits="Modem initialisation:"
CheckStateToT0="Always send the state to T0 too"
CheckPINAuth="Require authentication by PIN"
GroupMsgSendOnQV6="Message on ..."
LabelOnOffQV6="Switching on/off"
LabelMainPwrQV6="Main power change"
CheckSendOnMsgQV6_Hint="Message on switching on"
CheckSendOffMsgQV6_Hint="Message on switching off"
CheckMainPwrOnQV6_Hint="Message when main power returns"
CheckMainPwrOffQV6_Hint="Message on main power failure"
)lng";

// The lines of a piece of language text, each with its line end.
std::vector<std::string_view> QV6V1TextLines(std::string_view text) {
    // Each view points into `text`, so the lines stay valid only as long as the text they were cut
    // from.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // For "a=1\nb=2" the first cut is "a=1\n", with end + 1 keeping the line end. The rest,
        // "b=2", has no '\n' and is taken whole. An empty text gives no lines.
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end == std::string_view::npos ? text.size() : end + 1));
        // The prefix removed is exactly the line just pushed, so the loop always advances and
        // ends.
        text.remove_prefix(lines.back().size());
    }
    return lines;
}

// The key of a line `key="text"`.
std::string_view QV6V1KeyOf(std::string_view line) { return line.substr(0, line.find('=')); }

// The shared lines whose keys `own` does not give, then `own`.
std::string QV6V1Overridden(std::string_view shared, std::string_view own) {
    // Holds views into `own`. A line without '=' counts its whole text as its key, since find
    // gives npos and substr then takes everything.
    std::set<std::string_view> ownKeys;
    for (const std::string_view line : QV6V1TextLines(own)) ownKeys.insert(QV6V1KeyOf(line));
    std::string text;
    for (const std::string_view line : QV6V1TextLines(shared)) {
        // A shared key given by `own` is dropped wherever it appears, even when it occurs more
        // than once.
        if (!ownKeys.count(QV6V1KeyOf(line))) text += line;
    }
    // The frame's own lines come last, after the surviving shared lines in their shared order.
    return text + std::string(own);
}

}  // namespace

TBuiltInTexts QV6V1Texts() {
    // The shared texts are fetched once and reused for all three languages.
    const TCommunicatorFrameTexts shared = CommunicatorFrameTexts();
    return {
        .Name = "devices-qv6-v1",
        .Czech = FrameSections(kQV6V1FrameDevices, QV6V1Overridden(shared.Czech, kQV6V1Czech), ""),
        .German = FrameSections(kQV6V1FrameDevices, QV6V1Overridden(shared.German, kQV6V1German), ""),
        .English = FrameSections(kQV6V1FrameDevices, QV6V1Overridden(shared.English, kQV6V1English), ""),
    };
}

}  // namespace qv
