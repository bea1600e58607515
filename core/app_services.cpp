/*
 * Holds the installed main window in one file-level pointer that FormMain returns.
 */
#include "core/app_services.h"

namespace qv {

namespace {
IMainWindow* g_formMain = nullptr;
}

IMainWindow* FormMain() { return g_formMain; }

void SetFormMain(IMainWindow* Window) { g_formMain = Window; }

}  // namespace qv
