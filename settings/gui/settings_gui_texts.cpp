/*
 * Builds the settings windows' built-in texts in Czech, German and English as INI-like strings,
 * one per language. Each language has a list block of button, label and column keys, which
 * Sections hands to SectionsWithKeys twice: once with the name FormPhoneList and a Caption line
 * appended, and once with FormPhonePrefixList and no caption. The language's other sections,
 * ending with the [Texts] messages, follow as they stand. SettingsGuiTexts gathers the three
 * strings in one TBuiltInTexts named "settings-gui".
 */
#include "settings/gui/settings_gui_texts.h"

#include <string>
#include <string_view>

namespace qv {
namespace {

// The phone list and the phone prefix list share their buttons and columns.
// Group captions are stored without the spaces the translation pads them
// with.

constexpr std::string_view kListsCzech = R"lng(BtnAdd="Přidat"
BtnRem="Odebrat"
BtnRemAll="Vymazat vše"
BtnCopy="Kopírovat"
BtnPaste="Vložit"
BitBtn1="OK"
SpeedButton1_Hint="Posunout nahoru"
SpeedButton2_Hint="Posunout dolů"
LabelPhone="Tel. číslo"
LabelName="Jméno"
LabelPrefix="Prefix"
ListView1_0="Telefonní číslo"
ListView1_1="Jméno"
ListView1_2="Prefix"

)lng";

// The raw string opens with a newline, so its first header starts on a line of its own after the
// text before it. FormGlobalUserList captions its columns VST_0 to VST_3 with the phone first, and
// FormUserList with the name first. In FormAnaIn the up and down message labels read the same for
// both transitions; only GroupLM and GroupMH tell them apart.
constexpr std::string_view kOthersCzech = R"lng(
[FormGlobalUserList]
BtnAdd="Přidat"
BtnRem="Odebrat"
BtnRemAll="Vymazat vše"
BtnCopy="Kopírovat"
BtnPaste="Vložit"
BitBtn1="OK"
SpeedButton1_Hint="Posunout nahoru"
SpeedButton2_Hint="Posunout dolů"
VST_0="Tel. číslo"
VST_1="Jméno"
VST_2="Heslo"
VST_3="Prefix"

[FormUserList]
LabelGlobalUList="Uživatelské účty:"
LabelUList="Vybrané účty:"
BtnAdd="Přidat"
BtnRem="Odebrat"
BtnEdit="Upravit"
BtnCopy="Kopírovat"
BtnPaste="Vložit"
BtnOk="OK"
BtnAddAll_Hint="Vybrat všechny účty"
BtnAddSel_Hint="Vybrat označené účty"
BtnRemSel_Hint="Odebrat označené účty z výběru"
BtnRemAll_Hint="Odebrat všechny účty z výběru"
VST_0="Jméno"
VST_1="Tel. číslo"
VST_2="Heslo"
VST_3="Prefix"
VST2_0="Jméno"
VST2_1="Tel. číslo"

[FormAnaIn]
LabelInputName="Jméno vstupu:"
LabelStateL="Jméno nízkého stavu:"
LabelStateM="Jméno středního stavu:"
LabelStateH="Jméno vysokého stavu:"
checkCpl="Invertovat"
checkSendSt="Uvádět stav"
checkSendVa="Uvádět hodnotu"
GroupLM="Přechod nízká - střední"
GroupMH="Přechod střední - vysoká"
LabelMsgLM="Zpráva o přechodu nahoru"
LabelMsgML="Zpráva o přechodu dolů"
LabelMsgMH="Zpráva o přechodu nahoru"
LabelMsgHM="Zpráva o přechodu dolů"
checkEventLM="Posílat"
checkEventML="Posílat"
checkEventMH="Posílat"
checkEventHM="Posílat"
LabelLevelLM="Úroveň mezi nízkým a středním stavem"
LabelHystLM="Hystereze mezi nízkým a středním stavem"
LabelLevelMH="Úroveň mezi středním a vysokým stavem"
LabelHystMH="Hystereze mezi středním a vysokým stavem"
BtnOK="OK"
BtnCancel="Storno"

[Texts]
PhoneNotWritten="Telefonní číslo %1 nelze zapsat celé, konfigurace proto nebyla zapsána. %2; opravte je a zapište znovu."
PhoneNotStored="Telefonní číslo %1 nelze uložit, v konfiguraci zůstává předchozí číslo. %2; mezery, pomlčky, tečky, lomítka a závorky se vynechají."
PhoneRule="Číslo začíná znakem + nebo číslicí a obsahuje jen číslice, znaky * a # a písmena p, B, C a D (malá i velká), nejvýše 20 (bez +)"
TextStoredFolded="Zařízení tento text posílá v SMS zprávách a ukládá ho bez diakritiky, jako %1."
)lng";

