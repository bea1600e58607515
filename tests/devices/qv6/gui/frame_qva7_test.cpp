// The QVA7 frame on the offscreen platform: the QV6 version 2 frame under its
// own page control, the remember and start-up columns, the analogue rows at
// their pitch and under their scroll bar, the rights tree, and a QV6
// version 2 frame before it that leaves nothing behind.
#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include "app/gui/monitoring_window.h"
#include "devices/qv6/ain7.h"
#include "devices/qv6/gui/frame_qva7.h"
#include "link/gui/terminal.h"
#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/qt_app.h"

// Checks the QVA7 frame offscreen. Framed registers both the QV6 and QVA7 GUIs with a docked
// terminal and a monitoring window and enables a module class for each, so the controller holds a
// map of each class. module is the last map of the QVA7 class. Plug plugs it and needs its frame
// to exist, Find looks names up in that frame, and Tick refreshes the settings both ways. The
// tests cover the page order, start-up and remember columns bound to flag values, thirteen
// analogue rows, the rights tree, and a QV6 version 2 frame built and unplugged first that leaves
// nothing behind.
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
        RegisterQva7DevicesGui(h.modules, services, nullptr);
        h.store.Enable(kModuleA0D302v2.Table.ClassName);
        h.store.Enable(kModuleA2D380.Table.ClassName);
        h.Make();
        for (const auto& map : h.controller->Maps()) {
            // Keeps the last map of the QVA7 class and skips the version 2 map registered beside
            // it.
            if (auto* q = dynamic_cast<VPluggedMemoryMapA2__D3__80*>(map.get())) module = q;
        }
    }
    // A false plug result means success, and a frame must exist afterwards.
    bool Plug() { return module && !h.controller->PlugMemoryMap(kQva7Id, 2, 3, false) && Window(); }
    QWidget* Window() const { return module ? dynamic_cast<QWidget*>(module->GetFrame()) : nullptr; }
    template <class T>
    T* Find(const QString& name) const {
        return Window() ? Window()->findChild<T*>(name) : nullptr;
    }
    template <class T>
    T* Find(const std::string& name) const {
        return Find<T>(QString::fromStdString(name));
    }
    void Tick() { h.controller->Settings()->Refresh(); }

    VOrvTerminal terminal;
    TFormMonitoring monitoring{nullptr, nullptr};
    test::ControllerHarness h;
    VPluggedMemoryMapA2__D3__80* module = nullptr;
};

TEST(FrameQVA7, HasTheVersion2PagesWithItsOwnColumnsAndPage) {
    Framed f;
    ASSERT_TRUE(f.Plug());
    auto* pages = f.Find<QTabWidget>(std::string("PageControlQVA7"));
    ASSERT_NE(nullptr, pages);
    std::vector<std::string> shown;
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->isTabVisible(i)) shown.push_back(pages->widget(i)->objectName().toStdString());
    }
    // Only the first six visible pages are compared, so docked pages after them do not matter.
    EXPECT_EQ((std::vector<std::string>{"SheetGeneral", "SheetDIns", "SheetDOuts", "SheetAIns", "SheetUsers",
                                        "SheetAdvanced"}),
              std::vector<std::string>(shown.begin(), shown.begin() + std::min<std::size_t>(6, shown.size())));
    EXPECT_EQ(pages, f.terminal.ParentPageControl());
    // Inputs 1..8 and PWR WATCH remember; each output has its start-up combo.
    for (int r = 0; r < 9; ++r) {
        auto* check = f.Find<QWidget>("CheckDinStartup" + std::to_string(r));
        ASSERT_NE(nullptr, check) << r;
        EXPECT_FALSE(check->isHidden()) << r;
        // Remember checks 0 to 8 step 23 pixels down from the first one, with none at 9.
        EXPECT_EQ(f.Find<QWidget>(std::string("CheckDinStartup0"))->geometry().translated(0, 23 * r),
                  check->geometry());
    }
    EXPECT_EQ(nullptr, f.Find<QWidget>(std::string("CheckDinStartup9")));
    // The new columns take the place of the scroll bars of rows that all show.
    EXPECT_TRUE(f.Find<QWidget>(std::string("SBarDigIn"))->isHidden());
    EXPECT_TRUE(f.Find<QWidget>(std::string("SBarDigOut"))->isHidden());
    for (int r = 0; r < 8; ++r) {
        auto* combo = f.Find<QComboBox>("ComboDoutStartup" + std::to_string(r));
        ASSERT_NE(nullptr, combo) << r;
        // Each output's start-up combo has three items and starts at index 0.
        EXPECT_EQ(3, combo->count());
        EXPECT_EQ(0, combo->currentIndex());
    }
    // The items in the language's words (the rig's texts show their keys).
    EXPECT_TRUE(f.Find<QComboBox>(std::string("ComboDoutStartup7"))->itemText(2).endsWith("Pamatovat"));
}

TEST(FrameQVA7, TheStartupComboAndTheRememberCheckShowAndEditTheFlags) {
    Framed f;
    ASSERT_TRUE(f.Plug());
    // Input 8's flags of 0x08 check its remember box, while input 7 stays unchecked. Output 4's
    // flags of 0x01 select combo index 1.
    f.module->InputValues(8).Flags->LoadValue(0x08);
    f.module->OutputValues(4).Flags->LoadValue(0x01);
    f.Tick();
    EXPECT_TRUE(f.Find<QWidget>(std::string("CheckDinStartup8"))->property("checked").toBool());
    EXPECT_FALSE(f.Find<QWidget>(std::string("CheckDinStartup7"))->property("checked").toBool());
    EXPECT_EQ(1, f.Find<QComboBox>(std::string("ComboDoutStartup4"))->currentIndex());
    // Picking index 2 stores flags 0x02 once the commit and refresh have run.
    f.Find<QComboBox>(std::string("ComboDoutStartup2"))->setCurrentIndex(2);
    f.h.controller->Settings()->RequestCommit();
    f.Tick();
    EXPECT_EQ(0x02, f.module->OutputValues(2).Flags->GetValue());
}

