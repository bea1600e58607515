// A simulated device that holds a shipped sample, and the program connected
// to it as a user connects: for the program's tests.
#pragma once

#include <QAbstractButton>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "tests/devices/sample_configurations.h"
#include "tests/program/program_harness.h"
#include "tests/sim/device_core.h"
#include "tests/sim/sim_gen3_device.h"

namespace qv::test {

// The memory of a device that was written the sample: its configuration
// bytes, the rest erased; none when the sample does not load.
inline std::optional<sim::Memory> SampleDeviceMemory(const std::filesystem::path& sample) {
    const std::vector<std::uint8_t> bytes = SampleMemory(sample);
    if (bytes.empty() || bytes.size() > sim::kMemorySize) return std::nullopt;
    sim::Memory memory;
    memory.fill(0xFF);
    std::copy(bytes.begin(), bytes.end(), memory.begin());
    return memory;
}

// A generation-3 device that reports its status every 50 ms.
inline sim::Gen3DeviceOptions SampleDeviceOptions(std::uint32_t id, std::uint16_t version) {
    sim::Gen3DeviceOptions options;
    options.device_id = id;
    options.version = version;
    options.status_interval_ms = 50;
    return options;
}

// Connect, and the connection made.
inline bool ConnectDevice(ProgramHarness& program) {
    program.Find<QAbstractButton>("BtnConnect")->click();
    VUniModule& session = *program.Main().Session();
    return RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateNormal; }, 15000);
}

}  // namespace qv::test
