/*
 * Tests a tree of distributor nodes whose root takes raw bytes on numbered channels and keeps a
 * buffer for each channel and direction. On each arrival the root asks every active node's decode
 * handler for a wanted length and a failed flag. It cuts a piece for one node and shows the new
 * bytes to the transfer handlers, then polls the taking node and each of its ancestors, which
 * share one processed flag. Timer ticks run children before parents. The Tree fixture writes each
 * transfer and poll into `log` as "T"/"P" + node name + "[data|taker|flag]", so whole dispatch
 * orders can be compared as lists.
 */
#include "link/distributor.h"
#include "link/comm_component.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/error.h"
#include "platform/clock.h"

namespace qv {
namespace {

// What a decoder says about the front of a buffer: the wanted length (0:
// nothing yet) and whether the piece is bad.
struct Want {
    // Zero means the decoder claims nothing yet.
    std::int32_t length = 0;
    bool failed = false;
};
using Decoder = std::function<Want(std::string_view buffer)>;

Decoder Fixed(std::int32_t length, bool failed = false) {
    // An empty buffer claims nothing, so a Fixed decoder never asks for bytes before any have
    // come.
    return [=](std::string_view buffer) { return buffer.empty() ? Want{} : Want{length, failed}; };
}

// Wants everything up to and including the first `end` character.
Decoder UpTo(char end) {
    return [=](std::string_view buffer) {
        const auto at = buffer.find(end);
        // +1 includes the end character in the claimed piece.
        return at == std::string_view::npos ? Want{} : Want{static_cast<std::int32_t>(at + 1), false};
    };
}

// The tree top -> {A -> {A1}, B}; every node logs its receive polls, the root
// and A1 their transfers, every node its timer polls.
class Tree : public ::testing::Test {
protected:
    // use_ is built from clock_, so clock_ has to stay declared before it. Every node time in
    // these tests, starting at 5000, comes from this fake clock.
    Tree() : use_(clock_) {
        a.SetDistributor(&top);
        b.SetDistributor(&top);
        a1.SetDistributor(&a);
        for (auto* node : Nodes()) Hook(*node);
    }
    ~Tree() override {
        // Leave the tree as the owners of a real one must.
        top.DeleteChannel(nullptr);
    }

    std::vector<VOrvGeneralDistributor*> Nodes() { return {&top, &a, &a1, &b}; }

    void Hook(VOrvGeneralDistributor& node) {
        // Runs against the node's whole receive buffer. A zero length leaves the node's current
        // wanted length unchanged, and a node with no decoder in the map never claims.
        node.OnAdvancedRecvDecode = [this](VOrvGeneralDistributor* n, TDistributorChannel ch, std::uint32_t) {
            auto it = decoders.find(n);
            if (it == decoders.end() || !it->second) return;
            const Want w = it->second(n->GetComBuffer(ch, kDirRecv)->View());
            if (w.length > 0) {
                n->SetWantedLength(ch, kDirRecv, w.length);
                n->SetCutFailed(ch, kDirRecv, w.failed);
            }
        };
        node.OnAdvancedRecvPoll = [this](VOrvGeneralDistributor* n, TDistributorChannel, std::uint32_t,
                                         std::string_view data, bool& processed) {
            // The flag is logged before onPoll can change it, so each entry shows what that node
            // received from the nodes polled before it.
            log.push_back("P" + n->Name + "[" + std::string(data) + "|" + (processed ? "1" : "0") + "]");
            auto it = onPoll.find(n);
            if (it != onPoll.end() && it->second) it->second(processed);
        };
        // Only the root and A1 get transfer handlers, which keeps the expected logs short.
        if (&node == &top || &node == &a1) {
            node.OnAdvancedRecvTransfer = [this](VOrvGeneralDistributor* n, TDistributorChannel, std::uint32_t,
                                                 std::string_view data, VOrvGeneralDistributor* lowest,
                                                 bool failed) {
                log.push_back("T" + n->Name + "[" + std::string(data) + "|" + (lowest ? lowest->Name : "-") +
                              "|" + (failed ? "1" : "0") + "]");
            };
        }
    }

    void Receive(std::string_view bytes) { top.ReceiveData(nullptr, bytes); }

