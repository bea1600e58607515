// The communicator modules with their frames on a controller of fakes:
// plugging binds every control by name, unplugging leaves nothing behind,
// the user level shows the international check without a rebuild.
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "devices/kit/gui/device_frame.h"
#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"
#include "link/gui/terminal.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/qt_app.h"

// Plugs each communicator module in kDevices into a controller harness, with the basic-devices GUI
// registered, and checks the frame it gets. Framed builds one harness per device, enabling only
// that class so the controller's first map is the module, and finds the frame's controls by object
// name. Every test plugs first, then inspects the controls, unplugs and constructs again, changes
// the user level and calls UpdateView, or calls AdjustLayout. The state of each "Vše" check is
// compared with the setting byte that the device's groupByte finds from the layout's row specs.
QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// One module of the library as the tests plug it.
struct Device {
    // className goes to the store's Enable; id, major and minor are what both PlugMemoryMap and
    // construct receive.
    const char* className;
    std::uint32_t id;
    int major, minor;
    // The byte under a "Vše" column, by the column's group check.
    std::function<VSettingByte*(VPluggedMemoryMap&, const std::string& check)> groupByte;
    // Row controls only this device has.
    std::vector<const char*> ownRows;
};

// The byte under a "Vše" column of a module's rows.
VSettingByte* GroupByte(VPluggedMemoryMap& module, const std::string& check,
                        std::initializer_list<const TRowSpec*> rowSpecs) {
    // The dynamic_cast to a reference throws std::bad_cast for a module that is not a
    // VDeviceModule; a module without a layout yields nullptr.
    const TPointerTableLayout* l = dynamic_cast<VDeviceModule&>(module).Layout();
    if (!l) return nullptr;
    // The row specs are searched in the given order, and the first group column whose Name equals
    // the check wins; its field's Source is the option address handed to Option.
    for (const TRowSpec* rows : rowSpecs) {
        for (const TGroupColumn& g : rows->GroupColumns) {
            if (check == g.Name) return l->Option(rows->Field(g.Field).Source);
        }
    }
    // No match gives nullptr, which the tests turn into a failed assertion naming the check.
    return nullptr;
}

VSettingByte* Qv2GroupByte(VPluggedMemoryMap& module, const std::string& check) {
    return GroupByte(module, check, {&kQV2Phones, &kQV2Inputs, &kQV2Outputs});
}

VSettingByte* Qv4GroupByte(VPluggedMemoryMap& module, const std::string& check) {
    return GroupByte(module, check, {&kQV4Phones, &kQV4Inputs, &kQV4Outputs});
}

// Both tests loop over both entries; the second adds no rows of its own to the shared list.
const Device kDevices[] = {
    {"01DA0_123_01", 0x01DA02, 2, 0, Qv2GroupByte, {"EditPhonePrefix%1", "EditDoutPulse%1"}},
    {"03__D3__02", 0x03D302, 1, 5, Qv4GroupByte, {}},
};

// Every name here must exist on each device's frame and must also resolve to a byte through that
// device's groupByte.
const char* const kGroupChecks[] = {"CheckTelAcceptSMSAll", "CheckTelSendEventsAll", "CheckDinLHAll",
                                    "CheckDinHLAll",        "CheckDinCplAll",        "CheckDinMentionAll",
                                    "CheckDoutCplAll",      "CheckDoutMentionAll"};

