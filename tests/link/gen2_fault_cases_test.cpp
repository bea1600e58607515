// The generation-2 engine through faulty lines that once went wrong, each
// on the fake clock against a simulated device: a write that rewrote one
// block without end, periods of faults that lined up with the engine's own
// rhythm, failures that named the wrong cause, a reset that gave up on a
// slow line, a copy that a lost reply cancels, and a request sent again
// sooner than its interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "link/qv6v2.h"
#include "tests/link/gen2_rig.h"
#include "tests/sim/sim_frame.h"
#include "tests/sim/sim_gen2.h"

namespace qv {
namespace {

using sim::Fault;
using sim::Gen2Persona;
using sim::Memory;
using test::Ended;
using test::Gen2Line;

bool Has(const std::vector<TScriptState>& states, TScriptState state) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

// Writes the first `length` bytes of `target` over what the device holds,
// on the kept connection, and waits for the write's end.
bool WriteOnKeptConnection(Gen2Line& line, const Memory& target, int length, std::uint32_t limitMs) {
    line.controller.writeStates.clear();
    line.controller.SetMirror(line.device.memory());
    line.controller.SetShowing(target, 0, length);
    line.gen2.SetLengthWriting(length);
    line.gen2.WriteEEPROM();
    return line.rig.RunUntil([&] { return Ended(line.controller.writeStates); }, limitMs);
}

bool ReadOnKeptConnection(Gen2Line& line, int length, std::uint32_t limitMs) {
    line.controller.readStates.clear();
    line.controller.ClearImage();
    line.gen2.SetLengthReading(length);
    line.gen2.ReadEEPROM();
    return line.rig.RunUntil([&] { return Ended(line.controller.readStates); }, limitMs);
}

// The bytes [0, length) of the image that differ from the device's.
std::vector<int> WrongBytes(const Gen2Line& line, int length) {
    const Memory held = line.device.memory();
    const Memory mirror = line.controller.ConfirmedMirror();
    std::vector<int> wrong;
    for (int a = 0; a < length; ++a)
        if (mirror[a] != held[a]) wrong.push_back(a);
    return wrong;
}

// Three 256-byte writes on a kept connection. In the third, one block's
// acknowledgement comes 1.9 s late and the acknowledgement of its repeat is
// lost; every other reply comes on time. The write once wrote that block
// again and again, every exchange answered, until the stall rule blamed the
// device. Now it ends right, no block written more often than its rule.
TEST(Gen2Faults, ALateAcknowledgementWhoseRepeatIsLostWritesNoBlockBeyondItsRule) {
    for (const bool paced : {false, true}) {
        for (const int lateAck : {1, 6, 17, 32}) {
            SCOPED_TRACE(testing::Message() << (paced ? "known rate" : "unknown rate") << ", acknowledgement "
                                            << lateAck);
            Gen2Line line(false, paced);
            int job = 0, acks = 0;
            line.device.SetReplyFates([&](int request) {
                sim::ReplyFate fate;
                if (job != 3 || request != Gen2Persona::kWriteBlock8) return fate;
                ++acks;
                if (acks == lateAck) fate.late_ms = 1900;
                if (acks == lateAck + 1) fate.drop = true;
                return fate;
            });
            line.gen2.StartMonitoring();
            ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 10000));
            std::vector<int> writesBefore;
            for (job = 1; job <= 3; ++job) {
                writesBefore = line.Blocks(Gen2Persona::kWriteBlock8);
                const Memory target = sim::RandomMemory(100 + job);
                ASSERT_TRUE(WriteOnKeptConnection(line, target, 256, 600000));
                ASSERT_TRUE(Has(line.controller.writeStates, TScriptState::Finished)) << "write " << job;
                EXPECT_TRUE(std::equal(target.begin(), target.begin() + 256, line.device.memory().begin()));
            }
            std::map<int, int> writes;
            const std::vector<int> all = line.Blocks(Gen2Persona::kWriteBlock8);
            for (std::size_t i = writesBefore.size(); i < all.size(); ++i) ++writes[all[i]];
            for (const auto& [block, count] : writes)
                EXPECT_LE(count, static_cast<int>(kGen2Block.sends)) << "block " << block;
            EXPECT_TRUE(line.errors.empty());
        }
    }
}

