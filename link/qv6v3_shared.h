// What the engines of generations 3 and 4 share: the generation-4 engine is
// built on the generation-3 design and differs in its connection (a login
// and an attach), its idle state (a keep-alive) and a few details of the
// phases below. Both keep the same phases of a connected device: reading the
// configuration memory in a window of block requests with a closing sum,
// writing it segment by segment through the device's write buffer with a
// buffer sum and a guarded commit, fetching the monitoring information block
// and polling the monitoring items.
//
// Each engine names the states of these phases alike (its own numbers), so
// that the phases are written once, over either state enum. A phase ends in
// the engine's ExchangeEnd: generation 3 closes the exchange with the device
// first, generation 4 has no such step.
//
// A device that falls silent never holds the engine: while the engine waits
// on the device (connecting, failing to connect while a request lasts, in a
// job, closing an exchange, and on a paced link also connected and idle, when
// status frames are due), six idle time-outs without a frame from it make the
// device dead. A running read or write fails, "QVuni_DeviceDead" is reported,
// the engine gives up the connection and every request is withdrawn, so that
// nothing starts again by itself. The silence counts from the device's last
// intact frame, or from the step at which the engine started waiting; nothing
// counts while it is idle without a request, or connected and idle where the
// device owes it nothing, or waiting on the user.
//
// Where the generations differ inside a phase:
// - A generation-3 device on a direct link paces the exchange: each command
//   waits for a status frame, a BeginMode waits for its acknowledgement, and
//   a monitoring cycle ends with EndExchange. Over a modem, and always in
//   generation 4, the engine does without.
// - Addresses and lengths of ReadBlock, WriteBlock and GetSum take two bytes
//   in generation 3 and four in generation 4; CommitBlock keeps two.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "link/qv_monitoring.h"
#include "link/qv_step_engine.h"
#include "link/qv_universal.h"

namespace qv {

// Whether an output request set on a monitoring item now reaches the device.
enum class TQvOutputAccess : std::uint8_t {
    Ready,         // sent with the next scheduling pass (after a running job)
    NotConnected,  // the items are an earlier connection's, or the engine connects anew
    NotMonitored,  // no monitoring is asked for: no pass sends anything
};

// The component of either generation: the device's parameters and
// monitoring items, and the box for an error the controller did not take.
class TQVGen34Component : public TQVMemoryComponent {
public:
    // From the device's parameters.
    std::uint32_t ParameterA = 0;
    std::int32_t WriteSegmentSize = 0;
    // Built from the device's monitoring information; the monitoring window
    // shows them by group.
    TQvMonitoringItems MonitoringItems;
    // Shows an error the controller did not take: text, caption, icon flags.
    std::function<void(const std::string& text, const std::string& caption, unsigned flags)> ShowMessage;

    // A request made on an item while the engine is not connected would be
    // dropped with the items when it connects; without monitoring no cycle
    // would send it.
    TQvOutputAccess OutputAccess() {
        const TConnState s = GetConnState();
        if (s != TConnState::Connected && s != TConnState::Busy) return TQvOutputAccess::NotConnected;
        if (!GetMonitoringRequest() || !GetWantMonitoring()) return TQvOutputAccess::NotMonitored;
        return TQvOutputAccess::Ready;
    }

protected:
    using TQVMemoryComponent::TQVMemoryComponent;
    ~TQVGen34Component() override = default;
};

template <class TState>
class TQVGen34Internal : public TQVStepEngine<TState> {
    using Base = TQVStepEngine<TState>;

public:
    using Base::GetState;

    struct TransferSlot {
        std::uint8_t state = 0;  // 0 free, 1 awaiting its reply, 2 timed out
        std::uint32_t sent = 0;
        std::int32_t address = 0;
        std::int32_t count = 0;
    };
    struct PollSlot {
        std::uint8_t state = 0;  // 0 free, 1 awaiting its reply, 2 to be sent again
        std::uint32_t sent = 0;
        TQvBytes request;  // an output set when not empty
        std::uint8_t group = 255;  // 255: not assigned
        std::uint8_t index = 0;
        std::uint8_t count = 0;
    };

    // `generation` is 3 or 4.
    TQVGen34Internal(TQVGen34Component* owner, const TQvStateTable<TState>& states, int generation);

