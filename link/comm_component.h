// The abstract byte-stream link: hands received bytes to its owner through
// events, accepts bytes to send (optionally addressed to a channel), reports
// its state and is configured through one text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qv {

// The state of a link.
enum class TCommState : std::uint8_t {
    Lost = 0,    // blocked or lost: the last open failed, or the open port failed
    Closed = 1,
    Open = 2,
};

class VOrvCommunicationComponent;

// A channel of a link: an opaque object, nil for the main channel when the
// link treats its main channel as nil.
using TCommChannel = const void*;

using TEventReceiveData = std::function<void(VOrvCommunicationComponent* Sender,
                                             const std::uint8_t* Buffer,
                                             std::uint16_t BufferLength)>;
using TEventChangeState =
    std::function<void(VOrvCommunicationComponent* Sender, TCommState State)>;
using TAdvancedEventReceiveData =
    std::function<void(VOrvCommunicationComponent* Sender, TCommChannel Channel,
                       const std::uint8_t* Buffer, std::uint16_t BufferLength)>;
using TAdvancedEventChangeState = std::function<void(VOrvCommunicationComponent* Sender,
                                                     TCommChannel Channel, TCommState State)>;

class VOrvCommunicationComponent {
public:
    VOrvCommunicationComponent() = default;
    virtual ~VOrvCommunicationComponent() = default;
    VOrvCommunicationComponent(const VOrvCommunicationComponent&) = delete;
    VOrvCommunicationComponent& operator=(const VOrvCommunicationComponent&) = delete;

    // The channel under which the link's own traffic is reported and
    // accepted: nil when true, the component itself when false.
    bool TreatMainChannelAsNil = true;

    // The event properties, read and written through virtual accessors so
    // that a link can act when a handler is set.
    virtual TEventReceiveData GetOnReceiveData() const { return onReceiveData_; }
    virtual void SetOnReceiveData(TEventReceiveData handler) { onReceiveData_ = std::move(handler); }
    virtual TEventChangeState GetOnStateChange() const { return onStateChange_; }
    virtual void SetOnStateChange(TEventChangeState handler) { onStateChange_ = std::move(handler); }
    virtual TAdvancedEventReceiveData GetOnAdvancedReceiveData() const {
        return onAdvancedReceiveData_;
    }
    virtual void SetOnAdvancedReceiveData(TAdvancedEventReceiveData handler) {
        onAdvancedReceiveData_ = std::move(handler);
    }
    virtual TAdvancedEventChangeState GetOnAdvancedStateChange() const {
        return onAdvancedStateChange_;
    }
    virtual void SetOnAdvancedStateChange(TAdvancedEventChangeState handler) {
        onAdvancedStateChange_ = std::move(handler);
    }

    virtual std::string GetConfigAsString() const = 0;
    virtual void SetConfigAsString(const std::string& Text) = 0;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Queues bytes for sending; true when queued.
    virtual bool Send(const void* Buffer, std::uint32_t Length) = 0;
    // Sends through Send when Channel is the link's own channel.
    virtual bool SendToChannel(TCommChannel Channel, const void* Buffer, std::uint32_t Length);
    virtual bool IsOpen() const = 0;
    virtual TCommState GetState() const = 0;
    // Lets the user configure the link; the base has nothing to show.
    virtual bool ConfigDialog(bool OwnedByApplication);

    // The channel under which the link's own traffic runs.
    TCommChannel MainChannel() const { return TreatMainChannelAsNil ? nullptr : this; }

protected:
    void FireReceiveData(const std::uint8_t* Buffer, std::uint16_t Length);

    TEventReceiveData onReceiveData_;
    TEventChangeState onStateChange_;
    TAdvancedEventReceiveData onAdvancedReceiveData_;
    TAdvancedEventChangeState onAdvancedStateChange_;
};

}  // namespace qv