// A 2048-byte read with the read check, every 4th reply damaged from the
// connection on: the engine's rhythm once lined up with the period so that
// every damaged reply was a proof's, and every phase failed. It ends right,
// within the bound a transfer declares: four requests a block (the read
// check's second read, or a write's read-back, each confirmed by a second
// exchange after a fault), each to a block's and a fence's patience.
// A configuration's write over an erased device where every third reply
// comes twice and every fifth 3.5 s late, counted from the transfer's start
// (of every kind, or of block replies alone), on a line of unknown rate:
// each late reply brings the replies to three repeats behind it, and runs of
// equal blocks give copies nothing to tell them by. The write ends with the
// device holding the configuration, within its bound.
TEST(Gen2Faults, ARunOfEqualBlocksIsWrittenThroughCopiesAndLateReplies) {
    Memory configuration = sim::RandomMemory(9);
    for (int a = 0; a < 232; ++a)
        if ((a / 8) % 3 != 2) configuration[a] = 0;
    Memory zeros{};
    for (const Memory* target : {&configuration, &zeros}) {
        for (const bool allReplies : {true, false}) {
            SCOPED_TRACE(testing::Message() << (target == &zeros ? "all zero" : "runs of zero blocks") << ", "
                                            << (allReplies ? "every reply" : "block replies"));
            Gen2Line line(false, test::kBaud, 0);
            line.device.memory().fill(0xFF);
            line.gen2.StartMonitoring();
            ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 10000));
            for (const Fault& f : sim::Gen2ReplyFaults(Fault::Kind::Double, 3, 3, 0, allReplies, true))
                line.device.AddFault(f);
            for (const Fault& f : sim::Gen2ReplyFaults(Fault::Kind::Delay, 5, 5, 3500, allReplies, true))
                line.device.AddFault(f);
            const std::uint32_t start = line.rig.clock.Ticks();
            ASSERT_TRUE(WriteOnKeptConnection(line, *target, 232, 3600000));
            EXPECT_TRUE(Has(line.controller.writeStates, TScriptState::Finished)) << testing::PrintToString(line.errors);
            EXPECT_TRUE(std::equal(target->begin(), target->begin() + 232, line.device.memory().begin()));
            EXPECT_LE(line.rig.clock.Ticks() - start, line.gen2.engine().TransferBoundMs());
        }
    }
}

TEST(Gen2Faults, EveryFourthReplyDamagedStillReadsAWholeMemoryRight) {
    Gen2Line line(true, true);
    for (const Fault& f : sim::Gen2ReplyFaults(Fault::Kind::CorruptChecksum, 4, 4, 0, true)) line.device.AddFault(f);
    line.gen2.StartMonitoring();
    ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 60000));
    const std::uint32_t start = line.rig.clock.Ticks();
    ASSERT_TRUE(ReadOnKeptConnection(line, 2048, 3600000));
    EXPECT_TRUE(Has(line.controller.readStates, TScriptState::Finished)) << testing::PrintToString(line.errors);
    EXPECT_EQ(line.gen2.engine().TransferBoundMs(), Gen2TransferBoundMs(4 * 256));
    EXPECT_LE(line.rig.clock.Ticks() - start, line.gen2.engine().TransferBoundMs());
    EXPECT_TRUE(WrongBytes(line, 2048).empty());
}

// Every Nth reply of a transfer lost, late by 3.5 s, doubled or damaged,
// for N from 2 to 7: no period lines up with the engine's rhythm so that no
// proof holds. Each read and each write ends with the device's bytes.
TEST(Gen2Faults, AFaultEveryNthReplyNeverStopsATransfer) {
    struct Kind {
        const char* name;
        Fault::Kind kind;
        int ms;
    };
    for (const Kind& k : {Kind{"lost", Fault::Kind::Drop, 0}, Kind{"late", Fault::Kind::Delay, 3500},
                          Kind{"doubled", Fault::Kind::Double, 0}, Kind{"damaged", Fault::Kind::CorruptChecksum, 0}}) {
        for (int n = 2; n <= 7; ++n) {
            for (const bool writing : {false, true}) {
                SCOPED_TRACE(testing::Message() << "every " << n << "th " << k.name << (writing ? ", write" : ", read"));
                Gen2Line line(false, true);
                for (const Fault& f : sim::Gen2ReplyFaults(k.kind, n, n, k.ms, true, true)) line.device.AddFault(f);
                line.gen2.StartMonitoring();
                ASSERT_TRUE(
                    line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 10000));
                if (writing) {
                    const Memory target = sim::RandomMemory(7);
                    ASSERT_TRUE(WriteOnKeptConnection(line, target, 256, 3600000));
                    EXPECT_TRUE(Has(line.controller.writeStates, TScriptState::Finished));
                    EXPECT_TRUE(std::equal(target.begin(), target.begin() + 256, line.device.memory().begin()));
                    // Each write takes: no block is written more often than
                    // its rule sends.
                    std::map<int, int> writes;
                    for (const int block : line.Blocks(Gen2Persona::kWriteBlock8)) ++writes[block];
                    for (const auto& [block, count] : writes)
                        EXPECT_LE(count, static_cast<int>(kGen2Block.sends)) << "block " << block;
                } else {
                    ASSERT_TRUE(ReadOnKeptConnection(line, 256, 3600000));
                    EXPECT_TRUE(Has(line.controller.readStates, TScriptState::Finished));
                    EXPECT_TRUE(WrongBytes(line, 256).empty());
                }
            }
        }
    }
}

