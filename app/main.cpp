// The program block of qvinit: the composition root. It makes the program
// (the main window, the windows that follow it and the device modules with
// their frames) and runs the event loop; the exit code is the unattended
// run's result (0 for an interactive run).
#include <QApplication>
#include <QSessionManager>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/gui/termination_signals.h"
#include "app/program/program.h"

int main(int argc, char** argv) {
    // Qt takes its own arguments (-platform, -style, ...) out of argv first.
    QApplication application(argc, argv);
    QApplication::setApplicationName("QV Init");
    QApplication::setApplicationDisplayName("QV Init");
    // The main window ends the program itself, after its last close step.
    QApplication::setQuitOnLastWindowClosed(false);

    qv::TProgramSetup setup;
    setup.Arguments.assign(argv + 1, argv + argc);
    setup.DataDir = QV_DATA_DIR;
    qv::TProgram program(std::move(setup));
    qv::TFormMain& formMain = program.Main();
    // Not quit(): it asks every window to close first, and a window that
    // stays (the terminal docks, the monitoring window minimises, the
    // message window shows its next entry) would keep the program running.
    formMain.OnClosed = [] { QCoreApplication::exit(0); };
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
        formMain.RequestClose(qv::SignalName(signal));
    };
    QObject::connect(&application, &QGuiApplication::commitDataRequest,
                     [&formMain](QSessionManager& manager) { formMain.CommitData(manager); });

    formMain.show();
    application.exec();
    formMain.Release();
    return formMain.ExitCode();
}
