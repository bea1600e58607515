// The golden configuration of the customer variant 23-D3-82: the 19-D3-82
// files of its three firmware lines, in the same memory. Of their General
// the variant keeps only "SendStateToT0", the station, the PIN, the service
// centre and "AllPhonesInternational": byte A holds bit 2 alone, byte B 0,
// the validity period its default 169, the four messages are empty; every
// output takes its own pulse length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/devices/analogue/golden_radoz3.h"

namespace qv::test {

inline std::string HolvikGoldenXmlV1() {
    return R3GoldenFile("23-D3-82", "RADOZ3 HOLVIK", "1.7", R3GoldenConfigurationV12(kR3GoldenLevelsA, false));
}
inline std::string HolvikGoldenXmlV2() {
    return R3GoldenFile("23-D3-82", "RADOZ3 HOLVIK", "2.0", R3GoldenConfigurationV12(kR3GoldenLevelsW, true));
}
inline std::string HolvikGoldenXmlV3() {
    return R3GoldenFile("23-D3-82", "RADOZ3 HOLVIK", "3.0", R3GoldenConfigurationV3());
}

// The groups of 1.x up to "eeInits"; the empty messages put the phones at
// 880.
inline constexpr int kHolvikGoldenGroupsV1[21] = {247, 283, 319, 355, 391, 427, 463, 481, 499, 517, 535,
                                                 571, 607, 643, 679, 715, 751, 787, 823, 829, 880};
inline std::vector<std::uint8_t> HolvikGoldenImageV1() {
    TGoldenImage g;
    R3GoldenPointers(g, kHolvikGoldenGroupsV1);
    g.Bytes(42, {0x40, 0x00, 0x00, 0x00, 0x82, 0x25, 0x26}).Zeros(49, 13).Bytes(62, {0x03, 0xEA});
    R3GoldenOptionsBytes(g, {0x04, 0x00, 0xA9, 0x35, 0xCA, 0x09, 0x06, 0x61, {0x25, 0x0C, 0x63, 0x04}});
    R3GoldenTextsV12(g, kHolvikGoldenGroupsV1, 4);
    g.Zelt(829, {"Golden19", "2468", "+420603052000"})
        .Bytes(857, {0x00})
        .Zelt(858, {"", "", "", "", kR3GoldenClock})  // clock at 862
        .Zelt(880, R3GoldenPhoneTexts());
    return g.Image(1002);
}

inline constexpr int kHolvikGoldenGroupsV2[21] = {279, 315, 351, 387, 423, 459, 495, 513, 531, 549, 567,
                                                 603, 639, 675, 711, 747, 783, 819, 855, 861, 912};
inline std::vector<std::uint8_t> HolvikGoldenImageV2() {
    TGoldenImage g;
    R3GoldenPointers(g, kHolvikGoldenGroupsV2);
    g.Bytes(42, {0x40, 0x00, 0x00, 0x00, 0x8C, 0x25, 0xD4}).Zeros(49, 13).Bytes(62, {0x04, 0x0A});
    R3GoldenOptionsWords(g, {0x04, 0x00, 0xA9, 0x35, 0xCA, 0x09, 0x06, 0x61, {0x25, 0x0C, 0x63, 0x04}});
    R3GoldenTextsV12(g, kHolvikGoldenGroupsV2, 4);
    g.Zelt(861, {"Golden19", "2468", "+420603052000"})
        .Bytes(889, {0x00})
        .Zelt(890, {"", "", "", "", kR3GoldenClock})  // clock at 894
        .Zelt(912, R3GoldenPhoneTexts());
    return g.Image(1034);
}

// 3.x: the empty messages put their selections at 874 and the user tables
// from 879.
inline constexpr int kHolvikGoldenPointersV3[26] = {247, 283, 319, 355, 391, 432, 450, 468, 486, 504, 540, 576, 612,
                                                   648, 684, 720, 756, 797, 803, 816, 841, 64,  879, 893, 920, 929};
inline std::vector<std::uint8_t> HolvikGoldenImageV3() {
    TGoldenImage g;
    R3GoldenPointers(g, kHolvikGoldenPointersV3);
    g.Bytes(52, {0x82, 0x25, 0x0C}).Zeros(55, 7).Bytes(62, {0x03, 0xAE});
    R3GoldenOptionsBytes(g, {0x04, 0x00, 0xA9, 0x00, 0x00, 0x09, 0x06, 0x61, {0x25, 0x0C, 0x63, 0x04}});
    R3GoldenTextsV3(g);
    R3GoldenEventsV3(g, 874, 877);
    g.Hask(841, {"Golden19", "2468", "+420603052000"}).Bytes(869, {0x00}).Hask(870, {"", "", "", ""});
    R3GoldenUserTables(g, {874, 879, 893, 920, 929});
    return g.Image(942);
}

}  // namespace qv::test