    // clock_ and use_ are declared before the nodes, so the nodes are destroyed while the fake
    // clock is still in place.
    FakeClock clock_{5000};
    ScopedClock use_;
    VOrvTopDistributor top{"top"};
    VOrvDistributor a{"A"}, b{"B"}, a1{"A1"};
    std::map<VOrvGeneralDistributor*, Decoder> decoders;
    std::map<VOrvGeneralDistributor*, std::function<void(bool&)>> onPoll;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(Tree, CuttingAndDelivery) {
    struct Case {
        const char* what;
        Decoder da, db, da1;
        std::vector<std::string> chunks;
        Log expected;
    };
    // Tie cases show that with equal lengths a good cut beats a failed one, later nodes win among
    // good cuts, and when all cuts fail the first node takes the piece with processed already set.
    // In the unclaimed case, the transfers show only the newly arrived bytes, while B's poll gets
    // the whole piece "abcd!".
    const Case cases[] = {
        {"5 and 7 of 10 bytes: the 5-byte node first, the rest decoded afresh",
         [](std::string_view s) { return s.size() == 10 ? Want{5} : Want{}; }, Fixed(7), nullptr,
         {"abcdefghij"},
         {"Ttop[abcde|A|0]", "TA1[abcde|A|0]", "PA[abcde|0]", "Ptop[abcde|0]",
          "Ttop[fghij|B|0]", "TA1[fghij|B|0]", "PB[fghij|0]", "Ptop[fghij|0]"}},
        {"tie: the later node wins when its cut is good", Fixed(5), Fixed(5), nullptr,
         {"12345"},
         {"Ttop[12345|B|0]", "TA1[12345|B|0]", "PB[12345|0]", "Ptop[12345|0]"}},
        {"tie: a failed later node loses to a good earlier one", Fixed(5), Fixed(5, true), nullptr,
         {"12345"},
         {"Ttop[12345|A|0]", "TA1[12345|A|0]", "PA[12345|0]", "Ptop[12345|0]"}},
        {"tie: all failed, the first takes it already processed", Fixed(5, true), Fixed(5, true), nullptr,
         {"12345"},
         {"Ttop[12345|A|1]", "TA1[12345|A|1]", "PA[12345|1]", "Ptop[12345|1]"}},
        {"unclaimed bytes are shown once and wait for a taker", nullptr, UpTo('!'), nullptr,
         {"ab", "cd!"},
         {"Ttop[ab|-|1]", "TA1[ab|-|1]", "Ttop[cd!|B|0]", "TA1[cd!|B|0]", "PB[abcd!|0]", "Ptop[abcd!|0]"}},
        {"poll chain: the taker, then its ancestors, one processed flag", nullptr, nullptr, Fixed(3),
         {"xyz"},
         {"Ttop[xyz|A1|0]", "TA1[xyz|A1|0]", "PA1[xyz|0]", "PA[xyz|1]", "Ptop[xyz|1]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // Every case replaces the decoders, so nothing from an earlier case can claim bytes.
        decoders = {{&a, c.da}, {&b, c.db}, {&a1, c.da1}};
        // Only the poll-chain case depends on this. A1 sets the flag, and A and top then log 1.
        onPoll = {{&a1, [](bool& processed) { processed = true; }}};
        for (const auto& chunk : c.chunks) Receive(chunk);
        EXPECT_EQ(log, c.expected);
        // Each case must end with an empty root buffer, or its leftover bytes would feed the next
        // case.
        EXPECT_EQ(top.GetComBuffer(nullptr, kDirRecv)->size(), 0u);
    }
}

TEST_F(Tree, InactiveSubtreeSeesNothing) {
    a.SetActive(kDirRecv, false);
    decoders = {{&a, Fixed(2)}, {&a1, Fixed(1)}, {&b, Fixed(3)}};
    Receive("abc");
    // A's subtree is left out of both decoding and transfers: there is no TA1 entry, and A's
    // shorter cut of 2 does not win.
    EXPECT_EQ(log, (Log{"Ttop[abc|B|0]", "PB[abc|0]", "Ptop[abc|0]"}));
    EXPECT_FALSE(a.GetActive(kDirRecv));
    // Only the receive direction was switched off.
    EXPECT_TRUE(a.GetActive(kDirSend));
}

// Random chunks of a stream of frames and garbage: every byte reaches the
// transfer handlers exactly once and in order, and the frames arrive whole.
TEST_F(Tree, EveryByteShownOnceWhateverTheChunking) {
    // Frames are at most 7 'f' plus CR, so 8 aligned bytes always hold a CR. B's give-up case
    // therefore stays a competing decoder that never actually fires here.
    decoders = {{&a1, UpTo('\r')}, {&b, [](std::string_view s) {
                     // a line consumer: gives up on 8 bytes without a line end
                     return s.size() >= 8 && s.substr(0, 8).find('\r') == std::string_view::npos
                                ? Want{8, true}
                                : Want{};
                 }}};
    std::string shown;
    std::vector<std::string> frames;
    top.OnAdvancedRecvTransfer = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                     std::string_view data, VOrvGeneralDistributor*, bool) { shown += data; };
    a1.OnAdvancedRecvPoll = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                std::string_view data, bool& processed) {
        // Only unprocessed pieces are recorded, so a piece counts once even if A1 were polled for
        // it again.
        if (!processed) frames.emplace_back(data);
        processed = true;
    };
    // A fixed seed keeps the frames and chunk boundaries the same on every run.
    std::mt19937 rng(11);
    std::string stream;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        std::string frame(rng() % 7 + 1, 'f');
        frame += '\r';
        expected.push_back(frame);
        stream += frame;
    }
    for (std::size_t at = 0; at < stream.size();) {
        // Chunks are 1 to 20 bytes, cut short at the end of the stream, so frames are split across
        // chunks and several frames can share one chunk.
        const std::size_t n = std::min<std::size_t>(rng() % 20 + 1, stream.size() - at);
        Receive(std::string_view(stream).substr(at, n));
        at += n;
    }
    EXPECT_EQ(shown, stream);
    EXPECT_EQ(frames, expected);
}

// A consumer that exchanges a secret has its received and sent bytes shown
// as '*' to every transfer and character-poll handler, also while they wait
// unclaimed in pieces, and still takes them as they are.
TEST_F(Tree, MaskedBytesAreShownAsStarsAndTakenAsTheyAre) {
    decoders = {{&b, UpTo('!')}};
    std::string chars, sentShown;
    top.OnAdvancedRecvCharPoll = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t, std::uint8_t c) {
        chars += static_cast<char>(c);
    };
    top.OnAdvancedSendTransfer = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                     std::string_view data, VOrvGeneralDistributor*, bool) { sentShown += data; };
    b.OnAdvancedSendDecode = [](VOrvGeneralDistributor* n, TDistributorChannel ch, std::uint32_t) {
        const auto at = n->GetComBuffer(ch, kDirSend)->View().find('!');
        if (at != std::string_view::npos) n->SetWantedLength(ch, kDirSend, static_cast<std::int32_t>(at + 1));
    };
    std::string sentTaken;
    b.OnAdvancedSendPoll = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t, std::string_view data,
                               bool&) { sentTaken += data; };

    Receive("a!");
    // The mask is set on B, but the "**" entries below are shown with no taker yet: it covers B's
    // bytes while they still wait unclaimed.
    b.SetReceiveMasked(nullptr, true);
    Receive("se");  // unclaimed: shown at once, masked
    Receive("c!");
    // Masking of sent bytes applies to this call only, so the next plain send shows "ok!".
    b.SendComDataMasked("pw!");
    b.SendComDataNodeTime("ok!");
    b.SetReceiveMasked(nullptr, false);
    Receive("b!");
    b.SetReceiveMasked(nullptr, true);
    b.SetDistributor(nullptr);  // leaving the tree lets the mask go
    b.SetDistributor(&top);
    Receive("c!");

    // Masked pieces show stars in transfers, while PB still gets the real "sec!". The last "c!"
    // comes out plain because leaving the tree dropped the mask.
    EXPECT_EQ(log, (Log{"Ttop[a!|B|0]", "TA1[a!|B|0]", "PB[a!|0]", "Ptop[a!|0]",
                        "Ttop[**|-|1]", "TA1[**|-|1]",
                        "Ttop[**|B|0]", "TA1[**|B|0]", "PB[sec!|0]", "Ptop[sec!|0]",
                        "Ttop[b!|B|0]", "TA1[b!|B|0]", "PB[b!|0]", "Ptop[b!|0]",
                        "Ttop[c!|B|0]", "TA1[c!|B|0]", "PB[c!|0]", "Ptop[c!|0]"}));
    // One char poll per received byte: "sec!" appears as four stars between the plain pieces.
    EXPECT_EQ(chars, "a!****b!c!");
    EXPECT_EQ(sentShown, "***ok!");
    EXPECT_EQ(sentTaken, "pw!ok!");
}

