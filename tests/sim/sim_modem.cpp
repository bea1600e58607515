/*
 * Answers AT command lines for a simulated modem. Each line is echoed when echo is on, then
 * upper-cased without its last character. When it starts with AT, the command is recorded and
 * answered with OK, with the identification lines plus OK, with an echo switch plus OK, or with
 * ERROR.
 */
#include "tests/sim/sim_modem.h"

#include <cctype>

namespace qv::sim {

void ModemPersona::OnLine(SimContext& ctx, std::string_view line) {
    if (options_.echo) ctx.SendUnsolicited(std::string(line));
    std::string text;
    for (char c : line.substr(0, line.size() - 1))
        text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (text.rfind("AT", 0) != 0) return;  // not for the modem
    const std::string command = text.substr(2);
    commands_.push_back(command);
    std::string answer;
    if (command.empty() || command == "Z" || command == "&F") {
        answer = "\r\nOK\r\n";
    } else if (command == "I" || command == "I0") {
        for (const auto& l : options_.identification) answer += "\r\n" + l + "\r\n";
        answer += "\r\nOK\r\n";
    } else if (command == "E0" || command == "E1") {
        // E1 turns echo on and E0 turns it off, from the next line on.
        options_.echo = command == "E1";
        answer = "\r\nOK\r\n";
    } else {
        answer = "\r\nERROR\r\n";
    }
    ctx.Reply(-1, answer);
}

}  // namespace qv::sim
