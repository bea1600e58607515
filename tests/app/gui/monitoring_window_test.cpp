/*
 * Offscreen Qt tests of the monitoring window, driven either by a simulated generation-3 device
 * rig or by hand-built TQV6v3 components whose monitoring items the tests fill in directly. Each
 * test attaches a component with SetDriver, fills the item model through UpdateItems or
 * RefreshTick, inspects the tree view, side pages, buttons and docking, and detaches with
 * SetDriver(nullptr) before the form is destroyed. The tests cover the choice between the values
 * tree and the connect-please prompt, the group captions, switching an output on the simulator,
 * and per-language reasons for disabled buttons. They also cover docking into a tab widget, the
 * refresh interval under a fake clock, columns widening to fit their text, and column widths kept
 * in a settings store.
 */
#include "app/gui/monitoring_window.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/gui/app_gui_texts.h"
#include "core/app_info_store.h"
#include "core/gui/qt_text.h"
#include "link/qv6v2.h"
#include "link/qv6v3.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/wall_clock.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/language_test_util.h"
#include "tests/sim/gen3_rig.h"
#include "tests/test_util.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using namespace std::chrono_literals;

// Collects the column-0 text of each top-level row, in model order, so a test can compare the
// group captions as one list.
std::vector<std::string> RootCaptions(TFormMonitoring& form) {
    std::vector<std::string> out;
    TMonitoringItemModel& model = form.Model();
    for (int r = 0; r < model.rowCount(); ++r) out.push_back(model.CellText(model.index(r, 0)));
    return out;
}

// The row of group `group` whose name column reads `name`.
QModelIndex FindRow(TFormMonitoring& form, int group, const std::string& name) {
    TMonitoringItemModel& model = form.Model();
    // Names are matched in column 1, but the index returned is in column 0, so callers reach other
    // cells with siblingAtColumn and can select the row with it.
    const QModelIndex parent = model.index(group, 0);
    for (int r = 0; r < model.rowCount(parent); ++r)
        if (model.CellText(model.index(r, 1, parent)) == name) return model.index(r, 0, parent);
    // Returns an invalid index when no row matches, which the tests check with ASSERT before they
    // use it.
    return {};
}

