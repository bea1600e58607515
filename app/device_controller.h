// The device controller: it owns the configuration image, the settings root,
// the XML tree of the configuration, the current protocol component and one
// instance of every enabled device module. It decides which module serves a
// device or a file (plugging), runs the connection state machine, serves the
// protocol component byte by byte while the configuration memory is read or
// written, and loads and saves the configuration files.
//
// Threads and events: everything runs on the user-interface thread. Events of
// the protocol component, the port and the modem only notify: what they would
// change in the structure (the state machine's step, which opens and closes
// the port and stops requests; plugging a module; a modem call's outcome) is
// queued and runs at the top of the next Tick. The transfer callbacks answer
// at once, since the component waits for their answer.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/held_errors.h"
#include "app/modem.h"
#include "app/module_host.h"
#include "app/module_table.h"
#include "app/plugged_memory_map.h"
#include "app/protocol_factory.h"
#include "app/shell.h"
#include "core/message_box.h"
#include "core/xml_tree.h"
#include "link/comm_port.h"
#include "link/qv_universal.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/settings_services.h"

namespace qv {

class VOrvAppInfo;
class VOrvLanguage;
class VOrvTopDistributor;
class VOrvXmlNode;
class VSetting;
class VSettingTop;
class VSettingVarByteArray;
class VSVBA2TEdit;
struct TListWindows;

// Everything the controller works with, handed over by the composition root.
struct TAppContext {
    IMainWindow& MainWindow;
    IConfigView& View;
    IShell& Shell;
    IProgress& Progress;
    IMessageQueue& Queue;
    IOptionsView& Options;
    ITerminalSink& Terminal;
    IMessageBox& Boxes;
    IMessageSink& Messages;
    const ITextSource& Texts;
    IModem& Modem;
    IProtocolFactory& Protocols;
    const TModuleFactories& Modules;
    // The program's settings (module switches, the international prefix).
    VOrvAppInfo& AppInfo;
    // The root of the port's channel tree; the protocol components hang below it.
    VOrvTopDistributor& Top;
    // The monitoring window, once it exists.
    IMonitoringView* Monitoring = nullptr;
    // The language of the protocol components' monitoring captions.
    VOrvLanguage* Language = nullptr;
    // The list and analogue-input windows every settings root opens.
    TListWindows* ListWindows = nullptr;
    // The program's command line (switches and files), without the program.
    std::vector<std::string> Arguments;
    // The caption of queued messages.
    std::string AppName = "QV Init";
};

// The connection state, numbered as the status lines and traces give it.
enum class TMetaState : std::uint8_t {
    StateNormal = 0,  // connected, idle
    StateWork = 1,    // connected, a transfer runs
    StateDisconnecting_ = 2,
    StateDisconnectingModem = 3,  // hanging up a modem call
    StateConnecting_ = 4,         // detection or protocol start running
    StateConnectingModem = 5,     // a modem answered: preparing and dialling the call
    StateNo = 6,                  // no transition leads here
    StateDiscon = 7,              // disconnected (the initial state)
    StateDeleting = 8,            // closing: waiting for the link to end
    StateDeleted = 9,             // the link has ended
};

// How long the controller waits on the modem, in milliseconds: for a modem
// that never gets ready to dial (a SIM waiting for a PIN, no network), and
// for a call that the modem does not confirm as hung up.
struct TModemBounds {
    std::uint32_t ReadyMs = 90000;
    std::uint32_t HangupMs = 20000;
};

// A stored station number as it is dialled: without the blanks, hyphens,
// dots, slashes and brackets that make it readable (PhoneWithoutSeparators),
// so that a number stored with them dials as its digits.
std::string StationDialString(const std::string& number);

// "StateNormal" and so on.
std::string MetaStateName(TMetaState state);
// The state picture's image index at tick `ticks`: busy states animate
// through eight pictures at 100 ms each.
int StatePictureIndex(TMetaState state, std::uint32_t ticks);
// Whether a connection state counts as offline for the port label.
bool IsOfflineState(TMetaState state);

struct TStateText;

// Where a modem call stands while the controller prepares and dials it.
enum class TModemStage : std::uint8_t {
    Preparing,  // the modem is made ready (SIM, network, bearer)
    Dialling,   // the number is dialled
    Busy,       // the call ended: the station is busy
    NoCarrier,  // the call ended: no carrier
    Ended,      // the call ended otherwise, or the modem refused the dial
};
// The port label's text for it.
const TStateText& ModemStageText(TModemStage stage);

// The buttons in a connection state, given whether a read or write is asked
// for, whether one is running (its end not reported yet) and whether a
// configuration is plugged that a write would send.
TButtonStates ButtonStatesIn(TMetaState state, bool transferAsked, bool transferRunning, bool configured);

// What the module base and the windows use of the controller; a module's
// own code reaches it only as its IModuleHost.
class IDeviceController : public IDeviceDecisions, public IModuleHost {
public:
    virtual const TAppContext& Context() const = 0;
    // Frees the settings root with every setting and puts a new, empty one
    // in its place (a module is unplugged).
    virtual void RenewSettingsRoot() = 0;
    virtual TQVUniversal* Driver() = 0;
    virtual IPluggedMemoryMap* GetActiveMap() = 0;
    virtual TMetaState GetMetaState() const = 0;
};

class VUniModule : public IDeviceController {
public:
    // Creates the enabled modules and the "Nová konfigurace" menu, the image,
    // the settings root, the XML tree and a detection component; the state
    // is StateDiscon, no module plugged. The port is used, not owned.
    VUniModule(TVRQComm32& comm, TAppContext context);
    // Writes the international prefix back to the settings and frees
    // everything; modules still plugged are unplugged first.
    ~VUniModule() override;
    VUniModule(const VUniModule&) = delete;
    VUniModule& operator=(const VUniModule&) = delete;

