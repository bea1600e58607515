// Recognises what answers on the line: a device of protocol generation 2, 3
// or 4, or a modem that speaks AT commands, and which kind of modem.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/qv_step_engine.h"
#include "link/qv_universal.h"

namespace qv {

class TQvDetect;

// Modem codes of the detection result: the high byte is 1, the low byte
// tells the kind of modem.
inline constexpr std::int32_t kDetectGsmModem = 0x1C0;
inline constexpr std::int32_t kDetectAgereModem = 0x140;
inline constexpr std::int32_t kDetectOtherModem = 0x180;

// Whether a detection result names a modem.
inline bool IsModemResult(std::int32_t result) { return (result & 0xFF00) == 0x100; }

// The engine's states; 1 and 2 are not used.
enum class TQvDetectState : std::uint8_t {
    GivenUp = 0,
    Idle = 3,
    Start = 4,
    Pause = 5,  // before a new attempt
    OpenAttempt = 6,
    AwaitAnswer = 7,
    DeviceFound = 8,
    AwaitEndExchange = 9,
    Report = 10,
    IdentifyModem = 11,
    Connected = 12,
};

class TQvDetectInternal : public TQVStepEngine<TQvDetectState> {
public:
    using S = TQvDetectState;
    static constexpr TQvStateTable<S> kStates{{
        {S::GivenUp, TConnState::Resetting},
        {S::Idle, TConnState::Idle},
        {S::Start, TConnState::Connecting},
        {S::Pause, TConnState::Connecting},
        {S::OpenAttempt, TConnState::Connecting},
        {S::AwaitAnswer, TConnState::Connecting},
        {S::DeviceFound, TConnState::Connecting},
        {S::AwaitEndExchange, TConnState::Connecting},
        {S::Report, TConnState::Connecting},
        {S::IdentifyModem, TConnState::Connecting},
        {S::Connected, TConnState::Connected},
    }};

    explicit TQvDetectInternal(TQvDetect* owner);

    void RecvDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) override;
    void SendDecode(VOrvGeneralDistributor* Sender, TDistributorChannel Channel) override;

private:
    void RunState(std::uint32_t TheTime, std::string_view frame, bool& again) override;
    void AwaitAnswer(std::uint32_t TheTime, std::string_view frame, bool& again);
    void IdentifyModem(std::uint32_t TheTime, std::string_view frame);
    std::uint32_t ReplyTimeout() const;

    TQvDetect* owner;
    // Retries (the base's) counts the probe attempts left.
    std::int32_t IdentRetries = 0;  // identification requests left
    std::int32_t ModemKind = 0;     // gathered from the identification lines
    std::int32_t ProbeStep = 0;     // timed probes sent in this attempt
};

class TQvDetect : public TQVUniversal {
public:
    explicit TQvDetect(TQVComponentKey key);

    // 0 while a detection runs; then the generation the device reported, 2
    // for a generation-2 device known by its parameters, or a modem code.
    std::int32_t GetDetectResult() const { return detectResult_; }
    void SetDetectResult(std::int32_t result) { detectResult_ = result; }

    TQvDetectInternal& engine() { return static_cast<TQvDetectInternal&>(*Engine); }

protected:
    ~TQvDetect() override = default;

private:
    std::int32_t detectResult_ = 0;
};

}  // namespace qv
