// A generation-4 device in full: protocol "40", an identification with a
// version text, a login (a challenge per request from a seeded generator,
// the answer checked against the password, busy answers, refusals, another
// method), the attach, 32-bit parameters and addresses; the memory areas,
// the write buffer with its commit and the monitoring as the generation-3
// device has them; no status frames. Memory and monitoring commands are
// refused until a login was accepted.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "tests/sim/sim_gen3_device.h"

namespace qv::sim {

struct Gen4DeviceOptions : Gen3DeviceOptions {
    Gen4DeviceOptions() {
        device_id = 0xA2D380;
        version = 0x0203;
        write_segment = 0x0400;
        status_interval_ms = 0;
    }
    std::string version_text = "QVA7 2.03";
    std::string password = "tajne";
    unsigned seed = 1;
    std::uint8_t method = 1;       // the method the challenges ask for
    int busy_answers = 0;          // the first so many answers are told "busy"
    bool refuse = false;           // every answer is refused
    bool answer_challenges = true;
    bool answer_attach = true;
    double challenge_gap_ms = 0;   // above 0: the challenge goes out byte by byte
    Bytes rights = {0x03, 0x00};
};

class Gen4DevicePersona : public Gen3DevicePersona {
public:
    explicit Gen4DevicePersona(Gen4DeviceOptions options = {});

    int Challenges() const { return challenges_; }
    int Answers() const { return answers_; }
    bool LoggedIn() const { return logged_in_; }
    int Attaches() const { return attaches_; }

protected:
    void OnFrame(SimContext& ctx, std::string_view frame) override;

private:
    void Login(SimContext& ctx, std::uint8_t command, const Bytes& p);

    Gen4DeviceOptions login_;
    std::mt19937 random_;
    Bytes challenge_;
    int challenges_ = 0;
    int answers_ = 0;
    int attaches_ = 0;
    bool logged_in_ = false;
};

}  // namespace qv::sim