// Holds the same keys as the Czech list block, in the same order. The body ends with a blank line,
// and Sections adds the phone list's Caption line after it.
constexpr std::string_view kListsGerman = R"lng(BtnAdd="Hinzufügen"
BtnRem="Entfernen"
BtnRemAll="Alle löschen"
BtnCopy="Kopieren"
BtnPaste="Einfügen"
BitBtn1="OK"
SpeedButton1_Hint="Nach oben"
SpeedButton2_Hint="Nach unten"
LabelPhone="Tel.-Nummer"
LabelName="Name"
LabelPrefix="Präfix"
ListView1_0="Telefonnummer"
ListView1_1="Name"
ListView1_2="Präfix"

)lng";

// The three language blocks carry the same sections and keys in the same order. In the [Texts]
// messages, %1 and %2 are placeholders. PhoneRule has no closing full stop, so it can read on into
// the "%2; ..." of the two phone messages.
constexpr std::string_view kOthersGerman = R"lng(
[FormGlobalUserList]
BtnAdd="Hinzufügen"
BtnRem="Entfernen"
BtnRemAll="Alle löschen"
BtnCopy="Kopieren"
BtnPaste="Einfügen"
BitBtn1="OK"
SpeedButton1_Hint="Nach oben"
SpeedButton2_Hint="Nach unten"
VST_0="Tel.-Nummer"
VST_1="Name"
VST_2="Passwort"
VST_3="Präfix"

[FormUserList]
LabelGlobalUList="Benutzerkonten:"
LabelUList="Ausgewählte Konten:"
BtnAdd="Hinzufügen"
BtnRem="Entfernen"
BtnEdit="Bearbeiten"
BtnCopy="Kopieren"
BtnPaste="Einfügen"
BtnOk="OK"
BtnAddAll_Hint="Alle Konten auswählen"
BtnAddSel_Hint="Die markierten Konten auswählen"
BtnRemSel_Hint="Die markierten Konten aus der Auswahl entfernen"
BtnRemAll_Hint="Alle Konten aus der Auswahl entfernen"
VST_0="Name"
VST_1="Tel.-Nummer"
VST_2="Passwort"
VST_3="Präfix"
VST2_0="Name"
VST2_1="Tel.-Nummer"

[FormAnaIn]
LabelInputName="Name des Eingangs:"
LabelStateL="Name des niedrigen Zustands:"
LabelStateM="Name des mittleren Zustands:"
LabelStateH="Name des hohen Zustands:"
checkCpl="Invertieren"
checkSendSt="Zustand angeben"
checkSendVa="Wert angeben"
GroupLM="Übergang niedrig - mittel"
GroupMH="Übergang mittel - hoch"
LabelMsgLM="Meldung beim Übergang nach oben"
LabelMsgML="Meldung beim Übergang nach unten"
LabelMsgMH="Meldung beim Übergang nach oben"
LabelMsgHM="Meldung beim Übergang nach unten"
checkEventLM="Senden"
checkEventML="Senden"
checkEventMH="Senden"
checkEventHM="Senden"
LabelLevelLM="Schwelle zwischen niedrigem und mittlerem Zustand"
LabelHystLM="Hysterese zwischen niedrigem und mittlerem Zustand"
LabelLevelMH="Schwelle zwischen mittlerem und hohem Zustand"
LabelHystMH="Hysterese zwischen mittlerem und hohem Zustand"
BtnOK="OK"
BtnCancel="Abbrechen"

[Texts]
PhoneNotWritten="Die Telefonnummer %1 kann nicht vollständig geschrieben werden, daher wurde die Konfiguration nicht geschrieben. %2; korrigieren Sie sie und schreiben Sie erneut."
PhoneNotStored="Die Telefonnummer %1 kann nicht gespeichert werden, die Konfiguration behält die bisherige Nummer. %2; Leerzeichen, Bindestriche, Punkte, Schrägstriche und Klammern werden weggelassen."
PhoneRule="Eine Nummer beginnt mit + oder einer Ziffer und enthält nur Ziffern, die Zeichen * und # und die Buchstaben p, B, C und D (groß oder klein), höchstens 20 (ohne +)"
TextStoredFolded="Das Gerät sendet diesen Text in SMS-Nachrichten und speichert ihn ohne diakritische Zeichen, als %1."
)lng";

