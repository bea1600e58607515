// The Fatek PLC client: register names and value texts, the frame of a
// request, the packing of requests, the decoding of replies and of another
// master's exchange, and what a late reply may not do; the last also over a
// pseudo-terminal with the simulated controller.
#include "link/fatek.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/link/script_link.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_fatek.h"
#include "tests/sim/sim_link.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using Change = std::pair<std::string, std::int32_t>;

TEST(FatekNames, NamesAreReadAsTheControllerWritesThem) {
    struct Case {
        const char* text;
        const char* name;  // nullptr: no name
        std::uint8_t kind;
        std::size_t end;
    };
    const Case cases[] = {
        {"D00010", "D00010", vof_k16, 6},   {"d10", "D00010", vof_k16, 3},      {"DD7", "DD00007", vof_k32, 3},
        {"dr00012", "DR00012", vof_k32, 7}, {"R123456", "R12345", vof_k16, 6}, {"wm12", "WM0012", vof_k16, 4},
        {"WX0001", "WX0001", vof_k16, 6},   {"wy3", "WY0003", vof_k16, 3},      {"X1A", "X0001", vof_kBit, 2},
        {"c9999", "C9999", vof_kBit, 5},    {"T12", "T0012", vof_kBit, 3},      {"M0005Y0006", "M0005", vof_kBit, 5},
        {"S", "S0000", vof_kBit, 1},        {"DX1", nullptr, 0, 0},             {"W1", nullptr, 0, 0},
        {"Q0001", nullptr, 0, 0},           {"D", nullptr, 0, 0},               {"", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::size_t pos = 0;
        std::string name = "unchanged";
        std::uint8_t kind = 99;
        ASSERT_EQ(ParseRegisterName(c.text, pos, name, kind), c.name != nullptr);
        if (!c.name) {
            EXPECT_EQ(pos, 0u);
            continue;
        }
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(pos, c.end);
    }
}

TEST(FatekNames, TheNextRegisterCarriesUntilALetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"R00099", "R00100"}, {"R00001", "R00002"}, {"X0009", "X0010"}, {"DD00019", "DD00020"},
        {"WM0999", "WM1000"}, {"R99999", ""},       {"C9999", ""},      {"X", ""},
    };
    for (const auto& [name, next] : cases) EXPECT_EQ(IncrementRegisterName(name), next) << name;
}

TEST(FatekValues, ValueTextsByKind) {
    struct Case {
        std::uint8_t kind;
        std::int32_t value;
        const char* text;
        std::int32_t readBack;
    };
    const Case cases[] = {
        {vof_kBit, 0, "0", 0},         {vof_kBit, 1, "1", 1},           {vof_kBit, -7, "1", 1},
        {vof_k16, -1, "FFFF", -1},     {vof_k16, 0x7FFF, "7FFF", 0x7FFF}, {vof_k16, -32768, "8000", -32768},
        {vof_k16, 0x1234, "1234", 0x1234}, {vof_k32, -1, "FFFFFFFF", -1}, {vof_k32, 0x12345678, "12345678", 0x12345678},
        {vof_k32, INT_MIN, "80000000", INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatRegisterValue(c.kind, c.value), c.text);
        std::size_t pos = 0;
        std::int32_t value = 0;
        ASSERT_TRUE(ParseRegisterValue(c.text, pos, c.kind, value));
        EXPECT_EQ(value, c.readBack);
        EXPECT_EQ(pos, std::string_view(c.text).size());
    }
    // Lower-case digits read; anything else, or a text that ends first, does not.
    const std::pair<std::uint8_t, const char*> good[] = {{vof_k16, "ffff"}, {vof_k32, "0000abcd"}};
    for (const auto& [kind, text] : good) {
        std::size_t pos = 0;
        std::int32_t value = 0;
        EXPECT_TRUE(ParseRegisterValue(text, pos, kind, value)) << text;
    }
    const std::pair<std::uint8_t, const char*> bad[] = {{vof_kBit, "2"}, {vof_kBit, ""},  {vof_k16, "FFF"},
                                                       {vof_k16, "12G4"}, {vof_k32, "1234567"}};
    for (const auto& [kind, text] : bad) {
        std::size_t pos = 0;
        std::int32_t value = 5;
        EXPECT_FALSE(ParseRegisterValue(text, pos, kind, value)) << text;
        EXPECT_EQ(pos, 0u);
        EXPECT_EQ(value, 5);
    }
}