    // ---- IDeviceController
    const TAppContext& Context() const override { return ctx_; }
    VConfigByteArray& Image() override { return *image_; }
    VOrvXmlNode& XmlRoot() override { return *xmlRoot_; }
    VSettingVarByteArray& IntlPrefix() override { return *intlPrefix_; }
    VSVBA2TEdit* IntlPrefixEdit() override { return intlPrefixEdit_; }
    TEepSettingList& EepSettings() override { return eepSettings_; }
    VSettingTop& SettingsRoot() override { return *settings_; }
    int UserLevel() const override;
    VOrvLanguage* Language() const override;
    TListWindows* ListWindows() const override { return ctx_.ListWindows; }
    void RenewSettingsRoot() override;
    TQVUniversal* Driver() override { return driver_.get(); }
    IPluggedMemoryMap* GetActiveMap() override { return ActiveModule(); }
    TMetaState GetMetaState() const override { return metaState_; }

    // ---- IDeviceDecisions
    VSettingTop* Settings() override { return settings_.get(); }
    // The name the first enabled module that knows the device gives it;
    // "(08-D3-02)" when none does, "-" for no device.
    std::string GetDeviceName(std::uint32_t id, int versionCode) override;
    // Called on the header of every configuration file before its device is
    // matched; the base does nothing.
    void AdjustEEPROMid(VConfigByteArray_EEPROMid& header) override;
    // Matches and plugs a module, asking the user before the configuration
    // is replaced; true when refused (then nothing changed). A load the
    // user declined is noted for LoadDeclined.
    bool PlugMemoryMap(std::uint32_t id, int major, int minor, bool connecting) override;

    // ---- modules and plugging
    // Runs the state machine once and sets the memory size to 2048 bytes.
    void Start();
    void ResetMemorySize();
    VPluggedMemoryMap* ActiveModule() const;
    const std::vector<std::unique_ptr<VPluggedMemoryMap>>& Maps() const { return maps_; }
    int ActiveMapIndex() const { return activeMap_; }
    // With exactly one enabled module: plugs its last identification with
    // that identification's last version, as a load; true when not refused.
    bool AutoPlug();
    const TNewConfigMenu& NewConfigMenu() const { return menu_; }
    // A version item of the "Nová konfigurace" menu was chosen.
    void CreateNewClick(std::uint32_t deviceTag, int versionTag);
    // Unplugs the plugged module and frees every module, the last first.
    void UnplugAll();
    std::uint32_t ConnectedId() const { return connectedId_; }
    int ConnectedMajor() const { return connectedMajor_; }
    int ConnectedMinor() const { return connectedMinor_; }

