// The generation-2 engine's proofs against a simulated device on a fake
// clock: copies, cut and damaged replies (a transfer finishes only on a
// proof), and the cases met since, each as it was met. Each runs in
// milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "link/frame.h"
#include "link/qv6v2.h"
#include "platform/clock.h"
#include "tests/link/gen2_rig.h"

namespace qv {
namespace {

using sim::Fault;
using sim::Gen2Persona;
using sim::Memory;
using test::ConnectByHand;
using test::Ended;
using test::Every8;
using test::Gen2ByHand;
using test::Gen2Line;
using test::Join;
using test::kBaud;
using test::kNoAnswer;

// ---- Copies, cut and damaged replies: a transfer finishes only on a proof.

// A clock that reads the fake one in steps of 4 ms, as the coarse monotonic
// clock of some machines does.
class CoarseClock final : public IClock {
public:
    explicit CoarseClock(const IClock& fine) : fine_(fine) {}
    std::uint32_t Ticks() const override { return fine_.Ticks() / 4 * 4; }
    std::uint32_t MicroTicks() const override { return Ticks() * 1000u; }
    std::uint32_t MicroStep() const override { return 4000; }

private:
    const IClock& fine_;
};

// Each as it was met. A copy of a block reply answers the block asked next:
// on a line slower than the port (as a data call's bearer), and on a link
// of unknown rate (a pseudo-terminal) where the copy comes bytes apart like
// its original, it passes both timing rules; on a port at its rate read on
// a clock of 4 ms steps, true replies were taken for copies, among block
// replies late enough to be asked again and doubled. A digit that is none
// comes under a checksum that fits (a reply cut short and run into the
// next, as one time in 256). Every read and write now ends with the
// device's bytes: the extra reply a copy leaves answers nothing before the
// proof, or the damaged frame shows, and the blocks since the last proof are
// asked again.
TEST(Gen2Script, CopiesAndDamagedDigitsNeverFinishATransferWithAWrongByte) {
    struct Case {
        const char* what;
        std::uint32_t lineBaud, engineBaud;
        bool coarse;                // the engine's clock moves in 4 ms steps, the line's in 1 ms
        std::vector<Fault> faults;  // on the replies to the transfer's blocks
        int length;
    };
    using K = Fault::Kind;
    const Case cases[] = {
        {"a line at 9600 under a port at 19200", 9600, 19200, false, {{K::Double, 3, 0, 0, 0, 1}}, 128},
        {"a line at 9600 under a port at 115200", 9600, 115200, false, {{K::Double, 3, 0, 0, 0, 1}}, 128},
        {"unknown rate, paced like 19200", 19200, 0, false, {{K::Double, 3, 0, 0, 0, 1}}, 64},
        {"unknown rate, every third reply doubled", 19200, 0, false, {{K::Double, 3, 0, 0, 3}}, 256},
        {"a port at its rate on a coarse clock, late and doubled", 19200, 19200, true,
         {{K::Delay, 2, 0, 4000, 5}, {K::Double, 3, 0, 0, 7}}, 128},
        {"a digit that is none under a fitting checksum", 0, 0, false, {{K::NoDigit, 2, 0, 5, 0, 1}}, 64},
    };
    for (const Case& c : cases) {
        for (const bool readCheck : {false, true}) {
            for (const bool writing : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (readCheck ? ", read check" : "") + (writing ? ", write" : ", read"));
                Gen2Line line(readCheck, c.lineBaud, c.engineBaud);
                for (Fault f : c.faults) {
                    f.command = writing ? Gen2Persona::kWriteBlock8 : Gen2Persona::kReadBlock8;
                    line.device.AddFault(f);
                }
                CoarseClock coarse(line.rig.clock);
                std::optional<ScopedClock> useCoarse;
                if (c.coarse) useCoarse.emplace(coarse);
                const Memory changed = line.Changed(c.length);
                const auto& states = line.Start(writing, changed, c.length);
                const std::uint32_t tick = c.coarse ? 1 : test::ScriptLine::kTickMs;
                for (std::uint32_t t = 0; !Ended(states) && t < 600000; t += tick) line.rig.Tick(tick);
                EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished,
                                                             TScriptState::Idle}));
                if (writing) {
                    EXPECT_TRUE(line.device.memory() == changed);
                }
                EXPECT_EQ(line.KnownBytesRight(c.length), c.length);
            }
        }
    }
}

