// A generation-2 device that answers late or twice, read and written as a
// user reads and writes it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/gui/msg_box_window.h"
#include "core/message_box.h"
#include "link/qv6v2.h"
#include "platform/wall_clock.h"
#include "tests/core/gui/qt_app.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen2.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

std::string Shown(const QString& text) { return text.toStdString(); }


// A generation-2 device with `faults` holding a sample (by default the
// 01-DA-02's), and the program on its port, in English.
struct TSampleDevice {
    explicit TSampleDevice(const std::vector<sim::Fault>& faults, int baud = 0, const char* sample = "01-DA-02.xml",
                           std::uint32_t id = 0x01DA02)
        : bytes(test::SampleMemory(test::ShippedDataDir() / "samples" / sample)),
          device(std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = id, .version = 0x0200})) {
        device.SetMemory(test::ErasedMemoryHolding(bytes));
        if (baud) device.SetBaud(baud);
        for (const sim::Fault& fault : faults) device.AddFault(fault);
        device.Start();
        program = std::make_unique<ProgramHarness>(std::vector<std::string>{"/PORT=" + device.SlavePath()});
    }
    // Connect, and once connected Read, as a user clicks them: true once
    // the read has ended with its message shown.
    bool ConnectAndRead() {
        if (!program->Start()) return false;
        program->ChooseLanguage("English");
        VUniModule& session = *program->Main().Session();
        program->Find<QAbstractButton>("BtnConnect")->click();
        if (!test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateNormal; }, 60000))
            return false;
        program->Find<QAbstractButton>("ReadEEPROM")->click();
        const TFormMsgBox& messages = program->Windows().MsgBox();
        const QWidget& progress = program->Windows().Progress();
        return test::RunLoopUntil([&] { return messages.isVisible() && !progress.isVisible(); }, 120000);
    }

    std::vector<std::uint8_t> bytes;
    sim::DeviceSimulator device;
    std::unique_ptr<ProgramHarness> program;
};

// A generation-2 device with `faults` holding a sample: Connect connects,
// and Read ends with the sample's bytes (the bound of each phase is held on
// the engine's fake clock; here the waits are only generous). `asked`: the
// blocks the device was asked to read.
void ConnectsAndReadsTheSampleRight(const std::vector<sim::Fault>& faults, int baud = 0,
                                    const char* name = "01-DA-02.xml", std::uint32_t id = 0x01DA02,
                                    std::vector<int>* asked = nullptr) {
    TSampleDevice sample(faults, baud, name, id);
    ASSERT_FALSE(sample.bytes.empty());
    ASSERT_TRUE(sample.ConnectAndRead());
    ProgramHarness& program = *sample.program;
    VUniModule& session = *program.Main().Session();
    TFormMsgBox& messages = program.Windows().MsgBox();
    EXPECT_EQ(Shown(messages.Label1->text()), "The configuration was read from the device successfully");
    std::vector<std::uint8_t> held;
    for (int a = 0; a < session.Image().GetConfigLength(); ++a) held.push_back(session.Image().GetShowingByte(a));
    EXPECT_EQ(held, sample.bytes);
    if (asked)
        *asked = sample.device.WithPersona<sim::Gen2Persona>(
            [](sim::Gen2Persona& p) { return p.BlockAddresses(sim::Gen2Persona::kReadBlock8); });
    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 5000);
}

// A generation-2 device that answers every fifth block request 2.1 s late,
// as `qvsim --gen 2 --late-reply 5:2100` plays it.
TEST(Program, AGeneration2DeviceThatAnswersLateIsReadRight) {
    ConnectsAndReadsTheSampleRight(sim::LateBlockReplies(5, 5, 2100));
}

// Every fifth reply, of any kind, 2.1 s late, as `qvsim --gen 2 --late-reply
// 5:2100 --all-replies` plays it: a late reply counts for its own request,
// so Connect connects (it once searched for ever).
TEST(Program, AGeneration2DeviceWithEveryFifthReplyLateConnectsAndIsReadRight) {
    ConnectsAndReadsTheSampleRight(sim::Gen2ReplyFaults(sim::Fault::Kind::Delay, 5, 5, 2100, true));
}

