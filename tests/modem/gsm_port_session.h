// The GSM modem component on a real serial port: the simulator's phone on a
// pseudo-terminal, the port's threads, the tree ticked every 10 ms, and
// short time-outs. SetUp runs before the component is made Active and
// restarted, as the device controller starts it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modem/gsm_modem.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gsm_modem.h"
#include "tests/sim/sim_link.h"

namespace qv::test {

class GsmPortSession {
public:
    explicit GsmPortSession(sim::GsmModemOptions options = {},
                            const std::function<void(VOrvModem&)>& setUp = nullptr)
        : sim(std::make_unique<sim::GsmModemPersona>(std::move(options))) {
        sim.Start();
        link = std::make_unique<sim::SimLink>(sim.SlavePath());
        opened = link->Open();
        modem.Name = "OrvModem";
        modem.SetDistributor(&link->root);
        auto& t = modem.Timeouts();
        t.AfterBoot = 200;
        t.AfterPlus3 = 300;
        t.AfterResponse = 20;
        t.SetAfterCommand(300);
        if (setUp) setUp(modem);
        modem.SetActivity(VOrvDECTModemActivity_Active);
        modem.Restart();
    }
    ~GsmPortSession() { modem.SetDistributor(nullptr); }

    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
        return link->RunUntil(done, limit);
    }
    // The command lines the phone got.
    std::vector<std::string> Lines() {
        return sim.WithPersona<sim::GsmModemPersona>([](sim::GsmModemPersona& m) { return m.CommandLines(); });
    }
    int LinesWith(const std::string& text) {
        int n = 0;
        for (const auto& l : Lines()) n += l.find(text) != std::string::npos;
        return n;
    }

    sim::DeviceSimulator sim;
    std::unique_ptr<sim::SimLink> link;
    bool opened = false;
    VOrvModem modem;
};

}  // namespace qv::test
