/*
 * Drives a DECT modem through AT command lines and data bytes that travel through a distributor
 * tree. One node of its own takes timer ticks and raw traffic while the data mode is unknown. Two
 * sub-nodes then split the traffic: one cuts command lines and the other cuts data. Handlers queue
 * commands through AddCommand during PollActive, and the engine joins them into one "AT...\r" line
 * and books them in inFlight_. Each result line received is then matched, command by command, to
 * the handler that owns it through ReceiveLine and commandCompleted. The engine learns the modem's
 * line limit from its OK and ERROR counts. Mode switchers see every byte in both directions and
 * share the data mode record with the handlers.
 */
#include "modem/dect_modem.h"

#include <algorithm>

#include "core/error.h"
#include "core/text_source.h"
#include "core/ticks.h"
#include "link/comm_component.h"
#include "modem/data_mode.h"
#include "modem/line_cut.h"
#include "modem/mode_switchers.h"
#include "modem/presence.h"
#include "platform/clock.h"

namespace qv {

namespace {

// The OK and error counters stop here.
constexpr int kCounterCap = 100;
// Loaded prefixes this with the component's Name and "_", so "Modem1" gives "Modem1_DistrAny".
constexpr const char* kOwnNodeName = "DistrAny";

// AddCommand uses this to tell a basic command, which begins with a letter and is joined by a
// blank, from an extended one, which is joined by ";".
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool BeginsWithAT(std::string_view line) {
    // Only the first two characters are checked, in either case, so "at+csq" and "AT" both pass.
    // Anything after them is not looked at here.
    return line.size() >= 2 && (line[0] == 'A' || line[0] == 'a') && (line[1] == 'T' || line[1] == 't');
}

// A CR would end the line early and send the rest outside the bookkeeping;
// Ctrl-Z or ESC would end a prompt.
bool HoldsControlByte(std::string_view command) {
    return std::any_of(command.begin(), command.end(), [](char c) {
        // The cast to unsigned keeps bytes above 0x7F from reading as negative numbers, which
        // would otherwise count as control bytes.
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

// "major.minor" as two decimal numbers; 0 where a number is missing.
void ParseVersion(const std::string& text, int& major, int& minor) {
    // Reading stops at the second dot or at the first other character. For example, "1.1" gives 1
    // and 1, "2" gives 2 and 0, "1.2.3" gives 1 and 2, and "v1" gives 0 and 0.
    major = minor = 0;
    int* into = &major;
    for (const char c : text) {
        if (c == '.') {
            if (into == &minor) break;
            into = &minor;
        } else if (c >= '0' && c <= '9') {
            // Once a number reaches 100000, further digits are dropped, so a long digit run can
            // never overflow the int.
            if (*into < 100000) *into = *into * 10 + (c - '0');
        } else {
            break;
        }
    }
}

}  // namespace

// ------------------------------------------------------ timeouts and options

void VOrvDECTModemTimeouts::Assign(const VOrvDECTModemTimeouts& Source) {
    // Every field is copied as it stands, including the private afterCommand_ that SendLine later
    // reads through StoredAfterCommand.
    AfterBoot = Source.AfterBoot;
    AfterError = Source.AfterError;
    AfterPlus3 = Source.AfterPlus3;
    AfterResponse = Source.AfterResponse;
    afterCommand_ = Source.afterCommand_;
}

// CurrentLineLimit is not copied; only the configured maximum and the restart flag are.
void VOrvDECTModemOptions::Assign(const VOrvDECTModemOptions& Source) {
    MaxCommandLength = Source.MaxCommandLength;
    AutoRestartOnDisconnect = Source.AutoRestartOnDisconnect;
}

// --------------------------------------------------------------- the engine

VOrvDECTModem::VOrvDECTModem() {
    // The parts come first because CreateParts throws when a class is unknown, and that must
    // happen before any node or handler exists.
    CreateParts();
    activity_ = VOrvDECTModemActivity_Passive;

    ownNode_ = std::make_unique<VOrvDistributor>(kOwnNodeName);
    VOrvDistributor& own = *ownNode_;
    // Every tick that reaches the own node runs OwnTimer, whatever the data mode is.
    own.OnTimerPoll = [this](VOrvGeneralDistributor*, std::uint32_t TheTime) { OwnTimer(TheTime); };
    // Example: with 250 bytes buffered, a piece of 100 is asked for and marked good. With 60
    // bytes, nothing is set and the bytes wait for more.
    own.OnComRecvDecode = [this](VOrvGeneralDistributor* node, std::uint32_t) {
        if (dataMode_->IsKnown()) return;
        // Without a mode, received bytes go in pieces of 100; fewer wait.
        constexpr std::int32_t kPiece = 100;
        if (node->GetComBuffer(nullptr, kDirRecv)->size() >= static_cast<std::size_t>(kPiece)) {
            node->SetWantedLength(nullptr, kDirRecv, kPiece);
            node->SetCutFailed(nullptr, kDirRecv, false);
        }
    };
    // While the mode is unknown, everything waiting to be sent goes out as one piece. For example,
    // 37 buffered bytes make a single piece of 37.
    own.OnComSendDecode = [this](VOrvGeneralDistributor* node, std::uint32_t) {
        if (dataMode_->IsKnown()) return;
        const std::size_t n = node->GetComBuffer(nullptr, kDirSend)->size();
        if (n == 0) return;
        node->SetWantedLength(nullptr, kDirSend, static_cast<std::int32_t>(n));
        node->SetCutFailed(nullptr, kDirSend, false);
    };
    // Every switcher sees each received byte, together with the data mode record, so it can follow
    // the stream.
    own.OnComRecvCharPoll = [this](VOrvGeneralDistributor*, std::uint32_t TheTime, std::uint8_t c) {
        for (std::size_t i = 0; i < switchers_.size(); ++i) switchers_[i]->recvChar(*dataMode_, c, TheTime);
    };
    own.OnComSendCharPoll = [this](VOrvGeneralDistributor*, std::uint32_t TheTime, std::uint8_t c) {
        for (std::size_t i = 0; i < switchers_.size(); ++i) switchers_[i]->SendChar(*dataMode_, c, TheTime);
        // DataSendDecode measures its guard silence from this time.
        lastSentCharTime_ = TheTime;
    };
    own.OnComRecvTransfer = [this](VOrvGeneralDistributor*, std::uint32_t TheTime, std::string_view Data,
                                   VOrvGeneralDistributor*, bool) {
        // Once the mode is known, the sub-nodes report transfers instead, so no piece is shown
        // twice.
        if (!dataMode_->IsKnown()) ReportTransfer(TheTime, Data, true, votltReceivedText);
    };
    own.OnComSendTransfer = [this](VOrvGeneralDistributor*, std::uint32_t TheTime, std::string_view Data,
                                   VOrvGeneralDistributor*, bool) {
        if (!dataMode_->IsKnown()) ReportTransfer(TheTime, Data, true, votltSentText);
    };
    // All three times start at creation, so that InResultPause and the guard-silence check have a
    // base before the first traffic.
    createdAt_ = GetTickCount();
    lastResultTime_ = createdAt_;
    lastSentCharTime_ = createdAt_;

    // The lambdas above reach dataMode_ only when they run, so no event may reach the own node
    // before this line.
    present_ = std::make_unique<VOrvDECTModemPerif_RecordPresent>(this);
    dataMode_ = std::make_unique<VOrvDECTModemPerif_RecordDataMode>(this);

    // The two handlers become the records' change handlers.
    MakeHandler<VOrvDECTModemPerif_Active>(&Changed_Present, *present_);
    auto& dataModeHandler = MakeHandler<VOrvDECTModemPerif_DataMode>(&Changed_DataMode, *dataMode_);
    // The callback holds the handler by reference. Shutdown clears it.
    dataMode_->OnBypassChange = [&dataModeHandler](VOrvDECTModemPerif_RecordDataMode*) {
        dataModeHandler.BypassChanged();
    };
    // Both switchers get the data mode handler; RegisterSwitcher also gives each one this engine.
    RegisterSwitcher(std::make_unique<VOrvDECTModemModeSwitcher_Plus3OKrn>(&dataModeHandler));
    RegisterSwitcher(std::make_unique<VOrvDECTModemModeSwitcher_UATXrOKrn>(&dataModeHandler));

    // Each sub-node's index is its place in subNodes_. CreateSubNode compares that index with the
    // data mode value, and the timers reach the nodes through kLinesNode and kDataNode, so the
    // order of these two calls sets both.
    CreateSubNode("DistrLines", [this](VOrvGeneralDistributor*, std::uint32_t TheTime) { LinesTimer(TheTime); });
    CreateSubNode("DistrData", [this](VOrvGeneralDistributor*, std::uint32_t TheTime) { DataTimer(TheTime); });

    // Restart runs last, once the handlers and records it touches all exist.
    Restart();
}

VOrvDECTModem::~VOrvDECTModem() {
    // Shutdown runs first, so no callback reaches the application or a handler while the parts
    // below are freed.
    Shutdown();
    dataMode_.reset();
    present_.reset();
    while (!subNodes_.empty()) subNodes_.pop_back();
    ownNode_.reset();
    options_.reset();
    timeouts_.reset();
}

void VOrvDECTModem::CreateParts() {
    auto t = DoCreateClass("VOrvDECTModemTimeouts");
    auto o = DoCreateClass("VOrvDECTModemOptions");
    // The dynamic_cast checks that each part has the expected type. A wrong type throws while t
    // and o still own their objects, so neither is leaked.
    auto* timeouts = dynamic_cast<VOrvDECTModemTimeouts*>(t.get());
    auto* options = dynamic_cast<VOrvDECTModemOptions*>(o.get());
    if (!timeouts) throw EQvError("VOrvDECTModem.DoCreateClass: unknown class VOrvDECTModemTimeouts");
    if (!options) throw EQvError("VOrvDECTModem.DoCreateClass: unknown class VOrvDECTModemOptions");
    // Ownership moves to the members only after both checks have passed.
    t.release();
    o.release();
    timeouts_.reset(timeouts);
    options_.reset(options);
}

void VOrvDECTModem::Shutdown() noexcept {
    // A second call does nothing, so the destructor can call this again after an explicit
    // Shutdown.
    if (shutDown_) return;
    shutDown_ = true;
    // The application callbacks are cleared first, so no event from the teardown below reaches the
    // application.
    ChangedReadyToGoHint = nullptr;
    OnComDecodeRecvData = nullptr;
    OnComDecodeSendData = nullptr;
    OnComTransferData = nullptr;
    OnError = nullptr;
    Changed_Present = nullptr;
    Changed_DataMode = nullptr;
    OnIdle = nullptr;
    // Errors here are swallowed, since the method is noexcept.
    try {
        // The tree goes on without this branch: nothing of it reaches the
        // engine any more, and its mode changes no longer touch the tree.
        ownNode_->SetDistributor(nullptr);
        distributor_ = nullptr;
        for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->Detach();
        // The handlers are detached but still present, so each one gets a final Restart and
        // AfterRestart.
        BroadcastRestart(GetTickCount());
    } catch (...) {
    }
    // The switchers are freed before the handlers because they hold a pointer to the data mode
    // handler.
    for (auto& s : switchers_) s.reset();
    switchers_.clear();
    for (auto& h : handlers_) h.reset();
    handlers_.clear();
    present_->OnChange = nullptr;
    dataMode_->OnChange = nullptr;
    dataMode_->OnBypassChange = nullptr;
    dataMode_->OnWantedChange = nullptr;
}

// ------------------------------------------------------------- properties

void VOrvDECTModem::SetDistributor(VOrvTopDistributor* Distributor) {
    distributor_ = Distributor;
    // The own node is linked to the same top distributor, so traffic starts or stops reaching the
    // engine at once.
    ownNode_->SetDistributor(Distributor);
}

void VOrvDECTModem::SetActivity(VOrvDECTModemActivity Value) {
    // Only the receive side follows the activity: every value except Off keeps it on, and the send
    // side is left as it is.
    ownNode_->SetActive(kDirRecv, Value != VOrvDECTModemActivity_Off);
    activity_ = Value;
}

// -------------------------------------------------------- for the application

void VOrvDECTModem::Restart() {
    // The handlers' broadcast and their start times share one tick value, and bypass is switched
    // off.
    const std::uint32_t now = GetTickCount();
    BroadcastRestart(now);
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->SetStartTime(now);
    dataMode_->SetBypass(false);
}

bool VOrvDECTModem::IsReadyToGo() {
    // The first handler that is not ready decides the result, and its hint goes to
    // ChangedReadyToGoHint. An empty hint tells that all of them are ready.
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        if (!handlers_[i]->IsReadyToGo()) {
            if (ChangedReadyToGoHint) ChangedReadyToGoHint(this, handlers_[i]->GetHint());
            return false;
        }
    }
    if (ChangedReadyToGoHint) ChangedReadyToGoHint(this, std::string());
    return true;
}

void VOrvDECTModem::Loaded() {
    loading_ = false;
    // Example: with Name "Modem1", the own node becomes "Modem1_DistrAny".
    const std::string prefix = Name + "_";
    ownNode_->Name = prefix + kOwnNodeName;
    for (auto& node : subNodes_) {
        // A second load names them again from their own names.
        const std::string& own = node->Name;
        // Only the text after the last "_" is kept. "Old_DistrLines" becomes "Modem1_DistrLines",
        // and "DistrLines" is kept whole.
        const auto cut = own.rfind('_');
        node->Name = prefix + (cut == std::string::npos ? own : own.substr(cut + 1));
    }
    int major = 0, minor = 0;
    // The stored version is parsed and handed to the upgrade hook before the current one, "1.1",
    // is written over it.
    ParseVersion(version_, major, minor);
    UpgradeFromVersion(major, minor);
    version_ = "1.1";
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->Loaded();
    // The options are applied only after every handler has finished loading.
    options_->Apply();
}

void VOrvDECTModem::Assign(const VOrvDECTModem* Source) {
    // A null source is refused before anything changes.
    if (!Source) throw EQvError("Cannot assign non-VOrvDECTModem to VOrvDECTModem.");
    // Activity is switched off first, so the own node stops receiving while the settings change.
    SetActivity(VOrvDECTModemActivity_Off);
    appInfo_ = Source->appInfo_;
    SetDistributor(Source->distributor_);
    language_ = Source->language_;
    LanguageSection = Source->LanguageSection;
    for (std::size_t i = 0; i < handlers_.size(); ++i)
        handlers_[i]->AssignFrom(i < Source->handlers_.size() ? Source->handlers_[i].get() : nullptr);
    ChangedReadyToGoHint = Source->ChangedReadyToGoHint;
    Changed_DataMode = Source->Changed_DataMode;
    Changed_Present = Source->Changed_Present;
    OnComDecodeRecvData = Source->OnComDecodeRecvData;
    OnComDecodeSendData = Source->OnComDecodeSendData;
    OnComTransferData = Source->OnComTransferData;
    OnError = Source->OnError;
    OnIdle = Source->OnIdle;
}

void VOrvDECTModem::Notification(const void* Removed) {
    if (!Removed) return;
    if (Removed == appInfo_) appInfo_ = nullptr;
    if (Removed == language_) language_ = nullptr;
    // The distributor is dropped through SetDistributor, so the own node is unlinked as well.
    if (Removed == distributor_) SetDistributor(nullptr);
}

// ---------------------------------------------------------- for the handlers

// A command line is "AT", the commands of FIRST, MIDDLE and LAST and a CR.
// FIRST and LAST hold one command each, MIDDLE any number. Commands are
// joined by a blank after a command that begins with a letter (a basic
// command such as "E0") and by ";" after any other (an extended command such
// as "+CSQ"). The line stays shorter than the current limit; an empty line
// takes any one command, also with limit 0 (one command a line).
bool VOrvDECTModem::AddCommand(std::string_view Command, bool First, bool Last) {
    // After a First-and-Last command, or once SendRaw has run, nothing more joins the line until
    // PollActive opens it again.
    if (lineClosed_) return false;
    if (Command.empty() || HoldsControlByte(Command)) return false;
    // "built" is the length of the joined line without "AT" and CR, or -1 when the line is empty.
    // Each part after the first adds 1 for its separator. Example: first_ "E0" and middle_ "+CSQ"
    // give 2 + 1 + 4 = 7.
    long built = -1;
    for (const std::string* part : {&first_, &middle_, &last_})
        if (!part->empty()) built = (built < 0 ? 0 : built + 1) + static_cast<long>(part->size());
    // Continuing the example, "+CMEE=1" needs 7 + 1 + 7 = 15, so it is refused when the limit is
    // 15 and accepted when it is 16.
    if (built >= 0 && built + 1 + static_cast<long>(Command.size()) >= options_->CurrentLineLimit) return false;
    const bool letter = IsAsciiLetter(Command.front());
    // A command that must be both first and last is taken only on an empty line. It then closes
    // the line, so it goes out alone.
    if (First && Last) {
        if (built >= 0) return false;
        middle_.assign(Command);
        middleEndsLetter_ = letter;
        lineClosed_ = true;
        return true;
    }
    if (First) {
        if (!first_.empty()) return false;
        first_.assign(Command);
        firstIsLetter_ = letter;
        return true;
    }
    if (Last) {
        if (!last_.empty()) return false;
        last_.assign(Command);
        return true;
    }
    // The separator depends on the first character of the previous middle command, not of the new
    // one.
    if (!middle_.empty()) middle_ += middleEndsLetter_ ? ' ' : ';';
    middle_ += Command;
    middleEndsLetter_ = letter;
    return true;
}

void VOrvDECTModem::SendRawLine(std::uint32_t TheTime, std::string_view Text) {
    std::string line(Text);
    // Appends only a CR; it adds no "AT" prefix.
    line += '\r';
    SendRaw(TheTime, line);
}

void VOrvDECTModem::SendRaw(std::uint32_t TheTime, std::string_view Text) {
    // Raw text is refused while any command is queued, so it never mixes with a command line.
    if (!first_.empty() || !middle_.empty() || !last_.empty()) return;
    // The line closes even for empty text, so AddCommand refuses for the rest of this poll.
    lineClosed_ = true;
    if (Text.empty()) return;
    Transmit(TheTime, std::string(Text));
}

void VOrvDECTModem::Transmit(std::uint32_t& TheTime, const std::string& Line) {
    // Without a distributor the line is dropped.
    if (distributor_) distributor_->SendComDataToChannel(nullptr, TheTime, Line);
}

void VOrvDECTModem::AddHold(char Reason) {
    ++holdCount_;
    // Each hold also records its reason character, so holdReasons_ can list the same reason more
    // than once.
    holdReasons_ += Reason;
}

void VOrvDECTModem::ReleaseHold(char Reason) {
    // The count never goes below zero, and only one copy of the reason is removed. OnIdle fires
    // every time the count is zero after a release, even if no hold was set.
    if (holdCount_ > 0) --holdCount_;
    if (const auto at = holdReasons_.find(Reason); at != std::string::npos) holdReasons_.erase(at, 1);
    if (holdCount_ == 0 && OnIdle) OnIdle(this, NodeTimeNow());
}

// Before the first tick the node's time is not used, and the creation time stands in for it.
std::uint32_t VOrvDECTModem::NodeTimeNow() const { return haveTick_ ? ownNode_->NodeTime() : createdAt_; }

void VOrvDECTModem::FireError(VOrvDECTModemError Kind, const std::string& Text) {
    // The text passes through MaskPinCodes before it reaches OnError.
    if (OnError) OnError(this, Kind, MaskPinCodes(Text));
}

VOrvCommunicationComponent* VOrvDECTModem::GetComHandler() const {
    return distributor_ ? distributor_->GetComHandler() : nullptr;
}

std::string VOrvDECTModem::GetLanguageText(const std::string& Key, const std::string& Default) const {
    return language_ ? language_->Text(LanguageSection, Key, Default) : Default;
}

VOrvDECTModemPerif& VOrvDECTModem::RegisterHandler(std::unique_ptr<VOrvDECTModemPerif> Handler) {
    // The returned reference stays valid as the vector grows, because the vector holds unique_ptrs
    // and the objects themselves do not move.
    handlers_.push_back(std::move(Handler));
    return *handlers_.back();
}

VOrvDECTModemModeSwitcher& VOrvDECTModem::RegisterSwitcher(std::unique_ptr<VOrvDECTModemModeSwitcher> Switcher) {
    Switcher->engine_ = this;
    switchers_.push_back(std::move(Switcher));
    return *switchers_.back();
}

VOrvDistributor& VOrvDECTModem::CreateSubNode(const std::string& NodeName, TDistributorPollProc TimerHandler) {
    auto node = std::make_unique<VOrvDistributor>(NodeName);
    VOrvDistributor& n = *node;
    n.OnTimerPoll = std::move(TimerHandler);
    // All six advanced events go to the Distr* methods, which tell the two sub-nodes apart by
    // Sender.
    n.OnAdvancedRecvDecode = [this](VOrvGeneralDistributor* s, TDistributorChannel c, std::uint32_t t) {
        DistrRecvDecode(s, c, t);
    };
    n.OnAdvancedSendDecode = [this](VOrvGeneralDistributor* s, TDistributorChannel c, std::uint32_t t) {
        DistrSendDecode(s, c, t);
    };
    n.OnAdvancedRecvPoll = [this](VOrvGeneralDistributor* s, TDistributorChannel c, std::uint32_t t,
                                  std::string_view d, bool& p) { DistrRecvPoll(s, c, t, d, p); };
    n.OnAdvancedSendPoll = [this](VOrvGeneralDistributor* s, TDistributorChannel c, std::uint32_t t,
                                  std::string_view d, bool& p) { DistrSendPoll(s, c, t, d, p); };
    n.OnAdvancedRecvTransfer = [this](VOrvGeneralDistributor* s, TDistributorChannel c, std::uint32_t t,
                                      std::string_view d, VOrvGeneralDistributor* l,
                                      bool f) { DistrRecvTransfer(s, c, t, d, l, f); };
    n.OnAdvancedSendTransfer = [this](VOrvGeneralDistributor* s, TDistributorChannel c, std::uint32_t t,
                                      std::string_view d, VOrvGeneralDistributor* l,
                                      bool f) { DistrSendTransfer(s, c, t, d, l, f); };
    const int index = static_cast<int>(subNodes_.size());
    // A node starts active only when the data mode is known and its value equals this node's
    // index.
    const bool active = dataMode_->IsKnown() && dataMode_->GetValue() == index;
    n.SetActive(kDirRecv, active);
    n.SetActive(kDirSend, active);
    n.SetDistributor(ownNode_.get());
    subNodes_.push_back(std::move(node));
    return n;
}

void VOrvDECTModem::SelectDataNode(int Index) {
    // An index out of range leaves the own node with no active child.
    ownNode_->SetActiveChild(Index >= 0 && Index < SubNodeCount() ? subNodes_[static_cast<std::size_t>(Index)].get()
                                                                   : nullptr);
}

VOrvDistributor* VOrvDECTModem::SubNode(int Index) const {
    return Index >= 0 && Index < SubNodeCount() ? subNodes_[static_cast<std::size_t>(Index)].get() : nullptr;
}

// Blanks and semicolons alone count as empty; for example, " ;;" is empty.
bool VOrvDECTModem::InFlightEmpty() const { return inFlight_.find_first_not_of(" ;") == std::string::npos; }

void VOrvDECTModem::ReportTransfer(std::uint32_t TheTime, std::string_view Data, bool LineBreak,
                                   VOrvTerminal_LineType Type) {
    if (!OnComTransferData) return;
    // Each direction has its own mask: entry 1 for sent lines and entry 0 for received ones.
    TPinMask& mask = mask_[Type == votltSentText || Type == votltSentData ? 1 : 0];
    if (Type == votltReceivedText || Type == votltSentText) {
        const std::string shown = mask.Apply(Data);
        OnComTransferData(this, TheTime, shown, LineBreak, Type);
    } else {
        // Data is shown unmasked, and the direction's mask is reset.
        mask.Reset();
        OnComTransferData(this, TheTime, Data, LineBreak, Type);
    }
}

// ------------------------------------------------------------------ timers

void VOrvDECTModem::TimerStep(std::uint32_t TheTime) {
    // OwnTimer and LinesTimer both call this. A repeated tick value returns here, so the switchers
    // and handlers are polled once per tick.
    if (haveTick_ && TheTime == lastTick_) return;
    haveTick_ = true;
    lastTick_ = TheTime;
    for (std::size_t i = 0; i < switchers_.size(); ++i) switchers_[i]->poll_Timer(*dataMode_, TheTime, *timeouts_);
    BroadcastTick(TheTime);
}

void VOrvDECTModem::OwnTimer(std::uint32_t TheTime) {
    TimerStep(TheTime);
    // Handlers are asked to find the data mode only while the engine is Active and the mode is
    // still unknown.
    if (activity_ == VOrvDECTModemActivity_Active && !dataMode_->IsKnown()) BroadcastPollDataMode(TheTime);
}

void VOrvDECTModem::LinesTimer(std::uint32_t TheTime) {
    // The lines node must be receiving. In bypass the tick still runs, but the handlers are not
    // polled, and with activity Off neither poll runs.
    if (!subNodes_[kLinesNode]->GetActive(kDirRecv)) return;
    TimerStep(TheTime);
    if (dataMode_->GetBypass()) return;
    if (activity_ == VOrvDECTModemActivity_Passive)
        PollPassive(TheTime);
    else if (activity_ == VOrvDECTModemActivity_Active)
        PollActive(TheTime);
}

void VOrvDECTModem::DataTimer(std::uint32_t TheTime) {
    if (!subNodes_[kDataNode]->GetActive(kDirRecv)) return;
    // The data timer does not step the tick; only the own node and the lines node do that.
    if (!dataMode_->GetBypass() && activity_ == VOrvDECTModemActivity_Active) PollData(TheTime);
}

// ----------------------------------------------------------- virtual steps

std::unique_ptr<VOrvDECTModemPart> VOrvDECTModem::DoCreateClass(std::string_view ClassName) {
    if (ClassName == "VOrvDECTModemTimeouts") return std::make_unique<VOrvDECTModemTimeouts>();
    if (ClassName == "VOrvDECTModemOptions") return std::make_unique<VOrvDECTModemOptions>();
    throw EQvError("VOrvDECTModem.DoCreateClass: unknown class " + std::string(ClassName));
}

void VOrvDECTModem::DistrRecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                    std::uint32_t TheTime) {
    // Only the empty channel is handled; all others are ignored.
    if (Channel) return;
    if (Sender == subNodes_[kLinesNode].get()) {
        bool bad = false;
        // A result of 0 means no complete line yet, so the bytes wait. "bad" marks the piece as
        // failed.
        const std::size_t n = CutReceivedLine(Sender->GetComBuffer(nullptr, kDirRecv)->View(), bad);
        if (n == 0) return;
        Sender->SetWantedLength(nullptr, kDirRecv, static_cast<std::int32_t>(n));
        Sender->SetCutFailed(nullptr, kDirRecv, bad);
    } else if (Sender == subNodes_[kDataNode].get()) {
        DataRecvDecode(Sender, Channel, TheTime);
    }
}

void VOrvDECTModem::DistrRecvPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                  std::uint32_t TheTime, std::string_view Data, bool& Processed) {
    if (Channel) return;
    if (Sender == subNodes_[kLinesNode].get()) {
        // A piece that is already processed is a lone bad byte, which is neither passed on nor
        // marked again.
        if (Processed) return;  // a bad byte, alone
        Processed = true;
        // A read that ends between the CR and the LF of a line end makes the
        // CR a piece of its own; the LF then leads the next line, where no
        // answer's prefix would match. It belongs to the CR.
        const bool tailOfPair = afterLoneCR_ && !Data.empty() && Data.front() == '\n';
        // The flag is set from the whole piece before its LF is removed.
        afterLoneCR_ = Data == "\r";
        if (tailOfPair) Data.remove_prefix(1);
        if (!Data.empty()) ReceiveLine(TheTime, std::string(Data));
    } else if (Sender == subNodes_[kDataNode].get()) {
        DataRecvPoll(Sender, Channel, TheTime, Data, Processed);
    }
}

void VOrvDECTModem::DistrRecvTransfer(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                      std::uint32_t TheTime, std::string_view Data, VOrvGeneralDistributor* Lowest,
                                      bool Failed) {
    if (Channel) return;
    if (Sender == subNodes_[kLinesNode].get())
        ReportTransfer(TheTime, Data, Lowest != nullptr, votltReceivedText);
    else if (Sender == subNodes_[kDataNode].get())
        DataRecvTransfer(Sender, Channel, TheTime, Data, Lowest, Failed);
}

void VOrvDECTModem::DistrSendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                    std::uint32_t TheTime) {
    if (Channel) return;
    if (Sender == subNodes_[kLinesNode].get()) {
        // The lines node does not cut sent text while the data mode value is not 0. The failed
        // mark lets another node take the bytes.
        if (dataMode_->GetValue() != 0) {
            Sender->SetCutFailed(nullptr, kDirSend, true);
            return;
        }
        const std::size_t n = CutSentLine(Sender->GetComBuffer(nullptr, kDirSend)->View());
        if (n == 0) return;
        Sender->SetWantedLength(nullptr, kDirSend, static_cast<std::int32_t>(n));
        Sender->SetCutFailed(nullptr, kDirSend, false);
    } else if (Sender == subNodes_[kDataNode].get()) {
        DataSendDecode(Sender, Channel, TheTime);
    }
}

