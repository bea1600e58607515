// The generation-4 engine on a scripted link and a fake clock, with the
// simulated generation-4 device: the login's answer, what the terminal may
// see of a login, the password question, and the keep-alive.
#include "link/qv7v4.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/frame.h"
#include "tests/link/gen34_line.h"
#include "tests/link/script_link.h"

namespace qv {
namespace {

TEST(Gen4Login, TheAnswerLaysThePasswordAndAZeroByteOverTheChallenge) {
    TQvLoginBytes zeros{}, ones{};
    zeros[0] = ones[0] = 1;
    for (std::size_t i = 1; i < ones.size(); ++i) ones[i] = 0xFF;
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    struct Case {
        const char* what;
        std::string password;
        const TQvLoginBytes& challenge;
        std::string answer;  // the 21 bytes after the method
    };
    const Case cases[] = {
        {"shorter: the password and its zero byte again and again", "abc", zeros,
         std::string("abc\0abc\0abc\0abc\0abc\0a", 21)},
        {"a challenge byte that meets the zero byte goes unchanged", "abc", ones,
         std::string("\x9E\x9D\x9C\xFF\x9E\x9D\x9C\xFF\x9E\x9D\x9C\xFF\x9E\x9D\x9C\xFF\x9E\x9D\x9C\xFF\x9E", 21)},
        {"as long as the challenge: the zero byte falls outside", alphabet.substr(0, 21), zeros, alphabet.substr(0, 21)},
        {"longer: only its first 21 bytes count", alphabet, zeros, alphabet.substr(0, 21)},
        {"one byte", "x", zeros, std::string("x\0x\0x\0x\0x\0x\0x\0x\0x\0x\0x", 21)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TQvLoginBytes answer{};
        ComputeLoginAnswer(c.challenge, c.password, answer);
        EXPECT_EQ(answer[0], 1);
        EXPECT_EQ(std::string(answer.begin() + 1, answer.end()), c.answer);
    }
}

// What a frame shows to the terminal: '*' for each byte of the frames with
// the given codes, the others as they are.
std::string Masked(std::string_view bytes, std::initializer_list<std::uint8_t> codes) {
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\r', at), bytes.size() - 1) + 1;
        const std::string_view frame = bytes.substr(at, end - at);
        bool secret = false;
        for (const std::uint8_t code : codes) secret |= static_cast<std::uint8_t>(frame[0]) == code;
        shown += secret ? std::string(frame.size(), '*') : std::string(frame);
        at = end;
    }
    return shown;
}

using test::Gen4Line;

// Every byte of every login reaches the transfer and character-poll
// handlers, but as '*' wherever it belongs to a challenge, an answer or a
// result: the terminal sees the exchange's lengths and timing, never a
// digit that would give the password away.
TEST(Gen4Login, TheTerminalNeverSeesALoginsChallengeAnswerOrResult) {
    struct Case {
        const char* what;
        double challengeGapMs;
        int busy;
    };
    const Case cases[] = {
        {"the challenge whole", 0, 0},
        {"the challenge byte by byte", 10, 0},
        {"busy twice, the same answer sent again", 10, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Gen4DeviceOptions options;
        options.password = "Sezame7";
        options.challenge_gap_ms = c.challengeGapMs;
        options.busy_answers = c.busy;
        Gen4Line line(options);
        std::string received, sent, receivedChars, sentChars;
        auto& top = line.script.top;
        top.OnAdvancedRecvTransfer = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                         std::string_view data, VOrvGeneralDistributor*, bool) { received += data; };
        top.OnAdvancedSendTransfer = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                         std::string_view data, VOrvGeneralDistributor*, bool) { sent += data; };
        top.OnAdvancedRecvCharPoll = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                         std::uint8_t ch) { receivedChars += static_cast<char>(ch); };
        top.OnAdvancedSendCharPoll = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                         std::uint8_t ch) { sentChars += static_cast<char>(ch); };
        ASSERT_TRUE(line.Connect());
        EXPECT_EQ(line.Persona().Answers(), c.busy + 1);

