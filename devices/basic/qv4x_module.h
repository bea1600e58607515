// The device module of the 07-D3-02 and 08-D3-02 alarm communicators
// ("BX4607/4616 (24)") and of their 8-input variant ("BX4607/4616 (8)",
// variant byte 01), the module class VPluggedMemoryMap08__D3__02, firmware
// 7.x. Its layout is qv4x_layout.h; the new-configuration menu offers the
// 08-D3-02 and its variant, devices reporting 07-D3-02 are matched and named
// as well.
//
// Each of the 24 inputs is a record (its message, its SMS, fax and display
// flags and its phone list) that binds a whole row of the frame; the frame
// shows eight rows and its scroll bar moves them over the inputs. The
// variant builds the same memory but binds and saves only inputs 1 to 8,
// without a scroll bar; inputs 9 to 24 keep what was read or loaded.
#pragma once

#include <cstdint>

#include "devices/kit/device_module.h"
#include "devices/kit/row_spec.h"

namespace qv {

inline constexpr std::uint32_t kQV4XId = 0x08D302;
inline constexpr std::uint32_t kQV4XVariantId = 0x0108D302;
inline constexpr std::uint32_t kQV4XOldId = 0x07D302;
inline constexpr std::uint32_t kQV4XOldVariantId = 0x0107D302;

// The rows: the inputs (24 channels, 8 rows, scroll bar "SBarDigIn") and
// the outputs (8).
extern const TRowSpec kQV4XInputRows;
extern const TRowSpec kQV4XOutputRows;

extern const TModuleSpec kModule08D302;

}  // namespace qv
