// A generation-3 or generation-4 component on the scripted link to its
// simulated device, on the fake clock, with the controller's image of the
// generation-3 rig. The generation-4 line answers the password questions
// (and counts them).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/qv6v3.h"
#include "link/qv7v4.h"
#include "tests/link/script_link.h"
#include "tests/sim/device_core.h"
#include "tests/sim/gen3_rig.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_gen4_device.h"

namespace qv::test {

template <class TComp, class TPersona, class TOptions>
struct Gen34Line : sim::Gen3Controller {
    using Options = TOptions;
    explicit Gen34Line(TOptions options = {}) : device(std::make_unique<TPersona>(std::move(options))) {
        script.Attach(device);
        Attach(comp);
    }
    // Connected; the monitoring request holds the connection without cycles.
    bool Connect() {
        comp.SetWantMonitoring(false);
        comp.StartMonitoring();
        return script.RunUntil([this] { return comp.GetConnState() == TConnState::Connected; }, 10000);
    }
    TPersona& Persona() { return static_cast<TPersona&>(device.persona()); }
    // Reads the first `length` bytes of the memory, the traffic cleared
    // before: whether the read ended finished with the device's bytes.
    bool Read(int length) {
        device.ClearTraffic();
        image.ExpectRead(length);
        comp.SetLengthReading(length);
        comp.ReadEEPROM();
        if (!script.RunUntil([this] { return Ended(reads); }, 60000)) return false;
        if (reads != std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}) return false;
        for (int a = 0; a < length; ++a) {
            if (image.mirror[static_cast<std::size_t>(a)] != device.memory()[static_cast<std::size_t>(a)]) return false;
        }
        return true;
    }

    sim::DeviceCore device;
    ScriptRig<TComp> script;
    TComp& comp = script.comp();
};

using Gen3Line = Gen34Line<TQV6v3, sim::Gen3DevicePersona, sim::Gen3DeviceOptions>;

struct Gen4Line : Gen34Line<TQV7v4, sim::Gen4DevicePersona, sim::Gen4DeviceOptions> {
    explicit Gen4Line(sim::Gen4DeviceOptions options = {}) : Gen34Line(options), password(options.password) {
        comp.OnGetPassword = [this](TQVUniversal*, int method, TQvSecretString& given) {
            ++questions;
            methods.push_back(method);
            if (answerPassword) answerPassword();
            given.assign(password.begin(), password.end());
        };
    }
    TQV7v4State State() { return comp.Engine4().GetState(); }

    std::string password;
    int questions = 0;
    std::vector<int> methods;
    std::function<void()> answerPassword;  // runs before the handler answers
};

}  // namespace qv::test