    // ---- connection (queued events run at the top of Tick)
    void UpdateState();
    // Every main tick: first what events queued, then the component
    // replacements, the memory labels, the settings refresh and the picture.
    void Tick();
    // Whether ticks have work: queued events, a connection, transfer or
    // call under way, a component that is not an idle detection, settings
    // to refresh. While none has, the main tick may rest.
    bool NeedsTick() const;
    // The port was blocked (`blocked`: lost, or it could not be opened) or
    // freed.
    void PortLost(bool blocked = false);
    bool IsOffline() const { return IsOfflineState(metaState_); }
    // One step towards StateDeleted; true once there.
    bool Shutdown();
    // The program ends now, whether the link has ended or not: true once
    // when a modem call may still be up (the modem still holds it, or a
    // hang-up it did not confirm was given up while closing); the user is
    // to be told, for the program that could say it ends.
    bool LeavesCallUp();
    // Makes a new protocol component current; the old one is released.
    void SetDriver(TQVUniversalPtr component);
    // Sends what the user typed in the terminal and echoes it as a line.
    bool SendTerminalData(std::string_view data);

    // Handlers of the main window's controls.
    void ConnectClick();
    // The port button: opens a closed port, closes an open one; a port that
    // cannot be opened is told why.
    void PortButtonClick();
    // A port typed or chosen in the port box.
    void PortNameChosen(const std::string& name);
    bool PortChosenByUser() const { return portChosenByUser_; }
    void PortBoxDropDown(IPortBox& box);
    // The port's state event.
    void PortStateChanged(TCommState state);
    // The bounds of the modem path (tests shorten them).
    TModemBounds& ModemBounds() { return modemBounds_; }

    // ---- transfers
    void ReadEEPROM();
    void WriteEEPROM();
    void Abort();
    bool HeadPending() const { return headPending_; }

    // ---- configuration files
    // False when the file was not loaded: it could not be read, or the user
    // declined (LoadDeclined).
    bool LoadXml(std::istream& stream);
    // Where the last LoadXml found the file not well-formed (line 0: it
    // did not, or failed for another reason).
    const XmlLoadPlace& XmlFault() const { return xmlFault_; }
    // Whether the last LoadXml or LoadEepFile ended on the user's answer:
    // Cancel at the save question (or a save it asked for that did not
    // happen), No to importing only the compatible values, or No to loading
    // the file where there is nothing to import into (a dump never is).
    // Nothing failed: nothing to say.
    bool LoadDeclined() const { return loadDeclined_; }
    // Whether the last LoadXml imported the compatible values of another
    // device's file into the configuration, which stays the user's own and
    // keeps its own file.
    bool LoadImported() const { return loadImported_; }
    // Why the last LoadXml or LoadEepFile did not take its file, as the
    // plugging or the layout found it (the device is not supported, the
    // bytes do not fit the layout); empty where nothing was found to say.
    // Not shown yet: the file commands tell it with the file's name.
    const std::string& LoadRefusal() const { return loadRefusal_; }
    // Why the last SaveEepFile laid no memory out, as the layout found it;
    // not shown yet, as LoadRefusal.
    const std::string& SaveRefusal() const { return saveRefusal_; }
    // Every setting writes itself into the XML tree; then the information
    // block is written anew. Throws EQvError when a setting's element
    // cannot take what the setting writes.
    void FillInformation();
    // New files get mode 0600 (they hold PINs and access codes); an existing
    // file keeps its mode. Throws as FillInformation does.
    bool SaveXml(const std::filesystem::path& file);
    bool LoadEepFile(const std::filesystem::path& file);
    bool SaveEepFile(const std::filesystem::path& file);
    // The name of the configuration's device (its variant's), as the
    // information block gives it.
    std::string CurrentDeviceName();