TEST_F(Tree, TimerPollRunsChildrenFirstAndAfterEachArrival) {
    for (auto* node : Nodes())
        node->OnTimerPoll = [this](VOrvGeneralDistributor* n, std::uint32_t t) {
            log.push_back("tick " + n->Name + " " + std::to_string(t));
        };
    top.TimerTick();
    // Children before parents: A1, then A, then B, then top. Each node gets the tick time, and
    // NodeTime keeps it.
    EXPECT_EQ(log, (Log{"tick A1 5000", "tick A 5000", "tick B 5000", "tick top 5000"}));
    EXPECT_EQ(a1.NodeTime(), 5000u);

    log.clear();
    clock_.Advance(10);
    // With DoTimerAfterData at its default, an arrival is followed by a whole tick at the current
    // time, 5010.
    Receive("z");  // nobody wants it: shown, then a whole tick
    EXPECT_EQ(log, (Log{"Ttop[z|-|1]", "TA1[z|-|1]", "tick A1 5010", "tick A 5010", "tick B 5010",
                        "tick top 5010"}));

    log.clear();
    top.DoTimerAfterData = false;
    Receive("y");
    EXPECT_EQ(log, (Log{"Ttop[y|-|1]", "TA1[y|-|1]"}));

    log.clear();
    // Disabling A skips A and its whole subtree, so A1 gets no tick either.
    a.GlobalEnabled = false;
    top.TimerTick();
    EXPECT_EQ(log, (Log{"tick B 5010", "tick top 5010"}));
}

