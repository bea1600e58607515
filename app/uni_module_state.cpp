// The connection state machine: the Connect button, the main tick, the
// protocol component's connection events, the port and the modem.
#include <strings.h>

#include <algorithm>
#include <typeinfo>

#include "app/device_controller.h"
#include "app/state_texts.h"
#include "core/format.h"
#include "core/message_box.h"
#include "core/ticks.h"
#include "link/port_failure_text.h"
#include "link/qv6v2.h"
#include "link/qv6v3.h"
#include "link/qv_detect.h"
#include "platform/clock.h"
#include "settings/codecs.h"
#include "settings/setting.h"

namespace qv {
namespace {

using S = TMetaState;

constexpr TColor kRed = RGBColor(255, 0, 0);
constexpr TColor kBlack = RGBColor(0, 0, 0);
constexpr TColor kBlue = RGBColor(0, 0, 255);
constexpr TColor kPurple = RGBColor(128, 0, 128);

bool IsDetect(const TQVUniversal* component) { return dynamic_cast<const TQvDetect*>(component) != nullptr; }

// Runs when the scope ends, also through an exception.
template <typename F>
struct TAtExit {
    F f;
    ~TAtExit() { f(); }
};
template <typename F>
TAtExit(F) -> TAtExit<F>;

}  // namespace

TButtonStates ButtonStatesIn(TMetaState state, bool transferAsked, bool transferRunning, bool configured) {
    using R = TButtonReason;
    TButtonStates b;
    // A read or write asked for, or one still running, holds the image:
    // another would clear or overwrite what it reads or sends.
    const bool transfer = transferAsked || transferRunning;
    switch (state) {
        case S::StateNo:
        case S::StateDeleting:
        case S::StateDeleted:
            // The program is closing: nothing starts any more.
            b.ConnectWhy = b.PortWhy = b.ReadWhy = b.WriteWhy = b.AbortWhy = R::Closing;
            break;
        case S::StateDisconnecting_:
        case S::StateDisconnectingModem:
            // The link ends: a read or write asked for now would be
            // withdrawn with it, and nothing runs to abort.
            b.ReadWhy = b.WriteWhy = b.AbortWhy = R::LinkEnding;
            break;
        case S::StateDiscon:
        case S::StateNormal:
        case S::StateWork:
        case S::StateConnecting_:
        case S::StateConnectingModem:
            // Disconnected, a read or write connects first.
            b.ReadWhy = transfer ? R::Transfer : R::None;
            b.WriteWhy = transfer ? R::Transfer : configured ? R::None : R::NothingLoaded;
            b.AbortWhy = transferAsked ? R::None : R::NoTransfer;
            break;
    }
    b.Connect = b.ConnectWhy == R::None;
    b.Port = b.PortWhy == R::None;
    b.Read = b.ReadWhy == R::None;
    b.Write = b.WriteWhy == R::None;
    b.Abort = b.AbortWhy == R::None;
    return b;
}

const TStateText& ModemStageText(TModemStage stage) {
    switch (stage) {
        case TModemStage::Preparing: break;
        case TModemStage::Dialling: return state_text::kPortDialing;
        case TModemStage::Busy: return state_text::kPortCallBusy;
        case TModemStage::NoCarrier: return state_text::kPortNoCarrier;
        case TModemStage::Ended: return state_text::kPortCallEnded;
    }
    return state_text::kPortInitModem;
}

std::string StationDialString(const std::string& number) { return PhoneWithoutSeparators(number); }

// ---------------------------------------------------------------- queue

void VUniModule::Post(std::function<void()> action) { posted_.push_back(std::move(action)); }

void VUniModule::RequestUpdateState() {
    if (updatePosted_) return;
    updatePosted_ = true;
    Post([this] {
        updatePosted_ = false;
        UpdateState();
    });
}

void VUniModule::PostUpdateState(TQVUniversal* sender, TConnState state) {
    // Each change is stepped with the state it reported, in order: a
    // component that connects and starts a transfer in one step passes
    // through StateNormal into StateWork, as it would have at once.
    Post([this, sender, state] {
        if (sender == driver_.get())
            UpdateStateWith(state);
        else
            UpdateState();
    });
}

void VUniModule::RunPosted() {
    while (!posted_.empty()) {
        const std::function<void()> action = std::move(posted_.front());
        posted_.pop_front();
        action();
    }
}

void VUniModule::StopDriverRequests() { driver_->StopRequests(true); }

void VUniModule::Tell(const std::string& text) { ctx_.Terminal.AddLine(text, ITerminalSink::kStatus); }

void VUniModule::Status(const std::string& text) {
    if (stepDepth_ > 0) {
        // Every event runs a step, and a step finds the same as the one
        // before it while nothing changed: what holds step after step (the
        // state line, a search still running) is told once, as it begins.
        const auto holds = [&text](const std::vector<std::string>& lines) {
            return std::find(lines.begin(), lines.end(), text) != lines.end();
        };
        if (holds(stepLines_)) return;
        stepLines_.push_back(text);
        if (holds(lastStepLines_)) return;
    }
    Tell(text);
}

// ---------------------------------------------------------------- the component

void VUniModule::SetDriver(TQVUniversalPtr component) {
    if (driver_) {
        if (ctx_.Monitoring) ctx_.Monitoring->SetDriver(nullptr);
        if (component) component->Assign(driver_.get());
        // The old one no longer calls back, also while it ends a step.
        TQVUniversal& old = *driver_;
        old.OnConnStateChanged = nullptr;
        old.OnScriptNotifyConnect = nullptr;
        old.OnDeviceChanged = nullptr;
        old.OnChangeProgress = nullptr;
        old.OnDebug = nullptr;
        old.OnChangeMonitoring = nullptr;
        old.OnError = nullptr;
        old.OnScriptNotifyRead = nullptr;
        old.OnScriptNotifyWrite = nullptr;
        old.LinkGate = nullptr;
        if (auto* memory = dynamic_cast<TQVMemoryComponent*>(&old)) {
            memory->OnGetMirrorByte = nullptr;
            memory->OnSetMirrorByte = nullptr;
            memory->OnForgetMirrorByte = nullptr;
            memory->OnGetShowingByte = nullptr;
            memory->OnGetActionMask = nullptr;
        }
        driver_.reset();
    }
    driver_ = std::move(component);
    if (!driver_) return;
    if (ctx_.Monitoring) ctx_.Monitoring->SetDriver(driver_.get());
    driver_->SetDistributor(&ctx_.Top);
    WireComponent(*driver_);
    if (ctx_.Monitoring) ctx_.Monitoring->Clear();
}

void VUniModule::WireComponent(TQVUniversal& c) {
    c.OnConnStateChanged = [this](TQVUniversal* sender, TConnState state) { ConnStateChanged(sender, state); };
    c.OnScriptNotifyConnect = [this](TQVUniversal* sender, TConnState state) { ScriptNotifyConnect(sender, state); };
    c.OnDeviceChanged = [this](TQVUniversal* sender, std::uint32_t id, std::uint16_t version) {
        DeviceChanged(sender, id, version);
    };
    c.OnChangeProgress = [this](TQVUniversal* sender) { ChangeProgress(sender); };
    c.OnDebug = [this](TQVUniversal* sender, int level, const std::string& text) { DriverDebug(sender, level, text); };
    if (IMonitoringView* monitoring = ctx_.Monitoring) {
        c.OnChangeMonitoring = [monitoring](TQVUniversal* sender, bool structure) {
            monitoring->UpdateItems(sender, structure);
        };
    }
    c.SetLanguage(ctx_.Language);
    c.SetLanguageSectionMonitoring("FormMonitoring");
    IModem& modem = ctx_.Modem;
    c.LinkGate = [&modem] { return modem.CarriesData(); };
    c.OnError = [this](TQVUniversal* sender, int& severity, const std::string& key) {
        DriverError(sender, severity, key);
    };

    auto* memory = dynamic_cast<TQVMemoryComponent*>(&c);
    if (!memory) return;
    VConfigByteArray& image = *image_;
    memory->OnGetMirrorByte = [&image](int adr) { return image.GetMirrorByte(adr); };
    memory->OnGetShowingByte = [&image](int adr) { return image.GetShowingByte(adr); };
    memory->OnGetActionMask = [&image](int adr) { return static_cast<std::uint8_t>(image.GetByteStatus(adr)); };
    memory->OnSetMirrorByte = [this, memory](int adr, std::uint8_t value, int kind) {
        SetMirrorByte(*memory, adr, value, kind);
    };
    memory->OnForgetMirrorByte = [this, memory](int adr) { ForgetMirrorByte(*memory, adr); };
    memory->OnScriptNotifyRead = [this](TQVUniversal* sender, TScriptState state) { ScriptNotifyRead(sender, state); };
    memory->OnScriptNotifyWrite = [this](TQVUniversal* sender, TScriptState state) {
        ScriptNotifyWrite(sender, state);
    };
    // Failures of the components go to the message queue, never to a box
    // that would stop the program.
    if (auto* gen2 = dynamic_cast<TQV6v2*>(memory)) {
        gen2->OnShowFailure = [this](TQV6v2*, const std::string& caption, const std::string& text) {
            ctx_.Queue.Add(text, caption, kSeverityError);
        };
    }
    if (auto* gen34 = dynamic_cast<TQVGen34Component*>(memory)) {
        gen34->ShowMessage = [this](const std::string& text, const std::string& caption, unsigned flags) {
            ctx_.Queue.Add(text, caption, flags);
        };
    }
}

void VUniModule::ConnStateChanged(TQVUniversal* sender, TConnState state) { PostUpdateState(sender, state); }

void VUniModule::ScriptNotifyConnect(TQVUniversal* sender, TConnState state) {
    if (state == TConnState::Connecting) PostUpdateState(sender, sender->GetConnState());
}

void VUniModule::DriverDebug(TQVUniversal*, int level, const std::string& text) {
    if (level > 0) ctx_.Terminal.AddLine(text, ITerminalSink::kDebug);
}

// ---------------------------------------------------------------- the machine

void VUniModule::UpdateState() { UpdateStateWith(driver_->GetConnState()); }

void VUniModule::UpdateStateWith(TConnState cs) {
    // A step that runs inside another (a box of the dial, or the step again
    // at once) is part of it.
    if (stepDepth_++ == 0) stepLines_.clear();
    TAtExit leaveStep{[this] {
        if (--stepDepth_ == 0) lastStepLines_ = stepLines_;
    }};
    IModem& modem = ctx_.Modem;
    TQVUniversal& c = *driver_;
    const bool idle = cs == TConnState::Idle;
    // 1.
    const bool busy = cs == TConnState::Resetting || cs == TConnState::Connecting || cs == TConnState::Busy;
    const bool detecting = IsDetect(&c);

    // 2. The link was lost during a transfer.
    if (metaState_ == S::StateWork && !busy && idle)
        metaState_ = modem.GetBypass() ? S::StateDisconnecting_ : S::StateDisconnectingModem;
    // 3.
    if (metaState_ == S::StateNormal && cs == TConnState::Connecting) metaState_ = S::StateConnecting_;
    // 4.
    if (metaState_ == S::StateConnecting_) {
        if (idle) {
            Status("Direct connect failed");
            modem.SetActivity(TModemActivity::Passive);
        } else if (cs == TConnState::Resetting) {
            Status("Cancel direct connect");
            if (!(detecting && modem.GetBypass())) {
                StopDriverRequests();
                metaState_ = S::StateDisconnecting_;
            }
        }
    }
    // 5.
    if (metaState_ == S::StateDisconnecting_ || metaState_ == S::StateDiscon || metaState_ == S::StateDeleting) {
        if (idle) {
            c.SetActivity(qvuniOff);
            if (detecting) StopDriverRequests();
            if (modem.GetBypass()) {
                Status("Direct disconnect");
                metaState_ = S::StateDiscon;
                modem.SetActivity(TModemActivity::Passive);
                modem.Restart();
            } else if (metaState_ != S::StateDiscon) {
                metaState_ = S::StateDisconnectingModem;
            }
        } else if (cs == TConnState::Connected) {
            StopDriverRequests();
        }
    }
    // 6.
    if (metaState_ == S::StateDisconnectingModem) {
        Status("Indirect disconnecting");
        modem.SetBypass(false);
        modem.SetActivity(TModemActivity::Active);
        HangupCalls();
        if (modem.CallCount() == 0) {
            Status(endAsked_ ? "Indirect disconnect, stopped modem" : "Indirect connect failed, stopped modem");
            metaState_ = S::StateDiscon;
            modem.SetActivity(TModemActivity::Passive);
            modem.Restart();
            StopDriverRequests();
            TellCallEnd();
        }
    }
    // 7.
    if (metaState_ == S::StateConnecting_) {
        if (cs == TConnState::Connected) {
            Status("Connected");
            if (!detecting) metaState_ = S::StateNormal;
        } else if (c.GetActivity() == qvuniOverModem) {
            Status("Starting AutoDetect over modem");
        } else if (idle) {
            c.SetActivity(qvuniActive);
            Status("Starting AutoDetect");
            modem.SetActivity(TModemActivity::Passive);
            modem.Restart();
            modem.SetBypass(true);
        }
    }
    // 8.
    if (metaState_ == S::StateConnectingModem && ConnectingModemStep()) {
        UpdateState();
        return;
    }
    // 9. Settling.
    switch (metaState_) {
        case S::StateNormal:
            if (busy) metaState_ = S::StateWork;
            break;
        case S::StateWork:
            if (!busy) metaState_ = S::StateNormal;
            break;
        case S::StateDiscon:
            if (cs == TConnState::Connected) {
                if (detecting)
                    StopDriverRequests();
                else
                    metaState_ = S::StateNormal;
            }
            break;
        case S::StateConnecting_:
            if (!comm_.IsOpen()) comm_.Open();
            break;
        default:
            break;
    }
    // 10. The port opened while the device was still sought: once it
    // answers, the label says the port is connected.
    if (metaState_ == S::StateDiscon || metaState_ == S::StateDeleted) {
        endAsked_ = false;
        comm_.Close();
        PortStateChanged(comm_.GetState());
    } else if (comm_.IsOpen()) {
        PortStateChanged(TCommState::Open);
    }
    // 11.-14.
    ShowButtons();
    ShowStateTexts();
    ctx_.Shell.SetStatePicture(StatePictureIndex(metaState_, GetTickCount()));
    Status(StatusLine());
    NoteStateTime();
}

bool VUniModule::ConnectingModemStep() {
    IModem& modem = ctx_.Modem;
    modem.SetActivity(TModemActivity::Active);
    modem.SetBypass(false);
    driver_->SetActivity(qvuniOff);
    driver_->ResetEngine();
    if (modem.IsReadyToGo()) {
        if (modem.CallCount() > 0) {
            IModemCall* first = modem.GetCall(0);
            if (first && first->State() == vsmcsActive) driver_->StartMonitoring();
        } else if (dialled_) {
            // The call ended before it came up (its end is reported after
            // it has left the list): one dial a connection.
            metaState_ = S::StateDisconnectingModem;
        } else if (dialGuard_ == 0) {
            // A question inside runs the event loop: never ask twice at once.
            ++dialGuard_;
            TAtExit leave{[this] { --dialGuard_; }};
            dialled_ = true;
            Dial();
        }
    }
    return metaState_ == S::StateDisconnectingModem;
}

void VUniModule::TellCallEnd() {
    if (callEndText_.empty()) return;
    Post([this, text = std::move(callEndText_), stage = modemStage_] {
        ctx_.Shell.SetPortLabelText(StateText(ctx_.Texts, ModemStageText(stage)));
        tellingCallEnd_ = true;
        ctx_.Boxes.MessageBox(text, MB_OK | MB_ICONINFORMATION);
        tellingCallEnd_ = false;
        RequestUpdateState();
    });
    callEndText_.clear();
}

void VUniModule::HangupCalls() {
    IModem& modem = ctx_.Modem;
    for (int i = 0; i < modem.CallCount();) {
        const int count = modem.CallCount();
        if (IModemCall* call = modem.GetCall(i)) call->Hangup();
        // A call the hang-up freed has left the list: the next one stands at i.
        if (modem.CallCount() >= count) ++i;
    }
}

void VUniModule::DetectAnew() {
    // The component of the connection that just ended stays current until
    // the next tick replaces it; a click before that tick would hand it the
    // new requests, and it would take them up where it stopped rather than
    // with a detection.
    if (!IsDetect(driver_.get())) SetDriver(ctx_.Protocols.MakeDetect());
}

void VUniModule::NoteStateTime() {
    if (metaState_ == timedState_) return;
    timedState_ = metaState_;
    timedSince_ = GetTickCount();
}

void VUniModule::BoundModemWaits() {
    IModem& modem = ctx_.Modem;
    NoteStateTime();
    const std::uint32_t now = GetTickCount();
    if (metaState_ == S::StateConnectingModem && modem.CallCount() == 0 &&
        TicksElapsed(timedSince_, modemBounds_.ReadyMs, now)) {
        // A SIM waiting for a PIN, no network, a phone switched off: the
        // modem would never be ready to dial.
        const std::string hint = modem.ReadyHint();
        Status("Modem not ready: " + hint);
        ctx_.Queue.Add(FormatMsg(Text("ModemNotReady", U"Modem není připraven k volání (%1)."), {hint}), ctx_.AppName,
                       MB_ICONERROR);
        metaState_ = S::StateDisconnectingModem;
        UpdateState();
    } else if (metaState_ == S::StateDisconnectingModem && modem.CallCount() > 0 &&
               (modemAbsent_ || TicksElapsed(timedSince_, modemBounds_.HangupMs, now))) {
        // A modem that answers nothing never confirms the hang-up: start it
        // over, which ends its calls, and go on.
        modemAbsent_ = false;
        modem.Restart();
        Status("Hang-up not confirmed by the modem");
        // Closing, the program ends before a queued message could be read:
        // the close tells it.
        if (closing_)
            hangupGivenUp_ = true;
        else
            ctx_.Queue.Add(Text("ModemHangupFailed", U"Modem nepotvrdil zavěšení, hovor může dál trvat."),
                           ctx_.AppName, MB_ICONWARNING);
        UpdateState();
    }
}

void VUniModule::Dial() {
    for (const std::string& argument : ctx_.Arguments) {
        constexpr std::string_view kPhone = "/PHONE=";
        // An empty number is none: the user is asked as without the switch.
        if (argument.size() > kPhone.size() && ::strncasecmp(argument.c_str(), kPhone.data(), kPhone.size()) == 0) {
            DialNumber(argument.substr(kPhone.size()));
            return;
        }
    }
    IOptionsView& options = ctx_.Options;
    std::string number = options.PhoneNumber();
    if (!number.empty()) {
        const int answer =
            ctx_.Boxes.MessageBox(FormatMsg(Text("DoYouWantCall", U"Přejete si vytočit číslo %1?"), {number}),
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            DialNumber(StationDialString(number));
            return;
        }
        if (answer != IDNO) {
            metaState_ = S::StateDisconnectingModem;
            return;
        }
    }
    if (options.ShowModal(IOptionsView::TFocus::PhoneNumber) && !(number = options.PhoneNumber()).empty()) {
        DialNumber(StationDialString(number));
    } else {
        metaState_ = S::StateDisconnectingModem;
    }
}

void VUniModule::DialNumber(const std::string& number) {
    IModemCall* call = nullptr;
    if (!IsDialString(number)) {
        // Only the characters of a dial string reach the modem's command line.
        ctx_.Messages.ShowError(FormatMsg(Text("NumberNotDialable",
                                               U"Číslo %1 nelze vytočit: smí obsahovat jen číslice, znaky + * # , ! a "
                                               U"písmena A-D, P, T, W a nesmí začínat znakem W ani !."),
                                          {number}));
    } else {
        call = ctx_.Modem.AddCall();
    }
    if (!call) {
        metaState_ = S::StateDisconnectingModem;
        return;
    }
    call->SetWantedPhone(number);
    call->SetWantedCallType(kDataCall);
    call->Dial();
    modemStage_ = TModemStage::Dialling;
}

void VUniModule::ShowButtons() {
    const bool asked = driver_ && (driver_->GetReadRequest() || driver_->GetWriteRequest());
    const TButtonStates buttons =
        ButtonStatesIn(metaState_, asked, transfer_ != TTransfer::None, ActiveModule() != nullptr);
    if (shownButtons_ == buttons) return;
    shownButtons_ = buttons;
    ctx_.Shell.SetButtons(buttons);
}

void VUniModule::ShowStateTexts() {
    IShell& shell = ctx_.Shell;
    std::string button;
    std::string port;
    bool clearReads = false;
    switch (metaState_) {
        case S::StateDisconnecting_:
            button = StateText(ctx_.Texts, state_text::kConnectBreak);
            port = StateText(ctx_.Texts, state_text::kPortDiscDev);
            break;
        case S::StateDisconnectingModem:
            button = StateText(ctx_.Texts, state_text::kConnectBreak);
            port = StateText(ctx_.Texts, state_text::kPortDiscMod);
            break;
        case S::StateConnecting_:
            button = StateText(ctx_.Texts, state_text::kConnectCancel);
            port = StateText(ctx_.Texts, state_text::kPortSearch);
            clearReads = true;
            break;
        case S::StateConnectingModem:
            button = StateText(ctx_.Texts, state_text::kConnectCancel);
            port = StateText(ctx_.Texts, ModemStageText(modemStage_));
            clearReads = true;
            break;
        case S::StateDiscon:
            button = StateText(ctx_.Texts, state_text::kConnectDo);
            clearReads = true;
            break;
        default:
            button = StateText(ctx_.Texts, state_text::kConnectDis);
            break;
    }
    shell.SetConnectButton(button, button);
    if (!port.empty()) shell.SetPortLabelText(port);
    if (clearReads) image_->ClearMirrorStates();
}

std::string VUniModule::StatusLine() const {
    IModem& modem = ctx_.Modem;
    std::string uni = "nil";
    if (driver_) {
        const auto& driver = *driver_;
        uni = FormatMsg("%1", {TMsgArg::Class(typeid(driver))});
    }
    std::string line = "meta=";
    line += MetaStateName(metaState_);
    line += ", modem=(";
    line += modem.GetActivity() == TModemActivity::Passive ? "P" : "A";
    line += ',';
    line += std::to_string(modem.CallCount());
    line += "), uni=";
    line += uni;
    return line;
}

void VUniModule::Tick() {
    // A box inside a step runs the event loop, and with it the timer.
    if (tickDepth_ > 0) return;
    ++tickDepth_;
    TAtExit leave{[this] { --tickDepth_; }};

    RunPosted();
    BoundModemWaits();
    // A call that ended while no hang-up is to come (lost on a connection
    // the controller is still after) is told once it is gone.
    if (!callEndText_.empty() && ctx_.Modem.CallCount() == 0 && metaState_ != S::StateConnectingModem &&
        metaState_ != S::StateDisconnectingModem)
        TellCallEnd();

    const TConnState cs = driver_->GetConnState();
    const bool detecting = IsDetect(driver_.get());
    // 1.
    if (cs == TConnState::Idle) {
        if (!detecting) SetDriver(ctx_.Protocols.MakeDetect());
        if (metaState_ == S::StateDeleting && ctx_.Modem.CallCount() == 0) {
            metaState_ = S::StateDeleted;
            UpdateState();
        }
    }
    // 2. The detection found something.
    if (cs == TConnState::Connected && metaState_ == S::StateConnecting_ && detecting) {
        const std::int32_t result = static_cast<TQvDetect&>(*driver_).GetDetectResult();
        if (result >= 2 && result <= 4) {
            TQVUniversalPtr component = ctx_.Protocols.MakeProtocol(
                result, [this](TQVUniversal* sender, int method, TQvSecretString& password) {
                    GetPassword(sender, method, password);
                });
            if (component) {
                SetDriver(std::move(component));
            } else {
                std::string line = "No protocol component for generation ";
                line += std::to_string(result);
                Status(line);
                metaState_ = S::StateDisconnecting_;
                UpdateState();
            }
        } else {
            metaState_ = IsModemResult(result) ? S::StateConnectingModem : S::StateDisconnecting_;
            dialled_ = false;
            modemStage_ = TModemStage::Preparing;
            UpdateState();
        }
    }
    // 3. Requests also end without a step of the machine.
    ShowButtons();
    image_->UpdateMemoryLabels();
    settings_->Refresh();
    prefixRoot_->Refresh();
    ctx_.Shell.SetStatePicture(StatePictureIndex(metaState_, GetTickCount()));
}

bool VUniModule::NeedsTick() const {
    if (!posted_.empty() || metaState_ != S::StateDiscon || transfer_ != TTransfer::None) return true;
    if (!driver_ || !IsDetect(driver_.get()) || driver_->GetConnState() != TConnState::Idle) return true;
    if (ctx_.Modem.CallCount() > 0) return true;
    return settings_->RefreshPending() || prefixRoot_->RefreshPending();
}

void VUniModule::PortLost(bool blocked) {
    switch (metaState_) {
        case S::StateNormal:
        case S::StateWork:
        case S::StateDisconnecting_:
        case S::StateDeleting:
            metaState_ = S::StateDiscon;
            UpdateState();
            break;
        case S::StateConnecting_: {
            // A port that cannot be opened (no port of that name, not a port
            // name, in use) or that went while the device was sought: the
            // search would go on for ever. It ends as Cancel ends it, and the
            // user is told why, as a failed open in the port box is told.
            if (!blocked) break;
            metaState_ = S::StateDisconnecting_;
            StopDriverRequests();
            UpdateState();
            TellPortFailure();
            break;
        }
        default:
            break;
    }
}

bool VUniModule::Shutdown() {
    closing_ = true;
    if (driver_) driver_->SetClosing(true);
    endAsked_ = metaState_ != S::StateDiscon && metaState_ != S::StateDeleted;
    switch (metaState_) {
        case S::StateNormal:
        case S::StateWork:
        case S::StateConnecting_:
            metaState_ = S::StateDeleting;
            StopDriverRequests();
            break;
        case S::StateDisconnecting_:
            metaState_ = S::StateDeleting;
            break;
        case S::StateConnectingModem:
            metaState_ = S::StateDisconnectingModem;
            UpdateState();
            break;
        case S::StateDiscon:
            metaState_ = S::StateDeleted;
            break;
        default:
            break;
    }
    return metaState_ == S::StateDeleted;
}

bool VUniModule::LeavesCallUp() {
    // A call still held: the link did not end within the close's bound
    // (the device protocol still waits on a modem that fell silent).
    if (callLeftTold_) return false;
    if (ctx_.Modem.CallCount() > 0 && !hangupGivenUp_) {
        Status("Hang-up not confirmed by the modem");
        hangupGivenUp_ = true;
    }
    callLeftTold_ = hangupGivenUp_;
    return callLeftTold_;
}

bool VUniModule::SendTerminalData(std::string_view data) {
    comm_.Send(data.data(), static_cast<std::uint32_t>(data.size()));
    ctx_.Terminal.AddLine(std::string(data), ITerminalSink::kTyped);
    return true;
}

// ---------------------------------------------------------------- controls

void VUniModule::ConnectClick() {
    IModem& modem = ctx_.Modem;
    // Every click but the one that connects ends the link.
    endAsked_ = metaState_ != S::StateDiscon;
    switch (metaState_) {
        case S::StateDisconnecting_:
        case S::StateDisconnectingModem:
            modem.SetBypass(false);
            HangupCalls();
            if (modem.CallCount() == 0) {
                Status("Hanged up, stopping modem");
                modem.SetActivity(TModemActivity::Passive);
                modem.Restart();
            }
            break;
        case S::StateConnectingModem:
            driver_->SetActivity(qvuniOff);
            metaState_ = S::StateDisconnectingModem;
            UpdateState();
            break;
        case S::StateDiscon:
            DetectAnew();
            driver_->StartMonitoring();
            metaState_ = S::StateConnecting_;
            UpdateState();
            break;
        case S::StateNormal:
        case S::StateWork:
        case S::StateConnecting_:
            metaState_ = S::StateDisconnecting_;
            StopDriverRequests();
            UpdateState();
            break;
        default:
            UpdateState();
            break;
    }
}

void VUniModule::TellPortFailure() {
    const std::string why = PortFailureText(comm_, ctx_.Texts);
    if (!why.empty() && !ctx_.MainWindow.BatchMode()) ctx_.Messages.ShowError(why);
}

void VUniModule::PortButtonClick() {
    comm_.SetAutoReconnect(false);
    if (comm_.IsOpen()) {
        comm_.Close();
        return;
    }
    // The label's "blocked" alone would suggest another program holds it.
    if (!comm_.Open()) TellPortFailure();
}

void VUniModule::PortNameChosen(const std::string& name) {
    comm_.SetCommPort(name);
    portChosenByUser_ = true;
}

void VUniModule::PortBoxDropDown(IPortBox& box) { comm_.UpdatePortCombo(&box); }

void VUniModule::PortStateChanged(TCommState state) {
    IShell& shell = ctx_.Shell;
    // While a call's end is told, the label says how it ended.
    const auto label = [&](const TStateText& text) {
        if (!tellingCallEnd_) shell.SetPortLabelText(StateText(ctx_.Texts, text));
    };
    switch (state) {
        case TCommState::Lost:
            label(state_text::kPortBlocked);
            shell.SetPortLabelColor(kRed);
            shell.SetPortButton(StateText(ctx_.Texts, state_text::kPortConnect));
            Post([this] { PortLost(true); });
            break;
        case TCommState::Closed:
            label(state_text::kPortFreed);
            shell.SetPortLabelColor(kBlack);
            shell.SetPortButton(StateText(ctx_.Texts, state_text::kPortConnect));
            Post([this] { PortLost(); });
            break;
        case TCommState::Open:
            if (!IsOffline()) {
                label(state_text::kPortOK);
                shell.SetPortLabelColor(kBlue);
            } else {
                shell.SetPortLabelColor(kPurple);
            }
            shell.SetPortButton(StateText(ctx_.Texts, state_text::kPortDisconnect));
            break;
    }
    shell.SetPortBoxEnabled(state != TCommState::Open);
}

// ---------------------------------------------------------------- the modem

void VUniModule::ModemPresenceChanged(Tristate present) {
    // Reported at once: a modem that is gone never confirms a hang-up.
    if (present != TristateUnkn) modemAbsent_ = present == TristateFalse;
    Post([this, present] {
        if (present == TristateFalse) {
            metaState_ = S::StateDisconnectingModem;
            UpdateState();
        } else if (present == TristateTrue && !ctx_.Modem.GetBypass()) {
            driver_->SetActivity(qvuniOff);
        }
    });
}

void VUniModule::ModemCallChanged(IModemCall* call, const std::string& number, int state) {
    // The trace tells each call's state as it changes: a call is made idle,
    // before its number is set, and its type and number are reported apart
    // from its state. Until the modem reports the call's number (a dial
    // ended before it went out), it is the number asked for.
    const std::string called = number.empty() && call ? call->WantedPhone() : number;
    const std::string line = "Call to " + called + ": " + CallStateName(state);
    if (call) {
        int& told = toldCallStates_.try_emplace(call, vsmcsIdle).first->second;
        if (told != state) Tell(line);
        told = state;
        if (state == vsmcsFreed) toldCallStates_.erase(call);
    } else {
        Tell(line);
    }
    const int reason = call ? call->FinishReason() : vsmcfNone;
    std::string refusal = call ? call->FinishText() : std::string();
    // A call the user ended (Cancel, Disconnect, closing) ends as the modem
    // sees it: a dial broken off is "NO CARRIER" to it. That is no news of
    // the far end, and nothing is told of it.
    const bool endedHere = endAsked_;
    Post([this, state, reason, endedHere, refusal = std::move(refusal)] {
        switch (state) {
            case vsmcsActive:
                driver_->StartMonitoring();
                metaState_ = S::StateConnecting_;
                driver_->SetActivity(qvuniOverModem);
                UpdateState();
                break;
            case vsmcsFinished: {
                if (endedHere) {
                    modemStage_ = TModemStage::Ended;
                    UpdateState();
                    break;
                }
                std::string text;
                if (reason == vsmcfLost) text = Text("CallLost", U"Telefonické spojení bylo přerušeno.");
                if (reason == vsmcfBUSY) text = Text("CallBusy", U"Volaná stanice má obsazeno.");
                if (reason == vsmcfNOCARRIER) text = Text("CallNoCarrier", U"Volaná stanice je nedostupná.");
                // A refused dial: the modem's words as it gave them.
                if (reason == vsmcfNone && !refusal.empty())
                    text = FormatMsg(Text("CallRefused", U"Modem odmítl vytočit číslo: %1"), {refusal});
                // The port label tells how the call ended, also while its box
                // is up.
                modemStage_ = reason == vsmcfBUSY        ? TModemStage::Busy
                              : reason == vsmcfNOCARRIER ? TModemStage::NoCarrier
                                                         : TModemStage::Ended;
                // Told once the modem is stopped: a box stops the ticks that
                // would hang up until the user answers it.
                callEndText_ = text;
                UpdateState();
                break;
            }
            case vsmcsFreed:
                if (driver_->GetConnState() == TConnState::Idle && ctx_.Modem.CallCount() == 0 &&
                    metaState_ == S::StateConnectingModem)
                    metaState_ = S::StateDisconnectingModem;
                UpdateState();
                break;
            default:
                break;
        }
    });
}

void VUniModule::ModemIdle() {
    if (ctx_.Modem.IsReadyToGo()) RequestUpdateState();
}

void VUniModule::ModemTransferData(int kind, bool lineBreak, std::string_view data) {
    if (kind == 2 || kind == 3) kind -= 2;
    ctx_.Terminal.AddData(std::string(data), kind);
    if (lineBreak) ctx_.Terminal.EndLine();
}

}  // namespace qv
