/*
 * Builds the program's built-in language texts as .lng-format strings, which VOrvLanguage takes
 * through StartupLanguages and StartupAnyLanguages and turns into records when it builds them. The
 * Czech, German and English texts are written here in UTF-8. Language assembles each one behind a
 * [General] header and converts it to that language's code page. Further parts, kept by name in a
 * TBuiltInTextList, are appended per language by AppendParts. The index order Czech, German,
 * English is shared by BuiltInLanguageTexts, kLanguageCodePages and PartPiece, so all three must
 * change together. SetUpMainLanguage fills a component's stored properties, so it has to run
 * before the component's Loaded builds the records.
 */
#include "core/language_data.h"

#include <cstdio>

#include "core/codepage.h"
#include "core/language.h"
#include "core/utf8.h"

namespace qv {
namespace {

// Texts shown by the program. Czech is the wording the program passes as the
// default of each lookup; the sentences about a found or loaded device have
// no Czech text here: their default names the device. The questions asked
// at connecting to another or a newer device (ConnectingDiffDev,
// ConnectingDeviceNewer1) take the name as %1 in every language, so that
// the user sees which device answered. Only Czech has the 3- and 4-user
// deletion questions.

constexpr std::string_view kCzechTexts = R"lng(
[Texts]
CannotWriteCfg="Nelze zapsat konfiguraci programu"
CannotCreateDir="Nelze vytvořit adresář "
UnknownSuffix="Neznámá přípona konfiguračního souboru "
CfgNotFound="Nelze nalézt konfigurační soubor "
CannotReadCfg="Chyba při čtení souboru "
FilePlace=" (řádek %1, bajt %2)"
ErrorReadingEep="Chyba při Interpretaci nastavení zařízení"
EepHeaderCut="Soubor je kratší než jeho hlavička."
EepHeaderNoLength="Hlavička souboru neudává délku dat."
EepDataTooLong="Hlavička souboru udává %1 bajtů dat, paměť zařízení jich pojme %2."
EepDataLength="Hlavička souboru udává %1 bajtů dat, za ní jich v souboru následuje %2."
EepNoData="Soubor neobsahuje žádná data nastavení."
EepLayoutLength="Nastavení v souboru zabírá %1 bajtů, soubor jich obsahuje %2."
CannotWriteEep="Chyba při zápisu nastavení"
CfgChanged="Konfigurace zařízení byla změněna. Chcete ji uložit do souboru"
CfgChangedFile="Konfigurace zařízení byla změněna. Chcete ji uložit do souboru %1?"
CannotSMSC="Nelze načíst seznam SMS center "
ProgressWriting="Průběh zápisu"
ProgressReading="Průběh načítání"
ConnectCancel="Přerušit"
ConnectDo="Připojit"
ConnectBreak="Rozpojit"
ConnectDis="Odpojit"
ConfigLong="Nastavení se nevejde do paměti zařízení!"
CommPortBlocked="Port blokován"
CommPortFreed="Port uvolněn"
CommPortNoResp="Zařízení neodpovídá"
CommPortOK="Připojeno"
CommPortDisconnect="Zavřít"
CommPortConnect="Otevřít"
CommPortSearch="Hledám zařízení"
CommPortInitModem="Inicializuji modem"
CommPortDiscDev="Odpojuji zařízení"
CommPortDiscMod="Odpojuji modem"
EepWriteOK="Zařízení bylo úspěšně naprogramováno"
EepWriteFail="Během programování zařízení došlo k chybě"
EepWriteBreak="Programování zařízení bylo přerušeno"
EepReadOK="Konfigurace byla úspěšně načtena ze zařízení"
EepReadFail="Během načítání konfigurace ze zařízení došlo k chybě"
EepReadBreak="Načítání konfigurace ze zařízení bylo přerušeno"
LoadingDiffEep1="Nahrávaná konfigurace je pro jiné zařízení ("
LoadingDiffEep2="), než pro aktuální."
LoadingDeviceAnyway="Přejete si přesto konfiguraci načíst?"
LoadingDiffEepV1="Nahrávaná konfigurace je pro jinou verzi zařízení ("
LoadingDiffEepV2="), než pro aktuální ("
LoadingDeviceAnyway="Přejete si přesto konfiguraci načíst?"
ConnectingDiffVer1="Bylo nalezeno zařízení jiné verze ("
ConnectingDiffVer2="), než pro jakou je nahrána aktuální konfigurace ("
ReloadConfig="Přejete si nahradit stávající mapu paměti?"
ConnectingDeviceOlder2=", ale nejnižší podporovaná verze je"
LoadingDeviceOlder2=", ale nejnižší podporovaná verze je"
ConnectingDeviceNewer2=", ale nejvyšší podporovaná verze je"
ConnectAnywayQ="Přejete si jej přesto připojit?"
LoadingDeviceNewer2=", ale nejvyšší podporovaná verze je"
WantImportOnly="Přejete si místo nahrání pouze importovat kompatibilní hodnoty?"
BypassTimesShouldDiffer="Stejné hodnoty nedávají smysl"
DoYouWantPIN="Přejete si zadat PIN?"
DoYouWantCall="Přejete si vytočit číslo %1?"
DoYouWantPassword="Přejete si zadat heslo?"
ErrorBadPassword="Nesprávné heslo"
CallBusy="Volaná stanice má obsazeno."
CallNoCarrier="Volaná stanice je nedostupná."
CallRefused="Modem odmítl vytočit číslo: %1"
CallLost="Telefonické spojení bylo přerušeno."
ReallyDeleteUsers_1="Skutečně chcete smazat vybraného uživatele?"
ReallyDeleteUsers_2="Skutečně chcete smazat oba vybrané uživatele?"
ReallyDeleteUsers_3="Skutečně chcete smazat tři vybrané uživatele?"
ReallyDeleteUsers_4="Skutečně chcete smazat čtyři vybrané uživatele?"
ReallyDeleteUsers="Skutečně chcete smazat všech %1 vybraných uživatelů?"
;DeviceBadProtokol="Zařízení používá nepodporovaný protokol"
QVuni_CannotReset="Zařízení nelze vyresetovat."
QVuni_DeviceDead="Zařízení přestalo komunikovat. Ověřte propojení a napájení."
QVuni_RepliesTwice="Odpovědi zařízení přicházejí dvakrát. Ověřte propojení a převodník, přes který je zařízení připojeno."
QVuni_RepliesDamaged="Odpovědi zařízení přicházejí poškozené. Ověřte propojení a převodník, přes který je zařízení připojeno."
QVuni_DataUnconfirmed="Odpovědi zařízení nepotvrzují přenášená data. Ověřte propojení a převodník, přes který je zařízení připojeno."
QVuni_BlockNotKept="Zařízení neuchovává data zapsaná na adresu %1: tuto část své paměti nedokáže zapsat. Opakovaný zápis nepomůže."
QVuni_BlockNotWhole="Zařízení zapisuje celé bloky po 8 bajtech: blok na adrese %1 obsahuje bajty, pro které není hodnota k zápisu."
QVuni_BlockPastAddresses="Blok na adrese %1 leží za adresami, které zařízení přijímá."
QVuni_ProtNot3="Verze protokolu není 3.x"
QVuni_NoProtocol="Zařízení neodpovídá na příkaz pro zjištění protokolu."
QVuni_NoVersion="Zařízení neodpovídá na příkaz pro zjištění verze."
QVuni_NoParameters="Zařízení neodpovídá na příkaz pro zjištění parametrů."
QVuni_NoAuthent="Zařízení neodpovídá na příkaz pro autentizaci"
QVuni_UnknownAuthent="Zařízení vyžaduje neznámou autentizační metodu"
QVuni_BadAuthent="Bylo zadáno nesprávné heslo pro připojení"
QVuni_ProtNot4="Verze protokolu není 4.x"
QVuni_NoAttach="Zařízení neodpovídá na příkaz pro připojení"
QVuni_Error="Chyba"
QVuni_UnknownError="Neznama chyba %1"
QVuni_CannotWriteEeprom="Nelze zapisovat na adresu %1 v paměti EEPROM"
QVuni_CannotWriteEeprom4="Nelze zapisovat na adresu %1 v paměti EEPROM (chyba 090500)"
QVuni_NotConfigMode="Zařízení není v konfiguračním režimu (chyba %1)"
QVuni_AuthRequired="Je vyžadována autentizace (chyba %1)"
QVuni_DeviceBusy="Zařízení je zaneprázdněno a nepřijalo přihlášení."
EepWriteHeadMissing="Zápis skončil dříve, než byla zapsána hlavička konfigurace: konfigurace v zařízení není platná."
EepWriteRefused="Konfigurace nebyla do zařízení zapsána."
EepReadFailKept="Zobrazená konfigurace nebyla přepsána."
EepWriteFailPartly="Konfigurace v zařízení mohla být zapsána jen zčásti; zapište ji znovu."
EepWriteFailPart="Konfigurace v zařízení mohla být zapsána jen zčásti."
EepWriteOtherDevice="Bylo nalezeno jiné zařízení (%1), než pro které je nahrána konfigurace."
DoYouWantPass="Přejete si vložit heslo %1?"
NumberNotDialable="Číslo %1 nelze vytočit: smí obsahovat jen číslice, znaky + * # , ! a písmena A-D, P, T, W a nesmí začínat znakem W ani !."
ModemNotReady="Modem není připraven k volání (%1)."
ModemHangupFailed="Modem nepotvrdil zavěšení, hovor může dál trvat."
NothingToWrite="Není nahrána žádná konfigurace, do zařízení není co zapsat."
CannotWriteReport="Chyba při zápisu zprávy "
ReportSaved="Zpráva byla uložena do souboru %1."
ReportNotShown="Nelze ji zobrazit: nepodařilo se spustit žádný program, který otevírá stránky HTML."
; Hints of the device frames' row check boxes (%1 the row); the named-in-state
; hints keep the wording the modules give them.
[EEPROM]
HintAcceptSMSfrom="Přijímat SMS příkazy z T%1"
HintEventsTo="Oznamovat události na T%1"
HintDigInLH="Poslat zprávu při přechodu Logického vstupu %1 z L do H"
HintDigInHL="Poslat zprávu při přechodu Logického vstupu %1 z H do L"
HintDigInCpl="Negovat Logický vstup %1"
HintDigInMent="Uvádět dig. vstup %1"
HintDigInMentS="Uvádět dig. vstup %1"
HintDigOutCpl="Negovat Logický výstup %1"
HintDigOutMent="Uvádět dig. výstup %1"
HintDigOutMentS="Uvádět dig. výstup %1"
AnalogInput="Analogový vstup %1"
HintAnaInDetails="Podrobnosti pro analogový vstup %1"
; The users of the version-2 QV6 and QVA7 modules.
HintUsersNotify="Zasílat kopie STATUS"
HintUsersCanConfigure="Mohou konfigurovat"
UserNoPwd="Jeden z uživatelů má prázdné heslo. Nebude moci posílat SMS na zařízení."
; The action lists of the version-2 QV6 and QVA7 modules.
ActionSMSvisual="SMS pro %1 uživatelů: %2"
ActionDTMFvisual="DTMF volání %1 uživatelům: %2"
ActionSMShint="Zaslat uživatelům"
ActionDTMFhint="Volat uživatelům"
ActionSMSdesc="SMS text:"
ActionDTMFdesc="DTMF (tónové) volání"
ActionSMSkind="Standardní SMS"
ActionDTMFkind="DTMF (tónové) volání"
Macro_LinName="Jméno log. vstupu"
Macro_LinValue="Stav log. vstupu"
Macro_LoutName="Jméno log. výstupu"
Macro_LoutValue="Stav log. výstupu"
Macro_Signal="Kvalita signálu"
Macro_Station="Jméno stanice"
)lng";

constexpr std::string_view kGermanTexts = R"lng(
[Texts]
CannotWriteCfg="Die Programmeinstellungen können nicht gespeichert werden"
CannotCreateDir="Ordner kann nicht angelegt werden: "
UnknownSuffix="Unbekannte Endung der Konfigurationsdatei: "
CfgNotFound="Konfigurationsdatei nicht gefunden: "
CannotReadCfg="Fehler beim Lesen der Datei "
FilePlace=" (Zeile %1, Byte %2)"
ErrorReadingEep="Fehler beim Auswerten der Geräteeinstellungen"
EepHeaderCut="Die Datei ist kürzer als ihr Kopf."
EepHeaderNoLength="Der Dateikopf gibt keine Datenlänge an."
EepDataTooLong="Der Dateikopf gibt %1 Datenbytes an, der Gerätespeicher fasst %2."
EepDataLength="Der Dateikopf gibt %1 Datenbytes an, in der Datei folgen ihm %2."
EepNoData="Die Datei enthält keine Einstellungsdaten."
EepLayoutLength="Die Einstellungen in der Datei belegen %1 Bytes, die Datei enthält %2."
CannotWriteEep="Fehler beim Schreiben der Einstellungen"
CfgChanged="Die Gerätekonfiguration wurde geändert. Möchten Sie sie in der Datei speichern"
CfgChangedFile="Die Gerätekonfiguration wurde geändert. Möchten Sie sie in der Datei %1 speichern?"
CannotSMSC="Die Liste der SMS-Zentralen kann nicht gelesen werden: "
ProgressWriting="Schreibfortschritt"
ProgressReading="Lesefortschritt"
ConnectCancel="Abbrechen"
ConnectDo="Verbinden"
ConnectBreak="Unterbrechen"
ConnectDis="Trennen"
ConfigLong="Die Einstellungen passen nicht in den Gerätespeicher!"
CommPortBlocked="Port blockiert"
CommPortFreed="Port freigegeben"
CommPortNoResp="Gerät antwortet nicht"
CommPortOK="Verbunden"
CommPortDisconnect="Schließen"
CommPortConnect="Öffnen"
CommPortSearch="Gerät wird gesucht"
CommPortInitModem="Modem wird initialisiert"
CommPortDiscDev="Gerät wird getrennt"
CommPortDiscMod="Modem wird getrennt"
EepWriteOK="Das Gerät wurde erfolgreich programmiert"
EepWriteFail="Beim Programmieren des Geräts ist ein Fehler aufgetreten"
EepWriteBreak="Das Programmieren des Geräts wurde abgebrochen"
EepReadOK="Die Konfiguration wurde erfolgreich aus dem Gerät gelesen"
EepReadFail="Beim Lesen der Konfiguration aus dem Gerät ist ein Fehler aufgetreten"
EepReadBreak="Das Lesen der Konfiguration aus dem Gerät wurde abgebrochen"
LoadingDiffEep1="Die geladene Konfiguration ist für ein anderes Gerät ("
LoadingDiffEep2=") als das aktuelle."
LoadingDeviceAnyway="Möchten Sie die Konfiguration trotzdem laden?"
LoadingDiffEepV1="Die geladene Konfiguration ist für eine andere Geräteversion ("
LoadingDiffEepV2=") als die aktuelle ("
LoadingDeviceAnyway="Möchten Sie die Konfiguration trotzdem laden?"
ConnectingDiffDev="Es wurde ein anderes Gerät (%1) gefunden als das, für das die Konfiguration geladen ist."
ConnectingDiffVer1="Es wurde ein Gerät einer anderen Version gefunden ("
ConnectingDiffVer2=") als die, für die die aktuelle Konfiguration geladen ist ("
ReloadConfig="Möchten Sie die aktuelle Speicherbelegung ersetzen?"
DeviceNotSupported="Das gefundene Gerät wird nicht unterstützt."
LoadingDeviceNotSupported="Die geladene Konfiguration gehört zu einem nicht unterstützten Gerät."
ConnectingDeviceOlder1="Die Version des gefundenen Geräts ist"
ConnectingDeviceOlder2=", die niedrigste unterstützte Version ist aber"
LoadingDeviceOlder1="Die geladene Konfiguration gehört zur Version"
LoadingDeviceOlder2=", die niedrigste unterstützte Version ist aber"
ConnectingDeviceNewer1="Die Version des gefundenen Geräts (%1) ist"
ConnectingDeviceNewer2=", die höchste unterstützte Version ist aber"
ConnectAnywayQ="Möchten Sie es trotzdem verbinden?"
LoadingDeviceNewer1="Die geladene Konfiguration gehört zur Version"
LoadingDeviceNewer2=", die höchste unterstützte Version ist aber"
WantImportOnly="Möchten Sie statt des Ladens nur die kompatiblen Werte importieren?"
BypassTimesShouldDiffer="Gleiche Werte ergeben keinen Sinn"
DoYouWantPIN="Möchten Sie die PIN eingeben?"
DoYouWantCall="Möchten Sie die Nummer %1 wählen?"
DoYouWantPassword="Möchten Sie das Passwort eingeben?"
ErrorBadPassword="Falsches Passwort"
CallBusy="Die angerufene Gegenstelle ist besetzt."
CallNoCarrier="Die angerufene Gegenstelle ist nicht erreichbar."
CallRefused="Das Modem hat das Wählen abgelehnt: %1"
CallLost="Die Telefonverbindung wurde unterbrochen."
ReallyDeleteUsers_1="Möchten Sie den ausgewählten Benutzer wirklich löschen?"
ReallyDeleteUsers_2="Möchten Sie die beiden ausgewählten Benutzer wirklich löschen?"
ReallyDeleteUsers="Möchten Sie wirklich alle %1 ausgewählten Benutzer löschen?"
;DeviceBadProtokol="Das Gerät verwendet ein nicht unterstütztes Protokoll"
QVuni_CannotReset="Das Gerät kann nicht zurückgesetzt werden."
QVuni_DeviceDead="Das Gerät antwortet nicht mehr. Bitte prüfen Sie die Verbindung und die Stromversorgung."
QVuni_RepliesTwice="Die Antworten des Geräts kommen doppelt an. Bitte prüfen Sie die Verbindung und den Umsetzer, über den das Gerät angeschlossen ist."
QVuni_RepliesDamaged="Die Antworten des Geräts kommen beschädigt an. Bitte prüfen Sie die Verbindung und den Umsetzer, über den das Gerät angeschlossen ist."
QVuni_DataUnconfirmed="Die Antworten des Geräts bestätigen die übertragenen Daten nicht. Bitte prüfen Sie die Verbindung und den Umsetzer, über den das Gerät angeschlossen ist."
QVuni_BlockNotKept="Das Gerät behält die an die Adresse %1 geschriebenen Daten nicht: diesen Teil seines Speichers kann es nicht beschreiben. Erneutes Schreiben hilft nicht."
QVuni_BlockNotWhole="Das Gerät schreibt ganze Blöcke zu 8 Bytes: der Block an der Adresse %1 enthält Bytes, für die kein Wert zum Schreiben vorliegt."
QVuni_BlockPastAddresses="Der Block an der Adresse %1 liegt hinter den Adressen, die das Gerät annimmt."
QVuni_ProtNot3="Die Protokollversion ist nicht 3.x"
QVuni_NoProtocol="Das Gerät antwortet nicht auf den Befehl GetProtocol."
QVuni_NoVersion="Das Gerät antwortet nicht auf den Befehl GetVersion."
QVuni_NoParameters="Das Gerät antwortet nicht auf den Befehl GetParameters."
QVuni_ProtNot4="Die Protokollversion ist nicht 4.x"
QVuni_NoAttach="Das Gerät antwortet nicht auf den Befehl Attach"
QVuni_NoAuthent="Das Gerät antwortet nicht auf den Befehl zur Authentifizierung"
QVuni_UnknownAuthent="Das Gerät verlangt eine unbekannte Authentifizierungsmethode"
QVuni_BadAuthent="Das Passwort für die Verbindung ist falsch"
QVuni_Error="Fehler"
QVuni_UnknownError="Unbekannter Fehler %1"
QVuni_CannotWriteEeprom="Auf die Adresse %1 im EEPROM-Speicher kann nicht geschrieben werden"
QVuni_CannotWriteEeprom4="Auf die Adresse %1 im EEPROM-Speicher kann nicht geschrieben werden (Fehler 090500)"
QVuni_NotConfigMode="Das Gerät ist nicht im Konfigurationsmodus (Fehler %1)"
QVuni_AuthRequired="Eine Anmeldung ist erforderlich (Fehler %1)"
QVuni_DeviceBusy="Das Gerät ist beschäftigt und hat die Anmeldung nicht angenommen."
EepWriteHeadMissing="Das Schreiben endete, bevor der Kopf der Konfiguration geschrieben war: die Konfiguration im Gerät ist nicht gültig."
EepWriteRefused="Die Konfiguration wurde nicht in das Gerät geschrieben."
EepReadFailKept="Die angezeigte Konfiguration wurde nicht überschrieben."
EepWriteFailPartly="Die Konfiguration im Gerät wurde möglicherweise nur teilweise geschrieben; schreiben Sie sie erneut."
EepWriteFailPart="Die Konfiguration im Gerät wurde möglicherweise nur teilweise geschrieben."
EepWriteOtherDevice="Es wurde ein anderes Gerät (%1) gefunden als das, für das die Konfiguration geladen ist."
DoYouWantPass="Möchten Sie das Passwort %1 senden?"
NumberNotDialable="Die Nummer %1 kann nicht gewählt werden: sie darf nur Ziffern, die Zeichen + * # , ! und die Buchstaben A-D, P, T, W enthalten und nicht mit W oder ! beginnen."
ModemNotReady="Das Modem ist nicht bereit zu wählen (%1)."
ModemHangupFailed="Das Modem hat das Auflegen nicht bestätigt, der Anruf kann weiter bestehen."
NothingToWrite="Es ist keine Konfiguration geladen, es gibt nichts in das Gerät zu schreiben."
CannotWriteReport="Fehler beim Schreiben des Berichts "
ReportSaved="Der Bericht wurde in der Datei %1 gespeichert."
ReportNotShown="Er kann nicht angezeigt werden: kein Programm, das HTML-Seiten öffnet, ließ sich starten."
[EEPROM]
HintAcceptSMSfrom="SMS-Befehle von T%1 annehmen"
HintEventsTo="Ereignisse an T%1 melden"
HintDigInLH="Nachricht beim Übergang des Digitaleingangs %1 von L nach H senden"
HintDigInHL="Nachricht beim Übergang des Digitaleingangs %1 von H nach L senden"
HintDigInCpl="Digitaleingang %1 negieren"
HintDigInMent="Digitaleingang %1 angeben"
HintDigInMentS="Digitaleingang %1 angeben"
HintDigOutCpl="Digitalausgang %1 negieren"
HintDigOutMent="Digitalausgang %1 angeben"
HintDigOutMentS="Digitalausgang %1 angeben"
AnalogInput="Analogeingang %1"
HintAnaInDetails="Einzelheiten des Analogeingangs %1"
; The users of the version-2 QV6 and QVA7 modules.
HintUsersNotify="Kopien der STATUS-Antworten senden"
HintUsersCanConfigure="Dürfen konfigurieren"
UserNoPwd="Einer der Benutzer hat ein leeres Passwort. Er wird keine SMS an das Gerät senden können."
; The action lists of the version-2 QV6 and QVA7 modules.
ActionSMSvisual="SMS an %1 Benutzer: %2"
ActionDTMFvisual="DTMF-Anruf an %1 Benutzer: %2"
ActionSMShint="An die Benutzer senden"
ActionDTMFhint="Die Benutzer anrufen"
ActionSMSdesc="SMS-Text:"
ActionDTMFdesc="DTMF-Anruf (Tonwahl)"
ActionSMSkind="Standard-SMS"
ActionDTMFkind="DTMF-Anruf (Tonwahl)"
Macro_LinName="Name des Digitaleingangs"
Macro_LinValue="Zustand des Digitaleingangs"
Macro_LoutName="Name des Digitalausgangs"
Macro_LoutValue="Zustand des Digitalausgangs"
Macro_Signal="Signalqualität"
Macro_Station="Name der Station"
)lng";

