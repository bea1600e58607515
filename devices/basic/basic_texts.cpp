/*
 * Builds the built-in translations of the basic device frames. For each language, the texts the
 * communicator frames share are joined with a frame's own texts. FrameSections repeats that body
 * once for each device identification the frame serves, under a main-window section named after
 * the device. BasicDeviceTexts does this for the 01-DA-0x frame (three devices) and the 03-D3-02
 * frame (one) in Czech, German and English. CommunicatorFrameTexts hands out the shared blocks on
 * their own.
 */
#include "devices/basic/basic_texts.h"

#include <span>
#include <string>
#include <string_view>

namespace qv {
namespace {

// A frame is translated with the main window, in its section followed by
// the plugged device's identification: the 01-DA-0x frame's texts stand in
// one section for each of the three devices it serves.
constexpr std::string_view kQv2Devices[] = {"01DA01", "01DA02", "01DA03"};
// A single identification, so the 03-D3-02 texts appear once per language, against three copies of
// the 01-DA-0x texts.
constexpr std::string_view kQv4Devices[] = {"03D302"};

// What the two communicator frames share (pages, phone list, inputs, outputs).
constexpr std::string_view kCommunicatorCzech = R"lng(SheetGeneral="Obecné"
SheetNumbers="Telefonní seznam"
SheetDIns="Logické vstupy"
SheetDOuts="Logické výstupy"
LabelStationName="Jméno stanice:"
LabelPIN="PIN:"
LabelSCA="Servisní centrum:"
LabelVP="Doba platnosti zpráv:"
LabelVPUnits="(dny, 1-30)"
CheckPINAuth="Vyžadovat PIN v příkazových zprávách"
CheckPowerSaveMode="Šetřící mód při vybití baterie"
GroupNrAttempts="Při problémech s odesláním SMS"
RBtnSMSTriesFull="Zkoušet stále"
RBtnSMSTriesNumber="Omezit počet pokusů na"
GroupMsgSendOn="Zpráva při ..."
CheckNotAuthorized="nepovoleném přístupu"
LabelTelPhone="Číslo"
LabelTelAccept="Přijímat SMS"
LabelTelSend="Odesílat události"
LabelTelPrefix="Prefix zpráv na toto číslo"
LabelTelsAllAccept="Vše"
LabelTelsAllSend="Vše"
CheckTelAcceptSMSAll_Hint="Ze všech telefonních čísel"
CheckTelSendEventsAll_Hint="Odesílat události na všechna čísla"
LabelInternationalPrefix="Mezinárodní předvolba"
CheckAlwaysInterNumber="Vždy mezinárodní tvar čísel"
LabelDinName="Jméno"
LabelDinStateL="Stav L"
LabelDinStateH="Stav H"
LabelDinMessLH="Zpráva L->H"
LabelDinMessHL="Zpráva H->L"
LabelDinNegate="Negace"
LabelDinMention="Uvádět ve zprávě o stavu"
LabelDinAllMessLH="Vše"
LabelDinAllMessHL="Vše"
LabelDinAllNegMent="Vše"
CheckDinLHAll_Hint="Všechny vstupy při L->H"
CheckDinHLAll_Hint="Všechny vstupy při H->L"
CheckDinCplAll_Hint="Negovat všechny vstupy"
CheckDinMentionAll_Hint="Uvádět všechny vstupy"
LabelDoutName="Jméno"
LabelDoutStateL="Stav L"
LabelDoutStateH="Stav H"
LabelDoutImpuls="Impuls"
LabelDoutNegate="Negace"
LabelDoutMention="Uvádět ve zprávě o stavu"
LabelDoutAllNegMent="Vše"
LabelDoutImpulsLen="Délka výst. impulsů:"
LabelPulseTimeUnits="(sek., 0-25)"
CheckDoutCplAll_Hint="Negovat všechny výstupy"
CheckDoutMentionAll_Hint="Uvádět všechny výstupy"
)lng";

// Holds the same keys as the Czech block, in the same order; only the values differ. Like every
// block here it ends with a line break, so a block appended after it starts on a new line.
constexpr std::string_view kCommunicatorGerman = R"lng(SheetGeneral="Allgemein"
SheetNumbers="Telefonbuch"
SheetDIns="Logische Eingänge"
SheetDOuts="Logische Ausgänge"
LabelStationName="Name der Station:"
LabelPIN="PIN:"
LabelSCA="Service-Center:"
LabelVP="Gültigkeit der Meldungen:"
LabelVPUnits="(Tage, 1-30)"
CheckPINAuth="PIN in Befehlsmeldungen verlangen"
CheckPowerSaveMode="Energiesparmodus bei entladenem Akku"
GroupNrAttempts="Bei Problemen beim Senden einer SMS"
RBtnSMSTriesFull="Immer wieder versuchen"
RBtnSMSTriesNumber="Anzahl der Versuche begrenzen auf"
GroupMsgSendOn="Meldung bei ..."
CheckNotAuthorized="unerlaubtem Zugriff"
LabelTelPhone="Nummer"
LabelTelAccept="SMS annehmen"
LabelTelSend="Ereignisse senden"
LabelTelPrefix="Präfix der Meldungen an diese Nummer"
LabelTelsAllAccept="Alle"
LabelTelsAllSend="Alle"
CheckTelAcceptSMSAll_Hint="Von allen Telefonnummern"
CheckTelSendEventsAll_Hint="Ereignisse an alle Nummern senden"
LabelInternationalPrefix="Internationale Vorwahl"
CheckAlwaysInterNumber="Nummern immer im internationalen Format"
LabelDinName="Name"
LabelDinStateL="Zustand L"
LabelDinStateH="Zustand H"
LabelDinMessLH="Meldung L->H"
LabelDinMessHL="Meldung H->L"
LabelDinNegate="Negieren"
LabelDinMention="In Zustandsmeldung nennen"
LabelDinAllMessLH="Alle"
LabelDinAllMessHL="Alle"
LabelDinAllNegMent="Alle"
CheckDinLHAll_Hint="Alle Eingänge bei L->H"
CheckDinHLAll_Hint="Alle Eingänge bei H->L"
CheckDinCplAll_Hint="Alle Eingänge negieren"
CheckDinMentionAll_Hint="Alle Eingänge angeben"
LabelDoutName="Name"
LabelDoutStateL="Zustand L"
LabelDoutStateH="Zustand H"
LabelDoutImpuls="Impuls"
LabelDoutNegate="Negieren"
LabelDoutMention="In Zustandsmeldung nennen"
LabelDoutAllNegMent="Alle"
LabelDoutImpulsLen="Länge der Ausgangsimpulse:"
LabelPulseTimeUnits="(Sek., 0-25)"
CheckDoutCplAll_Hint="Alle Ausgänge negieren"
CheckDoutMentionAll_Hint="Alle Ausgänge angeben"
)lng";

