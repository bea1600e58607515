// The monitoring window as a user of a QV6 with firmware 2 or a QVA7 meets
// it: connected to the simulated device, the frame has it as its last page
// without leaving the page the user was on; read, the page names the
// channels as the configuration does and its own rows in the chosen
// language, follows an input the device changes and switches an output on
// the device.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/monitoring_window.h"
#include "link/qv7v4.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen3_device.h"
#include "tests/sim/sim_gen4_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// The item row whose name column reads `name`, below any group; invalid
// when there is none.
QModelIndex ItemRow(TFormMonitoring& window, const std::string& name) {
    TMonitoringItemModel& model = window.Model();
    for (int g = 0; g < model.rowCount(); ++g) {
        const QModelIndex group = model.index(g, 0);
        for (int r = 0; r < model.rowCount(group); ++r)
            if (model.CellText(model.index(r, 1, group)) == name) return model.index(r, 0, group);
    }
    return {};
}

std::string Dump(TFormMonitoring& window) {
    TMonitoringItemModel& model = window.Model();
    std::string out;
    for (int g = 0; g < model.rowCount(); ++g) {
        const QModelIndex group = model.index(g, 0);
        out += "[" + model.CellText(group) + "]";
        for (int r = 0; r < model.rowCount(group); ++r)
            out += " " + model.CellText(model.index(r, 1, group)) + "=" + model.CellText(model.index(r, 3, group));
    }
    return out;
}

// The output requests a device got, each once: on a busy machine a reply
// may come after its time-out, and the same request goes out again.
std::vector<sim::OutputSet> Requests(std::vector<sim::OutputSet> sets) {
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
    return sets;
}

std::string ValueOf(TFormMonitoring& window, const std::string& name) {
    const QModelIndex row = ItemRow(window, name);
    return row.isValid() ? window.Model().CellText(row.siblingAtColumn(3)) : std::string("(no row)");
}

