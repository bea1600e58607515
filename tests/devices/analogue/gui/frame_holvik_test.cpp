// The reduced frame of 23-D3-82 offscreen, as the program registers it: its
// sheets by firmware line, the analogue rows of three inputs at the heights
// of their inputs' rows, a pulse-length edit in every output row, the
// international-numbers check only above the basic user level, and the
// sheets hidden when the module is unplugged.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/analogue/gui/analogue_devices_gui.h"
#include "devices/analogue/holvik_module.h"
#include "devices/kit/row_spec.h"
#include "settings/layout.h"
#include "tests/app/controller_harness.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

struct Framed {
    explicit Framed(int major) {
        // Registration, the enabled module and the project prefix all go into the harness before
        // the controller is built from its port and context.
        RegisterAnalogueDevicesGui(h.modules, TDeviceFrameServices{});
        h.store.Enable("23__D3__82");
        h.store.appInfo.WriteString("Options\\Project", "InternationalPrefix", "+420");
        h.controller = std::make_unique<TQVADCdect>(h.port, h.Context());
        h.controller->ResetMemorySize();
        // at(0) throws if the controller holds no map. The cast gives null when the first map is
        // not the 23-D3-82 class, and Window() then returns null.
        module = dynamic_cast<VPluggedMemoryMap23__D3__82*>(h.controller->Maps().at(0).get());
        host.setObjectName("FormMain");
        host.resize(760, 480);
        // The test treats a false result as a successful plug. The minor version is 0 for every
        // line.
        EXPECT_FALSE(h.controller->PlugMemoryMap(kHolvikId, major, 0, false));
        // Without a frame nothing is parented or shown, so the tests stop at their null checks on
        // Pages() and Find().
        if (Window()) {
            Window()->setParent(&host);
            Window()->setGeometry(0, 0, 760, 480);
            host.show();
            // Pending events are processed once, so the shown host lays out its children before
            // any position is read.
            QCoreApplication::processEvents();
        }
    }
    // This is null when the cast found no module. It is also null once the module is unplugged and
    // GetFrame returns null.
    QWidget* Window() const { return module ? dynamic_cast<QWidget*>(module->GetFrame()) : nullptr; }
    template <class T>
    T* Find(const std::string& name) const {
        // findChild searches all descendants by object name and returns the first match of type T,
        // or null.
        return Window() ? Window()->findChild<T*>(QString::fromStdString(name)) : nullptr;
    }
    QTabWidget* Pages() const { return Find<QTabWidget>("PageControlHolvik"); }
    std::vector<std::string> Sheets() const {
        std::vector<std::string> sheets;
        // Only tabs that are still visible are listed, in tab order. A missing page control gives
        // an empty list.
        for (int i = 0; Pages() && i < Pages()->count(); ++i) {
            if (Pages()->isTabVisible(i)) sheets.push_back(Pages()->widget(i)->objectName().toStdString());
        }
        return sheets;
    }
    bool Shown(const std::string& name) const {
        auto* w = Find<QWidget>(name);
        // isHidden is true only for a widget hidden explicitly, so a control on a tab that isn't
        // current still counts as shown.
        return w && !w->isHidden();
    }

    test::ControllerHarness h;
    QWidget host;
    // This points into the controller's map list and does not own it.
    VPluggedMemoryMap23__D3__82* module = nullptr;
};

TEST(HolvikFrame, TheSheetsAndRowsOfEachLine) {
    const struct {
        int major;
        std::vector<std::string> sheets;
        // These are 0-based input rows: 1.x and 2.x show inputs 1, 5 and 8; 3.x shows 1, 4 and 8.
        std::vector<int> anaRows;
    } lines[] = {
        {1, {"SheetGeneral", "SheetDOuts", "SheetAIns", "SheetMsg", "SheetNumbers"}, {0, 4, 7}},
        {2, {"SheetGeneral", "SheetDOuts", "SheetAIns", "SheetMsg", "SheetNumbers"}, {0, 4, 7}},
        {3, {"SheetGeneral", "SheetDOuts", "SheetAIns", "SheetMsg"}, {0, 3, 7}},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.major);
        // Each line gets a fresh fixture, so every line plugs into a new controller.
        Framed f(line.major);
        ASSERT_NE(nullptr, f.Pages());
        EXPECT_EQ(line.sheets, f.Sheets());
        for (const char* absent : {"SheetCredit", "SheetDIns", "SheetCounters", "SheetUsers", "EditPulseTime"}) {
            // These controls are not just hidden but never created, since Find returns null.
            EXPECT_EQ(nullptr, f.Find<QWidget>(absent)) << absent;
        }
        for (int row = 0; row < kR3Outputs; ++row) {
            EXPECT_TRUE(f.Shown("EditDoutImpLen" + std::to_string(row))) << row;
        }
        // The shown rows stand where the rows of their inputs would.
        const QWidget* first = f.Find<QWidget>("EditAinName0");
        ASSERT_NE(nullptr, first);
        for (int row = 0; row < kR3AnaInputs; ++row) {
            SCOPED_TRACE(row);
            const bool shown = std::count(line.anaRows.begin(), line.anaRows.end(), row) > 0;
            EXPECT_EQ(shown, f.Shown("EditAinName" + std::to_string(row)));
            EXPECT_EQ(shown, f.Shown("CheckAinMentV" + std::to_string(row)));
            if (shown) {
                // For example, row 4 on 1.x must sit 4 * kRowPitch below row 0, so the hidden rows
                // 1 to 3 still keep their gaps.
                EXPECT_EQ(first->y() + row * kRowPitch, f.Find<QWidget>("EditAinName" + std::to_string(row))->y());
            }
        }
        // A row edits its own input.
        const int input = line.anaRows[1];
        auto* name = f.Find<QLineEdit>("EditAinName" + std::to_string(input));
        ASSERT_NE(nullptr, name);
        // 3.x keeps analogue names in r3v3AinNames and the other lines in r3AinNames. The int{}
        // gives both arms of the conditional the same type.
        f.module->Layout()->Text(line.major == 3 ? int{r3v3AinNames} : int{r3AinNames}, input)->LoadBytes("tank");
        // The refresh carries the layout change to the frame's edits before the text is read.
        f.h.controller->Settings()->Refresh();
        EXPECT_EQ("tank", name->text().toStdString());

        f.module->Unplug();
        EXPECT_EQ(nullptr, f.module->GetFrame());
    }
}

// The phone book's international-numbers check follows the user level
// without a rebuild (3.x has no phone book).
TEST(HolvikFrame, TheInternationalCheckShowsOnlyAboveTheBasicLevel) {
    // Only 1.x and 2.x are tried, because 3.x has no phone book.
    for (int major : {1, 2}) {
        SCOPED_TRACE(major);
        Framed f(major);
        ASSERT_NE(nullptr, f.Find<QWidget>("CheckAlwaysInterNumber"));
        // The sequence ends back at level 0, so the check must hide again after being shown, not
        // merely show once.
        for (const auto& [level, shown] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, true},
                                           std::pair{0, false}}) {
            f.h.app.userLevel = level;
            // The level changes on the app and the same frame is updated with no replug, so no
            // rebuild can account for the change.
            f.module->UpdateView();
            EXPECT_EQ(shown, f.Shown("CheckAlwaysInterNumber")) << level;
        }
    }
}

}  // namespace
}  // namespace qv
