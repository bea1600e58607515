// The step loop that the protocol engines share. An engine is a state
// machine over its own `enum class` of states, whose values are the state
// numbers its documentation and traces use. It is stepped by the node's
// timer poll and by every frame received on the main channel; a step
// repeats while the state changed and its pass asked for another pass, and
// only the first pass sees the frame. A pass without a frame sees an empty
// one (the channel tree never delivers an empty piece).
//
// Requests and replies go one way in every engine: a state sends the
// request and stamps (Ask), the next state waits for the reply, and when it
// has not come within its time-out the engine asks again while attempts are
// left, or gives up (AskAgainOrGiveUp). A time-out always runs from the step
// that sent the request's last byte, never from an earlier one.
//
// TQvStepMachine is that loop and step alone; TQVStepEngine puts it in a
// protocol component.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/diagnostics.h"
#include "core/ticks.h"
#include "link/qv_universal.h"

namespace qv {

// One row of an engine's state table: a state and the connection state the
// controller sees while the engine is in it.
template <class TState>
struct TQvStateRow {
    TState state;
    TConnState conn;
};

// An engine's states with their connection states, one row a state, as the
// engine's documentation lists them. Built when the program is compiled: a
// state listed twice does not build, and the lookup is one index.
template <class TState>
class TQvStateTable {
    static_assert(std::is_same_v<std::underlying_type_t<TState>, std::uint8_t>, "state numbers are bytes");

public:
    template <std::size_t N>
    consteval TQvStateTable(const TQvStateRow<TState> (&rows)[N]) {
        for (const auto& row : rows) {
            const auto n = static_cast<std::size_t>(row.state);
            if (listed_[n]) throw "a state is listed twice";
            listed_[n] = true;
            conn_[n] = row.conn;
        }
    }

    constexpr bool Lists(TState state) const { return listed_[static_cast<std::size_t>(state)]; }
    constexpr TConnState ConnState(TState state) const { return conn_[static_cast<std::size_t>(state)]; }

private:
    std::array<bool, 256> listed_{};
    std::array<TConnState, 256> conn_{};
};

// The step loop and the request and reply step, with nothing of a protocol
// component: what every engine of the program stands on, including those
// that are no TQVUniversal (the modem's AT engine, the PLC client).
template <class TState>
class TQvStepMachine {
public:
    TState GetState() const { return state_; }

protected:
    explicit TQvStepMachine(TState initial) : state_(initial) {}
    virtual ~TQvStepMachine() = default;
    TQvStepMachine(const TQvStepMachine&) = delete;
    TQvStepMachine& operator=(const TQvStepMachine&) = delete;

    void SetState(TState newState) {
        const TState before = state_;
        state_ = newState;
        StateChanged(before);
    }
    // After each SetState, with the state before it.
    virtual void StateChanged(TState /*before*/) {}

    // Runs the current state's actions, again while they change the state
    // and ask for another pass; only the first pass sees the frame.
    void Step(std::uint32_t TheTime, std::string_view frame) {
        for (;;) {
            const TState before = state_;
            bool again = false;
            RunState(TheTime, frame, again);
            frame = {};
            if (state_ == before || !again) break;
        }
    }
    // One pass of the current state's actions; `frame` is empty without one.
    virtual void RunState(std::uint32_t TheTime, std::string_view frame, bool& again) = 0;

    // More than `ms` have passed since Stamp.
    bool Elapsed(std::uint32_t ms, std::uint32_t TheTime) const { return TicksElapsed(Stamp, ms, TheTime); }

    // Sends a request with `send` and waits for its reply in `awaitState`;
    // the reply's time-out runs from this step.
    template <class Send>
    void Ask(std::uint32_t TheTime, TState awaitState, Send&& send) {
        send();
        SetState(awaitState);
        Stamp = TheTime;
    }

    // The reply did not come within its time-out. While `retries` (the
    // attempts after the first) allows, one more is used: `askAgain` sends
    // the request again, or goes back to the state that sends it (AskFrom),
    // and the time-out runs afresh from this step. Otherwise the engine
    // gives up: `giveUp`.
    template <class AskAgainFn, class GiveUpFn>
    void AskAgainOrGiveUp(std::uint32_t TheTime, std::int32_t& retries, AskAgainFn&& askAgain, GiveUpFn&& giveUp) {
        if (--retries < 0) {
            giveUp();
            return;
        }
        askAgain();
        Stamp = TheTime;
    }
    template <class AskAgainFn, class GiveUpFn>
    void AskAgainOrGiveUp(std::uint32_t TheTime, AskAgainFn&& askAgain, GiveUpFn&& giveUp) {
        AskAgainOrGiveUp(TheTime, Retries, std::forward<AskAgainFn>(askAgain), std::forward<GiveUpFn>(giveUp));
    }
    // Asking again from the state that sends the request.
    auto AskFrom(TState askState) {
        return [this, askState] { SetState(askState); };
    }

    // The time the running time-out started from.
    std::uint32_t Stamp = 0;
    // The attempts still allowed after the current one.
    std::int32_t Retries = 0;

private:
    TState state_;
};

// The engine of a protocol component: stepped by the timer poll of the
// component's node and by the frames it receives on the main channel; the
// connection state the controller sees comes from the engine's state table.
// Every engine names its idle state Idle: a new engine starts in it (without
// an event) and Reset returns to it.
template <class TState>
class TQVStepEngine : public TQVInternal, public TQvStepMachine<TState> {
public:
    TQVStepEngine(TQVUniversal* owner, const TQvStateTable<TState>& states)
        : TQVInternal(owner), TQvStepMachine<TState>(TState::Idle), states_(states) {}

    void TimerPoll(VOrvGeneralDistributor*, std::uint32_t TheTime) override { this->Step(TheTime, {}); }
    void DataPoll(VOrvGeneralDistributor*, TDistributorChannel Channel, std::uint32_t TheTime, std::string_view Data,
                  bool& processed) override {
        if (Channel != nullptr || processed) return;
        this->Step(TheTime, Data);
    }
    TConnState GetConnState() override { return states_.ConnState(this->GetState()); }
    void Reset() override { this->SetState(TState::Idle); }

protected:
    // The owner hears when the connection state that follows from the state
    // changes.
    void StateChanged(TState before) override {
        const TState now = this->GetState();
        if (!states_.Lists(now)) DebugAlert("TQVStepEngine::SetState: a state without a row in the table");
        const TConnState after = states_.ConnState(now);
        if (after != states_.ConnState(before) && Owner->OnConnStateChanged) Owner->OnConnStateChanged(Owner, after);
    }
    // The monitoring, read or write request of the owner is set.
    bool AnyRequest() const { return Owner->AnyRequest(); }

private:
    const TQvStateTable<TState>& states_;
};

}  // namespace qv
