// The AT command engine: talks to a modem through command lines ("AT",
// commands, CR) answered by response lines and one final result code.
//
// The engine does no AT work of its own. Its periphery handlers
// (modem/modem_perif.h; its own two come first: the presence test,
// modem/presence.h, and the data-mode handler, modem/data_mode.h, which the
// mode switchers of modem/mode_switchers.h serve) queue commands on each
// active poll; the engine packs
// them into one line below a length limit, keeps the commands in flight,
// makes the head of that list current for its owner, offers every answer
// line to the handlers and completes the commands on their final result.
// It estimates how long the modem may take, offers the handlers a common
// busy test, reports holds, the idle event, readiness with its hint, errors
// and traces, and every byte of the modem's traffic for the terminal, with
// PIN codes masked.
//
// It hangs a branch of its own into the channel tree: one node under the
// root ("DistrAny", sees all traffic and feeds the mode switchers), and
// below it one sub-node for each kind of traffic: command lines
// ("DistrLines") and the data of a call ("DistrData"); the DataMode value is
// the index of the one active sub-node.
//
// Everything runs on the owner's thread, stepped by the tree's timer and by
// arriving data; nothing waits. A command line is sent, cut by the tree and
// booked (SendLine, the handlers' CommandDone) inside the call that sends it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/distributor.h"
#include "modem/modem_perif.h"
#include "modem/modem_records.h"
#include "modem/pin_mask.h"

namespace qv {

class IMessageBox;
class ITextSource;
class VOrvCommunicationComponent;

enum VOrvDECTModemActivity : std::uint8_t {
    VOrvDECTModemActivity_Off,      // the engine sees nothing the modem sends
    VOrvDECTModemActivity_Passive,  // handlers watch but send nothing of their own
    VOrvDECTModemActivity_Active,   // handlers poll
};

// The result code of a received line.
enum class VOrvDECTModemResult : std::int32_t {
    Dropped = -2,       // a final result other than OK ended a line early: the rest was dropped
    Intermediate = -1,  // no final result
    OK = 0,
    Connect = 1,     // "CONNECT..." (GSM component)
    Ring = 2,        // (GSM component)
    NoCarrier = 3,   // (GSM component)
    Error = 4,       // "ERROR"; GSM component: "+CME ERROR: ", "+CMS ERROR: "
    NoDialtone = 6,  // (GSM component)
    Busy = 7,        // "BUSY", "DELAYED", "+CME ERROR: SIM BUSY" (GSM component)
    NoAnswer = 8,    // (GSM component)
    Wait = 9,
};

// Kinds of OnError.
enum class VOrvDECTModemError : std::uint8_t {
    DataModeFailed = 0,  // repeated tries to reach data mode failed (empty text)
    ModemLost = 2,       // the modem stopped answering (empty text)
    Trace = 3,           // a trace text
};

// The terminal's line types of the reported traffic.
enum VOrvTerminal_LineType : int {
    votltReceivedText = 0,
    votltSentText = 1,
    votltReceivedData = 2,
    votltSentData = 3,
};

// Events. The sender is the engine or the handler that fires.
using TNotifyTristateEvent = std::function<void(const void* Sender, Tristate Value)>;
using TNotifyIntegerEvent = std::function<void(const void* Sender, std::int32_t Value)>;
using TNotifyStringEvent = std::function<void(const void* Sender, const std::string& Value)>;
using TNotifyDWORDEvent = std::function<void(const void* Sender, std::uint32_t Value)>;
class VOrvDECTModem;
// Cuts data-mode traffic: sets the wanted length of Sender itself.
using VOrvDECTModemDecodeProc = std::function<void(VOrvDECTModem* Modem, VOrvGeneralDistributor* Sender,
                                                   TDistributorChannel Channel, std::uint32_t TheTime)>;
// A piece of traffic for the terminal; LineBreak ends the terminal's line.
using VOrvTerminalProc = std::function<void(const void* Sender, std::uint32_t Time, std::string_view Data,
                                            bool LineBreak, VOrvTerminal_LineType DataType)>;
using VOrvDECTModemErrorEvent =
    std::function<void(VOrvDECTModem* Sender, VOrvDECTModemError ecode, const std::string& estr)>;

// What DoCreateClass answers.
class VOrvDECTModemPart {
public:
    virtual ~VOrvDECTModemPart() = default;
};

// Times in milliseconds.
class VOrvDECTModemTimeouts : public VOrvDECTModemPart {
public:
    std::uint32_t AfterBoot = 2000;     // silence before a "+++" escape counts
    std::uint32_t AfterError = 5000;    // pause after ERROR before the next poll may send
    std::uint32_t AfterPlus3 = 1500;    // wait for the answer to "+++"
    std::uint32_t AfterResponse = 100;  // pause after a final result

