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
#include <string>
#include <string_view>

#include "link/qv6v3_shared.h"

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

// Built once, in the engine's source.
extern template class TQVGen34Internal<TQV6v3State>;

class TQV6v3Internal : public TQVGen34Internal<TQV6v3State> {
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

    // Records each status frame of the device before the step sees it.
    void DataPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                  std::string_view Data, bool& processed) override;

    const TQvBytes& GetDeviceStatus() const { return DeviceStatus; }

private:
    S ExchangeEnd() const override { return S::CloseExchange; }
    const TQvBytes& StatusParams() const override { return DeviceStatus; }

    // One state each; `f` is the frame of the step, or empty.
    void Connecting(std::uint32_t t, std::string_view f, bool& again) override;
    void Connected(std::uint32_t t, std::string_view f, bool& again) override;

    TQvBytes DeviceStatus;
    double DeviceStatusTime = 0;
};

class TQV6v3 : public TQVGen34Component {
public:
    explicit TQV6v3(TQVComponentKey key);

    TQV6v3Internal& Engine3() { return static_cast<TQV6v3Internal&>(*Engine); }

protected:
    ~TQV6v3() override;
};

}  // namespace qv