TEST(MonitoringWindow, ShowsAGeneration3DevicesGroupsAndSwitchesAnOutput) {
    sim::Gen3DeviceOptions options;
    const auto block = BuiltInMonInfoBlock();
    options.mon_info.assign(block.begin(), block.end());
    // Seeds the simulated device with values under pair keys: eleven entries under key 1
    // alternating 0 and 1, and eight entries under key 0, all 0.
    for (int i = 0; i < 11; ++i) options.values[{1, i}] = {static_cast<std::uint8_t>(i % 2)};
    for (int i = 0; i < 8; ++i) options.values[{0, i}] = {0};
    sim::Gen3Rig rig(options);
    TFormMonitoring form(nullptr, nullptr);
    form.show();
    form.SetDriver(rig.comp.get());
    // The lambda captures the form by reference, so it is cleared again before the form goes out
    // of scope.
    rig.comp->OnChangeMonitoring = [&](TQVUniversal* sender, bool structure) { form.UpdateItems(sender, structure); };
    // Before monitoring starts there are no items, so the tree stays hidden and the connect-please
    // prompt shows.
    form.UpdateItems(nullptr, true);
    EXPECT_FALSE(form.Values()->isVisibleTo(&form));
    EXPECT_TRUE(form.ConnectPlease()->isVisibleTo(&form));

    rig.comp->StartMonitoring();
    // True once any item with type code 0x1000 has a nonzero UpdatedAt, meaning at least one poll
    // answer has been taken in.
    auto polled = [&] {
        for (const auto& item : rig.comp->MonitoringItems)
            if (item->TypeCode == 0x1000 && item->UpdatedAt != 0) return true;
        return false;
    };
    ASSERT_TRUE(rig.RunUntil(polled, 10s));
    EXPECT_TRUE(form.Values()->isVisibleTo(&form));
    EXPECT_FALSE(form.ConnectPlease()->isVisibleTo(&form));
    EXPECT_EQ(RootCaptions(form),
              (std::vector<std::string>{"Provozn\xED informace", "Digit\xE1ln\xED vstupy", "Digit\xE1ln\xED v\xFDstupy",
                                        "Pomocn\xE9 digit\xE1ln\xED vstupy"}));
    // Group rows are drawn in bold.
    EXPECT_TRUE(form.Model().data(form.Model().index(1, 0), Qt::FontRole).value<QFont>().bold());
    // The first group lists as many rows as the component reports through GetMonitoringRowCount.
    EXPECT_EQ(form.Model().rowCount(form.Model().index(0, 0)), rig.comp->GetMonitoringRowCount());

    // Without a module the channels are named by kind and number.
    const QModelIndex input = FindRow(form, 1, "Vstup 1");
    ASSERT_TRUE(input.isValid());
    EXPECT_EQ(form.Model().CellText(input.siblingAtColumn(2)), "=");
    // Outputs carry their IdText as the name; column 4 no longer reads "-" once the output has
    // been polled.
    const QModelIndex output = FindRow(form, 2, "1000 0");
    ASSERT_TRUE(output.isValid());
    EXPECT_NE(form.Model().CellText(output.siblingAtColumn(4)), "-");

    // Focusing the output shows its page; "Změnit" switches it on the device.
    form.Values()->setCurrentIndex(output);
    EXPECT_EQ(form.CurrentPage(), TMonPage::DOut);
    EXPECT_EQ(FromQString(form.SideSheet()->title()), "Dig. v\xFDstup 1");
    // The click is only a request: the rig is run until the simulated persona records an output
    // set, up to 30 seconds. The output was seeded with 0, so the recorded set carries 0x01.
    form.BtnDOutChangeClick();
    ASSERT_TRUE(rig.RunUntil(
        [&] { return !rig.sim.WithPersona<sim::Gen3DevicePersona>([](auto& p) { return p.OutputSets().empty(); }); },
        30s));
    EXPECT_EQ(rig.sim.WithPersona<sim::Gen3DevicePersona>([](auto& p) { return p.OutputSets(); }),
              (std::vector<sim::OutputSet>{{0, 0, {0x01}}}));
    // Selecting a group row rather than a channel leaves no page to show.
    form.Values()->setCurrentIndex(form.Model().index(1, 0));
    EXPECT_EQ(form.CurrentPage(), TMonPage::Unknown);

    // The component goes: the rows go with it.
    form.SetDriver(nullptr);
    rig.comp->OnChangeMonitoring = nullptr;
    EXPECT_EQ(form.Model().rowCount(), 0);
}

