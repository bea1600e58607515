// A device module plugged into a controller on fakes, with a language for
// its report and, on request, a frame of fake widgets: what the conformance
// suite does to every module, as a user and the configuration file see it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/device_controller.h"
#include "core/xml_tree.h"
#include "devices/kit/device_module.h"
#include "platform/wall_clock.h"
#include "settings/config_image.h"
#include "settings/setting.h"
#include "tests/app/controller_harness.h"
#include "tests/core/language_test_util.h"
#include "tests/devices/kit/fake_frame.h"
#include "tests/devices/kit/module_fixture.h"

namespace qv::test {

// The machine every module test runs on: its clock at 2024-03-15 12:45:50
// UTC, its zone Central European (+60 minutes, daylight time from the last
// Sunday of March to the last Sunday of October), so that what a module
// takes from them at a write is known.
struct MachineTime {
    static constexpr std::int64_t kNow = 1710506750;
    static TTimeZoneRules Rules() {
        TTimeZoneRules rules;
        ParsePosixTimeZone("CET-1CEST,M3.5.0,M10.5.0/3", rules);
        return rules;
    }
    FakeWallClock clock{kNow};
    FakeTimeZone zone{60, Rules()};
    ScopedWallClock clockGuard{clock};
    ScopedTimeZone zoneGuard{zone};
};

// Adds a fixture's texts to a language's built-in texts, before Loaded().
inline void AddFixtureTexts(VOrvLanguage& language, const TModuleFixture& f) {
    if (f.Texts) AddStartupTexts(language, {f.Texts()});
}

// The main window's language as LoadedLanguage makes it, with the
// fixture's texts: made under a Czech user's locale, which it reads as it
// is made.
class FixtureLanguage {
public:
    explicit FixtureLanguage(const TModuleFixture& f) {
        ScopedUserLocale locale("cs_CZ.UTF-8");
        language_ = std::make_unique<VOrvLanguage>();
        SetUpMainLanguage(*language_);
        AddFixtureTexts(*language_, f);
        language_->SetCfgDirectory(empty_.path().string());
        language_->Loaded();
    }
    VOrvLanguage* operator->() { return language_.get(); }
    VOrvLanguage& operator*() { return *language_; }

private:
    TempDir empty_;
    std::unique_ptr<VOrvLanguage> language_;
};

struct ModuleRig {
    using Bytes = std::vector<std::uint8_t>;

    struct TOptions {
        bool framed = false;
        int userLevel = 2;
        // The international prefix the user has stored.
        std::string prefix = "+420";
        // The texts the settings read and the language of the report, in
        // place of keyed texts and a language of the built-in texts only.
        const ITextSource* texts = nullptr;
        VOrvLanguage* language = nullptr;
        // The module made as its library registers it (with what the
        // composition root gives it), in place of the specification's.
        TModuleMaker maker = {};
    };

    ModuleRig(const TModuleFixture& fixture, TOptions options) : f(fixture) {
        VDeviceModule::TFrameMaker frame;
        if (options.framed) frame = [this] { return std::make_unique<FakeDeviceFrame>(widgets); };
        RegisterDeviceModule(h.modules, *f.Module, frame, options.maker);
        h.store.Enable(f.Module->Table.ClassName);
        h.store.appInfo.WriteString("Options\\Project", "InternationalPrefix", options.prefix);
        h.app.userLevel = options.userLevel;
        TAppContext context = options.texts ? FakeContext(h.app, h.boxes, *options.texts, h.modem, h.protocols,
                                                          h.modules, h.store.appInfo, h.top, h.arguments)
                                            : h.Context();
        context.Language = options.language ? options.language : &*language;
        h.controller = std::make_unique<TQVADCdect>(h.port, context);
        h.controller->ResetMemorySize();
        module = h.controller->Maps().empty() ? nullptr : dynamic_cast<VDeviceModule*>(h.controller->Maps()[0].get());
    }
    explicit ModuleRig(const TModuleFixture& fixture) : ModuleRig(fixture, TOptions{}) {}

