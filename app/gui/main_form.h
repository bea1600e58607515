// The main window: the program's one top-level window. It owns the serial
// port, the channel tree's root with its 10 ms main timer, the terminal, the
// modem stand-in, the language and application-information components and
// the sound queue; it creates the device controller at its first show and
// answers what the controller asks of the windows.
//
// Start-up runs in three stages: construction, the first show (language,
// port, controller) and the running stage once the event loop turns
// (options, files, command line, timer). Closing runs over several ticks:
// the save question, the options stored, the controller's shutdown steps,
// the port closed, and only then the window closed for good.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/device_controller.h"
#include "app/file_commands.h"
#include "app/command_line.h"
#include "app/language_texts.h"
#include "app/main_options.h"
#include "app/modem.h"
#include "app/module_table.h"
#include "app/port_pick.h"
#include "app/protocol_factory.h"
#include "app/shell.h"
#include "app/unattended.h"
#include "core/message_box.h"
#include "core/message_sink.h"
#include "link/comm_port.h"
#include "link/distributor.h"

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSessionManager;

namespace qv {

class IStationSecrets;
class IUrlOpener;
class TFormAbout;
class TFormAnaIn;
class TFormAutodetect;
class TFormGlobalUserList;
class TFormMonitoring;
class TFormMsgBox;
class TFormOptions;
class TFormPhoneList;
class TFormPhonePrefixList;
class TFormProgress;
class TFormUserList;
class TImageList;
class TPortBox;
class TPortEventPump;
class VOrvAppInfoGui;
class VOrvDXSound;
class VOrvImage;
class VOrvLanguageGui;
class VOrvTerminal;
struct TFileDialogSpec;
struct TListWindows;

// What the program block hands the main window.
struct TFormMainSetup {
    // The program's settings; none: the process's store.
    SettingsStore* Store = nullptr;
    const TModuleFactories* Modules = nullptr;
    // None: the program's components.
    IProtocolFactory* Protocols = nullptr;
    // None: the program's GSM modem.
    IModem* Modem = nullptr;
    // The command line without the program and Qt's own arguments.
    std::vector<std::string> Arguments;
    // The program's data folder (samples, language files).
    std::filesystem::path DataDir;
    // Sound output; none plays nothing (tests, benchmarks).
    bool WithSound = true;
    // Opens the saved report; none: the desktop's (xdg-open).
    IUrlOpener* Opener = nullptr;
};

// The windows made after the main window, attached before it is shown. Each
// is optional; without one the main window serves a plain stand-in.
struct TMainWindowPeers {
    IProgress* Progress = nullptr;
    IMessageQueue* Queue = nullptr;
    IOptionsView* Options = nullptr;
    // Shows the options window, not modal.
    std::function<void()> ShowOptions;
    // Shows it modally (the first run's first tick).
    std::function<void()> ShowOptionsModal;
    // The options window applies its user level (running stage).
    std::function<void()> ApplyUserLevel;
    IMonitoringView* Monitoring = nullptr;
    // Main tick steps of the monitoring and autodetection windows.
    std::function<void()> RefreshMonitoring;
    std::function<void()> PollProbes;
    // Whether those windows need the main tick now (monitoring shown,
    // probes running).
    std::function<bool()> NeedsTick;
    // Shows the about window modally.
    std::function<void()> ShowAbout;
    // The about and monitoring windows refresh their texts.
    std::function<void()> LanguageChanged;
    // The list and analogue-input windows the controller's settings roots open.
    TListWindows* ListWindows = nullptr;
    // The controller was made; none: it is about to go.
    std::function<void(IDeviceController*)> ControllerChanged;
    // The stored options reach the options window at the running stage, and
    // its values come back before the options are stored.
    std::function<void(const TMainOptions&)> OptionsLoaded;
    std::function<void(TMainOptions&)> OptionsSaving;
    // Runs the port search window; true with the chosen port's name.
    std::function<bool(std::string&)> FindPort;
};

class TFormMain : public QMainWindow,
                  public IMainWindow,
                  public IConfigView,
                  public IShell,
                  public IMessageSink,
                  public IMessageBox,
                  public IMessageQueue,
                  public ITerminalSink {


public:
    // Stage 1.
    explicit TFormMain(TFormMainSetup Setup, QWidget* Parent = nullptr);
    ~TFormMain() override;

    // Before the first show.
    void AttachPeers(TMainWindowPeers Peers);
    // Unbinds the port, unplugs the device modules and frees the controller;
    // the program block runs it before the attached windows go.
    void Release();

    // ---- IMainWindow
    void SetLanguageSuffix(int Edition, const std::string& Suffix, bool Initial) override;
    std::string Name() const override { return "FormMain"; }
    bool ConfigSaved() const override { return configSaved_; }
    void SetConfigSaved(bool Saved) override { configSaved_ = Saved; }
    bool BatchMode() const override { return batchMode_; }
    bool AskSaveChanges() override;

    // ---- IConfigView
    void ConfigChanged() override { configSaved_ = false; }
    void ShowMemoryLabels(int Total, int Used, int Free, TColor FreeColor) override;
    void MarkWriteButton(bool LayoutFailed) override;
    void ShowDevice(const std::string& DeviceName, const std::string& Version) override;
    std::string MainWindowSection() const override { return Name(); }

    // ---- IShell
    TFramePlacement PlaceFrame(IModuleFrame& Frame) override;
    void SetConnectButton(const std::string& Caption, const std::string& Hint) override;
    void SetPortLabelText(const std::string& Text) override;
    void SetPortLabelColor(TColor Color) override;
    void SetPortButton(const std::string& Caption) override;
    void SetPortBoxEnabled(bool Enabled) override;
    void SetButtons(const TButtonStates& Buttons) override;
    void SetStatePicture(int Index) override;
    void SetCreateNewMenu(const TNewConfigMenu& Menu) override;
    int CompareText(const std::string& A, const std::string& B) const override;
    void EndUnattendedRun(int ExitCode) override;
    void FailUnattendedRun(TRunFailure Reason) override;

    // ---- IMessageSink: boxes, or standard error in an unattended run
    void ShowError(const std::string& Text) override;
    void ShowWarning(const std::string& Text) override;
    void ShowDeveloperError(const std::string& Text) override;

    // ---- IMessageBox: the controller's questions
    int MessageBox(const std::string& Text, unsigned Flags) override;

    // ---- IMessageQueue: the message window, or standard error unattended
    void Add(const std::string& Text, const std::string& Caption, unsigned Flags) override;

    // ---- ITerminalSink
    void AddLine(const std::string& Text, int Kind) override;
    void AddData(const std::string& Data, int Kind) override;
    void EndLine() override;

    // ---- state
    VUniModule* Session() const { return session_.get(); }
    bool Running() const { return running_; }
    bool CloseRequested() const { return closeRequested_; }
    bool Closed() const { return closed_; }
    bool PortChosen() const { return portChosen_; }
    const std::filesystem::path& DefaultDir() const { return defaultDir_; }
    // 0 for an interactive run; the unattended run's result (3 until a
    // transfer ended it).
    int ExitCode() const { return run_.Active() ? run_.ExitCode() : 0; }
    // The automatic port search has ended (a port found, or /PORT=).
    bool PortPickStopped() const { return portPicker_.Stopped(); }
    TVRQComm32& Port() { return port_; }
    // The ports the port search probes besides the system's: the port in
    // use, the port box's text and the ports of the command line.
    std::vector<std::string> PortNames() const;
    VOrvTopDistributor& Top() { return top_; }
    VOrvLanguageGui& Language() { return *language_; }
    VOrvAppInfoGui& AppInfo() { return *appInfo_; }
    VOrvTerminal& Terminal() { return *terminal_; }
    const ITextSource& Texts() const { return *texts_; }
    // The sound queue; none when the window was made without sound.
    VOrvDXSound* Sound() const { return sound_.get(); }

    // Stores the options of the table (nothing in an unattended run); false
    // when the store could not be written.
    bool SaveOptions();
    // The controller's step, then the close when one is under way.
    void StepMain();
    // The session manager asks whether the session may end.
    void CommitData(QSessionManager& Manager);
    // A termination signal. The first closes as the window's close button
    // does (a save question that stands stays up for an answer); a second
    // ends the program without saving: it lets every modal window go, asks
    // nothing, and waits a few seconds at most for the link to end.
    void RequestClose(const std::string& Why);

    // Called once per main tick, after the tick (tests, benchmarks).
    std::function<void()> OnMainTick;
    // The window has closed for good: the program may end.
    std::function<void()> OnClosed;

protected:
    void closeEvent(QCloseEvent* Event) override;
    // A double click on the port box or on its label opens the port search.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Stage 2 and 3 handlers.
    void OwnerFirstShow();
    void ApplRunning();
    void CreateSession();
    void LoadOptions();
    void RunCommandLine();
    // A click of the user's that ends an unattended run as interrupted, the
    // button's caption saying which.
    void InterruptUnattendedRun(const QAbstractButton& Button);

    // The main tick and its steps. The tick keeps its period only while
    // something needs it (NeedsTick); otherwise it rests, waking once for
    // the automatic port search when that is due, until an event that
    // makes work wakes it (WakeTick: user input, the port, a close).
    void TimerPoll();
    bool NeedsTick() const;
    void ScheduleTick();
    void WakeTick();
    void Timer1Timer();
    void PickPort();
    void ComboCommDblClick();

    // Closing.
    bool FormCloseQuery();
    bool FormClose();
    // The save question; false at Cancel. `Closing`: No drops the changes.
    bool SaveQuestion(bool Closing);
    // Rejects every modal window that stands, nested ones too.
    static void RejectModalWindows();
    // The save dialog proposing a file, then the save; false when cancelled
    // or not saved.
    bool SaveAs();
    // Whether the configuration was loaded from or saved to the file the
    // dialogs remember (so Save proposes that file).
    bool OwnFileIsProposed() const;
    // The file name the save dialog proposes in the configuration folder.
    std::string ProposedFileName() const;
    void FinishClose();

    void ChangeLanguage();
    void ShowButtonHints();
    // The window cannot be resized: it takes the size its controls need,
    // at most the desktop's work area (the frame then scrolls).
    void FitToWorkArea();
    void FitStateControls();
    void BuildControls();
    void BuildMenus();
    void WireComponents();
    void PlaceHelpMenu();
    std::filesystem::path ConfigFile() const;
    void RememberConfigFile(const std::filesystem::path& File);
    // Loads a file the user named (in the load dialog or on the command
    // line): once loaded it is the file the dialogs and the save question
    // offer.
    bool LoadOwnFile(const std::filesystem::path& File);

    // File commands.
    void MenuFileLoadDevCfgClick();
    void MenuLoadExampleClick();
    void MenuFileSaveDevCfgClick();
    void MenuSaveReportClick();
    // Runs a file dialog with its translated title and filter, in `Folder`
    // (its nearest existing folder when it is gone) with the file `File`
    // proposed (none: no name); the chosen file, or none.
    std::filesystem::path RunFileDialog(const TFileDialogSpec& Spec, bool Save, const std::filesystem::path& Folder,
                                        const std::string& File);
    bool LoadFile(const std::filesystem::path& File, bool ReportMissing);
    bool SaveFile(const std::filesystem::path& File);

    bool CloseDeferred() const;
    // Answers of the stand-ins while no window is attached.
    void StandInQueue(const std::string& Text, const std::string& Caption, unsigned Flags);
    std::string AppText(const std::string& Key, std::u32string_view BuiltIn) const;
    // An unattended run ends without a transfer when the port cannot be
    // opened or a detection finds nothing.
    void WatchUnattendedRun();

    TFormMainSetup setup_;
    TCommandLine commandLine_;
    TMainWindowPeers peers_;
    std::unique_ptr<SettingsStore> ownStore_;
    SettingsStore* store_ = nullptr;

    // Components (the port first: it outlives everything bound to it).
    TVRQComm32 port_;
    VOrvTopDistributor top_{"VOrvTopDistributor1"};
    std::unique_ptr<TPortEventPump> pump_;
    QTimer timer1_;
    std::unique_ptr<VOrvLanguageGui> language_;
    std::unique_ptr<TLanguageTexts> texts_;
    std::unique_ptr<VOrvAppInfoGui> appInfo_;
    std::unique_ptr<VOrvTerminal> terminal_;
    std::unique_ptr<IModem> ownModem_;
    std::unique_ptr<TProtocolFactory> ownProtocols_;
    std::unique_ptr<IUrlOpener> ownOpener_;
    std::unique_ptr<VOrvDXSound> sound_;
    std::unique_ptr<TImageList> stateImages_;
    std::unique_ptr<IProgress> standInProgress_;
    std::unique_ptr<IOptionsView> standInOptions_;
    TUnattendedRun run_;
    std::unique_ptr<TUnattendedBoxes> unattendedBoxes_;
    std::unique_ptr<TUnattendedMessages> unattendedMessages_;
    std::unique_ptr<TUnattendedOptions> unattendedOptions_;
    TPortPicker portPicker_;
    TMainOptions options_;

    // Controls.
    TButtonStates buttons_;
    std::string connectHint_;
    QPushButton* btnConnect_ = nullptr;
    QPushButton* btnDisCon_ = nullptr;
    QPushButton* btnPrerusit_ = nullptr;
    QPushButton* readEEPROM_ = nullptr;
    QPushButton* writeEEPROM_ = nullptr;
    TPortBox* comboComm_ = nullptr;
    QLabel* labelComm_ = nullptr;
    QLabel* labelMainMessage_ = nullptr;
    QLabel* labelID_ = nullptr;
    QLabel* labelVersion_ = nullptr;
    QLabel* labelMemLenTotal_ = nullptr;
    QLabel* labelMemLenCfg_ = nullptr;
    QLabel* labelMemLenFree_ = nullptr;
    VOrvImage* imageProgress_ = nullptr;
    QMenu* menuFile_ = nullptr;
    QMenu* menuCreateNew_ = nullptr;
    QMenu* menuHelp_ = nullptr;
    QScrollArea* frameScroll_ = nullptr;
    QWidget* frameArea_ = nullptr;

    // The device controller and its file commands.
    std::unique_ptr<TQVADCdect> session_;
    std::unique_ptr<TConfigFileCommands> files_;

    // Flags of the start-up and the close.
    bool running_ = false;
    bool closeRequested_ = false;
    bool closed_ = false;
    bool firstRun_ = false;
    bool configSaved_ = true;
    bool askedOnClose_ = false;
    bool inQuery_ = false;
    bool portChosen_ = false;
    // The last port that opened: the one stored for the next start.
    std::string openedPort_;
    bool batchMode_ = false;
    // What an unattended run has seen of the link.
    bool detecting_ = false;
    bool connecting_ = false;
    bool linkUp_ = false;
    bool modemTried_ = false;
    bool closeStarted_ = false;
    std::uint32_t closeStartedAt_ = 0;
    bool optionsFailureTold_ = false;
    bool inTimer1_ = false;
    bool closePosted_ = false;
    // Termination signals received; a second forces the close.
    int closeSignals_ = 0;
    bool closeForced_ = false;
    // The warning of a call left up stands.
    bool warningCallUp_ = false;
    std::uint32_t closeForcedAt_ = 0;
    bool translatePosted_ = false;
    int edition_ = 0;
    std::filesystem::path defaultDir_;
    std::filesystem::path configDir_;
    std::string configName_;
    // The file the configuration was loaded from or last saved to, while it
    // is the same configuration (a module built anew has none): the only
    // file the save question offers to write over.
    std::filesystem::path configOrigin_;
    std::filesystem::path exampleDir_;
    std::string exampleName_;
    std::filesystem::path reportDir_;
};

// The windows that follow the main window, made once in the program's order
// and attached to it before it is shown. They go before the main window;
// the main window lets go of the controller first.
class TProgramWindows {
public:
    TProgramWindows(TFormMain& Main, IStationSecrets& Secrets, IUrlOpener& Opener);
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    TFormProgress& Progress() { return *progress_; }
    TFormAnaIn& AnaIn() { return *anaIn_; }
    TFormOptions& Options() { return *options_; }
    TFormAbout& About() { return *about_; }
    TFormPhoneList& PhoneList() { return *phoneList_; }
    TFormPhonePrefixList& PhonePrefixList() { return *phonePrefixList_; }
    TFormUserList& UserList() { return *userList_; }
    TFormGlobalUserList& GlobalUserList() { return *globalUserList_; }
    TFormMonitoring& Monitoring() { return *monitoring_; }
    TFormAutodetect& Autodetect() { return *autodetect_; }
    TFormMsgBox& MsgBox() { return *msgBox_; }
    TListWindows& ListWindows() { return *listWindows_; }

private:
    TMainWindowPeers Peers();

    TFormMain& main_;
    std::unique_ptr<TListWindows> listWindows_;
    std::unique_ptr<TFormProgress> progress_;
    std::unique_ptr<TFormAnaIn> anaIn_;
    std::unique_ptr<TFormOptions> options_;
    std::unique_ptr<TFormAbout> about_;
    std::unique_ptr<TFormPhoneList> phoneList_;
    std::unique_ptr<TFormPhonePrefixList> phonePrefixList_;
    std::unique_ptr<TFormUserList> userList_;
    std::unique_ptr<TFormGlobalUserList> globalUserList_;
    std::unique_ptr<TFormMonitoring> monitoring_;
    std::unique_ptr<TFormAutodetect> autodetect_;
    std::unique_ptr<TFormMsgBox> msgBox_;
};

}  // namespace qv
