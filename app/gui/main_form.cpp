#include "app/gui/main_form.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSessionManager>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

#include "app/config_file_format.h"
#include "app/gui/about_window.h"
#include "app/gui/app_gui_texts.h"
#include "app/gui/autodetect_window.h"
#include "app/gui/file_dialog_locale.h"
#include "app/gui/monitoring_window.h"
#include "app/gui/msg_box_window.h"
#include "app/gui/options_window.h"
#include "app/gui/progress_window.h"
#include "app/gui/state_images.h"
#include "app/gsm_modem.h"
#include "app/locale_text.h"
#include "app/port_list.h"
#include "app/save_question.h"
#include "app/state_texts.h"
#include "controls/gui/image_list.h"
#include "controls/gui/orv_image.h"
#include "controls/sound_queue.h"
#include "core/gui/app_info.h"
#include "core/gui/control_helpers.h"
#include "core/gui/form_translation.h"
#include "core/gui/qt_text.h"
#include "core/language_data.h"
#include "core/ticks.h"
#include "link/gui/link_gui_texts.h"
#include "link/gui/port_box.h"
#include "link/gui/port_event_pump.h"
#include "link/gui/terminal.h"
#include "link/port_failure_text.h"
#include "link/qv_detect.h"
#include "modem/modem_texts.h"
#include "platform/clock.h"
#include "platform/serial_devices.h"
#include "platform/sound_output.h"
#include "platform/url_opener.h"
#include "settings/gui/ana_in_window.h"
#include "settings/gui/global_user_list_window.h"
#include "settings/gui/phone_list_window.h"
#include "settings/gui/settings_gui_texts.h"
#include "settings/gui/user_list_window.h"
#include "settings/gui/window_owner.h"
#include "settings/list_windows.h"
#include "settings/setting.h"

namespace qv {

namespace {

// The main tick's period while something needs it.
constexpr int kTickPeriod = 10;

// How long a close forced by a second termination signal waits for the link
// to end before it closes the port and the window anyway.
constexpr std::uint32_t kForcedCloseMs = 3000;
// A user's close waits longer: as long as the controller waits for a modem's
// hang-up, and this much more for the link to end after it. Then the port
// and the program end anyway: a hang-up that never ends would leave a
// process without a window.
constexpr std::uint32_t kCloseAfterHangupMs = 10000;

// Stored folders may still use the original "\" separator.
std::filesystem::path StoredPath(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    return std::filesystem::path(text);
}

// A tree's or table's column i takes its caption from key <name>_i and its
// hint from <name>_Hint_i of the window's section, the current texts as
// defaults.
void TranslateTreeColumns(const VOrvLanguageGui& language, QObject* component, const std::string& section) {
    auto* view = qobject_cast<QAbstractItemView*>(component);
    if (!view || !view->model()) return;
    QAbstractItemModel& model = *view->model();
    const std::string name = view->objectName().toStdString();
    for (int i = 0; i < model.columnCount(); ++i) {
        const std::string caption = FromQString(model.headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
        const std::string hint = FromQString(model.headerData(i, Qt::Horizontal, Qt::ToolTipRole).toString());
        const std::string index = std::to_string(i);
        model.setHeaderData(i, Qt::Horizontal, ToQString(language.Lookup(section, name + "_" + index, caption)),
                            Qt::DisplayRole);
        model.setHeaderData(i, Qt::Horizontal, ToQString(language.Lookup(section, name + "_Hint_" + index, hint)),
                            Qt::ToolTipRole);
    }
}

// A scroll area as large as its content: the main window is as large as
// its frame wherever the screen allows it, also when the frame grows or
// shrinks while it stands (a page docked into it, the terminal's).
class TFittingScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Runs once the loop turns after the content asked for another size.
    std::function<void()> OnContentResized;

    QSize sizeHint() const override {
        const QWidget* content = widget();
        if (!content) return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return content->sizeHint().expandedTo(content->minimumSize()) + QSize(frame, frame);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest && OnContentResized && !posted_) {
            // Measured once the content's layout has taken the request.
            posted_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    posted_ = false;
                    // Against the size the view has, not the one last asked
                    // for: the window is fitted from elsewhere too (a frame
                    // placed), maybe before its content had settled.
                    if (sizeHint() == size()) return;
                    OnContentResized();
                },
                Qt::QueuedConnection);
        }
        return QScrollArea::eventFilter(watched, event);
    }

private:
    bool posted_ = false;
};

// Until a progress window is attached: the main window is disabled while a
// transfer runs, as it is behind the real one.
class TStandInProgress final : public IProgress {
public:
    explicit TStandInProgress(QWidget& main) : main_(main) {}
    void Start(const std::string&, int, int) override { main_.setEnabled(false); }
    void Update(int, int) override {}
    void Finish() override { main_.setEnabled(true); }

private:
    QWidget& main_;
};

// Until an options window is attached: the options' defaults, and no
// number or password to offer.
class TStandInOptions final : public IOptionsView {
public:
    bool ReadCheckOption() const override { return true; }
    int UserLevel() const override { return 0; }
    bool SpoilCrcOption() const override { return false; }
    bool WriteFullOption() const override { return false; }
    std::string DefaultUserCode() const override { return {}; }
    std::string PhoneNumber() const override { return {}; }
    std::string Password() const override { return {}; }
    bool ShowModal(TFocus) override { return false; }
};

QMessageBox::Icon IconOf(unsigned flags) {
    switch (flags & 0xF0) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        default:
            return QMessageBox::NoIcon;
    }
}

// The sections of the program's windows in the built-in languages.
TBuiltInTextList ProgramWindowTexts() {
    TBuiltInTextList texts;
    AddBuiltInTexts(texts, LinkGuiTexts());
    AddBuiltInTexts(texts, SettingsGuiTexts());
    AddBuiltInTexts(texts, AppGuiTexts());
    AddBuiltInTexts(texts, ModemBuiltInTexts());
    return texts;
}

}  // namespace

// ---------------------------------------------------------------- stage 1

