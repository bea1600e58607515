// The QV6 version 2 frame on the offscreen platform: its pages and named
// controls, the rows and columns cloned at their pitch, the picture that is a
// second track bar, and the terminal and the monitoring window docked as its
// last pages while it lives.
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include "app/gui/monitoring_window.h"
#include "devices/qv6/gui/frame_qv6v2.h"
#include "link/gui/terminal.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/qt_app.h"

// Checks the QV6 version 2 frame offscreen. Framed registers the device GUI with a docked terminal
// and a monitoring window, enables the version 2 module class and makes the controller. Plug then
// plugs the map and succeeds only if a frame widget exists. Find returns null while there is no
// frame. Tick refreshes the settings, which carries widget edits into the module and module values
// back into the widgets. The tests cover the pages, the rows and columns cloned 23 pixels apart,
// the picture that drives the reserved-input track bar, and the terminal and monitoring window
// docking while the frame lives and being released on Unplug.
QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

struct Framed {
    Framed() {
        terminal.SetDocked(true);
        TDeviceFrameServices services;
        services.Terminal = &terminal;
        services.Monitoring = &monitoring;
        RegisterQv6DevicesGui(h.modules, services, nullptr);
        h.store.Enable(kModuleA0D302v2.Table.ClassName);
        h.Make();
        // The first map is taken as the version 2 module; the cast yields null for any other
        // class.
        module = dynamic_cast<VPluggedMemoryMapA0__D3__02_v2*>(h.controller->Maps().at(0).get());
    }
    // Short-circuits to false without a module. A false plug result means success, and a frame
    // must exist afterwards.
    bool Plug() { return module && !h.controller->PlugMemoryMap(kQv6Id, 2, 0, false) && Window(); }
    QWidget* Window() const { return dynamic_cast<QWidget*>(module->GetFrame()); }
    QTabWidget* Pages() const { return Find<QTabWidget>("PageControlQV6"); }
    template <class T>
    T* Find(const QString& name) const {
        return Window() ? Window()->findChild<T*>(name) : nullptr;
    }
    void Tick() { h.controller->Settings()->Refresh(); }

    VOrvTerminal terminal;
    TFormMonitoring monitoring{nullptr, nullptr};
    test::ControllerHarness h;
    VPluggedMemoryMapA0__D3__02_v2* module = nullptr;
};

TEST(FrameQV6v2, HasItsPagesAndNamedControls) {
    Framed f;
    ASSERT_TRUE(f.Plug());
    QTabWidget* pages = f.Pages();
    ASSERT_NE(nullptr, pages);
    std::vector<std::string> shown;
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->isTabVisible(i)) shown.push_back(pages->widget(i)->objectName().toStdString());
    }
    // Only the first five visible pages are compared, since docked pages may follow them.
    EXPECT_EQ((std::vector<std::string>{"SheetGeneral", "SheetDIns", "SheetDOuts", "SheetUsers", "SheetAdvanced"}),
              std::vector<std::string>(shown.begin(), shown.begin() + std::min<std::size_t>(5, shown.size())));
    // The terminal docks into it.
    EXPECT_EQ(pages, f.terminal.ParentPageControl());
    for (const char* name :
         {"EditStationName", "EditPIN", "CheckStationName", "SBtnSwitchOn", "SBtnSwitchOff", "SBtnLowCredit",
          "LabelPwrBoxLabel", "EditPwrBoxName", "CheckPwrBoxMentS", "SBtnPwrBoxLH", "SBtnPwrBoxHL", "EditBattName",
          "SBtnBatteryLow", "CheckPwrBoxCpl", "CheckBattCpl", "EditBattLH1", "SBtnBatteryOK", "SBarDigIn",
          "LabelReservedExplain", "SBarDigOut", "VSTAllUsers", "BtnAddGlobalUser", "SBtnUsersNotify",
          "SBtnUsersCanConfig", "ComboSCA", "MemoModemInits", "SBarVDigIn", "VDinTBarReserved", "VDinEditReserved",
          "VDinImage", "RBtnSMSTriesFull", "EditNrAttemptsC"}) {
        EXPECT_NE(nullptr, f.Find<QWidget>(name)) << name;
    }
    // The controls no setting is bound to are there, unseen.
    for (const char* name : {"CheckPwrBoxCpl", "CheckBattCpl", "EditBattLH1", "SBtnBatteryOK"}) {
        // These four exist for layout but stay hidden.
        EXPECT_TRUE(f.Find<QWidget>(name)->isHidden()) << name;
    }
}

