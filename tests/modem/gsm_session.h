// The GSM modem component on the fake-clock rig with the simulator's GSM
// modem behind it, started as the device controller starts it: Active, then
// Restart. The modem's command lines and the component's events are kept.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modem/gsm_modem.h"
#include "tests/modem/modem_rig.h"
#include "tests/sim/sim_gsm_modem.h"

namespace qv::test {

// What a handler adds for the command list `list` and what it leaves of it.
struct EstimateCase {
    std::string list;
    std::uint32_t ms;
    std::string left;
};
inline void ExpectEstimates(VOrvDECTModemPerif& handler, const std::vector<EstimateCase>& cases) {
    for (const auto& e : cases) {
        std::uint32_t ms = 0;
        std::string list = e.list;
        handler.EstimateReplyTime(ms, list);
        EXPECT_EQ(ms, e.ms) << e.list;
        EXPECT_EQ(list, e.left) << e.list;
    }
}

class GsmSession {
public:
    explicit GsmSession(sim::GsmModemOptions options = {},
                        const std::function<void(VOrvModem&)>& setUp = nullptr)
        : sim(rig.Attach(std::make_unique<sim::GsmModemPersona>(std::move(options)))), modem(*rig.modem) {
        modem.ChangedIdentity = [this](const void*) { ++identityEvents; };
        modem.ChangedCPIN = [this](const void*, VOrvModemPerifCPINState s) { pinStates.push_back(s); };
        modem.ChangedOperationCFUN = [this](const void*) { ++cfunEvents; };
        modem.ChangedCall = [this](const void*, VOrvModemPerifRecord_Call* call, const std::string& phone,
                                   VOrvModem_CallType, VOrvModem_CallState state, int) {
            callEvents.push_back({state, call->FinishReason(), modem.Calls().Count(), phone, call->FinishText()});
        };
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
    struct Sent {
        double ms;
        std::string command;
    };
    // The commands the modem got that begin with `prefix`, one by one (the
    // commands of a line split at ";" outside quotes), with their times.
    std::vector<Sent> SentCommands(const std::string& prefix) const {
        std::vector<Sent> out;
        for (const auto& e : sim.Log()) {
            if (e.kind != sim::GsmLogEntry::Kind::CommandLine) continue;
            const auto at = e.text.find("AT");
            if (at == std::string::npos) continue;
            std::string command;
            bool quoted = false;
            const std::string body = e.text.substr(at + 2, e.text.size() - at - 3) + ";";
            for (const char c : body) {
                if (c == '"') quoted = !quoted;
                if (c != ';' || quoted) {
                    command += c;
                    continue;
                }
                if (command.compare(0, prefix.size(), prefix) == 0) out.push_back({e.ms, command});
                command.clear();
            }
        }
        return out;
    }
    std::vector<std::string> SentCommandTexts(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : SentCommands(prefix)) out.push_back(c.command);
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

    // A data call to Number, asked to dial.
    VOrvModemPerifRecord_Call& DataCall(const std::string& number) {
        VOrvModemPerifRecord_Call& call = *modem.Calls().Add();
        call.WantedPhone = number;
        call.WantedCallType = vsmctData;
        call.Dial();
        return call;
    }
    // The states the calls were reported in, in order.
    std::vector<int> CallStates() const {
        std::vector<int> states;
        for (const auto& e : callEvents) states.push_back(e.state);
        return states;
    }
    // The traces of the component, in order.
    std::vector<std::string> Traces() const {
        std::vector<std::string> out;
        for (const auto& [kind, text] : rig.errors)
            if (kind == VOrvDECTModemError::Trace) out.push_back(text);
        return out;
    }
    bool Traced(const std::string& text) const {
        const auto traces = Traces();
        return std::find(traces.begin(), traces.end(), text) != traces.end();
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
    struct CallEvent {
        VOrvModem_CallState state;
        VOrvModem_CallFinishReason reason;
        int count;  // the calls in the list as it was reported
        std::string phone;
        std::string finishText;  // the modem's words for a refused dial
    };
    std::vector<CallEvent> callEvents;
};

}  // namespace qv::test