TFormMain::TFormMain(TFormMainSetup Setup, QWidget* Parent)
    : QMainWindow(Parent),
      setup_(std::move(Setup)),
      commandLine_(ParseCommandLine(setup_.Arguments)),
      run_(std::cerr),
      portPicker_([this] { return ListSerialDevices(port_.SysfsRoot()); },
                  [this] { return SerialDeviceNames(port_.SysfsRoot()); }) {
    setObjectName("FormMain");
    store_ = setup_.Store ? setup_.Store : &SettingsStore::Process();
    if (!setup_.Protocols) {
        ownProtocols_ = std::make_unique<TProtocolFactory>();
        setup_.Protocols = ownProtocols_.get();
    }
    if (!setup_.Opener) {
        ownOpener_ = std::make_unique<TXdgUrlOpener>();
        setup_.Opener = ownOpener_.get();
    }

    // The port: no automatic reconnection, DTR off, modem lines polled once a second.
    port_.SetAutoReconnect(false);
    port_.Signals().SetDTRControl(VOrvSignalControl_DTROff);
    port_.Timeouts().ModemPollPeriod = 1000;
    port_.SetOnStateChange([this](VOrvCommunicationComponent*, TCommState state) {
        WakeTick();
        if (state == TCommState::Open) openedPort_ = port_.CommPort();
        if (session_) session_->PortStateChanged(state);
        if (run_.Active() && state == TCommState::Lost) {
            // Why, with advice, in the run's language; it names the port.
            const std::string why = PortFailureText(port_, *texts_);
            run_.Fail(linkUp_ ? TRunFailure::LinkLost : TRunFailure::PortNotOpened,
                      why.empty() ? port_.CommPort() : OneLine(why));
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        }
    });
    top_.SetComHandler(&port_);
    pump_ = std::make_unique<TPortEventPump>(port_, this);
    top_.OnTimerPoll = [this](VOrvGeneralDistributor*, std::uint32_t) { TimerPoll(); };
    timer1_.setInterval(kTickPeriod);
    connect(&timer1_, &QTimer::timeout, this, [this] { top_.TimerTick(); });
    // Every user input may make work for the tick.
    QCoreApplication::instance()->installEventFilter(this);

    // The built-in texts of the windows now; those of the device libraries
    // and the records themselves at the first show, once every library has
    // registered.
    language_ = std::make_unique<VOrvLanguageGui>();
    SetUpMainLanguage(*language_, ProgramWindowTexts());
    if (!setup_.DataDir.empty()) language_->SetDataDirectory(setup_.DataDir.string());
    language_->OnChangeLanguage = [this](VOrvLanguage*) { ChangeLanguage(); };
    language_->OnTranslated = [](VOrvLanguageGui* language, QObject* component, const std::string& section) {
        TranslateTreeColumns(*language, component, section);
    };
    texts_ = std::make_unique<TLanguageTexts>(*language_);
    run_.SetTexts(texts_.get());

    appInfo_ = std::make_unique<VOrvAppInfoGui>(this, store_);
    appInfo_->SetAppName("QV Init");
    appInfo_->OnOwnerFirstShow = [this](VOrvAppInfoGui*) { OwnerFirstShow(); };
    appInfo_->OnApplRunning = [this](VOrvAppInfoGui*) { ApplRunning(); };
    unattendedBoxes_ = std::make_unique<TUnattendedBoxes>(run_, *texts_, *appInfo_);
    // Reached only while the run is unattended: this window's own sink and
    // queue never forward to them otherwise.
    unattendedMessages_ = std::make_unique<TUnattendedMessages>(run_, *this, *this);

    terminal_ = std::make_unique<VOrvTerminal>(this, "VOrvTerminal1");
    terminal_->SetCaption("Terminal");
    terminal_->SetMaxLines(11000);
    terminal_->SetMaxChars(6553500);
    terminal_->SetShowOptions(votsoShowTimes);
    terminal_->OnTermSendData = [this](VOrvTerminal*, const std::uint8_t* data, int count) {
        if (session_) session_->SendTerminalData(std::string_view(reinterpret_cast<const char*>(data), count));
    };
    if (!setup_.Modem) {
        // Its questions go where the controller's go: answered by the rules
        // of an unattended run while one runs.
        ownModem_ = std::make_unique<TGsmModem>(texts_.get(), this);
        setup_.Modem = ownModem_.get();
    }
    setup_.Modem->SetDistributor(&top_);

    // The application, not this window: a sound is asked for from its
    // dialogs (the DTMF editor) too.
    if (setup_.WithSound)
        sound_ = std::make_unique<VOrvDXSound>(MakeAlsaSoundOutput(), [] {
            return QGuiApplication::applicationState() == Qt::ApplicationActive;
        });

    standInProgress_ = std::make_unique<TStandInProgress>(*this);
    standInOptions_ = std::make_unique<TStandInOptions>();

    BuildControls();
    BuildMenus();
    SetLanguageSuffix(0, std::string(), true);
    configSaved_ = true;
    FitToWorkArea();
    appInfo_->Loaded();
}

TFormMain::~TFormMain() {
    Release();
    terminal_.reset();
}

void TFormMain::Release() {
    timer1_.stop();
    top_.OnTimerPoll = nullptr;
    port_.SetOnStateChange(nullptr);
    top_.SetComHandler(nullptr);
    pump_.reset();
    if (session_) session_->UnplugAll();
    if (session_ && peers_.ControllerChanged) peers_.ControllerChanged(nullptr);
    files_.reset();
    session_.reset();
    setup_.Modem->SetDistributor(nullptr);
    store_->OnReport = nullptr;
}

void TFormMain::AttachPeers(TMainWindowPeers Peers) { peers_ = std::move(Peers); }