// The English wording, with the same keys as German. Language converts this UTF-8 source to code
// page 1252 before it is stored.
constexpr std::string_view kEnglishTexts = R"lng(
[Texts]
CannotWriteCfg="Cannot save the program settings"
CannotCreateDir="Cannot create the folder "
UnknownSuffix="Unknown extension of the configuration file "
CfgNotFound="Cannot find the configuration file "
CannotReadCfg="Error reading the file "
FilePlace=" (line %1, byte %2)"
ErrorReadingEep="Error interpreting the device settings"
EepHeaderCut="The file is shorter than its header."
EepHeaderNoLength="The file's header gives no data length."
EepDataTooLong="The file's header gives %1 bytes of data; the device memory holds %2."
EepDataLength="The file's header gives %1 bytes of data; %2 follow it in the file."
EepNoData="The file holds no settings data."
EepLayoutLength="The settings in the file take %1 bytes; the file holds %2."
CannotWriteEep="Error writing the settings"
CfgChanged="The device configuration has changed. Do you want to save it to the file"
CfgChangedFile="The device configuration has changed. Do you want to save it to the file %1?"
CannotSMSC="Cannot read the list of SMS centres "
ProgressWriting="Writing progress"
ProgressReading="Reading progress"
ConnectCancel="Cancel"
ConnectDo="Connect"
ConnectBreak="Break off"
ConnectDis="Disconnect"
ConfigLong="The settings do not fit into the device memory!"
CommPortBlocked="Port blocked"
CommPortFreed="Port released"
CommPortNoResp="The device does not respond"
CommPortOK="Connected"
CommPortDisconnect="Close"
CommPortConnect="Open"
CommPortSearch="Searching for the device"
CommPortInitModem="Initialising the modem"
CommPortDiscDev="Disconnecting the device"
CommPortDiscMod="Disconnecting the modem"
EepWriteOK="The device was programmed successfully"
EepWriteFail="An error occurred while programming the device"
EepWriteBreak="Programming the device was interrupted"
EepReadOK="The configuration was read from the device successfully"
EepReadFail="An error occurred while reading the configuration from the device"
EepReadBreak="Reading the configuration from the device was interrupted"
LoadingDiffEep1="The configuration being loaded is for another device ("
LoadingDiffEep2=") than the current one."
LoadingDeviceAnyway="Do you want to load the configuration anyway?"
LoadingDiffEepV1="The configuration being loaded is for another device version ("
LoadingDiffEepV2=") than the current one ("
LoadingDeviceAnyway="Do you want to load the configuration anyway?"
ConnectingDiffDev="A different device (%1) was found than the one the configuration is loaded for."
ConnectingDiffVer1="A device of another version was found ("
ConnectingDiffVer2=") than the one the current configuration is loaded for ("
ReloadConfig="Do you want to replace the current memory map?"
DeviceNotSupported="The device found is not supported."
LoadingDeviceNotSupported="The configuration being loaded belongs to an unsupported device."
ConnectingDeviceOlder1="The version of the device found is"
ConnectingDeviceOlder2=", but the lowest supported version is"
LoadingDeviceOlder1="The configuration being loaded belongs to version"
LoadingDeviceOlder2=", but the lowest supported version is"
ConnectingDeviceNewer1="The version of the device found (%1) is"
ConnectingDeviceNewer2=", but the highest supported version is"
ConnectAnywayQ="Do you want to connect it anyway?"
LoadingDeviceNewer1="The configuration being loaded belongs to version"
LoadingDeviceNewer2=", but the highest supported version is"
WantImportOnly="Instead of loading, do you want to import only the compatible values?"
BypassTimesShouldDiffer="Equal values make no sense"
DoYouWantPIN="Do you want to enter the PIN?"
DoYouWantCall="Do you want to dial the number %1?"
DoYouWantPassword="Do you want to enter the password?"
ErrorBadPassword="Wrong password"
CallBusy="The called station is busy."
CallNoCarrier="The called station cannot be reached."
CallRefused="The modem refused to dial: %1"
CallLost="The telephone connection was interrupted."
ReallyDeleteUsers_1="Do you really want to delete the selected user?"
ReallyDeleteUsers_2="Do you really want to delete both selected users?"
ReallyDeleteUsers="Do you really want to delete all %1 selected users?"
;DeviceBadProtokol="The device uses an unsupported protocol"
QVuni_CannotReset="The device cannot be reset."
QVuni_DeviceDead="The device stopped responding. Please check the cables and power supply."
QVuni_RepliesTwice="The device's replies arrive twice. Please check the connection and the converter the device is connected through."
QVuni_RepliesDamaged="The device's replies arrive damaged. Please check the connection and the converter the device is connected through."
QVuni_DataUnconfirmed="The device's replies do not confirm the data transferred. Please check the connection and the converter the device is connected through."
QVuni_BlockNotKept="The device does not keep the data written to address %1: it cannot write that part of its memory. Writing again will not help."
QVuni_BlockNotWhole="The device writes whole blocks of 8 bytes: the block at address %1 holds bytes that have no value to write."
QVuni_BlockPastAddresses="The block at address %1 lies past the addresses the device takes."
QVuni_ProtNot3="The protocol version is not 3.x"
QVuni_NoProtocol="The device does not respond to the GetProtocol command"
QVuni_NoVersion="The device does not respond to the GetVersion command"
QVuni_NoParameters="The device does not respond to the GetParameters command"
QVuni_ProtNot4="The protocol version is not 4.x"
QVuni_NoAttach="The device does not respond to the Attach command"
QVuni_NoAuthent="The device does not respond to the authentication command"
QVuni_UnknownAuthent="The device asks for an unknown authentication method"
QVuni_BadAuthent="The password for the connection is wrong"
QVuni_Error="Error"
QVuni_UnknownError="Unknown error %1"
QVuni_CannotWriteEeprom="Cannot write to address %1 of the EEPROM memory"
QVuni_CannotWriteEeprom4="Cannot write to address %1 of the EEPROM memory (error 090500)"
QVuni_NotConfigMode="The device is not in configuration mode (error %1)"
QVuni_AuthRequired="Authentication is required (error %1)"
QVuni_DeviceBusy="The device is busy and did not accept the login."
EepWriteHeadMissing="The write ended before the head of the configuration was written: the configuration in the device is not valid."
EepWriteRefused="The configuration was not written to the device."
EepReadFailKept="The configuration shown was not overwritten."
EepWriteFailPartly="The configuration in the device may have been written only in part; write it again."
EepWriteFailPart="The configuration in the device may have been written only in part."
EepWriteOtherDevice="A different device (%1) was found than the one the configuration is loaded for."
DoYouWantPass="Do you want to send the password %1?"
NumberNotDialable="The number %1 cannot be dialled: it may hold only digits, the signs + * # , ! and the letters A-D, P, T, W, and may not begin with W or !."
ModemNotReady="The modem is not ready to dial (%1)."
ModemHangupFailed="The modem did not confirm the hang-up; the call may still be up."
NothingToWrite="No configuration is loaded: there is nothing to write to the device."
CannotWriteReport="Error writing the report "
ReportSaved="The report was saved to the file %1."
ReportNotShown="It cannot be shown: no program that opens HTML pages could be started."
[EEPROM]
HintAcceptSMSfrom="Accept SMS commands from T%1"
HintEventsTo="Report events to T%1"
HintDigInLH="Send a message when digital input %1 goes from L to H"
HintDigInHL="Send a message when digital input %1 goes from H to L"
HintDigInCpl="Negate digital input %1"
HintDigInMent="Mention digital input %1"
HintDigInMentS="Mention digital input %1"
HintDigOutCpl="Negate digital output %1"
HintDigOutMent="Mention digital output %1"
HintDigOutMentS="Mention digital output %1"
AnalogInput="Analogue input %1"
HintAnaInDetails="Details of analogue input %1"
; The users of the version-2 QV6 and QVA7 modules.
HintUsersNotify="Send copies of STATUS replies"
HintUsersCanConfigure="May configure"
UserNoPwd="One of the users has an empty password. That user will not be able to send SMS to the device."
; The action lists of the version-2 QV6 and QVA7 modules.
ActionSMSvisual="SMS to %1 users: %2"
ActionDTMFvisual="DTMF call to %1 users: %2"
ActionSMShint="Send to the users"
ActionDTMFhint="Call the users"
ActionSMSdesc="SMS text:"
ActionDTMFdesc="DTMF (tone) call"
ActionSMSkind="Standard SMS"
ActionDTMFkind="DTMF (tone) call"
Macro_LinName="Digital input name"
Macro_LinValue="Digital input state"
Macro_LoutName="Digital output name"
Macro_LoutValue="Digital output state"
Macro_Signal="Signal quality"
Macro_Station="Station name"
)lng";