// The English counterpart of the two blocks above, key for key.
constexpr std::string_view kCommunicatorEnglish = R"lng(SheetGeneral="General"
SheetNumbers="Phonebook"
SheetDIns="Logical inputs"
SheetDOuts="Logical outputs"
LabelStationName="Station name:"
LabelPIN="PIN:"
LabelSCA="Service centre:"
LabelVP="Message validity:"
LabelVPUnits="(days, 1-30)"
CheckPINAuth="Require the PIN in command messages"
CheckPowerSaveMode="Power save mode when the battery runs low"
GroupNrAttempts="When an SMS cannot be sent"
RBtnSMSTriesFull="Keep trying"
RBtnSMSTriesNumber="Limit the number of attempts to"
GroupMsgSendOn="Message on ..."
CheckNotAuthorized="unauthorised access"
LabelTelPhone="Number"
LabelTelAccept="Accept SMS"
LabelTelSend="Send events"
LabelTelPrefix="Prefix of messages to this number"
LabelTelsAllAccept="All"
LabelTelsAllSend="All"
CheckTelAcceptSMSAll_Hint="From all phone numbers"
CheckTelSendEventsAll_Hint="Send events to all numbers"
LabelInternationalPrefix="International prefix"
CheckAlwaysInterNumber="Always use the international number format"
LabelDinName="Name"
LabelDinStateL="State L"
LabelDinStateH="State H"
LabelDinMessLH="Message L->H"
LabelDinMessHL="Message H->L"
LabelDinNegate="Negate"
LabelDinMention="Show in the state message"
LabelDinAllMessLH="All"
LabelDinAllMessHL="All"
LabelDinAllNegMent="All"
CheckDinLHAll_Hint="All inputs on L->H"
CheckDinHLAll_Hint="All inputs on H->L"
CheckDinCplAll_Hint="Negate all inputs"
CheckDinMentionAll_Hint="Show all inputs"
LabelDoutName="Name"
LabelDoutStateL="State L"
LabelDoutStateH="State H"
LabelDoutImpuls="Pulse"
LabelDoutNegate="Negate"
LabelDoutMention="Show in the state message"
LabelDoutAllNegMent="All"
LabelDoutImpulsLen="Output pulse length:"
LabelPulseTimeUnits="(s, 0-25)"
CheckDoutCplAll_Hint="Negate all outputs"
CheckDoutMentionAll_Hint="Show all outputs"
)lng";