    // A command's reply time: the stored value plus the reply-time extra
    // that the engine sets for every command line it sends.
    std::uint32_t GetAfterCommand() const { return afterCommand_ + replyExtra_; }
    // Sets the stored value only.
    void SetAfterCommand(std::uint32_t Value) { afterCommand_ = Value; }
    std::uint32_t StoredAfterCommand() const { return afterCommand_; }
    std::uint32_t GetReplyExtra() const { return replyExtra_; }
    void SetReplyExtra(std::uint32_t Value) { replyExtra_ = Value; }

    // Copies the stored values (not the extra).
    virtual void Assign(const VOrvDECTModemTimeouts& Source);

private:
    std::uint32_t afterCommand_ = 500;
    std::uint32_t replyExtra_ = 0;
};

class VOrvDECTModemOptions : public VOrvDECTModemPart {
public:
    int MaxCommandLength = 50;
    bool AutoRestartOnDisconnect = true;
    // The limit the command builder applies now: 0 until Apply, 0 again
    // while an error fell back to one command a line.
    int CurrentLineLimit = 0;

    virtual void Apply() { CurrentLineLimit = MaxCommandLength; }
    // Copies MaxCommandLength and AutoRestartOnDisconnect.
    virtual void Assign(const VOrvDECTModemOptions& Source);
};

class VOrvDECTModem {
public:
    // Index of the sub-nodes; the DataMode value selects one.
    enum : int { kLinesNode = 0, kDataNode = 1 };

    VOrvDECTModem();
    virtual ~VOrvDECTModem();
    VOrvDECTModem(const VOrvDECTModem&) = delete;
    VOrvDECTModem& operator=(const VOrvDECTModem&) = delete;

    // The component's name; the nodes take it in Loaded.
    std::string Name;

    // ---------------------------------------------------------- properties

    IMessageBox* GetAppInfo() const { return appInfo_; }
    void SetAppInfo(IMessageBox* AppInfo) { appInfo_ = AppInfo; }
    VOrvTopDistributor* GetDistributor() const { return distributor_; }
    // Also hangs the engine's own node under the root (nullptr: under none).
    void SetDistributor(VOrvTopDistributor* Distributor);
    ITextSource* GetLanguage() const { return language_; }
    void SetLanguage(ITextSource* Language) { language_ = Language; }
    std::string LanguageSection = "OrvDECTModem";
    VOrvDECTModemTimeouts& Timeouts() { return *timeouts_; }
    const VOrvDECTModemTimeouts& Timeouts() const { return *timeouts_; }
    void SetTimeouts(const VOrvDECTModemTimeouts& Source) { timeouts_->Assign(Source); }
    VOrvDECTModemOptions& Options() { return *options_; }
    const VOrvDECTModemOptions& Options() const { return *options_; }
    void SetOptions(const VOrvDECTModemOptions& Source) { options_->Assign(Source); }
    // "1.1" once loaded; writing it changes nothing.
    const std::string& GetVersion() const { return version_; }
    void SetVersion(const std::string&) {}
    VOrvDECTModemActivity GetActivity() const { return activity_; }
    void SetActivity(VOrvDECTModemActivity Value);
    VOrvDECTModemPerif_RecordPresent& Present() { return *present_; }
    VOrvDECTModemPerif_RecordDataMode& DataMode() { return *dataMode_; }
    const VOrvDECTModemPerif_RecordDataMode& DataMode() const { return *dataMode_; }

    // -------------------------------------------------------------- events

