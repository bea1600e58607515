// The step loop that the protocol engines share: a numbered state, stepped
// by the node's timer poll and by every frame received on the main channel;
// a step repeats while the state changed and its pass asked for another
// pass, and only the first pass sees the frame. A pass without a frame sees
// an empty one (the channel tree never delivers an empty piece).
#pragma once

#include <cstdint>
#include <string_view>

#include "link/qv_universal.h"

namespace qv {

class TQVStepEngine : public TQVInternal {
public:
    using TQVInternal::TQVInternal;

    void TimerPoll(VOrvGeneralDistributor* Sender, std::uint32_t TheTime) override;
    void DataPoll(VOrvGeneralDistributor* Sender, TDistributorChannel Channel, std::uint32_t TheTime,
                  std::string_view Data, bool& processed) override;
    // Every engine is idle in state 3.
    void Reset() override;

    std::uint8_t state = 3;

protected:
    // Stores the state and tells the owner when the connection state that
    // follows from it changes.
    void SetState(std::uint8_t newState);
    void Step(std::uint32_t TheTime, std::string_view frame);
    // The monitoring, read or write request of the owner is set.
    bool AnyRequest() const;
    // One pass of the current state's actions; `frame` is empty without one.
    virtual void RunState(std::uint32_t TheTime, std::string_view frame, bool& again) = 0;
};

}  // namespace qv