void VOrvDECTModem::DistrSendPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                  std::uint32_t TheTime, std::string_view Data, bool& Processed) {
    if (Channel) return;
    if (Sender == subNodes_[kLinesNode].get()) {
        if (Processed) return;
        Processed = true;
        // Outgoing pieces go to SendLine, which books AT lines and reports other text to the
        // handlers.
        SendLine(TheTime, std::string(Data));
    } else if (Sender == subNodes_[kDataNode].get()) {
        DataSendPoll(Sender, Channel, TheTime, Data, Processed);
    }
}

void VOrvDECTModem::DistrSendTransfer(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                      std::uint32_t TheTime, std::string_view Data, VOrvGeneralDistributor* Lowest,
                                      bool Failed) {
    if (Channel) return;
    if (Sender == subNodes_[kLinesNode].get())
        ReportTransfer(TheTime, Data, !Failed, votltSentText);
    else if (Sender == subNodes_[kDataNode].get())
        DataSendTransfer(Sender, Channel, TheTime, Data, Lowest, Failed);
}

void VOrvDECTModem::DataRecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                   std::uint32_t TheTime) {
    if (dataMode_->GetBypass()) return;
    if (OnComDecodeRecvData) {
        OnComDecodeRecvData(this, Sender, Channel, TheTime);
        return;
    }
    // Pieces of 8 marked bad, so that any other node that wants the bytes
    // wins them.
    if (Sender->GetComBuffer(Channel, kDirRecv)->size() >= 8) {
        // Example: 20 buffered bytes give one failed piece of 8; the next decode sees the
        // remaining 12.
        Sender->SetWantedLength(Channel, kDirRecv, 8);
        Sender->SetCutFailed(Channel, kDirRecv, true);
    }
}

