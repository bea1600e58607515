// A generation-2 device that answers late, read as a user reads it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/qv6v2.h"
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

// A generation-2 device that answers every fifth block request 2.1 s late,
// as `qvsim --gen 2 --late-reply 5:2100` plays it, holding the 01-DA-02
// sample: Connect and Read end with the sample's bytes, within the read's
// bound.
TEST(Program, AGeneration2DeviceThatAnswersLateIsReadRight) {
    const std::vector<std::uint8_t> bytes = test::SampleMemory(test::ShippedDataDir() / "samples" / "01-DA-02.xml");
    ASSERT_FALSE(bytes.empty());
    sim::DeviceSimulator device(
        std::make_unique<sim::Gen2Persona>(sim::Gen2Options{.device_id = 0x01DA02, .version = 0x0200}));
    device.SetMemory(test::ErasedMemoryHolding(bytes));
    for (const sim::Fault& fault : sim::LateBlockReplies(5, 5, 2100)) device.AddFault(fault);
    device.Start();

    ProgramHarness program({"/PORT=" + device.SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    VUniModule& session = *program.Main().Session();
    ASSERT_TRUE(test::ConnectDevice(program));
    QElapsedTimer read;
    read.start();
    program.Find<QAbstractButton>("ReadEEPROM")->click();
    TFormMsgBox& messages = program.Windows().MsgBox();
    ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 60000));
    // At most the whole memory, each block twice with the read check.
    const auto blocks = static_cast<std::uint32_t>(session.Image().GetMemorySize() / 8 * 2);
    EXPECT_LE(read.elapsed(), static_cast<qint64>(Gen2TransferBoundMs(blocks)));
    EXPECT_EQ(Shown(messages.Label1->text()), "The configuration was read from the device successfully");
    std::vector<std::uint8_t> held;
    for (int a = 0; a < session.Image().GetConfigLength(); ++a) held.push_back(session.Image().GetShowingByte(a));
    EXPECT_EQ(held, bytes);
    program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
    test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; });
}

}  // namespace
}  // namespace qv