    // ---- the status line and the Connect button's texts, for tests
    std::string StatusLine() const;

protected:
    // Texts of section "Texts" with their built-in default.
    std::string Text(const std::string& key, std::u32string_view builtIn) const;

private:
    enum class TTransfer { None, Read, Write };
    // Plugged: the module stays (only the version changed, or nothing was
    // plugged); Replaced: a module was built anew. At a load the user may
    // refuse: Declined, No to loading the file's device or version (the
    // import may still be offered); Cancelled, the changed configuration
    // kept at the save question, which stops the load.
    enum class TPlugResult { Refused, Declined, Cancelled, Plugged, Replaced, Unchanged, KeptCurrent };
    // A device the protocol component reported, to be plugged at the next tick.
    struct TPendingDevice {
        TQVUniversal* Sender = nullptr;
        std::uint32_t Id = 0;
        int Major = 0;
        int Minor = 0;
    };

    // What a configuration shows: its module, header and values (its bytes
    // as laid out, which hold what no element of the file keeps, and its
    // file, which holds what no byte keeps), and whether it is saved.
    struct TShownConfiguration {
        int Module = -1;
        VConfigByteArray_EEPROMid Header;
        std::uint8_t Variant = 0;
        std::string Bytes;
        std::string Xml;
        bool Saved = true;
    };
    TShownConfiguration ShownConfiguration();
    // Plugs the module and header of `shown` again, with its values.
    void PutBack(const TShownConfiguration& shown);

    TPlugResult Plug(std::uint32_t id, int major, int minor, bool connecting);
    TPlugResult AskBeforeReplacing(std::uint32_t id, int major, int minor, bool connecting, const std::string& name);
    // The name the first enabled module that knows the device gives it;
    // empty when none does.
    std::string ModuleDeviceName(std::uint32_t id, int versionCode) const;
    // That the device found is another than the configuration's (named),
    // or of another version than it (both versions given): what the
    // questions at connecting and the refusal of a write begin with.
    std::string OtherDeviceFound(const std::string& name) const;
    std::string OtherVersionFound(int major, int minor) const;
    // Why the configuration may not be written to the connected device (it
    // is another device's, or another major version's); empty when it may,
    // or while no device is connected and settled (the plugging decides).
    std::string WriteRefusal() const;
    void ReplaceModule(int candidate, int score, std::uint32_t id, int major, int minor);
    void PlaceFrame(VPluggedMemoryMap& module);
    // The memory labels measure the configuration now: the tick may rest
    // until the user acts again, and a pass that measured the layout has
    // already cleared the changed flags the tick looks for.
    void ShowMemoryFigures();
    void BuildNewConfigMenu();
    void CreateModules();
    void ReadIntlPrefix();
    // The configuration's identification with its variant byte; `id`'s three
    // bytes with that variant; whether the configuration is one of device `id`.
    std::uint32_t CurrentId() const;
    std::uint32_t WithCurrentVariant(std::uint32_t id) const;
    bool HoldsDevice(std::uint32_t id) const;

    // The queue of structural changes that events asked for.
    void Post(std::function<void()> action);
    void RequestUpdateState();
    void PostUpdateState(TQVUniversal* sender, TConnState state);
    // One step as UpdateState, with the component's connection state `cs`.
    void UpdateStateWith(TConnState cs);
    void RunPosted();
    void StateStep();
    void Dial();
    void DialNumber(const std::string& number);
    bool ConnectingModemStep();
    // Hangs up every call of the modem; a call a hang-up frees leaves the
    // list at once, and the loop neither skips nor repeats one.
    // Why the port could not be opened, in a box (an unattended run says it
    // with its end).
    void TellPortFailure();
    // Tells how the call ended, with the port label saying it while the
    // box stands.
    void TellCallEnd();
    void HangupCalls();
    // Ends the wait of the modem states that would go on for ever.
    void BoundModemWaits();
    // Notes when the current state began.
    void NoteStateTime();
    // Disconnected, a new connection starts with a new detection.
    void DetectAnew();
    // A status line to the terminal; one of a step is told only where the
    // step before did not find it too.
    void Status(const std::string& text);
    // A status line of an event, told as it comes.
    void Tell(const std::string& text);
    void ShowStateTexts();
    // The buttons as the state, the requests and the plugged module allow.
    void ShowButtons();
    void WireComponent(TQVUniversal& component);
    void StopDriverRequests();