TEST(FrameQV6v2, RowsStepDownAndEventColumnsRightAtTheirPitch) {
    Framed f;
    ASSERT_TRUE(f.Plug());
    for (const char* pattern : {"EditDinName%1", "SBtnDinLH%1", "LabelDinLHS1_%1", "CheckDinMent%1"}) {
        const QRect first = f.Find<QWidget>(QString::fromLatin1(pattern).arg(0))->geometry();
        // Input rows 0 to 8 each step 23 pixels down from row 0, and no row 9 exists.
        for (int r = 1; r < 9; ++r) {
            auto* w = f.Find<QWidget>(QString::fromLatin1(pattern).arg(r));
            ASSERT_NE(nullptr, w) << pattern << r;
            EXPECT_EQ(first.translated(0, 23 * r), w->geometry()) << pattern << r;
        }
        EXPECT_EQ(nullptr, f.Find<QWidget>(QString::fromLatin1(pattern).arg(9)));
    }
    const QRect out0 = f.Find<QWidget>("EditDoutImp0")->geometry();
    // Outputs have eight rows, 0 to 7, at the same pitch.
    EXPECT_EQ(out0.translated(0, 23 * 7), f.Find<QWidget>("EditDoutImp7")->geometry());
    EXPECT_EQ(nullptr, f.Find<QWidget>("EditDoutImp8"));
    for (const char* pattern : {"LabelVDin%1", "SBtnVDin%1"}) {
        const QRect first = f.Find<QWidget>(QString::fromLatin1(pattern).arg(0))->geometry();
        // The virtual inputs run across, so column 15 sits 15 pitches of 23 pixels to the right of
        // column 0.
        EXPECT_EQ(first.translated(23 * 15, 0), f.Find<QWidget>(QString::fromLatin1(pattern).arg(15))->geometry());
    }
    EXPECT_EQ(":", f.Find<QLabel>("LabelDinHLS2_4")->text().toStdString());
    for (const char* name : {"CheckDinCpl0", "CheckDinMent0", "EditDinName0", "CheckDoutCpl7", "EditDoutImpLen3_7"}) {
        EXPECT_TRUE(f.Find<QWidget>(name)->isEnabled()) << name;
    }
    // Input row 8 is labelled PW, unlike the numbered rows.
    EXPECT_EQ("PW", f.Find<QLabel>("LabelDin8")->text().toStdString());
    EXPECT_EQ("15", f.Find<QLabel>("LabelVDin15")->text().toStdString());
}

// A click on the picture moves the track bar; the reserved inputs follow.
TEST(FrameQV6v2, ThePictureIsASecondTrackBar) {
    Framed f;
    ASSERT_TRUE(f.Plug());
    auto* picture = f.Find<QLabel>("VDinImage");
    auto* slider = f.Find<QSlider>("VDinTBarReserved");
    ASSERT_NE(nullptr, picture);
    ASSERT_NE(nullptr, slider);
    // A left press at height 2 on the picture, followed by a settings refresh so the module and
    // the labels follow.
    const auto click = [&](int x) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 2), picture->mapToGlobal(QPointF(x, 2)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &press);
        f.Tick();
    };
    // The right edge gives slider 7 and 8 reserved inputs. Input 7's label then gains a star, and
    // the picture shows image 7.
    click(picture->width() - 1);
    EXPECT_EQ(7, slider->value());
    EXPECT_EQ(8, f.module->ReservedInputs()->GetValue());
    EXPECT_EQ("7*", f.Find<QLabel>("LabelDin6")->text().toStdString());
    EXPECT_EQ(7, picture->property("imageIndex").toInt());
    // The left edge gives slider 0 and no reserved inputs, and the star goes away.
    click(0);
    EXPECT_EQ(0, slider->value());
    EXPECT_EQ(0, f.module->ReservedInputs()->GetValue());
    EXPECT_EQ("7", f.Find<QLabel>("LabelDin6")->text().toStdString());
    // The edit takes 0 and 2 to 8: a typed 1 is limited to 2.
    auto* edit = f.Find<QLineEdit>("VDinEditReserved");
    edit->setText("1");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
    f.Tick();
    // Slider 1 stands for 2 reserved inputs, as slider 7 stood for 8.
    EXPECT_EQ(2, f.module->ReservedInputs()->GetValue());
    EXPECT_EQ(1, slider->value());
}

// The monitoring window docks as the last page with its undock button on,
// and floats again when the frame goes; the terminal leaves with it too.
TEST(FrameQV6v2, TheMonitoringWindowDocksAndFloatsAgainOnUnplug) {
    Framed f;
    ASSERT_TRUE(f.Plug());
    QTabWidget* pages = f.Pages();
    EXPECT_EQ(pages, f.monitoring.DockPageControl());
    f.Window()->show();
    f.monitoring.show();
    // Inserted at the front, the monitoring page is expected to end up last and current with its
    // undock button enabled.
    pages->insertTab(0, &f.monitoring, "Monitoring");
    QCoreApplication::processEvents();
    EXPECT_EQ(pages->count() - 1, pages->indexOf(&f.monitoring));
    EXPECT_EQ(pages->count() - 1, pages->currentIndex());
    EXPECT_TRUE(f.monitoring.UndockButton()->isEnabled());

    // Unplugging releases the monitoring window to no parent and no page control, and the terminal
    // leaves its page control too.
    f.module->Unplug();
    EXPECT_EQ(nullptr, f.monitoring.parentWidget());
    EXPECT_EQ(nullptr, f.monitoring.DockPageControl());
    EXPECT_EQ(nullptr, f.terminal.ParentPageControl());

    // And plugged again, from nothing of the first.
    ASSERT_EQ(kScoreSupported, f.module->construct(kQv6Id, 2, 0, true));
    EXPECT_EQ(f.Pages(), f.monitoring.DockPageControl());
    EXPECT_EQ("PW", f.Find<QLabel>("LabelDin8")->text().toStdString());
}

}  // namespace
}  // namespace qv
