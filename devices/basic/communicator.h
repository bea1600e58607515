// What the communicator modules of this library share.
#pragma once

namespace qv {

// The words input and output names must not contain.
inline constexpr const char* kCommunicatorReservedWords[] = {"STATE",  "STAV",  "BACK",     "ZPET", "NOBACK",
                                                             "NEZPET", "RESET", "SHUTDOWN", "NAME", "JMENO"};

}  // namespace qv