// A component that is not connected still holds the items of its last
// connection: the output's buttons stand disabled and the page says why, in
// each built-in language, its words whole however narrow the panel.
TEST(MonitoringWindow, AnOutputThatCannotBeSwitchedSaysWhyInEachLanguage) {
    const TBuiltInTexts texts = AppGuiTexts();
    // Loads the built-in texts in three languages so that the reason label can be checked in each
    // of them.
    test::LoadedLanguage language(test::LanguageSetUp().Part({texts.Czech, texts.German, texts.English}));
    auto driver = MakeComponent<TQV6v3>();
    auto output = std::make_unique<TQV6v3_Monitoring>();
    output->TypeCode = 0x1000;
    output->IdText = "1000 0";
    output->Value = std::make_unique<TQvUniversal_Monitoring_DOut>();
    // The reference is taken before ownership moves into the driver's list. Moving the unique_ptr
    // keeps the object at the same address, so the later HasRequest check still reaches it.
    TQvUniversal_Monitoring_DOut& value = static_cast<TQvUniversal_Monitoring_DOut&>(*output->Value);
    driver->MonitoringItems.push_back(std::move(output));
    TFormMonitoring form(nullptr, &*language);
    form.show();
    form.SetDriver(driver.get());
    form.UpdateItems(nullptr, true);
    const QModelIndex row = FindRow(form, 1, "1000 0");
    ASSERT_TRUE(row.isValid());
    form.Values()->setCurrentIndex(row);
    ASSERT_EQ(form.CurrentPage(), TMonPage::DOut);
    const struct {
        const char* language;
        const char* reason;  // UTF-8
    } cases[] = {
        {"\xC8" "esky", "Výstupy lze přepínat jen u připojeného zařízení."},
        {"Deutsch", "Ausgänge lassen sich nur bei verbundenem Gerät schalten."},
        {"English", "Outputs can be switched only while the device is connected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        language->SetLanguageByName(c.language);
        form.RefreshTexts();
        // Lets the label lay out its new text, so its contentsRect width matches the current
        // language before the words are measured.
        QApplication::processEvents();
        EXPECT_FALSE(form.ChangeButton()->isEnabled());
        EXPECT_FALSE(form.ImpulseButton()->isEnabled());
        QLabel& reason = *form.OutputReason();
        EXPECT_TRUE(reason.isVisibleTo(&form));
        EXPECT_EQ(reason.text(), QString::fromUtf8(c.reason));
        // Each space-separated word must fit the label's width, so no word is clipped on a narrow
        // panel.
        for (const QString& word : reason.text().split(' '))
            EXPECT_LE(reason.fontMetrics().horizontalAdvance(word), reason.contentsRect().width()) << FromQString(word);
    }
    // A click that came before the button was disabled asks nothing.
    form.BtnDOutChangeClick();
    form.BtnDOutImpulseClick();
    EXPECT_FALSE(value.HasRequest());
    form.SetDriver(nullptr);
}

TEST(MonitoringWindow, AGeneration2DriverLeavesConnectPlease) {
    auto driver = MakeComponent<TQV6v2>();
    TFormMonitoring form(nullptr, nullptr);
    form.show();
    form.SetDriver(driver.get());
    // A generation-2 driver gives no monitoring rows even when it sends a structure update itself.
    form.UpdateItems(driver.get(), true);
    EXPECT_FALSE(form.Values()->isVisibleTo(&form));
    EXPECT_TRUE(form.ConnectPlease()->isVisibleTo(&form));
    EXPECT_EQ(form.Model().rowCount(), 0);
    EXPECT_EQ(form.CurrentPage(), TMonPage::Unknown);
    form.SetDriver(nullptr);
}

// A device frame's pages: two, the second active, shown.
struct FramePages : QTabWidget {
    // Index 1 is made current so the docking tests can check that adding a page leaves the active
    // page unchanged.
    FramePages() {
        addTab(new QWidget, "A");
        addTab(new QWidget, "B");
        setCurrentIndex(1);
        show();
    }
};

TEST(MonitoringWindow, DocksOncePerRequestOnlyWhileShownAndCloseMinimises) {
    auto driver = MakeComponent<TQV6v3>();
    FramePages pages;
    {
        TFormMonitoring form(nullptr, nullptr);
        form.SetDriver(driver.get());
        form.SetDockPageControl(&pages);
        form.UpdateItems(nullptr, true);  // hidden: the request waits
        EXPECT_FALSE(form.IsDocked());
        EXPECT_EQ(form.DockPageControl(), &pages);

        // After the window is shown, the next UpdateItems carries out the waiting dock request.
        // The form becomes a third tab, and DockPageControl reads nullptr because the request is
        // used up.
        form.ShowWindow();
        form.UpdateItems(nullptr, false);
        EXPECT_TRUE(form.IsDocked());
        EXPECT_EQ(pages.count(), 3);
        EXPECT_EQ(pages.currentIndex(), 1);  // the page active before stays active
        EXPECT_EQ(form.DockPageControl(), nullptr);

        // Undocked by the user, it stays floating at the next refresh.
        form.BtnUndockClick();
        EXPECT_FALSE(form.IsDocked());
        EXPECT_EQ(pages.count(), 2);
        EXPECT_TRUE(form.isWindow());
        form.UpdateItems(nullptr, false);
        EXPECT_FALSE(form.IsDocked());

        // The close box minimises; a frame showing it brings it back.
        form.close();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.isMinimized());
        form.ShowWindow();
        EXPECT_FALSE(form.isMinimized());
        EXPECT_TRUE(form.isVisible());
        form.SetDriver(nullptr);
    }
}