// A device that loses its session right after answering Hello ignores
// GetVersion: 500 ms later the connection starts over from Hello, and the
// session the second Hello opens holds.
TEST(Gen2Script, ADeviceThatLostItsSessionAfterHelloIsConnectedAnew) {
    Gen2Line line;
    int hellos = 0;
    static_cast<Gen2Persona&>(line.device.persona()).SetSessionLoss([&] { return ++hellos == 1; });
    const auto& states = line.Start(false, line.memory, 64);
    ASSERT_TRUE(line.RunTransfer(states));
    EXPECT_EQ(line.controller.connectNotes, (std::vector<TConnState>{TConnState::Connecting, TConnState::Connected}));
    EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    EXPECT_EQ(line.KnownBytesRight(64), 64);
    EXPECT_EQ(hellos, 2);
    // The version asked twice; GetVersion once more as the fence that
    // proves the read.
    EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), Gen2Persona::kGetVersion), 3);
    EXPECT_TRUE(line.errors.empty());
}

// A device that answers at once on a port at 19200 whose rate the engine
// knows: each reply ends 13.5 ms after its request went out, and a clock of
// 4 ms steps may read that as 12 ms. No true reply is taken for a copy: a
// clean read asks each block once.
TEST(Gen2Script, NoTrueReplyIsTakenForACopyOnACoarseClock) {
    Gen2Line line(false, kBaud, kBaud);
    CoarseClock coarse(line.rig.clock);
    ScopedClock useCoarse(coarse);
    const auto& states = line.Start(false, line.memory, 256);
    // Ticks of 1 ms, so that the replies come in as they end.
    for (int t = 0; !Ended(states) && t < 60000; ++t) line.rig.Tick(1);
    EXPECT_EQ(states, (std::vector<TScriptState>{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    EXPECT_EQ(line.Blocks(Gen2Persona::kReadBlock8), Join(Every8(256), {248}));
    EXPECT_EQ(line.KnownBytesRight(256), 256);
}


// ---- The cases met in the last round, each as it was met.

// Runs the rig until `states` ended or the connection failed (the request
// withdrawn); the time that took.
std::optional<std::uint32_t> RunToEnd(Gen2Line& line, const std::vector<TScriptState>& states, std::uint32_t limitMs,
                                      std::uint32_t tickMs = test::ScriptLine::kTickMs) {
    const std::uint32_t start = line.rig.clock.Ticks();
    for (std::uint32_t t = 0; t < limitMs; t += tickMs) {
        const bool failed = line.controller.connectNotes.size() >= 2 &&
                            line.controller.connectNotes.back() == TConnState::Idle && !line.gen2.AnyRequest();
        if (Ended(states) || (states.empty() && failed)) return line.rig.clock.Ticks() - start;
        line.rig.Tick(tickMs);
    }
    return std::nullopt;
}

// The result a transfer ended with; Idle when it never started.
TScriptState Result(const std::vector<TScriptState>& states) {
    return states.size() >= 2 ? states[states.size() - 2] : TScriptState::Idle;
}

// A device behind a slow bridge: every reply, repeats included, comes the
// same time after its request, in order. A later block was credited with an
// earlier block's repeated reply, or the transfer never ended. Now each ends
// with the device's bytes within the bound its requests give; later than a
// reply counts (5 s), the connection is never made. On a line that hands
// replies over in pieces as a port reads them, the same.
TEST(Gen2Script, EveryReplyLateByOneTimeEndsRightWithinTheBound) {
    struct Delivery {
        const char* what;
        std::uint32_t baud;
        std::size_t piece;
        std::uint32_t tickMs;
    };
    const Delivery deliveries[] = {{"whole replies", 0, 0, 10}, {"at 19200 in pieces, 1 ms steps", 19200, 3, 1}};
    for (const int lateMs : {1900, 2050, 2500, 3500, 6000}) {
        for (const bool writing : {false, true}) {
            for (const Delivery& d : deliveries) {
                SCOPED_TRACE(std::to_string(lateMs) + " ms late, " + (writing ? "write, " : "read, ") + d.what);
                Gen2Line line(false, d.baud, 0);
                line.rig.readPiece = d.piece;
                line.device.AddFault({Fault::Kind::Delay, 1, -1, lateMs, 1});
                const Memory changed = line.Changed(64);
                const auto& states = line.Start(writing, changed, 64);
                const std::uint32_t bound = Gen2ConnectBoundMs() + Gen2TransferBoundMs(8);
                const std::optional<std::uint32_t> ms = RunToEnd(line, states, bound + 20000, d.tickMs);
                ASSERT_TRUE(ms);
                EXPECT_LE(*ms, bound);
                if (lateMs > static_cast<int>(kGen2Hello.patience)) {
                    EXPECT_EQ(Result(states), TScriptState::Idle) << "never connected";
                    EXPECT_EQ(line.errors, std::vector<std::string>{kNoAnswer});
                    continue;
                }
                EXPECT_EQ(Result(states), TScriptState::Finished);
                if (writing) {
                    EXPECT_TRUE(line.device.memory() == changed);
                }
                EXPECT_EQ(line.KnownBytesRight(64), 64);
            }
        }
    }
}

// One doubled reply puts the transfer in doubt; later a reply to an earlier
// block comes a second time, 40 ms late, while the next block's request is
// on its way, and again at every fourth block: the copy was taken for the
// next block's reply, and the stretch still counted (each block kind asked
// one thing between two proofs). A 256-byte read finished with block 0x30
// holding 0x20's bytes. Now no copy is taken for another block's reply.
TEST(Gen2Script, ALateCopyAfterAFaultIsNeverTakenForAnotherBlocksReply) {
    for (const std::uint32_t baud : {0u, 19200u}) {
        for (const bool readCheck : {false, true}) {
            for (const bool writing : {false, true}) {
                SCOPED_TRACE(std::string(baud ? "a port at 19200" : "at once, rate unknown") +
                             (readCheck ? ", read check" : "") + (writing ? ", write" : ", read"));
                Gen2Line line(readCheck, baud, baud);
                const int command = writing ? Gen2Persona::kWriteBlock8 : Gen2Persona::kReadBlock8;
                line.device.AddFault({Fault::Kind::Double, 2, command, 0, 0, 1});
                line.device.AddFault({Fault::Kind::LateCopy, 5, command, 40, 4});
                const Memory changed = line.Changed(256);
                const auto& states = line.Start(writing, changed, 256);
                ASSERT_TRUE(RunToEnd(line, states, Gen2TransferBoundMs(128)));
                EXPECT_EQ(Result(states), TScriptState::Finished);
                if (writing) {
                    EXPECT_TRUE(line.device.memory() == changed);
                }
                EXPECT_EQ(line.KnownBytesRight(256), 256);
            }
        }
    }
}

// 5 % of the replies doubled (half of the copies 10-100 ms late), 3 % of
// the exchanges lost (half of them the request, on its way in) and 3 % of
// the replies late by 1-3 s, drawn over a whole memory on a line of unknown
// rate: reads finished with many wrong blocks, each from a copy and a lost
// reply of one kind after other faults; a write finished with a block
// unwritten. Now every block after the first fault is confirmed, and they
// end with the device's bytes.
TEST(Gen2Script, MixedFaultsOverAWholeMemoryEndRight) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        for (const bool writing : {false, true}) {
            SCOPED_TRACE(std::string(writing ? "write" : "read") + ", seed " + std::to_string(seed));
            Gen2Line line;
            std::mt19937 random(seed);
            auto draw = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
            line.device.SetReplyFates([&](int) {
                sim::ReplyFate fate;
                const int pick = draw(100);
                if (pick < 5) {
                    fate.twice = true;
                    if (draw(2) == 0) fate.copy_late_ms = 10 + draw(91);
                } else if (pick < 8) {
                    fate.drop = draw(2) == 0;
                } else if (pick < 11) {
                    fate.late_ms = 1000 + draw(2001);
                }
                return fate;
            });
            line.device.SetRequestLoss([&](std::string_view) { return draw(1000) < 15; });
            const Memory changed = line.Changed(2048);
            const auto& states = line.Start(writing, changed, 2048);
            ASSERT_TRUE(RunToEnd(line, states, Gen2ConnectBoundMs() + Gen2TransferBoundMs(1024)));
            EXPECT_EQ(Result(states), TScriptState::Finished);
            if (writing) {
                EXPECT_TRUE(line.device.memory() == changed);
            }
            EXPECT_EQ(line.KnownBytesRight(2048), 2048);
        }
    }
}

// Closing the program while connected: the device is reset with the reset's
// repeats (every 300 ms, five in all) until it answers, where the reset went
// once and nothing waited. No failure is shown: the program is closing.
TEST(Gen2Script, ClosingResetsTheDeviceAsOftenAsTheResetIsAsked) {
    for (const int lost : {1, 5}) {
        SCOPED_TRACE(std::to_string(lost) + " resets lost");
        Gen2Line line;
        line.device.AddFault({Fault::Kind::Drop, 1, Gen2Persona::kReset, 0, 1, lost});
        line.gen2.StartMonitoring();
        ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 10000));
        line.gen2.SetClosing(true);
        line.gen2.StopRequests(true);
        ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Idle; }, 10000));
        EXPECT_EQ(test::CountFrames(line.device.BytesToDevice(), Gen2Persona::kReset), std::min(lost + 1, 5));
        line.rig.Run(1000);
        EXPECT_TRUE(line.failures.empty());
    }
}