// A tick from inside a node's own timer poll only marks that node; the
// ancestors then see the later time.
TEST_F(Tree, ReenteredTickMarksBusyNodes) {
    for (auto* node : Nodes())
        node->OnTimerPoll = [this](VOrvGeneralDistributor* n, std::uint32_t t) {
            log.push_back("tick " + n->Name + " " + std::to_string(t));
        };
    a.OnTimerPoll = [this](VOrvGeneralDistributor*, std::uint32_t t) {
        log.push_back("tick A " + std::to_string(t));
        clock_.Advance(3);
        top.TimerTick();
    };
    top.TimerTick();
    // The nested tick at 5003 skips busy A and its subtree and ticks B and top. The outer tick
    // then continues with B and top at 5003 as well.
    EXPECT_EQ(log, (Log{"tick A1 5000", "tick A 5000", "tick B 5003", "tick top 5003", "tick B 5003",
                        "tick top 5003"}));
    // The busy node's subtree was skipped by the nested tick.
    EXPECT_EQ(a1.NodeTime(), 5000u);
}

TEST_F(Tree, ReentrantDispatchAndSend) {
    decoders = {{&a, UpTo('.')}};
    a.OnAdvancedSendDecode = [](VOrvGeneralDistributor* n, TDistributorChannel ch, std::uint32_t) {
        const auto s = n->GetComBuffer(ch, kDirSend)->View();
        if (!s.empty()) n->SetWantedLength(ch, kDirSend, static_cast<std::int32_t>(s.size()));
    };
    a.OnAdvancedSendPoll = [this](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                  std::string_view data, bool&) { log.push_back("sent " + std::string(data)); };
    bool once = true;
    // `once` keeps the nested Receive from starting the same chain again for "2.".
    onPoll = {{&a, [&](bool&) {
                   if (!once) return;
                   once = false;
                   // Data arriving inside a dispatch of its buffer joins that
                   // dispatch; a send inside it is dispatched at once.
                   Receive("2.");
                   a.SendComDataNodeTime("ack");
               }}};
    Receive("1.");
    // "sent ack" comes before Ptop, so the send ran inside A's poll. "2." is dispatched only after
    // the whole poll chain for "1." has finished.
    EXPECT_EQ(log, (Log{"Ttop[1.|A|0]", "TA1[1.|A|0]", "PA[1.|0]", "sent ack", "Ptop[1.|0]",
                        "Ttop[2.|A|0]", "TA1[2.|A|0]", "PA[2.|0]", "Ptop[2.|0]"}));
}

