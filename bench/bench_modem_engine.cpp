// The modem engine's two hot paths, with twelve handlers as the GSM
// component has them:
//   modem_lines_per_s  answer lines delivered 20 a read through the channel
//                      tree and the engine (each read also runs a tick);
//   modem_command_us   one active poll in which a handler queues five
//                      commands, until the line has gone out, been cut by the
//                      send splitter and booked by SendLine.
// And the GSM component against the simulator's modem:
//   modem_escape_ms    fake time from Restart (Active) to the modem usable,
//                      for a modem in command mode with the default time-outs;
//   modem_idle_tick_us one 10 ms tick of the ready, idle component with all
//                      its handlers and trackers.
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "link/comm_component.h"
#include "link/distributor.h"
#include "modem/dect_modem.h"
#include "modem/gsm_modem.h"
#include "platform/clock.h"
#include "tests/link/script_link.h"
#include "tests/sim/sim_gsm_modem.h"

namespace {

using namespace qv;

// A link that forgets what it sends.
class NullLink : public VOrvCommunicationComponent {
public:
    std::string GetConfigAsString() const override { return {}; }
    void SetConfigAsString(const std::string&) override {}
    bool Open() override { return true; }
    void Close() override {}
    bool Send(const void*, std::uint32_t length) override {
        sent += length;
        return true;
    }
    bool IsOpen() const override { return true; }
    TCommState GetState() const override { return TCommState::Open; }
    std::uint64_t sent = 0;
};

// A handler that owns some commands, claims them, takes the lines while its
// command is current and counts what it sees.
class CountingHandler : public VOrvDECTModemPerif {
public:
    CountingHandler(VOrvDECTModem& engine, std::vector<std::string> owns)
        : VOrvDECTModemPerif(engine), owns_(std::move(owns)) {}

    std::vector<std::string> queue;  // queued on every active poll
    std::uint64_t lines = 0, polls = 0, claimed = 0;

    void PollActive(std::uint32_t) override {
        ++polls;
        for (const auto& c : queue) AddCommand(c, false, false);
    }
    void EstimateReplyTime(std::uint32_t& ms, std::string& list) override {
        const std::size_t n = Head(list);
        if (n == 0) return;
        ms += 300;
        list.erase(0, n);
    }
    void CommandDone(std::uint32_t, std::string& list) override {
        const std::size_t n = Head(list);
        current_ = n != 0;
        if (n == 0) return;
        ++claimed;
        list.erase(0, n);
    }
    void ReceiveLine(std::uint32_t, const std::string& line, bool&, bool& handled) override {
        ++lines;
        if (current_ && !line.empty()) handled = true;
        if (Engine().CurrentResult() != VOrvDECTModemResult::Intermediate) current_ = false;
    }
    std::string GetHint() const override { return "Hint"; }
    bool IsReadyToGo() const override { return true; }
    bool IsBusy() const override { return false; }

private:
    std::size_t Head(const std::string& list) const {
        for (const auto& c : owns_)
            if (list.compare(0, c.size(), c) == 0 && (list.size() == c.size() || list[c.size()] == ';'))
                return c.size();
        return 0;
    }
    std::vector<std::string> owns_;
    bool current_ = false;
};

struct Bench {
    FakeClock clock{1000};
    ScopedClock useClock{clock};
    NullLink link;
    VOrvTopDistributor top{"top"};
    VOrvDECTModem modem;
    std::vector<CountingHandler*> handlers;
    std::uint64_t shown = 0;

    Bench() {
        top.SetComHandler(&link);
        modem.Name = "Modem";
        modem.SetDistributor(&top);
        modem.BeginLoad();
        modem.Loaded();
        const char* owned[][2] = {{"+CSQ", "+CSQ?"}, {"+CREG?", "+CREG=2"}, {"+COPS?", "+COPS=3,2"},
                                  {"+CGATT?", "+CGATT=1"}, {"+CBST?", "+CBST=71,0,1"}, {"+CPIN?", "+CPIN=?"},
                                  {"+CGMI", "+CGMM"}, {"+CGMR", "+CGSN"}, {"+CIMI", "+CCID"},
                                  {"+CLCC", "+CHUP"}, {"+CMEE=1", "+CFUN?"}, {"+CPMS?", "+CMGF=0"}};
        for (const auto& o : owned)
            handlers.push_back(&modem.MakeHandler<CountingHandler>(std::vector<std::string>{o[0], o[1]}));
        modem.OnComTransferData = [this](const void*, std::uint32_t, std::string_view data, bool,
                                         VOrvTerminal_LineType) { shown += data.size(); };
        modem.SetActivity(VOrvDECTModemActivity_Active);
        modem.DataMode().SetValue(0);
    }
    ~Bench() {
        modem.SetDistributor(nullptr);
        top.SetComHandler(nullptr);
    }
};

// The program's component, its identity asked too, on a scripted line with
// the simulator's GSM modem behind it.
struct GsmBench : test::ScriptLine {
    std::unique_ptr<sim::DeviceCore> device =
        std::make_unique<sim::DeviceCore>(std::make_unique<sim::GsmModemPersona>());
    VOrvModem modem;