// A read fails, with block replies 1.5 s and 7.7 s late and a parameters
// reply doubled; the late replies come while the engine is idle. The next
// connection, to a device that answers every request at once, asked
// GetVersion and GetParameters at every step, 1,850 of each, and failed
// after 37 s: the model of the line, kept from the last connection, took
// the new replies for old requests. A new connection owes nothing of the
// last one: it is made at once.
TEST(Gen2Script, ANewConnectionIsMadeWhateverTheLastOneLeftOnTheLine) {
    Gen2Line line;
    line.device.AddFault({Fault::Kind::Delay, 2, Gen2Persona::kReadBlock8, 1500, 0, 1});
    line.device.AddFault({Fault::Kind::Delay, 3, Gen2Persona::kReadBlock8, 7700, 0, 1});
    line.device.AddFault({Fault::Kind::Double, 2, Gen2Persona::kGetParameters, 0, 0, 1});
    const auto& states = line.Start(false, line.memory, 64);
    ASSERT_TRUE(line.RunTransfer(states, 60000));
    EXPECT_EQ(Result(states), TScriptState::Failed);
    line.rig.RunUntil([&] { return line.device.Idle(); }, 20000);
    line.rig.Run(1000);
    line.controller.readStates.clear();
    line.errors.clear();
    const std::size_t sent = line.device.BytesToDevice().size();
    line.Start(false, line.memory, 64);
    const std::optional<std::uint32_t> ms = RunToEnd(line, states, 60000);
    ASSERT_TRUE(ms);
    EXPECT_EQ(Result(states), TScriptState::Finished);
    EXPECT_LT(*ms, 1000u);
    EXPECT_EQ(line.KnownBytesRight(64), 64);
    const std::string asked = line.device.BytesToDevice().substr(sent);
    EXPECT_LE(test::CountFrames(asked, Gen2Persona::kGetVersion) + test::CountFrames(asked, Gen2Persona::kGetParameters),
              4);
    EXPECT_TRUE(line.errors.empty());
}

