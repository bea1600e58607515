// The modem engine (or a component derived from it) on a scripted link,
// ticked every 10 ms on a fake clock as the main window's timer ticks it,
// with a simulated modem behind the link (as a rule GsmModemPersona) and
// recorders of everything the engine reports. RecordingHandler is a handler
// whose behaviour a test scripts and which records every call it gets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "modem/dect_modem.h"
#include "tests/link/script_link.h"
#include "tests/sim/device_core.h"

namespace qv::test {

// A handler that owns the commands a test names: it claims them when they
// become current, takes the lines that come while its command is current,
// completes it on the final result, and records all of it.
class RecordingHandler : public VOrvDECTModemPerif {
public:
    struct Seen {
        VOrvDECTModemResult result;  // the engine's current result
        std::string line;
        std::string current;  // this handler's current command, if any
    };
    struct Completed {
        std::string command;
        VOrvDECTModemResult result;
    };

    explicit RecordingHandler(VOrvDECTModem& engine, std::string name = "h")
        : VOrvDECTModemPerif(engine), name(std::move(name)) {}

    // Scripting.
    std::string name;
    // Commands (without "AT") this handler owns.
    std::vector<std::string> owns;
    // Reply times it adds for its commands.
    std::map<std::string, std::uint32_t> replyTimes;
    // Called on every active poll.
    std::function<void(RecordingHandler&, std::uint32_t)> onPollActive;
    // Called for every line and result after the recording.
    std::function<void(RecordingHandler&, const std::string& line, bool& Advance, bool& Handled)> onLine;
    // Sets Handled for an error or dropped result of its own command.
    bool handlesErrors = false;
    bool ready = true;
    bool busy = false;
    std::string hint = "Hint";
    // Where completions go as "<name> <command> <result>", shared by handlers.
    std::vector<std::string>* journal = nullptr;

    // Records.
    std::vector<std::string> calls;  // operation names, in order
    std::vector<Seen> seen;
    std::vector<Completed> completed;
    std::vector<std::string> doneLists;  // the lists CommandDone was offered
    std::vector<std::string> sentRaw;
    std::vector<std::string> dataReceived, dataSent;
    std::string current;
    std::vector<bool> waitingDuringScan;

    // The owned command at the head of List, or empty.
    std::string Head(const std::string& list) const {
        for (const auto& c : owns) {
            if (list.compare(0, c.size(), c) != 0) continue;
            if (list.size() == c.size() || list[c.size()] == ';' || list[c.size()] == ' ') return c;
        }
        return {};
    }

    void Restart(std::uint32_t t) override {
        calls.push_back("Restart");
        VOrvDECTModemPerif::Restart(t);
    }
    void AfterRestart(std::uint32_t) override { calls.push_back("AfterRestart"); }
    void ResetComm(std::uint32_t) override {
        calls.push_back("ResetComm");
        current.clear();
    }
    void Tick(std::uint32_t) override { calls.push_back("Tick"); }
    void PollPassive(std::uint32_t) override { calls.push_back("PollPassive"); }
    void PollDataMode(std::uint32_t) override { calls.push_back("PollDataMode"); }
    void PollData(std::uint32_t) override { calls.push_back("PollData"); }
    void PollActive(std::uint32_t t) override {
        if (!InDryRun()) calls.push_back("PollActive");
        if (onPollActive) onPollActive(*this, t);
    }
    void EstimateReplyTime(std::uint32_t& ms, std::string& list) override {
        const std::string c = Head(list);
        const auto it = replyTimes.find(c);
        if (c.empty() || it == replyTimes.end()) return;
        ms += it->second;
        list.erase(0, c.size());
    }
    void CommandDone(std::uint32_t, std::string& list) override {
        doneLists.push_back(list);
        const std::string c = Head(list);
        if (c.empty()) return;
        current = c;
        list.erase(0, c.size());
    }
    void ReceiveLine(std::uint32_t, const std::string& line, bool& Advance, bool& Handled) override {
        const VOrvDECTModemResult r = Engine().CurrentResult();
        seen.push_back({r, line, current});
        if (!current.empty()) {
            if (r == VOrvDECTModemResult::Intermediate) {
                Handled = true;
            } else {
                if (handlesErrors && (r == VOrvDECTModemResult::Error || r == VOrvDECTModemResult::Dropped))
                    Handled = true;
                completed.push_back({current, r});
                if (journal) journal->push_back(name + " " + current + " " + std::to_string(static_cast<int>(r)));
                current.clear();
            }
        }
        if (onLine) onLine(*this, line, Advance, Handled);
    }
    void SentRaw(std::uint32_t, const std::string& line) override { sentRaw.push_back(line); }
    void DataReceived(std::uint32_t, std::string_view d) override { dataReceived.emplace_back(d); }
    void DataSent(std::uint32_t, std::string_view d) override { dataSent.emplace_back(d); }
    std::string GetHint() const override { return hint; }
    bool IsReadyToGo() const override { return ready; }
    bool IsBusy() const override {
        const_cast<RecordingHandler*>(this)->waitingDuringScan.push_back(IsWaiting());
        return busy;
    }
};

template <class TModem = VOrvDECTModem>
class ModemRig : public ScriptLine {
public:
    struct Transfer {
        std::uint32_t time;
        std::string data;
        bool lineBreak;
        VOrvTerminal_LineType type;
        bool operator==(const Transfer&) const = default;
    };