// The texts shared by every settings report (the section its class names fall back to).
constexpr std::string_view kCzechReport = R"lng(
[TReport]
_YES="Ano"
_NO="Ne"
_EMPTY_STRING=".:: Prázdný řetězec ::."
_NO_ITEMS=".:: Žádné položky ::."
CAPTION_ABOUT="Informace o konfiguraci"
AB_DEVICE="Zařízení"
AB_VERSION="verze"
AB_MEM_SIZE="Velikost paměti"
AB_BYTES="bytů"
AB_CONF_SIZE="Velikost konfigurace"
AB_WRITTEN_ON="Datum zápisu"
CAPTION_GENERAL="Všeobecné"
GEN_NAME="Jméno stanice"
GEN_PIN="PIN"
GEN_SCA="Servisní centrum (SCA)"
GEN_SEND_STATE_TO_T0="Posílat zprávu o stavu vždy i na T1"
GEN_SEND_NOT_AUTH_TO_T0="Posílat zprávu o nepovoleném přístupu na T1"
GEN_AUTH_BY_PIN="Vyžadovat autentifikaci v příkazových zprávách PINem"
GEN_SMS_SEND_ATTEMPS="Počet pokusů o odeslání SMS zprávy"
GEN_INFINITY="nekonečno"
GEN_VALIDITY_PERIOD="Doba platnosti SMS zprávy (dny)"
GEN_DAYS=" dnů"
GEN_LANG_CZE="Čeština"
GEN_LANG_OTHER="English"
CAPTION_PHONEBOOK="Telefonní seznam"
PB_NUMBER="Číslo"
PB_ACCEPT="Přijímat zprávy"
PB_SEND_EVENTS="Odesílat události"
CAPTION_EVENTS="Události"
EV_SEND_NOT_AUTHORIZED="Poslat zprávu při příjmu zprávy z neoprávněného tel. čísla"
EV_TEXT_NOT_AUTHORIZED="Text zprávy při příjmu zprávy z neoprávněného tel. čísla"
EV_SEND_DEVICE_ON="Poslat zprávu při zapnutí zařízení"
EV_TEXT_DEVICE_ON="Text zprávy při zapnutí zařízení"
EV_SEND_DEVICE_OFF="Poslat zprávu při vypnutí zařízení"
EV_TEXT_DEVICE_OFF="Text zprávy při vypnutí zařízení"
EV_SEND_MAIN_POWER_ON="Poslat zprávu při obnovení hlavního napájení"
EV_TEXT_MAIN_POWER_ON="Text zprávy při obnovení hlavního napájení"
EV_SEND_MAIN_POWER_OFF="Poslat zprávu při výpadku hlavního napájení"
EV_TEXT_MAIN_POWER_OFF="Text zprávy při výpadku hlavního napájení"
CAPTION_DIN="Logické vstupy"
DIN_NAME="Jméno vstupu"
DIN_STATE_L="Jméno stavu L"
DIN_STATE_H="Jméno stavu H"
DIN_SEND_LH="Poslat zprávu při přechodu L-&gt;H"
DIN_TEXT_LH="Text zprávy při přechodu L-&gt;H"
DIN_SEND_HL="Poslat zprávu při přechodu H-&gt;L"
DIN_TEXT_HL="Text zprávy při přechodu H-&gt;L"
DIN_NEGATE="Negovat"
DIN_SHOW_IN_STATE="Zobrazovat ve zprávě o stavu"
CAPTION_DOUT="Logické výstupy"
DOUT_PULSE_LENGTH="Délka jednoho impulsu"
DOUT_NAME="Jméno výstupu"
DOUT_STATE_L="Jméno stavu L"
DOUT_STATE_H="Jméno stavu H"
DOUT_IMPULSE="Jméno příkazu pro impuls"
DOUT_NEGATE="Negovat"
DOUT_SHOW_IN_STATE="Zobrazovat ve zprávě o stavu"
FOOTER="Tato zpráva byla automaticky vygenerována"
FOOTER_DATE_FORMAT="dd.mm.yyyy, hh:nn:ss"
HDR_TITLE="Výpis nastavení zařízení %s"
CAPTION_MAIN="Výpis nastavení zařízení %s"
ERR_TITLE="Chyba výpisu nastavení zařízení"
ERR_CAPTION_MAIN="Chyba výpis nastavení zařízení"
ERR_CAPTION_ERROR="Chyba"
ERR_REASON01="Došlo k neočekávané chybě při tvorbě výpisu nastavení zařízení. Uschovejte XML soubor s nastavením zařízení a spolu s výtiskem tohoto chybového hlášení kontaktujte dodavatele."
ERR_FOOTER="Tato zpráva byla automaticky vygenerována"
ERR_FOOTER_DATE_FORMAT="dd.mm.yyyy, hh:nn:ss"

