/*
 * Builds the link GUI's built-in translations as language-file text, one string per language.
 * Terminal puts a language's control captions into the terminal form's section, then adds a
 * main-window section that names the docked page's tab with the same caption. LinkGuiTexts appends
 * the port failure texts and returns the three strings under the name "link-gui". Each raw string
 * keeps a newline after its last entry, so sections joined one after another each start on their
 * own line.
 */
#include "link/gui/link_gui_texts.h"

#include <string>
#include <string_view>

namespace qv {
namespace {

// The terminal's controls, translated in the form's own section whether it
// floats or is docked as a page of a device frame; that page, and so its
// tab, is the main window's.
constexpr std::string_view kTerminalCzech = R"lng(VOrvTerminal1_RGroupMode="Režim"
VOrvTerminal1_SendLinebutton="Odeslat"
VOrvTerminal1_SendLinebutton_Hint="Odeslat s odřádkováním"
VOrvTerminal1_BtnDirect="Přímo"
VOrvTerminal1_BtnDirect_Hint="Odeslat bez odřádkování"
VOrvTerminal1_Clear="Vymazat"
VOrvTerminal1_Clear_Hint="Vymazat historii"
VOrvTerminal1_BtnUndock="Uvolnit okno"
VOrvTerminal1_BtnUndock_Hint="Uvolnit okno terminálu"
)lng";

// Each language's terminal table carries the same nine keys in the same order, so the three
// strings differ only in their values.
constexpr std::string_view kTerminalGerman = R"lng(VOrvTerminal1_RGroupMode="Modus"
VOrvTerminal1_SendLinebutton="Senden"
VOrvTerminal1_SendLinebutton_Hint="Mit Zeilenende senden"
VOrvTerminal1_BtnDirect="Direkt"
VOrvTerminal1_BtnDirect_Hint="Ohne Zeilenende senden"
VOrvTerminal1_Clear="Löschen"
VOrvTerminal1_Clear_Hint="Verlauf löschen"
VOrvTerminal1_BtnUndock="Fenster lösen"
VOrvTerminal1_BtnUndock_Hint="Das Terminalfenster lösen"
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
)lng";

// Why a port failed, where the user can mend it ("%1" is the port).
constexpr std::string_view kPortCzech = R"lng([Texts]
PortNotAName="„%1“ není název portu: zadejte cestu k zařízení, např. /dev/ttyUSB0, nebo COMn."
PortNoPermission="K otevření %1 chybí oprávnění: přidejte uživatele do skupiny „dialout“ a znovu se přihlaste."
PortBusy="%1 používá jiný program (často správce modemů): ukončete ho, nebo mu port zakažte."
PortNotThere="%1 neexistuje: je převodník připojen?"
PortNotSerial="%1 není sériový port."
PortLost="Port %1 byl ztracen."
PortCannotOpen="%1 nelze otevřít (chyba systému %2)."
)lng";

// The German failure texts use the same placeholders as the Czech ones: %1 for the port, and %2,
// in PortCannotOpen only, for the system error.
constexpr std::string_view kPortGerman = R"lng([Texts]
PortNotAName="„%1“ ist kein Portname: geben Sie einen Gerätepfad wie /dev/ttyUSB0 oder COMn an."
PortNoPermission="Keine Berechtigung, %1 zu öffnen: fügen Sie den Benutzer der Gruppe „dialout“ hinzu und melden Sie sich neu an."
PortBusy="%1 wird von einem anderen Programm benutzt (oft einem Modem-Manager): beenden Sie es oder lassen Sie es den Port freigeben."
PortNotThere="%1 ist nicht vorhanden: ist der Adapter angeschlossen?"
PortNotSerial="%1 ist keine serielle Schnittstelle."
PortLost="Der Port %1 ist verloren gegangen."
PortCannotOpen="%1 kann nicht geöffnet werden (Systemfehler %2)."
)lng";

constexpr std::string_view kPortEnglish = R"lng([Texts]
PortNotAName="“%1” is not a port name: give a device path such as /dev/ttyUSB0, or COMn."
PortNoPermission="No permission to open %1: add the user to the “dialout” group and log in again."
PortBusy="%1 is in use by another program (often a modem manager): close that program or tell it to leave the port alone."
PortNotThere="%1 is not there: is the adapter plugged in?"
PortNotSerial="%1 is not a serial port."
PortLost="The port %1 is lost."
PortCannotOpen="Cannot open %1 (system error %2)."
)lng";

// The controls are written straight after the form's caption line, inside [VOrvTerminal1_Form].
// For example, Terminal("Terminal", kTerminalEnglish) gives the form's header,
// VOrvTerminal1_Form="Terminal", the nine English entries, then [FormMain] with
// VOrvTerminal1_Page="Terminal".
std::string Terminal(std::string_view caption, std::string_view controls) {
    std::string text = "[VOrvTerminal1_Form]\nVOrvTerminal1_Form=\"";
    text += caption;
    text += "\"\n";
    text += controls;
    // The caption appears a second time as the page's tab in the main window's section, so the
    // floating form and the docked page show one name.
    text += "[FormMain]\nVOrvTerminal1_Page=\"";
    text += caption;
    // The closing quote ends with a newline, so the [Texts] header that LinkGuiTexts appends
    // starts its own line.
    return text + "\"\n";
}

}  // namespace

// Each language is the terminal sections followed by the port texts; the German and English
// terminal captions are both "Terminal".
TBuiltInTexts LinkGuiTexts() {
    return {.Name = "link-gui",
            .Czech = Terminal("Terminál", kTerminalCzech) + std::string(kPortCzech),
            .German = Terminal("Terminal", kTerminalGerman) + std::string(kPortGerman),
            .English = Terminal("Terminal", kTerminalEnglish) + std::string(kPortEnglish)};
}

}  // namespace qv