// Counts the times a window shows as a window of its own.
class FloatingShows : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Counts a Show event only while the widget is its own window. Returning false lets the
        // event reach the form unchanged.
        if (event->type() == QEvent::Show && static_cast<QWidget*>(watched)->isWindow()) ++count;
        return false;
    }
    int count = 0;
};

// Shown for a device frame that waits for it, the window comes as the
// frame's page at once, never as a floating window first; its page follows
// its title; hidden before its frame goes, it floats hidden.
TEST(MonitoringWindow, ShownForAWaitingFrameItDocksWithoutFloatingFirst) {
    auto driver = MakeComponent<TQV6v3>();
    FramePages pages;
    TFormMonitoring form(nullptr, nullptr);
    FloatingShows floating;
    form.installEventFilter(&floating);
    // A reference, so later reads see each count the filter adds.
    const int& floatingShows = floating.count;
    form.SetDriver(driver.get());
    form.SetDockPageControl(&pages);
    // With a frame waiting, Show docks at once. A count of 0 shows the form was never shown as a
    // window on its own.
    form.Show();
    EXPECT_TRUE(form.IsDocked());
    EXPECT_TRUE(form.Shown());
    EXPECT_EQ(pages.indexOf(&form), 2);
    EXPECT_EQ(pages.currentIndex(), 1);
    EXPECT_EQ(floatingShows, 0);
    // The tab text follows the window title.
    form.setWindowTitle("Monitoring");
    EXPECT_EQ(pages.tabText(2), "Monitoring");

    // Unplugged: hidden first, then its frame lets it go.
    form.HideAndClear();
    form.Undock();
    EXPECT_FALSE(form.IsDocked());
    EXPECT_TRUE(form.isWindow());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(floatingShows, 0);

    // Without a frame waiting it floats.
    form.Show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isWindow());
    EXPECT_EQ(floatingShows, 1);
    form.SetDriver(nullptr);
}

TEST(MonitoringWindow, TheMainTickRefreshesAfterMoreThan100Ms) {
    // With the fake clock starting at 5000, advancing 100 leaves the dock request pending and one
    // more millisecond carries it out. The refresh interval must therefore be exceeded, not just
    // reached.
    FakeClock clock(5000);
    ScopedClock useClock(clock);
    auto driver = MakeComponent<TQV6v3>();
    QTabWidget pages;
    TFormMonitoring form(nullptr, nullptr);
    form.show();
    form.SetDriver(driver.get());
    form.UpdateItems(nullptr, true);
    // A docking request is carried out by the next refresh.
    form.SetDockPageControl(&pages);
    clock.Advance(100);
    form.RefreshTick();
    EXPECT_FALSE(form.IsDocked());
    clock.Advance(1);
    form.RefreshTick();
    EXPECT_TRUE(form.IsDocked());
    form.Undock();
    form.SetDriver(nullptr);
}