    // Protocol component events.
    void ConnStateChanged(TQVUniversal* sender, TConnState state);
    void ScriptNotifyConnect(TQVUniversal* sender, TConnState state);
    void DriverDebug(TQVUniversal* sender, int level, const std::string& text);
    void DeviceChanged(TQVUniversal* sender, std::uint32_t id, std::uint16_t version);
    // Plugs the reported device and then lets its component go on: with the
    // transfer asked for, or without what the answers withdrew.
    void SettleDevice();
    // A transfer that never started ends as interrupted.
    void CancelPendingTransfer(bool reading);
    // A write that never started because the device found was not let take
    // the configuration: refused, not interrupted.
    void RefusePendingWrite();
    void DriverError(TQVUniversal* sender, int& severity, const std::string& key);
    void ChangeProgress(TQVUniversal* sender);
    // A write's gauge: `percent` of the engine's current walk as a position
    // of a maximum.
    void WriteProgress(int percent, int& position, int& maximum);
    void ScriptNotifyRead(TQVUniversal* sender, TScriptState state);
    void ScriptNotifyWrite(TQVUniversal* sender, TScriptState state);
    void SetMirrorByte(TQVMemoryComponent& component, int adr, std::uint8_t value, int kind);
    void ForgetMirrorByte(TQVMemoryComponent& component, int adr);
    void GetPassword(TQVUniversal* sender, int method, TQvSecretString& password);
    // The transfer's end in one message: its result, the reasons reported
    // while it ran and, for a failure, what it means for the configuration
    // (`written`: a write may have sent bytes before it failed).
    void Outcome(bool reading, TScriptState state, bool written = true);
    // A reason of the running transfer, told with its end.
    void HoldReason(const std::string& text, unsigned flags, bool device = false);
    // Reasons held for an end that will not come are told as they are.
    void TellHeldReasons();
    bool StartWriteLayout();
    void TakeUsedLength(TQVMemoryComponent& component, int adr);
    // The end of the bytes the used length is learnt from (the head, or the
    // pointer and the word it points to); 0 where the layout has none.
    int LengthSourceEnd(TQVMemoryComponent& component) const;
    // The first byte of the read that does not yet count as read.
    int ReadFrontier(TQVMemoryComponent& component);
    // The status bits that make a byte count as read.
    static int ReadMask(TQVMemoryComponent& component);

    // Modem events.
    void ModemPresenceChanged(Tristate present);
    void ModemCallChanged(IModemCall* call, const std::string& number, int state);
    void ModemIdle();
    void ModemTransferData(int kind, bool lineBreak, std::string_view data);

    TVRQComm32& comm_;
    TAppContext ctx_;
    // The messages of the settings, the image and the plugging: errors wait
    // there while a load or a transfer's end is put together.
    THeldErrors heldErrors_;
    TEepSettingList eepSettings_;
    TMetaState metaState_ = TMetaState::StateDiscon;
    std::unique_ptr<VSettingTop> settings_;
    std::unique_ptr<VConfigByteArray> image_;
    // The view the international prefix reports to, and the root that owns
    // the prefix setting, which outlives the module's settings roots.
    std::unique_ptr<IConfigView> optionView_;
    std::unique_ptr<VSettingTop> prefixRoot_;
    VSettingVarByteArray* intlPrefix_ = nullptr;
    VSVBA2TEdit* intlPrefixEdit_ = nullptr;
    std::unique_ptr<VOrvXmlNode> xmlRoot_;
    XmlLoadPlace xmlFault_;
    bool loadDeclined_ = false;
    bool loadImported_ = false;
    // While a dump loads: the configuration its plugging replaced, put back
    // when the dump's bytes then do not load.
    bool keepShown_ = false;
    std::optional<TShownConfiguration> shownBefore_;
    std::string loadRefusal_;
    std::string saveRefusal_;
    TQVUniversalPtr driver_;
    std::uint32_t connectedId_ = kNoDevice;
    int connectedMinor_ = 0;
    int connectedMajor_ = 0;
    std::vector<std::unique_ptr<VPluggedMemoryMap>> maps_;
    int activeMap_ = -1;
    TNewConfigMenu menu_;

