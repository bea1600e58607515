// The protocol component of generation-4 devices. Built on the
// generation-3 design (qv6v3_shared.h), it differs in four ways: the device
// is logged in to with a password answer to a challenge before anything
// else, and attached after its parameters; block and sum commands carry
// 32-bit addresses and lengths; the engine never waits for status frames
// nor closes single queries (as generation 3 over a modem), keeps the
// connection alive with GetParameters every 10 seconds, and runs one
// monitoring cycle per connection. A cycle alone sends what the user asks
// of an output: an output with a request to send, or whose pulse runs,
// makes another cycle due, so that a switch reaches the device and its
// outcome (the pulse's end too) comes back. Nothing else polls again.
//
// The login is kept from every eye: while it runs, the bytes the engine's
// channel receives and the answer it sends reach the terminal and any trace
// only as '*'. The password is asked for each challenge, held only until
// the answer is computed and then wiped; the challenge and the answer are
// wiped when the login ends. (The device fixes the answer's scheme, the
// challenge XOR the password: whoever sees both frames could recover it.)
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/secret_string.h"
#include "link/qv6v3_shared.h"

namespace qv {

// The method byte and the 21 bytes of a challenge, or of its answer.
using TQvLoginBytes = std::array<std::uint8_t, 22>;
// The answer to a challenge: the method, then each challenge byte XOR the
// password followed by one zero byte, laid over the challenge again and
// again (a challenge byte that meets the zero byte goes unchanged).
void ComputeLoginAnswer(const TQvLoginBytes& challenge, std::string_view password, TQvLoginBytes& answer);

// The password for a login: the handler leaves it empty to decline.
using TQvUniversalGetPassword = std::function<void(TQVUniversal* Sender, int method, TQvSecretString& Password)>;

class TQV7v4;

// The engine's states. 1, 2 and 31 are not used; from 23 on they are the
// states of generation 3 from 15 on, eight higher.
enum class TQV7v4State : std::uint8_t {
    GivenUp = 0,
    Idle = 3,
    AskProtocol = 4,
    AwaitProtocol = 5,
    AskVersion = 6,
    AwaitVersion = 7,
    Identify = 8,
    // The login.
    RequestChallenge = 9,
    AwaitChallenge = 10,
    GetPassword = 11,
    LoginBusy = 12,
    SendAnswer = 13,
    AwaitLoginResult = 14,
    AskParameters = 15,
    AwaitParameters = 16,
    AskAttach = 17,
    AwaitAttach = 18,
    Announce = 19,  // connected, announcing it
    Connected = 20,
    KeepAlive = 21,
    AwaitKeepAlive = 22,
    // Monitoring: the cycle, or first the fetch of the monitoring information.
    MonitorStart = 23,
    MonitorCycle = 24,
    InfoBeginMode = 25,
    InfoBlocks = 26,
    InfoSum = 27,
    InfoDone = 28,
    // Writing.
    WriteGoAhead = 29,
    WriteBeginMode = 30,
    WriteBlocks = 32,
    WriteBufferSum = 33,
    WriteCommit = 34,
    WriteEnd = 35,
    WriteEnded = 36,
    WriteReport = 37,
    // Reading.
    ReadGoAhead = 38,
    ReadBeginMode = 39,
    ReadBlocks = 40,
    ReadSum = 41,
    ReadEnd = 42,
};

// Built once, in the engine's source.
extern template class TQVGen34Internal<TQV7v4State>;

class TQV7v4Internal : public TQVGen34Internal<TQV7v4State> {
public:
    using S = TQV7v4State;
    static constexpr TQvStateTable<S> kStates{{
        {S::GivenUp, TConnState::Resetting},
        {S::Idle, TConnState::Idle},
        {S::AskProtocol, TConnState::Connecting},
        {S::AwaitProtocol, TConnState::Connecting},
        {S::AskVersion, TConnState::Connecting},
        {S::AwaitVersion, TConnState::Connecting},
        {S::Identify, TConnState::Connecting},
        {S::RequestChallenge, TConnState::Connecting},
        {S::AwaitChallenge, TConnState::Connecting},
        {S::GetPassword, TConnState::Connecting},
        {S::LoginBusy, TConnState::Connecting},
        {S::SendAnswer, TConnState::Connecting},
        {S::AwaitLoginResult, TConnState::Connecting},
        {S::AskParameters, TConnState::Connecting},
        {S::AwaitParameters, TConnState::Connecting},
        {S::AskAttach, TConnState::Connecting},
        {S::AwaitAttach, TConnState::Connecting},
        {S::Announce, TConnState::Connecting},
        {S::Connected, TConnState::Connected},
        {S::KeepAlive, TConnState::Busy},
        {S::AwaitKeepAlive, TConnState::Busy},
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

    // Between jobs of a connection: 100 ms on a direct link, 2000 ms over a
    // modem; and the keep-alive's period.
    static constexpr std::uint32_t kConnectGapDirect = 100;
    static constexpr std::uint32_t kConnectGapModem = 2000;
    static constexpr std::uint32_t kKeepAliveInterval = 10000;
    // A login told "busy" this often, or for this long, is given up.
    static constexpr std::int32_t kBusyAnswers = 10;
    static constexpr std::uint32_t kBusyTime = 30000;

    explicit TQV7v4Internal(TQV7v4* owner);
    ~TQV7v4Internal() override;

    // The tail of the login result, kept and not evaluated.
    const TQvBytes& GetRights() const { return Rights; }

private:
    S ExchangeEnd() const override { return S::Connected; }
    // The login's states mask what the channel receives; leaving them wipes
    // the challenge and the answer.
    void StateChanged(S before) override;

    // One state each; `f` is the frame of the step, or empty.
    void Connecting(std::uint32_t t, std::string_view f, bool& again) override;
    void Login(std::uint32_t t, std::string_view f, bool& again);
    void Connected(std::uint32_t t, std::string_view f, bool& again) override;

    std::uint32_t ConnectGap() const { return OverModem() ? kConnectGapModem : kConnectGapDirect; }
    // An output has a request to send, or a pulse whose end is to be seen,
    // and a cycle would poll it.
    bool CycleDue() const override;
    void SendLoginAnswer();
    void WipeLogin() noexcept;

    TQV7v4* const Owner4;
    bool MonitoringDue = false;
    std::int32_t LoginTries = 0;  // challenges still allowed
    std::int32_t BusyAnswers = 0;  // "busy" answers of this connection attempt
    std::uint32_t BusySince = 0;   // ... since the first of them
    TQvLoginBytes Challenge{};
    TQvLoginBytes Answer{};
    TQvBytes Rights;
};

class TQV7v4 : public TQVGen34Component {
public:
    explicit TQV7v4(TQVComponentKey key);

    // Asked for the password of every challenge.
    TQvUniversalGetPassword OnGetPassword;
    // Asks the handler; without one the password stays as it is. The
    // handler may run a message loop: no frame is stepped meanwhile.
    void AskPassword(int method, TQvSecretString& password);

    void RecvPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                  std::string_view Data, bool& processed) override;

    TQV7v4Internal& Engine4() { return static_cast<TQV7v4Internal&>(*Engine); }

protected:
    ~TQV7v4() override;

private:
    bool askingPassword_ = false;
};

}  // namespace qv
