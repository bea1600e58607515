// The version-1 maps of A2-D3-80 and A3-D3-80 as the conformance suite knows
// them: the 19-D3-82 1.x memory with eight outputs, filled without the bits
// the maps keep out of the file (option bits 1 and 5).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/analogue/qva37_maps.h"
#include "tests/devices/analogue/golden_qva37.h"
#include "tests/devices/analogue/radoz3_fixtures.h"

namespace qv::test {

// A new configuration, 430 bytes: 21 pointers from 251 on (8 empty texts a
// group, 8 an output group, 1 counter name, "eeInits" at 396 and the phones
// at 422), 64, 2 reserved, 82 25, the checksum, 13 reserved, the used length;
// the validity period 169, every level 2 at 1 (158-165); the clock text at
// 404.
inline std::vector<std::uint8_t> Qva37Empty() {
    std::vector<std::uint8_t> b = {0xFB, 0x00, 0x03, 0x01, 0x0B, 0x01, 0x13, 0x01, 0x1B, 0x01, 0x23, 0x01, 0x2B,
                                   0x01, 0x33, 0x01, 0x3B, 0x01, 0x43, 0x01, 0x4B, 0x01, 0x53, 0x01, 0x5B, 0x01,
                                   0x63, 0x01, 0x6B, 0x01, 0x73, 0x01, 0x7B, 0x01, 0x83, 0x01, 0x8B, 0x01, 0x8C,
                                   0x01, 0xA6, 0x01, 0x40, 0x00, 0x00, 0x00, 0x82, 0x25, 0x27};
    b.insert(b.end(), 13, 0);
    b.push_back(0x01);
    b.push_back(0xAE);
    b.resize(404, 0);
    b[130] = 0xA9;
    for (std::size_t at = 158; at < 166; ++at) b[at] = 0x01;
    const std::vector<std::uint8_t> clock = R3ClockText();
    b.insert(b.end(), clock.begin(), clock.end());
    b.resize(430, 0);
    return b;
}

inline void Qva37Fill(const TPointerTableLayout& l) {
    R3FillV1(l);
    for (int i = kR3Outputs; i < kR3OutputsQva37; ++i) {
        const std::string n = std::to_string(i + 1);
        l.Text(r3DoutNames, i)->LoadBytes("out" + n);
        l.Text(r3DoutStatesL, i)->LoadBytes("off" + n);
    }
    l.Option(r3OptionsA)->LoadValue(0x7E & ~0x22);
}

inline const TModuleFixture& Qva37A2Fixture() {
    static const TModuleFixture fixture =
        R3Fixture({"Qva37A2", &kModuleA2D380v1, kA2D380Id, 1, 40, Qva37Empty(), Qva37Fill, "StationName", r3Inits,
                   r3StationName, "EditPhoneNumber0", Radoz3Texts},
                  Qva37A2GoldenXml, Qva37GoldenImage);
    return fixture;
}
inline const TModuleFixture& Qva37A3Fixture() {
    static const TModuleFixture fixture =
        R3Fixture({"Qva37A3", &kModuleA3D380v1, kA3D380Id, 1, 40, Qva37Empty(), Qva37Fill, "StationName", r3Inits,
                   r3StationName, "EditPhoneNumber0", Radoz3Texts},
                  Qva37A3GoldenXml, Qva37GoldenImage);
    return fixture;
}

}  // namespace qv::test
