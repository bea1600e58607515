// The transfer rules on a fake protocol component, without a line: the
// progress of a write with its head last, the failures that must not pass
// in silence, the password question and the protocol errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/qv6v2.h"
#include "link/qv6v3.h"
#include "tests/app/connected_harness.h"
#include "tests/app/rig_module.h"

namespace qv {
namespace {

using S = TMetaState;
using test::FakeModule;
using test::FakeProtocol;

// Connected to a generation-3 fake, with the rig module plugged.
using Connected = test::ConnectedHarness;

TEST(TransferRules, AWriteSendsItsHeadLastAndTheGaugeCountsIt) {
    Connected c;
    c.layout.Fill(*c.controller->Settings(), 3, "ab", "cd");
    const int length = test::RigLength("ab", "cd", 40);
    c.controller->WriteEEPROM();
    FakeProtocol& p = c.protocol();
    ASSERT_TRUE(p.GetWriteRequest());
    p.DoScriptNotifyWrite(TScriptState::Started);
    EXPECT_EQ(p.GetLengthWriting(), length);
    EXPECT_TRUE(c.controller->HeadPending());
    EXPECT_EQ(c.app.progressMax, length + test::kRigHead);
    EXPECT_EQ(c.app.progressShownMax, 100);
    VConfigByteArray& image = c.controller->Image();
    for (int a = 0; a < test::kRigHead; ++a) ASSERT_EQ(image.GetShowingByte(a), 0) << a;
    EXPECT_EQ(image.GetShowingByte(test::kRigHead), 2);

    p.SetProgress(50);
    EXPECT_EQ(c.app.progressUpdates.back(), std::make_pair(50, 100 + test::kRigHead * 100 / length));

    // The device confirms every byte; at the last one the head goes back.
    p.SetPosition(0);
    for (int a = 0; a < length; ++a) p.SetMirrorByte(a, image.GetShowingByte(a), mrkConfirmed);
    EXPECT_FALSE(c.controller->HeadPending());
    EXPECT_EQ(p.StoredPosition(), 0);
    EXPECT_EQ(image.GetShowingByte(0), 0xA5);
    EXPECT_EQ(image.GetShowingByte(30), length >> 8);
    EXPECT_EQ(image.GetShowingByte(31), length & 0xFF);
    EXPECT_EQ(p.GetPosition(), 0) << "the head must be written";
    EXPECT_EQ(p.GetLengthWriting(), length) << "the write length stays";
    p.SetProgress(10);
    EXPECT_EQ(c.app.progressUpdates.back(), std::make_pair(110, 100 + test::kRigHead * 100 / length));

    for (int a = 0; a < test::kRigHead; ++a) p.SetMirrorByte(a, image.GetShowingByte(a), mrkConfirmed);
    EXPECT_EQ(p.GetPosition(), length);
    EXPECT_EQ(p.StoredPosition(), length) << "the position goes back once only";
    p.EndWriteRequest();
    p.DoScriptNotifyWrite(TScriptState::Finished);
    EXPECT_EQ(c.app.QueuedKeys(), std::vector<std::string>{"EepWriteOK"});
    EXPECT_FALSE(c.app.progressShown);
}

TEST(TransferRules, AWriteWhoseLayoutFailsEndsAsAFailure) {
    for (const bool batch : {false, true}) {
        Connected c({.build = [](FakeModule& m, VConfigByteArray& image, VSettingTop&) {
            image.GetRoot()->addSubSetting(m.MakeEepSetting<VESReserved>(3000));
        }});
        c.app.batchMode = batch;
        c.controller->WriteEEPROM();
        FakeProtocol& p = c.protocol();
        p.DoScriptNotifyWrite(TScriptState::Started);
        EXPECT_FALSE(p.GetWriteRequest()) << "the write is abandoned at once";
        EXPECT_FALSE(c.app.progressShown);
        p.SetProgress(30);  // nothing to scale, nothing divides
        p.DoScriptNotifyWrite(TScriptState::Interrupted);
        // Why, told with the failure: no box of its own.
        EXPECT_TRUE(c.app.errors.empty());
        if (batch) {
            EXPECT_EQ(c.app.QueuedKeys(), std::vector<std::string>{"ConfigLong"});
            EXPECT_EQ(c.app.exitCodes, std::vector<int>{2});
        } else {
            ASSERT_EQ(c.app.QueuedKeys(), std::vector<std::string>{"EepWriteFail"});
            const std::string& told = c.app.queued[0].text;
            EXPECT_NE(told.find("\n{ConfigLong}"), std::string::npos) << told;
            EXPECT_NE(told.find("\n{EepWriteRefused}"), std::string::npos) << told;
        }
    }
}

// An engine that reports its end before the head went back leaves a zeroed
// head in the device: that is a failure with its own reason.
TEST(TransferRules, AWriteThatEndsBeforeItsHeadIsWrittenFails) {
    struct Case {
        const char* what;
        int confirmed;  // body bytes the device confirmed before the end
        bool batch;
    };
    const Case cases[] = {
        {"at once", 0, false},
        {"halfway through the body", 60, false},
        {"unattended", 60, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Connected c;
        c.app.batchMode = k.batch;
        c.layout.Fill(*c.controller->Settings(), 3, "ab", "cd");
        c.controller->WriteEEPROM();
        FakeProtocol& p = c.protocol();
        p.DoScriptNotifyWrite(TScriptState::Started);
        VConfigByteArray& image = c.controller->Image();
        for (int a = 0; a < k.confirmed; ++a) p.SetMirrorByte(a, image.GetShowingByte(a), mrkConfirmed);
        ASSERT_TRUE(c.controller->HeadPending());
        p.EndWriteRequest();
        p.DoScriptNotifyWrite(TScriptState::Finished);
        EXPECT_FALSE(c.controller->HeadPending());
        EXPECT_FALSE(c.app.progressShown);
        if (k.batch) {
            EXPECT_EQ(c.app.QueuedKeys(), std::vector<std::string>{"EepWriteHeadMissing"});
            EXPECT_EQ(c.app.exitCodes, std::vector<int>{2});
        } else {
            // One message: the failure, why, and what it means for the device.
            ASSERT_EQ(c.app.QueuedKeys(), std::vector<std::string>{"EepWriteFail"});
            EXPECT_NE(c.app.queued.front().text.find("\n{EepWriteHeadMissing}"), std::string::npos)
                << c.app.queued.front().text;
            EXPECT_NE(c.app.queued.front().text.find("\n{EepWriteFailPartly}"), std::string::npos)
                << c.app.queued.front().text;
            EXPECT_EQ(c.app.queued.front().flags, MB_ICONERROR);
        }
    }
}

// A read whose blocks are confirmed out of order (generation 2, after a
// fault) has reached its length only once every byte before it counts: the
// layout's length is measured then, not from half-read tables. Measured as
// soon as the position passed the used length, it once took unread text
// lengths for zeros and cut the read short.
TEST(TransferRules, AReadConfirmedOutOfOrderMeasuresItsLayoutOnlyOnceEveryByteBeforeItsLengthCounts) {
    const std::string text1 = "abcdefghij", text2 = "klmnopqrst";
    const int used = test::RigLength(text1, text2, 40);
    const sim::Memory device = test::RigMemory(text1, text2, 40, used);
    Connected c;
    c.controller->ReadEEPROM();
    FakeProtocol& p = c.protocol();
    ASSERT_TRUE(p.GetReadRequest());
    p.DoScriptNotifyRead(TScriptState::Started);
    // The head, its used length among it: the read goes as far as that.
    for (int a = 0; a < test::kRigHead; ++a) p.SetMirrorByte(a, device[a], mrkConfirmed);
    ASSERT_EQ(p.GetLengthReading(), used);
    // The body confirmed before the texts between, the position past the
    // length: the read keeps its length while the texts' bytes do not count.
    const int body = used - 40;
    p.SetPosition(used);
    for (int a = body; a < used; ++a) p.SetMirrorByte(a, device[a], mrkConfirmed);
    EXPECT_EQ(p.GetLengthReading(), used) << "measured from the unread texts";
    // The texts confirmed: every byte before the length counts, and the
    // layout says the same length.
    for (int a = test::kRigHead; a < body; ++a) p.SetMirrorByte(a, device[a], mrkConfirmed);
    EXPECT_EQ(p.GetLengthReading(), used);
}

TEST(TransferRules, AWriteWithNothingPluggedIsRefused) {
    for (const bool batch : {false, true}) {
        test::ControllerHarness h;
        h.app.batchMode = batch;
        VUniModule& controller = h.Make();
        controller.Start();
        controller.WriteEEPROM();
        EXPECT_EQ(h.app.ErrorKeys(), std::vector<std::string>{"NothingToWrite"});
        EXPECT_FALSE(controller.Driver()->GetWriteRequest());
        EXPECT_EQ(controller.GetMetaState(), S::StateDiscon);
        EXPECT_EQ(h.app.exitCodes, batch ? std::vector<int>{2} : std::vector<int>{});
    }
}

// Abort while the device is still being connected withdraws the read or
// write asked for, which ends there as interrupted: no engine started it to
// end it. A transfer that runs is ended by its engine, once.
TEST(TransferRules, AbortWhileConnectingEndsTheAskedTransferAsInterrupted) {
    struct Case {
        const char* what;
        bool reading;
        bool batch;
        std::vector<std::string> queued;
        std::vector<int> exitCodes;
    };
    const Case cases[] = {
        {"read", true, false, {"EepReadBreak"}, {}},
        {"write", false, false, {"EepWriteBreak"}, {}},
        {"write, unattended", false, true, {}, {3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Connected c;
        c.app.batchMode = k.batch;
        c.controller->ConnectClick();  // disconnects
        c.protocol().Set(TConnState::Idle);
        c.controller->Tick();
        ASSERT_EQ(c.controller->GetMetaState(), S::StateDiscon);
        if (k.reading)
            c.controller->ReadEEPROM();
        else
            c.controller->WriteEEPROM();
        ASSERT_EQ(c.controller->GetMetaState(), S::StateConnecting_);
        c.controller->Abort();
        c.controller->Tick();
        EXPECT_FALSE(c.controller->Driver()->GetReadRequest() || c.controller->Driver()->GetWriteRequest());
        EXPECT_EQ(c.app.QueuedKeys(), k.queued);
        EXPECT_EQ(c.app.exitCodes, k.exitCodes);
    }

    Connected c;
    c.controller->WriteEEPROM();
    c.protocol().DoScriptNotifyWrite(TScriptState::Started);
    c.controller->Abort();
    EXPECT_TRUE(c.app.queued.empty()) << "the running write is its engine's to end";
    c.protocol().DoScriptNotifyWrite(TScriptState::Interrupted);
    EXPECT_EQ(c.app.QueuedKeys(), std::vector<std::string>{"EepWriteBreak"});
}

TEST(TransferRules, AReadWithoutAnyConfigurationIsNoSuccess) {
    Connected c;
    c.controller->ReadEEPROM();
    FakeProtocol& p = c.protocol();
    p.DoScriptNotifyRead(TScriptState::Started);
    EXPECT_EQ(p.GetLengthReading(), 2048);
    EXPECT_EQ(c.app.progressMax, 2048);
    p.DoScriptNotifyRead(TScriptState::Finished);
    EXPECT_EQ(c.app.QueuedKeys(), std::vector<std::string>{"EepReadFail"});
}

TEST(TransferRules, OutcomesQueuedWithTheirIcons) {
    struct Case {
        bool reading;
        TScriptState state;
        const char* key;
        unsigned flags;
    };
    const Case cases[] = {
        {true, TScriptState::Failed, "EepReadFail", MB_ICONERROR},
        {true, TScriptState::Interrupted, "EepReadBreak", MB_ICONWARNING},
        {false, TScriptState::Failed, "EepWriteFail", MB_ICONERROR},
        {false, TScriptState::Interrupted, "EepWriteBreak", MB_ICONWARNING},
    };
    for (const Case& k : cases) {
        Connected c;
        if (k.reading) {
            c.protocol().DoScriptNotifyRead(TScriptState::Started);
            c.protocol().DoScriptNotifyRead(k.state);
        } else {
            c.protocol().DoScriptNotifyWrite(TScriptState::Started);
            c.protocol().DoScriptNotifyWrite(k.state);
        }
        ASSERT_EQ(c.app.queued.size(), 1u);
        EXPECT_EQ(test::FirstKey(c.app.queued[0].text), k.key);
        EXPECT_EQ(c.app.queued[0].caption, "QV Init");
        EXPECT_EQ(c.app.queued[0].flags, k.flags);
    }
}

TEST(TransferRules, ProtocolErrorsAndFailuresGoToTheQueue) {
    Connected c;
    int severity = kSeverityWarning;
    c.protocol().DoError(severity, "SomeKey");
    EXPECT_EQ(severity, 0);
    ASSERT_EQ(c.app.queued.size(), 1u);
    EXPECT_EQ(c.app.queued[0].text, "{SomeKey}SomeKey");
    EXPECT_EQ(c.app.queued[0].flags, static_cast<unsigned>(kSeverityWarning));

    // The real components' own failure boxes become queued messages.
    c.controller->SetDriver(MakeComponent<TQV6v2>());
    auto& gen2 = static_cast<TQV6v2&>(*c.controller->Driver());
    ASSERT_TRUE(gen2.OnShowFailure);
    gen2.OnShowFailure(&gen2, "Caption", "failed");
    c.controller->SetDriver(MakeComponent<TQV6v3>());
    auto& gen3 = static_cast<TQV6v3&>(*c.controller->Driver());
    ASSERT_TRUE(gen3.ShowMessage);
    gen3.ShowMessage("told", "Other", MB_ICONWARNING);
    ASSERT_EQ(c.app.queued.size(), 3u);
    EXPECT_EQ(c.app.queued[1].text, "failed");
    EXPECT_EQ(c.app.queued[1].flags, MB_ICONERROR);
    EXPECT_EQ(c.app.queued[2].caption, "Other");
    EXPECT_TRUE(c.boxes.asked.empty());
}

TEST(TransferRules, ThePasswordIsAskedForWithoutShowingIt) {
    struct Case {
        const char* what;
        std::string stored;
        std::vector<std::pair<std::string, int>> script;
        bool optionsOk;
        std::string entered;
        std::string answer;
        bool optionsShown;
    };
    const Case cases[] = {
        {"Yes uses the stored one", "secret", {{"DoYouWantPass", IDYES}}, false, "", "secret", false},
        {"No asks the options window", "secret", {{"DoYouWantPass", IDNO}}, true, "other", "other", true},
        {"No, options cancelled", "secret", {{"DoYouWantPass", IDNO}}, false, "other", "", true},
        {"Cancel", "secret", {{"DoYouWantPass", IDCANCEL}}, true, "other", "", false},
        {"none stored", "", {}, true, "typed", "typed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ControllerHarness h;
        h.protocols.withGeneration4 = true;
        VUniModule& controller = h.Make();
        controller.Start();
        controller.ConnectClick();
        h.protocols.detect->SetDetectResult(4);
        h.protocols.detect->Set(TConnState::Connected);
        controller.Tick();
        ASSERT_TRUE(h.protocols.getPassword);
        h.app.password = c.stored;
        h.app.optionsOk = c.optionsOk;
        h.app.onOptions = [&](test::FakeApp& app) { app.password = c.entered; };
        for (const auto& [key, answer] : c.script) h.boxes.Expect(key, answer);
        TQvSecretString password = "left over";
        h.protocols.getPassword(h.protocols.protocol, 1, password);
        EXPECT_EQ(std::string(password), c.answer);
        EXPECT_EQ(!h.app.optionsShown.empty(), c.optionsShown);
        if (c.optionsShown) {
            EXPECT_EQ(h.app.optionsShown[0], IOptionsView::TFocus::Password);
        }
        for (const std::string& text : h.boxes.texts) {
            EXPECT_EQ(text.find("secret"), std::string::npos);
            EXPECT_NE(text.find("********?"), std::string::npos) << text;
        }
        for (const auto& [kind, line] : h.app.lines) EXPECT_EQ(line.find("secret"), std::string::npos);
    }
}

}  // namespace
}  // namespace qv
