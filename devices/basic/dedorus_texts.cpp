#include "devices/basic/dedorus_texts.h"

#include <span>
#include <string_view>

namespace qv {
namespace {

// The frame is translated in the main window's section with the plugged
// device's identification; both devices show the same frame.
constexpr std::string_view kDedorusFrameSections[] = {"FormMain.31D382", "FormMain.32D382"};
// The reports' own keys: the firmware-3 rows too for 32-D3-82, whose GPRS
// report would otherwise print the keys.
constexpr std::string_view kDedorusReportSections[] = {"TReport.31D382", "TReport.32D382"};

constexpr std::string_view kDedFrameCzech = R"lng(SheetGeneral="Obecné"
GroupDevice="Zařízení"
LabelStationName="Jméno stanice:"
LabelPIN="PIN:"
LabelQVLanguage="Jazyk zařízení"
ComboQVLanguage_Count="2"
ComboQVLanguage_0="cze (Čeština)"
ComboQVLanguage_1="enu (Angličtina)"
GroupDataCalls=" Datová volání "
CheckDataCallsEnable="Povolit příjem datových spojení"
LabelGprsEnable="Způsob datového spojení:"
LabelGprsApn="APN:"
SheetNumbers="Telefonní seznam"
LabelTelPhone="Telefonní číslo"
LabelTelAccept="Přijímat příkazy"
LabelTelSend="Zasílat stav"
LabelInternationalPrefix="Mezinárodní předvolba"
CheckAlwaysInterNumber="Vždy mezinárodní tvar čísel"
SheetMsg="SMS zprávy"
GroupMsgOther="Ostatní"
CheckSendAlwaysToT0="Zprávu odesílat vždy i na T1"
CheckPINAuth="Vyžadovat autentifikaci PINem"
CheckPINAuth_Hint="Příkazové zprávy musejí začínat PINem"
LabelVP="Doba platnosti zpráv:"
LabelVPUnits="(dny, 1-30)"
SheetDOuts="Logické výstupy"
LabelDoutName="Jméno"
LabelDoutStateL="Stav L"
LabelDoutStateH="Stav H"
LabelDoutImpuls="Impuls"
LabelDoutImpulsLen="Délka [s]"
LabelDoutNegate="Negace"
LabelDoutMention="Uvádět ve zprávě o stavu"
SheetSendEvents="Události"
LabelSEvtDesc="Událost"
LabelSEvtPhone="Telefonní číslo"
)lng";

constexpr std::string_view kDedFrameGerman = R"lng(SheetGeneral="Allgemein"
GroupDevice="Gerät"
LabelStationName="Stationsname:"
LabelPIN="PIN:"
LabelQVLanguage="Gerätesprache"
ComboQVLanguage_Count="2"
ComboQVLanguage_0="cze (Tschechisch)"
ComboQVLanguage_1="enu (Englisch)"
GroupDataCalls=" Datenanrufe "
CheckDataCallsEnable="Eingehende Datenverbindungen zulassen"
LabelGprsEnable="Art der Datenverbindung:"
LabelGprsApn="APN:"
SheetNumbers="Telefonbuch"
LabelTelPhone="Telefonnummer"
LabelTelAccept="Befehle annehmen"
LabelTelSend="Zustand senden"
LabelInternationalPrefix="Internationale Vorwahl"
CheckAlwaysInterNumber="Nummern immer international"
SheetMsg="SMS-Nachrichten"
GroupMsgOther="Sonstiges"
CheckSendAlwaysToT0="Nachricht immer auch an T1 senden"
CheckPINAuth="Authentifizierung mit PIN verlangen"
CheckPINAuth_Hint="Befehlsnachrichten müssen mit der PIN beginnen"
LabelVP="Gültigkeit der Nachrichten:"
LabelVPUnits="(Tage, 1-30)"
SheetDOuts="Logische Ausgänge"
LabelDoutName="Name"
LabelDoutStateL="Zustand L"
LabelDoutStateH="Zustand H"
LabelDoutImpuls="Impuls"
LabelDoutImpulsLen="Länge [s]"
LabelDoutNegate="Negation"
LabelDoutMention="In der Zustandsnachricht angeben"
SheetSendEvents="Ereignisse"
LabelSEvtDesc="Ereignis"
LabelSEvtPhone="Telefonnummer"
)lng";

