// The golden configuration of the version-1 maps of A2-D3-80 and A3-D3-80:
// the 19-D3-82 file with eight outputs, in the 1.x memory. Their file sets
// the two bits of byte A they do not know (1 and 5): those stay as read (0
// in a new configuration); the analogue inputs' invert flags, which no
// control shows, come from the file like any other; only output 1's pulse
// length is taken. The A2-D3-80 shows the levels in the units of table A,
// the A3-D3-80 in those of table K: the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/devices/analogue/golden_radoz3.h"

namespace qv::test {

inline std::string Qva37GoldenConfiguration(const TR3GoldenLevels& levels) {
    return R3GoldenGeneralXml(true) + kR3GoldenInputsXml + "    <DigitalOutputs>\n" + kR3GoldenOutputs14Xml +
           kR3GoldenOutputs58Xml + "    </DigitalOutputs>\n" + R3GoldenAnalogueXml(levels, false) +
           kR3GoldenCounterXml + kR3GoldenPhonesXml;
}
inline std::string Qva37A2GoldenXml() {
    return R3GoldenFile("A2-D3-80", "QVA37", "1.40", Qva37GoldenConfiguration(kR3GoldenLevelsA));
}
inline std::string Qva37A3GoldenXml() {
    return R3GoldenFile("A3-D3-80", "QVA37K", "1.40", Qva37GoldenConfiguration(kR3GoldenLevelsK));
}

// Eight pulse lengths 183-190 put every group 4 further than in 1.x, and
// the output groups hold eight texts (36 bytes).
inline constexpr int kQva37GoldenGroups[21] = {251, 287, 323, 359, 395, 431, 467, 503, 539, 575, 611,
                                              647, 683, 719, 755, 791, 827, 863, 899, 905, 995};
inline std::vector<std::uint8_t> Qva37GoldenImage() {
    TGoldenImage g;
    R3GoldenPointers(g, kQva37GoldenGroups);
    g.Bytes(42, {0x40, 0x00, 0x00, 0x00, 0x82, 0x25, 0x28}).Zeros(49, 13).Bytes(62, {0x04, 0x5D});
    R3GoldenOptionsBytes(g, {0x54, 0x80, 0xAB, 0x35, 0xCA, 0x69, 0x96, 0x61,
                             {0x25, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}});
    R3GoldenTextsV12(g, kQva37GoldenGroups, 8);
    g.Zelt(905, {"Golden19", "2468", "+420603052000"})
        .Bytes(933, {0x00})
        .Zelt(934, {"Mains on", "Mains failed", "Started", "Stopping now", kR3GoldenClock})  // clock at 977
        .Zelt(995, R3GoldenPhoneTexts());
    return g.Image(1117);
}

}  // namespace qv::test