        const std::string fromDevice = line.device.BytesFromDevice(), toDevice = line.device.BytesToDevice();
        EXPECT_EQ(received, Masked(fromDevice, {0x91, 0x92}));
        EXPECT_EQ(sent, Masked(toDevice, {0x12}));
        EXPECT_EQ(receivedChars, received);
        EXPECT_EQ(sentChars, sent);
        // The frames themselves went out and came in whole.
        EXPECT_EQ(test::CountFrames(toDevice, 0x12), c.busy + 1);
        EXPECT_EQ(test::CountFrames(fromDevice, 0x91), 1);
        for (const std::string& shown : {received, sent})
            EXPECT_EQ(shown.find(options.password), std::string::npos);
    }
}

// A device that answers "busy" gets the very same frame again, a second later.
TEST(Gen4Login, ABusyDeviceGetsTheSameAnswerASecondLater) {
    sim::Gen4DeviceOptions options;
    options.busy_answers = 2;
    Gen4Line line(options);
    ASSERT_TRUE(line.Connect());
    std::vector<std::pair<double, std::string>> answers;
    for (const auto& r : line.device.Traffic())
        if (r.direction == sim::Direction::ToDevice && !r.bytes.empty() && static_cast<std::uint8_t>(r.bytes[0]) == 0x12)
            answers.push_back({r.ms, r.bytes});
    ASSERT_EQ(answers.size(), 3u);
    for (std::size_t i = 1; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].second, answers[0].second);
        // A second after the busy reply, which comes a tick after the answer.
        EXPECT_GE(answers[i].first - answers[i - 1].first, 1000);
        EXPECT_LE(answers[i].first - answers[i - 1].first, 1000 + 3 * test::ScriptRig<TQV7v4>::kTickMs);
    }
    EXPECT_EQ(line.questions, 1);
}

// A device that never stops answering "busy" is given up after ten answers
// or thirty seconds, whichever comes first, with a reported error and every
// request withdrawn: a job waiting on it ends.
TEST(Gen4Login, ADeviceThatStaysBusyIsGivenUp) {
    struct Case {
        const char* what;
        bool overModem;
        int replyDelayMs;        // the device's replies to the answers come late
        std::uint32_t clockStart;
        int answers;             // answers the device hears before the end
    };
    const Case cases[] = {
        {"ten answers on a direct link", false, 0, 1000, 10},
        {"the same on a clock that has run for weeks", false, 0, 0xF0000000u, 10},
        // Ten answers take thirty seconds here: both bounds meet.
        {"slow replies over a modem", true, 2400, 1000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Gen4DeviceOptions options;
        options.busy_answers = 1000000;
        Gen4Line line(options);
        line.script.clock.Set(c.clockStart);
        if (c.replyDelayMs > 0)
            line.device.AddFault({sim::Fault::Kind::Delay, 1, 0x12, c.replyDelayMs});
        if (c.overModem) line.comp.SetActivity(qvuniOverModem);
        line.comp.StartMonitoring();
        line.comp.ReadEEPROM();
        const std::uint32_t start = line.script.clock.Ticks();
        ASSERT_TRUE(line.script.RunUntil([&] { return !line.comp.AnyRequest(); }, 120000));
        const std::uint32_t took = line.script.clock.Ticks() - start;
        line.script.Run(10000);
        EXPECT_EQ(line.Persona().Answers(), c.answers);
        EXPECT_LE(took, 40000u);
        ASSERT_EQ(line.errors.size(), 1u);
        EXPECT_EQ(line.errors.back().second, "QVuni_DeviceBusy");
        EXPECT_EQ(line.State(), TQV7v4State::Idle);
        EXPECT_EQ(line.questions, 1);
    }
}

// Declining the password (or having no one to ask) is a refused login: the
// engine gives up without an error, withdraws every request and never asks
// again by itself.
TEST(Gen4Login, ADeclinedPasswordEndsTheAttemptWithoutAskingAgain) {
    for (const bool handler : {true, false}) {
        SCOPED_TRACE(handler ? "the handler declines" : "no handler");
        Gen4Line line;
        line.password.clear();
        if (!handler) line.comp.OnGetPassword = nullptr;
        std::vector<TConnState> states;
        line.comp.OnConnStateChanged = [&](TQVUniversal*, TConnState s) { states.push_back(s); };
        line.comp.StartMonitoring();
        line.comp.ReadEEPROM();
        ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::Idle && !states.empty(); }, 5000));
        line.script.Run(5000);
        EXPECT_EQ(line.questions, handler ? 1 : 0);
        EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x11), 1);
        EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x12), 0);
        EXPECT_TRUE(line.errors.empty());
        EXPECT_FALSE(line.comp.AnyRequest());
        EXPECT_EQ(states.back(), TConnState::Idle);
        EXPECT_NE(std::find(states.begin(), states.end(), TConnState::Resetting), states.end());
    }
}

