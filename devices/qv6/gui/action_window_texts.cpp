// The built-in texts of the action list window, the two choosers and the
// two action editors. An editor is the user-selection window under another
// name: its section holds that window's keys as well, taken from them.
#include <string>
#include <string_view>

#include "devices/qv6/gui/qv6_window_texts.h"

namespace qv {
namespace {

// Name of the user-selection window's section in each language text; EditorSection copies that
// section and renames every occurrence of this name inside it, in the header and in keys alike.
constexpr std::string_view kEditorsBaseSection = "FormQV6UserList";

// One language's texts: Windows holds complete sections for the action list and both choosers; Sms
// and Dtmf hold only keys, each appended after a copied editor section, so they carry no header of
// their own.
struct TActionTexts {
    std::string_view Windows;
    std::string_view Sms;
    std::string_view Dtmf;
};

// Czech texts; the DTMF part repeats LabelMain, which the copied section also has, so the later
// "Tóny" replaces the user window's main caption in that editor.
constexpr TActionTexts kActionCzech = {R"lng(
[FormActionList]
FormActionList="Seznam akcí"
LabelMain="Seznam akcí"
CheckEnabled="Provádět tento seznam"
BtnAdd="Přidat..."
BtnAdd_Hint="Přidat novou akci"
BtnRem="Odebrat"
BtnRem_Hint="Odebrat vybrané akce"
BBtnDetails="Upravit"
BBtnMoveUp_Hint="Posunout vybrané akce nahoru"
BBtnMoveDown_Hint="Posunout vybrané akce dolů"
BtnOk="OK"
BtnCancel="Storno"
[FormChooseActionKind]
FormChooseActionKind="Nová akce"
BtnOk="OK"
BtnCancel="Storno"
[FormChooseMacro]
FormChooseMacro="Vložit makro"
BtnOk="OK"
BtnCancel="Storno"
)lng",
                                 R"lng(BBtnMacro="Vložit makro..."
BBtnMacro_Hint="Vložit makro na místo kurzoru"
)lng",
                                 R"lng(LabelMain="Tóny"
LabelExplain="Povolené znaky: 0,1,2,3,4,5,6,7,8,9,A,B,C,D,*,#  ; pro pauzu použijte znak ,"
BBtnPlay="Přehrát"
BBtnPlay_Hint="Přehrát tóny tak, jak je zařízení vytočí"
)lng"};

constexpr TActionTexts kActionGerman = {R"lng(
[FormActionList]
FormActionList="Aktionsliste"
LabelMain="Aktionsliste"
CheckEnabled="Diese Liste ausführen"
BtnAdd="Hinzufügen..."
BtnAdd_Hint="Eine neue Aktion hinzufügen"
BtnRem="Entfernen"
BtnRem_Hint="Die ausgewählten Aktionen entfernen"
BBtnDetails="Bearbeiten"
BBtnMoveUp_Hint="Die ausgewählten Aktionen nach oben verschieben"
BBtnMoveDown_Hint="Die ausgewählten Aktionen nach unten verschieben"
BtnOk="OK"
BtnCancel="Abbrechen"
[FormChooseActionKind]
FormChooseActionKind="Neue Aktion"
BtnOk="OK"
BtnCancel="Abbrechen"
[FormChooseMacro]
FormChooseMacro="Makro einfügen"
BtnOk="OK"
BtnCancel="Abbrechen"
)lng",
                                  R"lng(BBtnMacro="Makro einfügen..."
BBtnMacro_Hint="Ein Makro an der Schreibmarke einfügen"
)lng",
                                  R"lng(LabelMain="Töne"
LabelExplain="Erlaubte Zeichen: 0,1,2,3,4,5,6,7,8,9,A,B,C,D,*,#  ; eine Pause schreibt man als ,"
BBtnPlay="Abspielen"
BBtnPlay_Hint="Die Töne so abspielen, wie das Gerät sie wählt"
)lng"};

constexpr TActionTexts kActionEnglish = {R"lng(
[FormActionList]
FormActionList="Action list"
LabelMain="Action list"
CheckEnabled="Execute this list"
BtnAdd="Add..."
BtnAdd_Hint="Add a new action"
BtnRem="Remove"
BtnRem_Hint="Remove the selected actions"
BBtnDetails="Edit"
BBtnMoveUp_Hint="Move the selected actions up"
BBtnMoveDown_Hint="Move the selected actions down"
BtnOk="OK"
BtnCancel="Cancel"
[FormChooseActionKind]
FormChooseActionKind="New action"
BtnOk="OK"
BtnCancel="Cancel"
[FormChooseMacro]
FormChooseMacro="Insert macro"
BtnOk="OK"
BtnCancel="Cancel"
)lng",
                                   R"lng(BBtnMacro="Insert macro..."
BBtnMacro_Hint="Insert a macro at the cursor"
)lng",
                                   R"lng(LabelMain="Tones"
LabelExplain="Allowed characters: 0,1,2,3,4,5,6,7,8,9,A,B,C,D,*,#  ; a pause is written as ,"
BBtnPlay="Play"
BBtnPlay_Hint="Play the tones as the device will dial them"
)lng"};

// The user-selection window's section of a language, renamed to `name`,
// with `own` keys after it (a key given twice: the later one counts).
std::string EditorSection(const std::string& language, std::string_view name, std::string_view own) {
    const std::string header = "[" + std::string(kEditorsBaseSection) + "]";
    const std::size_t start = language.find(header);
    // Without a user-selection section the editor still gets a header of its own before its keys,
    // so those keys never land in whichever section comes before.
    if (start == std::string::npos) return "\n[" + std::string(name) + "]\n" + std::string(own);
    // The section ends just before the newline that opens the next header, or at the text's end;
    // the search starts past this header so it cannot match the header itself.
    std::size_t end = language.find("\n[", start + header.size());
    if (end == std::string::npos) end = language.size();
    std::string section = language.substr(start, end - start);
    // The next search resumes past the inserted name, whose length differs (15 characters replaced
    // by 13 for FormQV6actSMS), so already renamed text is not searched again and the loop ends.
    for (std::size_t at = section.find(kEditorsBaseSection); at != std::string::npos;
         at = section.find(kEditorsBaseSection, at + name.size()))
        section.replace(at, kEditorsBaseSection.size(), name);
    // The substring stops before the newline that precedes the next header, so a newline is added
    // here to keep the own keys on their own lines.
    return "\n" + section + "\n" + std::string(own);
}

// One language's full text: the windows' sections, then the SMS editor and then the DTMF editor,
// both built from the same user-window text.
std::string Language(const std::string& userWindows, const TActionTexts& texts) {
    return std::string(texts.Windows) + EditorSection(userWindows, "FormQV6actSMS", texts.Sms) +
           EditorSection(userWindows, "FormQV6actDTMF", texts.Dtmf);
}

}  // namespace

TBuiltInTexts QV6ActionWindowTexts() {
    // The user-selection window's texts, taken once here and shared by all three languages.
    const TBuiltInTexts users = QV6WindowTexts();
    return {.Name = "qv6-action-windows",
            .Czech = Language(users.Czech, kActionCzech),
            .German = Language(users.German, kActionGerman),
            .English = Language(users.English, kActionEnglish)};
}

}  // namespace qv
