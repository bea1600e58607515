// The generation-3 engine on a scripted link and a fake clock: the paths
// where a device stays silent or answers what the engine cannot use, and
// writes through the simulated device with its faults.
#include "link/qv6v3.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "link/frame.h"
#include "tests/core/language_test_util.h"
#include "tests/link/gen34_line.h"
#include "tests/link/script_link.h"

namespace qv {
namespace {

using test::Frame;

class Gen3Script : public ::testing::Test {
protected:
    Gen3Script() {
        comp->OnScriptNotifyRead = [this](TQVUniversal*, TScriptState s) { reads.push_back(s); };
        comp->OnScriptNotifyWrite = [this](TQVUniversal*, TScriptState s) { writes.push_back(s); };
        comp->OnError = [this](TQVUniversal*, int& severity, const std::string& key) {
            errors.push_back(key);
            severity = 0;
        };
        comp->OnGetActionMask = [](int) { return std::uint8_t{3}; };
    }
    void Tick(std::uint32_t ms) { rig.Tick(ms); }
    void Device(const std::string& frame) { rig.Deliver(frame); }
    void Status() { Device(Frame(qvcmd::StatusReply, {0, 1, 0, 20, 0})); }
    // Connects with the given write-buffer size; the monitoring request holds
    // the connection without running cycles.
    void Connect(std::uint16_t segment = 256) {
        comp->SetWantMonitoring(false);
        comp->StartMonitoring();
        UpToParameters();
        Status();
        Device(Frame(0x83, {0x03, 0, static_cast<std::uint8_t>(segment), static_cast<std::uint8_t>(segment >> 8), 0, 0}));
        ASSERT_EQ(comp->GetConnState(), TConnState::Connected);
        link.sent.clear();
    }
    // Protocol and identification answered; the parameters are asked next.
    void UpToParameters() {
        Tick(10);
        Status();
        Device(Frame(0x87, {0x03}));
        Status();
        Device(Frame(0x82, {0x82, 0xD3, 0x30, 0x05, 0x01}));
        Tick(10);
    }

    // Starts a write of `length` bytes; the device takes the write mode.
    void BeginWrite(int length) {
        comp->SetLengthWriting(length);
        comp->WriteEEPROM();
        Tick(200);
        Status();
        Device(Frame(0x8E));
    }
    // One segment of `count` bytes at buffer offset 0 goes in: the block is
    // sent and confirmed and the buffer sum (given) answered.
    void FillBuffer(std::uint8_t count, std::uint8_t sum) {
        Tick(10);
        Device(Frame(0x84, {0, 0, 0}));
        Device(Frame(0x88, {0, 0, 0, count, 0, sum, 0}));
    }

    test::ScriptRig<TQV6v3> rig;
    TQV6v3* comp = &rig.comp();
    test::ScriptLink& link = rig.link;
    std::vector<TScriptState> reads, writes;
    std::vector<std::string> errors;
};

TEST_F(Gen3Script, AReadWithoutStatusFramesFailsInsteadOfWaitingForEver) {
    Connect();
    comp->SetLengthReading(64);
    comp->ReadEEPROM();
    for (int i = 0; i < 60 && reads.size() < 3; ++i) Tick(100);
    EXPECT_EQ(reads, (std::vector{TScriptState::Started, TScriptState::Failed, TScriptState::Idle}));
    EXPECT_FALSE(comp->GetReadRequest());
    EXPECT_EQ(link.sent.find(static_cast<char>(qvcmd::ReadBlock)), std::string::npos);
}

TEST_F(Gen3Script, ADeviceWithoutWriteBufferFailsTheWrite) {
    Connect(0);
    comp->SetLengthWriting(64);
    comp->WriteEEPROM();
    Tick(200);
    Status();
    Device(Frame(0x8E));
    Tick(10);
    Device(Frame(0x8F));
    Tick(10);
    EXPECT_EQ(writes, (std::vector{TScriptState::Started, TScriptState::Failed, TScriptState::Idle}));
    EXPECT_EQ(link.sent.find(static_cast<char>(qvcmd::WriteBlock)), std::string::npos);
    EXPECT_EQ(link.sent.find(static_cast<char>(qvcmd::CommitBlock)), std::string::npos);
}

TEST_F(Gen3Script, EveryReportedConnectionErrorIsReportedAgainWhenItRecurs) {
    comp->StartMonitoring();
    for (int attempt = 0; attempt < 2; ++attempt) {
        Tick(10);
        Status();
        Device(Frame(0x87, {0x04}));
        Tick(10);
        Tick(10);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"QVuni_ProtNot3", "QVuni_ProtNot3"}));
}

