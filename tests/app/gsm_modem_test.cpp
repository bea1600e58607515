// The program's modem behind the controller's IModem: the GSM component set
// up as the main window has it, on a scripted line with the simulator's
// modem and a device behind its calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/gsm_modem.h"
#include "modem/gsm_modem.h"
#include "tests/link/script_link.h"
#include "tests/sim/sim_gsm_modem.h"

namespace qv {
namespace {

struct ModemLine : test::ScriptLine {
    sim::DeviceCore device{std::make_unique<sim::GsmModemPersona>(sim::WithGen3Device())};
    TGsmModem modem{nullptr, nullptr};

    struct Report {
        IModemCall* call;
        std::string number;
        int type, state, count;
    };
    std::vector<Report> reports;
    std::vector<Tristate> presence;
    std::vector<int> kinds;

    ModemLine() {
        Attach(device);
        modem.SetDistributor(&top);
        modem.ChangedCall = [this](IModem* m, IModemCall* call, const std::string& number, int type, int state) {
            reports.push_back({call, number, type, state, m->CallCount()});
        };
        modem.Changed_Present = [this](IModem*, Tristate value) { presence.push_back(value); };
        modem.OnComTransferData = [this](IModem*, std::uint32_t, int kind, bool, std::string_view) {
            kinds.push_back(kind);
        };
    }
    ~ModemLine() { modem.SetDistributor(nullptr); }

    bool Ready() {
        modem.SetActivity(TModemActivity::Active);
        modem.SetBypass(false);
        modem.Restart();
        return RunUntil([this] { return modem.IsReadyToGo(); }, 30000);
    }
};

TEST(GsmModemOfTheProgram, IsTheComponentAsTheMainWindowHasIt) {
    ModemLine m;
    VOrvModem& c = m.modem.Component();
    EXPECT_EQ(c.Name, "VOrvModem1");
    EXPECT_FALSE(c.Identity().Enabled);
    EXPECT_TRUE(c.Present().WantedValid);
    EXPECT_EQ(m.modem.GetActivity(), TModemActivity::Passive);
    for (const TModemActivity a : {TModemActivity::Off, TModemActivity::Active, TModemActivity::Passive}) {
        m.modem.SetActivity(a);
        EXPECT_EQ(m.modem.GetActivity(), a);
    }
    m.modem.SetBypass(true);
    EXPECT_TRUE(m.modem.GetBypass());
    EXPECT_EQ(c.DataMode().GetValue(), 1);
    m.modem.SetBypass(false);
    EXPECT_FALSE(m.modem.GetBypass());
}

TEST(GsmModemOfTheProgram, TellsWhyItIsNotReadyUntilItIs) {
    ModemLine m;
    m.modem.SetActivity(TModemActivity::Active);
    m.modem.Restart();
    EXPECT_FALSE(m.modem.IsReadyToGo());
    EXPECT_EQ(m.modem.ReadyHint(), "(Presence test)");
    std::vector<std::string> hints;
    ASSERT_TRUE(m.RunUntil(
        [&] {
            const std::string hint = m.modem.ReadyHint();
            if (hints.empty() || hints.back() != hint) hints.push_back(hint);
            return m.modem.IsReadyToGo();
        },
        30000));
    EXPECT_EQ(m.modem.ReadyHint(), "");
    EXPECT_NE(std::find(hints.begin(), hints.end(), "Network"), hints.end());
    EXPECT_EQ(m.presence.back(), TristateTrue);
    // The traffic is text: command lines and answers.
    EXPECT_NE(std::find(m.kinds.begin(), m.kinds.end(), 0), m.kinds.end());
    EXPECT_NE(std::find(m.kinds.begin(), m.kinds.end(), 1), m.kinds.end());
}

TEST(GsmModemOfTheProgram, OneWrapperACallUntilItIsFreed) {
    ModemLine m;
    ASSERT_TRUE(m.Ready());
    IModemCall* call = m.modem.AddCall();
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(m.modem.GetCall(0), call);
    EXPECT_EQ(m.modem.GetCall(1), nullptr);
    call->SetWantedPhone("123");
    call->SetWantedCallType(kDataCall);
    call->Dial();
    ASSERT_TRUE(m.RunUntil([&] { return call->State() == vsmcsActive; }, 5000));
    for (const auto& r : m.reports) EXPECT_EQ(r.call, call);
    EXPECT_EQ(m.reports.back().number, "123");
    EXPECT_EQ(m.reports.back().type, kDataCall);

    // Its last report finds it out of the list, reporting itself freed.
    int seenFreed = 0;
    m.modem.ChangedCall = [&](IModem* modem, IModemCall* c, const std::string&, int, int state) {
        if (state != vsmcsFreed) return;
        ++seenFreed;
        EXPECT_EQ(c, call);
        EXPECT_EQ(c->State(), vsmcsFreed);
        EXPECT_EQ(modem->CallCount(), 0);
    };
    call->Hangup();
    ASSERT_TRUE(m.RunUntil([&] { return seenFreed == 1; }, 10000));
    EXPECT_EQ(m.modem.CallCount(), 0);
    EXPECT_EQ(m.modem.GetCall(0), nullptr);
    // A new call gets a wrapper of its own.
    m.modem.ChangedCall = nullptr;
    IModemCall* next = m.modem.AddCall();
    ASSERT_NE(next, nullptr);
    next->Hangup();
    EXPECT_EQ(m.modem.CallCount(), 0);
}

}  // namespace
}  // namespace qv