// One Hello reply doubled at the connection, then every reply 2.4-5.1 s
// late, in order: a read finished with address 0 holding another block's
// byte. Now it ends with the device's bytes, or fails with its reason where
// the replies come later than they count.
TEST(Gen2Script, ADoubledHelloReplyThenLateRepliesNeverFinishAReadWrong) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Gen2Line line;
        std::mt19937 random(seed);
        bool hello = true;
        line.device.SetReplyFates([&](int request) {
            sim::ReplyFate fate;
            if (request == Gen2Persona::kHello && hello) {
                fate.twice = true;
                hello = false;
            } else if (request != Gen2Persona::kHello) {
                fate.late_ms = std::uniform_int_distribution<int>(2400, 5100)(random);
            }
            return fate;
        });
        const auto& states = line.Start(false, line.memory, 64);
        ASSERT_TRUE(RunToEnd(line, states, Gen2ConnectBoundMs() + Gen2TransferBoundMs(32)));
        // Every byte known is the device's.
        const int known = line.KnownBytesRight(64);
        if (Result(states) == TScriptState::Finished) {
            EXPECT_EQ(known, 64);
        } else {
            EXPECT_EQ(Result(states), TScriptState::Failed);
            EXPECT_EQ(line.errors, std::vector<std::string>{kNoAnswer});
        }
    }
}

