// The simulator's OBEX phone and the OBEX fetcher checked against an
// independent client: obexftp fetches an object from the simulator over a
// pseudo-terminal (it says ATZ and AT+GMI, then AT*EOBEX to a phone of that
// maker, then OBEX CONNECT, GET and DISCONNECT), which shows the simulator's
// framing right; then the GSM component fetches the same object, with the
// same GET on the line and the same content.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "modem/gsm_modem.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gsm_modem.h"
#include "tests/sim/sim_link.h"
#include "tests/test_util.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

const char* const kName = "telecom/pb.vcf";

std::string Phonebook() {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Contact " + std::to_string(i) + "\r\nTEL:+42060012" +
                std::to_string(1000 + i) + "\r\nEND:VCARD\r\n";
    return text;
}

// The requests the phone got, each whole.
std::vector<std::string> Requests(sim::DeviceSimulator& phone) {
    return phone.WithPersona<sim::GsmModemPersona>([](sim::GsmModemPersona& m) {
        std::vector<std::string> out;
        for (const auto& e : m.Log())
            if (e.kind == sim::GsmLogEntry::Kind::ObexRequest) out.push_back(e.text);
        return out;
    });
}

std::string FirstGet(const std::vector<std::string>& requests) {
    for (const auto& r : requests)
        if (!r.empty() && r[0] == '\x83' && r.size() > 3) return r;
    return {};
}

TEST(ObexAgainstObexftp, BothFetchTheSameObjectWithTheSameGet) {
    const std::string object = Phonebook();

    // obexftp against the simulator, a phone without echo (obexftp takes the
    // echo of what it sent only whole, with the bytes it sends before "ATZ")
    // and with packets of at most 500 bytes (obexftp's tty transport takes
    // no longer ones).
    sim::GsmModemOptions quiet = sim::ObexPhone({{kName, object}});
    quiet.echo = false;
    quiet.obexServer.maxPacket = 500;
    sim::DeviceSimulator phone(std::make_unique<sim::GsmModemPersona>(quiet));
    phone.Start();
    test::TempDir dir;
    int status = -1;
    const std::string output =
        test::RunTool("cd '" + dir.path().string() + "' && timeout 30 obexftp -t '" + phone.SlavePath() +
                          "' -U none -S -g " + kName + " 2>&1",
                      &status);
    phone.WaitIdle(2000);
    const std::string saved = test::ReadFile(dir / "pb.vcf");
    EXPECT_EQ(saved, object) << output;
    const auto theirs = Requests(phone);
    ASSERT_FALSE(theirs.empty()) << output;
    EXPECT_EQ(static_cast<std::uint8_t>(theirs.front()[0]), 0x80);
    EXPECT_EQ(static_cast<std::uint8_t>(theirs.back()[0]), 0x81);
    const std::string theirGet = FirstGet(theirs);
    phone.Stop();

    // The component against a fresh phone.
    sim::DeviceSimulator phone2(std::make_unique<sim::GsmModemPersona>(sim::ObexPhone({{kName, object}})));
    phone2.Start();
    sim::SimLink link(phone2.SlavePath());
    ASSERT_TRUE(link.Open());
    VOrvModem modem;
    modem.SetDistributor(&link.root);
    modem.Timeouts().AfterResponse = 20;
    modem.SetActivity(VOrvDECTModemActivity_Active);
    modem.Restart();
    auto& fetched = modem.OBEX().Request(kName);
    EXPECT_TRUE(link.RunUntil([&] { return fetched.Fetched() && modem.DataMode().GetValue() == 0; }, 30s));
    modem.SetDistributor(nullptr);
    EXPECT_EQ(fetched.Content(), saved);
    const std::string ourGet = FirstGet(Requests(phone2));
    EXPECT_EQ(ourGet.substr(0, 6), std::string("\x83\x00\x24\x01\x00\x21", 6));
    EXPECT_EQ(ourGet, theirGet);
}

}  // namespace
}  // namespace qv
