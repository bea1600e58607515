// The monitoring window's refresh: a repaint request without regrouping and
// the texts of every cell the tree shows of 256 items, as the main tick does
// every 100 ms; each refresh a tenth of a second later than the one before,
// so that every age the tree shows has changed.
#include <QApplication>
#include <QTreeView>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/monitoring_window.h"
#include "bench_util.h"
#include "link/qv6v3.h"
#include "platform/wall_clock.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace qv;
    FakeWallClock clock(SystemWallClock().Now());
    ScopedWallClock useClock(clock);
    auto driver = MakeComponent<TQV6v3>();
    constexpr int kItems = 256;
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_unique<TQV6v3_Monitoring>();
        const bool output = i % 4 == 3;
        item->TypeCode = output ? 0x1000 : (i % 4 == 2 ? 0x3000 : 0);
        item->Index = i;
        item->IdText = std::to_string(item->TypeCode) + " " + std::to_string(i);
        item->UpdatedAt = 45000.5 + i / 86400.0;
        if (output)
            item->Value = std::make_unique<TQvUniversal_Monitoring_DOut>();
        else if (item->TypeCode == 0x3000)
            item->Value = std::make_unique<TQvUniversal_Monitoring_Word>("%(1) V 0 0.1 0");
        else
            item->Value = std::make_unique<TQvUniversal_Monitoring_DIn>();
        driver->MonitoringItems.push_back(std::move(item));
    }
    TFormMonitoring form(nullptr, nullptr);
    form.resize(600, 800);
    form.show();
    form.SetDriver(driver.get());
    form.UpdateItems(nullptr, true);
    form.Values()->expandAll();
    TMonitoringItemModel& model = form.Model();

    // The rows the view shows, each with its six cells.
    QTreeView& view = *form.Values();
    std::vector<QModelIndex> visible;
    for (QModelIndex row = view.indexAt(QPoint(1, 1)); row.isValid(); row = view.indexBelow(row)) {
        if (view.visualRect(row).top() > view.viewport()->height()) break;
        visible.push_back(row);
    }
    std::size_t chars = 0;
    const double ms = bench::BestMs(20, 20, [&] {
        clock.SetMilliseconds(clock.NowMilliseconds() + 100);
        form.UpdateItems(nullptr, false);
        for (const QModelIndex& row : visible)
            for (int c = 0; c < TMonitoringTree::kColumns; ++c)
                chars += model.data(row.siblingAtColumn(c), Qt::DisplayRole).toString().size();
    });
    std::fprintf(stderr, "%zu rows shown\n", visible.size());
    bench::DoNotOptimize(chars);
    bench::Report("monitor_refresh_us", ms * 1000, "us");
    form.SetDriver(nullptr);
    return 0;
}
