// The DEDORU frame as a user meets it: the sheets and phone columns of each
// firmware, the event rows moved by the scroll bar, the GPRS controls, and
// a frame built again after an unplug.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/basic/dedorus_module.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "settings/channel_groups.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

struct Framed {
    explicit Framed(std::uint32_t deviceId, int majorVersion) : id(deviceId), major(majorVersion) {
        RegisterBasicDevicesGui(h.modules, TDeviceFrameServices{});
        h.store.Enable("31__D3__82");
        h.store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
        h.Make();
        module = dynamic_cast<VPluggedMemoryMap31__D3__82*>(h.controller->Maps().at(0).get());
        host.resize(760, 480);
    }
    bool Plug() {
        if (h.controller->PlugMemoryMap(id, major, 0, false) || !Window()) return false;
        Window()->setParent(&host);
        Window()->setGeometry(0, 0, 760, 480);
        host.show();
        QCoreApplication::processEvents();
        return true;
    }
    QWidget* Window() const { return dynamic_cast<QWidget*>(module->GetFrame()); }
    template <class T>
    T* Find(const std::string& name) const {
        return Window() ? Window()->findChild<T*>(QString::fromStdString(name)) : nullptr;
    }
    QTabWidget* Pages() const { return Find<QTabWidget>("PageControlDEDORUs"); }
    bool SheetShown(const char* name) const {
        auto* sheet = Find<QWidget>(name);
        return sheet && Pages()->isTabVisible(Pages()->indexOf(sheet));
    }
    // Shown on its sheet (the sheet itself may be in the background).
    bool Shown(const std::string& name) const {
        auto* w = Find<QWidget>(name);
        return w && w->isVisibleTo(w->parentWidget()) && !w->isHidden();
    }
    std::string Code(int row) const { return Find<QLabel>("LabelSendEventCode" + std::to_string(row))->text().toStdString(); }
    int EventBits(int code) const {
        int value = 0;
        for (int j = 0; j < 8; ++j) {
            value |= static_cast<VSettingBit*>(module->SendEvents()[static_cast<size_t>(code)]->Check(j)->GetOwner())
                         ->GetValue()
                     << j;
        }
        return value;
    }
    void Commit() {
        h.controller->Settings()->RequestCommit();
        h.controller->Settings()->Refresh();
    }

    std::uint32_t id;
    int major;
    test::ControllerHarness h;
    QWidget host;
    VPluggedMemoryMap31__D3__82* module = nullptr;
};

// Firmware 1 says in the phone book where the events go; later firmware
// has a page of events instead. The output page is never shown.
TEST(DedorusFrame, SheetsAndColumnsOfEachFirmware) {
    const struct {
        std::uint32_t id;
        int major;
        bool events, gprs;
    } cases[] = {
        {kDedorusSimple, 1, false, false},
        {kDedorusRhv, 2, true, false},
        {kDedorusSimple, 3, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.major);
        Framed f(c.id, c.major);
        ASSERT_TRUE(f.Plug());
        EXPECT_TRUE(f.SheetShown("SheetGeneral"));
        EXPECT_TRUE(f.SheetShown("SheetNumbers"));
        EXPECT_TRUE(f.SheetShown("SheetMsg"));
        EXPECT_FALSE(f.SheetShown("SheetDOuts"));
        EXPECT_EQ(c.events, f.SheetShown("SheetSendEvents"));
        EXPECT_EQ(!c.events, f.Shown("LabelTelSend"));
        EXPECT_EQ(!c.events, f.Shown("CheckEventsTo1"));
        EXPECT_EQ(!c.events, f.Shown("CheckEventsTo8"));
        EXPECT_TRUE(f.Shown("CheckAcceptSMSfrom8"));
        EXPECT_EQ("T8", f.Find<QLabel>("LabelPhoneNumber7")->text().toStdString());
        EXPECT_EQ(c.events, f.Shown("LabelSendEventCode0"));
        EXPECT_EQ(c.events, f.Shown("EditSendEventText7"));
        for (const char* gprs : {"LabelGprsEnable", "ComboGprsEnable", "LabelGprsApn", "EditGprsApn"}) {
            EXPECT_EQ(c.gprs, f.Shown(gprs)) << gprs;
        }
    }
}