    ModemRig() {
        modem = std::make_unique<TModem>();
        modem->Name = "Modem";
        modem->SetDistributor(&top);
        modem->OnComTransferData = [this](const void*, std::uint32_t t, std::string_view d, bool lb,
                                          VOrvTerminal_LineType type) {
            transfers.push_back({t, std::string(d), lb, type});
        };
        modem->OnError = [this](VOrvDECTModem*, VOrvDECTModemError kind, const std::string& text) {
            errors.push_back({kind, text});
        };
        modem->OnIdle = [this](const void*, std::uint32_t t) { idles.push_back(t); };
        modem->Changed_DataMode = [this](const void*, std::int32_t v) { dataModes.push_back(v); };
        modem->Changed_Present = [this](const void*, Tristate v) { presence.push_back(v); };
        modem->ChangedReadyToGoHint = [this](const void*, const std::string& h) { hints.push_back(h); };
        modem->BeginLoad();
        modem->Loaded();
    }
    ~ModemRig() { modem.reset(); }

    // A simulated modem behind the link, answering on the ticks.
    template <class P>
    P& Attach(std::unique_ptr<P> persona) {
        P& p = *persona;
        device = std::make_unique<sim::DeviceCore>(std::move(persona));
        ScriptLine::Attach(*device);
        return p;
    }

    RecordingHandler& AddHandler(std::string name = "h") {
        return modem->template MakeHandler<RecordingHandler>(std::move(name));
    }

    // The engine in command mode (the data-mode handler's job), active.
    void CommandMode(VOrvDECTModemActivity activity = VOrvDECTModemActivity_Active) {
        modem->SetActivity(activity);
        modem->DataMode().SetValue(0);
    }

    // The engine's own handlers at rest: command mode, the modem present
    // and usable, no hold (what the presence test and the data-mode handler
    // reach once a modem has answered).
    void Settle(VOrvDECTModemActivity activity = VOrvDECTModemActivity_Active) {
        CommandMode(activity);
        RunUntil([this] { return modem->Present().Usable && modem->HoldCount() == 0; }, 1000);
    }

    void Tick(std::uint32_t ms = kTickMs) { ScriptLine::Tick(ms); }
    std::uint32_t Now() const { return clock.Ticks(); }
    // What went out on the link since the last call.
    std::string TakeSent() {
        std::string s = std::move(link.sent);
        link.sent.clear();
        return s;
    }

    // Declared before the modem: the modem goes first.
    std::unique_ptr<sim::DeviceCore> device;
    std::unique_ptr<TModem> modem;

    std::vector<Transfer> transfers;
    std::vector<std::pair<VOrvDECTModemError, std::string>> errors;
    std::vector<std::uint32_t> idles;
    std::vector<std::int32_t> dataModes;
    std::vector<Tristate> presence;
    std::vector<std::string> hints;
};

// Handler a queues "+CSQ" and "+CREG?" once, as soon as the engine is not
// busy; it owns "+CSQ" and hands a "+CREG:" line on to b, which owns
// "+CREG?" (as real handlers of the two do).
inline void QueueCsqAndCreg(RecordingHandler& a, RecordingHandler& b) {
    a.owns = {"+CSQ"};
    b.owns = {"+CREG?"};
    a.onLine = [](RecordingHandler&, const std::string& line, bool& advance, bool&) {
        if (line.rfind("+CREG:", 0) == 0) advance = true;
    };
    a.onPollActive = [queued = false](RecordingHandler& self, std::uint32_t t) mutable {
        if (queued || self.Engine().IsEngineBusy(t, &self)) return;
        queued = self.AddCommand("+CSQ", false, false) && self.AddCommand("+CREG?", false, false);
    };
}

}  // namespace qv::test
