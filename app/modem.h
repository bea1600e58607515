// The modem as the device controller drives it: its activity, the bypass that
// lets the device protocol run directly on the port, its data calls, and the
// transfer event through which the link traffic reaches the terminal.
//
// TDirectLinkModem stands in until the modem subsystem exists: a direct link
// only. It keeps the bypass and the activity it is given, has no calls and is
// never ready to dial; the traffic of the line goes to its transfer event.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "link/comm_port.h"  // Tristate

namespace qv {

class VOrvGeneralDistributor;
class VOrvDistributor;
class IModem;

enum class TModemActivity : std::uint8_t {
    Off,
    Passive,  // presence test only
    Active,   // every handler works
};

// States and finish reasons of a call, numbered as the modem reports them.
enum TModemCallState : int {
    vsmcsFinished = 0,
    vsmcsFreed = 1,
    vsmcsIdle = 2,
    vsmcsDialing = 3,
    vsmcsAlerting = 4,
    vsmcsActive = 5,
    vsmcsHeld = 6,
    vsmcsIncoming = 7,
    vsmcsWaiting = 8,
    vsmcsBusy = 9,
};
enum TModemCallFinishReason : int {
    vsmcfNone = 0,
    vsmcfHangup = 1,
    vsmcfAbort = 2,
    vsmcfLost = 3,
    vsmcfBUSY = 4,
    vsmcfNOCARRIER = 5,
};
inline constexpr int kDataCall = 2;

// The name of a call state, for the terminal ("Active"); "?" when unknown.
std::string CallStateName(int state);

// Whether a number may be given to the modem to dial: digits and
// "+ * # , p P w W" only, at least one character.
bool IsDialableNumber(std::string_view number);

class IModemCall {
public:
    virtual ~IModemCall() = default;
    virtual void SetWantedPhone(const std::string& number) = 0;
    virtual void SetWantedCallType(int type) = 0;
    virtual void Dial() = 0;
    virtual void Hangup() = 0;
    virtual int State() const = 0;
    virtual int FinishReason() const = 0;
};

class IModem {
public:
    virtual ~IModem() = default;

    virtual TModemActivity GetActivity() const = 0;
    virtual void SetActivity(TModemActivity activity) = 0;
    virtual void Restart() = 0;
    virtual bool IsReadyToGo() const = 0;
    // True while the device protocol runs directly on the port.
    virtual bool GetBypass() const = 0;
    virtual void SetBypass(bool bypass) = 0;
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

class TDirectLinkModem final : public IModem {
public:
    TDirectLinkModem();
    ~TDirectLinkModem() override;

    // Hangs the modem's node under the root of the port's channel tree
    // (nullptr: under none); the node only watches the traffic.
    void SetDistributor(VOrvGeneralDistributor* parent);

    TModemActivity GetActivity() const override { return activity_; }
    void SetActivity(TModemActivity activity) override { activity_ = activity; }
    void Restart() override {}
    bool IsReadyToGo() const override { return false; }
    bool GetBypass() const override { return bypass_; }
    void SetBypass(bool bypass) override { bypass_ = bypass; }
    int CallCount() const override { return 0; }
    IModemCall* GetCall(int) override { return nullptr; }
    IModemCall* AddCall() override { return nullptr; }

private:
    TModemActivity activity_ = TModemActivity::Passive;
    bool bypass_ = true;
    std::unique_ptr<VOrvDistributor> node_;
};

}  // namespace qv