    // Plugs the module as a new configuration does.
    bool Plug() {
        if (!module || h.controller->PlugMemoryMap(f.Id, f.Major, f.Minor, false)) return false;
        return module->Layout() != nullptr;
    }
    const TPointerTableLayout& L() const { return *module->Layout(); }
    VConfigByteArray& Image() { return h.controller->Image(); }
    FakeWidget& W(const std::string& name) { return *widgets.at(name); }

    // A main tick's refresh of the module's settings and of the prefix.
    void Tick() {
        h.controller->Settings()->Refresh();
        h.controller->IntlPrefix().GetTop()->Refresh();
    }
    void Commit() {
        h.controller->Settings()->RequestCommit();
        Tick();
    }
    // What the user does: types into a control and leaves it.
    void Type(const std::string& name, const std::string& text) {
        W(name).Type(text);
        W(name).Leave();
        Tick();
    }
    void Fill() {
        if (f.FillModule) {
            f.FillModule(*module);
        } else {
            f.Fill(L());
        }
        Commit();
    }
    // The value of the fixture's text element.
    std::string FixtureText() {
        return f.ModuleText ? f.ModuleText(*module) : L().Text(f.TextGroup, f.TextIndex)->GetBytes();
    }
    // The bytes a write would send; none when the layout does not fit.
    Bytes Laid() {
        Commit();
        if (!Image().BuildLayout(true, false)) return {};
        Bytes out;
        for (int i = 0; i < Image().GetConfigLength(); ++i) out.push_back(Image().GetShowingByte(i));
        return out;
    }
    // The bytes as a read from the device gives them; whether they parsed.
    bool Read(const Bytes& bytes) {
        Image().ClearMirrorStates();
        Image().ClearShowingStates();
        for (size_t i = 0; i < bytes.size(); ++i) Image().SetMirrorByte(static_cast<int>(i), bytes[i], mrkConfirmed);
        if (!Image().mirror2Showing()) return false;
        Commit();
        return true;
    }
    std::string SaveXml() {
        const auto file = h.dir / "configuration.xml";
        EXPECT_TRUE(h.controller->SaveXml(file));
        return ReadFile(file);
    }
    bool LoadXml(const std::string& xml) {
        std::istringstream in(xml);
        const bool loaded = h.controller->LoadXml(in);
        Commit();
        return loaded;
    }
    // The element names of the "configuration" subtree, depth first.
    std::vector<std::string> ConfigurationElements() {
        std::vector<std::string> names;
        const auto walk = [&names](auto&& self, VOrvXmlNode& node, const std::string& path) -> void {
            for (size_t i = 0; i < node.ChildCount(); ++i) {
                VOrvXmlNode& child = *node.Child(static_cast<ptrdiff_t>(i));
                const std::string name = path + "/" + child.Name();
                names.push_back(name);
                self(self, child, name);
            }
        };
        if (VOrvXmlNode* configuration = h.controller->XmlRoot().GetNode("configuration")) {
            walk(walk, *configuration, "");
        }
        return names;
    }

    const TModuleFixture& f;
    MachineTime machine;
    FakeWidgets widgets;
    FixtureLanguage language{f};
    ControllerHarness h;
    VDeviceModule* module = nullptr;
};

// The addresses where two images differ, each with both bytes, for a
// reviewer to find the field in the device's table; at most 40 of them.
inline std::vector<std::string> ByteDifferences(const std::vector<std::uint8_t>& expected,
                                                const std::vector<std::uint8_t>& laid) {
    std::vector<std::string> out;
    const size_t n = std::max(expected.size(), laid.size());
    size_t count = 0;
    const auto hex = [](const std::vector<std::uint8_t>& b, size_t i) {
        if (i >= b.size()) return std::string("--");
        char text[3];
        std::snprintf(text, sizeof text, "%02X", b[i]);
        return std::string(text);
    };
    for (size_t i = 0; i < n; ++i) {
        if (i < expected.size() && i < laid.size() && expected[i] == laid[i]) continue;
        if (++count <= 40) {
            out.push_back("byte " + std::to_string(i) + ": expected " + hex(expected, i) + ", laid " + hex(laid, i));
        }
    }
    if (count > 40) out.push_back("... and " + std::to_string(count - 40) + " more different bytes");
    return out;
}

inline std::string FixtureName(const ::testing::TestParamInfo<const TModuleFixture*>& info) {
    return info.param->Name;
}

}  // namespace qv::test