// Every reply about 2.9 s late, now and then 3.9 s or 9.3 s, nothing
// doubled or lost; a read withdrawn while its replies are under way. The
// next connection once failed for replies that come twice: the late replies
// of the last one are no copies. It is made, or it fails for a reply later
// than counts.
TEST(Gen2Faults, ANewConnectionAfterAReadWithdrawnWhileRepliesComeLateIsMade) {
    for (const std::uint32_t baud : {0u, 9600u}) {
        for (const std::uint32_t withdrawnAfterMs : {500u, 2500u}) {
            SCOPED_TRACE(testing::Message() << baud << " baud, withdrawn after " << withdrawnAfterMs << " ms");
            Gen2Line line(false, baud, baud);
            std::mt19937 random(5);
            line.device.SetReplyFates([&](int) {
                sim::ReplyFate fate;
                fate.late_ms = 2900 + std::uniform_int_distribution<int>(0, 99)(random);
                const double draw = std::uniform_real_distribution<double>(0, 1)(random);
                if (draw < 0.05) fate.late_ms = 3900;
                if (draw >= 0.05 && draw < 0.07) fate.late_ms = 9300;
                return fate;
            });
            line.gen2.StartMonitoring();
            line.controller.ClearImage();
            line.gen2.SetLengthReading(256);
            line.gen2.ReadEEPROM();
            ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Busy; }, 60000));
            line.rig.Run(withdrawnAfterMs);
            line.gen2.StopRequests(true);
            ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Idle; }, 60000));
            const std::size_t notes = line.controller.connectNotes.size();
            line.errors.clear();
            line.gen2.StartMonitoring();
            ASSERT_TRUE(line.rig.RunUntil(
                [&] {
                    return line.controller.connectNotes.size() > notes &&
                           line.controller.connectNotes.back() != TConnState::Connecting;
                },
                Gen2ConnectBoundMs() + 1000));
            if (line.controller.connectNotes.back() == TConnState::Connected)
                EXPECT_TRUE(line.errors.empty()) << testing::PrintToString(line.errors);
            else
                EXPECT_EQ(line.errors, std::vector<std::string>{"QVuni_DeviceDead"});
        }
    }
}

// Damaged replies that keep coming while the device answers every request:
// the transfer fails, saying the replies come damaged, not that the device
// stopped communicating.
TEST(Gen2Faults, RepliesThatKeepComingDamagedFailWithTheirReason) {
    for (const Fault::Kind damage : {Fault::Kind::CorruptChecksum, Fault::Kind::NoDigit}) {
        Gen2Line line(false, true);
        for (const int command : {Gen2Persona::kReadBlock8, Gen2Persona::kGetVersion, Gen2Persona::kGetParameters})
            line.device.AddFault({damage, 1, command, 0, 1, 0, {Gen2Persona::kReadBlock8}});
        line.gen2.StartMonitoring();
        ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 10000));
        ASSERT_TRUE(ReadOnKeptConnection(line, 256, 600000));
        EXPECT_TRUE(Has(line.controller.readStates, TScriptState::Failed));
        EXPECT_EQ(line.errors, std::vector<std::string>{"QVuni_RepliesDamaged"});
    }
}

// A read that finished on a line whose every reply comes 1.9 s late: the
// reset at the disconnection waits as long as the replies took, and no box
// says the device cannot be reset.
TEST(Gen2Faults, AGoodTransferOnASlowLineEndsWithoutAResetFailure) {
    for (const int lateMs : {1900, 2600, 4200}) {
        SCOPED_TRACE(lateMs);
        Gen2Line line;
        line.device.SetReplyFates([&](int) {
            sim::ReplyFate fate;
            fate.late_ms = lateMs;
            return fate;
        });
        line.controller.ClearImage();
        line.gen2.SetLengthReading(64);
        line.gen2.ReadEEPROM();
        ASSERT_TRUE(line.RunTransfer(line.controller.readStates, 600000));
        EXPECT_TRUE(Has(line.controller.readStates, TScriptState::Finished));
        EXPECT_TRUE(WrongBytes(line, 64).empty());
        // A failure is shown once the engine is idle.
        line.rig.Run(3000);
        EXPECT_TRUE(line.failures.empty()) << testing::PrintToString(line.failures);
    }
}

// A device whose memory keeps changing under the reads, after a lost reply
// has every block confirmed: no two readings agree, and the read fails for
// replies that do not confirm the data, once no block came for the stall
// time (not at the transfer's far bound).
TEST(Gen2Faults, ADeviceWhoseBytesKeepChangingFailsForUnconfirmedData) {
    Gen2Line line(false, true);
    int blockReplies = 0;
    line.device.SetReplyFates([&](int request) {
        sim::ReplyFate fate;
        if (request != Gen2Persona::kReadBlock8) return fate;
        ++blockReplies;
        // Every block holds other bytes at each reading.
        for (int a = 0; a < 64; ++a) line.device.memory()[a] = static_cast<std::uint8_t>(a * 7 + blockReplies);
        fate.drop = blockReplies == 3;
        return fate;
    });
    line.controller.ClearImage();
    line.gen2.SetLengthReading(64);
    line.gen2.ReadEEPROM();
    const std::uint32_t start = line.rig.clock.Ticks();
    ASSERT_TRUE(line.RunTransfer(line.controller.readStates, 600000));
    EXPECT_LT(line.rig.clock.Ticks() - start, Gen2StallMs() + kGen2Block.patience);
    EXPECT_TRUE(Has(line.controller.readStates, TScriptState::Failed));
    EXPECT_EQ(line.errors, std::vector<std::string>{"QVuni_DataUnconfirmed"});
}