// The controller holds the jobs from the device's report until it has
// settled whether the device may be served, which may take a person's
// answer. Meanwhile no login request goes out, and the wait is no silence
// of the device. A refused device (its requests withdrawn) gets none and
// nobody is asked for its password; an accepted one logs in.
TEST(Gen4Login, NoLoginUntilTheControllerHasSettledTheDevice) {
    struct Case {
        const char* what;
        std::uint32_t heldMs;
        bool refused;
    };
    const Case cases[] = {
        {"refused at once", 0, true},
        {"refused after a long question", 40000, true},
        {"accepted after a long question", 40000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gen4Line line;
        bool reported = false;
        line.comp.OnDeviceChanged = [&](TQVUniversal* sender, std::uint32_t, std::uint16_t) {
            sender->SetJobsHeld(true);
            reported = true;
        };
        line.comp.SetWantMonitoring(false);
        line.comp.StartMonitoring();
        ASSERT_TRUE(line.script.RunUntil([&] { return reported; }, 5000));
        line.script.Run(c.heldMs + 500);
        EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x11), 0) << "while held";
        if (c.refused) line.comp.StopRequests(true);
        line.comp.SetJobsHeld(false);
        if (c.refused) {
            ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::Idle; }, 5000));
            line.script.Run(5000);
            EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x11), 0);
            EXPECT_EQ(line.questions, 0);
            EXPECT_FALSE(line.comp.AnyRequest());
        } else {
            ASSERT_TRUE(line.script.RunUntil([&] { return line.comp.GetConnState() == TConnState::Connected; }, 10000));
            EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x11), 1);
            EXPECT_EQ(line.questions, 1);
            EXPECT_TRUE(line.Persona().LoggedIn());
        }
        EXPECT_TRUE(line.errors.empty());
    }
}

// The question may run the application's message loop, which ticks the
// tree: the engine is not stepped inside its own step meanwhile, and logs in
// once the password comes.
TEST(Gen4Login, AQuestionThatTicksTheTreeStillLogsIn) {
    Gen4Line line;
    std::vector<TQV7v4State> during;
    line.answerPassword = [&] {
        for (int i = 0; i < 50; ++i) {
            line.script.Tick(10);
            during.push_back(line.State());
        }
        // A stray frame meanwhile is not stepped either.
        line.script.Deliver(test::Frame(0x8C, {0x00, 0x01, 0x00, 0x14, 0x00}));
        during.push_back(line.State());
    };
    ASSERT_TRUE(line.Connect());
    EXPECT_EQ(line.questions, 1);
    EXPECT_EQ(during, std::vector<TQV7v4State>(51, TQV7v4State::GetPassword));
    EXPECT_TRUE(line.Persona().LoggedIn());
    EXPECT_TRUE(line.errors.empty());
}

// A person takes their time over the question while the program ticks on.
// The answer's reply time runs from the moment the answer is sent, however
// long the question stood: a device that replies within that time logs in
// at the first answer.
TEST(Gen4Login, TheAnswersReplyTimeStartsWhenTheAnswerIsSent) {
    for (const std::uint32_t answeredAfterMs : {0u, 2000u, 30000u}) {
        SCOPED_TRACE(answeredAfterMs);
        Gen4Line line;
        // Later than a tick, within the reply time.
        line.device.AddFault({sim::Fault::Kind::Delay, 1, 0x12, 400});
        std::uint32_t answeredAt = 0;
        line.answerPassword = [&] {
            line.script.Run(answeredAfterMs);
            answeredAt = line.script.clock.Ticks();
        };
        ASSERT_TRUE(line.Connect());
        EXPECT_EQ(line.questions, 1);
        EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x11), 1);
        EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x12), 1);
        EXPECT_TRUE(line.Persona().LoggedIn());
        EXPECT_TRUE(line.errors.empty());
        for (const auto& r : line.device.Traffic())
            if (r.direction == sim::Direction::ToDevice && !r.bytes.empty() &&
                static_cast<std::uint8_t>(r.bytes[0]) == 0x12)
                EXPECT_GE(r.ms, answeredAt);
    }
}

