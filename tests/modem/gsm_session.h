// The GSM modem component on the fake-clock rig with the simulator's GSM
// modem behind it, started as the device controller starts it: Active, then
// Restart. The modem's command lines and the component's events are kept.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modem/gsm_modem.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/sim_gsm_modem.h"

namespace qv::test {

class GsmSession {
public:
    explicit GsmSession(sim::GsmModemOptions options = {},
                        const std::function<void(VOrvModem&)>& setUp = nullptr)
        : sim(rig.Attach(std::make_unique<sim::GsmModemPersona>(std::move(options)))), modem(*rig.modem) {
        modem.ChangedIdentity = [this](const void*) { ++identityEvents; };
        modem.ChangedCPIN = [this](const void*, VOrvModemPerifCPINState s) { pinStates.push_back(s); };
        modem.ChangedOperationCFUN = [this](const void*) { ++cfunEvents; };
        if (setUp) setUp(modem);
        modem.SetActivity(VOrvDECTModemActivity_Active);
        modem.Restart();
    }

    bool RunUntil(const std::function<bool()>& done, std::uint32_t limitMs = 30000) {
        return rig.RunUntil(done, limitMs);
    }
    void Run(std::uint32_t ms) { rig.Run(ms); }

    // The command lines the modem got, each without "AT" (and what came
    // before it) and its CR.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const auto& line : sim.CommandLines()) {
            const auto at = line.find("AT");
            out.push_back(at == std::string::npos ? line : line.substr(at + 2, line.size() - at - 3));
        }
        return out;
    }
    // How many command lines hold `command`.
    int LinesWith(const std::string& command) const {
        int n = 0;
        for (const auto& c : Commands()) n += c.find(command) != std::string::npos;
        return n;
    }
    // Every piece of reported traffic, joined.
    std::string Shown() const {
        std::string all;
        for (const auto& t : rig.transfers) all += t.data;
        return all;
    }

    template <class T>
    T& Handler() {
        return *modem.FindHandler<T>();
    }

    ModemRig<VOrvModem> rig;
    sim::GsmModemPersona& sim;
    VOrvModem& modem;
    int identityEvents = 0;
    int cfunEvents = 0;
    std::vector<VOrvModemPerifCPINState> pinStates;
};

}  // namespace qv::test