// Copies and late replies together: every 3rd reply doubled and every 5th
// block reply 3.5 s late (every 4th doubled and every 6th 5 s late): a 55-
// block write asked only fences after its twelfth block and did not end in
// 600 s. Now it ends with the device's bytes, within its bound.
TEST(Gen2Script, CopiesWithLateRepliesEndAWrite) {
    struct Case {
        int doubled, late, lateMs;
    };
    for (const Case c : {Case{3, 5, 3500}, Case{4, 6, 5000}}) {
        SCOPED_TRACE("every " + std::to_string(c.doubled) + " doubled, every " + std::to_string(c.late) + " " +
                     std::to_string(c.lateMs) + " ms late");
        Gen2Line line;
        for (const Fault& f : sim::Gen2ReplyFaults(Fault::Kind::Double, c.doubled, c.doubled, 0, true))
            line.device.AddFault(f);
        for (const Fault& f : sim::LateBlockReplies(c.late, c.late, c.lateMs)) line.device.AddFault(f);
        const Memory changed = line.Changed(440);
        const auto& states = line.Start(true, changed, 440);
        const std::optional<std::uint32_t> ms =
            RunToEnd(line, states, Gen2ConnectBoundMs() + Gen2TransferBoundMs(Gen2TransferRequests(55)) + 10000);
        ASSERT_TRUE(ms);
        EXPECT_EQ(Result(states), TScriptState::Finished);
        EXPECT_TRUE(line.device.memory() == changed);
        EXPECT_LE(*ms, Gen2ConnectBoundMs() + Gen2TransferBoundMs(Gen2TransferRequests(55)));
    }
}

// A line that doubles every reply: thousands of GetVersion and
// GetParameters went out for 38 s, and the failure blamed the device. A copy
// right behind its reply misleads nothing once every block is confirmed, and
// the read ends with the device's bytes, whether the copies come with their
// replies or apart from them; where no proof held, the read would fail about
// as soon as a silent device does, with a reason that names doubled replies.
TEST(Gen2Script, ALineThatDoublesEveryReplyIsServedOrFailsSoonWithItsReason) {
    for (const std::uint32_t baud : {0u, 19200u}) {
        SCOPED_TRACE(baud ? "at 19200" : "at once");
        Gen2Line line(false, baud, 0);
        line.device.AddFault({Fault::Kind::Double, 1, -1, 0, 1});
        const auto& states = line.Start(false, line.memory, 256);
        const std::optional<std::uint32_t> ms = RunToEnd(line, states, 120000);
        ASSERT_TRUE(ms);
        const int known = line.KnownBytesRight(256);
        if (Result(states) == TScriptState::Finished) {
            EXPECT_EQ(known, 256);
            EXPECT_TRUE(line.errors.empty());
            continue;
        }
        EXPECT_LE(*ms, 9000u);
        EXPECT_EQ(line.errors, std::vector<std::string>{"QVuni_RepliesTwice"});
        const std::string asked = line.device.BytesToDevice();
        EXPECT_LE(test::CountFrames(asked, Gen2Persona::kGetVersion) + test::CountFrames(asked, Gen2Persona::kGetParameters),
                  30);
    }
}

// Where the copies come apart from their replies and take other replies'
// places (a copy of a reply more than a block back, while the fence's reply
// comes twice), no proof holds: the read fails about as soon as a silent
// device does, with a reason that names doubled replies.
TEST(Gen2Script, ALineWhereNoProofHoldsFailsSoonWithItsReason) {
    Gen2Line line(false, 19200, 0);
    line.device.AddFault({Fault::Kind::LateCopy, 1, -1, 45, 1});
    const auto& states = line.Start(false, line.memory, 256);
    const std::optional<std::uint32_t> ms = RunToEnd(line, states, 120000);
    ASSERT_TRUE(ms);
    if (Result(states) == TScriptState::Finished) {
        EXPECT_EQ(line.KnownBytesRight(256), 256);
        return;
    }
    EXPECT_LE(*ms, 9000u);
    EXPECT_EQ(line.errors, std::vector<std::string>{"QVuni_RepliesTwice"});
}

