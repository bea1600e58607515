// A generation-3 component on a simulated line to a generation-3 device,
// with a small image standing in for the controller (which serves the
// generation-4 rig too).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/qv6v3.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_link.h"

namespace qv::sim {

// The controller's image: a byte counts as read once it was read (twice
// equal with the read check), and a written byte once it was committed.
struct Gen3Image {
    std::array<std::uint8_t, kMemorySize> mirror{}, showing{}, firstRead{};
    std::array<std::uint8_t, kMemorySize> status{};  // 2 still to be read, 1 must be written
    std::array<int, kMemorySize> reads{};
    bool readCheck = false;

    void ExpectRead(int length) {
        for (int a = 0; a < length; ++a) status[a] = 2, reads[a] = 0;
    }
    void ExpectWrite(const Memory& image, int length) {
        showing = image;
        for (int a = 0; a < length; ++a) status[a] = 1;
    }
    void Bind(TQVMemoryComponent& c) {
        c.OnGetMirrorByte = [this](int a) { return In(a) ? mirror[a] : std::uint8_t{0}; };
        c.OnGetShowingByte = [this](int a) { return In(a) ? showing[a] : std::uint8_t{0}; };
        c.OnGetActionMask = [this](int a) { return In(a) ? status[a] : std::uint8_t{10}; };
        c.OnSetMirrorByte = [this](int a, std::uint8_t v, int cmd) {
            if (!In(a)) return;
            if (cmd == 2) {
                mirror[a] = v;
                status[a] &= static_cast<std::uint8_t>(~1);
                return;
            }
            if (reads[a]++ == 0) firstRead[a] = v;
            mirror[a] = v;
            if (!readCheck || (reads[a] >= 2 && firstRead[a] == v)) status[a] &= static_cast<std::uint8_t>(~2);
        };
    }
    static bool In(int a) { return a >= 0 && a < static_cast<int>(kMemorySize); }
};

// What the controller sees of a generation-3 or generation-4 component: the
// image behind its byte callbacks, and the transfer notes and errors it
// reports.
struct Gen3Controller {
    void Attach(TQVMemoryComponent& c) {
        image.Bind(c);
        c.OnScriptNotifyRead = [this](TQVUniversal*, TScriptState s) { reads.push_back(s); };
        c.OnScriptNotifyWrite = [this](TQVUniversal*, TScriptState s) { writes.push_back(s); };
        c.OnError = [this](TQVUniversal*, int& severity, const std::string& key) {
            errors.push_back({severity, key});
            severity = 0;
        };
    }
    static bool Ended(const std::vector<TScriptState>& notes) {
        return !notes.empty() && notes.back() == TScriptState::Idle;
    }

    Gen3Image image;
    std::vector<TScriptState> reads, writes;
    std::vector<std::pair<int, std::string>> errors;
};

// The component on a pseudo-terminal to the simulated device.
class Gen3Rig : public Gen3Controller {
public:
    explicit Gen3Rig(Gen3DeviceOptions options, int baud = 0)
        : sim(std::make_unique<Gen3DevicePersona>(std::move(options))), link(sim.SlavePath()) {
        sim.SetBaud(baud);
        sim.Start();
        comp = MakeComponent<TQV6v3>();
        comp->SetDistributor(&link.root);
        Attach(*comp);
        link.Open();
    }
    // The component goes first; the link then closes the port before the
    // simulator stops.
    ~Gen3Rig() { comp.reset(); }

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return link.RunUntil(done, limit);
    }
    bool Connect(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        comp->StartMonitoring();
        comp->SetWantMonitoring(false);
        return RunUntil([this] { return comp->GetConnState() == TConnState::Connected; }, limit);
    }

    DeviceSimulator sim;
    SimLink link;
    TQVComponentPtr<TQV6v3> comp;
};

}  // namespace qv::sim