// Registration and Enable come before Make, which builds the controller; with one class enabled,
// Maps().at(0) is the module, and at throws if there is none.
struct Framed {
    explicit Framed(const Device& d) : device(d) {
        terminal.SetDocked(true);
        TDeviceFrameServices services;
        services.Terminal = &terminal;
        RegisterBasicDevicesGui(h.modules, services);
        h.store.Enable(d.className);
        h.Make();
        module = h.controller->Maps().at(0).get();
    }
    // A false return from PlugMemoryMap counts as a successful plug.
    void Plug() { ASSERT_FALSE(h.controller->PlugMemoryMap(device.id, device.major, device.minor, false)); }
    QWidget* Window() const { return dynamic_cast<QWidget*>(module->GetFrame()); }
    template <class T>
    T* Find(const char* name) const {
        // Returns nullptr when the module has no frame, as after Unplug, instead of dereferencing
        // it.
        return Window() ? Window()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    std::vector<std::string> ConfigurationNodes() {
        std::vector<std::string> names;
        VOrvXmlNode* configuration = h.controller->XmlRoot().GetNode("configuration", false);
        // Without a configuration node the list is empty, and the plug/unplug test rejects an
        // empty list.
        if (!configuration) return names;
        for (size_t i = 0; i < configuration->ChildCount(); ++i) names.push_back(configuration->Child(static_cast<ptrdiff_t>(i))->Name());
        return names;
    }

    // A reference, so the Device must outlive Framed; the tests pass entries of the static
    // kDevices.
    const Device& device;
    // Declared before h, so it is constructed before the services point at it and destroyed after
    // the harness.
    VOrvTerminal terminal;
    test::ControllerHarness h;
    VPluggedMemoryMap* module = nullptr;
};

TEST(ModuleFrames, PlugPlacesTheFrameWithEveryControlBound) {
    for (const Device& d : kDevices) {
        SCOPED_TRACE(d.className);
        Framed f(d);
        f.Plug();
        ASSERT_NE(nullptr, f.Window());
        // The fake app records each placed frame, and exactly one placement is expected.
        ASSERT_EQ(1u, f.h.app.placedFrames.size());
        EXPECT_EQ(f.module->GetFrame(), f.h.app.placedFrames[0]);
        EXPECT_TRUE(f.h.app.developerErrors.empty());
        // A bound row control shows; a bound edit shows its value.
        std::vector<const char*> rows = {"EditPhoneNumber%1", "CheckAcceptSMSfrom%1", "EditDinName%1",
                                         "CheckDigInMent%1",  "EditDoutStateH%1",     "CheckDigOutCpl%1"};
        rows.insert(rows.end(), d.ownRows.begin(), d.ownRows.end());
        // Eight rows, 0 to 7; arg(i) turns "EditDinName%1" into "EditDinName3" for i = 3.
        for (int i = 0; i < 8; ++i) {
            for (const char* pattern : rows) {
                const QString name = QString::fromLatin1(pattern).arg(i);
                auto* w = f.Window()->findChild<QWidget*>(name);
                ASSERT_NE(nullptr, w) << name.toStdString();
                EXPECT_FALSE(w->isHidden()) << name.toStdString();
            }
        }
        EXPECT_FALSE(f.Find<QLineEdit>("EditVP")->text().isEmpty());

        // The "Vše" boxes: three states on their byte, a click sets or
        // clears the whole column (the phone columns once every phone has
        // a number: a phone without one takes no bit).
        for (int i = 0; i < 8; ++i) {
            // For i = 3 the number is +420600000003, so all eight phones get distinct numbers
            // before the commit.
            f.Window()->findChild<QLineEdit*>(QString("EditPhoneNumber%1").arg(i))->setText("+42060000000" + QString::number(i));
        }
        f.h.controller->Settings()->RequestCommit();
        const struct {
            std::uint8_t value;
            Qt::CheckState shown;
        } states[] = {{0x00, Qt::Unchecked}, {0xFF, Qt::Checked}, {0x01, Qt::PartiallyChecked}, {0x80, Qt::PartiallyChecked}};
        for (const char* name : kGroupChecks) {
            auto* check = f.Find<QCheckBox>(name);
            VSettingByte* byte = d.groupByte(*f.module, name);
            ASSERT_NE(nullptr, check) << name;
            ASSERT_NE(nullptr, byte) << name;
            for (const auto& s : states) {
                byte->LoadValue(s.value);
                // The byte is committed before the check state is read.
                f.h.controller->Settings()->RequestCommit();
                EXPECT_EQ(s.shown, check->checkState()) << name << " " << int(s.value);
            }
            // The loop leaves the byte at 0x80 (partial); the first click sets 0xFF and the second
            // sets 0x00.
            check->click();
            EXPECT_EQ(0xFF, byte->GetValue()) << name;
            check->click();
            EXPECT_EQ(0x00, byte->GetValue()) << name;
        }
    }
}

TEST(ModuleFrames, PlugUnplugPlugLeavesNoStaleRowsAndDocksTheTerminalInTheNewFrame) {
    for (const Device& d : kDevices) {
        SCOPED_TRACE(d.className);
        Framed f(d);
        f.Plug();
        // QPointer becomes null once the widget is deleted, so the test can prove that Unplug
        // destroyed the frame.
        QPointer<QWidget> first = f.Window();
        const std::vector<std::string> nodes = f.ConfigurationNodes();
        ASSERT_FALSE(nodes.empty());

        f.module->Unplug();
        EXPECT_TRUE(first.isNull());
        EXPECT_EQ(nullptr, f.module->GetFrame());
        // Unplugging detaches the terminal from the page control, but its form survives for the
        // next frame.
        EXPECT_EQ(nullptr, f.terminal.ParentPageControl());
        ASSERT_NE(nullptr, f.terminal.Form());

        // construct rebuilds the module in place with the same id and version; the test requires
        // only that its returned value reaches the threshold.
        ASSERT_GE(f.module->construct(d.id, d.major, d.minor, true), 3000000);
        ASSERT_NE(nullptr, f.Window());
        // Exact counts show that no rows or checks of the old frame linger under the new one.
        EXPECT_EQ(8, f.Window()->findChildren<QLineEdit*>(QRegularExpression("^EditPhoneNumber\\d+$")).size());
        EXPECT_EQ(1, f.Window()->findChildren<QCheckBox*>("CheckTelAcceptSMSAll").size());
        EXPECT_EQ(nodes, f.ConfigurationNodes());
        auto* pages = f.Window()->findChild<QTabWidget*>();
        EXPECT_EQ(pages, f.terminal.ParentPageControl());
        // indexOf returns -1 unless the form's parent is a page of the new tab widget.
        EXPECT_GE(pages->indexOf(f.terminal.Form()->parentWidget()), 0);
        // The new frame's boxes follow the new settings.
        d.groupByte(*f.module, "CheckDinHLAll")->LoadValue(0xFF);
        f.h.controller->Settings()->RequestCommit();
        EXPECT_EQ(Qt::Checked, f.Find<QCheckBox>("CheckDinHLAll")->checkState());
    }
}

TEST(ModuleFrames, UserLevelShowsTheInternationalCheckWithoutARebuild) {
    for (const Device& d : kDevices) {
        SCOPED_TRACE(d.className);
        Framed f(d);
        // The level is set before Plug so the frame is built with the check hidden.
        f.h.app.userLevel = 0;
        f.Plug();
        QWidget* window = f.Window();
        auto* check = f.Find<QWidget>("CheckAlwaysInterNumber");
        ASSERT_NE(nullptr, check);
        EXPECT_TRUE(check->isHidden());
        const struct {
            int level;
            bool hidden;
        } levels[] = {{1, false}, {0, true}, {2, false}};
        for (const auto& l : levels) {
            f.h.app.userLevel = l.level;
            f.module->UpdateView();
            EXPECT_EQ(window, f.Window());
            EXPECT_EQ(l.hidden, check->isHidden()) << l.level;
        }
    }
}

TEST(ModuleFrames, AdjustLayoutPutsTheEventGroupInTheCorner) {
    // kDevices[1] is the 03__D3__02 module; AdjustLayout moves its GroupMsgSendOn group to (2, 2).
    Framed f(kDevices[1]);
    f.Plug();
    auto* group = f.Find<QWidget>("GroupMsgSendOn");
    ASSERT_NE(nullptr, group);
    f.module->AdjustLayout();
    EXPECT_EQ(QPoint(2, 2), group->pos());
}

}  // namespace
}  // namespace qv
