// A simulated device that holds a shipped sample, and the program connected
// to it as a user connects: for the program's tests.
#pragma once

#include <QAbstractButton>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "tests/devices/sample_configurations.h"
#include "tests/program/program_harness.h"
#include "tests/sim/device_core.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen3_device.h"

namespace qv::test {

// A device memory holding `bytes` from its start, the rest erased (bytes
// beyond the memory are left out).
inline sim::Memory ErasedMemoryHolding(const std::vector<std::uint8_t>& bytes) {
    sim::Memory memory;
    memory.fill(0xFF);
    std::copy_n(bytes.begin(), std::min(bytes.size(), memory.size()), memory.begin());
    return memory;
}

// The memory of a device that was written the sample: its configuration
// bytes, the rest erased; none when the sample does not load.
inline std::optional<sim::Memory> SampleDeviceMemory(const std::filesystem::path& sample) {
    const std::vector<std::uint8_t> bytes = SampleMemory(sample);
    if (bytes.empty() || bytes.size() > sim::kMemorySize) return std::nullopt;
    return ErasedMemoryHolding(bytes);
}

// A device on a pseudo-terminal holding `memory`, started.
inline std::unique_ptr<sim::DeviceSimulator> StartedDevice(std::unique_ptr<sim::Persona> persona,
                                                           const sim::Memory& memory) {
    auto device = std::make_unique<sim::DeviceSimulator>(std::move(persona));
    device->SetMemory(memory);
    device->Start();
    return device;
}

// A device on a pseudo-terminal holding a shipped sample (the sample's name
// in the data folder's samples), started.
inline std::unique_ptr<sim::DeviceSimulator> SampleDevice(std::unique_ptr<sim::Persona> persona,
                                                          const char* sample) {
    return StartedDevice(std::move(persona),
                         ErasedMemoryHolding(SampleMemory(ShippedDataDir() / "samples" / sample)));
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
