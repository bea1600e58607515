// The 19-D3-82 module on the offscreen platform.
// plug_19d382_v3_ms: one build of a 3.x configuration with its frame
// (settings, layout, records, 52 events with their selections, XML nodes,
// the frame with its cloned rows and the user tree).
// layout_19d382_v3_us: a filled 3.x configuration of about 2,000 bytes (60
// users, every event with a selection of two) laid out, then the same bytes
// read back as a read from the device gives them.
// plug_23d382_ms: one build of a 23-D3-82 2.x configuration (the same
// memory) with its reduced frame.
// report_19d382_v3_ms: the settings report of a 3.x configuration with 60
// users and ten of them on each of the 52 events.
#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_module_controller.h"
#include "bench_util.h"
#include "devices/analogue/gui/analogue_devices_gui.h"
#include "core/language.h"
#include "core/language_data.h"
#include "devices/analogue/holvik_module.h"
#include "devices/analogue/radoz3_module.h"
#include "devices/analogue/radoz3_texts.h"
#include "devices/analogue/report_19d382.h"
#include "settings/config_image.h"
#include "settings/global_users.h"
#include "settings/user_lists.h"

int main(int argc, char** argv) {
    using namespace qv;
    QApplication app(argc, argv);
    bench::ModuleController c("19__D3__82",
                              [](TModuleFactories& m) { RegisterAnalogueDevicesGui(m, TDeviceFrameServices{}); });
    if (c.controller->Maps().empty()) {
        std::fprintf(stderr, "the module is not registered\n");
        return 1;
    }
    auto& module = dynamic_cast<VPluggedMemoryMap19__D3__82&>(*c.controller->Maps().front());
    const double best = bench::BestPlugMs(module, kR3Id, 3, 0);
    if (best < 0) return 1;
    bench::Report("plug_19d382_v3_ms", best, "ms");
    {
        bench::ModuleController variant(
            "23__D3__82", [](TModuleFactories& m) { RegisterAnalogueDevicesGui(m, TDeviceFrameServices{}); });
        if (variant.controller->Maps().empty()) {
            std::fprintf(stderr, "the variant is not registered\n");
            return 1;
        }
        const double variantBest = bench::BestPlugMs(*variant.controller->Maps().front(), kHolvikId, 2, 0);
        if (variantBest < 0) return 1;
        bench::Report("plug_23d382_ms", variantBest, "ms");
        variant.controller->Maps().front()->Unplug();
    }

    module.construct(kR3Id, 3, 0, true);
    VGlobalUserList* users = module.GlobalUsers();
    for (int u = 0; u < 60; ++u) {
        users->AddNewUser();
        const std::string n = std::to_string(u);
        users->SetCurrentText(u, ufName, "U" + n);
        users->SetCurrentText(u, ufPhone, "+4206021234" + n);
    }
    std::vector<int> codes;
    for (int i = 0; i < 16; ++i) codes.push_back(i);
    for (int i = 0; i < 32; ++i) codes.push_back(0x40 + i);
    for (int i = 0; i < 4; ++i) codes.push_back(kR3PowerUpCode + i);
    for (const int code : codes) {
        VUserList* selection = module.EventUsers(code);
        selection->AddUser(code % 60);
        selection->AddUser((code * 7 + 1) % 60);
    }
    c.controller->Settings()->RequestCommit();
    VConfigByteArray& image = c.controller->Image();
    if (!image.BuildLayout(true, false)) {
        std::fprintf(stderr, "the configuration does not fit\n");
        return 1;
    }
    const int length = image.GetConfigLength();
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < length; ++i) bytes.push_back(image.GetShowingByte(i));
    bool ok = true;
    const double ms = bench::BestMs(5, 20, [&] {
        ok = image.BuildLayout(true, false) && ok;
        image.ClearMirrorStates();
        image.ClearShowingStates();
        for (int i = 0; i < length; ++i) image.SetMirrorByte(i, bytes[static_cast<size_t>(i)], mrkConfirmed);
        ok = image.mirror2Showing() && ok;
    });
    if (!ok || module.GlobalUsers()->UserCount() != 60) {
        std::fprintf(stderr, "the configuration did not read back\n");
        return 1;
    }
    bench::Report("layout_19d382_v3_bytes", length, "bytes");
    bench::Report("layout_19d382_v3_us", ms * 1000, "us");

    for (const int code : codes) {
        VUserList* selection = module.EventUsers(code);
        for (int k = 0; selection->Entries().size() < 10 && k < 60; ++k) selection->AddUser((code * 3 + 11 * k) % 60);
    }
    c.controller->Settings()->RequestCommit();
    if (!c.controller->SaveXml(c.dir / "users.xml")) {
        std::fprintf(stderr, "the configuration was not saved\n");
        return 1;
    }
    VOrvLanguage language;
    SetUpMainLanguage(language, {Radoz3Texts()});
    language.Loaded();
    TReport_19D382_02_00 report(language);
    std::vector<std::string> lines;
    const double reportMs = bench::BestMs(5, 20, [&] {
        lines.clear();
        ok = report.Generate(c.controller->XmlRoot(), lines) && ok;
        bench::DoNotOptimize(lines.size());
    });
    if (!ok) {
        std::fprintf(stderr, "the report failed\n");
        return 1;
    }
    bench::Report("report_19d382_v3_ms", reportMs, "ms");
    module.Unplug();
    return 0;
}
