// The controller on a real serial port over the simulator's pseudo-terminal,
// with the program's protocol components, ticked every 10 ms as the main
// window ticks it; the windows are fakes, questions go to `TBoxes`.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/device_controller.h"
#include "app/gsm_modem.h"
#include "app/protocol_factory.h"
#include "link/frame.h"
#include "link/qv6v3.h"
#include "tests/app/app_fakes.h"
#include "tests/app/rig_module.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen2.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_link.h"

namespace qv::test {

template <class TBoxes>
class ControllerRigOf {
public:
    explicit ControllerRigOf(std::unique_ptr<sim::Persona> persona, int baud = 0)
        : sim(std::move(persona)), link(sim.SlavePath()) {
        sim.SetBaud(baud);
        sim.Start();
        modem.SetDistributor(&link.root);
        link.root.OnTimerPoll = [this](VOrvGeneralDistributor*, std::uint32_t) {
            if (!controller) return;
            controller->Tick();
            if (afterTick) afterTick();
        };
        link.port.SetOnStateChange([this](VOrvCommunicationComponent*, TCommState state) {
            if (controller) controller->PortStateChanged(state);
        });
    }
    ~ControllerRigOf() {
        link.root.OnTimerPoll = nullptr;
        link.port.SetOnStateChange(nullptr);
        if (controller) controller->UnplugAll();
        controller.reset();
        modem.SetDistributor(nullptr);
    }

    // The rig module, enabled, serving `ids` at any version.
    void AddModule(std::vector<std::uint32_t> ids) {
        std::vector<FakeModule::Listed> listed;
        for (const std::uint32_t id : ids) listed.push_back({id, {0x0105, 0x0201}});
        modules.Register("08__D3__02", [this, listed, ids](IDeviceController& owner, int) {
            auto module = std::make_unique<FakeModule>(owner, listed, [ids](std::uint32_t id, int, int) {
                return std::find(ids.begin(), ids.end(), id) != ids.end() ? kScoreSupported : 0;
            });
            module->buildFn = [this](FakeModule& m, VConfigByteArray& image, VSettingTop& settings) {
                layout.Build(m.GetOwner(), image, settings);
            };
            this->module = module.get();
            return std::unique_ptr<VPluggedMemoryMap>(std::move(module));
        });
        store.Enable("08__D3__02");
    }

    VUniModule& Make() {
        controller = std::make_unique<TQVADCdect>(
            link.port, FakeContext(app, boxes, texts, modem, protocols, modules, store.appInfo, link.root, arguments));
        controller->Start();
        return *controller;
    }

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return link.RunUntil(done, limit);
    }
    void RunFor(std::chrono::milliseconds time) { link.RunFor(time); }
    // Until a transfer's outcome is queued (or, unattended, the exit code
    // given) and the link has ended.
    bool RunTransfer(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return RunUntil(
            [this] {
                return (!app.queued.empty() || !app.exitCodes.empty()) &&
                       controller->GetMetaState() == TMetaState::StateDiscon;
            },
            limit);
    }

    TempDir dir;
    ScratchStore store{dir};
    FakeApp app;
    TBoxes boxes;
    KeyedTexts texts;
    // The program's modem; its questions go to the boxes.
    TGsmModem modem{nullptr, &boxes};
    TProtocolFactory protocols;
    TModuleFactories modules;
    // The command line the controller is made with.
    std::vector<std::string> arguments;
    RigLayout layout;
    FakeModule* module = nullptr;
    std::function<void()> afterTick;
    sim::DeviceSimulator sim;
    sim::SimLink link;
    std::unique_ptr<TQVADCdect> controller;
};

// One frame the program sent: its command and parameters.
struct SentFrame {
    std::uint8_t command;
    std::vector<std::uint8_t> params;
};

inline std::vector<SentFrame> SentFrames(const std::string& bytes) {
    std::vector<SentFrame> frames;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\r', at);
        if (end == std::string::npos) break;
        const std::string_view frame(bytes.data() + at, end + 1 - at);
        if (frame.size() >= 3) frames.push_back({static_cast<std::uint8_t>(frame[0]), DecodeParams(frame)});
        at = end + 1;
    }
    return frames;
}

// What reached the device's memory, in order: (address, bytes) of every
// generation-2 block write, and of every generation-3 commit with the
// buffer it copied.
inline std::vector<std::pair<int, std::vector<std::uint8_t>>> MemoryWrites(int generation, const std::string& sent) {
    std::vector<std::pair<int, std::vector<std::uint8_t>>> writes;
    std::vector<std::uint8_t> buffer(4096, 0);
    for (const SentFrame& f : SentFrames(sent)) {
        const auto& p = f.params;
        if (generation == 2 && f.command == 0x05 && p.size() >= 2) {
            writes.emplace_back(p[0] | p[1] << 8, std::vector<std::uint8_t>(p.begin() + 2, p.end()));
        } else if (generation == 3 && f.command == qvcmd::WriteBlock && p.size() >= 3 && p[0] == 0) {
            const int offset = p[1] | p[2] << 8;
            for (std::size_t i = 3; i < p.size(); ++i) buffer[static_cast<std::size_t>(offset) + i - 3] = p[i];
        } else if (generation == 3 && f.command == qvcmd::CommitBlock && p.size() >= 7) {
            const int address = p[3] | p[4] << 8;
            const int count = p[5] | p[6] << 8;
            writes.emplace_back(address, std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + count));
        }
    }
    return writes;
}

// The address ranges the program read, as [from, to).
inline std::vector<std::pair<int, int>> ReadRanges(int generation, const std::string& sent) {
    std::vector<std::pair<int, int>> ranges;
    for (const SentFrame& f : SentFrames(sent)) {
        const auto& p = f.params;
        if (generation == 2 && f.command == 0x04 && p.size() >= 2) {
            const int a = p[0] | p[1] << 8;
            ranges.emplace_back(a, a + 8);
        } else if (generation == 3 && f.command == qvcmd::ReadBlock && p.size() >= 4 && p[0] == qvareaConfig) {
            const int a = p[1] | p[2] << 8;
            ranges.emplace_back(a, a + p[3]);
        }
    }
    return ranges;
}

inline int ReadEnd(int generation, const std::string& sent) {
    int end = 0;
    for (const auto& [from, to] : ReadRanges(generation, sent)) end = std::max(end, to);
    return end;
}

// A simulated device of generation 2 or 3 with the given identification and
// version; generation 3 reports its status every 50 ms.
inline std::unique_ptr<sim::Persona> SimulatedDevice(int generation, std::uint32_t id, std::uint16_t version) {
    if (generation == 2) {
        sim::Gen2Options options;
        options.device_id = id;
        options.version = version;
        return std::make_unique<sim::Gen2Persona>(options);
    }
    sim::Gen3DeviceOptions options;
    options.device_id = id;
    options.version = version;
    options.status_interval_ms = 50;
    return std::make_unique<sim::Gen3DevicePersona>(options);
}

}  // namespace qv::test