[TReport.01DA01.01.10]
GEN_POWER_SAVE_MODE="Šetřící mód při vybití baterie"
)lng";

// The German report texts, with the same keys as the Czech report. The transition labels keep
// "&gt;" as written, because lookups hand texts back unchanged.
constexpr std::string_view kGermanReport = R"lng(
[TReport]
_YES="Ja"
_NO="Nein"
_EMPTY_STRING=".:: Leere Zeichenkette ::."
_NO_ITEMS=".:: Keine Einträge ::."
CAPTION_ABOUT="Angaben zur Konfiguration"
AB_DEVICE="Gerät"
AB_VERSION="Version"
AB_MEM_SIZE="Speichergröße"
AB_BYTES="Bytes"
AB_CONF_SIZE="Größe der Konfiguration"
AB_WRITTEN_ON="Schreibdatum"
CAPTION_GENERAL="Allgemein"
GEN_NAME="Name der Station"
GEN_PIN="PIN"
GEN_SCA="Service-Center (SCA)"
GEN_SEND_STATE_TO_T0="Zustandsmeldung immer auch an T1 senden"
GEN_SEND_NOT_AUTH_TO_T0="Meldung über unerlaubten Zugriff an T1 senden"
GEN_AUTH_BY_PIN="Authentifizierung in Befehlsmeldungen mit PIN verlangen"
GEN_SMS_SEND_ATTEMPS="Anzahl der Sendeversuche einer SMS"
GEN_INFINITY="unendlich"
GEN_VALIDITY_PERIOD="Gültigkeitsdauer der SMS (Tage)"
GEN_DAYS=" Tage"
GEN_LANG_CZE="Tschechisch"
GEN_LANG_OTHER="Englisch"
CAPTION_PHONEBOOK="Telefonbuch"
PB_NUMBER="Nummer"
PB_ACCEPT="Meldungen annehmen"
PB_SEND_EVENTS="Ereignisse senden"
CAPTION_EVENTS="Ereignisse"
EV_SEND_NOT_AUTHORIZED="Meldung beim Empfang einer Meldung von einer unberechtigten Rufnummer senden"
EV_TEXT_NOT_AUTHORIZED="Meldungstext beim Empfang einer Meldung von einer unberechtigten Rufnummer"
EV_SEND_DEVICE_ON="Meldung beim Einschalten des Geräts senden"
EV_TEXT_DEVICE_ON="Meldungstext beim Einschalten des Geräts"
EV_SEND_DEVICE_OFF="Meldung beim Ausschalten des Geräts senden"
EV_TEXT_DEVICE_OFF="Meldungstext beim Ausschalten des Geräts"
EV_SEND_MAIN_POWER_ON="Meldung bei Wiederkehr der Hauptversorgung senden"
EV_TEXT_MAIN_POWER_ON="Meldungstext bei Wiederkehr der Hauptversorgung"
EV_SEND_MAIN_POWER_OFF="Meldung bei Ausfall der Hauptversorgung senden"
EV_TEXT_MAIN_POWER_OFF="Meldungstext bei Ausfall der Hauptversorgung"
CAPTION_DIN="Logische Eingänge"
DIN_NAME="Name des Eingangs"
DIN_STATE_L="Name des Zustands L"
DIN_STATE_H="Name des Zustands H"
DIN_SEND_LH="Meldung beim Übergang L-&gt;H senden"
DIN_TEXT_LH="Meldungstext beim Übergang L-&gt;H"
DIN_SEND_HL="Meldung beim Übergang H-&gt;L senden"
DIN_TEXT_HL="Meldungstext beim Übergang H-&gt;L"
DIN_NEGATE="Negieren"
DIN_SHOW_IN_STATE="In der Zustandsmeldung anzeigen"
CAPTION_DOUT="Logische Ausgänge"
DOUT_PULSE_LENGTH="Länge eines Impulses"
DOUT_NAME="Name des Ausgangs"
DOUT_STATE_L="Name des Zustands L"
DOUT_STATE_H="Name des Zustands H"
DOUT_IMPULSE="Name des Impulsbefehls"
DOUT_NEGATE="Negieren"
DOUT_SHOW_IN_STATE="In der Zustandsmeldung anzeigen"
FOOTER="Dieser Bericht wurde automatisch erstellt"
FOOTER_DATE_FORMAT="dd.mm.yyyy, hh:nn:ss"
HDR_TITLE="Einstellungsbericht des Geräts %s"
CAPTION_MAIN="Einstellungsbericht des Geräts %s"
ERR_TITLE="Fehler im Einstellungsbericht des Geräts"
ERR_CAPTION_MAIN="Fehler im Einstellungsbericht des Geräts"
ERR_CAPTION_ERROR="Fehler"
ERR_REASON01="Beim Erstellen des Einstellungsberichts ist ein unerwarteter Fehler aufgetreten. Bewahren Sie die XML-Datei mit den Geräteeinstellungen auf und wenden Sie sich mit einem Ausdruck dieser Fehlermeldung an Ihren Lieferanten."
ERR_FOOTER="Dieser Bericht wurde automatisch erstellt"
ERR_FOOTER_DATE_FORMAT="dd.mm.yyyy, hh:nn:ss"

