#include "link/gui/link_gui_texts.h"

#include <string>
#include <string_view>

namespace qv {
namespace {

// The terminal's controls. Floating, its form is a window of its own and is
// translated in the form's section; docked as a page of a device frame, it
// is part of the main window and translated in that window's section, the
// page's tab too.
constexpr std::string_view kTerminalCzech = R"lng(VOrvTerminal1_RGroupMode="Režim"
VOrvTerminal1_SendLinebutton="Odeslat"
VOrvTerminal1_SendLinebutton_Hint="Odeslat s odřádkováním"
VOrvTerminal1_BtnDirect="Přímo"
VOrvTerminal1_BtnDirect_Hint="Odeslat bez odřádkování"
VOrvTerminal1_Clear="Vymazat"
VOrvTerminal1_Clear_Hint="Vymazat historii"
VOrvTerminal1_BtnUndock="Uvolnit okno"
VOrvTerminal1_BtnUndock_Hint="Uvolnit okno terminálu"
VOrvTerminal1_Page="Terminal"
)lng";

constexpr std::string_view kTerminalGerman = R"lng(VOrvTerminal1_RGroupMode="Modus"
VOrvTerminal1_SendLinebutton="Senden"
VOrvTerminal1_SendLinebutton_Hint="Mit Zeilenende senden"
VOrvTerminal1_BtnDirect="Direkt"
VOrvTerminal1_BtnDirect_Hint="Ohne Zeilenende senden"
VOrvTerminal1_Clear="Löschen"
VOrvTerminal1_Clear_Hint="Verlauf löschen"
VOrvTerminal1_BtnUndock="Fenster lösen"
VOrvTerminal1_BtnUndock_Hint="Das Terminalfenster lösen"
VOrvTerminal1_Page="Terminal"
)lng";

constexpr std::string_view kTerminalEnglish = R"lng(VOrvTerminal1_RGroupMode="Mode"
VOrvTerminal1_SendLinebutton="Send"
VOrvTerminal1_SendLinebutton_Hint="Send with a line end"
VOrvTerminal1_BtnDirect="Direct"
VOrvTerminal1_BtnDirect_Hint="Send without a line end"
VOrvTerminal1_Clear="Clear"
VOrvTerminal1_Clear_Hint="Clear the history"
VOrvTerminal1_BtnUndock="Undock"
VOrvTerminal1_BtnUndock_Hint="Undock the terminal window"
VOrvTerminal1_Page="Terminal"
)lng";

std::string Terminal(std::string_view caption, std::string_view controls) {
    std::string text = "[VOrvTerminal1_Form]\nVOrvTerminal1_Form=\"";
    text += caption;
    text += "\"\n";
    text += controls;
    return text + SectionsWithKeys({"FormMain"}, controls);
}

}  // namespace

TBuiltInTexts LinkGuiTexts() {
    return {.Name = "link-gui",
            .Czech = Terminal("Terminál", kTerminalCzech),
            .German = Terminal("Terminal", kTerminalGerman),
            .English = Terminal("Terminal", kTerminalEnglish)};
}

}  // namespace qv