// A device that answers Hello but never GetVersion (or never GetParameters):
// the request was asked 72-74 times, the session opened anew without a
// count, and the connection failed after 38 s. Each step starts the
// connection over once, then is asked to a fence's patience: such a device
// fails about as soon as a silent one.
TEST(Gen2Script, ADeviceThatAnswersOnlyHelloFailsAboutAsSoonAsASilentOne) {
    for (const int mute : {int{Gen2Persona::kGetVersion}, int{Gen2Persona::kGetParameters}}) {
        SCOPED_TRACE(mute == Gen2Persona::kGetVersion ? "no version" : "no parameters");
        Gen2Line line;
        line.device.AddFault({Fault::Kind::Drop, 1, mute, 0, 1});
        const auto& states = line.Start(false, line.memory, 64);
        const std::optional<std::uint32_t> ms = RunToEnd(line, states, 60000);
        ASSERT_TRUE(ms);
        EXPECT_TRUE(states.empty());
        EXPECT_LE(*ms, kGen2Connect.patience + 2 * kGen2Hello.patience);
        EXPECT_LE(test::CountFrames(line.device.BytesToDevice(), static_cast<std::uint8_t>(mute)),
                  kGen2Connect.sends + kGen2Ask.sends);
        EXPECT_EQ(line.errors, std::vector<std::string>{kNoAnswer});
    }
}

// A fence whose reply goes to an earlier fence of its kind, still owed,
// proves nothing: what was sent after that one may not be answered yet. Three
// reads fail, each with its fence unanswered, so that every fence kind is
// owed; the fourth proves the line before its first block with a fence of
// the kind owed latest. The first reply comes for the oldest of its kind:
// the older requests are taken off, and a fence of a kind now free proves
// the line; no block goes before.
TEST_F(Gen2ByHand, AFencesReplyToAnEarlierEqualFenceProvesNothing) {
    gen2.OnError = [](TQVUniversal*, int& severity, const std::string&) { severity = 0; };
    gen2.StartMonitoring();
    controller.ClearImage();
    gen2.SetLengthReading(8);
    gen2.ReadEEPROM();
    ASSERT_TRUE(ConnectByHand(rig));
    const std::string read0 = test::Frame(Gen2Persona::kReadBlock8, {0, 0});
    const std::string block0 = test::Frame(0x84, std::vector<std::uint8_t>(8, 0x3C));
    // The first read: its block, the block read again before the proof,
    // then a fence that gets no reply: it fails.
    ASSERT_TRUE(rig.RunUntil([&] { return rig.link.sent.ends_with(read0); }, 100));
    rig.Deliver(block0);
    ASSERT_TRUE(rig.RunUntil([&] { return test::CountFrames(rig.link.sent, Gen2Persona::kReadBlock8) == 2; }, 100));
    rig.Run(20);
    rig.Deliver(block0);
    // Reads ended failed (back to idle: the next may be asked).
    const auto failedReads = [&] {
        return Ended(controller.readStates) ? std::count(controller.readStates.begin(), controller.readStates.end(),
                                                         TScriptState::Failed)
                                            : 0;
    };
    ASSERT_TRUE(rig.RunUntil([&] { return failedReads() == 1; }, 10000));
    // Two more reads fail on the fence that proves the line before them.
    for (int n = 2; n <= 3; ++n) {
        controller.ClearImage();
        gen2.SetLengthReading(8);
        gen2.ReadEEPROM();
        ASSERT_TRUE(rig.RunUntil([&] { return failedReads() == n; }, 10000));
    }
    for (const std::uint8_t fence : {0x01, 0x02, 0x03}) EXPECT_TRUE(gen2.engine().Line().Owes(ReplyTo(fence)));
    // The fourth: a fence of the kind owed latest (Hello), and the reply of
    // the oldest Hello owed.
    controller.ClearImage();
    gen2.SetLengthReading(8);
    gen2.ReadEEPROM();
    std::size_t seen = rig.link.sent.size();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.link.sent.size() > seen; }, 2000));
    EXPECT_EQ(sim::Printable(rig.link.sent.substr(seen)), sim::Printable(test::Frame(0x01)));
    seen = rig.link.sent.size();
    rig.Run(20);
    rig.Deliver(test::Frame(0x81));
    rig.Run(20);
    EXPECT_EQ(sim::Printable(rig.link.sent.substr(seen)), sim::Printable(test::Frame(0x03)))
        << "a fence of a kind now free, and no block";
}