[TReport.01DA01.01.10]
GEN_POWER_SAVE_MODE="Energiesparmodus bei entladenem Akku"
)lng";

// The English report texts. Unlike the Czech and German ones, FOOTER_DATE_FORMAT and
// ERR_FOOTER_DATE_FORMAT put the year first here.
constexpr std::string_view kEnglishReport = R"lng(
[TReport]
_YES="Yes"
_NO="No"
_EMPTY_STRING=".:: Empty string ::."
_NO_ITEMS=".:: No Items ::."
CAPTION_ABOUT="Configuration Details"
AB_DEVICE="Device"
AB_VERSION="version"
AB_MEM_SIZE="Memory size"
AB_BYTES="bytes"
AB_CONF_SIZE="Used size"
AB_WRITTEN_ON="Written on"
CAPTION_GENERAL="General"
GEN_NAME="Station name"
GEN_PIN="PIN"
GEN_SCA="Service Center Address (SCA)"
GEN_SEND_STATE_TO_T0="Send state message to T1 too"
GEN_SEND_NOT_AUTH_TO_T0="Send message about unauthorized access to T1"
GEN_AUTH_BY_PIN="Require PIN authorization in command message"
GEN_SMS_SEND_ATTEMPS="Number of send attempts"
GEN_INFINITY="infinity"
GEN_VALIDITY_PERIOD="SMS validity period"
GEN_DAYS=" days"
GEN_LANG_CZE="Czech"
GEN_LANG_OTHER="English"
CAPTION_PHONEBOOK="Phonebook"
PB_NUMBER="Number"
PB_ACCEPT="Accept command messages"
PB_SEND_EVENTS="Send events"
CAPTION_EVENTS="Events"
EV_SEND_NOT_AUTHORIZED="Send message on unauthorized message receive"
EV_TEXT_NOT_AUTHORIZED="Text of the message on unauthorized message receive"
EV_SEND_DEVICE_ON="Send message on power up"
EV_TEXT_DEVICE_ON="Text of power on message"
EV_SEND_DEVICE_OFF="Send message when shutting down"
EV_TEXT_DEVICE_OFF="Text of the message when shutting down"
EV_SEND_MAIN_POWER_ON="Send message on main power restoration"
EV_TEXT_MAIN_POWER_ON="Text of the main power restoration message"
EV_SEND_MAIN_POWER_OFF="Send message on main power fault"
EV_TEXT_MAIN_POWER_OFF="Text of the main power fault message"
CAPTION_DIN="Logical Inputs"
DIN_NAME="Name"
DIN_STATE_L="State L"
DIN_STATE_H="State H"
DIN_SEND_LH="Send message on L-&gt;H transition"
DIN_TEXT_LH="Text of the message on L-&gt;H transition"
DIN_SEND_HL="Send message on H-&gt;L transition"
DIN_TEXT_HL="Text of the message on H-&gt;L transition"
DIN_NEGATE="Negate"
DIN_SHOW_IN_STATE="Show in state message"
CAPTION_DOUT="Logical Outputs"
DOUT_PULSE_LENGTH="Pulse length"
DOUT_NAME="Name"
DOUT_STATE_L="State L"
DOUT_STATE_H="State H"
DOUT_IMPULSE="Pulse command"
DOUT_NEGATE="Negate"
DOUT_SHOW_IN_STATE="Show in state message"
FOOTER="Generated by script"
FOOTER_DATE_FORMAT="yyyy-mm-dd, hh:nn:ss"
HDR_TITLE="Device %s Settings Report"
CAPTION_MAIN="Device %s Settings Report"
ERR_TITLE="Report Generating Error"
ERR_CAPTION_MAIN="Report Generating Error"
ERR_CAPTION_ERROR="Error"
ERR_REASON01="An error occurred while assembling device settings report. Save XML file with settings and this message and send it to your supplier."
ERR_FOOTER="Generated by script"
ERR_FOOTER_DATE_FORMAT="yyyy-mm-dd, hh:nn:ss"

