// The generation-4 component end to end over a pseudo-terminal with the
// simulated generation-4 device: a login, then a whole read and a whole
// write; how each login ends; the one monitoring cycle of a connection; a
// device whose write buffer cannot be told.
#include "link/qv7v4.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/codepage.h"
#include "tests/core/language_test_util.h"
#include "tests/link/script_link.h"
#include "tests/sim/gen4_rig.h"

namespace qv::sim {
namespace {

using namespace std::chrono_literals;

TEST(Gen4Engine, LogsInThenReadsAndWritesTheWholeMemory) {
    Gen4DeviceOptions options;
    options.write_segment = 256;
    options.wrong_buffer_sum = {2, 3};  // the second and third segment's sums
    Gen4Rig rig(options);
    std::vector<std::pair<int, std::string>> notes;
    rig.comp->OnDebug = [&](TQVUniversal*, int level, const std::string& text) { notes.push_back({level, text}); };
    const Memory device = RandomMemory(11), image = RandomMemory(12);
    rig.sim.SetMemory(device);
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.questions, 1);
    EXPECT_EQ(rig.comp->GetDeviceId(), 0xA2D380u);
    EXPECT_EQ(rig.comp->GetDeviceVersion(), 0x0203);
    EXPECT_NE(std::find(notes.begin(), notes.end(), std::pair<int, std::string>{1, "QVA7 2.03"}), notes.end());
    EXPECT_EQ(rig.comp->Engine4().GetRights(), (TQvBytes{0x03, 0x00}));

    rig.image.ExpectRead(kMemorySize);
    rig.comp->SetLengthReading(kMemorySize);
    rig.comp->ReadEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return Gen3Controller::Ended(rig.reads); }, 10s));
    EXPECT_EQ(rig.reads, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    EXPECT_EQ(rig.image.mirror, device);

    rig.image.ExpectWrite(image, kMemorySize);
    rig.comp->SetLengthWriting(kMemorySize);
    rig.comp->WriteEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return Gen3Controller::Ended(rig.writes); }, 20s));
    EXPECT_EQ(rig.writes, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    EXPECT_EQ(rig.sim.GetMemory(), image);
    EXPECT_TRUE(rig.errors.empty());
    EXPECT_EQ(rig.questions, 1);
    EXPECT_EQ(rig.Device([](auto& p) { return p.BadGuards(); }), 0);
}

// How a login ends, with the error the controller is given and the text its
// language shows for it (the key itself where none is built in).
TEST(Gen4Engine, EachWayALoginEndsGivesItsKeyAndText) {
    struct Case {
        const char* what;
        std::function<void(Gen4DeviceOptions&)> device;
        std::string password;  // empty: the device's
        std::string key;
        const char* text;  // UTF-8
        bool connects;
    };
    const Case cases[] = {
        {"busy twice, then accepted", [](auto& o) { o.busy_answers = 2; }, "", "", "", true},
        {"a wrong password", [](auto&) {}, "nespravne", "QVuni_BadAuthent", "Bylo zadáno nesprávné heslo pro připojení",
         false},
        {"another method", [](auto& o) { o.method = 2; }, "", "QVuni_UnknownAuthent",
         "Zařízení vyžaduje neznámou autentizační metodu", false},
        {"no challenge", [](auto& o) { o.answer_challenges = false; }, "", "QVuni_NoAuthent",
         "Zařízení neodpovídá na příkaz pro autentizaci", false},
        {"no reply to the attach", [](auto& o) { o.answer_attach = false; }, "", "QVuni_NoAttach",
         "Zařízení neodpovídá na příkaz pro připojení", true},
    };
    test::LoadedLanguage language;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gen4DeviceOptions options;
        c.device(options);
        Gen4Rig rig(options);
        if (!c.password.empty()) rig.password = c.password;
        rig.comp->SetWantMonitoring(false);
        rig.comp->StartMonitoring();
        ASSERT_TRUE(rig.RunUntil(
            [&] {
                return rig.comp->GetConnState() == TConnState::Connected ||
                       (!rig.errors.empty() && rig.comp->GetConnState() == TConnState::Idle);
            },
            10s));
        EXPECT_EQ(rig.comp->GetConnState() == TConnState::Connected, c.connects);
        if (c.connects) {
            // An error met on the way is reported from the idle state.
            rig.comp->StopRequests(true);
            rig.RunUntil([&] { return rig.comp->GetConnState() == TConnState::Idle; }, 30s);
        }
        if (c.key.empty()) {
            EXPECT_TRUE(rig.errors.empty());
            const std::string toDevice = rig.sim.BytesToDevice();
            EXPECT_EQ(test::CountFrames(toDevice, 0x12), 3);
            continue;
        }
        ASSERT_EQ(rig.errors.size(), 1u);
        EXPECT_EQ(rig.errors[0].first, kSeverityError);
        EXPECT_EQ(rig.errors[0].second, c.key);
        EXPECT_EQ(language->GetText("Texts", c.key, c.key), test::Utf8ToCp(CodePage::Cp1250, c.text));
        // A refused login asks no more.
        EXPECT_FALSE(rig.comp->GetMonitoringRequest());
    }
}