constexpr std::string_view kDedFrameEnglish = R"lng(SheetGeneral="General"
GroupDevice="Device"
LabelStationName="Station name:"
LabelPIN="PIN:"
LabelQVLanguage="Device language"
ComboQVLanguage_Count="2"
ComboQVLanguage_0="cze (Czech)"
ComboQVLanguage_1="enu (English)"
GroupDataCalls=" Data calls "
CheckDataCallsEnable="Accept incoming data calls"
LabelGprsEnable="Data connection:"
LabelGprsApn="APN:"
SheetNumbers="Phone book"
LabelTelPhone="Phone number"
LabelTelAccept="Accept commands"
LabelTelSend="Send state"
LabelInternationalPrefix="International prefix"
CheckAlwaysInterNumber="Always international numbers"
SheetMsg="SMS messages"
GroupMsgOther="Other"
CheckSendAlwaysToT0="Always send the message to T1 too"
CheckPINAuth="Require PIN authentication"
CheckPINAuth_Hint="Command messages must begin with the PIN"
LabelVP="Message validity:"
LabelVPUnits="(days, 1-30)"
SheetDOuts="Logical outputs"
LabelDoutName="Name"
LabelDoutStateL="State L"
LabelDoutStateH="State H"
LabelDoutImpuls="Pulse"
LabelDoutImpulsLen="Length [s]"
LabelDoutNegate="Negate"
LabelDoutMention="Mention in the state message"
SheetSendEvents="Events"
LabelSEvtDesc="Event"
LabelSEvtPhone="Phone number"
)lng";

constexpr std::string_view kDedReportCzech = R"lng(GEN_LANG="Jazyk zařízení"
GEN_DATA_ENABLE="Povolit příjem datových spojení"
EVT_TEXT="Popis"
GEN_GPRSMODE="Způsob datového spojení"
GEN_GPRSAPN="GPRS APN"
)lng";

constexpr std::string_view kDedReportGerman = R"lng(GEN_LANG="Gerätesprache"
GEN_DATA_ENABLE="Eingehende Datenverbindungen zulassen"
EVT_TEXT="Beschreibung"
GEN_GPRSMODE="Art der Datenverbindung"
GEN_GPRSAPN="GPRS APN"
)lng";

constexpr std::string_view kDedReportEnglish = R"lng(GEN_LANG="Device language"
GEN_DATA_ENABLE="Accept incoming data calls"
EVT_TEXT="Description"
GEN_GPRSMODE="Data connection"
GEN_GPRSAPN="GPRS APN"
)lng";

