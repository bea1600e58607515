// The device modules of this library, for the composition root to register
// in the module table.
#pragma once

namespace qv {

class TModuleFactories;

// Registers "01DA0_123_01" (the 01-DA-0x communicators), "03__D3__02" and
// "08__D3__02" (the 07/08-D3-02 alarm communicators), "31__D3__82" (the
// DEDORU terminals), without frames.
void RegisterBasicDevices(TModuleFactories& factories);

}  // namespace qv
