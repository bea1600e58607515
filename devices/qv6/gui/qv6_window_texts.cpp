/*
 * Holds the user-list window's built-in texts in Czech, German and English as raw string literals.
 * Each literal is one section named after the window, with one key per caption, hint and column
 * caption. QV6WindowTexts hands the three out together as one set, and RegisterQv6Windows adds
 * that set to a program's factories along with the action-window and analogue-input sets. The keys
 * follow the controls' object names: a "_Hint" suffix marks a tooltip, and "<tree>_<n>" marks the
 * n-th column caption, which Columns in the window reads by index.
 */
#include "devices/qv6/gui/qv6_window_texts.h"

#include "app/module_table.h"

namespace qv {
namespace {

// The columns of the tables are keyed by the tree's name and the column.

constexpr const char* kCzech = R"lng(
[FormQV6UserList]
FormQV6UserList="Seznam uživatelů"
LabelAvailable="Definovaní uživatelé"
LabelSelected="Vybraní"
BtnSelect=">>"
BtnSelect_Hint="Přidat vybrané uživatele do seznamu"
BtnUnselect="<<"
BtnUnselect_Hint="Odebrat vybrané uživatele ze seznamu"
BtnAdd="Nový"
BtnAdd_Hint="Přidat nového uživatele (Insert)"
BtnEdit="Upravit"
BtnEdit_Hint="Upravit vybranou položku uživatele"
BBtnMoveGlobalUp_Hint="Posunout vybrané uživatele nahoru"
BBtnMoveGlobalDown_Hint="Posunout vybrané uživatele dolů"
BtnOK="OK"
BtnCancel="Storno"
VSTAvailable_0="Telefon"
VSTAvailable_1="Jméno"
VSTAvailable_2="Heslo"
VSTAvailable_3="Prefix"
VSTSelected_0="Jméno"
)lng";

// The German and English sections use exactly the same keys as the Czech one, so a lookup finds a
// text in whichever language is active.
constexpr const char* kGerman = R"lng(
[FormQV6UserList]
FormQV6UserList="Benutzerliste"
LabelAvailable="Definierte Benutzer"
LabelSelected="Ausgewählt"
BtnSelect=">>"
BtnSelect_Hint="Ausgewählte Benutzer in die Liste aufnehmen"
BtnUnselect="<<"
BtnUnselect_Hint="Ausgewählte Benutzer aus der Liste entfernen"
BtnAdd="Neu"
BtnAdd_Hint="Neuen Benutzer hinzufügen (Einfg)"
BtnEdit="Bearbeiten"
BtnEdit_Hint="Ausgewähltes Feld des Benutzers bearbeiten"
BBtnMoveGlobalUp_Hint="Ausgewählte Benutzer nach oben verschieben"
BBtnMoveGlobalDown_Hint="Ausgewählte Benutzer nach unten verschieben"
BtnOK="OK"
BtnCancel="Abbrechen"
VSTAvailable_0="Telefon"
VSTAvailable_1="Name"
VSTAvailable_2="Passwort"
VSTAvailable_3="Präfix"
VSTSelected_0="Name"
)lng";

constexpr const char* kEnglish = R"lng(
[FormQV6UserList]
FormQV6UserList="User list"
LabelAvailable="Defined users"
LabelSelected="Selected"
BtnSelect=">>"
BtnSelect_Hint="Add the selected users to the list"
BtnUnselect="<<"
BtnUnselect_Hint="Remove the selected users from the list"
BtnAdd="New"
BtnAdd_Hint="Add a new user (Insert)"
BtnEdit="Edit"
BtnEdit_Hint="Edit the selected field of the user"
BBtnMoveGlobalUp_Hint="Move the selected users up"
BBtnMoveGlobalDown_Hint="Move the selected users down"
BtnOK="OK"
BtnCancel="Cancel"
VSTAvailable_0="Phone"
VSTAvailable_1="Name"
VSTAvailable_2="Password"
VSTAvailable_3="Prefix"
VSTSelected_0="Name"
)lng";

}  // namespace

// All three languages travel in one TBuiltInTexts under the single name "qv6-windows".
TBuiltInTexts QV6WindowTexts() {
    return {.Name = "qv6-windows", .Czech = kCzech, .German = kGerman, .English = kEnglish};
}

// Three separate text sets go in, so that the plain user list, the action windows and the
// multi-level input window are all translated in a program that has them.
void RegisterQv6Windows(TModuleFactories& factories) {
    factories.AddTexts(QV6WindowTexts());
    factories.AddTexts(QV6ActionWindowTexts());
    factories.AddTexts(QV6AnaIn7WindowTexts());
}

}  // namespace qv