TEST_F(Gen3Script, ADeviceSilentAfterConnectingIsDeadAfterSixIdleTimeOuts) {
    Connect();
    for (int i = 0; i < 5 * 6 + 1 && errors.empty(); ++i) Tick(1001);
    EXPECT_EQ(errors, std::vector<std::string>{"QVuni_DeviceDead"});
    EXPECT_EQ(comp->GetConnState(), TConnState::Idle);
}

TEST_F(Gen3Script, NoParametersReplyStopsEveryRequest) {
    comp->StartMonitoring();
    comp->ReadEEPROM();
    UpToParameters();
    for (int i = 0; i < 5; ++i) {
        Status();
        Tick(501);
    }
    Tick(10);
    EXPECT_EQ(errors, std::vector<std::string>{"QVuni_NoParameters"});
    EXPECT_FALSE(comp->GetMonitoringRequest() || comp->GetReadRequest());
    EXPECT_EQ(comp->GetConnState(), TConnState::Idle);
}

// The image can change while the device copies its buffer: only the bytes the
// buffer sum confirmed are what the device now holds.
TEST_F(Gen3Script, BytesEditedDuringTheCommitAreNotReportedAsWritten) {
    Connect();
    std::vector<std::uint8_t> showing = {0x11, 0x22, 0x33, 0x44};
    std::vector<std::pair<int, int>> committed;  // address, value
    comp->OnGetShowingByte = [&](int a) { return a < 4 ? showing[static_cast<std::size_t>(a)] : std::uint8_t{0}; };
    comp->OnSetMirrorByte = [&](int a, std::uint8_t v, int cmd) {
        if (cmd == 2) committed.push_back({a, v});
    };
    BeginWrite(4);
    FillBuffer(4, 0xAA);
    ASSERT_NE(link.sent.find(static_cast<char>(qvcmd::CommitBlock)), std::string::npos);
    showing[1] = 0x99;  // edited while the device commits
    Device(Frame(0x89, {0x00, 4, 0}));
    Device(Frame(0x8F));
    Tick(10);
    EXPECT_EQ(committed, (std::vector<std::pair<int, int>>{{0, 0x11}, {1, 0x22}, {2, 0x33}, {3, 0x44}}));
    EXPECT_EQ(writes, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
}

// When the bytes left after a segment need no writing, the write is done: an
// empty segment would commit nothing at the end of the range, an address the
// device may not have.
TEST_F(Gen3Script, AWriteEndsWithTheLastSegmentThatHoldsBytesToWrite) {
    Connect();
    std::vector<std::uint8_t> mask(64, 0);
    for (int a = 0; a < 4; ++a) mask[static_cast<std::size_t>(a)] = 1;
    comp->OnGetActionMask = [&](int a) { return a < 64 ? mask[static_cast<std::size_t>(a)] : std::uint8_t{0}; };
    comp->OnSetMirrorByte = [&](int a, std::uint8_t, int cmd) {
        if (cmd == 2 && a < 64) mask[static_cast<std::size_t>(a)] = 0;
    };
    BeginWrite(64);
    FillBuffer(4, 0);
    ASSERT_NE(link.sent.find(static_cast<char>(qvcmd::CommitBlock)), std::string::npos);
    link.sent.clear();
    Device(Frame(0x89, {0x00, 4, 0}));
    Tick(10);
    EXPECT_EQ(link.sent.find(static_cast<char>(qvcmd::GetSum)), std::string::npos);
    EXPECT_EQ(link.sent.find(static_cast<char>(qvcmd::CommitBlock)), std::string::npos);
    Device(Frame(0x8F));
    Tick(10);
    EXPECT_EQ(writes, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
}

// The controller sends the head of the memory last: once the rest is
// committed it puts the head's bytes in and moves the position back to 0.
// A write that fits one segment starts at 0 too, and must still go on.
TEST_F(Gen3Script, AHeadMovedBackAfterASingleSegmentIsWrittenBeforeTheEnd) {
    Connect();
    std::vector<std::uint8_t> showing = {0, 0, 0x11, 0x22};
    std::vector<std::uint8_t> mask(4, 1);
    std::vector<std::pair<int, int>> committed;  // address, value
    bool headPending = true;
    comp->OnGetShowingByte = [&](int a) { return a < 4 ? showing[static_cast<std::size_t>(a)] : std::uint8_t{0}; };
    comp->OnGetActionMask = [&](int a) { return a < 4 ? mask[static_cast<std::size_t>(a)] : std::uint8_t{0}; };
    comp->OnSetMirrorByte = [&](int a, std::uint8_t v, int cmd) {
        if (cmd != 2) return;
        committed.push_back({a, v});
        mask[static_cast<std::size_t>(a)] = 0;
        if (headPending && comp->GetPosition() >= 4) {
            headPending = false;
            showing[0] = 0x12;
            showing[1] = 0x34;
            mask[0] = mask[1] = 1;
            comp->SetPosition(0);
        }
    };
    BeginWrite(4);
    FillBuffer(4, 0x33);
    Device(Frame(0x89, {0x00, 4, 0}));
    EXPECT_EQ(writes, (std::vector{TScriptState::Started}));
    // The segment runs from the head to the end of the write.
    FillBuffer(4, 0x79);
    Device(Frame(0x89, {0x00, 4, 0}));
    Device(Frame(0x8F));
    Tick(10);
    EXPECT_EQ(committed, (std::vector<std::pair<int, int>>{
                             {0, 0}, {1, 0}, {2, 0x11}, {3, 0x22}, {0, 0x12}, {1, 0x34}, {2, 0x11}, {3, 0x22}}));
    EXPECT_EQ(writes, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
}

// Bytes the image still expects to read stay in the write range after their
// segment is committed; the next segment must still move on past it.
TEST_F(Gen3Script, EachSegmentStartsAfterTheOneCommittedBefore) {
    Connect(8);
    std::vector<int> committed;
    std::vector<std::uint8_t> mask(16, 3);  // to read and to write
    comp->OnGetActionMask = [&](int a) { return a < 16 ? mask[static_cast<std::size_t>(a)] : std::uint8_t{0}; };
    comp->OnSetMirrorByte = [&](int a, std::uint8_t, int cmd) {
        if (cmd != 2) return;
        committed.push_back(a);
        mask[static_cast<std::size_t>(a)] &= 2;
    };
    BeginWrite(16);
    for (int segment = 0; segment < 2 && writes.size() < 2; ++segment) {
        FillBuffer(8, 0);
        Device(Frame(0x89, {0x00, 8, 0}));
    }
    Device(Frame(0x8F));
    Tick(10);
    std::vector<int> all(16);
    for (int a = 0; a < 16; ++a) all[static_cast<std::size_t>(a)] = a;
    EXPECT_EQ(committed, all);
    EXPECT_EQ(writes, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
}

using test::Gen3Line;

// A device's error reply reaches the controller in the component's
// language: a refused commit on generation 3 and 4, in German and English.
template <class TLine>
std::string RefusedCommitText(VOrvLanguage& language, typename TLine::Options options) {
    options.commit_error = {1};
    TLine line(options);
    line.comp.SetLanguage(&language);
    if (!line.Connect()) return "not connected";
    line.image.ExpectWrite(sim::RandomMemory(2), sim::kMemorySize);
    line.comp.SetLengthWriting(sim::kMemorySize);
    line.comp.WriteEEPROM();
    if (!line.script.RunUntil([&] { return sim::Gen3Controller::Ended(line.writes); }, 60000)) return "not ended";
    return line.errors.size() == 1 ? line.errors[0].second : "errors: " + std::to_string(line.errors.size());
}

TEST(Gen34ScriptedDevice, ARefusedCommitIsReportedInTheComponentsLanguage) {
    test::LoadedLanguage language;
    struct Case {
        const char* language;
        std::string gen3, gen4;
    };
    const Case cases[] = {
        {"Deutsch", "Auf die Adresse 0000 im EEPROM-Speicher kann nicht geschrieben werden",
         "Auf die Adresse 0000 im EEPROM-Speicher kann nicht geschrieben werden (Fehler 090500)"},
        {"English", "Cannot write to address 0000 of the EEPROM memory",
         "Cannot write to address 0000 of the EEPROM memory (error 090500)"},
        {"\xC8" "esky", EncodeCodePage(CodePage::Cp1250, U"Nelze zapisovat na adresu 0000 v paměti EEPROM"),
         EncodeCodePage(CodePage::Cp1250, U"Nelze zapisovat na adresu 0000 v paměti EEPROM (chyba 090500)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        language->SetLanguageByName(c.language);
        ASSERT_EQ(language->LanguageName(), c.language);
        EXPECT_EQ(RefusedCommitText<Gen3Line>(*language, {}), c.gen3);
        EXPECT_EQ(RefusedCommitText<test::Gen4Line>(*language, {}), c.gen4);
    }
}


struct WriteCase {
    const char* name;
    std::set<int> wrongSums;
    std::set<int> commitErrors;
    TScriptState result;
    bool memoryIsImage;
};

TEST(Gen3ScriptedDevice, WritesTheImageThroughTheBufferWithSumsAndCommits) {
    // Buffer sums are counted from 1, one a segment of 256 bytes: 2 and 3
    // fall in the second and third segment.
    const WriteCase cases[] = {
        {"clean", {}, {}, TScriptState::Finished, true},
        {"mismatches in later segments", {2, 3}, {}, TScriptState::Finished, true},
        {"three mismatches", {2, 3, 4}, {}, TScriptState::Failed, false},
        {"commit error", {}, {3}, TScriptState::Failed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Gen3DeviceOptions options;
        options.wrong_buffer_sum = c.wrongSums;
        options.commit_error = c.commitErrors;
        Gen3Line rig(options);
        const sim::Memory before = sim::RandomMemory(1), image = sim::RandomMemory(2);
        rig.device.memory() = before;
        ASSERT_TRUE(rig.Connect());
        rig.image.ExpectWrite(image, sim::kMemorySize);
        rig.comp.SetLengthWriting(sim::kMemorySize);
        rig.comp.WriteEEPROM();
        ASSERT_TRUE(rig.script.RunUntil([&] { return sim::Gen3Controller::Ended(rig.writes); }, 60000));
        EXPECT_EQ(rig.writes, (std::vector{TScriptState::Started, c.result, TScriptState::Idle}));
        const sim::Memory after = rig.device.memory();
        if (c.memoryIsImage) {
            EXPECT_EQ(after, image);
        } else {
            // Whatever was committed is the image's, nothing else moved.
            for (std::size_t a = 0; a < sim::kMemorySize; ++a)
                ASSERT_TRUE(after[a] == image[a] || after[a] == before[a]) << a;
        }
        EXPECT_EQ(rig.Persona().BadGuards(), 0);
        if (!c.commitErrors.empty()) {
            // The third segment starts at 0x0200.
            ASSERT_EQ(rig.errors.size(), 1u);
            EXPECT_EQ(rig.errors[0].first, 48);
            EXPECT_EQ(rig.errors[0].second, EncodeCodePage(CodePage::Cp1250, U"Nelze zapisovat na adresu 0200 v paměti EEPROM"));
            // Segments before the failed one are committed.
            for (std::size_t a = 0; a < 0x200; ++a) ASSERT_EQ(after[a], image[a]) << a;
        } else {
            EXPECT_TRUE(rig.errors.empty());
        }
    }
}

// A read asks for the memory in blocks of 28 bytes, the last one shorter:
// the requests as the device must receive them, and the bytes they bring.
TEST(Gen3ScriptedDevice, AReadAsksForBlocksOf28Bytes) {
    Gen3Line rig;
    rig.device.memory() = sim::RandomMemory(4);
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.Read(64));
    // ReadBlock 05; then area 01, the address low and high, the count, each
    // byte as two digits low digit first; the checksum; CR.
    const std::vector<std::string> requests = {
        "\x05" "10" "00" "00" "C1" "\x9B\r",  // bytes 0 to 27
        "\x05" "10" "C1" "00" "C1" "\xAF\r",  // bytes 28 to 55
        "\x05" "10" "83" "00" "80" "\x9A\r",  // bytes 56 to 63
    };
    EXPECT_EQ(test::FramesOf(rig.device.BytesToDevice(), 0x05), requests);
}

// Only scattered bytes must be written. The commit copies the device's buffer
// whole, so a segment must never span bytes that were not sent into it: the
// device keeps its own bytes everywhere else.
TEST(Gen3ScriptedDevice, ScatteredChangesLeaveTheBytesBetweenThemAlone) {
    Gen3Line rig;
    const sim::Memory before = sim::RandomMemory(3);
    rig.device.memory() = before;
    ASSERT_TRUE(rig.Connect());
    sim::Memory image = before;
    std::set<int> changed;
    for (const auto& [from, to] : {std::pair{0, 4}, {10, 20}, {100, 125}, {250, 262}, {300, 301}, {2040, 2048}})
        for (int a = from; a < to; ++a) changed.insert(a);
    for (const int a : changed) image[a] = static_cast<std::uint8_t>(~before[a]);
    rig.image.showing = image;
    rig.image.mirror = before;
    for (const int a : changed) rig.image.status[a] = 1;
    rig.comp.SetLengthWriting(sim::kMemorySize);
    rig.comp.WriteEEPROM();
    ASSERT_TRUE(rig.script.RunUntil([&] { return sim::Gen3Controller::Ended(rig.writes); }, 60000));
    EXPECT_EQ(rig.writes, (std::vector{TScriptState::Started, TScriptState::Finished, TScriptState::Idle}));
    EXPECT_EQ(rig.device.memory(), image);
    EXPECT_TRUE(rig.errors.empty());
}

}  // namespace
}  // namespace qv