void VOrvDECTModem::DataRecvPoll(VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t TheTime,
                                 std::string_view Data, bool&) {
    DataReceived(TheTime, Data);
}

void VOrvDECTModem::DataRecvTransfer(VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t TheTime,
                                     std::string_view Data, VOrvGeneralDistributor* Lowest, bool) {
    // A piece the command-line node took is that node's to report.
    const bool lines = Lowest && Lowest == subNodes_[kLinesNode].get();
    // The lines node reports its own pieces as text, so a piece it took is shown here as text as
    // well.
    ReportTransfer(TheTime, Data, Lowest != nullptr, lines ? votltReceivedText : votltReceivedData);
}

void VOrvDECTModem::DataSendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                   std::uint32_t TheTime) {
    const std::string_view waiting = Sender->GetComBuffer(Channel, kDirSend)->View();
    // An escape after a guard silence goes out as a piece of its own.
    if (dataMode_->GetValue() == 1 && waiting.size() >= 3 && TicksElapsed(lastSentCharTime_, 499, TheTime) &&
        waiting.substr(waiting.size() - 3) == "+++") {
        const std::size_t before = waiting.size() - 3;
        // Example: "abc+++" first sends "abc" alone. A buffer of just "+++" goes as one piece of
        // 3.
        Sender->SetWantedLength(Channel, kDirSend, static_cast<std::int32_t>(before ? before : 3));
        Sender->SetCutFailed(Channel, kDirSend, false);
        return;
    }
    if (dataMode_->GetBypass()) return;
    // Without an application decoder, sent data goes in good pieces of 8, unlike received data,
    // which is marked failed.
    if (OnComDecodeSendData) {
        OnComDecodeSendData(this, Sender, Channel, TheTime);
    } else if (waiting.size() >= 8) {
        Sender->SetWantedLength(Channel, kDirSend, 8);
        Sender->SetCutFailed(Channel, kDirSend, false);
    }
}