// The events of the DEDORU Simple, and the hint of an event's phone check
// box: the event's text for %1, the phone's number for the %1 that "%%1"
// leaves.
constexpr std::string_view kDedEventsCzech = R"lng([SendEvents]
HintDefaultFormat="Posílat událost %1 na tel. T%%1"
SendEvent20="Otevření dveří rozvaděče"
SendEvent21="Zavření dveří rozvaděče"
SendEvent22="Systém havarijně zablokován!"
SendEvent23="Havarijní blok ukončen"
SendEvent24="Systém byl nepřetržitě zablokovaný posledních 12 hodin"
SendEvent25="Konec nepřetržitého zablokování"
SendEvent26="Systém nebyl zablokován posledních 24 hodin"
SendEvent27="Systém se opět normálně blokuje"
SendEvent28="Na lampě svítí bod příliš dlouho!"
SendEvent29="Konec dlouhé signalizace bodu na lampě"
SendEvent2A="Na lampě svítí neplatný symbol!"
SendEvent2B="Konec svícení neplatného symbolu na lampě"
SendEvent2C="Trolej pod napětím"
SendEvent2D="Výpadek napětí v troleji"
SendEvent2E="Chyba systému vytápění!"
SendEvent2F="Vytápěcí systém je v pořádku"
SendEvent30="CPR proudová ochrana výhybkových cívek je aktivní!"
SendEvent31="Reset CPR proudové ochrany"
SendEvent32="Nekritická systémová chyba"
SendEvent33="V systému nejsou žádné chyby"
SendEvent34="Paměť historie je naplněna z 80 %"
SendEvent35="Paměť historie je v pořádku"
SendEvent80="Hlavní napájení je v pořádku"
SendEvent81="Výpadek hlavního napájení"
SendEvent82="Zařízení zapnuto"
SendEvent83="Zařízení se vypíná"
SendEvent84="Na SIM kartě byl zjištěn nízký kredit!"
[SendEvents.32D382]
SendEvent??="? Pro tuto udalost neni definovan zadny text."
SendEvent20="Dveře otevřeny!"
SendEvent21="Dveře zavřeny."
SendEvent22="Porucha automatiky!"
SendEvent23="Konec poruchy automatiky."
SendEvent24="Porucha vytápění!"
SendEvent25="Konec poruchy vytápění."
SendEvent26="Porucha izolačního stavu!"
SendEvent27="Konec poruchy izolačního stavu."
SendEvent28="Porucha měniče!"
SendEvent29="Konec poruchy měniče."
SendEvent2A="Porucha komunikace!"
SendEvent2B="Konec poruchy komunikace."
SendEvent2C="Odpojené dálkové ovládání!"
SendEvent2D="Připojené dálkové ovládání."
SendEvent80="Obnovení hlavního napájení."
SendEvent81="Výpadek hlavního napájení!"
SendEvent82="Zapnutí zařízení."
SendEvent83="Zařízení se vypíná."
SendEvent84="Zjištěn nízký kredit na předplacené kartě!"
[EEPROM]
GprsEnable_0="Datové volání (CSD)"
GprsEnable_1="GPRS (trvalé připojení)"
)lng";

constexpr std::string_view kDedEventsGerman = R"lng([SendEvents]
HintDefaultFormat="Ereignis %1 an Tel. T%%1 senden"
SendEvent20="Tür des Schaltschranks geöffnet"
SendEvent21="Tür des Schaltschranks geschlossen"
SendEvent22="Notblockierung des Systems!"
SendEvent23="Ende der Notblockierung"
SendEvent24="System war in den letzten 12 Stunden dauernd blockiert"
SendEvent25="Ende der Dauerblockierung"
SendEvent26="System in den letzten 24 Stunden nicht blockiert"
SendEvent27="System blockiert wieder normal"
SendEvent28="Punkt auf der Signallampe zu lange an!"
SendEvent29="Ende der langen Punktanzeige auf der Signallampe"
SendEvent2A="Ungültiges Symbol auf der Signallampe!"
SendEvent2B="Ende des ungültigen Symbols auf der Signallampe"
SendEvent2C="Fahrleitung unter Spannung"
SendEvent2D="Spannungsausfall der Fahrleitung"
SendEvent2E="Fehler der Heizung!"
SendEvent2F="Heizung in Ordnung"
SendEvent30="CPR-Überstromschutz der Weichenspulen aktiv!"
SendEvent31="Reset des CPR-Überstromschutzes"
SendEvent32="Unkritischer Systemfehler"
SendEvent33="Keine Fehler im System"
SendEvent34="Verlaufsspeicher zu 80 % voll"
SendEvent35="Verlaufsspeicher in Ordnung"
SendEvent80="Hauptstromversorgung in Ordnung"
SendEvent81="Ausfall der Hauptstromversorgung"
SendEvent82="Gerät eingeschaltet"
SendEvent83="Gerät wird ausgeschaltet"
SendEvent84="Niedriges Guthaben auf der SIM-Karte erkannt!"
[SendEvents.32D382]
SendEvent??="? Für dieses Ereignis ist kein Text definiert."
SendEvent20="Tür offen!"
SendEvent21="Tür geschlossen."
SendEvent22="Störung der Automatik!"
SendEvent23="Ende der Störung der Automatik."
SendEvent24="Störung der Heizung!"
SendEvent25="Ende der Störung der Heizung."
SendEvent26="Isolationsfehler!"
SendEvent27="Ende des Isolationsfehlers."
SendEvent28="Störung des Umrichters!"
SendEvent29="Ende der Störung des Umrichters."
SendEvent2A="Kommunikationsstörung!"
SendEvent2B="Ende der Kommunikationsstörung."
SendEvent2C="Fernbedienung getrennt!"
SendEvent2D="Fernbedienung verbunden."
SendEvent80="Hauptstromversorgung wiederhergestellt."
SendEvent81="Ausfall der Hauptstromversorgung!"
SendEvent82="Gerät eingeschaltet."
SendEvent83="Gerät wird ausgeschaltet."
SendEvent84="Niedriges Guthaben auf der Prepaid-Karte erkannt!"
[EEPROM]
GprsEnable_0="Datenanruf (CSD)"
GprsEnable_1="GPRS (ständige Verbindung)"
)lng";

