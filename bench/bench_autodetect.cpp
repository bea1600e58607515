// The port search: time from "Auto" to the best choice with simulated
// generation-4 devices on pseudo-terminals, one port and eight side by side.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "app/gui/autodetect_window.h"
#include "bench_util.h"
#include "tests/sim/device_simulator.h"
#include "tests/sim/sim_gen34.h"

namespace {

// Milliseconds from "Auto" to the choice, the main tick every 10 ms.
double SearchMs(qv::TFormAutodetect& form) {
    QEventLoop loop;
    QTimer tick;
    QElapsedTimer elapsed;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        form.PollProbes();
        if (form.GoButton()->isEnabled() || elapsed.elapsed() > 30000) loop.quit();
    });
    elapsed.start();
    form.BtnGoClick();
    tick.start(10);
    loop.exec();
    return static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
}

double Figure(int ports) {
    std::vector<std::unique_ptr<qv::sim::DeviceSimulator>> sims;
    std::vector<qv::TSerialDeviceEntry> entries;
    for (int i = 0; i < ports; ++i) {
        sims.push_back(std::make_unique<qv::sim::DeviceSimulator>(std::make_unique<qv::sim::Gen4Persona>()));
        sims.back()->Start();
        entries.push_back({"VCP" + std::to_string(i), sims.back()->SlavePath()});
    }
    qv::TVRQComm32 main;
    qv::TFormAutodetect form(main, nullptr);
    form.ListPorts = [entries] { return entries; };
    form.Begin();
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        const double ms = SearchMs(form);
        if (run == 0 || ms < best) best = ms;
    }
    form.End(false);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qv::bench::Report("autodetect_1port_ms", Figure(1), "ms");
    qv::bench::Report("autodetect_8ports_ms", Figure(8), "ms");
    return 0;
}