TEST(FatekClient, TheStationTakesTwoHexadecimalDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"1F", "1F"}, {"7Bxyz", "7B"}, {"0G", "01"}, {"A", "01"}, {"", "01"}, {"G1", "01"},
    };
    for (const auto& [text, address] : cases) {
        VOrvFatek plc;
        plc.SetAddress(text);
        EXPECT_EQ(plc.GetAddress(), address) << text;
    }
}

// The client on a scripted link, on a fake clock; replies come from the
// simulated controller's frame maker (written on its own).
struct FatekLine {
    FatekLine() {
        top.SetComHandler(&link);
        plc.SetDistributor(&top);
        plc.SetActivityMode(vof_amActive);
        plc.OnChangeValue = [this](VOrvFatek*, const std::string& name, std::int32_t value) {
            changes.push_back({name, value});
        };
        plc.OnError = [this](VOrvFatek*, const std::string& text) { errors.push_back(text); };
        plc.OnChangeState = [this](VOrvFatek*, std::uint8_t state) { states.push_back(state); };
    }
    ~FatekLine() {
        plc.SetDistributor(nullptr);
        top.SetComHandler(nullptr);
    }
    void Tick(std::uint32_t ms = 10) {
        clock.Advance(ms);
        top.TimerTick();
    }
    // The request text (command and data) of the last frame sent, and
    // forgets what was sent.
    std::string Request() {
        const std::string frame = link.sent;
        link.sent.clear();
        if (frame.size() < 8) return {};
        return frame.substr(3, frame.size() - 6);
    }
    void Reply(const std::string& text) { link.Deliver(sim::PlcPersona::MakeFrame("01", text)); }

    FakeClock clock{1000};
    ScopedClock useClock{clock};
    test::ScriptLink link;
    VOrvTopDistributor top{"top"};
    VOrvFatek plc;
    std::vector<Change> changes;
    std::vector<std::string> errors;
    std::vector<int> states;
};