// A copy that comes late (after the next request) and a lost reply of the
// same kind before any fault the engine can see cancel out, at a rate the
// engine knows as much as on a line whose rate it cannot know: the replies
// in between are taken one block on, and nothing on the line tells. Without
// the read check the read may end with those blocks wrong; with it, every
// block read twice shows the shift, and the read ends right.
TEST(Gen2Faults, ALateCopyCancelledByALossIsCaughtByTheReadCheck) {
    for (const int copyLateMs : {40, 100, 500}) {
        for (const bool readCheck : {false, true}) {
            SCOPED_TRACE(testing::Message() << "copy " << copyLateMs << " ms late"
                                            << (readCheck ? ", read check" : ""));
            Gen2Line line(readCheck, true);
            line.device.AddFault({Fault::Kind::LateCopy, 3, Gen2Persona::kReadBlock8, copyLateMs, 0, 0, {}});
            line.device.AddFault({Fault::Kind::Drop, 12, Gen2Persona::kReadBlock8, 0, 0, 0, {}});
            line.controller.ClearImage();
            line.gen2.SetLengthReading(256);
            line.gen2.ReadEEPROM();
            ASSERT_TRUE(line.RunTransfer(line.controller.readStates, 600000));
            const std::vector<int> wrong = WrongBytes(line, 256);
            if (readCheck) {
                EXPECT_TRUE(Has(line.controller.readStates, TScriptState::Finished));
                EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong bytes";
            } else if (!wrong.empty()) {
                // The limit: only blocks between the copy and the loss.
                EXPECT_GE(wrong.front(), 8);
                EXPECT_LT(wrong.back(), 12 * 8);
            }
        }
    }
}

// Requests sent again sooner than their interval after an equal one while
// nothing could pass for that one's reply: its own was not out (nor proven
// lost by a reply to a later request: the device answers in order), and no
// reply of its kind came since (a copy the engine cannot tell from it).
class PaceLog {
public:
    explicit PaceLog(Gen2Line& line) : line_(line) {
        line.rig.onDeliver = [this](std::string_view bytes) {
            for (const char c : bytes) {
                const auto b = static_cast<std::uint8_t>(c);
                if (replyStart_ && (b & 0x80)) replies_[b].push_back(line_.rig.clock.Ticks());
                replyStart_ = c == '\r';
            }
        };
        auto toDevice = line.rig.link.onSend;
        line.rig.link.onSend = [this, toDevice](std::string_view bytes) {
            for (const char c : bytes) {
                pending_ += c;
                if (c == '\r') Sent(std::exchange(pending_, {}));
            }
            toDevice(bytes);
        };
    }
    std::vector<std::string> tooSoon;

private:
    void Sent(const std::string& frame) {
        const double now = line_.rig.clock.Ticks();
        const auto command = static_cast<std::uint8_t>(frame[0]);
        const double interval = command == Gen2Persona::kReadBlock8 || command == Gen2Persona::kWriteBlock8
                                    ? kGen2Block.interval
                                : command == Gen2Persona::kReset ? kGen2Reset.interval
                                                                 : kGen2Ask.interval;
        std::vector<double>& sent = sends_[frame];
        const auto& requests = line_.device.Requests();
        for (std::size_t k = 0; k < sent.size(); ++k) {
            if (now - sent[k] + test::ScriptLine::kTickMs >= interval) continue;
            // The device's k-th line of this frame is this send's.
            std::size_t seen = 0;
            bool answered = false;
            for (std::size_t i = 0; i < requests.size(); ++i) {
                if (requests[i].line != frame || seen++ != k) continue;
                for (std::size_t j = i; j < requests.size(); ++j)
                    answered = answered || (requests[j].replyDue >= 0 && requests[j].replyDue <= now);
                break;
            }
            if (answered) continue;
            const std::vector<double>& came = replies_[static_cast<std::uint8_t>(command | 0x80)];
            if (std::none_of(came.begin(), came.end(), [&](double t) { return t >= sent[k]; }))
                tooSoon.push_back(sim::Printable(frame) + " " + std::to_string(static_cast<int>(now - sent[k])) +
                                  " ms after an equal one");
        }
        sent.push_back(now);
    }

    Gen2Line& line_;
    std::string pending_;
    bool replyStart_ = true;
    std::map<std::string, std::vector<double>> sends_;
    std::map<std::uint8_t, std::vector<double>> replies_;
};