    TNotifyStringEvent ChangedReadyToGoHint;
    VOrvDECTModemDecodeProc OnComDecodeRecvData;
    VOrvDECTModemDecodeProc OnComDecodeSendData;
    VOrvTerminalProc OnComTransferData;
    VOrvDECTModemErrorEvent OnError;
    TNotifyTristateEvent Changed_Present;
    TNotifyIntegerEvent Changed_DataMode;
    TNotifyDWORDEvent OnIdle;

    // ------------------------------------------------- for the application

    // The handlers start over: presence and data mode unknown, no bypass.
    void Restart();
    // Asks every handler in order; the first not ready gives its hint to
    // ChangedReadyToGoHint (all ready: an empty hint).
    bool IsReadyToGo();
    // The composition sets values between BeginLoad and Loaded.
    void BeginLoad() { loading_ = true; }
    virtual void Loaded();
    bool IsLoading() const { return loading_; }
    // Takes over the components, the language section, the handlers' state
    // and the events of Source; Activity goes Off. A null source throws.
    virtual void Assign(const VOrvDECTModem* Source);
    // A component the engine refers to is going away.
    virtual void Notification(const void* Removed);

    // ----------------------------------------------------- for the handlers

    // Queues a command (without "AT") into the line of this poll; see the
    // .cpp for the rules. First and Last both set: the command goes alone.
    bool AddCommand(std::string_view Command, bool First, bool Last);
    // Sends Text (+ CR) outside the command builder, only when no command is
    // queued in this poll; the line is then closed for this poll.
    void SendRawLine(std::uint32_t TheTime, std::string_view Text);
    void SendRaw(std::uint32_t TheTime, std::string_view Text);
    // Nothing is queued in the line of this poll, and it is open: a command
    // may still go alone.
    bool LineEmpty() const { return !lineClosed_ && first_.empty() && middle_.empty() && last_.empty(); }
    // The first handler of type T, or nullptr.
    template <class T>
    T* FindHandler() const {
        for (const auto& h : handlers_)
            if (auto* t = dynamic_cast<T*>(h.get())) return t;
        return nullptr;
    }
    template <class T>
    bool IsHandlerReady() const {
        const T* h = FindHandler<T>();
        return h && h->IsReady();
    }
    // The current command's answer is complete before its final result.
    void EndCurrentCommand() { commandCurrent_ = false; }
    void AddHold(char Reason);
    void ReleaseHold(char Reason);
    // OnError; trace texts go out with their PIN codes masked.
    void FireError(VOrvDECTModemError Kind, const std::string& Text);
    // The own node's time; before its first tick, the time of construction.
    std::uint32_t NodeTimeNow() const;
    // The link of the top distributor, or nullptr.
    VOrvCommunicationComponent* GetComHandler() const;
    // The text of Key in LanguageSection; Default without a language.
    std::string GetLanguageText(const std::string& Key, const std::string& Default) const;
    // Makes a handler (its constructor takes the engine first) and registers
    // it: its place in every broadcast.
    template <class T, class... Args>
    T& MakeHandler(Args&&... args) {
        auto h = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& ref = *h;
        RegisterHandler(std::move(h));
        return ref;
    }
    VOrvDECTModemPerif& RegisterHandler(std::unique_ptr<VOrvDECTModemPerif> Handler);
    VOrvDECTModemModeSwitcher& RegisterSwitcher(std::unique_ptr<VOrvDECTModemModeSwitcher> Switcher);
    // A sub-node under the own node, its events bound to the Distr* operations.
    VOrvDistributor& CreateSubNode(const std::string& NodeName, TDistributorPollProc TimerHandler);
    // Activates sub-node Index (none when it is negative or past the last).
    void SelectDataNode(int Index);

    // ------------------------------------------------------ state, to read

