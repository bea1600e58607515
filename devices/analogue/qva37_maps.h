// The version-1 maps of the analogue-input units A2-D3-80 ("QVA37") and
// A3-D3-80 ("QVA37K"): their firmware 1.x keeps the 19-D3-82 1.x memory with
// eight outputs and fewer options. Each is the 19-D3-82 module with its own
// identification, name and analogue range file; the newer firmware of
// A2-D3-80 has a module of its own, listed after these maps.
#pragma once

#include <cstdint>
#include <string>

#include "devices/analogue/radoz3_module.h"

namespace qv {

inline constexpr std::uint32_t kA2D380Id = 0xA2D380;
inline constexpr std::uint32_t kA3D380Id = 0xA3D380;

extern const TModuleSpec kModuleA2D380v1;
extern const TModuleSpec kModuleA3D380v1;

class VPluggedMemoryMapQva37v1 : public VPluggedMemoryMap19__D3__82 {
public:
    VPluggedMemoryMapQva37v1(IDeviceController& owner, int edition, const TModuleSpec& spec, TFrameMaker frameMaker,
                             TRangeFolders ranges, bool qva37k);

    std::uint32_t DeviceId(int i) override;
    int VersionCode(std::uint32_t id, int i) override;
    // Named only for versions below 2.0: the newer firmware is another module's.
    void DeviceName(std::uint32_t id, int versionCode, bool& known, std::string& name) override;
    // Sets the flags of the version-1 build before it; builds the 1.x
    // layout for major 1 and every newer one.
    int construct(std::uint32_t id, int major, int minor, bool build) override;

private:
    const std::uint32_t id_;
    const bool qva37k_;
};

class VPluggedMemoryMapA2__D3__80_v1 : public VPluggedMemoryMapQva37v1 {
public:
    VPluggedMemoryMapA2__D3__80_v1(IDeviceController& owner, int edition, TFrameMaker frameMaker,
                                   TRangeFolders ranges = {});
};

class VPluggedMemoryMapA3__D3__80_v1 : public VPluggedMemoryMapQva37v1 {
public:
    VPluggedMemoryMapA3__D3__80_v1(IDeviceController& owner, int edition, TFrameMaker frameMaker,
                                   TRangeFolders ranges = {});
};

// Makes the map of `spec` (one of the two above) with the range folders the
// composition root gives.
TModuleMaker Qva37ModuleMaker(TRangeFolders ranges);

}  // namespace qv