// A value or an age that gets wider than its column on a refresh widens the
// column, in view at once, out of view as it is scrolled into view.
TEST(MonitoringWindow, AColumnGrowsWhenATextInItGetsWider) {
    // The fake monotonic and wall clocks make ages and refresh timing repeatable.
    FakeClock clock(5000);
    ScopedClock useClock(clock);
    FakeWallClock wall(1'700'000'000);
    ScopedWallClock useWall(wall);
    auto driver = MakeComponent<TQV6v3>();
    constexpr int kItems = 40;  // more rows than the view shows
    std::vector<TQvUniversal_Monitoring_String*> values;
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_unique<TQV6v3_Monitoring>();
        // 0x4000 is 16384, so each IdText is the decimal type code followed by the item index.
        // With a single type, all items fall into the group at row 1.
        item->TypeCode = 0x4000;
        item->Index = i;
        item->IdText = "16384 " + std::to_string(i);
        auto value = std::make_unique<TQvUniversal_Monitoring_String>();
        value->Text = "x";
        // Raw pointers are kept so the texts can be changed after the items move into the driver.
        values.push_back(value.get());
        item->Value = std::move(value);
        driver->MonitoringItems.push_back(std::move(item));
    }
    TFormMonitoring form(nullptr, nullptr);
    form.resize(600, 300);
    form.show();
    form.SetDriver(driver.get());
    form.UpdateItems(nullptr, true);
    QTreeView& view = *form.Values();
    view.expandAll();
    TMonitoringItemModel& model = form.Model();
    const QModelIndex group = model.index(1, 0);
    ASSERT_EQ(model.rowCount(group), kItems);
    const auto cell = [&](int row, int column) { return model.index(row, column, group); };
    const auto refresh = [&] {
        // 101 ms passes the refresh interval shown in the previous test, so every call refreshes.
        clock.Advance(101);
        form.RefreshTick();
    };
    // The starting widths, against which growth is measured.
    const int valueWidth = view.columnWidth(3);
    const int ageWidth = view.columnWidth(4);

    values[0]->Text = "a value much wider than the column was made for";
    refresh();
    EXPECT_GT(view.sizeHintForIndex(cell(0, 3)).width(), valueWidth);
    EXPECT_GE(view.columnWidth(3), view.sizeHintForIndex(cell(0, 3)).width());

    // Received a day less a tenth of a second ago: the widest age there is.
    driver->MonitoringItems[1]->UpdatedAt = LocalNow() - (86400 - 0.1) / 86400;
    refresh();
    EXPECT_EQ(model.CellText(cell(1, 4)), "23:59:59.9");
    EXPECT_GT(view.sizeHintForIndex(cell(1, 4)).width(), ageWidth);
    EXPECT_GE(view.columnWidth(4), view.sizeHintForIndex(cell(1, 4)).width());

    const QModelIndex last = cell(kItems - 1, 3);
    // The last row must start below the viewport, so that its widening can only happen once it is
    // scrolled into view.
    ASSERT_GT(view.visualRect(last).top(), view.viewport()->height()) << "the last row is out of view";
    values[kItems - 1]->Text = values[0]->Text + " and wider still";
    refresh();
    // The column widens only when the wider row is scrolled into view; the check follows the
    // scroll.
    view.scrollTo(last);
    ASSERT_LT(view.visualRect(last).top(), view.viewport()->height());
    EXPECT_GE(view.columnWidth(3), view.sizeHintForIndex(last).width());
    form.SetDriver(nullptr);
}

TEST(MonitoringWindow, ViewsAndColumnWidthsKeptPerUser) {
    test::TempDir dir;
    SettingsStore store(SettingsLocation{dir.path() / "settings.ini", {}});
    VOrvAppInfo info(&store);
    {
        TFormMonitoring form(&info, nullptr);
        form.show();
        form.Values()->setColumnWidth(1, 150);
        // The filtered view hides columns 4 and 5 but keeps the side sheet. The mini view also
        // drops the sheet and narrows the form, and the full view restores both the columns and
        // the earlier width.
        form.ItemShowFilteredClick();
        EXPECT_TRUE(form.Values()->isColumnHidden(4));
        EXPECT_TRUE(form.Values()->isColumnHidden(5));
        EXPECT_TRUE(form.SideSheet()->isVisibleTo(&form));
        const int wide = form.width();
        form.ItemShowMiniClick();
        EXPECT_FALSE(form.SideSheet()->isVisibleTo(&form));
        EXPECT_LT(form.width(), wide);
        form.ItemShowAllClick();
        EXPECT_FALSE(form.Values()->isColumnHidden(5));
        EXPECT_EQ(form.width(), wide);
        form.hide();
    }
    // Once the form is gone, the width of column 1 is found under the key VSTValues_1, and a new
    // form reads it back.
    EXPECT_EQ(info.ReadInteger("Options\\Forms\\FormMonitoring", "VSTValues_1", 0), 150);
    TFormMonitoring again(&info, nullptr);
    again.show();
    EXPECT_EQ(again.Values()->columnWidth(1), 150);
}

}  // namespace
}  // namespace qv