// A line that makes some replies seconds late and doubles some, with the
// read check: a copy once passed for the reply of a block asked again, and
// the block went a third time 330 ms later while its replies were still
// under way. No request goes sooner than its interval.
TEST(Gen2Faults, AnEqualRequestWaitsItsIntervalThoughACopyCameInstead) {
    for (const std::uint32_t baud : {9600u, 19200u}) {
        SCOPED_TRACE(testing::Message() << baud << " baud");
        Gen2Line line(true, baud, baud);
        PaceLog log(line);
        std::mt19937 random(25);
        bool faults = false;
        line.device.SetReplyFates([&](int) {
            sim::ReplyFate fate;
            if (!faults) return fate;
            if (std::uniform_real_distribution<double>(0, 1)(random) < 0.3)
                fate.late_ms = 3400 + std::uniform_int_distribution<int>(0, 3000)(random);
            fate.twice = std::uniform_real_distribution<double>(0, 1)(random) < 0.1;
            return fate;
        });
        line.gen2.StartMonitoring();
        ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 10000));
        faults = true;
        WriteOnKeptConnection(line, sim::RandomMemory(9), 256, 3600000);
        ReadOnKeptConnection(line, 64, 3600000);
        ReadOnKeptConnection(line, 256, 3600000);
        EXPECT_TRUE(log.tooSoon.empty()) << testing::PrintToString(log.tooSoon);
    }
}

// The time a transfer took, from its start to its result.
struct TransferTime {
    std::optional<std::uint32_t> started, ended;
    std::uint32_t Took() const { return started && ended ? *ended - *started : 0; }
};

// A device that acknowledges every write of one block and keeps its old
// bytes there (a cell it cannot write): the write once wrote that block
// again and again, each time read back as the old bytes, without end. It
// fails for a device that does not keep that block, within the stall time,
// that block written no more often than the bound, its address in the
// trace: with the read check, and without it where the block is read back
// (after a fault, or the last block). A device that loses only every other
// write there takes the second, and the write ends right.
TEST(Gen2Faults, ABlockTheDeviceDoesNotKeepEndsTheWrite) {
    struct Case {
        const char* name;
        bool readCheck;
        int block;
        bool doubled;  // every third reply twice, from the transfer's start
        bool everyOther;
    };
    const Case cases[] = {
        {"read check, clean line", true, 0x40, false, false},
        {"read check, every third reply doubled", true, 0x40, true, false},
        {"no read check, every third reply doubled", false, 0x40, true, false},
        {"no read check, the last block", false, 0xF8, false, false},
        {"read check, every other write lost", true, 0x40, false, true},
        {"no read check, every third reply doubled, every other write lost", false, 0x40, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Gen2Options options;
        options.unwritableBlock = c.block;
        options.unwritableEveryOther = c.everyOther;
        Gen2Line line(c.readCheck, test::kBaud, test::kBaud, options);
        std::vector<std::string> trace;
        line.gen2.OnDebug = [&](TQVUniversal*, int, const std::string& text) { trace.push_back(text); };
        line.gen2.StartMonitoring();
        ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 10000));
        if (c.doubled)
            for (const Fault& f : sim::Gen2ReplyFaults(Fault::Kind::Double, 3, 3, 0, true, true)) line.device.AddFault(f);
        const Memory target = line.Changed(256);
        line.controller.SetMirror(line.device.memory());
        line.controller.SetShowing(target, 0, 256);
        line.gen2.SetLengthWriting(256);
        line.gen2.WriteEEPROM();
        TransferTime time;
        const std::vector<TScriptState>& states = line.controller.writeStates;
        ASSERT_TRUE(line.rig.RunUntil(
            [&] {
                if (!time.started && !states.empty()) time.started = line.rig.clock.Ticks();
                if (!time.ended && states.size() >= 2) time.ended = line.rig.clock.Ticks();
                return Ended(states);
            },
            3600000));
        std::map<std::string, int> writes;
        const std::string& sent = line.rig.link.sent;
        for (std::size_t at = 0, end; (end = sent.find('\r', at)) != std::string::npos; at = end + 1)
            if (static_cast<std::uint8_t>(sent[at]) == Gen2Persona::kWriteBlock8) ++writes[sent.substr(at, end - at)];
        for (const auto& [frame, count] : writes) EXPECT_LE(count, Gen2BlockWritesMax()) << sim::Printable(frame);
        if (c.everyOther) {
            EXPECT_TRUE(Has(states, TScriptState::Finished)) << testing::PrintToString(line.errors);
            EXPECT_TRUE(std::equal(target.begin(), target.begin() + 256, line.device.memory().begin()));
            continue;
        }
        EXPECT_TRUE(Has(states, TScriptState::Failed));
        EXPECT_EQ(line.errors, std::vector<std::string>{kGen2NotKeptKey});
        EXPECT_LE(time.Took(), Gen2StallMs());
        char address[8];
        std::snprintf(address, sizeof address, "0x%04X", static_cast<unsigned>(c.block));
        EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                                [&](const std::string& t) { return t.find(address) != std::string::npos; }))
            << testing::PrintToString(trace);
    }
}

