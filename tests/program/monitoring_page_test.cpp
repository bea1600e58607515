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

#include <cstdlib>
#include <optional>
#include <string>

#include "app/gui/monitoring_window.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/program/program_harness.h"
#include "tests/program/sample_device.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen3_device.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

// A device whose inputs the test sets as they change at the device.
class MonitoredDevice : public sim::Gen3DevicePersona {
public:
    using sim::Gen3DevicePersona::Gen3DevicePersona;
    void SetValue(int group, int index, sim::Bytes value) { options_.values[{group, index}] = std::move(value); }
};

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
        sim::DeviceSimulator device(std::make_unique<MonitoredDevice>(options));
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
        test::RunLoopFor(20);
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
        EXPECT_EQ(test::CutReport(test::FindCutTexts(&monitoring)), "");
        // Another language, chosen while it is a page.
        program.ChooseLanguage("Deutsch");
        EXPECT_EQ(pages->tabText(pages->indexOf(&monitoring)), QString::fromUtf8("Überwachung"));
        EXPECT_EQ(monitoring.Model().CellText(monitoring.Model().index(0, 0)), "Betriebsinformationen");
        EXPECT_EQ(monitoring.findChild<QMenu*>("MenuView")->title(), "Ansicht");
        EXPECT_TRUE(ItemRow(monitoring, "Signalst\xE4rke").isValid()) << Dump(monitoring);
        EXPECT_EQ(test::CutReport(test::FindCutTexts(&monitoring)), "");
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
        device.WithPersona<MonitoredDevice>([](MonitoredDevice& p) { p.SetValue(1, 2, {1}); });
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
        EXPECT_EQ(device.WithPersona<MonitoredDevice>([](MonitoredDevice& p) { return p.OutputSets(); }),
                  (std::vector<sim::OutputSet>{{0, 0, {0x01}}}));

        program.Find<QAbstractButton>("BtnConnect")->click();  // disconnects
        test::RunLoopUntil([&] { return session.GetMetaState() == TMetaState::StateDiscon; }, 5000);
    }
}

}  // namespace
}  // namespace qv