void VOrvDECTModem::DataSendPoll(VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t TheTime,
                                 std::string_view Data, bool&) {
    DataSent(TheTime, Data);
}

void VOrvDECTModem::DataSendTransfer(VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t TheTime,
                                     std::string_view Data, VOrvGeneralDistributor* Lowest, bool) {
    ReportTransfer(TheTime, Data, Lowest != nullptr, votltSentData);
}

void VOrvDECTModem::BroadcastSettingChanged(std::uint32_t TheTime, int Kind) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->SettingChanged(TheTime, Kind);
}

void VOrvDECTModem::BroadcastRestart(std::uint32_t TheTime) {
    // Two passes: every handler's Restart runs before any handler's AfterRestart.
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->Restart(TheTime);
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->AfterRestart(TheTime);
}

void VOrvDECTModem::BroadcastResetComm(std::uint32_t TheTime) {
    // The counters go back to zero, so the line limit must be earned again through the OK and
    // ERROR rules in ReceiveLine.
    okCount_ = 0;
    errorCount_ = 0;
    for (std::size_t i = 0; i < switchers_.size(); ++i) switchers_[i]->Reset(TheTime);
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->ResetComm(TheTime);
}

void VOrvDECTModem::BroadcastPresenceConfirmed(std::uint32_t TheTime) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->PresenceConfirmed(TheTime);
}