// LabelPhone uses the short "Phone no.", while the ListView1_0 column spells out "Phone number".
// The prefix list gets the same labels as the phone list.
constexpr std::string_view kListsEnglish = R"lng(BtnAdd="Add"
BtnRem="Remove"
BtnRemAll="Clear all"
BtnCopy="Copy"
BtnPaste="Paste"
BitBtn1="OK"
SpeedButton1_Hint="Move up"
SpeedButton2_Hint="Move down"
LabelPhone="Phone no."
LabelName="Name"
LabelPrefix="Prefix"
ListView1_0="Phone number"
ListView1_1="Name"
ListView1_2="Prefix"

)lng";

// If %2 is given PhoneRule, PhoneNotWritten ends "...at most 20 (the + aside); correct it and
// write again." PhoneNotStored ends the same way, followed by the list of left-out signs.
constexpr std::string_view kOthersEnglish = R"lng(
[FormGlobalUserList]
BtnAdd="Add"
BtnRem="Remove"
BtnRemAll="Clear all"
BtnCopy="Copy"
BtnPaste="Paste"
BitBtn1="OK"
SpeedButton1_Hint="Move up"
SpeedButton2_Hint="Move down"
VST_0="Phone no."
VST_1="Name"
VST_2="Password"
VST_3="Prefix"

[FormUserList]
LabelGlobalUList="User accounts:"
LabelUList="Selected accounts:"
BtnAdd="Add"
BtnRem="Remove"
BtnEdit="Edit"
BtnCopy="Copy"
BtnPaste="Paste"
BtnOk="OK"
BtnAddAll_Hint="Select all accounts"
BtnAddSel_Hint="Select the marked accounts"
BtnRemSel_Hint="Remove the marked accounts from the selection"
BtnRemAll_Hint="Remove all accounts from the selection"
VST_0="Name"
VST_1="Phone no."
VST_2="Password"
VST_3="Prefix"
VST2_0="Name"
VST2_1="Phone no."

[FormAnaIn]
LabelInputName="Input name:"
LabelStateL="Name of the low state:"
LabelStateM="Name of the middle state:"
LabelStateH="Name of the high state:"
checkCpl="Invert"
checkSendSt="Show the state"
checkSendVa="Show the value"
GroupLM="Transition low - middle"
GroupMH="Transition middle - high"
LabelMsgLM="Message on the transition up"
LabelMsgML="Message on the transition down"
LabelMsgMH="Message on the transition up"
LabelMsgHM="Message on the transition down"
checkEventLM="Send"
checkEventML="Send"
checkEventMH="Send"
checkEventHM="Send"
LabelLevelLM="Level between the low and the middle state"
LabelHystLM="Hysteresis between the low and the middle state"
LabelLevelMH="Level between the middle and the high state"
LabelHystMH="Hysteresis between the middle and the high state"
BtnOK="OK"
BtnCancel="Cancel"

[Texts]
PhoneNotWritten="The phone number %1 cannot be written whole, so the configuration was not written. %2; correct it and write again."
PhoneNotStored="The phone number %1 cannot be stored; the configuration keeps the previous number. %2; blanks, hyphens, dots, slashes and brackets are left out."
PhoneRule="A number begins with + or a digit and holds only digits, the signs * and # and the letters p, B, C and D (either case), at most 20 (the + aside)"
TextStoredFolded="The device sends this text in SMS messages and stores it without diacritics, as %1."
)lng";

// The phone list window's caption names the input whose list it shows.
std::string Sections(std::string_view lists, std::string_view phoneListCaption, std::string_view others) {
    // For English the phone list's body becomes the list keys followed by Caption="Phone numbers
    // for digital input %1". The prefix list gets the bare body. `others` is appended as a plain
    // copy, since it already carries its own section headers.
    return SectionsWithKeys({"FormPhoneList"}, std::string(lists) + "Caption=\"" + std::string(phoneListCaption) + "\"\n") +
           SectionsWithKeys({"FormPhonePrefixList"}, lists) + std::string(others);
}

}  // namespace

// Each call builds every language's string anew from the constants above.
TBuiltInTexts SettingsGuiTexts() {
    // C++ requires designated initializers in declaration order, so Name, Czech, German and
    // English must keep the order TBuiltInTexts declares them in.
    return {.Name = "settings-gui",
            .Czech = Sections(kListsCzech, "Seznam pro digitální vstup %1", kOthersCzech),
            .German = Sections(kListsGerman, "Rufnummern für den Digitaleingang %1", kOthersGerman),
            .English = Sections(kListsEnglish, "Phone numbers for digital input %1", kOthersEnglish)};
}

}  // namespace qv
