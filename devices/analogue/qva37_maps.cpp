/*
 * Makes the two version-1 module specifications from the 19-D3-82 1.x spec with the eight-output
 * layout, and the maps that serve them. Both maps are one class that differs by a flag. It reports
 * a single device identity, a fixed version code and a name only below 2.0, and it sets the QVA37
 * flags before the 19-D3-82 build runs. Qva37ModuleMaker chooses the class by the address of the
 * spec.
 */
#include "devices/analogue/qva37_maps.h"

#include <memory>
#include <utility>

#include "devices/analogue/radoz3_layout.h"

namespace qv {
namespace {

constexpr int kQva37Version = 0x0128;  // V1.40

// Major 0 is older (lowest supported 1.40), 1 supported, anything newer
// built with the 1.x layout (highest supported 1.40).
int Qva37Score(const TDeviceEntry&, int major, int) {
    // The minor is not looked at; firmware 2.3, for one, gets NewerScore({1, 40}).
    if (major < 1) return OlderScore({1, 40});
    if (major == 1) return kScoreSupported;
    return NewerScore({1, 40});
}

constexpr TDeviceEntry kA2Devices[] = {{kA2D380Id, "QVA37", {{1, 40}}}};
constexpr TDeviceEntry kA3Devices[] = {{kA3D380Id, "QVA37K", {{1, 40}}}};

std::unique_ptr<VDeviceModule> MakeA2(IDeviceController& owner, int edition, const TModuleSpec&,
                                      TDeviceFrameMaker frameMaker) {
    // The spec argument is unused because the class fixes kModuleA2D380v1 itself, and the map is
    // built without range folders.
    return std::make_unique<VPluggedMemoryMapA2__D3__80_v1>(owner, edition, std::move(frameMaker));
}

std::unique_ptr<VDeviceModule> MakeA3(IDeviceController& owner, int edition, const TModuleSpec&,
                                      TDeviceFrameMaker frameMaker) {
    return std::make_unique<VPluggedMemoryMapA3__D3__80_v1>(owner, edition, std::move(frameMaker));
}

TModuleSpec Qva37Spec(const char* className, std::span<const TDeviceEntry> devices, const char* name,
                      std::unique_ptr<VDeviceModule> (*make)(IDeviceController&, int, const TModuleSpec&,
                                                             TDeviceFrameMaker)) {
    TModuleSpec spec = kR3ModuleV1;
    spec.Table = {className, devices, Qva37Score};
    // Only the eight-output layout, table, name and factory differ from the 1.x spec. ForVersion
    // is cleared, so no version selector is set.
    spec.Layout = &kR3LayoutV1Out8;
    spec.ForVersion = nullptr;
    spec.ConfigName = name;
    spec.MakeModule = make;
    return spec;
}

}  // namespace

const TModuleSpec kModuleA2D380v1 = Qva37Spec("A2__D3__80_v1", kA2Devices, "QVA37", MakeA2);
const TModuleSpec kModuleA3D380v1 = Qva37Spec("A3__D3__80_v1", kA3Devices, "QVA37K", MakeA3);

// id_ follows the flag: A3-D3-80 for QVA37K, A2-D3-80 otherwise.
VPluggedMemoryMapQva37v1::VPluggedMemoryMapQva37v1(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                                   TFrameMaker frameMaker, TRangeFolders ranges, bool qva37k)
    : VPluggedMemoryMap19__D3__82(owner, edition, spec, std::move(frameMaker), std::move(ranges)),
      id_(qva37k ? kA3D380Id : kA2D380Id),
      qva37k_(qva37k) {}

// Index 0 gives the map's own identity; every other index gives 0xFFFFFF.
std::uint32_t VPluggedMemoryMapQva37v1::DeviceId(int i) { return i == 0 ? id_ : 0xFFFFFF; }

int VPluggedMemoryMapQva37v1::VersionCode(std::uint32_t id, int i) {
    // Only the low 24 bits are compared. With id_ A2D380, an id 0x01A2D380 at index 0 gets
    // kQva37Version, and any mismatch gives -1.
    return (id & 0xFFFFFF) == id_ && i == 0 ? kQva37Version : -1;
}

void VPluggedMemoryMapQva37v1::DeviceName(std::uint32_t id, int versionCode, bool& known, std::string& name) {
    // Known for the map's own identity with a code below 0x0200; unknown ids get an empty name.
    known = (id & 0xFFFFFF) == id_ && versionCode < 0x0200;
    name = known ? (qva37k_ ? "QVA37K" : "QVA37") : "";
}

int VPluggedMemoryMapQva37v1::construct(std::uint32_t id, int major, int minor, bool build) {
    // IsQVA37 is reset only when building, and IsQVA37K changes only on a match. The base
    // construct runs in every case; major 0, for example, builds with IsQVA37 false.
    if (build) IsQVA37 = false;
    if (build && (id & 0xFFFFFF) == id_ && major >= 1) {
        IsQVA37 = true;
        IsQVA37K = qva37k_;
    }
    return VPluggedMemoryMap19__D3__82::construct(id, major, minor, build);
}

VPluggedMemoryMapA2__D3__80_v1::VPluggedMemoryMapA2__D3__80_v1(IDeviceController& owner, int edition,
                                                               TFrameMaker frameMaker, TRangeFolders ranges)
    : VPluggedMemoryMapQva37v1(owner, edition, kModuleA2D380v1, std::move(frameMaker), std::move(ranges), false) {}

VPluggedMemoryMapA3__D3__80_v1::VPluggedMemoryMapA3__D3__80_v1(IDeviceController& owner, int edition,
                                                               TFrameMaker frameMaker, TRangeFolders ranges)
    : VPluggedMemoryMapQva37v1(owner, edition, kModuleA3D380v1, std::move(frameMaker), std::move(ranges), true) {}

TModuleMaker Qva37ModuleMaker(TRangeFolders ranges) {
    return [ranges](IDeviceController& owner, int edition, const TModuleSpec& spec,
                    TDeviceFrameMaker frameMaker) -> std::unique_ptr<VDeviceModule> {
        // The spec is matched by address: only kModuleA3D380v1 itself gives the A3 map, and any
        // other spec gives the A2 map.
        if (&spec == &kModuleA3D380v1) {
            return std::make_unique<VPluggedMemoryMapA3__D3__80_v1>(owner, edition, std::move(frameMaker), ranges);
        }
        return std::make_unique<VPluggedMemoryMapA2__D3__80_v1>(owner, edition, std::move(frameMaker), ranges);
    };
}

}  // namespace qv