void VOrvDECTModem::BroadcastPollDataMode(std::uint32_t TheTime) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->PollDataMode(TheTime);
}

// Each command's reply time: what its handler adds, or AfterCommand (without
// the extra) for a command no handler knows.
void VOrvDECTModem::EstimateReplyTime(std::uint32_t& Ms, const std::string& Commands) {
    // Example: for "+CSQ;E0", with no handler cutting anything, each command is cut in turn and
    // adds AfterCommand, 2 × AfterCommand in all. A command that a handler cuts adds only that
    // handler's share.
    std::string list = Commands;
    CutCommandSeparators(list);
    while (!list.empty()) {
        const std::string before = list;
        for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->EstimateReplyTime(Ms, list);
        // A handler must cut what it claims; one that did not shorten the
        // list has claimed nothing.
        if (list.size() >= before.size()) {
            // The list is restored in case a handler changed it without making it shorter.
            list = before;
            CutFirstCommand(list);
            Ms += timeouts_->StoredAfterCommand();
        }
        CutCommandSeparators(list);
    }
}

void VOrvDECTModem::BroadcastTick(std::uint32_t TheTime) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->Tick(TheTime);
}

void VOrvDECTModem::PollPassive(std::uint32_t TheTime) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->PollPassive(TheTime);
}