[TReport.01DA01.01.10]
GEN_POWER_SAVE_MODE="Power save mode when main power fault"
)lng";

// The day-of-week combo boxes of the bypass windows take their items and hint
// from [Common] through pattern keys.
constexpr std::string_view kFormMain = R"lng(
[FormMain]
ComboBypassSt*Dow*_Hint=@"Common",DayOfWeekCombo_Hint
ComboBypassSt*Dow?_*=@"Common",DayOfWeekCombo_
)lng";

// The shared record common to all languages: LanguageId 0x0000 has neither a primary language nor
// a sublanguage. It is a complete text, not a piece appended to a header, so it opens with
// [General] directly. The day-of-week items are references to the [General] keys LOCALE_SDAYNAME1
// to 7, and the count key gives 7 items. The hint for those items is left to the per-language
// shared records.
constexpr std::string_view kAnyLanguage = R"lng([General]
FileName="Any.lng"
LanguageId=0x0000
TimeUnitNames="wYMDhms"

[Common]
Yes="Yes"
No="No"
OK="OK"
Cancel="Cancel"
Help="Help"
Apply="Apply"
Background="Background"
Skip="Skip"
Cut="Cut"
Copy="Copy"
Paste="Paste"
FileNotFound="Cannot find file %1"
DayOfWeekCombo_Count="7"
DayOfWeekCombo_0=@"General",LOCALE_SDAYNAME1
DayOfWeekCombo_1=@"General",LOCALE_SDAYNAME2
DayOfWeekCombo_2=@"General",LOCALE_SDAYNAME3
DayOfWeekCombo_3=@"General",LOCALE_SDAYNAME4
DayOfWeekCombo_4=@"General",LOCALE_SDAYNAME5
DayOfWeekCombo_5=@"General",LOCALE_SDAYNAME6
DayOfWeekCombo_6=@"General",LOCALE_SDAYNAME7

