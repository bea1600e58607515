// The modem as the device controller drives it: its activity, the bypass that
// lets the device protocol run directly on the port, its data calls, and the
// transfer event through which the link traffic reaches the terminal. The
// program's modem is TGsmModem (app/gsm_modem.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "link/comm_port.h"  // Tristate
#include "modem/call_types.h"

namespace qv {

class VOrvTopDistributor;

enum class TModemActivity : std::uint8_t {
    Off,
    Passive,  // presence test only
    Active,   // every handler works
};

// A data call, as the modem numbers the call types (modem/call_types.h has
// the states and finish reasons of calls).
inline constexpr int kDataCall = vsmctData;

class IModemCall {
public:
    virtual ~IModemCall() = default;
    virtual void SetWantedPhone(const std::string& number) = 0;
    // The number the call was asked to dial; empty for a call not made here.
    virtual std::string WantedPhone() const = 0;
    virtual void SetWantedCallType(int type) = 0;
    virtual void Dial() = 0;
    virtual void Hangup() = 0;
    virtual int State() const = 0;
    virtual int FinishReason() const = 0;
    // The modem's words when it refused the dial; empty otherwise.
    virtual std::string FinishText() const = 0;
};

class IModem {
public:
    virtual ~IModem() = default;

    // Hangs the modem into the port's channel tree (nullptr: out of it).
    virtual void SetDistributor(VOrvTopDistributor* top) = 0;
    virtual TModemActivity GetActivity() const = 0;
    virtual void SetActivity(TModemActivity activity) = 0;
    virtual void Restart() = 0;
    virtual bool IsReadyToGo() const = 0;
    // Why the modem is not ready to go (the first unready handler's hint);
    // empty when it is.
    virtual std::string ReadyHint() const = 0;
    // True while the device protocol runs directly on the port.
    virtual bool GetBypass() const = 0;
    virtual void SetBypass(bool bypass) = 0;
    // Whether the line carries the device's bytes now: with the bypass on,
    // or in the data mode of a call.
    virtual bool CarriesData() const = 0;
    virtual int CallCount() const = 0;
    virtual IModemCall* GetCall(int index) = 0;
    virtual IModemCall* AddCall() = 0;

    // Events.
    std::function<void(IModem* Sender, Tristate present)> Changed_Present;
    std::function<void(IModem* Sender, IModemCall* call, const std::string& number, int callType, int state)>
        ChangedCall;
    std::function<void(IModem* Sender, std::uint32_t time)> OnIdle;
    // Link traffic: kinds 0 and 2 received, 1 and 3 sent; `lineBreak` ends
    // the terminal's line after the data.
    std::function<void(IModem* Sender, std::uint32_t time, int kind, bool lineBreak, std::string_view data)>
        OnComTransferData;
};

}  // namespace qv