    void TimerPoll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime) override;
    // Every frame the device sends breaks its silence.
    void DataPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                  std::string_view Data, bool& processed) override;
    int GetMonitoringRowCount() override { return 5; }
    void GetMonitoringText(int column, int row, std::string& text) override;
    void RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) override;
    void SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) override;

    // Forgets the items (and with `all` the information block itself).
    void ClearMonInfo(bool all);

protected:
    using S = TState;
    using Base::AnyRequest;
    using Base::Ask;
    using Base::AskAgainOrGiveUp;
    using Base::AskFrom;
    using Base::Elapsed;
    using Base::Owner;
    using Base::Retries;
    using Base::SendCommand;
    using Base::SendFrame;
    using Base::SendRaw;
    using Base::SetState;
    using Base::Stamp;

    // Bytes per read and information block.
    static constexpr std::int32_t kReadBlock = 28;
    // Idle time-outs of silence after which the device is dead.
    static constexpr std::uint32_t kDeadIdleTimeouts = 6;
    // The Retries value of a connection that has not yet started a job.
    static constexpr std::int32_t kJustConnected = INT32_MAX;

    // The states are numbered by phase: those that both generations keep
    // alike run here, the others in the engine's Connecting (up to the
    // announcement of the connection) and Connected (up to the monitoring).
    void RunState(std::uint32_t TheTime, std::string_view frame, bool& again) final;
    virtual void Connecting(std::uint32_t t, std::string_view f, bool& again) = 0;
    virtual void Connected(std::uint32_t t, std::string_view f, bool& again) = 0;
    // The state a phase ends in.
    virtual TState ExchangeEnd() const = 0;
    // The parameters of the device's last status frame (generation 3), for
    // the monitoring table's rows without an item.
    virtual const TQvBytes& StatusParams() const;
    // Connected and idle, the engine is about to start a cycle that the
    // device will owe its replies: the device's silence goes on counting.
    virtual bool CycleDue() const { return false; }

    // The states both generations keep alike: idle, and the replies to the
    // protocol and version queries.
    void IdleStep(std::uint32_t t);
    void AwaitProtocol(std::uint32_t t, std::string_view f, bool& again);
    void AwaitVersion(std::uint32_t t, std::string_view f);
    // The version reply's identification goes to the controller (which may
    // withdraw the requests); while anything is requested the connection
    // goes on in `next`. True when it does.
    bool IdentifyDevice(std::uint32_t t, TState next);
    // Connected: the controller hears it.
    void Announce(bool& again);
    // The phases of a connected device; `f` is the frame of the step, or empty.
    void Monitoring(std::uint32_t t, std::string_view f, bool& again);
    void Reading(std::uint32_t t, std::string_view f, bool& again);
    void Writing(std::uint32_t t, std::string_view f, bool& again);
    // The jobs a connected engine starts, write before read.
    void StartWrite(std::uint32_t t);
    void StartRead(std::uint32_t t);
    void EndCycle(std::uint32_t t);

    // Records an error unless one is pending.
    void GiveUp(const std::string& key, int severity);
    // The connection attempt ends: the error is recorded, monitoring is no
    // longer asked for.
    void GiveUpConnecting(const std::string& key, int severity);
    // The same, and every request is withdrawn: the device does not answer
    // what a connection needs.
    void GiveUpAndStop(const std::string& key);
    // Reports the pending error; true when the controller took it.
    bool ReportError();
    // The step waited on the user (a question), not on the device: the
    // device's silence counts afresh from the next step.
    void SilenceFromNextStep() { counting_ = false; }
    // The device stayed silent too long: whatever runs ends, and every
    // request with it.
    void DeviceDead();

    bool OverModem() const { return Owner->GetActivity() == qvuniOverModem; }
    // The texts of error replies come in the component's language.
    TTextLookup ReplyTexts() const {
        return [owner = Owner](const std::string& key, const std::string& def) {
            return owner->TranslateText(key, def);
        };
    }
    bool Gen4() const { return generation_ == 4; }
    // Generation 3 on a direct link: the device paces the exchange with its
    // status frames and BeginMode acknowledgements.
    bool Paced() const { return !Gen4() && !OverModem(); }
    // The step may send its command: at once unless the device paces the
    // exchange, then on a status frame.
    bool GoAhead(std::string_view f) const { return !Paced() || IsFrame(f, qvcmd::StatusReply); }
    std::uint32_t ReplyTimeout() const { return OverModem() ? 2500 : 500; }
    std::uint32_t BlockTimeout() const { return OverModem() ? 3000 : 1000; }
    std::uint32_t IdleTimeout() const { return OverModem() ? 7000 : 5000; }
    std::uint32_t CycleTimeout() const { return OverModem() ? 20000 : 5000; }
    std::size_t PollWindow() const { return OverModem() ? 5 : 2; }
    std::size_t TransferWindow() const { return OverModem() ? 4 : 2; }

    void SendEndExchange();
    void SendBeginMode(std::uint8_t mode);

    TQVGen34Component* const Owner34;
    std::uint32_t CycleStart = 0;
    TScriptState WriteResult = TScriptState::Started;
    std::int32_t WriteOffset = 0;
    std::int32_t ReadAddress = 0;
    std::int32_t SegmentBase = 0;
    std::uint32_t SumAccumulator = 0;  // running 16-bit sum of the bytes a sum reply covers
    // The segment's bytes as the buffer sum confirmed them: what the commit
    // puts into the memory, whatever the image holds by then.
    TQvBytes Committing;
    std::int32_t VerifyRetries = 0;
    int ErrorSeverity = 0;
    std::string ErrorKey;
    std::string VersionReply;
    bool MonInfoLoaded = false;
    std::uint16_t MonInfoLength = 0;
    std::int32_t MonInfoFetched = 0;
    TQvBytes MonInfo;
    TQvUniversal_Monitoring* AutoStateItem = nullptr;
    TQvUniversal_Monitoring* AutoSubStateItem = nullptr;
    TQvUniversal_Monitoring* SignalItem = nullptr;
    TQvUniversal_Monitoring* OperatorItem = nullptr;
    std::vector<TransferSlot> TransferSlots;
    std::vector<PollSlot> PollSlots;
    bool EndSent = false;  // a paced cycle's EndExchange is out