// A read whose blocks fall so that the last one would reach past the end of
// the memory (the walk goes in steps of 8 from where the bytes held end),
// from a device that answers a block reaching past its end with the bytes
// there are: the read once asked it so and took the short reply for a
// damaged one, and failed. The last block is asked to end at the end; the
// read ends right, on a clean line as through copies.
TEST(Gen2Faults, AReadAsksNoBlockPastTheMemorysEnd) {
    for (const bool doubled : {false, true}) {
        for (const bool readCheck : {false, true}) {
            SCOPED_TRACE(testing::Message() << (doubled ? "every third reply doubled" : "clean")
                                            << (readCheck ? ", read check" : ""));
            sim::Gen2Options options;
            options.shortAtEnd = true;
            Gen2Line line(readCheck, test::kBaud, test::kBaud, options);
            if (doubled)
                for (const Fault& f : sim::Gen2ReplyFaults(Fault::Kind::Double, 3, 3, 0, true, true))
                    line.device.AddFault(f);
            line.controller.ClearImage();
            for (int a = 0; a < 3; ++a) line.controller.image.SetMirrorByte(a, line.device.memory()[a], mrkConfirmed);
            line.gen2.SetLengthReading(2048);
            line.gen2.ReadEEPROM();
            ASSERT_TRUE(line.RunTransfer(line.controller.readStates, 3600000));
            EXPECT_TRUE(Has(line.controller.readStates, TScriptState::Finished)) << testing::PrintToString(line.errors);
            EXPECT_TRUE(WrongBytes(line, 2048).empty());
            EXPECT_EQ(line.controller.UnconfirmedCount(), 0);
            for (const int block : line.Blocks(Gen2Persona::kReadBlock8)) EXPECT_LE(block + 8, 2048) << block;
        }
    }
}


// The time of the last byte the engine handed to the image, on the rig's
// clock: a transfer that confirms nothing more ends within the stall time
// after it.
struct LastHandOver {
    explicit LastHandOver(Gen2Line& line) {
        auto handed = line.gen2.OnSetMirrorByte;
        line.gen2.OnSetMirrorByte = [this, &line, handed](int adr, std::uint8_t value, int kind) {
            at = line.rig.clock.Ticks();
            handed(adr, value, kind);
        };
    }
    std::uint32_t at = 0;
};

// A device whose cell at 0x38 answers other bytes at every read (a failing
// cell), read as the last block of 64 bytes and in the middle of 256, with
// the read check and without it, on a clean line and with every 9th reply
// doubled: the read once went on to its far bound (350 s for 64 bytes,
// 2.9 h for a whole memory), every stretch sure and none confirming. It
// fails for data that does not confirm within the stall time after the
// last byte it handed on, and no byte it took is wrong.
TEST(Gen2Faults, ABlockWhoseReadingsNeverAgreeEndsTheReadWithinTheStallTime) {
    for (const int length : {64, 256}) {
        for (const bool readCheck : {false, true}) {
            for (const bool doubled : {false, true}) {
                SCOPED_TRACE(testing::Message() << length << " bytes" << (readCheck ? ", read check" : "")
                                                << (doubled ? ", every 9th reply doubled" : ", clean"));
                sim::Gen2Options options;
                options.noisyBlock = 0x38;
                Gen2Line line(readCheck, test::kBaud, test::kBaud, options);
                LastHandOver last(line);
                line.gen2.StartMonitoring();
                ASSERT_TRUE(line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 10000));
                if (doubled)
                    for (const Fault& f : sim::Gen2ReplyFaults(Fault::Kind::Double, 9, 9, 0, true, true))
                        line.device.AddFault(f);
                ASSERT_TRUE(ReadOnKeptConnection(line, length, 3 * 3600000));
                if (length == 256 && !readCheck && !doubled) {
                    // Each block read once, the cell not the last: nothing
                    // shows it (the read check would).
                    EXPECT_TRUE(Has(line.controller.readStates, TScriptState::Finished));
                } else {
                    EXPECT_TRUE(Has(line.controller.readStates, TScriptState::Failed));
                    EXPECT_EQ(line.errors, std::vector<std::string>{kGen2UnconfirmedKey});
                    EXPECT_LE(line.rig.clock.Ticks() - last.at, Gen2StallMs() + test::ScriptLine::kTickMs);
                }
                const Memory mirror = line.controller.ConfirmedMirror(0x00);
                const Memory mirrorElse = line.controller.ConfirmedMirror(0xFF);
                for (int a = 0; a < length; ++a)
                    if (mirror[a] == mirrorElse[a] && (a < 0x38 || a >= 0x40))
                        EXPECT_EQ(mirror[a], line.device.memory()[a]) << "address " << a;
            }
        }
    }
}