TEST(FatekClient, TheExampleRequestIsFramedWithItsChecksum) {
    FatekLine line;
    for (const char* name : {"D00010", "D00011", "D00012"}) ASSERT_TRUE(line.plc.WatchRegister(name));
    line.Tick();
    // The checksum as an independent tool computes it.
    int status = -1;
    const std::string sum = test::RunTool(
        "/usr/bin/python3 -c \"import sys; f = b'\\x02' + b'01' + b'4603D00010'; "
        "sys.stdout.write('%02X' % (sum(f) % 256))\"",
        &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(sum.size(), 2u);
    EXPECT_EQ(line.link.sent, "\x02" "01" "4603D00010" + sum + "\x03");
}

// Each poll packs what it can into one request: writes first, then a run of
// consecutive registers, then any others, within the controller's limits;
// no request counts more registers than its two count digits can say.
TEST(FatekClient, PollsPackRequestsWithinTheLimits) {
    struct Case {
        const char* what;
        std::function<void(VOrvFatek&)> setUp;
        std::string request;  // command, count and the first register
        std::size_t length;   // of the request text
    };
    auto watch = [](VOrvFatek& plc, const char* format, int from, int to, int step = 1) {
        for (int n = from; n <= to; n += step) {
            char name[16];
            std::snprintf(name, sizeof name, format, n);
            plc.WatchRegister(name);
        }
    };
    const Case cases[] = {
        {"writes go first, as many as S49 lets through",
         [&](VOrvFatek& plc) {
             watch(plc, "D%05d", 1, 3);
             for (int n = 1; n <= 60; ++n) plc.WriteRegister("R" + std::to_string(n), n);
         },
         "4932R00001", 4 + 50 * 10},
        {"a bit and a 32-bit value written", [](VOrvFatek& plc) {
             plc.WriteRegister("Y3", 7);
             plc.WriteRegister("DD2", -2);
         },
         "4902DD00002FFFFFFFEY00031", 25},
        {"a run of consecutive registers", [&](VOrvFatek& plc) { watch(plc, "D%05d", 10, 12); }, "4603D00010", 10},
        {"a run ends at C46 registers",
         [&](VOrvFatek& plc) {
             plc.Options.MaxCommLengths.C46 = 6;
             watch(plc, "D%05d", 1, 10);
         },
         "4606D00001", 10},
        {"a 32-bit register counts as two",
         [&](VOrvFatek& plc) {
             plc.Options.MaxCommLengths.C46 = 6;
             watch(plc, "DD%05d", 1, 5);
         },
         "4603DD00001", 11},
        {"a run ends at C46 registers, by default 254", [&](VOrvFatek& plc) { watch(plc, "R%05d", 1, 300); },
         "46FER00001", 10},
        {"a raised C46 still never counts more than 255",
         [&](VOrvFatek& plc) {
             plc.Options.MaxCommLengths.C46 = 1000;
             watch(plc, "R%05d", 1, 300);
         },
         "46FFR00001", 10},
        {"fewer than three in a row go with the others",
         [&](VOrvFatek& plc) {
             watch(plc, "D%05d", 10, 11);
             watch(plc, "R%05d", 5, 5);
         },
         "4803D00010", 4 + 18},
        {"300 bit registers never give a count above 255", [&](VOrvFatek& plc) { watch(plc, "X%04d", 1, 599, 2); },
         "48FFX0001", 4 + 255 * 5},
        {"a raised C48 still never counts more than 255",
         [&](VOrvFatek& plc) {
             plc.Options.MaxCommLengths.C48 = 1000;
             watch(plc, "X%04d", 1, 599, 2);
         },
         "48FFX0001", 4 + 255 * 5},
        {"R48 limits the data expected",
         [&](VOrvFatek& plc) {
             plc.Options.MaxCommLengths.R48 = 20;
             watch(plc, "DD%05d", 1, 9, 2);
         },
         "4802DD00001", 4 + 2 * 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FatekLine line;
        c.setUp(line.plc);
        line.Tick();
        const std::string request = line.Request();
        EXPECT_EQ(request.substr(0, c.request.size()), c.request);
        EXPECT_EQ(request.size(), c.length);
    }
}

TEST(FatekClient, RepliesOf46To49HandTheirValuesOn) {
    struct Case {
        const char* what;
        std::function<void(FatekLine&)> request;
        std::string reply;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        {"46: consecutive registers from the first",
         [](FatekLine& l) {
             for (const char* n : {"D00010", "D00011", "D00012"}) l.plc.WatchRegister(n);
             l.Tick();
         },
         "460" "0001" "FFFF" "7FFF",
         {{"D00010", 1}, {"D00011", -1}, {"D00012", 0x7FFF}}},
        {"48: names from the request, values from the reply",
         [](FatekLine& l) {
             l.plc.WatchRegister("R00001");
             l.plc.WatchRegister("X0005");
             l.plc.WatchRegister("DR00003");
             l.Tick();
         },
         "480" "00000010" "1234" "1",
         {{"DR00003", 16}, {"R00001", 0x1234}, {"X0005", 1}}},
        {"49: the values written",
         [](FatekLine& l) {
             l.plc.WriteRegister("DD00002", -2);
             l.plc.WriteRegister("Y0003", 1);
             l.Tick();
         },
         "490",
         {{"DD00002", -2}, {"Y0003", 1}}},
        {"47, the application's own: consecutive values written",
         [](FatekLine& l) {
             l.plc.SetActivityMode(vof_amPassive);
             l.plc.SendRequest("4702R00001" "0005" "0006");
         },
         "470",
         {{"R00001", 5}, {"R00002", 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FatekLine line;
        c.request(line);
        ASSERT_TRUE(line.plc.IsWaiting());
        line.Reply(c.reply);
        EXPECT_EQ(line.changes, c.changes);
        EXPECT_TRUE(line.errors.empty());
        EXPECT_EQ(line.states, std::vector<int>{2});
        EXPECT_FALSE(line.plc.IsWaiting());
        for (const auto& v : line.plc.Values()) {
            EXPECT_FALSE(v.WritePending) << v.Name;
            EXPECT_FALSE(v.ReadPending) << v.Name;
        }
        // The same values again are no news.
        line.changes.clear();
        c.request(line);
        if (line.plc.IsWaiting()) line.Reply(c.reply);
        for (const auto& change : line.changes) EXPECT_EQ(line.plc.FindValue(change.first), nullptr) << change.first;
    }
}

TEST(FatekClient, DamagedOrMismatchedRepliesAreReportedAndNotUsed) {
    struct Case {
        const char* what;
        std::string frame;
        std::string error;
    };
    const std::string good = sim::PlcPersona::MakeFrame("01", "460" "0001" "0002" "0003");
    std::string badSum = good;
    badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
    const std::string errorChar = sim::PlcPersona::MakeFrame("01", "464");
    const std::string otherCommand = sim::PlcPersona::MakeFrame("01", "480" "0001");
    const std::string otherStation = sim::PlcPersona::MakeFrame("02", "460" "0001" "0002" "0003");
    const Case cases[] = {
        {"a wrong checksum", badSum, "Chybne CRC nebo vracena chyba: " + badSum},
        {"an error character", errorChar, "Chybne CRC nebo vracena chyba: " + errorChar},
        {"another station", otherStation, "Chybne CRC nebo vracena chyba: " + otherStation},
        {"the reply to another command", otherCommand,
         "Zacatek odpovedi (02 30 31 34 38 ) nesouhlasi se zacatkem dotazu (02 30 31 34 36 )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FatekLine line;
        for (const char* n : {"D00010", "D00011", "D00012"}) line.plc.WatchRegister(n);
        line.Tick();
        line.link.Deliver(c.frame);
        EXPECT_EQ(line.errors, std::vector<std::string>{c.error});
        EXPECT_TRUE(line.changes.empty());
        // Still awaited: its own reply is taken.
        line.link.Deliver(good);
        EXPECT_EQ(line.changes, (std::vector<Change>{{"D00010", 1}, {"D00011", 2}, {"D00012", 3}}));
    }
}

// A time-out gives the request up and forgets it: a reply that comes after
// all is reported and its values are not used, and the next request waits
// until the line has been quiet for 300 ms.
TEST(FatekClient, ALateReplyIsNoReplyToTheNextRequest) {
    FatekLine line;
    for (const char* n : {"D00010", "D00011", "D00012"}) line.plc.WatchRegister(n);
    line.plc.WriteRegister("R00007", 9);
    line.Tick();
    EXPECT_EQ(line.Request(), "4901R000070009");
    line.Tick(10 + 300);  // the allowance (10 characters) and the grace
    line.Tick(10);
    EXPECT_EQ(line.states, std::vector<int>{0});
    line.Tick(200);
    line.Reply("490");  // late
    ASSERT_EQ(line.errors.size(), 1u);
    EXPECT_EQ(line.errors[0].rfind("Odpoved bez dotazu: ", 0), 0u);
    EXPECT_TRUE(line.changes.empty());
    EXPECT_TRUE(line.plc.FindValue("R00007")->WritePending);
    line.Tick(290);  // quiet for 290 ms since the late reply
    EXPECT_EQ(line.Request(), "");
    line.Tick(20);
    EXPECT_EQ(line.Request(), "4901R000070009");
}

// Another master asks, a controller answers: the listener reports every
// value it sees. A request whose sixth character is not "0" is taken as
// such; one whose count begins with "0" looks like a reply and is first
// reported as not matching.
TEST(FatekClient, AListenerReportsTheValuesOfAnotherMastersExchange) {
    using sim::PlcPersona;
    const std::vector<std::string> exchange = {
        PlcPersona::MakeFrame("01", "4603D00010"),
        PlcPersona::MakeFrame("01", "460" "0001" "0002" "FFFF"),
        PlcPersona::MakeFrame("01", "4612R00001"),
        PlcPersona::MakeFrame("01", "460" + [] {
            std::string values;
            for (int n = 1; n <= 0x12; ++n) values += FormatRegisterValue(vof_k16, n * 16);
            return values;
        }()),
        "noise",
        PlcPersona::MakeFrame("01", "4901Y00021"),
        PlcPersona::MakeFrame("01", "490"),
        PlcPersona::MakeFrame("01", "4603D00010"),
        PlcPersona::MakeFrame("01", "460" "0001" "0002" "FFFF"),
    };
    std::string stream;
    for (const auto& piece : exchange) stream += piece;
    std::vector<Change> expected = {{"D00010", 1}, {"D00011", 2}, {"D00012", -1}};
    for (int n = 1; n <= 0x12; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "R%05d", n);
        expected.push_back({name, n * 16});
    }
    expected.push_back({"Y0002", 1});
    // Seen again, and reported again.
    expected.insert(expected.end(), {{"D00010", 1}, {"D00011", 2}, {"D00012", -1}});

    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        FatekLine line;
        line.plc.SetActivityMode(vof_amListening);
        line.plc.WatchRegister("D00010");
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = std::min<std::size_t>(random() % 12 + 1, stream.size() - at);
            line.link.Deliver(std::string_view(stream).substr(at, n));
            at += n;
        }
        EXPECT_EQ(line.changes, expected);
        // The noise, and each request whose count begins with "0".
        ASSERT_EQ(line.errors.size(), 4u);
        EXPECT_EQ(line.errors[0].rfind("Zacatek odpovedi", 0), 0u);
        EXPECT_EQ(line.errors[1], "Chybne CRC nebo vracena chyba: noise");
        EXPECT_TRUE(line.link.sent.empty());
    }
}

}  // namespace
}  // namespace qv

namespace qv::sim {
namespace {

using namespace std::chrono_literals;

// Over a real tty: the controller answers a write later than its allowance,
// its answer to the next attempt reports an error, and the first read's
// answer is damaged. The late answer is
// no answer to any later request, so no value reaches a register that the
// controller does not hold, and a write stays pending until the controller
// has taken it.
TEST(FatekLine, ALateReplyNeverChangesAnotherRegisterOrClearsAPendingWrite) {
    PlcOptions options;
    options.registers = {{"R00001", 0x0AAA}, {"R00002", 0x0BBB}, {"R00003", 0x0CCC}, {"D00005", 1}};
    options.error_replies = {2};
    DeviceSimulator sim(std::make_unique<PlcPersona>(options));
    sim.AddFault({Fault::Kind::Delay, 1, -1, 450});
    sim.AddFault({Fault::Kind::CorruptChecksum, 4, -1, 0});  // the first read's reply
    sim.Start();
    SimLink link(sim.SlavePath());
    VOrvFatek plc;
    plc.SetDistributor(&link.root);
    ASSERT_TRUE(link.Open());

    auto held = [&](const std::string& name) {
        return sim.WithPersona<PlcPersona>([&](PlcPersona& p) { return p.Register(name); });
    };
    int wrong = 0, timeOuts = 0;
    plc.OnChangeValue = [&](VOrvFatek*, const std::string& name, std::int32_t value) {
        if (held(name) != value) ++wrong;
    };
    plc.OnChangeState = [&](VOrvFatek* sender, std::uint8_t state) {
        if (state == 0) ++timeOuts;
        // A write cleared is one the controller holds.
        if (const auto* v = sender->FindValue("D00005"); v && !v->WritePending && held("D00005") != v->ValueToWrite)
            ++wrong;
    };
    for (const char* name : {"R00001", "R00002", "R00003"}) plc.WatchRegister(name);
    plc.WriteRegister("D00005", 1);
    plc.SetActivityMode(vof_amActive);
    // The application changes its mind while the first write is out.
    ASSERT_TRUE(link.RunUntil([&] { return plc.IsWaiting(); }, 30s));
    plc.WriteRegister("D00005", 2);
    const bool done = link.RunUntil(
        [&] {
            const auto* d = plc.FindValue("D00005");
            return d && !d->WritePending && d->ValueToWrite == 2 && plc.FindValue("R00003")->Known;
        },
        30s);
    plc.SetActivityMode(vof_amPassive);
    plc.SetDistributor(nullptr);
    ASSERT_TRUE(done);
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(timeOuts, 2);  // the error reply and the damaged one, at least
    EXPECT_EQ(held("D00005"), 2);
    for (const char* name : {"R00001", "R00002", "R00003"}) EXPECT_EQ(plc.FindValue(name)->LastValue, held(name));
}

}  // namespace
}  // namespace qv::sim