// A reply that answers nothing while the connection is made (a copy, a
// stray block reply) puts the connection's proof in doubt: the reply taken
// for it may have been another's. A second fence, of another kind, proves
// the connection before it is reported.
TEST_F(Gen2ByHand, AConnectionIsProvenAgainAfterAReplyThatAnsweredNothing) {
    gen2.StartMonitoring();
    const std::string parameters = test::Frame(0x83, {0x04, 0x02});
    const std::string version = test::Frame(0x82, {0x02, 0xD3, 0xA0, 0x01, 0x02});
    for (const auto& exchange : {std::pair{test::Frame(0x01), test::Frame(0x81)},
                                 {test::Frame(0x02), version}, {test::Frame(0x03), parameters}}) {
        ASSERT_TRUE(rig.RunUntil([&] { return rig.link.sent.ends_with(exchange.first); }, 100));
        rig.Deliver(exchange.second);
    }
    // The fence; before its reply, a reply that answers nothing.
    ASSERT_TRUE(rig.RunUntil([&] { return test::CountFrames(rig.link.sent, 0x03) == 2; }, 100));
    std::size_t seen = rig.link.sent.size();
    rig.Run(20);
    rig.Deliver(test::Frame(0x84, std::vector<std::uint8_t>(8, 0x5A)));
    rig.Run(20);
    rig.Deliver(parameters);
    rig.Run(20);
    EXPECT_EQ(controller.connectNotes, std::vector<TConnState>{TConnState::Connecting}) << "not yet";
    ASSERT_TRUE(rig.RunUntil([&] { return rig.link.sent.size() > seen; }, 1000));
    EXPECT_EQ(sim::Printable(rig.link.sent.substr(seen)), sim::Printable(test::Frame(0x02)));
    rig.Run(20);
    rig.Deliver(version);
    rig.Run(20);
    EXPECT_EQ(controller.connectNotes, (std::vector<TConnState>{TConnState::Connecting, TConnState::Connected}));
}


// A responder that answers every request the engine sends over a by-hand
// line: the connection's, fences, and reads of `values`; `onRead` may answer
// a read itself (true when it did, or chose to send nothing), `onFence` a
// fence, after the engine's own reply.
struct ByHandDevice {
    ByHandDevice(test::ScriptRig<TQV6v2>& line, const Memory& held) : rig(line), values(held) {}

    test::ScriptRig<TQV6v2>& rig;
    const Memory& values;
    std::function<bool(int address)> onRead;
    std::function<void(const std::string& reply)> onFence;
    std::size_t seen = 0;
    std::vector<int> reads;

    std::string Holding(int address) const {
        return test::Frame(0x84, std::vector<std::uint8_t>(values.begin() + address, values.begin() + address + 8));
    }
    // Answers what was sent since the last step, until `done`.
    bool RunUntil(const std::function<bool()>& done, std::uint32_t limitMs) {
        return rig.RunUntil(
            [&] {
                const std::size_t end = rig.link.sent.find('\r', seen);
                if (end != std::string::npos) {
                    const std::string frame = rig.link.sent.substr(seen, end + 1 - seen);
                    seen = end + 1;
                    Answer(frame);
                }
                return done();
            },
            limitMs);
    }
    void Answer(const std::string& frame) {
        const auto command = static_cast<std::uint8_t>(frame[0]);
        rig.Run(20);
        std::string reply;
        if (command == Gen2Persona::kHello) reply = test::Frame(0x81);
        if (command == Gen2Persona::kGetVersion) reply = test::Frame(0x82, {0x02, 0xD3, 0xA0, 0x01, 0x02});
        if (command == Gen2Persona::kGetParameters) reply = test::Frame(0x83, {0x04, 0x02});
        if (!reply.empty()) {
            rig.Deliver(reply);
            if (onFence) onFence(reply);
        }
        if (command != Gen2Persona::kReadBlock8) return;
        const std::vector<std::uint8_t> params = DecodeParams(frame);
        const int address = params[0] | (params[1] << 8);
        reads.push_back(address);
        if (onRead && onRead(address)) return;
        rig.Deliver(Holding(address));
    }
};