    VOrvDECTModemResult CurrentResult() const { return currentResult_; }
    VOrvDECTModemResult LastResult() const { return lastResult_; }
    // The last received line that was no echo: while a final result is
    // offered with an empty line, its own text.
    const std::string& ResultLine() const { return resultLine_; }
    std::uint32_t LastResultTime() const { return lastResultTime_; }
    bool IsCommandCurrent() const { return commandCurrent_; }
    const std::string& InFlight() const { return inFlight_; }
    int OkCount() const { return okCount_; }
    int ErrorCount() const { return errorCount_; }
    int HoldCount() const { return holdCount_; }
    const std::string& HoldReasons() const { return holdReasons_; }
    bool IsScanning() const { return scanning_; }
    std::uint32_t LastSentCharTime() const { return lastSentCharTime_; }
    VOrvDistributor& OwnNode() { return *ownNode_; }
    VOrvDistributor* SubNode(int Index) const;
    int SubNodeCount() const { return static_cast<int>(subNodes_.size()); }
    const std::vector<std::unique_ptr<VOrvDECTModemPerif>>& Handlers() const { return handlers_; }
    const std::vector<std::unique_ptr<VOrvDECTModemModeSwitcher>>& Switchers() const { return switchers_; }

    // ------------------------------------------- operations, in slot order

    // Answers a new VOrvDECTModemTimeouts or VOrvDECTModemOptions for those
    // names; a subclass answers its own subclasses of them.
    virtual std::unique_ptr<VOrvDECTModemPart> DoCreateClass(std::string_view ClassName);
    // The sub-nodes' events, dispatched by the node that raised them.
    virtual void DistrRecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime);
    virtual void DistrRecvPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                               std::string_view Data, bool& Processed);
    virtual void DistrRecvTransfer(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                   std::uint32_t TheTime, std::string_view Data, VOrvGeneralDistributor* Lowest,
                                   bool Failed);
    virtual void DistrSendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime);
    virtual void DistrSendPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                               std::string_view Data, bool& Processed);
    virtual void DistrSendTransfer(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                   std::uint32_t TheTime, std::string_view Data, VOrvGeneralDistributor* Lowest,
                                   bool Failed);
    virtual void DataRecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime);
    // Nothing calls it.
    virtual void DataRecvSpare() {}
    virtual void DataRecvPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                              std::string_view Data, bool& Processed);
    virtual void DataRecvTransfer(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                  std::uint32_t TheTime, std::string_view Data, VOrvGeneralDistributor* Lowest,
                                  bool Failed);
    virtual void DataSendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime);
    virtual void DataSendPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                              std::string_view Data, bool& Processed);
    virtual void DataSendTransfer(VOrvGeneralDistributor* Sender, TDistributorChannel Channel,
                                  std::uint32_t TheTime, std::string_view Data, VOrvGeneralDistributor* Lowest,
                                  bool Failed);
    virtual void BroadcastSettingChanged(std::uint32_t TheTime, int Kind);
    // Every handler's Restart, then every AfterRestart.
    virtual void BroadcastRestart(std::uint32_t TheTime);
    // OK and error counters to 0, every switcher's Reset, every ResetComm.
    virtual void BroadcastResetComm(std::uint32_t TheTime);
    virtual void BroadcastPresenceConfirmed(std::uint32_t TheTime);
    virtual void BroadcastPollDataMode(std::uint32_t TheTime);
    // Adds the reply time of every command of the list to Ms.
    virtual void EstimateReplyTime(std::uint32_t& Ms, const std::string& Commands);
    virtual void BroadcastTick(std::uint32_t TheTime);
    virtual void PollPassive(std::uint32_t TheTime);
    // The handlers queue their commands; the line goes out at the end.
    virtual void PollActive(std::uint32_t TheTime);
    // The result code of a whole line with its CR LF.
    virtual VOrvDECTModemResult ClassifyResult(const std::string& Line);
    // A line received (ending with CR LF, as a rule).
    virtual void ReceiveLine(std::uint32_t TheTime, const std::string& Line);
    // A line sent: the bookkeeping of command lines.
    virtual void SendLine(std::uint32_t TheTime, const std::string& Line);
    // Makes the head of the in-flight list current.
    virtual void commandCompleted(std::uint32_t TheTime);
    virtual void PollData(std::uint32_t TheTime);
    virtual void DataReceived(std::uint32_t TheTime, std::string_view Data);
    virtual void DataSent(std::uint32_t TheTime, std::string_view Data);
    // True: the presence test does not take a bare number as an answer.
    virtual bool SkipPresenceConfirm() { return true; }
    virtual void UpgradeFromVersion(int Major, int Minor);
    // The last final result's pause has not passed, or another handler is
    // busy.
    virtual bool IsEngineBusy(std::uint32_t TheTime, const VOrvDECTModemPerif* Asking);
    // Whether the pause after the last final result runs at TheTime: after
    // OK, an intermediate line or a dropped line AfterResponse, after an
    // error AfterError; other results make no pause.
    virtual bool InResultPause(std::uint32_t TheTime) const;