void TFormMain::BuildControls() {
    auto* central = new QWidget(this);
    central->setObjectName("PanelMain");
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    auto* bar = new QHBoxLayout();
    auto button = [&](const char* name, std::u32string_view caption) {
        auto* b = new QPushButton(ToQString(BuiltInText(caption)), central);
        b->setObjectName(name);
        bar->addWidget(b);
        return b;
    };
    btnConnect_ = button("BtnConnect", U"Připojit");
    readEEPROM_ = button("ReadEEPROM", U"Číst");
    writeEEPROM_ = button("WriteEEPROM", U"Zapsat");
    btnPrerusit_ = button("BtnPrerusit", U"Zastavit");
    btnPrerusit_->setEnabled(false);
    readEEPROM_->setEnabled(false);
    writeEEPROM_->setEnabled(false);
    bar->addStretch(1);
    imageProgress_ = new VOrvImage(central);
    imageProgress_->setObjectName("ImageProgress");
    stateImages_ = std::make_unique<TImageList>();
    DrawStateImages(*stateImages_);
    imageProgress_->SetImageList(stateImages_.get());
    imageProgress_->setFixedSize(kStateImageSize, kStateImageSize);
    imageProgress_->SetImageIndex(17);
    bar->addWidget(imageProgress_);
    comboComm_ = new TPortBox(port_, this, central);
    comboComm_->Texts = [this](std::string_view key, std::string_view builtIn) {
        return texts_->Text("Texts", std::string(key), std::string(builtIn));
    };
    comboComm_->setObjectName("ComboComm");
    // Any path may be typed; the list holds the ports there are, with
    // their kinds, and their stable names.
    comboComm_->SetEditable(true);
    // As wide whatever paths it lists or holds: a long one scrolls in the
    // edit field and shows whole in the list.
    comboComm_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    comboComm_->setMinimumWidth(140);
    comboComm_->KindOf = [this](const std::string& name) {
        return PortKindOfName(name, ListSerialDevices(port_.SysfsRoot()));
    };
    comboComm_->MoreNames = [] { return ListSerialStableNames(); };
    comboComm_->OnPortChosen = [this](TPortBox* box) {
        portChosen_ = true;
        if (session_) session_->PortNameChosen(box->Text());
    };
    comboComm_->installEventFilter(this);
    if (comboComm_->lineEdit()) comboComm_->lineEdit()->installEventFilter(this);
    bar->addWidget(comboComm_);
    btnDisCon_ = new QPushButton(ToQString(StateText(*texts_, state_text::kPortConnect)), central);
    btnDisCon_->setObjectName("BtnDisCon");
    bar->addWidget(btnDisCon_);
    labelComm_ = new QLabel(central);
    labelComm_->setObjectName("LabelComm");
    labelComm_->installEventFilter(this);
    bar->addWidget(labelComm_);
    layout->addLayout(bar);

    auto* info = new QHBoxLayout();
    auto label = [&](const char* name) {
        auto* l = new QLabel(central);
        l->setObjectName(name);
        info->addWidget(l);
        return l;
    };
    labelID_ = label("LabelID");
    labelVersion_ = label("LabelVersion");
    info->addStretch(1);
    labelMemLenTotal_ = label("LabelMemLenTotal");
    labelMemLenCfg_ = label("LabelMemLenCfg");
    labelMemLenFree_ = label("LabelMemLenFree");
    layout->addLayout(info);

    // The frame stands in a view that scrolls when the work area is too
    // small for the whole window.
    auto* fitting = new TFittingScrollArea(central);
    fitting->OnContentResized = [this] { FitToWorkArea(); };
    frameScroll_ = fitting;
    frameScroll_->setObjectName("ScrollFrame");
    frameScroll_->setFrameShape(QFrame::NoFrame);
    frameScroll_->setWidgetResizable(true);
    frameArea_ = new QWidget;
    frameArea_->setObjectName("PanelFrame");
    auto* frameLayout = new QGridLayout(frameArea_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    // The least the area takes; a frame that needs more (its tabs) gets it.
    frameLayout->setColumnMinimumWidth(0, 760);
    frameLayout->setRowMinimumHeight(0, 480);
    labelMainMessage_ = new QLabel(ToQString(BuiltInText(
                                       U"Začněte volbou Soubor - Nová konfigurace, nebo připojte "
                                       U"zařízení a stiskněte tlačítko Připojit")),
                                   frameArea_);
    labelMainMessage_->setObjectName("LabelMainMessage");
    labelMainMessage_->setWordWrap(true);
    labelMainMessage_->setAlignment(Qt::AlignCenter);
    labelMainMessage_->hide();
    frameLayout->addWidget(labelMainMessage_, 0, 0);
    frameScroll_->setWidget(frameArea_);
    layout->addWidget(frameScroll_, 1);

    FitStateControls();
    connect(btnConnect_, &QPushButton::clicked, this, [this] {
        if (!session_) return;
        // Cancel while the device is being connected, or Disconnect: the
        // user ends the link the run waits on.
        switch (session_->GetMetaState()) {
            case TMetaState::StateConnecting_:
            case TMetaState::StateConnectingModem:
            case TMetaState::StateNormal:
            case TMetaState::StateWork:
                InterruptUnattendedRun(*btnConnect_);
                break;
            default:
                break;
        }
        session_->ConnectClick();
    });
    connect(btnDisCon_, &QPushButton::clicked, this, [this] {
        if (session_) session_->PortButtonClick();
    });
    connect(readEEPROM_, &QPushButton::clicked, this, [this] {
        if (session_) session_->ReadEEPROM();
    });
    connect(writeEEPROM_, &QPushButton::clicked, this, [this] {
        if (session_) session_->WriteEEPROM();
    });
    connect(btnPrerusit_, &QPushButton::clicked, this, [this] {
        if (!session_) return;
        InterruptUnattendedRun(*btnPrerusit_);
        session_->Abort();
    });
}

void TFormMain::BuildMenus() {
    auto action = [this](QMenu* menu, const char* name, std::u32string_view caption, auto handler) {
        QAction* a = menu->addAction(ToQString(BuiltInText(caption)));
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // Named: translation passes over what has no name.
    menuBar()->setObjectName("MainMenu1");
    menuFile_ = menuBar()->addMenu(ToQString(BuiltInText(U"&Soubor")));
    menuFile_->setObjectName("MenuFile");
    action(menuFile_, "MenuFileLoadDevCfg", U"Načíst konfiguraci", [this] { MenuFileLoadDevCfgClick(); });
    action(menuFile_, "MenuFileSaveDevCfg", U"Uložit konfiguraci", [this] { MenuFileSaveDevCfgClick(); });
    action(menuFile_, "MenuSaveReport", U"Uložit zprávu (HTML)", [this] { MenuSaveReportClick(); });
    action(menuFile_, "MenuLoadExample", U"Načíst vzorovou konfiguraci", [this] { MenuLoadExampleClick(); });
    menuCreateNew_ = menuFile_->addMenu(ToQString(BuiltInText(U"Nová konfigurace")));
    menuCreateNew_->setObjectName("MenuCreateNew");
    menuFile_->addSeparator();
    action(menuFile_, "MenuFileExit", U"&Konec", [this] { close(); });
    QAction* settings = menuBar()->addAction(ToQString(BuiltInText(U"&Nastavení")));
    settings->setObjectName("ItemNastaveni");
    connect(settings, &QAction::triggered, this, [this] {
        if (peers_.ShowOptions) peers_.ShowOptions();
    });
    menuHelp_ = menuBar()->addMenu(ToQString(BuiltInText(U"Nápověda")));
    menuHelp_->setObjectName("MenuHelp");
    action(menuHelp_, "MenuAbout", U"O aplikaci...", [this] {
        if (peers_.ShowAbout) peers_.ShowAbout();
    });
    PlaceHelpMenu();
}

// The Help menu stands at the right end of the menu bar.
void TFormMain::PlaceHelpMenu() {
    if (!menuHelp_) return;
    auto* corner = menuBar();
    corner->removeAction(menuHelp_->menuAction());
    corner->addAction(menuHelp_->menuAction());
}

// ---------------------------------------------------------------- stages 2 and 3

void TFormMain::OwnerFirstShow() {
    // Loading translates every form in the language it starts with.
    const bool loading = !language_->CurrentRecord();
    if (loading) {
        if (setup_.Modules) AddStartupTexts(*language_, setup_.Modules->Texts());
        language_->Loaded();
    }
    SetLanguageSuffix(0, std::string(), true);
    const TStartOptions start = ReadStartOptions(*appInfo_, language_->LanguageName());
    const std::string& language = start.Language;
    port_.SetCommPort(start.CommPort);
    port_.UpdatePortCombo(comboComm_);
    comboComm_->SelectPort();
    portChosen_ = false;
    if (language != language_->LanguageName())
        language_->SetLanguageByName(language);
    else if (!loading)
        language_->TranslateForms();
    CreateSession();
    configSaved_ = true;
    appInfo_->LoadFormsPlacement();
}

void TFormMain::CreateSession() {
    unattendedOptions_ =
        std::make_unique<TUnattendedOptions>(run_, peers_.Options ? *peers_.Options : *standInOptions_);
    TAppContext context{.MainWindow = *this,
                        .View = *this,
                        .Shell = *this,
                        .Progress = peers_.Progress ? *peers_.Progress : *standInProgress_,
                        .Queue = *this,
                        .Options = *unattendedOptions_,
                        .Terminal = *this,
                        .Boxes = *this,
                        .Messages = *this,
                        .Texts = *texts_,
                        .Modem = *setup_.Modem,
                        .Protocols = *setup_.Protocols,
                        .Modules = *setup_.Modules,
                        .AppInfo = *appInfo_,
                        .Top = top_,
                        .Monitoring = peers_.Monitoring,
                        .Language = language_.get(),
                        .ListWindows = peers_.ListWindows,
                        .Arguments = commandLine_.Raw,
                        .AppName = appInfo_->AppName()};
    session_ = std::make_unique<TQVADCdect>(port_, std::move(context));
    session_->Start();
    files_ = std::make_unique<TConfigFileCommands>(*session_, *setup_.Opener);
    // A report whose browser cannot start is known on the opener's thread.
    files_->SetWakeUp([this] {
        QMetaObject::invokeMethod(this, [this] { if (files_) files_->ShowFailedOpens(); }, Qt::QueuedConnection);
    });
    if (peers_.ControllerChanged) peers_.ControllerChanged(session_.get());
}

void TFormMain::ApplRunning() {
    if (!session_) CreateSession();
    // Unattended from the first load on: a box of the start (a file of the
    // command line or the last configuration that cannot be read) goes to
    // the standard error output, and the run waits on no window.
    if (commandLine_.Unattended()) {
        batchMode_ = true;
        run_.Begin();
    }
    LoadOptions();

    portPicker_.Start(GetTickCount());
    timer1_.start();
    if (peers_.ApplyUserLevel) peers_.ApplyUserLevel();
    running_ = true;

    if (closeRequested_) {
        closeRequested_ = false;
        close();
        return;
    }
    RunCommandLine();
    if (frameArea_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size() <= 1)
        labelMainMessage_->show();
}

void TFormMain::LoadOptions() {
    TOptionDefaults defaults;
    defaults.PersonalFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    defaults.ProgramFolder = setup_.DataDir.string();
    defaults.SampleFolder = (setup_.DataDir / "samples").string();
    defaults.TerminalDocked = terminal_->Docked();
    defaults.CurrentLanguage = language_->LanguageName();
    options_ = qv::LoadOptions(*appInfo_, defaults);
    firstRun_ = options_.FirstTime;
    defaultDir_ = StoredPath(options_.DefaultDir);
    reportDir_ = StoredPath(options_.DirectoryReport);
    const std::filesystem::path config = StoredPath(options_.ConfigFile);
    configDir_ = config.parent_path();
    configName_ = config.filename().string();
    const std::filesystem::path example = StoredPath(options_.ExampleFile);
    exampleDir_ = example.parent_path();
    exampleName_ = example.filename().string();

    terminal_->SetVisible(false);
    terminal_->SetDocked(options_.TerminalDocked);
    appInfo_->LoadFormsPlacementEx(false, appInfo_->ResizeNonresizeable);
    if (peers_.OptionsLoaded) peers_.OptionsLoaded(options_);

    bool loaded = false;
    for (const std::string& name : commandLine_.Files()) {
        QCoreApplication::processEvents();
        // Kept with its whole path: the folder the program runs in is no
        // folder of the dialogs.
        if (LoadOwnFile(WholeFilePath(name))) loaded = true;
    }
    if (!loaded && !LoadFile(ConfigFile(), false)) session_->AutoPlug();
}

void TFormMain::RunCommandLine() {
    for (const std::string& name : commandLine_.Ports()) {
        portPicker_.Stop();
        comboComm_->SetText(name);
        portChosen_ = true;
        session_->PortNameChosen(name);
    }
    for (std::size_t i = 0; i < commandLine_.Items.size(); ++i) {
        const TArgument& argument = commandLine_.Items[i];
        if (argument.Kind != TArgKind::Write && argument.Kind != TArgKind::Read) continue;
        // Unattended from here: nothing waits on a window.
        batchMode_ = true;
        run_.Begin();
        if (argument.Kind == TArgKind::Write) {
            // What names no file is told with the argument as it was given.
            const TWriteFileProblem problem = WriteFileProblem(argument.Value);
            if (problem != TWriteFileProblem::None) {
                run_.Fail(problem == TWriteFileProblem::NoFile ? TRunFailure::NoFileNamed : TRunFailure::FolderNamed,
                          commandLine_.Raw[i]);
                QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
                return;
            }
            if (!LoadFile(argument.Value, true)) {
                run_.Fail(TRunFailure::FileNotLoaded, argument.Value);
                QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
                return;
            }
            // Connecting already (/READ= came first), the write waits for
            // the connection, as a Write click would.
            session_->WriteEEPROM();
        } else if (session_->GetMetaState() != TMetaState::StateConnecting_) {
            session_->ConnectClick();
        }
    }
}

// ---------------------------------------------------------------- the main tick

void TFormMain::TimerPoll() {
    if (sound_) sound_->Poll();
    Timer1Timer();
    if (peers_.RefreshMonitoring) peers_.RefreshMonitoring();
    if (peers_.PollProbes) peers_.PollProbes();
    if (OnMainTick) OnMainTick();
    ScheduleTick();
}

bool TFormMain::NeedsTick() const {
    if (firstRun_ || closeRequested_ || closeStarted_ || closePosted_) return true;
    if (port_.IsOpen() || (run_.Active() && !run_.Ended())) return true;
    if (sound_ && sound_->Queued() > 0) return true;
    if (session_ && session_->NeedsTick()) return true;
    return peers_.NeedsTick && peers_.NeedsTick();
}

void TFormMain::ScheduleTick() {
    if (!running_ || closed_) return;
    int period = kTickPeriod;
    if (!NeedsTick()) {
        const std::uint32_t wait = port_.IsOpen() ? TPortPicker::kNever : portPicker_.WaitBefore(GetTickCount());
        if (wait == TPortPicker::kNever) {
            timer1_.stop();
            return;
        }
        period = static_cast<int>(std::max<std::uint32_t>(wait, kTickPeriod));
    }
    if (!timer1_.isActive() || timer1_.interval() != period) timer1_.start(period);
}

void TFormMain::WakeTick() {
    if (!running_ || closed_) return;
    if (!timer1_.isActive() || timer1_.interval() != kTickPeriod) timer1_.start(kTickPeriod);
}

void TFormMain::Timer1Timer() {
    // An unattended run opens no window: the options wait for the first
    // interactive start; nor does a run that is closing. They open over
    // this window once the window manager has placed it, not over where
    // it stood before.
    if (firstRun_ && !batchMode_ && !closeRequested_ && IsPlaced(this)) {
        firstRun_ = false;
        if (peers_.ShowOptionsModal) peers_.ShowOptionsModal();
    }
    if (inTimer1_) return;
    inTimer1_ = true;
    if (const auto found = portPicker_.Step(GetTickCount(), port_.IsOpen())) {
        port_.SetCommPort(found->DevicePath);
        comboComm_->SelectPort();
    }
    StepMain();
    inTimer1_ = false;
}

void TFormMain::StepMain() {
    if (session_) session_->Tick();
    if (run_.Active() && !run_.Ended()) WatchUnattendedRun();
    if (closeRequested_ && !closed_ && !closePosted_) {
        // Closing changes the structure: it runs after this tick.
        closePosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                closePosted_ = false;
                close();
            },
            Qt::QueuedConnection);
    }
}

