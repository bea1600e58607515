// The program block of qvinit: the composition root. It makes the main
// window and the windows that follow it, registers the device modules and
// runs the event loop; the exit code is the unattended run's result (0 for
// an interactive run).
#include <QApplication>
#include <QSessionManager>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/gui/about_window.h"
#include "app/gui/main_form.h"
#include "app/gui/msg_box_window.h"
#include "app/gui/progress_window.h"
#include "app/gui/termination_signals.h"
#include "app/module_table.h"
#include "core/gui/app_info.h"
#include "core/gui/form_translation.h"
#include "devices/basic/basic_devices.h"
#include "platform/url_opener.h"

int main(int argc, char** argv) {
    // Qt takes its own arguments (-platform, -style, ...) out of argv first.
    QApplication application(argc, argv);
    QApplication::setApplicationName("QV Init");
    QApplication::setApplicationDisplayName("QV Init");
    // The main window ends the program itself, after its last close step.
    QApplication::setQuitOnLastWindowClosed(false);

    qv::TModuleFactories modules;
    qv::RegisterBasicDevices(modules);

    qv::TFormMainSetup setup;
    setup.Modules = &modules;
    setup.Arguments.assign(argv + 1, argv + argc);
    setup.DataDir = QV_DATA_DIR;

    // The windows in the program block's order; those still to come (the
    // analogue-input, options, list, monitoring, action and autodetection
    // windows) take their place here and are attached the same way.
    qv::TFormMain formMain(std::move(setup));
    qv::TFormProgress formProgress(&formMain);
    qv::TXdgUrlOpener opener;
    qv::TFormAbout formAbout(formMain.AppInfo(), formMain.Language(), opener, formMain, &formMain);
    qv::TFormMsgBox formMsgBox(&formMain);

    qv::TMainWindowPeers peers;
    peers.Progress = &formProgress;
    peers.Queue = &formMsgBox;
    peers.ShowAbout = [&formAbout] { formAbout.exec(); };
    peers.LanguageChanged = [&formAbout] { formAbout.RefreshTexts(); };
    formMain.AttachPeers(std::move(peers));
    formProgress.OnAbort = [&formMain] {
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
