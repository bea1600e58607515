// The SIM files and the phonebook of the GSM component on a real serial
// port: the simulator's GSM modem on a pseudo-terminal, the port's threads,
// the tree ticked every 10 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modem/gsm_modem.h"
#include "tests/modem/gsm_port_session.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// The program's component on the simulator's port.
struct PortSession : test::GsmPortSession {
    // SetUpProgramModem always runs first, then the test's own setUp if one is given, so a test
    // only adds to the program's settings.
    explicit PortSession(const std::function<void(VOrvModem&)>& setUp = nullptr)
        : GsmPortSession({}, [setUp](VOrvModem& m) {
              SetUpProgramModem(m);
              if (setUp) setUp(m);
          }) {}
};

TEST(SimAndPhonebookOnAPort, RequestedFilesAreReadAndTold) {
    PortSession s;
    ASSERT_TRUE(s.opened);
    std::vector<std::uint16_t> told;
    // Calls with a null file are skipped; the ids of the files told are collected.
    s.modem.ChangedSIM = [&](const void*, VOrvSIMfile* f) {
        if (f) told.push_back(f->FileId());
    };
    auto& iccid = *s.modem.SIM().GetEF(0x2FE2);
    auto& acm = *s.modem.SIM().GetEF(kSIMfileACM);
    iccid.RequestContents();
    acm.RequestContents();
    // The ACM file has no request left once its answer is in; 20 s of real time is the limit.
    ASSERT_TRUE(s.link->RunUntil([&] { return iccid.IsComplete() && !acm.ContentsRequest(); }, 20s));
    // The length is given because the contents hold a zero byte, where a string built from the
    // literal alone would stop.
    EXPECT_EQ(iccid.Contents(), std::string("\x98\x24\x00\x21\x43\x65\x87\x09\x21\xF3", 10));
    EXPECT_TRUE(acm.IsComplete());
    EXPECT_EQ(acm.Value(0), 100u);
    EXPECT_NE(std::find(told.begin(), told.end(), 0x2FE2), told.end());
    EXPECT_NE(std::find(told.begin(), told.end(), kSIMfileACM), told.end());
    EXPECT_EQ(s.modem.SIM().Availability(), kSIMAccessWorks);
}

TEST(SimAndPhonebookOnAPort, ThePhonebookIsReadAndAWishWritten) {
    PortSession s([](VOrvModem& m) {
        m.Phonebook().Options.Include(vsmpPh_work);
        m.Phonebook().WantedStorage = "SM";
    });
    ASSERT_TRUE(s.opened);
    auto& book = s.modem.Phonebook();
    // SM counts as read once the component knows its index list, which the simulator gives as
    // 1-250.
    const auto smRead = [&] {
        const auto* sm = book.FindStorage("SM");
        return sm && sm->ReadList() == "1-250";
    };
    ASSERT_TRUE(s.link->RunUntil(smRead, 30s));
    EXPECT_EQ(book.FindStorage("SM")->Records().size(), 2u);
    auto& entry = book.FindStorage("SM")->FindOrAddRecord(3);
    entry.SetWantedNumber("+420777000111");
    entry.SetWantedText("Carol");
    // Written means the simulator's card has entry 3, SM is selected on both sides and the entry
    // needs no more writing.
    const auto written = [&] {
        const auto entries = s.sim.WithPersona<sim::GsmModemPersona>(
            [](sim::GsmModemPersona& m) { return m.options().card.phonebooks[0].entries; });
        const auto selected = s.sim.WithPersona<sim::GsmModemPersona>(
            [](sim::GsmModemPersona& m) { return m.options().card.selected; });
        const auto* current = book.CurrentStorage();
        return entries.count(3) && selected == "SM" && current && current->Name() == "SM" && !entry.NeedsWrite();
    };
    ASSERT_TRUE(s.link->RunUntil(written, 30s));
    const auto entries = s.sim.WithPersona<sim::GsmModemPersona>(
        [](sim::GsmModemPersona& m) { return m.options().card.phonebooks[0].entries; });
    // The card stores the number without + and with type 145 instead, while the component keeps
    // the + form.
    EXPECT_EQ(entries.at(3), (sim::SimPhonebookEntry{"420777000111", 145, "Carol"}));
    EXPECT_EQ(entry.Number(), "+420777000111");
}

TEST(SimAndPhonebookOnAPort, TheProgramsSettingsAskNeitherPhonebookNorSimFiles) {
    PortSession s;
    ASSERT_TRUE(s.opened);
    // Even with the modem ready and 3 s more, the program's own settings send no +CPB or +CRSM
    // line.
    ASSERT_TRUE(s.link->RunUntil([&] { return s.modem.IsReadyToGo(); }, 20s));
    s.link->RunFor(3s);
    EXPECT_FALSE(s.Lines().empty());
    EXPECT_EQ(s.LinesWith("+CPB"), 0);
    EXPECT_EQ(s.LinesWith("+CRSM"), 0);
}

}  // namespace
}  // namespace qv