void VOrvDECTModem::PollActive(std::uint32_t TheTime) {
    // The line opens again for this poll, and handlers queue their commands through AddCommand in
    // the loop that follows.
    lineClosed_ = false;
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->PollActive(TheTime);
    std::string line = last_;
    // The parts join in the order first, middle, last. Example: first "E0", middle "+CSQ" and last
    // "I" give "E0 +CSQ;I". The blank follows "E0", which begins with a letter, and the ";"
    // follows "+CSQ", which does not.
    if (!middle_.empty()) line = line.empty() ? middle_ : middle_ + (middleEndsLetter_ ? " " : ";") + line;
    if (!first_.empty()) line = line.empty() ? first_ : first_ + (firstIsLetter_ ? " " : ";") + line;
    if (!line.empty()) {
        // The line is booked while it is sent: nothing may be queued then.
        const bool closed = lineClosed_;
        lineClosed_ = true;
        std::uint32_t time = TheTime;
        try {
            Transmit(time, "AT" + line + "\r");
        } catch (...) {
            // On a throw the queued parts are still dropped and the line state is restored before
            // the exception goes on.
            first_.clear(), middle_.clear(), last_.clear();
            lineClosed_ = closed;
            throw;
        }
        lineClosed_ = closed;
    }
    // The parts are cleared even when the line was empty, so nothing carries over into the next
    // poll.
    first_.clear();
    middle_.clear();
    last_.clear();
}