    GsmBench() {
        Attach(*device);
        modem.Name = "OrvModem";
        modem.SetDistributor(&top);
        SetUpProgramModem(modem);
        modem.Identity().Enabled = true;
        modem.SetActivity(VOrvDECTModemActivity_Active);
    }
    ~GsmBench() { modem.SetDistributor(nullptr); }
};

}  // namespace

int main() {
    // -------------------------------------------- the escape to a modem
    {
        GsmBench b;
        const std::uint32_t start = b.clock.Ticks();
        b.modem.Restart();
        b.RunUntil([&] { return b.modem.Present().Usable; }, 60000);
        bench::Report("modem_escape_ms", b.clock.Ticks() - start, "ms");
    }
    // ------------------------------------------------ an idle tick
    {
        GsmBench b;
        // The signal read every 15 s would be traffic of its own.
        b.modem.Network().RepeatCSQ = 0;
        b.modem.Restart();
        b.RunUntil([&] { return b.modem.IsReadyToGo(); }, 60000);
        b.Run(5000);
        const std::size_t sent = b.link.sent.size();
        constexpr int kTicks = 2000;
        const double ms = bench::BestMs(9, 1, [&] {
            for (int i = 0; i < kTicks; ++i) {
                b.clock.Advance(10);
                b.top.TimerTick();
            }
        });
        // An idle component sends nothing; a figure with traffic would not be
        // the idle one.
        if (b.link.sent.size() != sent || !b.modem.IsReadyToGo()) std::fprintf(stderr, "the component was not idle\n");
        bench::Report("modem_idle_tick_us", ms * 1000.0 / kTicks, "us");
    }

    // ------------------------------------------------------ answer lines
    {
        Bench b;
        // Twenty answer lines, as a modem sends them to a combined query.
        std::string read;
        const char* lines[] = {"+CSQ: 20,0\r\n", "\r\n", "+CREG: 2,1,\"00C3\",\"1A2B\"\r\n", "\r\n",
                               "+COPS: 0,2,\"23001\"\r\n", "\r\n", "+CGATT: 1\r\n", "\r\n",
                               "+CBST: 71,0,1\r\n", "\r\n"};
        for (int i = 0; i < 2; ++i)
            for (const char* l : lines) read += l;
        const double ms = bench::BestMs(7, 2000, [&] {
            b.clock.Advance(1);
            b.top.ReceiveData(nullptr, read);
        });
        bench::DoNotOptimize(b.handlers.front()->lines);
        bench::Report("modem_lines_per_s", 20.0 / (ms / 1000.0), "lines/s");
    }
    // ------------------------------------------- an active poll of five
    {
        Bench b;
        b.handlers[0]->queue = {"+CSQ", "+CREG?", "+COPS?", "+CGATT?", "+CBST?"};
        const std::string ok = "OK\r\n";
        double best = 0;
        for (int run = 0; run < 7; ++run) {
            double total = 0;
            constexpr int kPolls = 3000;
            for (int i = 0; i < kPolls; ++i) {
                b.clock.Advance(200);  // past the pause after the last OK
                const auto start = std::chrono::steady_clock::now();
                b.modem.PollActive(b.clock.Ticks());
                total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
                // The modem's OK completes the line (not timed).
                b.top.ReceiveData(nullptr, ok);
            }
            const double us = total / kPolls;
            if (run == 0 || us < best) best = us;
        }
        bench::DoNotOptimize(b.link.sent);
        bench::Report("modem_command_us", best, "us");
    }
    return 0;
}
