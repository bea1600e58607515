// The far end of a serial line for the targets that drive a protocol
// component: what the component sends is dropped, what the input says
// arrives as the port would deliver it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/comm_component.h"

namespace qv::fuzz {

class TLine : public VOrvCommunicationComponent {
public:
    std::string GetConfigAsString() const override { return {}; }
    void SetConfigAsString(const std::string&) override {}
    bool Open() override { return true; }
    void Close() override {}
    bool Send(const void*, std::uint32_t) override { return true; }
    bool IsOpen() const override { return true; }
    TCommState GetState() const override { return TCommState::Open; }
    void Deliver(std::string_view bytes) {
        if (bytes.empty() || !onAdvancedReceiveData_) return;
        onAdvancedReceiveData_(this, nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                               static_cast<std::uint16_t>(bytes.size()));
    }
};

}  // namespace qv::fuzz