// The scroll bar moves eight rows over the reported events; an event
// scrolled out no longer changes when its old row is clicked.
TEST(DedorusFrame, TheScrollBarMovesTheEventRows) {
    const struct {
        std::uint32_t id;
        int events;
    } cases[] = {{kDedorusSimple, 27}, {kDedorusRhv, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        Framed f(c.id, 2);
        ASSERT_TRUE(f.Plug());
        auto* bar = f.Find<QScrollBar>("SBarSendEvents");
        ASSERT_NE(nullptr, bar);
        EXPECT_TRUE(f.Shown("SBarSendEvents"));
        // A page of eight, the last page starting at event n - 8.
        EXPECT_EQ(c.events - 1, bar->maximum() + bar->pageStep() - 1);
        EXPECT_EQ(8, bar->pageStep());
        for (int row = 0; row < 8; ++row) EXPECT_EQ(SendEventCode(0x20 + row), f.Code(row));
        EXPECT_EQ(nullptr, f.Find<QLabel>("LabelSendEventCode8"));

        bar->setValue(1);
        EXPECT_EQ("21", f.Code(0));
        f.Find<QCheckBox>("CheckSendEvent0T2")->click();
        f.Commit();
        EXPECT_EQ(0x02, f.EventBits(0x21));
        EXPECT_EQ(0x00, f.EventBits(0x20));
        bar->setValue(bar->maximum());
        EXPECT_EQ("84", f.Code(7));
        bar->setValue(0);
        EXPECT_EQ("20", f.Code(0));
        EXPECT_FALSE(f.Find<QCheckBox>("CheckSendEvent0T2")->isChecked());
        EXPECT_TRUE(f.Find<QCheckBox>("CheckSendEvent1T2")->isChecked());
    }
}

// The access point can be edited in GPRS mode only.
TEST(DedorusFrame, GprsModeEnablesTheAccessPoint) {
    Framed f(kDedorusSimple, 3);
    ASSERT_TRUE(f.Plug());
    auto* mode = f.Find<QComboBox>("ComboGprsEnable");
    auto* apn = f.Find<QLineEdit>("EditGprsApn");
    ASSERT_EQ(2, mode->count());
    EXPECT_FALSE(mode->isEditable());
    EXPECT_FALSE(apn->isEnabled());
    mode->setCurrentIndex(1);
    f.Commit();
    EXPECT_TRUE(apn->isEnabled());
    mode->setCurrentIndex(0);
    f.Commit();
    EXPECT_FALSE(apn->isEnabled());
}

// Plugged again, for another firmware, the frame has no rows of the first.
TEST(DedorusFrame, PlugUnplugPlugLeavesNoStaleRows) {
    Framed f(kDedorusSimple, 2);
    ASSERT_TRUE(f.Plug());
    f.module->Unplug();
    ASSERT_EQ(kScoreSupported, f.module->construct(kDedorusSimple, 1, 0, true));
    EXPECT_EQ(nullptr, f.Find<QWidget>("LabelSendEventCode0"));
    EXPECT_TRUE(f.module->SendEvents().empty());
    f.module->Unplug();
    ASSERT_EQ(kScoreSupported, f.module->construct(kDedorusSimple, 3, 0, true));
    EXPECT_EQ(8, static_cast<int>(f.Window()->findChildren<QLabel*>(QRegularExpression("^LabelSendEventCode")).size()));
    EXPECT_EQ(nullptr, f.Find<QWidget>("CheckEventsTo1"));
    EXPECT_EQ("20", f.Code(0));
}

}  // namespace
}  // namespace qv
