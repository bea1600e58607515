#include "link/comm_component.h"

namespace qv {

bool VOrvCommunicationComponent::SendToChannel(TCommChannel Channel, const void* Buffer,
                                               std::uint32_t Length) {
    if (Channel != MainChannel()) return false;
    return Send(Buffer, Length);
}

bool VOrvCommunicationComponent::ConfigDialog(bool /*OwnedByApplication*/) { return true; }

void VOrvCommunicationComponent::FireReceiveData(const std::uint8_t* Buffer,
                                                 std::uint16_t Length) {
    // Copies, so that a handler may replace itself while it runs.
    if (auto handler = onReceiveData_) handler(this, Buffer, Length);
    if (auto handler = onAdvancedReceiveData_) handler(this, MainChannel(), Buffer, Length);
}

}  // namespace qv