// A transfer of 64 bytes over a failing cell while the device answers every
// request: on a clean line it stalls; on one whose every reply comes late,
// as late as still counts, it reaches its bound first (each proof waits for
// replies that keep coming). Either way the device answered all along: the
// transfer fails for data its replies do not confirm, never for a device
// that stopped answering. (Naming the dead device at the bound once passed
// every test.)
TEST(Gen2Faults, ATransferThatStallsOrReachesItsBoundWhileTheDeviceAnswersFailsForUnconfirmedData) {
    struct Case {
        const char* what;
        bool writing;
        bool readCheck;
        int noisy;   // the failing cell's block
        int lateMs;  // every reply's lateness
        bool atBound;  // else: at the stall time after the last block counted
    };
    const Case cases[] = {
        {"a read with the read check, clean line", false, true, 0x38, 0, false},
        {"a read, replies 3.4 s late", false, false, 0x38, 3400, true},
        {"a read, replies 4.6 s late", false, false, 0x38, 4600, true},
        {"a read with the read check, replies 4.6 s late", false, true, 0x38, 4600, true},
        {"a write, replies 4.6 s late", true, false, 0x38, 4600, true},
        {"a write read back, replies 4.6 s late", true, true, 0x38, 4600, true},
        {"a write read back over the cell at 0x20, replies 4.2 s late", true, true, 0x20, 4200, true},
    };
    constexpr int kLength = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gen2Line line(c.readCheck, test::kBaud, test::kBaud, {.noisyBlock = c.noisy});
        ASSERT_TRUE(line.KeepConnection());
        line.device.SetReplyFates([&](int) {
            sim::ReplyFate fate;
            fate.late_ms = c.lateMs;
            return fate;
        });
        // When the transfer started and when it told its result.
        std::uint32_t started = 0, result = 0;
        auto& notify = c.writing ? line.gen2.OnScriptNotifyWrite : line.gen2.OnScriptNotifyRead;
        notify = [&, recorded = notify](TQVUniversal* sender, TScriptState state) {
            if (state == TScriptState::Started) started = line.rig.clock.Ticks();
            if (state == TScriptState::Failed || state == TScriptState::Finished) result = line.rig.clock.Ticks();
            recorded(sender, state);
        };
        const bool ended = c.writing ? WriteOnKeptConnection(line, line.Changed(kLength), kLength, 3600000)
                                     : ReadOnKeptConnection(line, kLength, 3600000);
        ASSERT_TRUE(ended);
        EXPECT_TRUE(Has(c.writing ? line.controller.writeStates : line.controller.readStates, TScriptState::Failed));
        EXPECT_EQ(line.errors, std::vector<std::string>{kGen2UnconfirmedKey});
        const std::uint32_t took = result - started;
        if (c.atBound) {
            EXPECT_GT(took, line.gen2.engine().TransferBoundMs());
            EXPECT_LE(took, line.gen2.engine().TransferBoundMs() + test::ScriptLine::kTickMs);
        } else {
            EXPECT_LT(took, line.gen2.engine().TransferBoundMs());
            EXPECT_GE(result - line.gen2.engine().LastProgressTick(), Gen2StallMs());
            EXPECT_LE(result - line.gen2.engine().LastProgressTick(), Gen2StallMs() + test::ScriptLine::kTickMs);
        }
    }
}