[Common.Shortcuts]
Yes="&Yes"
No="&No"
Help="&Help"
)lng";

// The shared record of the Czech primary language. 0x0005 is what PrimaryLangId gives for 0x0405
// (0x0405 & 0x3FF = 5), while SubLangId of 0x0405 is 1. The Czech GSMCountryCode lives here;
// German and English put theirs into their own [General] section through extraGeneral.
constexpr std::string_view kAnyCzech = R"lng([General]
LanguageId=0x0005
TimeUnitNames="tRMDhms"
LOCALE_SNATIVELANGNAME="čeština"
LOCALE_IDEFAULTANSICODEPAGE="1250"
GSMCountryCode="230"

[Common]
Yes="Ano"
No="Ne"
OK="OK"
Cancel="Storno"
Help="Nápověda"
Apply="Použít"
Background="Pozadí"
Skip="Přeskočit"
Cut="Vyjmout"
Copy="Kopírovat"
Paste="Vložit"
FileNotFound="Soubor %1 nebyl nalezen"
DayOfWeekCombo_Hint="Den v týdnu"

[Common.Shortcuts]
Yes="&Ano"
No="&Ne"
Help="Nápo&věda"
)lng";

// The shared record of the English primary language: 0x0809 & 0x3FF = 9, and its sublanguage is
// (0x0809 >> 10) & 0x3F = 2. Its [Common.Shortcuts] section adds Apply and Skip to the three
// shortcuts of the all-language record.
constexpr std::string_view kAnyEnglish = R"lng([General]
LanguageId=0x0009
TimeUnitNames="wYMDhms"
LOCALE_SNATIVELANGNAME="English"
LOCALE_IDEFAULTANSICODEPAGE="1252"

[Common]
Yes="Yes"
No="No"
OK="OK"
Cancel="Cancel"
Help="Help"
Apply="Apply"
Background="Background"
Skip="Skip"
Cut="Cut"
Copy="Copy"
Paste="Paste"
FileNotFound="Cannot find file %1"
DayOfWeekCombo_Hint="Day of the week"

[Common.Shortcuts]
Yes="&Yes"
No="&No"
Help="&Help"
Apply="&Apply"
Skip="&Skip"
)lng";

// The shared record of the German primary language (0x0407 & 0x3FF = 7). It has no OK or
// Background key, so a German lookup of these finds nothing here and goes on along the language's
// chain of records.
constexpr std::string_view kAnyGerman = R"lng([General]
LanguageId=0x0007
TimeUnitNames="WJMTSms"
LOCALE_SNATIVELANGNAME="Deutsch"
LOCALE_IDEFAULTANSICODEPAGE="1252"

[Common]
Yes="Ja"
No="Nein"
Cancel="Abbrechen"
Help="Hilfe"
Apply="Übernehmen"
Skip="Überspringen"
Cut="Ausschneiden"
Copy="Kopieren"
Paste="Einfügen"
FileNotFound="Die Datei %1 wurde nicht gefunden"
DayOfWeekCombo_Hint="Wochentag"

[Common.Shortcuts]
Yes="&Ja"
No="&Nein"
Help="&Hilfe"
Apply="Ü&bernehmen"
)lng";

// A UTF-8 text of the source in a language's code page.
std::string InCodePage(CodePage cp, std::string_view utf8) {
    // The source texts are UTF-8. They pass through UTF-16 because the encoder takes code points.
    const std::u16string wide = Utf8ToWide(utf8);
    // Each UTF-16 unit is widened to one char32_t for EncodeCodePage. All the built-in wording
    // uses letters of the basic plane, so every character is a single unit.
    return EncodeCodePage(cp, std::u32string(wide.begin(), wide.end()));
}

// Builds one complete language text in this order: the [General] header with name, identifier and
// flag, then extraGeneral and the locale items, then the [FormMain] pattern keys, the program
// texts and the report texts. The whole text is converted to cp in one step at the end.
std::string Language(CodePage cp, std::string_view fileName, std::string_view name, int32_t id,
                     std::string_view extraGeneral, std::string_view texts, std::string_view reportTexts) {
    // FileName and LanguageName are quoted, like the values in the .lng texts above. Each line
    // ends in "\n", so the next key starts on its own line.
    std::string utf8 = "[General]\nFileName=\"" + std::string(fileName) + "\"\nLanguageName=\"" +
                       std::string(name) + "\"\n";
    // "0x" plus at least four hex digits. An unsigned value has at most eight digits, so the
    // longest result is 10 characters plus the terminator, which fits in 16.
    char idText[16];
    // %04X pads to four upper-case digits: 0x405 becomes "0x0405" and 0x809 becomes "0x0809", the
    // same form the shared records use.
    std::snprintf(idText, sizeof idText, "0x%04X", static_cast<unsigned>(id));
    utf8 += "LanguageId=" + std::string(idText) + "\n";
    // The flag comes from BuiltInFlag for the same identifier, so each language's image matches
    // its LanguageId.
    utf8 += "IconString=\"" + std::string(BuiltInFlag(id)) + "\"\n";
    // Appended verbatim inside [General], so a non-empty extraGeneral must end in "\n" or its last
    // line would run into the locale items. German and English pass their GSMCountryCode line this
    // way; Czech passes nothing.
    utf8 += extraGeneral;
    // The locale items still belong to [General], because no section header comes before
    // kFormMain.
    utf8 += BuiltInLocaleItems(id);
    // kFormMain opens with a newline and its own [FormMain] header, which closes the [General]
    // section whatever the locale items end with.
    utf8 += kFormMain;
    // Every text constant also opens with a newline and its [Texts] header. The texts' [EEPROM]
    // section is therefore followed by the report's [TReport] header on a line of its own.
    utf8 += texts;
    utf8 += reportTexts;
    // The record is stored in the language's code page, not in UTF-8.
    return InCodePage(cp, utf8);
}