void TFormMain::WatchUnattendedRun() {
    const TMetaState state = session_->GetMetaState();
    TQVUniversal* driver = session_->Driver();
    const bool detection = dynamic_cast<TQvDetect*>(driver) != nullptr;
    if (state == TMetaState::StateNormal || state == TMetaState::StateWork) linkUp_ = true;
    if (state == TMetaState::StateConnectingModem) {
        // A modem answered: the detection starts again over the call.
        modemTried_ = true;
        detecting_ = false;
    }
    if (state == TMetaState::StateConnecting_ && detection && driver) {
        const TConnState cs = driver->GetConnState();
        if (cs != TConnState::Idle) {
            detecting_ = true;
        } else if (detecting_) {
            // The detection would start again for ever; nobody is there to
            // wait for it.
            run_.Fail(TRunFailure::NothingFound, port_.CommPort());
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
            return;
        }
    }
    if (state == TMetaState::StateConnecting_) connecting_ = true;
    if (state == TMetaState::StateDiscon && connecting_) {
        // Back to disconnected with no transfer result: lost, no call, or a
        // connection that never came up (a refused device has said so).
        const TRunFailure reason = linkUp_       ? TRunFailure::LinkLost
                                   : modemTried_ ? TRunFailure::ModemCallFailed
                                                 : TRunFailure::NotConnected;
        run_.Fail(reason, port_.CommPort());
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------- closing

bool TFormMain::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::Shortcut:
            WakeTick();
            break;
        default:
            break;
    }
    const bool onPortBox = Watched == comboComm_ || Watched == labelComm_ ||
                           (comboComm_ && Watched == comboComm_->lineEdit());
    if (onPortBox && Event->type() == QEvent::MouseButtonDblClick) {
        ComboCommDblClick();
        return true;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

std::vector<std::string> TFormMain::PortNames() const {
    std::vector<std::string> names = {port_.CommPort(), comboComm_->Text()};
    for (const std::string& name : commandLine_.Ports()) names.push_back(name);
    return names;
}

// The port the search window returns becomes the port, as if the user had
// chosen it in the box.
void TFormMain::ComboCommDblClick() {
    if (!peers_.FindPort || !session_ || !comboComm_->isEnabled()) return;
    std::string name;
    if (!peers_.FindPort(name) || name.empty() || name == port_.CommPort()) return;
    portPicker_.Stop();
    comboComm_->SetText(name);
    portChosen_ = true;
    session_->PortNameChosen(name);
}

void TFormMain::closeEvent(QCloseEvent* Event) {
    WakeTick();
    if (closed_) {
        Event->accept();
        return;
    }
    if (!FormCloseQuery() || !FormClose()) {
        Event->ignore();
        return;
    }
    Event->accept();
}

bool TFormMain::FormCloseQuery() {
    // A forced close asks nothing, and a question that stands is let go.
    if (closeForced_) return true;
    if (inQuery_) return false;
    if (askedOnClose_) return true;
    askedOnClose_ = true;
    inQuery_ = true;
    const bool go = SaveQuestion(true) || closeForced_;
    if (!go) askedOnClose_ = false;
    inQuery_ = false;
    return go;
}

bool TFormMain::FormClose() {
    if (!running_) {
        closeRequested_ = true;
        return false;
    }
    if (!closeStarted_) {
        closeStarted_ = true;
        closeStartedAt_ = GetTickCount();
        if (run_.Active()) run_.Interrupt(run_.WindowClosedText());
        if (!SaveOptions()) {
            // Told once; a store that cannot be written must not keep the
            // program from ending, nor a box a forced close.
            const std::string text = AppText("CannotWriteCfg", U"Nelze zapsat konfiguraci programu");
            if (closeForced_)
                ShowDeveloperError(text);
            else
                ShowError(text);
            SaveOptions();
        }
        closeRequested_ = true;
        // The tick may have gone to rest while the question stood: the
        // close's further steps run on it.
        WakeTick();
        // The window goes at once; the program ends when the link has ended
        // (a device is reset, as often as its reset is asked).
        if (session_ && !session_->Shutdown()) hide();
        // An unattended run opened no options window: a first run stays one.
        if (!batchMode_) ClearFirstTime(*appInfo_);
        return false;
    }
    // The close waits for the link to end only so long; a forced one less.
    const std::uint32_t now = GetTickCount();
    const std::uint32_t bound = (session_ ? session_->ModemBounds().HangupMs : 0) + kCloseAfterHangupMs;
    const bool overdue = TicksElapsed(closeStartedAt_, bound, now) ||
                         (closeForced_ && TicksElapsed(closeForcedAt_, kForcedCloseMs, now));
    if (session_ && !session_->Shutdown() && !overdue) return false;
    // The program ends with a call the modem may still hold: the user is
    // told, for nothing else will tell him. Ticks that come while the box
    // stands wait for it.
    if (warningCallUp_) return false;
    if (session_ && session_->LeavesCallUp()) {
        const std::string text = AppText("ModemHangupFailed", U"Modem nepotvrdil zavěšení, hovor může dál trvat.");
        if (closeForced_ && !batchMode_) {
            ShowDeveloperError(text);
        } else {
            warningCallUp_ = true;
            MessageBox(text, MB_OK | MB_ICONWARNING);
            warningCallUp_ = false;
        }
    }
    if (port_.IsOpen()) {
        port_.Close();
        if (port_.IsOpen() && !overdue) return false;
    }
    FinishClose();
    return true;
}

void TFormMain::FinishClose() {
    // The port's handlers and the tree's binding go before anything bound
    // to them; the controller is freed with the window.
    port_.SetOnStateChange(nullptr);
    top_.SetComHandler(nullptr);
    pump_.reset();
    timer1_.stop();
    closed_ = true;
    if (OnClosed) OnClosed();
}

bool TFormMain::SaveQuestion(bool Closing) {
    if (configSaved_) return true;
    const std::filesystem::path file = ConfigFile();
    // The last file used may hold another configuration, even another
    // device's: only the configuration's own file is offered, else Yes
    // asks for a file.
    const bool own = OwnFileIsProposed();
    const std::string text = SaveQuestionText(*texts_, own ? PathText(file) : std::string());
    // Unattended, the question gets No: the user's file is never rewritten.
    switch (MessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            // A save that failed keeps the configuration and the program.
            return own ? SaveFile(file) : SaveAs();
        case IDNO:
            // Before a load, No lets the load replace the changes: the load
            // marks what it brings. One that does not happen (declined,
            // refused, failed) leaves them on screen and still changed.
            if (Closing) configSaved_ = true;
            return true;
        default:
            return false;
    }
}

bool TFormMain::AskSaveChanges() { return SaveQuestion(false); }

bool TFormMain::SaveOptions() {
    if (peers_.OptionsSaving) peers_.OptionsSaving(options_);
    options_.CommPort = openedPort_;
    options_.Language = language_->LanguageName();
    options_.DirectoryReport = reportDir_.string();
    options_.ConfigFile = ConfigFile().string();
    options_.ExampleFile = (exampleDir_ / exampleName_).string();
    options_.TerminalDocked = terminal_->Docked();
    options_.HasTerminalPos = !terminal_->Docked();
    options_.TerminalLeft = terminal_->FormLeft();
    options_.TerminalTop = terminal_->FormTop();
    // A port that never opened would fail the next start as well.
    const bool chosen = (portChosen_ || (session_ && session_->PortChosenByUser())) && !openedPort_.empty();
    return qv::SaveOptions(*appInfo_, options_, chosen, batchMode_, [this] { appInfo_->SaveFormsPlacement(); });
}

void TFormMain::RequestClose(const std::string& Why) {
    WakeTick();
    if (run_.Active()) run_.Interrupt(Why);
    if (++closeSignals_ > 1 && !closeForced_) {
        closeForced_ = true;
        closeForcedAt_ = GetTickCount();
    }
    // A modal window (the first run's options, a question) would hold the
    // main tick that carries the close out: it is cancelled. The save
    // question stays for the first signal: the user may still keep the
    // changes.
    if (closeForced_ || !inQuery_) RejectModalWindows();
    if (!running_) {
        // Noted now: the start then shows nothing more.
        close();
        return;
    }
    // Once the signals that came with this one are counted (the question
    // this close may ask would hold them) and the loops of the windows let
    // go have returned.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TFormMain::RejectModalWindows() {
    // A window that blocks only this one (the message window) runs no loop.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && dialog->windowModality() == Qt::ApplicationModal) dialog->reject();
    }
}


void TFormMain::CommitData(QSessionManager& Manager) {
    if (closed_) return;
    close();
    if (!askedOnClose_ && !closeRequested_) {
        // Cancel at the save question: the session must not end.
        Manager.cancel();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (!closed_ && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void TFormMain::InterruptUnattendedRun(const QAbstractButton& Button) {
    if (!run_.Active() || run_.Ended()) return;
    run_.Interrupt(Button.text().remove(QLatin1Char('&')).toStdString());
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TFormMain::EndUnattendedRun(int ExitCode) {
    // The first end counts: a run interrupted by a close keeps its 3.
    run_.End(ExitCode);
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TFormMain::FailUnattendedRun(TRunFailure Reason) {
    run_.Fail(Reason, port_.CommPort());
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- language

void TFormMain::SetLanguageSuffix(int Edition, const std::string& Suffix, bool Initial) {
    (void)Edition;
    if (Initial) {
        edition_ = 0;
        language_->SetAllFormsSuffix(Suffix);
        return;
    }
    if (edition_ == 0 && language_->GetAllFormsSuffix() == Suffix) return;
    edition_ = 0;
    language_->SetAllFormsSuffix(Suffix);
    // A module sets its suffix while it builds, before its frame stands in
    // this window: the forms are translated once the frame is in place.
    if (translatePosted_) return;
    translatePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            translatePosted_ = false;
            language_->TranslateForms();
        },
        Qt::QueuedConnection);
}

void TFormMain::FitToWorkArea() {
    // An unattended run on a platform that shows nothing (offscreen) has
    // no one to show a grown frame to once its window exists: its size is
    // not handed to a platform that takes no size hints, whose notes would
    // stand among the run's messages.
    if (batchMode_ && !PlatformStacksWindows() && testAttribute(Qt::WA_WState_Created)) return;
    // The layouts keep their sizes from their last pass, and the frame's
    // view answers its content's size, which no layout hears of: all of
    // them ask again now, not at the next pass.
    frameScroll_->updateGeometry();
    if (QLayout* layout = centralWidget()->layout()) layout->activate();
    centralWidget()->updateGeometry();
    QSize size = sizeHint();
    QRect area;
    if (GetDesktopWorkArea(area)) {
        // What the window manager adds around the window takes room too.
        const QRect outer = OuterRect(this), inner = geometry();
        size = size.boundedTo(area.size() - QSize(outer.width() - inner.width(), outer.height() - inner.height()));
    }
    if (size != minimumSize() || size != maximumSize()) setFixedSize(size);
    FitFormToWorkArea(this);
}

namespace {

// The widest `control` is with any of `texts` (Windows-1250), measured
// without the least width it was given; it keeps its own text.
template <class T>
int WidestWith(T& control, const std::vector<std::string>& texts) {
    const QString own = control.text();
    control.setMinimumWidth(0);
    int widest = 0;
    for (const std::string& text : texts) {
        control.setText(ToQString(text));
        widest = std::max(widest, control.sizeHint().width());
    }
    control.setText(own);
    return widest;
}

}  // namespace

void TFormMain::FitStateControls() {
    // The controls that follow the connection's state are as wide as their
    // longest text, so that no state text is cut and the window never
    // grows with the state.
    btnConnect_->setMinimumWidth(WidestWith(*btnConnect_, StateTexts(*texts_, state_text::kConnectButton)));
    btnDisCon_->setMinimumWidth(WidestWith(*btnDisCon_, StateTexts(*texts_, state_text::kPortButton)));
    labelComm_->setMinimumWidth(std::max(120, WidestWith(*labelComm_, StateTexts(*texts_, state_text::kPortLabel))));
}

void TFormMain::ChangeLanguage() {
    // Texts of another length: the window takes the size they need.
    FitStateControls();
    FitToWorkArea();
    PlaceHelpMenu();
    if (session_) session_->PortStateChanged(port_.GetState());
    ShowButtonHints();
    if (peers_.LanguageChanged) peers_.LanguageChanged();
    if (session_) {
        session_->UpdateState();
        if (VPluggedMemoryMap* module = session_->ActiveModule()) module->UpdateView();
        if (VSettingTop* settings = session_->Settings()) settings->BroadcastLanguageChange();
    }
}

std::string TFormMain::AppText(const std::string& Key, std::u32string_view BuiltIn) const {
    return language_->GetText("Texts", Key, BuiltInText(BuiltIn));
}

// ---------------------------------------------------------------- what the controller shows

namespace {

// The controller repeats what it shows on every tick: a control is touched
// only when its text or colour really changes, so that an idle tick costs
// no layout and no repaint.
void SetTextIfChanged(QWidget& control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        if (label->text() != text) label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        if (button->text() != text) button->setText(text);
    }
}

void SetColorIfChanged(QWidget& control, QPalette::ColorRole role, const QColor& color) {
    if (control.palette().color(role) == color) return;
    QPalette palette = control.palette();
    palette.setColor(role, color);
    control.setPalette(palette);
}

}  // namespace

void TFormMain::ShowMemoryLabels(int Total, int Used, int Free, TColor FreeColor) {
    SetTextIfChanged(*labelMemLenTotal_, QString::number(Total));
    SetTextIfChanged(*labelMemLenCfg_, QString::number(Used));
    SetTextIfChanged(*labelMemLenFree_, QString::number(Free));
    SetColorIfChanged(*labelMemLenFree_, QPalette::WindowText, ToQColor(FreeColor));
}

void TFormMain::MarkWriteButton(bool LayoutFailed) {
    if (writeEEPROM_->font().bold() == LayoutFailed) return;
    QFont font = writeEEPROM_->font();
    font.setBold(LayoutFailed);
    writeEEPROM_->setFont(font);
    // Only the colours of an enabled button: a disabled one keeps the
    // style's greyed text, or it would look as if it could be pressed.
    QPalette marked;
    if (LayoutFailed) {
        marked = writeEEPROM_->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            marked.setColor(group, QPalette::ButtonText, QColor(255, 0, 255));
    }
    writeEEPROM_->setPalette(marked);
}

void TFormMain::ShowDevice(const std::string& DeviceName, const std::string& Version) {
    SetTextIfChanged(*labelID_, ToQString(DeviceName));
    labelID_->setToolTip(ToQString(DeviceName));
    SetTextIfChanged(*labelVersion_, ToQString(Version));
    labelVersion_->setToolTip(ToQString(Version));
}

TFramePlacement TFormMain::PlaceFrame(IModuleFrame& Frame) {
    // A module built anew: a new configuration, in no file yet.
    configOrigin_.clear();
    auto* widget = dynamic_cast<QWidget*>(&Frame);
    if (!widget) return TFramePlacement::Placed;
    if (widget->parentWidget()) return TFramePlacement::HadParent;
    widget->setParent(frameArea_);
    static_cast<QGridLayout*>(frameArea_->layout())->addWidget(widget, 0, 0);
    labelMainMessage_->hide();
    // The frame is part of this window: its texts come from this window's
    // section with the device's suffix, also when the suffix did not change.
    language_->TranslateComponent(Name() + language_->FormsSuffix(), widget);
    widget->show();
    FitToWorkArea();
    return TFramePlacement::Placed;
}

void TFormMain::SetConnectButton(const std::string& Caption, const std::string& Hint) {
    SetTextIfChanged(*btnConnect_, ToQString(Caption));
    connectHint_ = Hint;
    ShowButtonHints();
}

void TFormMain::SetPortLabelText(const std::string& Text) { SetTextIfChanged(*labelComm_, ToQString(Text)); }

void TFormMain::SetPortLabelColor(TColor Color) { SetColorIfChanged(*labelComm_, QPalette::WindowText, ToQColor(Color)); }

void TFormMain::SetPortButton(const std::string& Caption) { SetTextIfChanged(*btnDisCon_, ToQString(Caption)); }
void TFormMain::SetPortBoxEnabled(bool Enabled) { comboComm_->setEnabled(Enabled); }
void TFormMain::SetButtons(const TButtonStates& Buttons) {
    buttons_ = Buttons;
    btnConnect_->setEnabled(Buttons.Connect);
    btnDisCon_->setEnabled(Buttons.Port);
    readEEPROM_->setEnabled(Buttons.Read);
    writeEEPROM_->setEnabled(Buttons.Write);
    btnPrerusit_->setEnabled(Buttons.Abort);
    ShowButtonHints();
}

// A button that cannot run its action says why as its hint: a disabled
// button takes no click, but shows its hint.
void TFormMain::ShowButtonHints() {
    const auto hint = [this](QWidget& button, TButtonReason why, const std::string& own) {
        const QString text = ToQString(why == TButtonReason::None ? own : ButtonReasonText(*texts_, why));
        if (button.toolTip() != text) button.setToolTip(text);
    };
    hint(*btnConnect_, buttons_.ConnectWhy, connectHint_);
    hint(*btnDisCon_, buttons_.PortWhy, {});
    hint(*readEEPROM_, buttons_.ReadWhy, {});
    hint(*writeEEPROM_, buttons_.WriteWhy, {});
    hint(*btnPrerusit_, buttons_.AbortWhy, {});
}

void TFormMain::SetStatePicture(int Index) {
    if (imageProgress_->ImageIndex() != Index) imageProgress_->SetImageIndex(Index);
}

void TFormMain::SetCreateNewMenu(const TNewConfigMenu& Menu) {
    menuCreateNew_->clear();
    for (const TNewConfigDevice& device : Menu) {
        QMenu* sub = menuCreateNew_->addMenu(ToQString(device.Caption));
        for (const TNewConfigVersion& version : device.Versions) {
            QAction* item = sub->addAction(ToQString(version.Caption));
            const std::uint32_t deviceTag = device.Tag;
            const int versionTag = version.Tag;
            connect(item, &QAction::triggered, this, [this, deviceTag, versionTag] {
                if (session_) session_->CreateNewClick(deviceTag, versionTag);
            });
        }
    }
}

int TFormMain::CompareText(const std::string& A, const std::string& B) const {
    static const TLocaleCollator collator;
    return collator.Compare(A, B);
}

// ---------------------------------------------------------------- messages

// A close asked for before the running stage ends the start: what the start
// still has to say goes to the standard error output, and a question gets
// its refusal, for nobody waits on a box any more.
bool TFormMain::CloseDeferred() const { return closeRequested_ && !running_; }

void TFormMain::ShowError(const std::string& Text) {
    if (batchMode_) return unattendedMessages_->ShowError(Text);
    if (CloseDeferred()) return ShowDeveloperError(Text);
    appInfo_->MessageBox(Text, MB_OK | MB_ICONERROR);
}

void TFormMain::ShowWarning(const std::string& Text) {
    if (batchMode_) return unattendedMessages_->ShowWarning(Text);
    if (CloseDeferred()) return ShowDeveloperError(Text);
    appInfo_->MessageBox(Text, MB_OK | MB_ICONWARNING);
}

void TFormMain::ShowDeveloperError(const std::string& Text) {
    if (batchMode_) return unattendedMessages_->ShowDeveloperError(Text);
    std::cerr << "QV Init: " << OneLine(Text) << std::endl;
}

int TFormMain::MessageBox(const std::string& Text, unsigned Flags) {
    if (CloseDeferred() && !batchMode_) {
        ShowDeveloperError(Text);
        return UnattendedAnswer(TUnattendedBox::Refusal, Flags);
    }
    return unattendedBoxes_->MessageBox(Text, Flags);
}

void TFormMain::Add(const std::string& Text, const std::string& Caption, unsigned Flags) {
    if (batchMode_) return unattendedMessages_->Add(Text, Caption, Flags);
    if (peers_.Queue) return peers_.Queue->Add(Text, Caption, Flags);
    StandInQueue(Text, Caption, Flags);
}

void TFormMain::StandInQueue(const std::string& Text, const std::string& Caption, unsigned Flags) {
    auto* box = new QMessageBox(IconOf(Flags), ToQString(Caption), ToQString(Text), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void TFormMain::AddLine(const std::string& Text, int Kind) { terminal_->AddLine(Text, Kind); }
void TFormMain::AddData(const std::string& Data, int Kind) { terminal_->AddData(Data, Kind); }
void TFormMain::EndLine() { terminal_->EndLine(); }

// ---------------------------------------------------------------- files

std::filesystem::path TFormMain::ConfigFile() const { return configDir_ / configName_; }

void TFormMain::RememberConfigFile(const std::filesystem::path& File) {
    configDir_ = File.parent_path();
    configName_ = File.filename().string();
}

bool TFormMain::LoadOwnFile(const std::filesystem::path& File) {
    if (!LoadFile(File, true)) return false;
    // Values imported from another device's file went into the user's own
    // configuration: its file stays the one to offer and to start with.
    if (!session_->LoadImported()) RememberConfigFile(File);
    return true;
}

bool TFormMain::LoadFile(const std::filesystem::path& File, bool ReportMissing) {
    if (!files_ || !files_->LoadFile(File, ReportMissing)) return false;
    // A file taken whole is the configuration's file from now on; one whose
    // values were imported is not.
    if (!session_->LoadImported()) configOrigin_ = File;
    return true;
}

bool TFormMain::SaveFile(const std::filesystem::path& File) {
    if (!files_ || !files_->SaveFile(File)) return false;
    configOrigin_ = File;
    return true;
}

// The main window's file dialogs: their names (the keys of their title and
// filter), built-in titles and filters ("description|masks|..."), default
// extensions.
struct TFileDialogSpec {
    const char* Name;
    std::u32string_view Title;
    std::u32string_view Filter;
    const char* Suffix;
};

namespace {

// Configurations first: both kinds a configuration can be kept in.
constexpr std::u32string_view kConfigurationFilter =
    U"Konfigurace zařízení|*.xml;*.eep|Textová konfigurace zařízení|*.xml|Výpis paměti zařízení|*.eep";

constexpr TFileDialogSpec kOpenDialog1{"OpenDialog1", U"Nahrání konfigurace", kConfigurationFilter, "xml"};
constexpr TFileDialogSpec kOpenDialogExa{"OpenDialogExa", U"Nahrání vzorové konfigurace", kConfigurationFilter,
                                         "xml"};
constexpr TFileDialogSpec kSaveDialog1{"SaveDialog1", U"Uložit konfiguraci zařízení",
                                       U"Textová konfigurace zařízení|*.xml|Výpis paměti zařízení|*.eep", "xml"};
constexpr TFileDialogSpec kSaveDialog2{"SaveDialog2", U"Uložit zprávu o nastavení", U"Stránky HTML|*.htm;*.html",
                                       "html"};

}  // namespace

std::filesystem::path TFormMain::RunFileDialog(const TFileDialogSpec& Spec, bool Save,
                                               const std::filesystem::path& Folder, const std::string& File) {
    const std::string section = Name() + language_->FormsSuffix();
    // Over a box that stands (the message window, when the close question's
    // Yes asks for a file), not under it.
    QWidget* over = QApplication::activeModalWidget();
    QFileDialog dialog(over ? over : this,
                       ToQString(language_->LookupConverted(section, Spec.Name, BuiltInText(Spec.Title))));
    dialog.setObjectName(Spec.Name);
    dialog.setNameFilters(QtNameFilters(language_->TranslatedFilter(section, Spec.Name, BuiltInText(Spec.Filter))));
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(Spec.Suffix);
    const QString folderType =
        ToQString(language_->LookupConverted(section, "FileDialogFolder", BuiltInText(U"Složka")));
    ShowListInLanguage(dialog, folderType);
    // A folder that is gone would leave the dialog in the folder the program
    // runs in.
    const std::filesystem::path folder = NearestExistingFolder(Folder);
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder.string()));
    if (!File.empty()) dialog.selectFile(QString::fromStdString(File));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst().toStdString();
}

namespace {

// A load dialog names a file only when it is there: the folder's files are
// offered, not a name nothing holds.
std::string ExistingName(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(folder / name, ec) ? name : std::string();
}

}  // namespace

void TFormMain::MenuFileLoadDevCfgClick() {
    if (!EnsureDir(configDir_, *this, *texts_)) return;
    const std::filesystem::path file =
        RunFileDialog(kOpenDialog1, false, configDir_, ExistingName(configDir_, configName_));
    if (file.empty()) return;
    LoadOwnFile(file);
}

void TFormMain::MenuLoadExampleClick() {
    const std::filesystem::path file =
        RunFileDialog(kOpenDialogExa, false, exampleDir_, ExistingName(exampleDir_, exampleName_));
    if (file.empty()) return;
    exampleDir_ = file.parent_path();
    exampleName_ = file.filename().string();
    LoadFile(file, true);
}

void TFormMain::MenuFileSaveDevCfgClick() { SaveAs(); }

bool TFormMain::OwnFileIsProposed() const { return !configOrigin_.empty() && configOrigin_ == ConfigFile(); }

std::string TFormMain::ProposedFileName() const {
    // The configuration's own file; else a name from its device and station.
    if (OwnFileIsProposed()) return configName_;
    const std::string name = files_ ? files_->ProposedName() : std::string();
    return name.empty() ? std::string() : name + ".xml";
}

bool TFormMain::SaveAs() {
    if (!EnsureDir(configDir_, *this, *texts_)) return false;
    std::filesystem::path file = RunFileDialog(kSaveDialog1, true, configDir_, ProposedFileName());
    if (file.empty()) return false;
    if (!file.has_extension()) file += ".xml";
    RememberConfigFile(file);
    return SaveFile(file);
}

void TFormMain::MenuSaveReportClick() {
    if (!files_ || !session_ || !session_->ActiveModule()) return;
    const std::filesystem::path file = RunFileDialog(kSaveDialog2, true, reportDir_, files_->ProposedName() + ".html");
    if (file.empty()) return;
    reportDir_ = file.parent_path();
    files_->SaveReport(file);
}

}  // namespace qv

// ---------------------------------------------------------------- the program's windows

namespace qv {

TProgramWindows::TProgramWindows(TFormMain& Main, IStationSecrets& Secrets, IUrlOpener& Opener)
    : main_(Main), listWindows_(std::make_unique<TListWindows>()) {
    progress_ = std::make_unique<TFormProgress>(&main_);
    anaIn_ = std::make_unique<TFormAnaIn>(listWindows_.get());
    options_ = std::make_unique<TFormOptions>(
        TOptionsServices{.Info = main_.AppInfo(), .Secrets = Secrets, .Boxes = main_, .Texts = main_.Texts()}, &main_);
    about_ = std::make_unique<TFormAbout>(main_.AppInfo(), main_.Language(), Opener, main_, &main_);
    phoneList_ = std::make_unique<TFormPhoneList>(listWindows_.get());
    phonePrefixList_ = std::make_unique<TFormPhonePrefixList>(listWindows_.get());
    userList_ = std::make_unique<TFormUserList>(listWindows_.get(), &main_);
    globalUserList_ = std::make_unique<TFormGlobalUserList>(listWindows_.get());
    monitoring_ = std::make_unique<TFormMonitoring>(&main_.AppInfo(), &main_.Language());
    autodetect_ = std::make_unique<TFormAutodetect>(main_.Port(), &main_.Language(), &main_);
    autodetect_->MorePorts = [this] { return main_.PortNames(); };
    msgBox_ = std::make_unique<TFormMsgBox>(&main_);

    TListWindows& windows = *listWindows_;
    windows.FormPhoneList = phoneList_.get();
    windows.FormPhonePrefixList = phonePrefixList_.get();
    windows.FormUserList = userList_.get();
    windows.FormGlobalUserList = globalUserList_.get();
    windows.FormAnaIn = anaIn_.get();

    options_->SetLanguage(&main_.Language());
    options_->SetTerminal(&main_.Terminal());
    options_->SetActiveMapSource([this]() -> IPluggedMemoryMap* {
        return main_.Session() ? main_.Session()->GetActiveMap() : nullptr;
    });
    main_.AttachPeers(Peers());
}

TProgramWindows::~TProgramWindows() {
    // The controller's settings and protocol component go while the windows
    // that show them still exist.
    main_.Release();
}

TMainWindowPeers TProgramWindows::Peers() {
    TMainWindowPeers peers;
    peers.Progress = progress_.get();
    peers.Queue = msgBox_.get();
    peers.Options = options_.get();
    peers.ShowOptions = [this] {
        options_->show();
        RaiseForm(options_.get());
        // The user works in them: they take the keyboard, also where no
        // window manager gives it (and when shown already).
        options_->activateWindow();
    };
    peers.ShowOptionsModal = [this] { options_->exec(); };
    peers.ApplyUserLevel = [this] { options_->RGroupLevelsClick(); };
    peers.Monitoring = monitoring_.get();
    peers.RefreshMonitoring = [this] { monitoring_->RefreshTick(); };
    peers.PollProbes = [this] { autodetect_->PollProbes(); };
    peers.NeedsTick = [this] { return monitoring_->isVisible() || autodetect_->Probes().Running(); };
    peers.ShowAbout = [this] { about_->exec(); };
    peers.LanguageChanged = [this] {
        about_->RefreshTexts();
        monitoring_->RefreshTexts();
    };
    peers.ListWindows = listWindows_.get();
    peers.ControllerChanged = [this](IDeviceController* controller) { monitoring_->SetController(controller); };
    peers.OptionsLoaded = [this](const TMainOptions& stored) {
        TFormOptions& window = *options_;
        window.RGroupExpLevel->SetItemIndex(stored.UserExpLevel);
        window.RGroupTerminal->SetItemIndex(stored.Terminal);
        window.RGroupProtocol->SetItemIndex(stored.Protocol);
        window.CheckCheckEEREAD->setChecked(stored.ReadEEPtwice);
        window.CheckWriteFull->setChecked(stored.WriteFull);
        window.CheckSpoilCRC->setChecked(stored.WriteBadCRC);
        window.LoadStations();
    };
    peers.OptionsSaving = [this](TMainOptions& stored) {
        const TFormOptions& window = *options_;
        stored.UserExpLevel = window.RGroupExpLevel->ItemIndex();
        stored.Terminal = window.RGroupTerminal->ItemIndex();
        stored.Protocol = window.RGroupProtocol->ItemIndex();
        stored.ReadEEPtwice = window.CheckCheckEEREAD->isChecked();
        stored.WriteFull = window.CheckWriteFull->isChecked();
        stored.WriteBadCRC = window.CheckSpoilCRC->isChecked();
        if (!main_.BatchMode()) options_->SaveStations();
    };
    peers.FindPort = [this](std::string& name) { return autodetect_->Execute(name); };
    return peers;
}

}  // namespace qv
