// The protocol component of generation-2 devices: opens a connection, reads
// the identification and version, and reads or writes the configuration
// memory in blocks of 8 bytes, one request at a time. It resets the device
// at the end of every connection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "link/qv_step_engine.h"
#include "link/qv_universal.h"

namespace qv {

class TQV6v2;

// The engine's states; 7, 8 and 20 are not used.
enum class TQV6v2State : std::uint8_t {
    // The reset that ends every connection.
    ResetStart = 0,
    SendReset = 1,
    AwaitReset = 2,
    Idle = 3,
    // Opening the connection.
    OpenConnection = 4,
    SendHello = 5,
    AwaitHello = 6,
    AskVersion = 9,
    AwaitVersion = 10,
    AskParameters = 11,
    AwaitParameters = 12,
    ReportConnected = 13,
    Connected = 14,
    WriteStart = 15,
    WriteBlocks = 16,
    WriteEnd = 17,
    ReadStart = 18,
    ReadBlocks = 19,
    ReadEnd = 21,
};

class TQV6v2Internal : public TQVStepEngine<TQV6v2State> {
public:
    using S = TQV6v2State;
    static constexpr TQvStateTable<S> kStates{{
        {S::ResetStart, TConnState::Resetting},
        {S::SendReset, TConnState::Resetting},
        {S::AwaitReset, TConnState::Resetting},
        {S::Idle, TConnState::Idle},
        {S::OpenConnection, TConnState::Connecting},
        {S::SendHello, TConnState::Connecting},
        {S::AwaitHello, TConnState::Connecting},
        {S::AskVersion, TConnState::Connecting},
        {S::AwaitVersion, TConnState::Connecting},
        {S::AskParameters, TConnState::Connecting},
        {S::AwaitParameters, TConnState::Connecting},
        {S::ReportConnected, TConnState::Connecting},
        {S::Connected, TConnState::Connected},
        {S::WriteStart, TConnState::Busy},
        {S::WriteBlocks, TConnState::Busy},
        {S::WriteEnd, TConnState::Busy},
        {S::ReadStart, TConnState::Busy},
        {S::ReadBlocks, TConnState::Busy},
        {S::ReadEnd, TConnState::Busy},
    }};

    explicit TQV6v2Internal(TQV6v2* owner);
    ~TQV6v2Internal() override;

    void RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) override;
    void SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) override;

private:
    void RunState(std::uint32_t TheTime, std::string_view frame, bool& again) override;
    void Transfer(std::uint32_t TheTime, std::string_view frame, bool writing);
    void TakeBlockReply(std::uint32_t TheTime, std::string_view frame, bool writing);
    void EndTransfer(bool writing, TScriptState result);
    bool AskBlockAgain(std::uint32_t TheTime);
    void Cut(VOrvGeneralDistributor* node, TDistributorChannel channel, int direction);

    TQV6v2* owner;

    std::string FailureText;       // shown when the engine is next idle
    std::uint8_t BlockState = 0;   // 0 none pending, 1 sent and awaited, 2 timed out
    std::uint32_t BlockStamp = 0;
    std::int32_t BlockStart = 0;
    std::int32_t BlockLength = 0;  // 0 to 8
    std::int32_t BlockRetries = 0;
    // A reply names no address: only a reply to the request of the pending
    // block counts for it. After a time-out the engine sends nothing until
    // the line has been quiet for a whole reply time and drops whatever
    // arrives meanwhile, so that a late reply is never taken for the answer
    // to the next request.
    std::uint8_t BlockCommand = 0;
    bool Settling = false;
    std::uint32_t QuietStamp = 0;
    // The block's write was acknowledged after a time-out: it counts once it
    // has been read back as written.
    bool Verifying = false;
};

class TQV6v2 : public TQVMemoryComponent {
public:
    explicit TQV6v2(TQVComponentKey key);

    // Shows a failure of the component to the user, in a box with the given
    // caption and an OK button; the application supplies it.
    std::function<void(TQV6v2* Sender, const std::string& Caption, const std::string& Text)> OnShowFailure;

    TQV6v2Internal& engine() { return static_cast<TQV6v2Internal&>(*Engine); }

protected:
    ~TQV6v2() override = default;
};

}  // namespace qv
