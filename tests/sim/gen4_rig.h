// A generation-4 component on a simulated line to a generation-4 device,
// with the image stand-in of the generation-3 rig and a password handler
// that answers at once with a given password (and counts the questions).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "link/qv7v4.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/gen3_rig.h"
#include "tests/sim/sim_gen4_device.h"
#include "tests/sim/sim_link.h"

namespace qv::sim {

class Gen4Rig : public Gen3Controller {
public:
    explicit Gen4Rig(Gen4DeviceOptions options, int baud = 0)
        : password(options.password),
          sim(std::make_unique<Gen4DevicePersona>(std::move(options))),
          link(sim.SlavePath()) {
        sim.SetBaud(baud);
        sim.Start();
        comp = MakeComponent<TQV7v4>();
        comp->SetDistributor(&link.root);
        Attach(*comp);
        comp->OnGetPassword = [this](TQVUniversal*, int, TQvSecretString& given) {
            ++questions;
            given.assign(password.begin(), password.end());
        };
        link.Open();
    }
    // The component goes first; the link then closes the port before the
    // simulator stops.
    ~Gen4Rig() { comp.reset(); }

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return link.RunUntil(done, limit);
    }
    TQV7v4State State() { return comp->Engine4().GetState(); }
    // Connected with the monitoring request held, without its cycle.
    bool Connect(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        comp->SetWantMonitoring(false);
        comp->StartMonitoring();
        return RunUntil([this] { return comp->GetConnState() == TConnState::Connected; }, limit);
    }
    template <typename F>
    decltype(auto) Device(F&& f) {
        return sim.WithPersona<Gen4DevicePersona>(std::forward<F>(f));
    }

    std::string password;  // what the handler answers
    int questions = 0;
    DeviceSimulator sim;
    SimLink link;
    TQVComponentPtr<TQV7v4> comp;
};

}  // namespace qv::sim