TEST_F(Tree, SetActiveChildEmptiesTheBuffers) {
    Receive("abc");  // unclaimed, kept
    EXPECT_EQ(top.GetComBuffer(nullptr, kDirRecv)->View(), "abc");
    // A1 is already A's active receive child, so no flag changes and the 3 buffered bytes stay.
    a.SetActiveChild(&a1);  // no flag changes: nothing dropped
    EXPECT_EQ(top.GetComBuffer(nullptr, kDirRecv)->size(), 3u);

    top.SetActiveChild(&b);
    EXPECT_FALSE(a.GetActive(kDirRecv));
    EXPECT_FALSE(a.GetActive(kDirSend));
    EXPECT_TRUE(b.GetActive(kDirRecv));
    // Switching the active child empties the root's receive buffer, so bytes meant for the old
    // subtree never reach B.
    EXPECT_EQ(top.GetComBuffer(nullptr, kDirRecv)->size(), 0u);

    log.clear();
    decoders = {{&b, UpTo('!')}};
    Receive("d!");
    // No TA1 entry, because A's subtree is now inactive.
    EXPECT_EQ(log, (Log{"Ttop[d!|B|0]", "PB[d!|0]", "Ptop[d!|0]"}));

    top.SetActiveChild(nullptr);
    EXPECT_FALSE(b.GetActive(kDirRecv));
}

TEST_F(Tree, ChannelsAreAddedAndDeleted) {
    int x = 0, y = 0, z = 0;
    // Channel 0 is the main channel, keyed by nullptr.
    EXPECT_EQ(top.ChannelCount(), 1);
    EXPECT_EQ(b.GetComBuffer(&x, kDirRecv)->size(), 0u);  // first use adds the channel
    top.ReceiveData(&y, "yy");
    top.ReceiveData(&z, "zzz");
    ASSERT_EQ(top.ChannelCount(), 4);
    EXPECT_EQ(top.ChannelAt(3), &z);
    b.SetWantedLength(&z, kDirSend, 9);
    // Kept to check that the buffer object itself moves with its channel and is not rebuilt.
    const TComBuffer* zbuf = a1.GetComBuffer(&z, kDirRecv);

    EXPECT_TRUE(top.DeleteChannel(&x));
    EXPECT_FALSE(top.DeleteChannel(&x));
    // The last channel moved into the freed index, with its bytes and entries.
    ASSERT_EQ(top.ChannelCount(), 3);
    EXPECT_EQ(top.ChannelAt(1), &z);
    EXPECT_EQ(top.ChannelAt(2), &y);
    // Buffers are indexed by channel*2 + direction, so z's receive buffer now sits at index 2 +
    // kDirRecv.
    EXPECT_EQ(top.GetComBufferByIndex(1 * 2 + kDirRecv), zbuf);
    EXPECT_EQ(a1.GetComBufferByIndex(1 * 2 + kDirRecv)->View(), "zzz");
    EXPECT_EQ(b.GetWantedLengthByIndex(1 * 2 + kDirSend), 9);
    EXPECT_EQ(a1.GetComBuffer(&y, kDirRecv)->View(), "yy");

    EXPECT_TRUE(top.DeleteChannel(&y));
    EXPECT_TRUE(top.DeleteChannel(&z));
    EXPECT_EQ(top.ChannelCount(), 1);
    // Only the main channel is left, so index 2, channel 1, is out of range.
    EXPECT_THROW(a.GetWantedLengthByIndex(2), EQvError);
}

