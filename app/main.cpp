// The program block of qvinit: the composition root. It makes the main
// window and the windows that follow it, registers the device modules with
// their frames and runs the event loop; the exit code is the unattended
// run's result (0 for an interactive run).
#include <QApplication>
#include <QSessionManager>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/main_form.h"
#include "app/gui/progress_window.h"
#include "app/gui/termination_signals.h"
#include "app/module_table.h"
#include "app/station_secrets.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "platform/url_opener.h"

int main(int argc, char** argv) {
    // Qt takes its own arguments (-platform, -style, ...) out of argv first.
    QApplication application(argc, argv);
    QApplication::setApplicationName("QV Init");
    QApplication::setApplicationDisplayName("QV Init");
    // The main window ends the program itself, after its last close step.
    QApplication::setQuitOnLastWindowClosed(false);

    // Filled once the main window exists: the frames dock its terminal. The
    // controller reads the table at the first show.
    qv::TModuleFactories modules;

    qv::TFormMainSetup setup;
    setup.Modules = &modules;
    setup.Arguments.assign(argv + 1, argv + argc);
    setup.DataDir = QV_DATA_DIR;

    qv::TFormMain formMain(std::move(setup));
    qv::RegisterBasicDevicesGui(modules, qv::TDeviceFrameServices{.Terminal = &formMain.Terminal(),
                                                                  .DataFolder = QV_DATA_DIR,
                                                                  .TabImage = {}});
    const std::unique_ptr<qv::IStationSecrets> secrets = qv::OpenStationSecrets();
    qv::TXdgUrlOpener opener;
    // The windows in the program block's order, attached to the main window.
    qv::TProgramWindows windows(formMain, *secrets, opener);
    windows.Progress().OnAbort = [&formMain] {
        if (formMain.Session()) formMain.Session()->Abort();
    };
    formMain.OnClosed = [] { QApplication::quit(); };
    // The start-up benchmark times exec to the first main tick by this line.
    if (std::getenv("QVINIT_REPORT_FIRST_TICK")) {
        formMain.OnMainTick = [reported = false]() mutable {
            if (reported) return;
            reported = true;
            std::fputs("qvinit: first tick\n", stderr);
            std::fflush(stderr);
        };
    }

    qv::TTerminationSignals termination;
    termination.OnSignal = [&formMain](int signal) {
        formMain.RequestClose(signal == SIGINT ? "SIGINT" : "SIGTERM");
    };
    QObject::connect(&application, &QGuiApplication::commitDataRequest,
                     [&formMain](QSessionManager& manager) { formMain.CommitData(manager); });

    formMain.show();
    application.exec();
    formMain.Release();
    return formMain.ExitCode();
}