protected:
    // Makes Timeouts and Options through DoCreateClass. The constructor does
    // it with its own answer; a subclass whose DoCreateClass answers its own
    // parts calls it again in its constructor (a constructor cannot reach a
    // subclass's override).
    void CreateParts();
    // What destruction does before anything is freed: events cleared, the
    // branch taken out of the tree, every handler's Detach, BroadcastRestart,
    // then the switchers and handlers freed. A subclass calls it first in its
    // own destructor, while its members still live; a second call does
    // nothing.
    void Shutdown() noexcept;
    // Sends a whole line on the main channel.
    void Transmit(std::uint32_t& TheTime, const std::string& Line);
    // The traffic for the terminal; types 0 and 1 with PIN codes masked.
    void ReportTransfer(std::uint32_t TheTime, std::string_view Data, bool LineBreak, VOrvTerminal_LineType Type);
    // Calls the switcher steps and every handler's Tick once for each tick.
    void TimerStep(std::uint32_t TheTime);
    bool InFlightEmpty() const;

private:
    void OwnTimer(std::uint32_t TheTime);
    void LinesTimer(std::uint32_t TheTime);
    void DataTimer(std::uint32_t TheTime);
    void OfferLine(std::uint32_t TheTime, const std::string& Line, bool* Handled);

    IMessageBox* appInfo_ = nullptr;
    VOrvTopDistributor* distributor_ = nullptr;
    ITextSource* language_ = nullptr;
    std::unique_ptr<VOrvDECTModemTimeouts> timeouts_;
    std::unique_ptr<VOrvDECTModemOptions> options_;
    std::string version_;
    VOrvDECTModemActivity activity_ = VOrvDECTModemActivity_Passive;
    bool loading_ = false;
    bool shutDown_ = false;

    std::vector<std::unique_ptr<VOrvDECTModemPerif>> handlers_;
    std::vector<std::unique_ptr<VOrvDECTModemModeSwitcher>> switchers_;
    std::unique_ptr<VOrvDistributor> ownNode_;
    std::vector<std::unique_ptr<VOrvDistributor>> subNodes_;
    std::unique_ptr<VOrvDECTModemPerif_RecordPresent> present_;
    std::unique_ptr<VOrvDECTModemPerif_RecordDataMode> dataMode_;

    // The command line of this poll, without "AT".
    std::string first_, middle_, last_;
    bool firstIsLetter_ = false;
    bool middleEndsLetter_ = false;
    bool lineClosed_ = false;

    // The last received line was a lone CR.
    bool afterLoneCR_ = false;

    std::string inFlight_;
    bool commandCurrent_ = false;
    // The current command as claimed, and whether its own information text
    // ("+NAME: ...") has come: a final result after that belongs to the next.
    std::string currentCommand_;
    bool currentAnswered_ = false;
    VOrvDECTModemResult currentResult_ = VOrvDECTModemResult::Intermediate;
    VOrvDECTModemResult lastResult_ = VOrvDECTModemResult::Intermediate;
    std::string resultLine_;
    std::uint32_t lastResultTime_ = 0;
    int okCount_ = 0;
    int errorCount_ = 0;
    int holdCount_ = 0;
    std::string holdReasons_;
    std::uint32_t createdAt_ = 0;
    bool haveTick_ = false;
    std::uint32_t lastTick_ = 0;
    bool scanning_ = false;
    std::uint32_t lastSentCharTime_ = 0;
    // The reported traffic of each direction, masked as one stream.
    TPinMask mask_[2];
};

}  // namespace qv
