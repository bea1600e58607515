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

// Every engine names its idle state Idle (a new engine starts in it and
// Reset returns to it).
template <class TState>
class TQVStepEngine : public TQVInternal {
public:
    TQVStepEngine(TQVUniversal* owner, const TQvStateTable<TState>& states) : TQVInternal(owner), states_(states) {}

    void TimerPoll(VOrvGeneralDistributor*, std::uint32_t TheTime) override { Step(TheTime, {}); }
    void DataPoll(VOrvGeneralDistributor*, TDistributorChannel Channel, std::uint32_t TheTime, std::string_view Data,
                  bool& processed) override {
        if (Channel != nullptr || processed) return;
        Step(TheTime, Data);
    }
    TConnState GetConnState() override { return states_.ConnState(state_); }
    void Reset() override { SetState(TState::Idle); }

    TState GetState() const { return state_; }

protected:
    // Stores the state and tells the owner when the connection state that
    // follows from it changes.
    void SetState(TState newState) {
        if (!states_.Lists(newState)) DebugAlert("TQVStepEngine::SetState: a state without a row in the table");
        const TConnState before = GetConnState();
        state_ = newState;
        const TConnState after = GetConnState();
        if (after != before && Owner->OnConnStateChanged) Owner->OnConnStateChanged(Owner, after);
    }
    void Step(std::uint32_t TheTime, std::string_view frame) {
        for (;;) {
            const TState before = state_;
            bool again = false;
            RunState(TheTime, frame, again);
            frame = {};
            if (state_ == before || !again) break;
        }
    }
    // The monitoring, read or write request of the owner is set.
    bool AnyRequest() const { return Owner->AnyRequest(); }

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
    // One pass of the current state's actions; `frame` is empty without one.
    virtual void RunState(std::uint32_t TheTime, std::string_view frame, bool& again) = 0;

private:
    const TQvStateTable<TState>& states_;
    TState state_ = TState::Idle;
};

}  // namespace qv
