// A write goes only to the device its configuration was made for: connected
// to a fake component that has reported its device, the controller refuses
// a configuration of another device or another major version before the
// component is asked for anything, says why, and sends nothing; another
// minor version of the device goes. The configuration changed while a write
// waits for its start is refused at the start, before the first byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/unattended.h"
#include "tests/app/connected_harness.h"

namespace qv {
namespace {

using S = TMetaState;
using test::FakeModule;
using test::FakeProtocol;

constexpr std::uint32_t kDevice = 0x08D302;
constexpr std::uint32_t kOther = 0xA2D380;

// Connected to a generation-3 fake that reported `reported` (version 1.0),
// with a configuration of the 08-D3-02 1.0 loaded before; `atConnect` answers
// the question about another device.
struct Connected : test::ConnectedHarness {
    explicit Connected(std::uint32_t reported = kDevice, int atConnect = IDYES)
        : ConnectedHarness({.listed = {{kDevice, {0x0100, 0x0105, 0x0200}}, {kOther, {0x0100, 0x0200}}},
                            .names = [](std::uint32_t id, int) { return id == kOther ? "QVA7" : "Alarm"; },
                            .reported = reported,
                            .atOtherDevice = atConnect}) {}
};

// The refusal's whole text, as the test's texts give it: every piece with
// its key in front, the connected device's name and the versions in place.
const std::string kOtherDeviceRefusal =
    "{EepWriteOtherDevice}Bylo nalezeno jiné zařízení (Alarm), než pro které je nahrána konfigurace.\n"
    "{EepWriteRefused}Konfigurace nebyla do zařízení zapsána.";
const std::string kOtherMajorRefusal =
    "{ConnectingDiffVer1}Bylo nalezeno zařízení jiné verze (1.0{ConnectingDiffVer2}), než pro jakou je nahrána "
    "aktuální konfigurace (2.0).\n{EepWriteRefused}Konfigurace nebyla do zařízení zapsána.";

TEST(WriteRefusal, AnotherDeviceOrMajorVersionIsRefusedBeforeTheComponentIsAsked) {
    struct Case {
        const char* what;
        std::uint32_t id;  // the configuration loaded after connecting
        int major, minor;
        const char* question;  // asked at loading ("" none)
        std::string refusal;   // "" the write goes
    };
    const Case cases[] = {
        {"another device", kOther, 2, 0, "LoadingDiffEep1", kOtherDeviceRefusal},
        {"another major version", kDevice, 2, 0, "LoadingDiffEepV1", kOtherMajorRefusal},
        {"another minor version", kDevice, 1, 5, "", ""},
        {"the device's own", kDevice, 1, 0, "", ""},
    };
    for (const Case& k : cases) {
        for (const bool batch : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (batch ? ", unattended" : ""));
            Connected c;
            c.app.batchMode = batch;
            // An unattended run loads a file without asking.
            if (*k.question && !batch) c.boxes.Expect(k.question, IDYES);
            ASSERT_FALSE(c.controller->PlugMemoryMap(k.id, k.major, k.minor, false));
            c.controller->WriteEEPROM();
            EXPECT_EQ(c.protocol().GetWriteRequest(), k.refusal.empty());
            EXPECT_EQ(c.app.errors, k.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.refusal});
            EXPECT_EQ(c.app.failures, batch && !k.refusal.empty() ? std::vector<TRunFailure>{TRunFailure::DeviceRefused}
                                                                 : std::vector<TRunFailure>{});
            EXPECT_TRUE(c.app.queued.empty());
            EXPECT_EQ(c.controller->GetMetaState(), S::StateNormal);
        }
    }
}

// At connecting, No to another device keeps the configuration and its own
// identification: a write then still finds the device another one.
TEST(WriteRefusal, AConfigurationKeptAtConnectingIsNotWrittenToTheOtherDevice) {
    Connected c(kOther, IDNO);
    EXPECT_EQ(c.controller->Image().EEPROMid.GetId(), kDevice);
    c.controller->WriteEEPROM();
    EXPECT_FALSE(c.protocol().GetWriteRequest());
    ASSERT_EQ(c.app.ErrorKeys(), std::vector<std::string>{"EepWriteOtherDevice"});
    EXPECT_NE(c.app.errors[0].find("(QVA7)"), std::string::npos) << c.app.errors[0];
}

// Another device's configuration loaded while the write waits for its
// start: refused at the start, nothing laid out, the reason and the failed
// write told (unattended: exit code 2).
TEST(WriteRefusal, AConfigurationReplacedBeforeTheWriteStartsIsRefusedAtTheStart) {
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "unattended" : "window");
        Connected c;
        c.app.batchMode = batch;
        c.layout.Fill(*c.controller->Settings(), 3, "ab", "cd");
        c.controller->WriteEEPROM();
        FakeProtocol& p = c.protocol();
        ASSERT_TRUE(p.GetWriteRequest());
        if (!batch) c.boxes.Expect("LoadingDiffEep1", IDYES);
        ASSERT_FALSE(c.controller->PlugMemoryMap(kOther, 2, 0, false));

        p.DoScriptNotifyWrite(TScriptState::Started);
        EXPECT_FALSE(p.GetWriteRequest()) << "the write is abandoned at once";
        EXPECT_EQ(p.GetLengthWriting(), 0);
        EXPECT_FALSE(c.controller->HeadPending());
        EXPECT_FALSE(c.app.progressShown);
        EXPECT_TRUE(c.app.queued.empty()) << "told with the write's end";

        p.DoScriptNotifyWrite(TScriptState::Interrupted);
        if (batch) {
            // The reason on its line, then the code.
            ASSERT_EQ(c.app.QueuedKeys(), std::vector<std::string>{"EepWriteOtherDevice"});
            EXPECT_EQ(c.app.queued[0].text, kOtherDeviceRefusal);
            EXPECT_EQ(c.app.exitCodes, std::vector<int>{2});
        } else {
            // One message: the failed write and why; that nothing was
            // written is said once.
            ASSERT_EQ(c.app.QueuedKeys(), std::vector<std::string>{"EepWriteFail"});
            const std::string& told = c.app.queued[0].text;
            EXPECT_NE(told.find("\n" + kOtherDeviceRefusal), std::string::npos) << told;
            EXPECT_EQ(told.find("{EepWriteRefused}"), told.rfind("{EepWriteRefused}")) << told;
            EXPECT_EQ(told.find("{EepWriteFailPartly}"), std::string::npos) << told;
        }
        EXPECT_EQ(c.app.queued[0].flags, MB_ICONERROR);
    }
}

}  // namespace
}  // namespace qv