TEST_F(Tree, MainChannelDeletedInsideItsDispatchStaysUsable) {
    decoders = {{&a, UpTo('.')}};
    bool once = true;
    onPoll = {{&a, [&](bool&) {
                   // nullptr deletes the main channel while its own buffer is being dispatched.
                   if (once) top.DeleteChannel(nullptr);
                   once = false;
               }}};
    Receive("1.2.");
    // The dispatch stopped at once, the rest of the buffer was emptied.
    EXPECT_EQ(log, (Log{"Ttop[1.|A|0]", "TA1[1.|A|0]", "PA[1.|0]"}));
    EXPECT_TRUE(top.IsReleased(0));
    log.clear();
    Receive("3.");
    EXPECT_EQ(log, (Log{"Ttop[3.|A|0]", "TA1[3.|A|0]", "PA[3.|0]", "Ptop[3.|0]"}));
}

// A claims one byte at a time, so each byte gets its own poll and a deletion can land between
// them.
TEST_F(Tree, ChannelDeletedInsideItsDispatch) {
    int x = 0, y = 0;
    top.FindOrAddChannel(&x);
    top.FindOrAddChannel(&y);
    std::vector<std::string> seen;
    a.OnAdvancedRecvDecode = [](VOrvGeneralDistributor* n, TDistributorChannel ch, std::uint32_t) {
        const auto s = n->GetComBuffer(ch, kDirRecv)->View();
        if (!s.empty()) n->SetWantedLength(ch, kDirRecv, 1);
    };
    a.OnAdvancedRecvPoll = [&](VOrvGeneralDistributor*, TDistributorChannel ch, std::uint32_t,
                               std::string_view data, bool&) {
        seen.push_back((ch == &x ? "x:" : ch == &y ? "y:" : "?:") + std::string(data));
        if (ch == &y && data == "1") top.DeleteChannel(&x);  // y moves into x's index
        if (ch == &x && data == "1") top.DeleteChannel(&x);  // ends its own dispatch
    };
    top.ReceiveData(&x, "123");
    // Deleting x inside its own dispatch ends it, so "2" and "3" are never seen.
    EXPECT_EQ(seen, (std::vector<std::string>{"x:1"}));
    // Main and y remain.
    EXPECT_EQ(top.ChannelCount(), 2);

    seen.clear();
    top.FindOrAddChannel(&x);  // y at 1, x at 2
    top.ReceiveData(&y, "123");
    // y's dispatch follows its channel to the new index and goes on.
    EXPECT_EQ(seen, (std::vector<std::string>{"y:1", "y:2", "y:3"}));
    EXPECT_EQ(top.ChannelCount(), 2);
    EXPECT_EQ(top.ChannelAt(1), &y);
    top.DeleteChannel(&y);
}

// A consumer that frees its own node from inside its handlers (a protocol
// component released inside its own event): the tree goes on without it.
TEST_F(Tree, NodeFreedInsideItsOwnHandlers) {
    auto doomed = std::make_unique<VOrvDistributor>("D");
    doomed->SetDistributor(&a);
    Hook(*doomed);
    decoders = {{doomed.get(), Fixed(2)}, {&b, Fixed(3)}};
    // The node frees itself while its own poll chain is still running.
    onPoll = {{doomed.get(), [&](bool& processed) {
                   processed = true;
                   doomed.reset();
               }}};
    Receive("abcde");
    // A and top are still polled for "ab" after D is gone, and the rest, "cde", goes on to B.
    EXPECT_EQ(log, (Log{"Ttop[ab|D|0]", "TA1[ab|D|0]", "PD[ab|0]", "PA[ab|1]", "Ptop[ab|1]",
                        "Ttop[cde|B|0]", "TA1[cde|B|0]", "PB[cde|0]", "Ptop[cde|0]"}));
    EXPECT_EQ(a.Children().size(), 1u);

    // The same from its timer poll and from its transfer handler.
    doomed = std::make_unique<VOrvDistributor>("D");
    doomed->SetDistributor(&a);
    doomed->OnTimerPoll = [&](VOrvGeneralDistributor*, std::uint32_t) { doomed.reset(); };
    a.OnTimerPoll = [this](VOrvGeneralDistributor*, std::uint32_t) { log.push_back("tick A"); };
    log.clear();
    top.TimerTick();
    // Only A logs: D freed itself during the tick, and neither A1 nor top has a timer handler in
    // this test.
    EXPECT_EQ(log, (Log{"tick A"}));
    EXPECT_FALSE(doomed);

    doomed = std::make_unique<VOrvDistributor>("D");
    doomed->SetDistributor(&top);
    Hook(*doomed);
    decoders = {{doomed.get(), Fixed(1)}};
    doomed->OnAdvancedRecvTransfer = [&](VOrvGeneralDistributor*, TDistributorChannel, std::uint32_t,
                                         std::string_view, VOrvGeneralDistributor*, bool) { doomed.reset(); };
    log.clear();
    Receive("q");
    EXPECT_FALSE(doomed);
    // The piece was still removed from the root's buffer even though its taker vanished in the
    // transfer handler.
    EXPECT_EQ(top.GetComBuffer(nullptr, kDirRecv)->size(), 0u);
}