VOrvDECTModemResult VOrvDECTModem::ClassifyResult(const std::string& Line) {
    // Only exact lines that end in CR LF count as results. "OK" without CR LF, or "ok\r\n", is
    // treated as intermediate.
    if (Line == "OK\r\n") return VOrvDECTModemResult::OK;
    if (Line == "ERROR\r\n") return VOrvDECTModemResult::Error;
    if (Line == "WAIT\r\n") return VOrvDECTModemResult::Wait;
    return VOrvDECTModemResult::Intermediate;
}

// Every handler's ReceiveLine with fresh flags; Handled when asked for.
void VOrvDECTModem::OfferLine(std::uint32_t TheTime, const std::string& Line, bool* Handled) {
    // The flags start fresh on each call, so no earlier pass affects this one.
    bool advance = false, handled = false;
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->ReceiveLine(TheTime, Line, advance, handled);
    if (Handled) *Handled = handled;
}

void VOrvDECTModem::ReceiveLine(std::uint32_t TheTime, const std::string& Line) {
    // The modem's echo of a command line: it tells what is in flight when the
    // engine lost track (nothing current).
    if (BeginsWithAT(Line) && Line.size() >= 4 && Line.compare(Line.size() - 2, 2, "\r\n") == 0) {
        // Example: "AT+CSQ\r\r\n" has its "\r\r\n" cut, giving "+CSQ", and "ATE0\r\n" gives "E0".
        const std::size_t end = Line.size() >= 5 && Line[Line.size() - 3] == '\r' ? Line.size() - 3 : Line.size() - 2;
        // While a command is current, the engine's own booking is kept. Otherwise the echo
        // replaces the in-flight list.
        if (!commandCurrent_) {
            std::string echoed = Line.substr(2, end - 2);
            if (echoed != inFlight_) inFlight_ = std::move(echoed);
        }
        return;
    }
    resultLine_ = Line;
    const VOrvDECTModemResult code = ClassifyResult(Line);
    currentResult_ = code;
    // lastResult_ and lastResultTime_ set the pause that InResultPause later checks.
    lastResult_ = code;
    lastResultTime_ = TheTime;

    // Every pass below either ends or shortens the in-flight list; the bound
    // only guards against a handler that claims without cutting.
    std::size_t passes = inFlight_.size() + 2;
    if (code == VOrvDECTModemResult::Intermediate) {
        // In verbose mode every response begins with CR LF: the blank line
        // answers no command, so it never ends the current one.
        const bool blank = Line.find_first_not_of("\r\n") == std::string::npos;
        for (;;) {
            bool advance = false, handled = false;
            // With no current command, the next one in flight becomes current before the line is
            // offered.
            if (!commandCurrent_) commandCompleted(TheTime);
            // An information line that belongs to the current command marks it as answered. Later
            // on, an ERROR result then goes to the next command instead.
            if (commandCurrent_ && IsOwnAnswer(currentCommand_, Line)) currentAnswered_ = true;
            for (std::size_t i = 0; i < handlers_.size(); ++i)
                handlers_[i]->ReceiveLine(TheTime, Line, advance, handled);
            // Without advance from a handler, the line stays with the current command. A blank
            // line never advances.
            if (!advance || blank) return;
            commandCurrent_ = false;
            if (InFlightEmpty() || passes-- == 0) return;
            // The current command ends as if answered OK; the line goes to the
            // next command's owner.
            currentResult_ = VOrvDECTModemResult::OK;
            OfferLine(TheTime, std::string(), nullptr);
            commandCompleted(TheTime);
            currentResult_ = VOrvDECTModemResult::Intermediate;
        }
    }
    if (code == VOrvDECTModemResult::OK) {
        // The count stops at kCounterCap. Three OKs, or one OK after any error, bring the line
        // limit back up to MaxCommandLength.
        okCount_ = std::min(okCount_ + 1, kCounterCap);
        if (okCount_ >= 3 || errorCount_ > 0) options_->CurrentLineLimit = options_->MaxCommandLength;
        // One OK completes every command of the line, each offered to its
        // owner in turn.
        do {
            // Each command in flight is made current in turn and offered an empty line; passes
            // bounds the loop.
            if (!commandCurrent_) commandCompleted(TheTime);
            OfferLine(TheTime, std::string(), nullptr);
            commandCurrent_ = false;
        } while (!InFlightEmpty() && passes-- > 0);
        // After an OK nothing stays in flight, even if the bound ended the loop early.
        inFlight_.clear();
        return;
    }
    // Errors count only up to the cap. An error after any OK also brings the limit back up to
    // MaxCommandLength.
    if (code == VOrvDECTModemResult::Error && errorCount_ < kCounterCap) {
        ++errorCount_;
        if (okCount_ > 0) options_->CurrentLineLimit = options_->MaxCommandLength;
    }
    if (commandCurrent_ && currentAnswered_ && !InFlightEmpty()) {
        // The modem stops a line at the command that fails; one that has
        // given its information text went well, so the result belongs to the
        // first command of the line still unanswered.
        commandCurrent_ = false;
        currentResult_ = VOrvDECTModemResult::OK;
        OfferLine(TheTime, std::string(), nullptr);
        currentResult_ = code;
        commandCompleted(TheTime);
    } else if (!commandCurrent_) {
        // With no current command, the result completes the first command in flight.
        commandCompleted(TheTime);
    }
    commandCurrent_ = false;
    if (InFlightEmpty()) {
        inFlight_.clear();
        bool handled = false;
        OfferLine(TheTime, std::string(), &handled);
        // If a handler handled the ERROR, lastResult_ becomes OK, so the pause uses AfterResponse
        // instead of AfterError.
        if (code == VOrvDECTModemResult::Error && handled) lastResult_ = VOrvDECTModemResult::OK;
        return;
    }
    // The result ended the line early (as a rule an ERROR to a combined
    // line): the modem skipped the rest. Unless an owner handles it, every
    // command goes alone until the modem has shown it copes again.
    okCount_ = 0;
    errorCount_ = 0;
    inFlight_.clear();
    currentResult_ = VOrvDECTModemResult::Dropped;
    // lastResult_ is OK, so the pause that follows uses AfterResponse. currentResult_, however,
    // tells the owners the line was Dropped.
    lastResult_ = VOrvDECTModemResult::OK;
    bool handled = false;
    OfferLine(TheTime, Line, &handled);
    // A limit of 0 makes AddCommand take one command per line.
    if (!handled) options_->CurrentLineLimit = 0;
}