TEST(MonitoringPage, DocksIntoTheFrameFollowsAnInputAndSwitchesAnOutput) {
    struct Device {
        std::uint32_t id;
        const char* sample;
    };
    for (const Device& d : {Device{0xA0D302, "A0-D3-02.xml"}, Device{0xA2D380, "A2-D3-80.xml"}}) {
        SCOPED_TRACE(d.sample);
        const std::optional<sim::Memory> memory =
            test::SampleDeviceMemory(test::ShippedDataDir() / "samples" / d.sample);
        ASSERT_TRUE(memory);
        sim::Gen3DeviceOptions options = test::SampleDeviceOptions(d.id, 0x0200);
        const auto block = BuiltInMonInfoBlock();
        options.mon_info.assign(block.begin(), block.end());
        for (int i = 0; i < 11; ++i) options.values[{1, i}] = {0};
        for (int i = 0; i < 8; ++i) options.values[{0, i}] = {0};
        sim::DeviceSimulator device(std::make_unique<sim::Gen3DevicePersona>(options));
        device.SetMemory(*memory);
        device.Start();

        ProgramHarness program({"/PORT=" + device.SlavePath()});
        ASSERT_TRUE(program.Start());
        program.ChooseLanguage("English");
        TFormMonitoring& monitoring = program.Windows().Monitoring();
        EXPECT_FALSE(monitoring.isVisible()) << "nothing shows it before a device module";
        VUniModule& session = *program.Main().Session();
        ASSERT_TRUE(test::ConnectDevice(program));
        ASSERT_NE(session.ActiveModule(), nullptr);

        // The frame's last page, behind the page the frame opened on.
        QTabWidget* pages = program.FramePages();
        ASSERT_NE(pages, nullptr);
        // It docks at its next refresh.
        test::RunLoopUntil([&] { return monitoring.IsDocked(); });
        EXPECT_EQ(pages->indexOf(&monitoring), pages->count() - 1);
        EXPECT_NE(pages->currentWidget(), &monitoring);
        EXPECT_TRUE(monitoring.IsDocked());
        EXPECT_TRUE(monitoring.UndockButton()->isEnabled());
        EXPECT_TRUE(monitoring.Shown());

        program.Find<QAbstractButton>("ReadEEPROM")->click();
        TFormMsgBox& messages = program.Windows().MsgBox();
        ASSERT_TRUE(test::RunLoopUntil([&] { return messages.isVisible(); }, 20000));
        messages.BtnOk->click();

        // The user opens the page: the inputs and outputs under their names.
        pages->setCurrentWidget(&monitoring);
        ASSERT_TRUE(test::RunLoopUntil([&] { return ValueOf(monitoring, "Door") == "closed"; }, 10000))
            << Dump(monitoring);
        EXPECT_TRUE(monitoring.Values()->isVisible());
        EXPECT_EQ(ValueOf(monitoring, "Light"), "off");
        // The device's operating information in the chosen language.
        EXPECT_TRUE(ItemRow(monitoring, "Signal strength").isValid()) << Dump(monitoring);
        EXPECT_EQ(pages->tabText(pages->indexOf(&monitoring)), "Monitoring");
        EXPECT_EQ(monitoring.findChild<QMenu*>("MenuView")->title(), "View");
        // Every heading and cell whole, the groups open.
        monitoring.Values()->expandAll();
        test::RunLoopFor(150);  // the ages count on
        EXPECT_EQ(test::SettledCutReport(&monitoring), "");
        // Another language, chosen while it is a page.
        program.ChooseLanguage("Deutsch");
        EXPECT_EQ(pages->tabText(pages->indexOf(&monitoring)), QString::fromUtf8("Überwachung"));
        EXPECT_EQ(monitoring.Model().CellText(monitoring.Model().index(0, 0)), "Betriebsinformationen");
        EXPECT_EQ(monitoring.findChild<QMenu*>("MenuView")->title(), "Ansicht");
        EXPECT_TRUE(ItemRow(monitoring, "Signalst\xE4rke").isValid()) << Dump(monitoring);
        EXPECT_EQ(test::SettledCutReport(&monitoring), "");
        program.ChooseLanguage("English");
        // The group captions span their rows.
        for (int g = 0; g < monitoring.Model().rowCount(); ++g)
            EXPECT_TRUE(monitoring.Values()->isFirstColumnSpanned(g, {})) << g;
        if (const char* pictures = std::getenv("QV_MONITORING_PICTURES")) {
            monitoring.Values()->expandAll();
            program.Main().grab().save(
                QDir(pictures).filePath(QString("MonitoringPage_%1.png").arg(d.id, 6, 16, QChar('0'))));
        }

        // The door opens at the device.
        device.WithPersona<sim::Gen3DevicePersona>([](sim::Gen3DevicePersona& p) { p.ToggleInput(2); });
        EXPECT_TRUE(test::RunLoopUntil([&] { return ValueOf(monitoring, "Door") == "open"; }, 10000))
            << ValueOf(monitoring, "Door");

        // "Změnit" on the light switches it on at the device.
        const QModelIndex light = ItemRow(monitoring, "Light");
        ASSERT_TRUE(light.isValid());
        monitoring.Values()->setCurrentIndex(light);
        ASSERT_EQ(monitoring.CurrentPage(), TMonPage::DOut);
        monitoring.findChild<QPushButton*>("BtnDOutChange")->click();
        EXPECT_TRUE(test::RunLoopUntil([&] { return ValueOf(monitoring, "Light") == "on"; }, 10000))
            << ValueOf(monitoring, "Light");
        EXPECT_EQ(Requests(device.WithPersona<sim::Gen3DevicePersona>(
                      [](sim::Gen3DevicePersona& p) { return p.OutputSets(); })),
                  (std::vector<sim::OutputSet>{{0, 0, {0x01}}}));

        program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
        test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; });
    }
}

