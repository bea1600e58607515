// The controller on a real port over the simulator's pseudo-terminal, with
// the simulator's GSM modem on the line and a simulated device of generation
// 3 or 4 behind its data calls. The program's modem comes with short
// time-outs unless a test restores the defaults; questions go to the
// scripted boxes, and "/PHONE=123" is on the command line unless a test
// changes the arguments before Make(). The tests' rig asks the scripted
// boxes (tests/app/scripted_boxes.h).
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modem/gsm_modem.h"
#include "tests/app/controller_rig.h"
#include "tests/sim/sim_gen4_device.h"
#include "tests/sim/sim_gsm_modem.h"

namespace qv::test {

constexpr std::uint32_t kModemGen3Id = 0x30D382;
constexpr std::uint32_t kModemGen4Id = 0x40D384;

// The device of a generation behind the modem's calls: generation 3 without
// status frames, generation 4 without a login.
inline sim::GsmModemOptions ModemWithDevice(int generation, sim::GsmModemOptions options = {}) {
    if (generation == 4) {
        options.device = [] {
            sim::Gen4DeviceOptions o;
            o.device_id = kModemGen4Id;
            o.status_interval_ms = 0;
            return std::unique_ptr<sim::Persona>(std::make_unique<sim::Gen4DevicePersona>(o));
        };
    } else if (generation == 3) {
        options.device = [] {
            sim::Gen3DeviceOptions o;
            o.device_id = kModemGen3Id;
            o.status_interval_ms = 0;
            return std::unique_ptr<sim::Persona>(std::make_unique<sim::Gen3DevicePersona>(o));
        };
    } else {
        options.device = [] { return std::unique_ptr<sim::Persona>(std::make_unique<sim::Gen2Persona>()); };
    }
    return options;
}

template <class TBoxes>
class ModemRigOf : public ControllerRigOf<TBoxes> {
public:
    using Base = ControllerRigOf<TBoxes>;
    using Base::app;
    using Base::arguments;
    using Base::controller;
    using Base::link;
    using Base::modem;
    using Base::sim;

    explicit ModemRigOf(int generation, sim::GsmModemOptions options = {})
        : Base(std::make_unique<sim::GsmModemPersona>(ModemWithDevice(generation, std::move(options)))),
          generation(generation) {
        arguments = {"/PHONE=123"};
        this->AddModule({kModemGen3Id, kModemGen4Id});
        // Short, but long enough for the simulator's one-second guard time
        // around "+++".
        VOrvDECTModemTimeouts& t = modem.Component().Timeouts();
        t.AfterBoot = 1100;
        t.AfterError = 500;
        t.AfterPlus3 = 1500;
        t.AfterResponse = 20;
    }

    // Runs f with the modem persona, under the simulator's lock.
    template <typename F>
    decltype(auto) Modem(F&& f) {
        return sim.template WithPersona<sim::GsmModemPersona>(std::forward<F>(f));
    }
    // The device's memory behind the calls (erased before the first call).
    sim::Memory DeviceMemory() {
        return Modem([](sim::GsmModemPersona& m) { return m.Device() ? m.Device()->memory() : sim::Memory{}; });
    }
    // The command lines the modem got, each without its CR.
    std::vector<std::string> CommandLines() {
        std::vector<std::string> lines = Modem([](sim::GsmModemPersona& m) { return m.CommandLines(); });
        for (std::string& line : lines)
            if (!line.empty() && line.back() == '\r') line.pop_back();
        return lines;
    }
    int CountLines(const std::string& text) {
        const auto lines = CommandLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    bool Dialled() {
        for (const std::string& line : CommandLines())
            if (line.find("ATD") != std::string::npos) return true;
        return false;
    }
    std::vector<sim::GsmLogEntry> ModemLog() {
        return Modem([](sim::GsmModemPersona& m) { return m.Log(); });
    }
    bool InCall() {
        return Modem([](sim::GsmModemPersona& m) { return m.InCall(); });
    }
    // The status lines of the terminal (kind 8), in order.
    std::vector<std::string> StatusLines() const { return app.Lines(ITerminalSink::kStatus); }
    bool HasStatus(const std::string& line) const {
        const auto lines = StatusLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The first status line that begins with `head`, or "".
    std::string StatusBeginning(const std::string& head) const {
        for (const std::string& line : StatusLines())
            if (line.rfind(head, 0) == 0) return line;
        return {};
    }

    // Until the call is up and the device connected (StateNormal).
    bool RunToConnected(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return this->RunUntil([this] { return controller->GetMetaState() == TMetaState::StateNormal; }, limit);
    }
    // Until the link has ended and the port is closed.
    bool RunToDiscon(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return this->RunUntil(
            [this] { return controller->GetMetaState() == TMetaState::StateDiscon && !link.port.IsOpen(); }, limit);
    }

    int generation;
};

class ScriptedBoxes;
using ModemRig = ModemRigOf<ScriptedBoxes>;

}  // namespace qv::test
