// The texts the connection shows in the main window's controls that follow
// its state: the port label, the Connect button and the port button. One
// table, so that the window can make room for the longest text of each
// control before it is ever shown. Besides, the hints that say why a button
// cannot run its action.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/shell.h"
#include "core/text_source.h"

namespace qv {

// A text of the section "Texts": its key and its built-in Czech text.
struct TStateText {
    const char* Key;
    std::u32string_view BuiltIn;
};

namespace state_text {
inline constexpr TStateText kConnectDo{"ConnectDo", U"Připojit"};
inline constexpr TStateText kConnectCancel{"ConnectCancel", U"Přerušit"};
inline constexpr TStateText kConnectBreak{"ConnectBreak", U"Rozpojit"};
inline constexpr TStateText kConnectDis{"ConnectDis", U"Odpojit"};
// The port button beside the port box opens and closes the port itself:
// its captions differ from the Connect button's.
inline constexpr TStateText kPortConnect{"CommPortConnect", U"Otevřít"};
inline constexpr TStateText kPortDisconnect{"CommPortDisconnect", U"Zavřít"};
inline constexpr TStateText kPortBlocked{"CommPortBlocked", U"Port blokován"};
inline constexpr TStateText kPortFreed{"CommPortFreed", U"Port uvolněn"};
inline constexpr TStateText kPortOK{"CommPortOK", U"Připojeno"};
inline constexpr TStateText kPortSearch{"CommPortSearch", U"Hledám zařízení"};
inline constexpr TStateText kPortInitModem{"CommPortInitModem", U"Inicializuji modem"};
inline constexpr TStateText kPortDialing{"CommPortDialing", U"Vytáčím číslo"};
inline constexpr TStateText kPortCallBusy{"CommPortCallBusy", U"Obsazeno"};
inline constexpr TStateText kPortNoCarrier{"CommPortNoCarrier", U"Nedostupné"};
inline constexpr TStateText kPortCallEnded{"CommPortCallEnded", U"Hovor skončil"};
inline constexpr TStateText kPortDiscDev{"CommPortDiscDev", U"Odpojuji zařízení"};
inline constexpr TStateText kPortDiscMod{"CommPortDiscMod", U"Odpojuji modem"};

inline constexpr TStateText kConnectButton[] = {kConnectDo, kConnectCancel, kConnectBreak, kConnectDis};
inline constexpr TStateText kPortButton[] = {kPortConnect, kPortDisconnect};
inline constexpr TStateText kPortLabel[] = {kPortBlocked,   kPortFreed,     kPortOK,        kPortSearch,
                                            kPortInitModem, kPortDialing,   kPortCallBusy,  kPortNoCarrier,
                                            kPortCallEnded, kPortDiscDev,   kPortDiscMod};

inline constexpr TStateText kWhyClosing{"HintClosing", U"Program se ukončuje."};
inline constexpr TStateText kWhyLinkEnding{"HintLinkEnding", U"Spojení se zařízením se právě ukončuje."};
inline constexpr TStateText kWhyNothingLoaded{"NothingToWrite",
                                              U"Není nahrána žádná konfigurace, do zařízení není co zapsat."};
inline constexpr TStateText kWhyTransfer{"HintTransferRunning", U"Právě probíhá čtení nebo zápis."};
inline constexpr TStateText kWhyNoTransfer{"HintNoTransfer", U"Neprobíhá žádné čtení ani zápis."};
}  // namespace state_text

// The text in the language `texts` answers in (Windows-1250).
inline std::string StateText(const ITextSource& texts, const TStateText& text) {
    return texts.Text("Texts", text.Key, BuiltInText(text.BuiltIn));
}

// Why a button cannot run its action; empty when it can.
inline std::string ButtonReasonText(const ITextSource& texts, TButtonReason reason) {
    switch (reason) {
        case TButtonReason::None: break;
        case TButtonReason::Closing: return StateText(texts, state_text::kWhyClosing);
        case TButtonReason::LinkEnding: return StateText(texts, state_text::kWhyLinkEnding);
        case TButtonReason::NothingLoaded: return StateText(texts, state_text::kWhyNothingLoaded);
        case TButtonReason::Transfer: return StateText(texts, state_text::kWhyTransfer);
        case TButtonReason::NoTransfer: return StateText(texts, state_text::kWhyNoTransfer);
    }
    return {};
}

template <std::size_t N>
std::vector<std::string> StateTexts(const ITextSource& texts, const TStateText (&list)[N]) {
    std::vector<std::string> all;
    for (const TStateText& text : list) all.push_back(StateText(texts, text));
    return all;
}

}  // namespace qv