// The 01-DA-0x frame: its general page and its analogue page.
constexpr std::string_view kQv2Czech = R"lng(SheetAIns="Analogové vstupy"
CheckStateToT0="Posílat zprávu o stavu vždy i na T0"
CheckNotAuth2="Posílat zprávu o nepovoleném přístupu na T0"
CheckSmartDelimiters="Oddělovače"
CheckMainPwrOff="výpadku napájení"
CheckMainPwrOn="obnovení napájení"
CheckSendOffMsg="vypnutí"
CheckSendOnMsg="zapnutí"
GroupBoxFax="Nastavení faxů"
CheckInactivityMode="Režim nečinnosti"
LabelAinName="Jméno"
)lng";

// German texts of the 01-DA-0x frame, with the same eleven keys as the Czech block.
constexpr std::string_view kQv2German = R"lng(SheetAIns="Analoge Eingänge"
CheckStateToT0="Zustandsmeldung immer auch an T0 senden"
CheckNotAuth2="Meldung über unerlaubten Zugriff an T0 senden"
CheckSmartDelimiters="Trennzeichen"
CheckMainPwrOff="Ausfall der Versorgung"
CheckMainPwrOn="Wiederkehr der Versorgung"
CheckSendOffMsg="Ausschalten"
CheckSendOnMsg="Einschalten"
GroupBoxFax="Faxeinstellungen"
CheckInactivityMode="Ruhemodus"
LabelAinName="Name"
)lng";

// English texts of the 01-DA-0x frame, key for key as the Czech and German ones.
constexpr std::string_view kQv2English = R"lng(SheetAIns="Analogue inputs"
CheckStateToT0="Always send the state message to T0 too"
CheckNotAuth2="Send the message about unauthorised access to T0"
CheckSmartDelimiters="Delimiters"
CheckMainPwrOff="main power failure"
CheckMainPwrOn="main power restored"
CheckSendOffMsg="switching off"
CheckSendOnMsg="switching on"
GroupBoxFax="Fax settings"
CheckInactivityMode="Inactivity mode"
LabelAinName="Name"
)lng";

// The 03-D3-02 frame's own texts.
constexpr std::string_view kQv4Czech = R"lng(GroupInit="Inici"
CheckStateToT0="Posílat zprávu o stavu vždy i na T1"
CheckNotAuth2="Posílat zprávu o nepovoleném přístupu na T1"
)lng";

// The 03-D3-02 frame reuses the keys CheckStateToT0 and CheckNotAuth2, but its captions name T1,
// where the 01-DA-0x captions under the same keys name T0; the caption follows the device, not the
// key name.
constexpr std::string_view kQv4German = R"lng(GroupInit="Initialisierung"
CheckStateToT0="Zustandsmeldung immer auch an T1 senden"
CheckNotAuth2="Meldung über unerlaubten Zugriff an T1 senden"
)lng";

// English counterpart, with the same three keys.
constexpr std::string_view kQv4English = R"lng(GroupInit="Initialisation"
CheckStateToT0="Always send the state message to T1 too"
CheckNotAuth2="Send the message about unauthorised access to T1"
)lng";

}  // namespace

// Builds one section per entry of devices, in their order, named "FormMain." followed by the
// identification, with shared followed directly by own as its body. For kQv2Devices this gives
// FormMain.01DA01, FormMain.01DA02 and FormMain.01DA03, each with the same body, while an empty
// span gives an empty string. The join adds no separator and relies on shared ending with a line
// break, as every block here does; otherwise its last line would run into own's first.
std::string FrameSections(std::span<const std::string_view> devices, std::string_view shared,
                          std::string_view own) {
    std::string text;
    // The body string is built anew on each pass, and the device's section is appended after the
    // previous ones.
    for (const std::string_view device : devices)
        text += SectionsWithKeys({"FormMain." + std::string(device)}, std::string(shared) + std::string(own));
    return text;
}

// Returns views of the three shared blocks; they point at string literals with static storage, so
// the views stay valid for the whole run.
TCommunicatorFrameTexts CommunicatorFrameTexts() {
    return {kCommunicatorCzech, kCommunicatorGerman, kCommunicatorEnglish};
}

// Each language's text is the three 01-DA-0x sections followed by the one 03-D3-02 section. Every
// language therefore holds four sections, with the shared keys repeated in each.
TBuiltInTexts BasicDeviceTexts() {
    // Designated initializers must follow the declaration order of TBuiltInTexts' members, so
    // Name, Czech, German and English here mirror that order.
    return {
        .Name = "devices-basic",
        .Czech = FrameSections(kQv2Devices, kCommunicatorCzech, kQv2Czech) +
                 FrameSections(kQv4Devices, kCommunicatorCzech, kQv4Czech),
        .German = FrameSections(kQv2Devices, kCommunicatorGerman, kQv2German) +
                  FrameSections(kQv4Devices, kCommunicatorGerman, kQv4German),
        .English = FrameSections(kQv2Devices, kCommunicatorEnglish, kQv2English) +
                   FrameSections(kQv4Devices, kCommunicatorEnglish, kQv4English),
    };
}

}  // namespace qv