TEST_F(Tree, HandlerExceptionsReleaseTheGuards) {
    decoders = {{&a, UpTo('.')}};
    bool fail = true;
    onPoll = {{&a, [&](bool&) {
                   if (fail) throw EQvError("boom");
               }}};
    a.OnTimerPoll = [&](VOrvGeneralDistributor*, std::uint32_t) {
        if (fail) throw EQvError("tick");
    };
    // The exception reaches the caller of Receive and of TimerTick.
    EXPECT_THROW(Receive("1."), EQvError);
    EXPECT_THROW(top.TimerTick(), EQvError);
    fail = false;
    log.clear();
    Receive("2.");
    // The normal full log shows that no guard was left set by the throws: the buffer is dispatched
    // again and nothing is left over from "1.".
    EXPECT_EQ(log, (Log{"Ttop[2.|A|0]", "TA1[2.|A|0]", "PA[2.|0]", "Ptop[2.|0]"}));
}

TEST(TreeShape, ParentsChildrenAndRoots) {
    VOrvTopDistributor top("top");
    VOrvDistributor a("A"), b("B"), c("C");
    b.SetDistributor(&a);
    c.SetDistributor(&b);
    EXPECT_EQ(c.GetTopDistributor(), nullptr);
    // C is under B, which is under A, so making C A's parent would close a loop. The call is
    // refused and A stays without a parent.
    a.SetDistributor(&c);  // a cycle: refused
    EXPECT_EQ(a.GetDistributor(), nullptr);

    int ch = 0;
    a.SetDistributor(&top);
    top.FindOrAddChannel(&ch);
    EXPECT_EQ(c.GetTopDistributor(), &top);
    // FindOrAddChannel gave every node entries for channel 1; index 3 is channel 1, kDirSend, and
    // starts at 0.
    EXPECT_EQ(c.GetWantedLengthByIndex(3), 0);  // entries for the new channel

    // Without a root the chain cannot send or find buffers.
    b.SetDistributor(nullptr);
    EXPECT_EQ(c.GetTopDistributor(), nullptr);
    EXPECT_THROW(c.GetWantedLengthByIndex(2), EQvError);
    try {
        c.SendComDataNodeTime("x");
        FAIL();
    } catch (const EQvError& e) {
        // The exact message is checked, so changing the error text will break this test.
        EXPECT_STREQ(e.what(), "SendComData: VOrvDistributor chain does not begin with VOrvTopDistributor");
    }
    try {
        c.GetComBufferByIndex(0);
        FAIL();
    } catch (const EQvError& e) {
        EXPECT_STREQ(e.what(), "GetComBuffer: VOrvDistributor chain does not begin with VOrvTopDistributor");
    }
    EXPECT_THROW(c.GetActive(2), EQvError);

    // Leaving a parent: the last child takes the place.
    VOrvDistributor d("D"), e("E");
    b.SetDistributor(&top);
    d.SetDistributor(&top);
    e.SetDistributor(&top);
    a.SetDistributor(nullptr);
    ASSERT_EQ(top.Children().size(), 3u);
    // Top's children were A, B, D, E. Removing A moves the last one, E, into index 0.
    EXPECT_EQ(top.Children()[0], &e);
    // Removes the channel added above before the nodes go out of scope.
    top.DeleteChannel(&ch);
}