private:
    // The device owes the engine nothing in this state.
    bool Quiet() const;

    // Address and length width of the block and sum commands.
    int AddressBytes() const { return Gen4() ? 4 : 2; }
    // The parameters of a block or sum command: area, then `address` and the
    // optional `count` in the generation's width.
    std::vector<std::uint8_t> AreaAddress(std::uint8_t area, std::int32_t address) const;
    void SendGetSum(std::uint8_t area, std::int32_t length);
    // A sum reply long enough to be read; a shorter one counts as none.
    bool IsSumReplyLength(std::string_view f) const;
    bool SumMatches(std::string_view frame, std::string_view sumText) const;
    void SumShowing(std::int32_t from, std::int32_t to);
    void SumMirror(std::int32_t from, std::int32_t to);
    // The address of a ReadBlock reply (parameters 1 on) and where its data
    // start; nothing when the address is beyond the generation's width.
    bool ReadReplyAddress(std::span<const std::uint8_t> p, std::int32_t& address, std::size_t& data) const;

    // The transfer window: frees the slot a reply answered (by address),
    // times out the late ones, hands out blocks and sends them. True when the
    // phase is complete.
    bool RunWindow(std::uint32_t t, std::uint32_t timeout, bool requestLasts,
                   const std::function<void(TransferSlot&)>& next, const std::function<void(TransferSlot&)>& send);
    bool FreeSlot(std::int32_t address);
    void SendReadBlock(std::uint8_t area, const TransferSlot& s);
    void EndWrite(std::uint32_t t, TScriptState result);

    // Monitoring information and values.
    std::string MonInfoSum() const { return MonInfoSumText(MonInfo, MonInfoLength); }
    bool UpdateItemValue(std::uint8_t group, std::int32_t index, std::size_t& pos, std::span<const std::uint8_t> data,
                         double time);
    void ConfirmOutputRequest(std::uint8_t group, std::int32_t index);
    TQV6v3_Monitoring* FindItem(std::uint8_t group, std::int32_t index);
    void MonitorCycle(std::uint32_t t, std::string_view f, bool& again);
    void SchedulePolls(std::uint32_t t);

    const int generation_;
    std::uint32_t heard_ = 0;  // the last frame from the device, or the start of the wait for one
    bool counting_ = false;    // heard_ holds: the engine is waiting on the device
};

}  // namespace qv