// A memory whose blocks alternate between two contents (A B A B ...)
// written with its neighbours swapped (B A B A ...), so that the old bytes
// of each block are the new bytes of the next, and two blocks (0x68, 0x98)
// that acknowledge their writes and keep their old bytes: through every
// write, or only through the first. Confirming (after one doubled reply),
// the write once read the two blocks back hundreds of times, passing their
// answers over as copies of the neighbour's, never wrote them again, and
// ran to its far bound (870 s). A block kept through every write fails the
// write within the stall time, naming the device; one kept only through its
// first write is written again and the write ends right (without the read
// check, on a clean line, only the last block is read back: the one that
// reaches back from 0xA0 over 0x99 to 0x9F).
TEST(Gen2Faults, BlocksNotKeptAmongAlikeNeighboursEndTheWriteWithinTheStallTime) {
    constexpr int kLength = 161;
    for (const bool alike : {false, true}) {
        for (const int losses : {0, 1}) {
            for (const bool readCheck : {false, true}) {
                for (const bool copy : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << (alike ? "blocks of equal bytes" : "blocks of distinct bytes") << ", "
                                 << (losses == 0 ? "kept through every write" : "kept through the first write")
                                 << (readCheck ? ", read check" : "") << (copy ? ", one reply doubled" : ""));
                    sim::Gen2Options options;
                    options.keptBlocks = {0x68, 0x98};
                    options.keptLosses = losses;
                    Gen2Line line(readCheck, 0, 0, options);
                    Memory alternating{};
                    for (int a = 0; a < static_cast<int>(alternating.size()); ++a) {
                        const bool even = (a / 8) % 2 == 0;
                        alternating[a] = static_cast<std::uint8_t>(alike ? (even ? 0x41 : 0x42)
                                                                         : (even ? 0x11 * (a % 8) : 0xA0 + a % 8));
                    }
                    line.device.memory() = alternating;
                    Memory swapped = alternating;
                    for (int a = 0; a < static_cast<int>(swapped.size()); ++a) swapped[a] = alternating[a ^ 8];
                    LastHandOver last(line);
                    line.gen2.StartMonitoring();
                    ASSERT_TRUE(
                        line.rig.RunUntil([&] { return line.gen2.GetConnState() == TConnState::Connected; }, 10000));
                    if (copy)
                        line.device.AddFault({Fault::Kind::Double, 1, -1, 0, 0, 0,
                                              {Gen2Persona::kReadBlock8, Gen2Persona::kWriteBlock8}});
                    const std::uint32_t start = line.rig.clock.Ticks();
                    ASSERT_TRUE(WriteOnKeptConnection(line, swapped, kLength, 3600000));
                    std::map<std::string, int> writes;
                    const std::string& sent = line.rig.link.sent;
                    for (std::size_t at = 0, end; (end = sent.find('\r', at)) != std::string::npos; at = end + 1)
                        if (static_cast<std::uint8_t>(sent[at]) == Gen2Persona::kWriteBlock8)
                            ++writes[sent.substr(at, end - at)];
                    for (const auto& [frame, count] : writes)
                        EXPECT_LE(count, Gen2BlockWritesMax()) << sim::Printable(frame);
                    if (losses == 1) {
                        EXPECT_TRUE(Has(line.controller.writeStates, TScriptState::Finished))
                            << testing::PrintToString(line.errors);
                        EXPECT_LE(line.rig.clock.Ticks() - start, Gen2StallMs());
                        const bool allReadBack = readCheck || copy;
                        for (int a = 0; a < kLength; ++a)
                            if (allReadBack || a >= kLength - 8) EXPECT_EQ(line.device.memory()[a], swapped[a]) << "address " << a;
                        continue;
                    }
                    EXPECT_TRUE(Has(line.controller.writeStates, TScriptState::Failed));
                    EXPECT_EQ(line.errors, std::vector<std::string>{kGen2NotKeptKey});
                    EXPECT_LE(line.rig.clock.Ticks() - last.at, Gen2StallMs() + test::ScriptLine::kTickMs);
                }
            }
        }
    }
}

// A fault before a transfer's first block, while the engine proves what an
// earlier transfer left on the line: the reply of the fence that proves a
// withdrawn read's request (whose reply was lost) answered or lost comes
// damaged. That fault is the transfer's first; a copy of a reply and the
// loss of one of its kind may follow unseen, every reply between them taken
// for the block after its own. So every block of the transfer is confirmed
// by a second exchange from its first block on (the property test's
// schedules once found such a transfer end with wrong bytes), and the read
// ends with the device's bytes through a copy and a loss that follow.
TEST(Gen2Faults, AFaultBeforeTheFirstBlockHasEveryBlockConfirmed) {
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "known rate" : "at once");
        Gen2Line line(false, paced);
        line.device.AddFault({Fault::Kind::Drop, 2, Gen2Persona::kReadBlock8});
        line.gen2.StartMonitoring();
        const auto& states = line.Start(false, line.memory, 16);
        ASSERT_TRUE(line.rig.RunUntil([&] { return line.Blocks(Gen2Persona::kReadBlock8).size() == 2; }, 10000));
        line.gen2.CancelReadWrite();
        ASSERT_TRUE(line.rig.RunUntil([&] { return states.size() == 3; }, 10000));
        for (const int fence : {Gen2Persona::kHello, Gen2Persona::kGetVersion, Gen2Persona::kGetParameters})
            line.device.AddFault({Fault::Kind::CorruptChecksum, 1, fence, 0, 0, 0, {}});
        line.device.AddFault({Fault::Kind::Double, 3, Gen2Persona::kReadBlock8, 0, 0, 0, {}});
        line.device.AddFault({Fault::Kind::Drop, 12, Gen2Persona::kReadBlock8, 0, 0, 0, {}});
        line.controller.readStates.clear();
        const std::size_t readsBefore = line.Blocks(Gen2Persona::kReadBlock8).size();
        line.Start(false, line.memory, 256);
        // The proof before the first block was in doubt: confirming from the
        // first block on.
        ASSERT_TRUE(line.rig.RunUntil(
            [&] { return line.Blocks(Gen2Persona::kReadBlock8).size() > readsBefore; }, 60000));
        EXPECT_TRUE(line.gen2.engine().Confirming());
        ASSERT_TRUE(line.rig.RunUntil([&] { return Ended(line.controller.readStates); }, 600000));
        EXPECT_TRUE(Has(line.controller.readStates, TScriptState::Finished)) << testing::PrintToString(line.errors);
        const std::vector<int> wrong = WrongBytes(line, 256);
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong bytes from " << (wrong.empty() ? -1 : wrong.front());
    }
}

}  // namespace
}  // namespace qv