TEST(TreeShape, SendEchoesIntoTheSendBuffer) {
    FakeClock clock(42);
    ScopedClock use(clock);
    VOrvTopDistributor top("top");
    VOrvDistributor node("N");
    node.SetDistributor(&top);
    std::string shown;
    top.OnComSendTransfer = [&](VOrvGeneralDistributor*, std::uint32_t, std::string_view data,
                                VOrvGeneralDistributor* lowest, bool failed) {
        shown += std::string(data) + (lowest ? "+" : "-") + (failed ? "!" : "") + ";";
    };
    std::string chars;
    node.OnComSendCharPoll = [&](VOrvGeneralDistributor*, std::uint32_t, std::uint8_t c) { chars += char(c); };
    node.SendComDataNodeTime("hello");
    // No node claims the send, so the transfer has no taker ("-") and is marked failed ("!").
    EXPECT_EQ(shown, "hello-!;");
    EXPECT_EQ(chars, "hello");
    // Index 1 is the main channel's send buffer; the call drops its first 2 bytes.
    top.ConsumeBuffer(1, 2);
    EXPECT_EQ(top.GetComBuffer(nullptr, kDirSend)->View(), "llo");
    top.ConsumeBuffer(1, -5);  // only a developer check
    // A count larger than the buffer empties it.
    top.ConsumeBuffer(1, 99);
    EXPECT_EQ(top.GetComBuffer(nullptr, kDirSend)->size(), 0u);
}

// Nodes go with their owners, which are being torn down: no handler runs
// from a destructor, whatever was left buffered, wanted or bound.
TEST(TreeShape, DestroyingNodesCallsNoHandler) {
    FakeClock clock(7);
    ScopedClock use(clock);
    bool destroying = false;
    int lateCalls = 0;
    // Counts only calls made after `destroying` is set, so handlers running during setup do not
    // count.
    const auto late = [&](auto&&...) {
        if (destroying) ++lateCalls;
    };
    // A stub link whose every operation succeeds, so binding it to the root is enough to test
    // teardown with a handler in place.
    struct Link : VOrvCommunicationComponent {
        std::string GetConfigAsString() const override { return {}; }
        void SetConfigAsString(const std::string&) override {}
        bool Open() override { return true; }
        void Close() override {}
        bool Send(const void*, std::uint32_t) override { return true; }
        bool IsOpen() const override { return true; }
        TCommState GetState() const override { return TCommState::Open; }
    } link;

    auto top = std::make_unique<VOrvTopDistributor>("top");
    auto a = std::make_unique<VOrvDistributor>("A");
    VOrvDistributor a1("A1"), b("B");
    a->SetDistributor(top.get());
    a1.SetDistributor(a.get());
    b.SetDistributor(top.get());
    top->SetComHandler(&link);
    top->OnUpdateHandler = late;
    for (VOrvGeneralDistributor* node : {static_cast<VOrvGeneralDistributor*>(top.get()),
                                          static_cast<VOrvGeneralDistributor*>(a.get()),
                                          static_cast<VOrvGeneralDistributor*>(&a1),
                                          static_cast<VOrvGeneralDistributor*>(&b)}) {
        node->OnTimerPoll = late;
        node->OnAdvancedComDecode = late;
        for (int direction : {kDirRecv, kDirSend}) {
            auto& h = node->Handlers(direction);
            h.Decode = late;
            h.Poll = late;
            h.CharPoll = late;
            h.Transfer = late;
            h.AdvancedDecode = late;
            h.AdvancedPoll = late;
            h.AdvancedCharPoll = late;
            h.AdvancedTransfer = late;
        }
    }
    // Bytes nobody took stay in the buffers; a node wants more of them.
    top->ReceiveData(nullptr, std::string_view("abc"));
    a1.SendComDataNodeTime("xyz");
    // A pending wanted length makes sure teardown does not try to finish a cut.
    a1.SetWantedLength(nullptr, kDirRecv, 9);

    destroying = true;
    // Destroying A also cuts its child A1 off from the root, as the final check shows.
    a.reset();  // a node with a child of its own
    top->DeleteChannel(nullptr);
    // B stays alive, but the root it hangs from goes away, so B is left without a top distributor.
    top.reset();  // the root, with its link bound and a child
    EXPECT_EQ(lateCalls, 0);
    EXPECT_EQ(b.GetTopDistributor(), nullptr);
    EXPECT_EQ(a1.GetTopDistributor(), nullptr);
}

}  // namespace
}  // namespace qv
