// Memory dumps of the QV6 with firmware 2.x and of the QVA7 as anyone may
// send them (a device read hands the module the same bytes): a dump the
// module refuses leaves the new configuration as it was; one it takes is
// saved as a dump that loads to the same layout again.
//
// Each device's program is made and plugged once; before every input it
// loads the dump of a new configuration, which brings the new
// configuration back whatever the input before left.
//
// Input: a byte choosing the device, then the dump's data.
#include <filesystem>
#include <string_view>
#include <vector>

#include "devices/qv6/qv6v2_module.h"
#include "devices/qv6/qva7_module.h"
#include "fuzz/fuzz_controller.h"
#include "fuzz/fuzz_util.h"
#include "platform/wall_clock.h"

namespace {

constexpr std::uint32_t kQv6Devices[] = {qv::kQv6Id, qv::kQva7Id};

const qv::TModuleFactories& Qv6Modules() {
    static const qv::TModuleFactories modules = [] {
        qv::TModuleFactories m;
        qv::RegisterQv6Devices(m);
        qv::RegisterQva7Devices(m);
        return m;
    }();
    return modules;
}

// Plugged with a new configuration of its device, whose dump it keeps.
struct TQv6Program : qv::fuzz::TFuzzController {
    TQv6Program(std::uint32_t id, std::filesystem::path dump)
        : TFuzzController(Qv6Modules(), {"A0__D3__02_v2", "A2__D3__80"}), baseline(std::move(dump)) {
        QV_FUZZ_CHECK(!controller.PlugMemoryMap(id, 2, 0, false));
        fresh = Laid();
        QV_FUZZ_CHECK(controller.SaveEepFile(baseline));
    }
    std::vector<std::uint8_t> Laid() {
        controller.Settings()->RequestCommit();
        return Bytes();
    }
    // Back at the new configuration.
    void Renew() {
        QV_FUZZ_CHECK(controller.LoadEepFile(baseline));
        QV_FUZZ_CHECK(Laid() == fresh);
    }

    std::filesystem::path baseline;
    std::vector<std::uint8_t> fresh;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The clock the layout writes: every layout of a run the same.
    static qv::FakeWallClock wallClock(1700000000);
    static qv::ScopedWallClock useClock(wallClock);
    static TQv6Program programs[] = {{kQv6Devices[0], qv::fuzz::ScratchFolder() / "new_qv6v2.eep"},
                                     {kQv6Devices[1], qv::fuzz::ScratchFolder() / "new_qva7.eep"}};
    qv::fuzz::TInput in(data, size);
    const std::size_t choice = in.Byte() % std::size(kQv6Devices);
    const std::string_view body = in.Rest();
    if (body.size() > 2048) return 0;
    const std::filesystem::path file = qv::fuzz::ScratchFolder() / "qv6.eep";
    qv::fuzz::WriteDump(file, kQv6Devices[choice], 2, 0, body);

    TQv6Program& program = programs[choice];
    program.Renew();
    if (!program.controller.LoadEepFile(file)) {
        QV_FUZZ_CHECK(program.Laid() == program.fresh);
        return 0;
    }
    const std::vector<std::uint8_t> laidOut = program.Laid();
    const std::filesystem::path saved = qv::fuzz::ScratchFolder() / "saved.eep";
    QV_FUZZ_CHECK(program.controller.SaveEepFile(saved));
    QV_FUZZ_CHECK(program.controller.LoadEepFile(saved));
    QV_FUZZ_CHECK(program.Laid() == laidOut);
    return 0;
}
