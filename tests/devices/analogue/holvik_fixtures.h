// The customer variant 23-D3-82 as the conformance suite and its own tests
// know it: the memory of the 19-D3-82 lines, so the same empty images; the
// filled ones leave the bytes it keeps without a file element at their
// defaults (the other option bits, byte B, the validity period, the four
// message texts) and give every output a pulse length.
#pragma once

#include "devices/analogue/holvik_module.h"
#include "tests/devices/analogue/golden_holvik.h"
#include "tests/devices/analogue/radoz3_fixtures.h"

namespace qv::test {

inline void HolvikFillCommon(const TPointerTableLayout& l, int inits, TR3Variant variant) {
    l.Option(r3OptionsA)->LoadValue(0x04);
    l.Option(r3OptionsB)->LoadValue(0);
    l.Option(r3ValidityPeriod)->LoadValue(kR3DefaultValidityPeriod);
    for (int m : {r3MsgPowerUp, r3MsgPowerDown, r3MsgSwitchOn, r3MsgSwitchOff}) l.Text(inits, m)->LoadBytes("");
    for (int i = 0; i < kR3Outputs; ++i) {
        l.Option(R3Address(variant, TR3Array::Pulse) + i)->LoadValue(static_cast<std::uint8_t>(10 * i + 7));
    }
}
inline void HolvikFillV1(const TPointerTableLayout& l) {
    R3FillV1(l);
    HolvikFillCommon(l, r3Inits, TR3Variant::Bytes);
}
inline void HolvikFillV2(const TPointerTableLayout& l) {
    R3FillV2(l);
    HolvikFillCommon(l, r3Inits, TR3Variant::Words);
}
inline void HolvikFillV3(const TPointerTableLayout& l) {
    R3FillV3(l);
    HolvikFillCommon(l, r3v3Inits, TR3Variant::Bytes);
}

inline const TModuleFixture& HolvikFixtureV1() {
    static const TModuleFixture fixture =
        R3Fixture({"HolvikV1", &kHolvikModuleV1, kHolvikId, 1, 7, R3EmptyV1(), HolvikFillV1, "StationName", r3Inits,
                   r3StationName, "EditPhoneNumber0", Radoz3Texts},
                  HolvikGoldenXmlV1, HolvikGoldenImageV1);
    return fixture;
}
inline const TModuleFixture& HolvikFixtureV2() {
    static const TModuleFixture fixture =
        R3Fixture({"HolvikV2", &kHolvikModuleV2, kHolvikId, 2, 0, R3EmptyV2(), HolvikFillV2, "StationName", r3Inits,
                   r3StationName, "EditPhoneNumber0", Radoz3Texts},
                  HolvikGoldenXmlV2, HolvikGoldenImageV2);
    return fixture;
}
inline const TModuleFixture& HolvikFixtureV3() {
    static const TModuleFixture fixture =
        R3Fixture({"HolvikV3", &kHolvikModuleV3, kHolvikId, 3, 0, R3EmptyV3(), HolvikFillV3, "StationName",
                   r3v3Inits, r3StationName, nullptr, Radoz3Texts},
                  HolvikGoldenXmlV3, HolvikGoldenImageV3);
    return fixture;
}

}  // namespace qv::test
