// Stands in for the device controller towards a protocol component: answers
// its byte questions from a real configuration image and records what the
// component reports.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "link/qv_universal.h"
#include "settings/config_image.h"
#include "tests/settings/fake_services.h"
#include "tests/sim/device_simulator.h"

namespace qv::sim {

class FakeController {
public:
    // With `readCheck` every byte read needs two equal reads.
    explicit FakeController(bool readCheck = false);

    // Handlers on the component's events (and byte callbacks when it has them).
    void Attach(TQVUniversal& component);
    void Attach(TQVMemoryComponent& component);

    // Before a read: nothing known, nothing to write.
    void ClearImage();
    // Device bytes already known (as after a read).
    void SetMirror(const Memory& bytes);
    // The bytes to write; positions outside [from, to) stay without value.
    void SetShowing(const Memory& bytes, int from = 0, int to = static_cast<int>(kMemorySize));
    // The confirmed device bytes; unconfirmed addresses as `missing`.
    Memory ConfirmedMirror(std::uint8_t missing = 0) const;
    int UnconfirmedCount() const;

    test::FakeServices services;
    VConfigByteArray image{services};
    std::vector<TConnState> connStates;
    std::vector<TConnState> connectNotes;
    std::vector<TScriptState> readStates;
    std::vector<TScriptState> writeStates;
    std::uint32_t deviceId = 0;
    std::uint16_t deviceVersion = 0;
    int deviceReports = 0;
    // Byte callbacks for addresses outside the device memory.
    std::vector<int> strayAddresses;
};

}  // namespace qv::sim