    // The running transfer.
    TTransfer transfer_ = TTransfer::None;
    bool headPending_ = false;
    bool headLast_ = false;       // the write sends its head last
    std::vector<std::uint8_t> head_;  // the real head, put back for the head phase
    int writeLength_ = 0;
    bool readBack_ = false;       // the engine reads back what it writes
    int writtenTo_ = 0;           // the body's first byte not yet proven written
    int checkedTo_ = 0;           // ... not yet proven read back
    double progressShown_ = 0;    // the share of the running transfer the gauge shows
    bool writeAbandoned_ = false;  // refused or not laid out: the write ends as failed
    bool readCutShort_ = false;   // a used length beyond the memory ended the read
    // The addresses the read's used length was taken from: a reading of
    // them put in doubt makes it unknown again.
    std::vector<int> usedLengthFrom_;
    int readFrontier_ = 0;
    // What the running transfer's component and layout reported, told with
    // its end: one failure, one message.
    struct TReason {
        std::string Text;
        unsigned Flags = 0;
        // The device, not the line, keeps the transfer from ending right:
        // doing it again does not help.
        bool Device = false;
    };
    std::vector<TReason> transferReasons_;

    // The device report waiting for its plug; its component is held meanwhile.
    std::optional<TPendingDevice> pendingDevice_;

    std::deque<std::function<void()>> posted_;
    bool updatePosted_ = false;
    int tickDepth_ = 0;
    int dialGuard_ = 0;
    // The modem was asked to dial since it answered the detection.
    bool dialled_ = false;
    TModemStage modemStage_ = TModemStage::Preparing;
    bool portChosenByUser_ = false;
    TModemBounds modemBounds_;
    // The modem state being timed, and since when.
    TMetaState timedState_ = TMetaState::StateDiscon;
    std::uint32_t timedSince_ = 0;
    // The modem reported itself absent and has not answered since.
    bool modemAbsent_ = false;
    // Steps running (UpdateState); the status lines the running step found
    // and those the step before it found, told or not.
    int stepDepth_ = 0;
    std::vector<std::string> stepLines_;
    std::vector<std::string> lastStepLines_;
    // The state the trace last told of each call.
    std::map<IModemCall*, int> toldCallStates_;
    // Closing: a hang-up given up is told as the program ends.
    bool closing_ = false;
    bool hangupGivenUp_ = false;
    bool callLeftTold_ = false;
    // How the call ended (busy, unreachable, lost), told once the modem is
    // stopped; empty when there is nothing to tell.
    std::string callEndText_;
    // The box that tells it stands: the port label keeps saying it.
    bool tellingCallEnd_ = false;
    // The user ended the link (Disconnect, Cancel, closing): the call's
    // hang-up is no failed connection. Cleared once disconnected.
    bool endAsked_ = false;
    std::optional<TButtonStates> shownButtons_;
};

// The controller of the program: the base, with the identification rules of
// the oldest devices' files.
class TQVADCdect : public VUniModule {
public:
    using VUniModule::VUniModule;
    // A file without identification (FF-FF-FF) is a 01-DA-01; a 01-DA-01,
    // 01-DA-02 or 01-DA-03 file without version (0.0) is version 1.8.
    void AdjustEEPROMid(VConfigByteArray_EEPROMid& header) override;
};

}  // namespace qv