void VOrvDECTModem::SendLine(std::uint32_t TheTime, const std::string& Line) {
    // The base estimate is 2 per character; "ATE0\r" gives 10.
    std::uint32_t estimate = 2u * static_cast<std::uint32_t>(Line.size());
    if (BeginsWithAT(Line) && Line.size() >= 3 && Line.back() == '\r') {
        const std::string commands = Line.substr(2, Line.size() - 3);
        EstimateReplyTime(estimate, commands);
        // Unsigned arithmetic: an estimate below AfterCommand wraps to the
        // upper half and doubles the wait instead.
        const std::uint32_t afterCommand = timeouts_->StoredAfterCommand();
        const std::uint32_t extra = estimate - afterCommand;
        // Example: with an estimate of 1200 and AfterCommand at 300, the extra is 900.
        timeouts_->SetReplyExtra(extra >= 0x80000000u ? afterCommand : extra);
        if (!commands.empty()) {
            // A new line's commands join the ones still in flight, with ";" between them.
            if (!inFlight_.empty()) inFlight_ += ';';
            inFlight_ += commands;
        }
        // If no command is current, the first of the new commands becomes current at once.
        if (!commandCurrent_) commandCompleted(TheTime);
        return;
    }
    // Raw text ends a current command once nothing is left in flight. Handlers then see the text
    // through SentRaw.
    if (commandCurrent_ && InFlightEmpty()) commandCurrent_ = false;
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->SentRaw(TheTime, Line);
}

void VOrvDECTModem::commandCompleted(std::uint32_t TheTime) {
    // Each handler gets its own copy of the list. The last handler that changes its copy decides
    // what stays in flight.
    std::string list = inFlight_;
    CutCommandSeparators(list);
    if (list.empty()) {
        inFlight_.clear();
        return;
    }
    std::string result = list;
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        std::string offered = list;
        handlers_[i]->CommandDone(TheTime, offered);
        if (offered != list) result = std::move(offered);
    }
    CutCommandSeparators(result);
    // If no handler changed the list, its first command has no owner: it is cut and no command
    // becomes current.
    if (!result.empty() && result == list) {
        CutFirstCommand(result);
        commandCurrent_ = false;
    } else {
        commandCurrent_ = true;
        // Otherwise the first command of the original list becomes current. currentCommand_ keeps
        // the part of the list that CutFirstCommand removed.
        currentCommand_ = list;
        CutFirstCommand(list);
        currentCommand_.resize(currentCommand_.size() - list.size());
        currentAnswered_ = false;
    }
    inFlight_ = std::move(result);
}

void VOrvDECTModem::PollData(std::uint32_t TheTime) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->PollData(TheTime);
}

void VOrvDECTModem::DataReceived(std::uint32_t TheTime, std::string_view Data) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->DataReceived(TheTime, Data);
}

void VOrvDECTModem::DataSent(std::uint32_t TheTime, std::string_view Data) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) handlers_[i]->DataSent(TheTime, Data);
}

// An empty hook; Loaded calls it with the stored version before that version is overwritten.
void VOrvDECTModem::UpgradeFromVersion(int, int) {}

bool VOrvDECTModem::InResultPause(std::uint32_t TheTime) const {
    std::uint32_t wait = 0;
    // Example: AfterError 1000 and an ERROR at tick 5000 keep the engine busy until TicksElapsed
    // reports 1000 ticks. A WAIT result, or any other value not listed, gives no pause.
    switch (lastResult_) {
    case VOrvDECTModemResult::Dropped:
    case VOrvDECTModemResult::Intermediate:
    case VOrvDECTModemResult::OK:
        wait = timeouts_->AfterResponse;
        break;
    case VOrvDECTModemResult::Error:
        wait = timeouts_->AfterError;
        break;
    default:
        return false;
    }
    return !TicksElapsed(lastResultTime_, wait, TheTime);
}

bool VOrvDECTModem::IsEngineBusy(std::uint32_t TheTime, const VOrvDECTModemPerif* Asking) {
    if (InResultPause(TheTime)) return true;
    // scanning_ is set while the handlers are asked. The destructor clears it on every return
    // path, including an exception.
    struct Scan {
        bool& flag;
        explicit Scan(bool& f) : flag(f) { flag = true; }
        ~Scan() { flag = false; }
    } scan(scanning_);
    for (std::size_t i = 0; i < handlers_.size(); ++i)
        if (handlers_[i].get() != Asking && handlers_[i]->IsBusy()) return true;
    return false;
}

}  // namespace qv