// Every third reply twice, the copy right behind, from a device paced like a
// line at 19200 baud on a pseudo-terminal (whose rate the program cannot
// know), as `qvsim --gen 2 --double-reply 3 --all-replies` plays it: a read
// ends with the device's bytes, and an unattended write of the sample
// leaves the device holding it.
TEST(Program, AGeneration2DeviceThatDoublesEveryThirdReplyIsReadAndWrittenRight) {
    const std::vector<sim::Fault> doubled = sim::Gen2ReplyFaults(sim::Fault::Kind::Double, 3, 3, 0, true);
    ConnectsAndReadsTheSampleRight(doubled, 19200);

    // The PC's clock, held still: the sample's bytes are those it was made
    // with.
    FakeWallClock clock{1772366400};
    ScopedWallClock still{clock};
    const std::filesystem::path sample = test::ShippedDataDir() / "samples" / "01-DA-02.xml";
    sim::DeviceSimulator device(
        std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = 0x01DA02, .version = 0x0200}));
    sim::Memory erased;
    erased.fill(0xFF);
    device.SetMemory(erased);
    device.SetBaud(19200);
    for (const sim::Fault& fault : doubled) device.AddFault(fault);
    device.Start();
    ProgramHarness run({"/PORT=" + device.SlavePath(), "/WRITE=" + sample.string()});
    run.Make();
    run.Main().show();
    ASSERT_TRUE(test::RunLoopUntil([&] { return run.Main().Closed(); }, 120000));
    EXPECT_EQ(1, run.Main().ExitCode());
    EXPECT_TRUE(device.GetMemory() == test::ErasedMemoryHolding(test::SampleMemory(sample)));
}

// A QVA7 configuration, whose length the read learns from a word a
// pointer in its head points to, read from a generation-2 device that
// doubles every third reply: the read once learnt its length from bytes in
// doubt, left the head waiting while it took block after block, and ran on
// to the memory's end, at about twenty requests a block. It ends right and
// asks no block past the configuration's length.
TEST(Program, AQva7ReadThroughCopiesAsksNoBlockPastItsLength) {
    const std::size_t length = test::SampleMemory(test::ShippedDataDir() / "samples" / "A2-D3-80.xml").size();
    std::vector<int> asked;
    ConnectsAndReadsTheSampleRight(sim::Gen2ReplyFaults(sim::Fault::Kind::Double, 3, 3, 0, true), 0, "A2-D3-80.xml",
                                   0xA2D380, &asked);
    const auto past = std::count_if(asked.begin(), asked.end(),
                                    [&](int block) { return block + 8 > static_cast<int>(length); });
    EXPECT_EQ(past, 0) << "blocks asked past the configuration's length";
    std::cout << asked.size() << " block requests for " << (length + 7) / 8 << " blocks\n";
}

// Every third reply twice and every fifth 3.5 s late, of any kind and
// counted from the transfer's start, as `qvsim --gen 2 --double-reply 3
// --late-reply 5:3500 --all-replies --from-transfer` plays them (here the
// first six late ones, each with the replies to its block's repeats behind
// it; the whole write, late replies to its end, runs on the fake clock in
// the engine's tests and the benchmark's "gen2_write_232_copies_late5_s",
// and took about six minutes here): an unattended write of the sample ends
// with the device holding it, within the bound the engine declares.
TEST(Program, AnUnattendedWriteThroughCopiesAndLateRepliesEndsRightWithinItsBound) {
    FakeWallClock clock{1772366400};
    ScopedWallClock still{clock};
    const std::filesystem::path sample = test::ShippedDataDir() / "samples" / "01-DA-02.xml";
    const std::vector<std::uint8_t> bytes = test::SampleMemory(sample);
    ASSERT_FALSE(bytes.empty());
    sim::DeviceSimulator device(
        std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = 0x01DA02, .version = 0x0200}));
    sim::Memory erased;
    erased.fill(0xFF);
    device.SetMemory(erased);
    for (const sim::Fault& f : sim::Gen2ReplyFaults(sim::Fault::Kind::Double, 3, 3, 0, true, true)) device.AddFault(f);
    for (sim::Fault f : sim::Gen2ReplyFaults(sim::Fault::Kind::Delay, 5, 5, 3500, true, true)) {
        f.times = 6;
        device.AddFault(f);
    }
    device.Start();
    ProgramHarness run({"/PORT=" + device.SlavePath(), "/WRITE=" + sample.string()});
    run.Make();
    QElapsedTimer took;
    took.start();
    run.Main().show();
    const auto blocks = static_cast<std::uint32_t>((bytes.size() + 7) / 8);
    const std::uint32_t bound = Gen2ConnectBoundMs() + Gen2TransferBoundMs(Gen2TransferRequests(blocks));
    ASSERT_TRUE(test::RunLoopUntil([&] { return run.Main().Closed(); }, static_cast<int>(bound) + 30000));
    EXPECT_EQ(1, run.Main().ExitCode());
    EXPECT_TRUE(device.GetMemory() == test::ErasedMemoryHolding(bytes));
    std::cout << "the write took " << took.elapsed() << " ms for " << blocks << " blocks\n";
}