// After a fault, a stretch counts only where its check read (a block
// confirmed before) comes back as asked. Answered with another block's
// bytes, the replies were out of step; answered with the bytes of the block
// read just before it, a copy of that reply took its place, and the check's
// own reply is still to come: where it never comes, the stretch proves
// nothing either. Either way no block is confirmed by the stretch.
TEST_F(Gen2ByHand, AStretchCountsOnlyWhereItsCheckReadCameBackAsAsked) {
    for (const bool repeatsTheBlock : {false, true}) {
        SCOPED_TRACE(repeatsTheBlock ? "the block's bytes again, its own reply never" : "another block's bytes");
        test::ScriptRig<TQV6v2> rig;
        TQV6v2& gen2 = rig.comp();
        sim::FakeController controller;
        controller.Attach(gen2);
        gen2.OnError = [](TQVUniversal*, int& severity, const std::string&) { severity = 0; };
        Memory values{};
        for (int a = 0; a < 256; ++a) values[a] = static_cast<std::uint8_t>(a * 5 + 3);
        std::optional<std::uint32_t> confirmedAtCheck;
        ByHandDevice device(rig, values);
        auto confirmed = [&](int address) {
            return controller.ConfirmedMirror(0x00)[address] == controller.ConfirmedMirror(0xFF)[address];
        };
        device.onRead = [&](int address) {
            // The first reply damaged: from here on, every block confirmed.
            if (device.reads.size() == 1) {
                std::string bad = device.Holding(address);
                bad[bad.size() - 2] = static_cast<char>(bad[bad.size() - 2] ^ 0x01);
                rig.Deliver(bad);
                return true;
            }
            // The first check read of a block confirmed before.
            if (confirmedAtCheck || !confirmed(address)) return false;
            confirmedAtCheck = gen2.engine().ConfirmedBlocks();
            const int before = device.reads[device.reads.size() - 2];
            rig.Deliver(device.Holding(repeatsTheBlock ? before : (before + 8) % 256));
            return true;
        };
        gen2.StartMonitoring();
        controller.ClearImage();
        gen2.SetLengthReading(256);
        gen2.ReadEEPROM();
        ASSERT_TRUE(ConnectByHand(rig));
        device.seen = rig.link.sent.size();
        // Up to the check read's stretch's proof: the next block asked.
        std::size_t readsAtCheck = 0;
        ASSERT_TRUE(device.RunUntil(
            [&] {
                if (confirmedAtCheck && !readsAtCheck) readsAtCheck = device.reads.size();
                return readsAtCheck && device.reads.size() > readsAtCheck;
            },
            60000));
        EXPECT_EQ(gen2.engine().ConfirmedBlocks(), *confirmedAtCheck) << "none confirmed by the stretch";
        // The read goes on, and ends right.
        ASSERT_TRUE(device.RunUntil([&] { return Ended(controller.readStates); }, 600000));
        EXPECT_TRUE(std::equal(values.begin(), values.begin() + 256, controller.ConfirmedMirror().begin()));
    }
}


// A read that failed left its request owed: the next read first proves the
// line with a fence, which no check read comes before. A second reply to
// that fence, once the next block is asked, may be its own: the first then
// was an earlier one's, late, and proved nothing. The read is put in doubt,
// and from there on every block is confirmed.
TEST_F(Gen2ByHand, AFencesLaterReplyWithoutACheckReadBeforeItPutsTheReadInDoubt) {
    gen2.OnError = [](TQVUniversal*, int& severity, const std::string&) { severity = 0; };
    Memory values{};
    for (int a = 0; a < 16; ++a) values[a] = static_cast<std::uint8_t>(a * 9 + 1);
    ByHandDevice device(rig, values);
    bool firstRead = true;
    std::string fenceReply;
    device.onRead = [&](int) {
        // The first read gets no reply at all.
        if (firstRead) return true;
        if (!fenceReply.empty()) rig.Deliver(std::exchange(fenceReply, {}));
        return false;
    };
    gen2.StartMonitoring();
    controller.ClearImage();
    gen2.SetLengthReading(8);
    gen2.ReadEEPROM();
    ASSERT_TRUE(ConnectByHand(rig));
    device.seen = rig.link.sent.size();
    ASSERT_TRUE(device.RunUntil([&] { return Ended(controller.readStates); }, 60000));
    ASSERT_TRUE(std::count(controller.readStates.begin(), controller.readStates.end(), TScriptState::Failed) == 1);
    firstRead = false;
    device.onFence = [&](const std::string& reply) {
        if (device.reads.size() == 4) fenceReply = reply;
    };
    controller.readStates.clear();
    controller.ClearImage();
    gen2.SetLengthReading(16);
    gen2.ReadEEPROM();
    ASSERT_TRUE(device.RunUntil([&] { return Ended(controller.readStates); }, 60000));
    EXPECT_TRUE(std::equal(values.begin(), values.begin() + 16, controller.ConfirmedMirror().begin()));
    EXPECT_TRUE(gen2.engine().Confirming()) << testing::PrintToString(device.reads);
}

}  // namespace
}  // namespace qv
