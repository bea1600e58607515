// The protocol component of generation-3 devices: connects (protocol,
// identification, parameters), reads the configuration memory into the
// controller's image, writes the image back through the device's write buffer
// with a sum check and a guarded commit, and runs monitoring cycles.
//
// On a direct link the device sends a status frame on its own from time to
// time; the engine takes it as the go-ahead for each command and closes most
// exchanges so that the device returns to its own work in between. Over a
// modem call it does without status frames and uses longer time-outs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/qv_monitoring.h"
#include "link/qv_step_engine.h"
#include "link/qv_universal.h"

namespace qv {

class TQV6v3;

// The engine's states, numbered by phase; 1, 2 and 23 are not used.
enum class TQV6v3State : std::uint8_t {
    GivenUp = 0,
    Idle = 3,
    AskProtocol = 4,
    AwaitProtocol = 5,
    AskVersion = 6,
    AwaitVersion = 7,
    Identify = 8,
    AskParameters = 9,
    AwaitParameters = 10,
    Announce = 11,  // connected, announcing it
    Connected = 12,
    CloseExchange = 13,
    AwaitClose = 14,
    // Monitoring: a cycle, or first the fetch of the monitoring information.
    MonitorStart = 15,
    MonitorCycle = 16,
    InfoBeginMode = 17,
    InfoBlocks = 18,
    InfoSum = 19,
    InfoDone = 20,
    // Writing.
    WriteGoAhead = 21,
    WriteBeginMode = 22,
    WriteBlocks = 24,
    WriteBufferSum = 25,
    WriteCommit = 26,
    WriteEnd = 27,
    WriteEnded = 28,
    WriteReport = 29,
    // Reading.
    ReadGoAhead = 30,
    ReadBeginMode = 31,
    ReadBlocks = 32,
    ReadSum = 33,
    ReadEnd = 34,
};

class TQV6v3Internal : public TQVStepEngine<TQV6v3State> {
public:
    using S = TQV6v3State;
    static constexpr TQvStateTable<S> kStates{{
        {S::GivenUp, TConnState::Resetting},
        {S::Idle, TConnState::Idle},
        {S::AskProtocol, TConnState::Connecting},
        {S::AwaitProtocol, TConnState::Connecting},
        {S::AskVersion, TConnState::Connecting},
        {S::AwaitVersion, TConnState::Connecting},
        {S::Identify, TConnState::Connecting},
        {S::AskParameters, TConnState::Connecting},
        {S::AwaitParameters, TConnState::Connecting},
        {S::Announce, TConnState::Connecting},
        {S::Connected, TConnState::Connected},
        {S::CloseExchange, TConnState::Busy},
        {S::AwaitClose, TConnState::Busy},
        {S::MonitorStart, TConnState::Busy},
        {S::MonitorCycle, TConnState::Busy},
        {S::InfoBeginMode, TConnState::Busy},
        {S::InfoBlocks, TConnState::Busy},
        {S::InfoSum, TConnState::Busy},
        {S::InfoDone, TConnState::Busy},
        {S::WriteGoAhead, TConnState::Busy},
        {S::WriteBeginMode, TConnState::Busy},
        {S::WriteBlocks, TConnState::Busy},
        {S::WriteBufferSum, TConnState::Busy},
        {S::WriteCommit, TConnState::Busy},
        {S::WriteEnd, TConnState::Busy},
        {S::WriteEnded, TConnState::Busy},
        {S::WriteReport, TConnState::Busy},
        {S::ReadGoAhead, TConnState::Busy},
        {S::ReadBeginMode, TConnState::Busy},
        {S::ReadBlocks, TConnState::Busy},
        {S::ReadSum, TConnState::Busy},
        {S::ReadEnd, TConnState::Busy},
    }};

    explicit TQV6v3Internal(TQV6v3* owner);

    int GetMonitoringRowCount() override { return 5; }
    void GetMonitoringText(int column, int row, std::string& text) override;
    // Records each status frame of the device before the step sees it.
    void DataPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                  std::string_view Data, bool& processed) override;
    void RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) override;
    void SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) override;

    // Forgets the items (and with `all` the information block itself).
    void ClearMonInfo(bool all);
    const TQvBytes& GetDeviceStatus() const { return DeviceStatus; }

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

