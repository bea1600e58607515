/*
 * Simulates a generation-4 device on top of the generation-3 one, with 4-byte addresses. OnFrame
 * answers protocol 4, the identification with a version text and 16-byte parameters. It routes the
 * login request, the login answer and the attach to Login, and rejects memory commands until an
 * answer has been accepted. Login draws each 21-byte challenge from a generator seeded with the
 * options, so a seed gives the same challenges every run. The base class receives a copy of the
 * options, and login_ keeps the full set for the login.
 */
#include "tests/sim/sim_gen4_device.h"

#include <algorithm>

namespace qv::sim {

namespace {

// What the device expects for its challenge: the password and one zero
// byte, repeated, laid over the challenge.
Bytes ExpectedAnswer(const Bytes& challenge, const std::string& password) {
    Bytes answer;
    // The password repeats with one zero byte after it: for a 3-character password, challenge
    // bytes 0 to 2 are XORed with it, byte 3 stays as it is, and byte 4 starts the password again.
    const std::size_t period = password.size() + 1;
    for (std::size_t i = 0; i < challenge.size(); ++i) {
        const std::size_t k = i % period;
        answer.push_back(static_cast<std::uint8_t>(challenge[i] ^ (k < password.size() ? password[k] : 0)));
    }
    return answer;
}

constexpr std::uint8_t kLoginRequest = 0x11, kLoginAnswer = 0x12, kAttach = 0x13;
constexpr std::uint8_t kAccepted = 0x00, kBusy = 0x81, kRefused = 0x02;
constexpr std::uint8_t kAuthenticationRequired = 6;

}  // namespace

Gen4DevicePersona::Gen4DevicePersona(Gen4DeviceOptions options)
    : Gen3DevicePersona(options, 4), login_(std::move(options)), random_(login_.seed) {}

void Gen4DevicePersona::OnFrame(SimContext& ctx, std::string_view frame) {
    const auto command = static_cast<std::uint8_t>(frame[0]);
    const auto parsed = DecodeParamsStrict(frame);
    if (!parsed) return;
    const Bytes& p = *parsed;
    requests_.push_back(command);
    switch (command) {
        case 0x07: ReplyWith(ctx, command, {0x04}); return;
        case 0x02: ReplyWith(ctx, command, VersionParams(login_.version_text)); return;
        case 0x03: {
            Bytes r = ParameterParams(4);
            // Pads the 12 bytes of the three 4-byte values with four zero bytes.
            r.resize(16);  // a fourth value, 0
            ReplyWith(ctx, command, r);
            return;
        }
        case 0x0E:
        case 0x0F: ReplyWith(ctx, command); return;
        case kLoginRequest:
        case kLoginAnswer:
        case kAttach: Login(ctx, command, p); return;
        default:
            // Before a login, the commands 0x04, 0x05 and 0x08 to 0x0B get error 6 and stay
            // recorded. Other unknown codes fall through to OnMemoryCommand, which handles none of
            // them, so they are removed.
            if (!logged_in_ && command >= 0x04 && command <= 0x0B && command != 0x06 && command != 0x07) {
                ErrorReply(ctx, command, {kAuthenticationRequired});
                return;
            }
            if (!OnMemoryCommand(ctx, command, p)) requests_.pop_back();
            return;
    }
}

void Gen4DevicePersona::Login(SimContext& ctx, std::uint8_t command, const Bytes& p) {
    switch (command) {
        case kLoginRequest: {  // tag, 0, then 32 zero bytes
            // A request of the wrong size, or one arriving while challenges are turned off, gets
            // no reply and is not counted, though OnFrame has already recorded it.
            if (p.size() != 34 || !login_.answer_challenges) return;
            ++challenges_;
            // Every request ends any login and replaces the challenge; each byte is the low byte
            // of one generator output.
            logged_in_ = false;
            challenge_.clear();
            for (int i = 0; i < 21; ++i) challenge_.push_back(static_cast<std::uint8_t>(random_()));
            Bytes r;
            r.reserve(2 + challenge_.size());
            r.push_back(p[0]);
            r.push_back(login_.method);
            r.insert(r.end(), challenge_.begin(), challenge_.end());
            // The reply is built here as a whole frame, with command byte 0x91, so that it can go
            // out spaced by challenge_gap_ms instead of all at once.
            const std::string reply = MakeCommandFrame(kLoginRequest | 0x80, r);
            if (login_.challenge_gap_ms > 0)
                ctx.ReplySpaced(command, reply, login_.challenge_gap_ms);
            else
                ctx.Reply(command, reply);
            return;
        }
        case kLoginAnswer: {  // tag, method, 21 answer bytes
            // An answer of the wrong length is ignored and not counted.
            if (p.size() != 23) return;
            ++answers_;
            std::uint8_t result = kRefused;
            // Busy comes first: with busy_answers 2, the first two answers are told busy even when
            // correct, and the third is checked.
            if (answers_ <= login_.busy_answers) {
                result = kBusy;
            } else if (!login_.refuse && !challenge_.empty() &&
                       Bytes(p.begin() + 2, p.end()) == ExpectedAnswer(challenge_, login_.password)) {
                result = kAccepted;
                logged_in_ = true;
            }
            // Tag, method, result, and with an accepted answer the rights.
            const Bytes& rights = result == kAccepted ? login_.rights : Bytes();
            // The reply carries the tag, the method and the result, and, after an accepted answer,
            // the rights.
            Bytes r(3 + rights.size());
            r[0] = p[0];
            r[1] = p[1];
            r[2] = result;
            std::copy(rights.begin(), rights.end(), r.begin() + 3);
            ReplyWith(ctx, command, r);
            return;
        }
        default:  // the attach: 0x90, 0x00, 0x02
            // Every attach is counted, and when answered its parameters are echoed unchanged,
            // whatever their length.
            ++attaches_;
            if (login_.answer_attach) ReplyWith(ctx, command, p);
            return;
    }
}

}  // namespace qv::sim