// A row 23 pixels apart for each of the 13 inputs, all on the page: the
// page has room for them, and no bar scrolls a part of them.
TEST(FrameQVA7, ThirteenAnalogueRowsShowEveryInput) {
    Framed f;
    ASSERT_TRUE(f.Plug());
    // Names A1 to A13 are loaded, so each row's edit can be matched to its input.
    for (int n = 0; n < 13; ++n) f.module->AnaInput(n)->NameString()->LoadBytes("A" + std::to_string(n + 1));
    f.Tick();
    const QRect first = f.Find<QWidget>(std::string("EditAinName0"))->geometry();
    for (const char* pattern : {"LabelAin", "EditAinName", "CheckAinMentS", "CheckAinMentV", "CheckAinStartup",
                                "SBtnAinLev"}) {
        const QRect row0 = f.Find<QWidget>(std::string(pattern) + "0")->geometry();
        // Each pattern has rows 1 to 12 at 23 pixels below its row 0, and none at 13.
        for (int r = 1; r < 13; ++r) {
            auto* w = f.Find<QWidget>(std::string(pattern) + std::to_string(r));
            ASSERT_NE(nullptr, w) << pattern << r;
            EXPECT_EQ(row0.translated(0, 23 * r), w->geometry()) << pattern << r;
            // Every pattern's row 0 is expected at the same top as the first name edit.
            EXPECT_EQ(row0.y(), first.y());
        }
        EXPECT_EQ(nullptr, f.Find<QWidget>(std::string(pattern) + "13")) << pattern;
    }
    auto* bar = f.Find<QScrollBar>(std::string("SBarAnaIn"));
    ASSERT_NE(nullptr, bar);
    // With all thirteen rows on the page, the analogue scroll bar stays hidden and the last row
    // ends within the sheet's height.
    EXPECT_TRUE(bar->isHidden());
    auto* sheet = f.Find<QWidget>(std::string("SheetAIns"));
    ASSERT_NE(nullptr, sheet);
    EXPECT_LE(f.Find<QWidget>(std::string("EditAinName12"))->geometry().bottom(), sheet->height())
        << "the last row stands on the page";
    for (int r = 0; r < 13; ++r) {
        // Labels count from 1, and each edit shows the name loaded for its input.
        EXPECT_EQ(std::to_string(r + 1), f.Find<QLabel>("LabelAin" + std::to_string(r))->text().toStdString());
        EXPECT_EQ("A" + std::to_string(r + 1),
                  f.Find<QLineEdit>("EditAinName" + std::to_string(r))->text().toStdString());
    }
    // The levels button shows the kind's picture.
    EXPECT_NE(nullptr, f.module->AnaInput(0)->KindPictures());
}

TEST(FrameQVA7, TheRightsTreeIsBoundBesideTheUserTable) {
    Framed f;
    ASSERT_TRUE(f.Plug());
    auto* rights = f.Find<QTreeView>(std::string("VSTUserRights"));
    auto* users = f.Find<QTreeView>(std::string("VSTAllUsers"));
    ASSERT_NE(nullptr, rights);
    ASSERT_NE(nullptr, users);
    EXPECT_NE(nullptr, rights->model());
    // The rights tree has a model and does not overlap the user table.
    EXPECT_FALSE(rights->geometry().intersects(users->geometry()));
}

// A QV6 version 2 configuration, then a QVA7 one: the first frame goes
// whole, the second binds only its own controls.
TEST(FrameQVA7, AQv6Version2FrameBeforeLeavesNothingBehind) {
    Framed f;
    VPluggedMemoryMap* qv6 = nullptr;
    for (const auto& map : f.h.controller->Maps()) {
        // Finds the version 2 map, the one that is not the QVA7 module.
        if (map.get() != f.module && dynamic_cast<VPluggedMemoryMapA0__D3__02_v2*>(map.get())) qv6 = map.get();
    }
    ASSERT_NE(nullptr, qv6);
    // The version 2 frame is built and then unplugged before the QVA7 map is constructed.
    ASSERT_EQ(kScoreSupported, qv6->construct(kQv6Id, 2, 0, true));
    ASSERT_NE(nullptr, qv6->GetFrame());
    qv6->Unplug();
    ASSERT_EQ(kScoreSupported, f.module->construct(kQva7Id, 2, 3, true));
    f.Tick();
    EXPECT_NE(nullptr, f.Find<QTabWidget>(std::string("PageControlQVA7")));
    // Only the QVA7 page control exists; none of the version 2 frame's pages were kept.
    EXPECT_EQ(nullptr, f.Find<QTabWidget>(std::string("PageControlQV6")));
    // The typed name reaches the module on Tick. After an unplug and a rebuild, the row shows its
    // number and an empty name, so that edit stays with the earlier frame.
    f.Find<QLineEdit>(std::string("EditAinName0"))->setText("Tank");
    f.Tick();
    f.module->Unplug();
    ASSERT_EQ(kScoreSupported, f.module->construct(kQva7Id, 2, 3, true));
    f.Tick();
    EXPECT_EQ("1", f.Find<QLabel>(std::string("LabelAin0"))->text().toStdString());
    EXPECT_EQ("", f.Find<QLineEdit>(std::string("EditAinName0"))->text().toStdString());
}

}  // namespace
}  // namespace qv
