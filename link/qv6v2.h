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

// Block transfers. A block's reply is awaited kGen2BlockTimeout ms, and a
// block without reply is asked again at most kGen2BlockRepeats times. A reply
// names no address: after a time-out the engine first makes the line clean.
// It asks GetParameters, whose reply no block request gets, and drops every
// frame until that reply is in; the device answers in order, so every reply
// to an earlier request has come by then or is lost. It waits for that reply
// kGen2ResyncTimeout ms: a block reply may come up to the sum of both late.
inline constexpr std::uint32_t kGen2BlockTimeout = 1000;
inline constexpr std::uint32_t kGen2ResyncTimeout = 4000;
inline constexpr std::uint32_t kGen2BlockRepeats = 3;

// The longest a transfer of `blocks` block requests (one a block of 8 bytes,
// two with the read check) runs from its start to its result, ending right or
// failed with a reason: a clean line first (after a transfer that failed),
// then per block its request and every repetition, each awaited for its
// time-out and followed by a clean line, and one more such request where a
// reply equals the block before it (it may be that reply doubled).
constexpr std::uint32_t Gen2TransferBoundMs(std::uint32_t blocks) {
    return kGen2ResyncTimeout + blocks * (kGen2BlockRepeats + 2) * (kGen2BlockTimeout + kGen2ResyncTimeout);
}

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
    // Asks the pending block again on a clean line; a repetition counts
    // against kGen2BlockRepeats, and the transfer fails past them.
    void AskBlockAgain(std::uint32_t TheTime, bool writing, bool repetition = true);
    void StartResync(std::uint32_t TheTime);
    void EndTransfer(bool writing, TScriptState result);
    void FailTransfer(bool writing, const std::string& key, std::u32string_view text);
    void Cut(VOrvGeneralDistributor* node, TDistributorChannel channel, int direction);

    TQV6v2* owner;

    std::string FailureText;       // shown when the engine is next idle
    std::uint8_t BlockState = 0;   // 0 none pending, 1 sent and awaited, 2 timed out
    std::uint32_t BlockStamp = 0;
    std::int32_t BlockStart = 0;
    std::int32_t BlockLength = 0;  // 0 to 8
    std::int32_t BlockRetries = 0;
    // A reply names no address: only a reply of the kind the pending block's
    // request gets counts for it, and only on a clean line.
    std::uint8_t BlockCommand = 0;
    // A block reply may still be on its way: the line is made clean before
    // the next block request.
    bool LineUnsure = false;
    bool Resyncing = false;
    std::uint32_t ResyncStamp = 0;
    // GetParameters asked to make the line clean whose replies have not come:
    // the line is clean once all have (a reply lost keeps it unsure).
    std::int32_t ResyncsOwed = 0;
    // The block reply taken last, with its block, while no time-out came
    // since: a reply equal to it for another block may be it doubled.
    std::string PreviousReply;
    std::int32_t PreviousStart = -1;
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
