/*
 * Keeps the installed host in a file-local pointer and falls back to a function-local neutral host
 * while none is set. ScopedSettingsHost restores the pointer it replaced, so nested scopes must
 * end in reverse order.
 */
#include "settings/settings_host.h"

#include <cstdio>

#include "core/codepage.h"

namespace qv {
namespace {

ISettingsHost* g_host = nullptr;

ISettingsHost& NeutralHost() {
    static ISettingsHost host;
    return host;
}

}  // namespace

std::string ISettingsHost::GetDeviceName(std::uint32_t id, int /*versionCode*/) {
    char buf[16];
    // Only the low 24 bits are used, so 0x08D302 gives "08-D3-02".
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X", (id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF);
    return buf;
}

ISettingsHost& SettingsHost() { return g_host ? *g_host : NeutralHost(); }

void SetSettingsHost(ISettingsHost* host) { g_host = host; }

ScopedSettingsHost::ScopedSettingsHost(ISettingsHost& host) : previous_(g_host) { g_host = &host; }

ScopedSettingsHost::~ScopedSettingsHost() { g_host = previous_; }

std::string BuiltInText(std::u32string_view text) { return EncodeCodePage(CodePage::Cp1250, text); }

}  // namespace qv
