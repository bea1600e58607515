// The texts the connection shows in the main window's controls that follow
// its state: the port label, the Connect button and the port button. One
// table, so that the window can make room for the longest text of each
// control before it is ever shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
inline constexpr TStateText kPortConnect{"CommPortConnect", U"Připojit"};
inline constexpr TStateText kPortDisconnect{"CommPortDisconnect", U"Odpojit"};
inline constexpr TStateText kPortBlocked{"CommPortBlocked", U"Port blokován"};
inline constexpr TStateText kPortFreed{"CommPortFreed", U"Port uvolněn"};
inline constexpr TStateText kPortOK{"CommPortOK", U"Připojeno"};
inline constexpr TStateText kPortSearch{"CommPortSearch", U"Hledám zařízení"};
inline constexpr TStateText kPortInitModem{"CommPortInitModem", U"Inicializuji modem"};
inline constexpr TStateText kPortDiscDev{"CommPortDiscDev", U"Odpojuji zařízení"};
inline constexpr TStateText kPortDiscMod{"CommPortDiscMod", U"Odpojuji modem"};

inline constexpr TStateText kConnectButton[] = {kConnectDo, kConnectCancel, kConnectBreak, kConnectDis};
inline constexpr TStateText kPortButton[] = {kPortConnect, kPortDisconnect};
inline constexpr TStateText kPortLabel[] = {kPortBlocked, kPortFreed,     kPortOK,     kPortSearch,
                                            kPortInitModem, kPortDiscDev, kPortDiscMod};
}  // namespace state_text

// The text in the language `texts` answers in (Windows-1250).
inline std::string StateText(const ITextSource& texts, const TStateText& text) {
    return texts.Text("Texts", text.Key, BuiltInText(text.BuiltIn));
}

template <std::size_t N>
std::vector<std::string> StateTexts(const ITextSource& texts, const TStateText (&list)[N]) {
    std::vector<std::string> all;
    for (const TStateText& text : list) all.push_back(StateText(texts, text));
    return all;
}

}  // namespace qv