// The monitoring cycle runs once a connection: after it, only the
// keep-alive talks to the device.
TEST(Gen4Engine, MonitorsOnceAConnection) {
    Gen4DeviceOptions options;
    const auto block = BuiltInMonInfoBlock();
    options.mon_info.assign(block.begin(), block.end());
    for (int g : {0, 1, 2, 4})
        for (int i = 0; i < 11; ++i) options.values[{g, i}] = {static_cast<std::uint8_t>(i % 2)};
    options.values[{2, 3}] = {'O', '2', 0};
    Gen4Rig rig(options);
    std::vector<std::string> notes;
    rig.comp->OnDebug = [&](TQVUniversal*, int, const std::string& text) { notes.push_back(text); };
    rig.comp->StartMonitoring();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.State() == TQV7v4State::MonitorCycle; }, 30s));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.State() == TQV7v4State::Connected; }, 30s));
    ASSERT_EQ(rig.comp->MonitoringItems.size(), 34u);
    for (const auto& item : rig.comp->MonitoringItems) EXPECT_NE(item->UpdatedAt, 0) << item->IdText;
    std::string text;
    rig.comp->GetMonitoringText(2, 4, text);
    EXPECT_EQ(text, "O2");
    rig.comp->GetMonitoringText(2, 2, text);  // no status frames in this generation
    EXPECT_EQ(text, "?");
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& n) { return n.rfind("Operace Monitoring trvala ", 0) == 0; }),
              1);

    const std::string before = rig.sim.BytesToDevice();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.State() == TQV7v4State::KeepAlive ||
                                          rig.State() == TQV7v4State::AwaitKeepAlive; },
                             30s));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.State() == TQV7v4State::Connected; }, 30s));
    const std::string after = rig.sim.BytesToDevice().substr(before.size());
    EXPECT_EQ(test::CountFrames(after, 0x0A), 0);
    EXPECT_EQ(test::CountFrames(after, 0x03), 1);
    EXPECT_EQ(rig.questions, 1);
}

// A write-buffer size above 0x6FFFFFFF is taken as -1: the device cannot
// take the image, and the write fails without a byte sent.
TEST(Gen4Engine, AWriteBufferSizeThatCannotBeToldFailsTheWrite) {
    Gen4DeviceOptions options;
    options.write_segment = 0x70000000;
    Gen4Rig rig(options);
    const Memory device = RandomMemory(21);
    rig.sim.SetMemory(device);
    ASSERT_TRUE(rig.Connect());
    EXPECT_EQ(rig.comp->WriteSegmentSize, -1);
    rig.image.ExpectWrite(RandomMemory(22), kMemorySize);
    rig.comp->SetLengthWriting(kMemorySize);
    rig.comp->WriteEEPROM();
    ASSERT_TRUE(rig.RunUntil([&] { return Gen3Controller::Ended(rig.writes); }, 30s));
    EXPECT_EQ(rig.writes, (std::vector{TScriptState::Started, TScriptState::Failed, TScriptState::Idle}));
    EXPECT_EQ(rig.sim.GetMemory(), device);
    EXPECT_EQ(test::CountFrames(rig.sim.BytesToDevice(), 0x04), 0);
    EXPECT_EQ(test::CountFrames(rig.sim.BytesToDevice(), 0x09), 0);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.comp->GetConnState() == TConnState::Connected; }, 30s));
}

}  // namespace
}  // namespace qv::sim