// A generation-2 device that answers the detection and then falls silent:
// the connection gets Hello eleven times and ends, with its
// reason in the message queue; the program is disconnected again, not
// searching for ever. Unattended, the run ends with 2.
TEST(Program, AGeneration2DeviceSilentAfterTheDetectionEndsTheConnectionWithItsReason) {
    auto silentDevice = [] {
        auto device = std::make_unique<sim::DeviceSimulator>(
            std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = 0x01DA02, .version = 0x0200}));
        // The detection's Hello is answered, the engine's first is not.
        device->AddFault({sim::Fault::Kind::GoSilent, 2, sim::Gen2Persona::kHello});
        device->Start();
        return device;
    };
    {
        const auto device = silentDevice();
        ProgramHarness program({"/PORT=" + device->SlavePath()});
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        VUniModule& session = *program.Main().Session();
        program.Find<QAbstractButton>("BtnConnect")->click();
        TFormMsgBox& messages = program.Windows().MsgBox();
        ASSERT_TRUE(test::RunLoopUntil(
            [&] { return messages.isVisible() && session.GetMetaState() == TMetaState::StateDiscon; }, 60000));
        EXPECT_EQ(Shown(messages.Label1->text()),
                  "The device stopped responding. Please check the cables and power supply.");
        const int hellos =
            device->WithPersona<sim::Gen2Persona>([](sim::Gen2Persona& p) { return p.Count(sim::Gen2Persona::kHello); });
        EXPECT_EQ(hellos, 1 + kGen2Hello.sends) << "the detection's, then the engine's";
    }
    {
        const auto device = silentDevice();
        ProgramHarness run({"/PORT=" + device->SlavePath(), "/READ=1"});
        run.info->WriteString(kOptionsGeneralKey, "Language", "English");
        std::ostringstream err;
        std::streambuf* const cerr = std::cerr.rdbuf(err.rdbuf());
        run.Make();
        run.Main().show();
        const bool closed = test::RunLoopUntil([&] { return run.Main().Closed(); }, 60000);
        std::cerr.rdbuf(cerr);
        ASSERT_TRUE(closed) << err.str();
        EXPECT_EQ(2, run.Main().ExitCode());
        // It was found and did not connect: not a refusal.
        EXPECT_NE(err.str().find("QV Init: the device could not be connected: " + device->SlavePath()),
                  std::string::npos)
            << err.str();
    }
}

// A generation-2 read that fails (the device falls silent, or every reply
// comes damaged) is told once: one message, with what failed, why and that
// the configuration shown stays; no box of its own for the reason, and
// nothing after the message once the link has settled.
TEST(Program, AFailedGeneration2ReadIsToldInOneMessage) {
    struct Case {
        const char* what;
        std::vector<sim::Fault> faults;
        const char* reason;
    };
    const Case cases[] = {
        {"the device falls silent", {{sim::Fault::Kind::GoSilent, 4, sim::Gen2Persona::kReadBlock8, 0}},
         "The device stopped responding. Please check the cables and power supply."},
        {"its replies come damaged", sim::Gen2ReplyFaults(sim::Fault::Kind::CorruptChecksum, 4, 1),
         "The device's replies arrive damaged. Please check the connection and the converter the device is "
         "connected through."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSampleDevice sample(c.faults);
        ASSERT_TRUE(sample.ConnectAndRead());
        ProgramHarness& program = *sample.program;
        VUniModule& session = *program.Main().Session();
        TFormMsgBox& messages = program.Windows().MsgBox();
        // Whatever follows the failure has followed once the link has settled.
        ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() != TMetaState::StateWork; }, 60000));
        test::RunPostedWork();
        EXPECT_EQ(messages.Queue().Size(), 1u);
        EXPECT_EQ(Shown(messages.Label1->text()),
                  std::string("An error occurred while reading the configuration from the device\n") + c.reason +
                      "\nThe configuration shown was not overwritten.");
        EXPECT_EQ(messages.Queue().First()->Flags, static_cast<unsigned>(MB_ICONERROR));
        EXPECT_TRUE(program.boxes.texts.empty()) << program.boxes.texts.front();
    }
}

}  // namespace
}  // namespace qv