constexpr std::string_view kDedEventsEnglish = R"lng([SendEvents]
HintDefaultFormat="Send event %1 to phone T%%1"
SendEvent20="Control box door opened"
SendEvent21="Control box door closed"
SendEvent22="System emergency block occurred!"
SendEvent23="End of system emergency block"
SendEvent24="System has been blocked permanently within last 12 hours"
SendEvent25="End of long blocking"
SendEvent26="No block occurred within last 24 hours"
SendEvent27="End of long ""no block"" state"
SendEvent28="Point on signalization lamp for long period!"
SendEvent29="End of long period of point on signalization lamp"
SendEvent2A="Invalid symbol lighting on signaling lamp!"
SendEvent2B="End of invalid symbol on signaling lamp"
SendEvent2C="Trolley wire on power"
SendEvent2D="Failure of trolley wire power"
SendEvent2E="Heating system failure!"
SendEvent2F="Heating system OK"
SendEvent30="CPR overcurrent protection of drive coils active!"
SendEvent31="Reset of CPR overcurrent protection"
SendEvent32="Non-critical system error"
SendEvent33="No error in system"
SendEvent34="History memory exhausted from 80%"
SendEvent35="History memory OK"
SendEvent80="Main power OK"
SendEvent81="Main power failure"
SendEvent82="Device switched on"
SendEvent83="Device shutting down"
SendEvent84="Low credit on SIM card has been detected!"
[SendEvents.32D382]
SendEvent??="? No text is defined for this event."
SendEvent20="Evt20"
SendEvent21="Evt21"
SendEvent22="Evt22"
SendEvent23="Evt23"
SendEvent24="Evt24"
SendEvent25="Evt25"
SendEvent26="Evt26"
SendEvent27="Evt27"
SendEvent28="Evt28"
SendEvent29="Evt29"
SendEvent2A="Evt2A"
SendEvent2B="Evt2B"
SendEvent2C="Evt2C"
SendEvent2D="Evt2D"
SendEvent80="Main power OK"
SendEvent81="Main power failure"
SendEvent82="Device switched on"
SendEvent83="Device shutting down"
SendEvent84="Low credit on SIM card has been detected!"
[EEPROM]
GprsEnable_0="Data call (CSD)"
GprsEnable_1="GPRS (permanent connection)"
)lng";

// The same keys in each of the sections named.
std::string DedorusSections(std::span<const std::string_view> sections, std::string_view keys) {
    std::string text;
    for (const std::string_view section : sections) {
        text += '[';
        text += section;
        text += "]\n";
        text += keys;
    }
    return text;
}

std::string DedorusLanguage(std::string_view frame, std::string_view report, std::string_view events) {
    return DedorusSections(kDedorusFrameSections, frame) + DedorusSections(kDedorusReportSections, report) +
           std::string(events);
}

}  // namespace

TBuiltInTexts DedorusTexts() {
    return {.Name = "devices-basic-dedorus",
            .Czech = DedorusLanguage(kDedFrameCzech, kDedReportCzech, kDedEventsCzech),
            .German = DedorusLanguage(kDedFrameGerman, kDedReportGerman, kDedEventsGerman),
            .English = DedorusLanguage(kDedFrameEnglish, kDedReportEnglish, kDedEventsEnglish)};
}

}  // namespace qv
