// Brings a port's events to the window thread: the port's wake-up (on any
// thread) posts one queued call to this object, which lets the port handle
// its waiting messages there.
//
// A flood never starves the window: each call handles messages for at most
// about kBudget and then returns to the event loop; what is left posts the
// next call. At most one call is pending at a time.
//
// Lifetime: made and destroyed on the window thread, and destroyed before
// its port. Its destructor clears the port's wake-up, which waits out a
// wake-up running on a port thread; a call still posted is dropped with the
// object. A window that sets handlers on the port clears them before it goes
// (the port still delivers a pending state report), or destroys the port
// first.
#pragma once

#include "link/comm_port.h"

#include <QObject>

#include <atomic>
#include <chrono>

namespace qv {

class TPortEventPump : public QObject {
public:
    static constexpr std::chrono::milliseconds kBudget{10};

    explicit TPortEventPump(TVRQComm32& Port, QObject* Parent = nullptr);
    ~TPortEventPump() override;
    TPortEventPump(const TPortEventPump&) = delete;
    TPortEventPump& operator=(const TPortEventPump&) = delete;

private:
    void Deliver();

    TVRQComm32& port_;
    std::atomic<bool> pending_{false};
};

}  // namespace qv