// A QVA7 of generation 4 is asked for its values in one cycle a connection:
// Change and Pulse make the next cycle, which switches the output on the
// device and brings back its state, a pulse to its end, and every input as
// it is now. While the program connects anew, the page still shows the
// last values, but its buttons stand disabled and it says why.
TEST(MonitoringPage, SwitchesAQva7OutputOnGeneration4AndSaysWhyItCannotWhileConnecting) {
    const std::optional<sim::Memory> memory =
        test::SampleDeviceMemory(test::ShippedDataDir() / "samples" / "A2-D3-80.xml");
    ASSERT_TRUE(memory);
    sim::Gen4DeviceOptions options;
    options.password = "8619";  // a new station's: the question's Yes logs in
    const auto block = BuiltInMonInfoBlock();
    options.mon_info.assign(block.begin(), block.end());
    for (int i = 0; i < 11; ++i) options.values[{1, i}] = {0};
    for (int i = 0; i < 8; ++i) options.values[{0, i}] = {0};
    auto device = test::StartedDevice(std::make_unique<sim::Gen4DevicePersona>(options), *memory);
    auto sets = [&] {
        return Requests(
            device->WithPersona<sim::Gen4DevicePersona>([](sim::Gen4DevicePersona& p) { return p.OutputSets(); }));
    };

    ProgramHarness program({"/PORT=" + device->SlavePath()});
    ASSERT_TRUE(program.Start());
    program.ChooseLanguage("English");
    TFormMonitoring& monitoring = program.Windows().Monitoring();
    VUniModule& session = *program.Main().Session();
    ASSERT_EQ(program.ConnectAndRead(), "The configuration was read from the device successfully");
    program.FramePages()->setCurrentWidget(&monitoring);
    ASSERT_TRUE(test::RunLoopUntil([&] { return ValueOf(monitoring, "Light") == "off"; }, 10000))
        << Dump(monitoring);
    // The connection's cycle has polled every item.
    auto* driver = dynamic_cast<TQV7v4*>(monitoring.Driver());
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(test::RunLoopUntil([&] {
        return driver->Engine4().GetState() == TQV7v4State::Connected &&
               monitoring.Model().CellText(ItemRow(monitoring, "Light").siblingAtColumn(4)) != "-";
    }, 10000));
    EXPECT_EQ(ValueOf(monitoring, "Dig. input 1"), "0");

    const QModelIndex light = ItemRow(monitoring, "Light");
    ASSERT_TRUE(light.isValid());
    monitoring.Values()->setCurrentIndex(light);
    ASSERT_EQ(monitoring.CurrentPage(), TMonPage::DOut);
    QPushButton* change = monitoring.findChild<QPushButton*>("BtnDOutChange");
    QPushButton* pulse = monitoring.findChild<QPushButton*>("BtnDOutImpulse");
    EXPECT_TRUE(change->isEnabled());
    EXPECT_TRUE(pulse->isEnabled());
    EXPECT_FALSE(monitoring.OutputReason()->isVisibleTo(&monitoring));

    // The first input changes at the device (what qvsim's SIGUSR1 does):
    // the connection's cycle is over, so the page shows it with the cycle
    // that the next switch makes.
    device->WithPersona<sim::Gen4DevicePersona>([](sim::Gen4DevicePersona& p) { p.ToggleInput(0); });
    change->click();
    EXPECT_TRUE(test::RunLoopUntil([&] { return ValueOf(monitoring, "Light") == "on"; }, 10000))
        << ValueOf(monitoring, "Light");
    EXPECT_TRUE(test::RunLoopUntil([&] { return ValueOf(monitoring, "Dig. input 1") == "1"; }));
    EXPECT_EQ(sets(), (std::vector<sim::OutputSet>{{0, 0, {0x01}}}));

    // A pulse: shown while it runs, followed to its end.
    pulse->click();
    EXPECT_TRUE(test::RunLoopUntil([&] { return ValueOf(monitoring, "Light") == "P"; }, 10000))
        << ValueOf(monitoring, "Light");
    EXPECT_TRUE(test::RunLoopUntil([&] { return ValueOf(monitoring, "Light") == "on"; }, 10000))
        << ValueOf(monitoring, "Light");
    EXPECT_EQ(sets(), (std::vector<sim::OutputSet>{{0, 0, {0x01}}, {0, 0, {0x03}}}));

    // The device falls silent: its keep-alive goes unanswered and the
    // program tries to connect and log in anew. Meanwhile the page shows the
    // last values, but its buttons stand disabled and it says why.
    device->SetSilent(true);
    ASSERT_TRUE(test::RunLoopUntil([&] { return !change->isEnabled(); }, 20000));
    EXPECT_EQ(monitoring.CurrentPage(), TMonPage::DOut);
    EXPECT_EQ(ValueOf(monitoring, "Light"), "on");
    EXPECT_FALSE(pulse->isEnabled());
    EXPECT_TRUE(monitoring.OutputReason()->isVisibleTo(&monitoring));
    EXPECT_EQ(monitoring.OutputReason()->text(), "Outputs can be switched only while the device is connected.");
    monitoring.BtnDOutChangeClick();  // as a click that came before the button was disabled
    ASSERT_TRUE(test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 10000))
        << MetaStateName(session.GetMetaState());
    EXPECT_EQ(sets().size(), 2u) << "nothing was sent meanwhile";
}

}  // namespace
}  // namespace qv
