// A modem that speaks AT commands: it echoes what it receives, answers "AT"
// with OK and "ATI" with its identification lines and OK, and ignores lines
// that are no AT command.
#pragma once

#include <string>
#include <vector>

#include "tests/sim/device_simulator.h"

namespace qv::sim {

struct ModemOptions {
    std::vector<std::string> identification;
    bool echo = true;

    static ModemOptions Gsm() { return {{"SIEMENS", "MC35i"}, true}; }
    static ModemOptions Agere() { return {{"AGERE SYSTEMS SV92P"}, true}; }
    static ModemOptions Generic() { return {{"USB MODEM 56K V.92"}, true}; }
};

class ModemPersona : public Persona {
public:
    explicit ModemPersona(ModemOptions options) : options_(std::move(options)) {}
    void OnLine(SimContext& ctx, std::string_view line) override;
    // The AT commands answered, upper-cased, without "AT" and CR.
    const std::vector<std::string>& Commands() const { return commands_; }

private:
    ModemOptions options_;
    std::vector<std::string> commands_;
};

}  // namespace qv::sim
