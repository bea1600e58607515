// The QV6 version 2 configuration of about 2000 bytes (all 11 inputs and 8
// outputs named with their state texts, 20 users, 40 action lists with an
// SMS to a few users each): one BuildLayout (two measuring passes and the
// writing pass, both CRCs), and the parse of its bytes as a read gives them.
// Then a QVA7 configuration of about 2000 bytes whose 13 analogue inputs have
// distinct names, state names and levels: one BuildLayout.
#include <cstdio>
#include <string>
#include <vector>

#include "bench_module_controller.h"
#include "bench_util.h"
#include "devices/qv6/action_list.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/ain7.h"
#include "devices/qv6/qv6v2_module.h"
#include "devices/qv6/qva7_module.h"
#include "settings/config_image.h"
#include "settings/values.h"
#include "tests/devices/qv6/actions_image.h"

namespace {

void RegisterQv6(qv::TModuleFactories& modules) { qv::RegisterQv6Devices(modules); }
void RegisterQva7(qv::TModuleFactories& modules) { qv::RegisterQva7Devices(modules); }

// Names the 11 inputs and 8 outputs with the given flags and adds `users`
// users, as a version-2 configuration in use has them.
void FillRowsAndUsers(qv::VPluggedMemoryMapA0__D3__02_v2& module, int inputFlags, int outputFlags, int users) {
    using namespace qv;
    for (int i = 0; i < 11; ++i) {
        const auto& v = module.InputValues(i);
        v.Texts[0]->LoadBytes("Input " + std::to_string(i));
        v.Texts[1]->LoadBytes("closed");
        v.Texts[2]->LoadBytes("open");
        v.Flags->LoadValue(inputFlags);
    }
    for (int i = 0; i < 8; ++i) {
        const auto& v = module.OutputValues(i);
        v.Texts[0]->LoadBytes("Out" + std::to_string(i));
        v.Texts[1]->LoadBytes("OFF");
        v.Texts[2]->LoadBytes("ON");
        if (outputFlags >= 0) v.Flags->LoadValue(outputFlags);
    }
    for (int u = 0; u < users; ++u) {
        TMostGlobalUser user;
        VMostGlobalUserList::InitUserRights(user);
        user.Current.Name = "User " + std::to_string(u);
        user.Current.Phone = "+42060200" + std::to_string(u);
        user.Current.Code = "12" + std::to_string(u);
        module.Users()->EditUsers().push_back(std::move(user));
    }
    module.Users()->Changed(nullptr);
}

// The QVA7 layout: inputs and outputs named, 6 users, 13 analogue inputs
// each with its own four states and three levels, 12 lists with an SMS.
int LayoutQva7() {
    using namespace qv;
    bench::ModuleController c("A2__D3__80", RegisterQva7);
    if (c.controller->Maps().empty() || c.controller->PlugMemoryMap(kQva7Id, 2, 0, false)) return 1;
    auto& module = dynamic_cast<VPluggedMemoryMapA2__D3__80&>(*c.controller->Maps().front());
    FillRowsAndUsers(module, 0x28, 0x02, 6);
    VMostGlobalAinExtract& tables = *module.AnalogueTables();
    for (int n = 0; n < 13; ++n) {
        const std::string k = std::to_string(n);
        VOneAnaInput7& in = *module.AnaInput(n);
        in.CountByte()->LoadValue(4);
        tables.Names(n) = {"low" + k, "mid" + k, "high" + k, "top" + k};
        tables.Transitions(n) = {{static_cast<std::uint16_t>(100 + n), 5, 16, 16},
                                 {static_cast<std::uint16_t>(200 + n), 5, 16, 16},
                                 {static_cast<std::uint16_t>(300 + n), 5, 16, 16}};
        in.NameString()->LoadBytes("AIn " + k);
        in.PostfixString()->LoadBytes("kPa");
    }
    tables.TablesChanged();
    for (int l = 0; l < 12; ++l) {
        const auto id = l < 6 ? static_cast<std::uint16_t>(l) : AnalogueListId(l - 6, l % 6);
        test::AddAction(module.List(id), akSMS, "Alarm " + std::to_string(l), {l % 6, (l + 3) % 6});
    }
    c.controller->Settings()->RequestCommit();
    VConfigByteArray& image = c.controller->Image();
    if (!image.BuildLayout(true, false)) return 1;
    const int length = image.GetConfigLength();
    std::printf("# QVA7 configuration of %d bytes\n", length);
    if (length < 1800 || length > image.GetMemorySize()) return 1;
    const double layoutMs = bench::BestMs(7, 50, [&] { bench::DoNotOptimize(image.BuildLayout(true, false)); });
    bench::Report("layout_qva7_full_us", layoutMs * 1000, "us");
    return 0;
}

}  // namespace

int main() {
    using namespace qv;
    bench::ModuleController c("A0__D3__02_v2", RegisterQv6);
    if (c.controller->Maps().empty() || c.controller->PlugMemoryMap(kQv6Id, 2, 0, false)) return 1;
    auto& module = dynamic_cast<VPluggedMemoryMapA0__D3__02_v2&>(*c.controller->Maps().front());
    FillRowsAndUsers(module, 0x20, -1, 20);
    for (int l = 0; l < 40; ++l) {
        const auto id = static_cast<std::uint16_t>(l < 8 ? l : 0x1000 + l);
        test::AddAction(module.List(id), akSMS, "Alarm " + std::to_string(l),
                        {l % 20, (l + 7) % 20});
    }
    c.controller->Settings()->RequestCommit();
    VConfigByteArray& image = c.controller->Image();
    if (!image.BuildLayout(true, false)) return 1;
    const int length = image.GetConfigLength();
    std::printf("# configuration of %d bytes\n", length);
    if (length < 1800 || length > image.GetMemorySize()) return 1;
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < length; ++i) bytes.push_back(image.GetShowingByte(i));

    const double layoutMs = bench::BestMs(7, 50, [&] { bench::DoNotOptimize(image.BuildLayout(true, false)); });
    bench::Report("layout_qv6v2_full_us", layoutMs * 1000, "us");

    bool parsed = true;
    const double parseMs = bench::BestMs(7, 50, [&] {
        image.ClearMirrorStates();
        image.ClearShowingStates();
        for (int i = 0; i < length; ++i) image.SetMirrorByte(i, bytes[static_cast<std::size_t>(i)], mrkConfirmed);
        parsed = image.mirror2Showing() && parsed;
    });
    if (!parsed) return 1;
    bench::Report("parse_qv6v2_full_us", parseMs * 1000, "us");
    return LayoutQva7();
}
