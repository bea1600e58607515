#include "core/diagnostics.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/error.h"

namespace qv {

namespace {

// On from the start and never cleared; DebugAlert only acts while it is set.
bool g_diagnostics = true;

// Alerts may come from the port threads as well as from the owner thread.
std::atomic<std::uint64_t> g_alertCount{0};

}  // namespace

[[gnu::noinline]] void DebugAlert(std::string_view text) {
    g_alertCount.fetch_add(1, std::memory_order_relaxed);
    if (!g_diagnostics) return;
    try {
        throw EQvError(std::string(text));
    } catch (const EQvError&) {
        // Swallowed on purpose: the throw itself is the signal.
    }
}

std::uint64_t DebugAlertCount() {
    return g_alertCount.load(std::memory_order_relaxed);
}

[[gnu::noinline]] void TouchValue(const void* value) {
    asm volatile("" : : "r"(value) : "memory");
}

std::string SystemErrorText(std::uint32_t code) {
    // strerrordesc_np gives the untranslated text and NULL for numbers the
    // system does not know (strerror would invent "Unknown error N").
    const char* desc = code <= 0x7FFFFFFFu ? ::strerrordesc_np(static_cast<int>(code)) : nullptr;
    if (!desc) {
        if (code == 632) return "Parameter dwSize of the passed structure is not filled.";
        char buf[32];
        std::snprintf(buf, sizeof buf, "Error %08X", static_cast<unsigned>(code));
        return buf;
    }
    std::string text(desc);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace qv