private:
    static constexpr std::int32_t kReadBlock = 28;  // bytes per read and information block

    void RunState(std::uint32_t TheTime, std::string_view frame, bool& again) override;

    // One state each; `f` is the frame of the step, or empty.
    void Connecting(std::uint32_t t, std::string_view f, bool& again);
    void Connected(std::uint32_t t, std::string_view f, bool& again);
    void Monitoring(std::uint32_t t, std::string_view f, bool& again);
    void Reading(std::uint32_t t, std::string_view f, bool& again);
    void Writing(std::uint32_t t, std::string_view f, bool& again);

    // The write ends: closes the exchange and reports `result` from WriteReport.
    void EndWrite(std::uint32_t t, TScriptState result);
    // The connection attempt ends: the error is recorded, monitoring is no
    // longer asked for.
    void GiveUpConnecting(const std::string& key, int severity);
    // Records an error unless one is pending.
    void GiveUp(const std::string& key, int severity);
    // Reports the pending error; true when the controller took it.
    bool ReportError();

    bool GoAhead(std::string_view f) const;
    bool OverModem() const;
    std::uint32_t ReplyTimeout() const { return OverModem() ? 2500 : 500; }
    std::uint32_t BlockTimeout() const { return OverModem() ? 3000 : 1000; }
    std::uint32_t IdleTimeout() const { return OverModem() ? 7000 : 5000; }
    std::uint32_t CycleTimeout() const { return OverModem() ? 20000 : 5000; }
    std::size_t PollWindow() const { return OverModem() ? 5 : 2; }
    std::size_t TransferWindow() const { return OverModem() ? 4 : 2; }

    void SendEndExchange();
    void SendBeginMode(std::uint8_t mode);
    void SendGetSum(std::uint8_t area, std::int32_t length);
    bool SumMatches(std::string_view frame) const;
    void SumShowing(std::int32_t from, std::int32_t to);
    void SumMirror(std::int32_t from, std::int32_t to);

    // The transfer window: frees the slot a reply answered (by address),
    // times out the late ones, hands out blocks and sends them. True when the
    // phase is complete.
    bool RunWindow(std::uint32_t t, std::uint32_t timeout, bool requestLasts,
                   const std::function<void(TransferSlot&)>& next, const std::function<void(TransferSlot&)>& send);
    bool FreeSlot(std::int32_t address);
    void SendReadBlock(std::uint8_t area, const TransferSlot& s);

    // Monitoring information and values.
    std::string MonInfoSum() const;
    bool UpdateItemValue(std::uint8_t group, std::int32_t index, std::size_t& pos, std::span<const std::uint8_t> data,
                         double time);
    void ConfirmOutputRequest(std::uint8_t group, std::int32_t index);
    TQV6v3_Monitoring* FindItem(std::uint8_t group, std::int32_t index);
    void SchedulePolls(std::uint32_t t);
    void EndCycle(std::uint32_t t);

    TQV6v3* const Owner3;
    std::uint32_t CycleStart = 0;
    bool EndSent = false;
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
    TQvBytes DeviceStatus;
    double DeviceStatusTime = 0;
};

class TQV6v3 : public TQVMemoryComponent {
public:
    explicit TQV6v3(TQVComponentKey key);

    // From the device's parameters.
    std::uint32_t ParameterA = 0;
    std::int32_t WriteSegmentSize = 0;
    // Built from the device's monitoring information; the monitoring window
    // shows them by group.
    TQvMonitoringItems MonitoringItems;
    // Shows an error the controller did not take: text, caption, icon flags.
    std::function<void(const std::string& text, const std::string& caption, unsigned flags)> ShowMessage;

    TQV6v3Internal& Engine3() { return static_cast<TQV6v3Internal&>(*Engine); }

protected:
    ~TQV6v3() override;
};

}  // namespace qv
