/*
 * Steps an engine whose state is a plain byte, from the node's timer poll and from unprocessed
 * frames on the main channel, and tells the owner when the resulting connection state changes.
 */
#include "link/qv_step_engine.h"

namespace qv {

void TQVStepEngine::TimerPoll(VOrvGeneralDistributor*, std::uint32_t TheTime) { Step(TheTime, {}); }

void TQVStepEngine::DataPoll(VOrvGeneralDistributor*, TDistributorChannel Channel, std::uint32_t TheTime,
                             std::string_view Data, bool& processed) {
    if (Channel != nullptr || processed) return;
    Step(TheTime, Data);
}

// Goes through SetState, so the owner hears of a connection state change.
void TQVStepEngine::Reset() { SetState(3); }

void TQVStepEngine::SetState(std::uint8_t newState) {
    const TConnState before = GetConnState();
    state = newState;
    const TConnState after = GetConnState();
    if (after != before && Owner->OnConnStateChanged) Owner->OnConnStateChanged(Owner, after);
}

bool TQVStepEngine::AnyRequest() const { return Owner->AnyRequest(); }

void TQVStepEngine::Step(std::uint32_t TheTime, std::string_view frame) {
    for (;;) {
        const std::uint8_t before = state;
        bool again = false;
        RunState(TheTime, frame, again);
        // Later passes see an empty frame, so each frame is handled once.
        frame = {};
        if (state == before || !again) break;
    }
}

}  // namespace qv
