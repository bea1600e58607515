#include "controls/themes.h"

#include <atomic>

namespace qv {

namespace {
std::atomic<bool> g_themes{true};
}  // namespace

bool ThemesEnabled() { return g_themes.load(std::memory_order_relaxed); }
void SetThemesEnabled(bool Enabled) { g_themes.store(Enabled, std::memory_order_relaxed); }

}  // namespace qv