// The code pages of the three built-in languages, in their order.
constexpr CodePage kLanguageCodePages[] = {CodePage::Cp1250, CodePage::Cp1252, CodePage::Cp1252};

// A part's pieces in the order of the languages.
std::string_view PartPiece(const TBuiltInTexts& part, std::size_t language) {
    // Index 0 is Czech, 1 is German, and any other index is English. This matches the order in
    // BuiltInLanguageTexts and kLanguageCodePages.
    switch (language) {
        // Czech is the index-0 entry of the language order.
        case 0: return part.Czech;
        // German is the index-1 entry.
        case 1: return part.German;
        // The default covers index 2, English. Any larger index would also get English, but
        // AppendParts never passes one.
        default: return part.English;
    }
}

// Appends every part's piece for each language to that language's text, in the list's order, each
// piece converted to the language's code page.
void AppendParts(std::vector<std::string>& languages, const TBuiltInTextList& parts) {
    // Stops at whichever is shorter, the given texts or the three known code pages. With an empty
    // vector nothing is appended, and a fourth text would get no parts.
    for (std::size_t i = 0; i < languages.size() && i < std::size(kLanguageCodePages); ++i)
        for (const TBuiltInTexts& part : parts) {
            // The piece is picked by the language's index, so languages[i] must be in the order
            // Czech, German, English.
            const std::string_view piece = PartPiece(part, i);
            // A part with no text for this language adds nothing to it, not even the separating
            // newline.
            if (piece.empty()) continue;
            // A piece whose last line has no end must not run into the next one's header.
            languages[i] += '\n';
            // Each piece is converted to the same code page as the text it joins. Mixing encodings
            // within one record would corrupt its non-ASCII letters.
            languages[i] += InCodePage(kLanguageCodePages[i], piece);
        }
}

}  // namespace

// Repeats the same key lines under several section headers. For example, Sections {"A","B"} with
// Keys "X=1" give "[A]\nX=1\n[B]\nX=1\n". With no sections the result is empty, and with empty
// Keys it holds only the headers.
std::string SectionsWithKeys(std::initializer_list<std::string_view> Sections, std::string_view Keys) {
    // The text is built up one section at a time.
    std::string text;
    // Each section gets its own header followed by the same keys.
    for (const std::string_view section : Sections) {
        // The section name is written in brackets.
        text += '[';
        text += section;
        // The header ends its line, so the keys start on a new one.
        text += "]\n";
        // The keys are copied unchanged, with any trailing newline they already have.
        text += Keys;
        // Without this newline, a Keys text that lacks a final newline would put the next
        // "[section]" header at the end of its last key line.
        if (!Keys.empty() && Keys.back() != '\n') text += '\n';
    }
    // Returned as UTF-8 text.
    return text;
}

// Adds a part to the list, or replaces the part that has the same Name.
void AddBuiltInTexts(TBuiltInTextList& List, TBuiltInTexts Texts) {
    // Parts are identified only by Name, so the list has at most one part per name.
    for (TBuiltInTexts& part : List)
        if (part.Name == Texts.Name) {
            // The replacement keeps the old part's place, so its pieces are appended at the same
            // point of each language text.
            part = std::move(Texts);
            // Nothing is appended after a replacement.
            return;
        }
    // A new name is appended at the end, after all the parts already in the list.
    List.push_back(std::move(Texts));
}

// Returns the three built-in language texts, Czech, German and English, each ending with the given
// parts.
std::vector<std::string> BuiltInLanguageTexts(const TBuiltInTextList& Parts) {
    // The identifiers 0x0405, 0x0407 and 0x0809 all carry a sublanguage (1, 1 and 2). FindRecord
    // therefore treats them as languages, while their primaries 5, 7 and 9 name the shared records
    // in BuiltInAnyLanguageTexts. The code pages given here must match kLanguageCodePages, which
    // AppendParts uses for the parts.
    std::vector<std::string> languages = {
        Language(CodePage::Cp1250, "Czech.lng", "Česky", 0x0405, "", kCzechTexts, kCzechReport),
        Language(CodePage::Cp1252, "German.lng", "Deutsch", 0x0407, "GSMCountryCode=\"262\"\n", kGermanTexts, kGermanReport),
        Language(CodePage::Cp1252, "English.lng", "English", 0x0809, "GSMCountryCode=\"234\"\n", kEnglishTexts, kEnglishReport),
    };
    // The parts come after the report texts. A part that repeats an earlier section header opens
    // that section a second time further down the text.
    AppendParts(languages, Parts);
    // Three texts, in the same order as kLanguageCodePages.
    return languages;
}

// Returns the texts of the shared records: the one common to all languages, then the Czech,
// English and German ones.
std::vector<std::string> BuiltInAnyLanguageTexts() {
    // This list is not in the order of the languages, and no index links them. Each text states
    // its own LanguageId: 0x0000, 0x0005, 0x0009 and 0x0007. The all-language record has only
    // ASCII text, so code page 1252 leaves it as written.
    return {
        InCodePage(CodePage::Cp1252, kAnyLanguage),
        InCodePage(CodePage::Cp1250, kAnyCzech),
        InCodePage(CodePage::Cp1252, kAnyEnglish),
        InCodePage(CodePage::Cp1252, kAnyGerman),
    };
}

// Fills the component's stored properties for the main program. These are the settings Loaded
// reads, so this must run before Loaded, which upgrades the version and builds records from
// StartupLanguages.
void SetUpMainLanguage(VOrvLanguage& language, const TBuiltInTextList& Parts) {
    // This overrides the component's default of "1.09"; Loaded compares the stored version against
    // it when it upgrades.
    language.Version = "1.25";
    // A Text(key) lookup reads this section, which is the [Texts] section every built-in language
    // text opens with.
    language.DefaultSection = "Texts";
    // The components the form translation skips. The bypass day-of-week combo boxes are listed
    // here even though kFormMain gives them pattern keys.
    language.ExceptionList = {
        "FormAbout.*MemoAddress",          "FormAbout.*MemoContact",
        "FormMain.*ComboBypassInputFrom1", "FormMain.*ComboBypassInputTo1",
        "FormMain.*ComboBypassInputFrom2", "FormMain.*ComboBypassInputTo2",
        "FormMain.*ComboBypassStartDow1",  "FormMain.*ComboBypassStartDow2",
        "FormMain.*ComboBypassStartDow3",  "FormMain.*ComboBypassStartDow4",
        "FormMain.*ComboBypassStopDow1",   "FormMain.*ComboBypassStopDow2",
        "FormMain.*ComboBypassStopDow3",   "FormMain.*ComboBypassStopDow4",
        "FormAnaIn7.*ComboAinKind",
        // The device's language: the code before the blank is the value.
        "FormMain.*ComboQVLanguage",
        // Combo boxes keep their items unless listed: the connection kinds
        // are words of the user's language.
        "FormOptions.*ComboVia",
    };
    // The parts given here are already included in the texts. Passing the same parts again through
    // AddStartupTexts would append them a second time.
    language.StartupLanguages = BuiltInLanguageTexts(Parts);
    // The shared records do not depend on Parts.
    language.StartupAnyLanguages = BuiltInAnyLanguageTexts();
    // FormsSuffix then returns ".KTR". A suffix given as ".KTR" would be stored the same way,
    // since one leading dot is dropped.
    language.SetAllFormsSuffix("KTR");
}

// Appends later parts to a component's built-in texts.
void AddStartupTexts(VOrvLanguage& language, const TBuiltInTextList& Parts) {
    // StartupLanguages is emptied once the records are built, so after Loaded the loop finds no
    // texts and appends nothing. The parts only take effect when this call comes before Loaded.
    AppendParts(language.StartupLanguages, Parts);
}

}  // namespace qv
