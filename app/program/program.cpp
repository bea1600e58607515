#include "app/program/program.h"

#include "app/gui/progress_window.h"
#include "app/station_secrets.h"
#include "devices/basic/gui/basic_devices_gui.h"
#include "platform/url_opener.h"

namespace qv {

TProgram::TProgram(TProgramSetup Setup)
    : secrets_(Setup.Secrets ? std::move(Setup.Secrets) : OpenStationSecrets()),
      opener_(Setup.Opener ? std::move(Setup.Opener) : std::make_unique<TXdgUrlOpener>()) {
    TFormMainSetup setup;
    setup.Store = Setup.Store;
    setup.Modules = &modules_;
    setup.Arguments = std::move(Setup.Arguments);
    setup.DataDir = Setup.DataDir;
    setup.WithSound = Setup.WithSound;
    setup.Opener = opener_.get();
    main_ = std::make_unique<TFormMain>(std::move(setup));
    // The frames dock the main window's terminal; the controller reads the
    // table, and the language its texts, at the first show.
    RegisterBasicDevicesGui(modules_, TDeviceFrameServices{.Terminal = &main_->Terminal(),
                                                           .DataFolder = Setup.DataDir,
                                                           .TabImage = {}});
    windows_ = std::make_unique<TProgramWindows>(*main_, *secrets_, *opener_);
    windows_->Progress().OnAbort = [this] {
        if (main_->Session()) main_->Session()->Abort();
    };
}

TProgram::~TProgram() {
    windows_.reset();
    main_.reset();
}

}  // namespace qv