// A challenge reply that carries the tag of an earlier request restarts the
// reply time-out; one with a smaller tag is ignored.
TEST(Gen4Login, ChallengeRepliesAreTakenByTheirTag) {
    sim::Gen4DeviceOptions options;
    options.answer_challenges = false;
    Gen4Line line(options);
    line.comp.StartMonitoring();
    ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::AwaitChallenge; }, 2000));
    std::vector<std::uint8_t> challenge(23, 0x5A);
    challenge[1] = 1;
    line.script.Run(400);
    challenge[0] = 0x75;  // the first request's tag is 0x74: an earlier request's
    line.script.Deliver(test::Frame(0x91, challenge));
    line.script.Run(400);
    EXPECT_EQ(line.State(), TQV7v4State::AwaitChallenge);
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x11), 1);
    challenge[0] = 0x73;  // a smaller tag: ignored
    line.script.Deliver(test::Frame(0x91, challenge));
    EXPECT_EQ(line.questions, 0);
    challenge[0] = 0x74;
    line.script.Deliver(test::Frame(0x91, challenge));
    EXPECT_EQ(line.questions, 1);
    EXPECT_EQ(line.methods, std::vector<int>{1});
}

// A read asks for the memory in blocks of 28 bytes with 32-bit addresses,
// the last block shorter: the requests as the device must receive them, and
// the bytes they bring.
TEST(Gen4Read, AReadAsksForBlocksOf28Bytes) {
    Gen4Line line;
    line.device.memory() = sim::RandomMemory(5);
    ASSERT_TRUE(line.Connect());
    ASSERT_TRUE(line.Read(64));
    // ReadBlock 05; then area 01, the address in four bytes from the low
    // one, the count, each byte as two digits low digit first; the
    // checksum; CR.
    const std::vector<std::string> requests = {
        "\x05" "10" "00" "00" "00" "00" "C1" "\x5B\r",  // bytes 0 to 27
        "\x05" "10" "C1" "00" "00" "00" "C1" "\x6F\r",  // bytes 28 to 55
        "\x05" "10" "83" "00" "00" "00" "80" "\x5A\r",  // bytes 56 to 63
    };
    EXPECT_EQ(test::FramesOf(line.device.BytesToDevice(), 0x05), requests);
}

// Connected, the engine asks for the parameters every 10 s. A reply later
// than its time-out is asked for again and counted per time-out: a late
// one keeps the connection (no new login, no new question); a silent
// device sends the engine back to connecting.
TEST(Gen4KeepAlive, LateRepliesKeepTheConnectionASilentDeviceEndsIt) {
    sim::Gen4DeviceOptions options;
    Gen4Line line(options);
    ASSERT_TRUE(line.Connect());
    line.device.ClearTraffic();
    line.script.Run(35000);
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x03), 3);
    EXPECT_EQ(line.comp.GetConnState(), TConnState::Connected);

    // The next reply comes 1200 ms late: it is asked for again after 500
    // and 1000 ms, and then taken.
    line.device.AddFault({sim::Fault::Kind::Delay, 1, 0x03, 1200});
    line.device.ClearTraffic();
    ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::AwaitKeepAlive; }, 11000));
    ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::Connected; }, 2000));
    line.script.Run(2000);
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x03), 3);
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x07), 0);
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), 0x11), 0);
    EXPECT_EQ(line.questions, 1);
    EXPECT_EQ(line.comp.GetConnState(), TConnState::Connected);

    // Silent: five time-outs, then the engine connects again.
    line.device.SetSilent(true);
    ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::AwaitKeepAlive; }, 11000));
    ASSERT_TRUE(line.script.RunUntil([&] { return line.State() == TQV7v4State::AwaitProtocol; }, 3000));
    EXPECT_EQ(line.questions, 1);
}

}  // namespace
}  // namespace qv
