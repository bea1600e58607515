// The analogue-input unit 19-D3-82 as the conformance suite and its own
// tests know it: the empty configurations of its three firmware lines and
// filled ones every rule of the module keeps, with analogue levels on steps
// the range's texts show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/analogue/radoz3_layout.h"
#include "devices/analogue/radoz3_layout_v3.h"
#include "devices/analogue/radoz3_module.h"
#include "devices/analogue/radoz3_texts.h"
#include "devices/basic/analogue_ranges.h"
#include "devices/kit/pointer_layout.h"
#include "settings/values.h"
#include "tests/devices/analogue/golden_radoz3.h"
#include "tests/devices/kit/module_fixture.h"

namespace qv::test {

// The clock text a write takes on the test machine (module_rig.h): its
// local time 2024-03-15 13:45:50 and 10 seconds, then a 0 byte.
inline std::vector<std::uint8_t> R3ClockText() {
    const std::string text = "24/03/15,13:46:00";
    std::vector<std::uint8_t> b(text.begin(), text.end());
    b.push_back(0);
    return b;
}

// A new 1.x configuration, 410 bytes: 21 pointers from 247 on (8 empty
// texts a group, 4 an output group, 1 counter name, "eeInits" at 376 and
// the phones at 402), 64, 2 reserved, 82 25, the checksum, 13 reserved, the
// used length; the options with the validity period 169 and every input's
// level 2 at 1, the least the level rules let it be; the texts, the clock
// text at 384 and eight empty numbers.
inline std::vector<std::uint8_t> R3EmptyV1() {
    std::vector<std::uint8_t> b = {0xF7, 0x00, 0xFF, 0x00, 0x07, 0x01, 0x0F, 0x01, 0x17, 0x01, 0x1F, 0x01, 0x27,
                                   0x01, 0x2B, 0x01, 0x2F, 0x01, 0x33, 0x01, 0x37, 0x01, 0x3F, 0x01, 0x47, 0x01,
                                   0x4F, 0x01, 0x57, 0x01, 0x5F, 0x01, 0x67, 0x01, 0x6F, 0x01, 0x77, 0x01, 0x78,
                                   0x01, 0x92, 0x01, 0x40, 0x00, 0x00, 0x00, 0x82, 0x25, 0x0A};
    b.insert(b.end(), 13, 0);
    b.push_back(0x01);
    b.push_back(0x9A);
    b.resize(384, 0);
    b[130] = 0xA9;
    for (std::size_t at = 158; at < 166; ++at) b[at] = 0x01;
    const std::vector<std::uint8_t> clock = R3ClockText();
    b.insert(b.end(), clock.begin(), clock.end());
    b.resize(410, 0);
    return b;
}

// A new 2.x configuration, 442 bytes: the same with word levels, the groups
// from 279 on and the layout mark 140; the rules put every level 1 at -1
// (FF FF from 150), below level 2 at 0.
inline std::vector<std::uint8_t> R3EmptyV2() {
    std::vector<std::uint8_t> b = {0x17, 0x01, 0x1F, 0x01, 0x27, 0x01, 0x2F, 0x01, 0x37, 0x01, 0x3F, 0x01, 0x47,
                                   0x01, 0x4B, 0x01, 0x4F, 0x01, 0x53, 0x01, 0x57, 0x01, 0x5F, 0x01, 0x67, 0x01,
                                   0x6F, 0x01, 0x77, 0x01, 0x7F, 0x01, 0x87, 0x01, 0x8F, 0x01, 0x97, 0x01, 0x98,
                                   0x01, 0xB2, 0x01, 0x40, 0x00, 0x00, 0x00, 0x8C, 0x25, 0xB6};
    b.insert(b.end(), 13, 0);
    b.push_back(0x01);
    b.push_back(0xBA);
    b.resize(416, 0);
    b[130] = 0xA9;
    for (std::size_t at = 150; at < 166; ++at) b[at] = 0xFF;
    const std::vector<std::uint8_t> clock = R3ClockText();
    b.insert(b.end(), clock.begin(), clock.end());
    b.resize(442, 0);
    return b;
}

// A new 3.x configuration, 382 bytes: 26 pointers, 82 25, the checksum, 7
// reserved, the used length; the options (level 2 at 1 as in 1.x); the
// length-prefixed empty texts, no user (368) and no event record (369),
// "eeInits" and the four empty user tables.
inline std::vector<std::uint8_t> R3EmptyV3() {
    std::vector<std::uint8_t> b = {0xF7, 0x00, 0xFF, 0x00, 0x07, 0x01, 0x0F, 0x01, 0x17, 0x01, 0x1F, 0x01, 0x23,
                                   0x01, 0x27, 0x01, 0x2B, 0x01, 0x2F, 0x01, 0x37, 0x01, 0x3F, 0x01, 0x47, 0x01,
                                   0x4F, 0x01, 0x57, 0x01, 0x5F, 0x01, 0x67, 0x01, 0x6F, 0x01, 0x70, 0x01, 0x71,
                                   0x01, 0x72, 0x01, 0x40, 0x00, 0x7A, 0x01, 0x7B, 0x01, 0x7C, 0x01, 0x7D, 0x01,
                                   0x82, 0x25, 0xBE};
    b.insert(b.end(), 7, 0);
    b.push_back(0x01);
    b.push_back(0x7E);
    b.resize(382, 0);
    b[130] = 0xA9;
    for (std::size_t at = 158; at < 166; ++at) b[at] = 0x01;
    b[368] = 0xFF;
    b[369] = 0xFF;
    for (int at = 378; at < 382; ++at) b[static_cast<size_t>(at)] = 0xFF;
    return b;
}

// The raw byte of a level or hysteresis shown as `shown` under `range`.
inline std::uint8_t R3RawByte(const TAnalogueRange& range, std::int64_t shown) {
    const std::int64_t span = range.High - range.Low;
    return static_cast<std::uint8_t>((255 * (shown - range.Low) + span / 2) / span);
}
// The raw word likewise (hystereses from 0).
inline std::uint16_t R3RawWord(const TAnalogueRange& range, bool hysteresis, std::int64_t shown) {
    const std::int64_t r0 = hysteresis ? 0 : range.RawMin, r1 = hysteresis ? range.RawMax - range.RawMin : range.RawMax;
    const std::int64_t lo = hysteresis ? 0 : range.Low, hi = hysteresis ? range.High - range.Low : range.High;
    return static_cast<std::uint16_t>(((r1 - r0) * (shown - lo) + (hi - lo) / 2) / (hi - lo) + r0);
}

// The groups of the texts every line has, by line.
struct TR3TextGroups {
    int DinNames, DinStatesH, DinStatesL, DinMsgsLH, DinMsgsHL;
    int DoutNames, DoutStatesH, DoutStatesL, DoutImps;
    int AinFirst;  // the eight analogue groups follow one another
    int CntNames, Inits;
};
inline constexpr TR3TextGroups kR3TextGroupsV12 = {r3DinNames,  r3DinStatesH,  r3DinStatesL,  r3DinMsgsLH,
                                                   r3DinMsgsHL, r3DoutNames,   r3DoutStatesH, r3DoutStatesL,
                                                   r3DoutImps,  r3AinNames,    r3CntNames,    r3Inits};
inline constexpr TR3TextGroups kR3TextGroupsV3 = {r3v3DinNames,  r3v3DinStatesH,  r3v3DinStatesL,  r3v3DinMsgsLH,
                                                  r3v3DinMsgsHL, r3v3DoutNames,   r3v3DoutStatesH, r3v3DoutStatesL,
                                                  r3v3DoutImps,  r3v3AinNames,    r3v3CntNames,    r3v3Inits};

// Texts, levels and the option bytes the line's file carries; the bytes
// without an element (inputs 9-16, the pulses of outputs 2-4 in 1.x and
// 2.x, the phone bytes in 3.x) stay 0.
inline void R3FillCommon(const TPointerTableLayout& l, const TR3TextGroups& g, TR3Variant variant, bool v3) {
    for (int i = 0; i < kR3Inputs; ++i) {
        const std::string n = std::to_string(i + 1);
        l.Text(g.DinNames, i)->LoadBytes("in " + n);
        l.Text(g.DinStatesL, i)->LoadBytes("lo" + n);
        l.Text(g.DinStatesH, i)->LoadBytes("hi" + n);
        l.Text(g.DinMsgsLH, i)->LoadBytes("up" + n);
        l.Text(g.DinMsgsHL, i)->LoadBytes("dn" + n);
        if (!v3) l.Text(r3DinStatesX, i)->LoadBytes("x" + n);
    }
    for (int i = 0; i < kR3Outputs; ++i) {
        const std::string n = std::to_string(i + 1);
        l.Text(g.DoutNames, i)->LoadBytes("out" + n);
        l.Text(g.DoutStatesL, i)->LoadBytes("off" + n);
        l.Text(g.DoutStatesH, i)->LoadBytes("on" + n);
        l.Text(g.DoutImps, i)->LoadBytes("imp" + n);
    }
    const char* words[] = {"ai ", "L", "M", "H", "ML", "LM", "HM", "MH"};
    const TAnalogueRangeFile defaults(variant == TR3Variant::Words ? kRanges19D382v2 : kRanges19D382v1, std::nullopt);
    for (int i = 0; i < kR3AnaInputs; ++i) {
        for (int t = 0; t < 8; ++t) l.Text(g.AinFirst + t, i)->LoadBytes(words[t] + std::to_string(i + 1));
        const TAnalogueRange range = defaults.Range(i);
        const std::int64_t span = range.High - range.Low;
        const std::int64_t shown[] = {range.Low + span * 3 / 10, range.Low + span * 7 / 10, span / 20, span / 20};
        const TR3Array arrays[] = {TR3Array::Level1, TR3Array::Level2, TR3Array::Hyst1, TR3Array::Hyst2};
        for (int a = 0; a < 4; ++a) {
            const int at = R3Address(variant, arrays[a]);
            if (variant == TR3Variant::Words) {
                l.Word(at + 2 * i)->LoadValue(R3RawWord(range, a >= 2, shown[a]));
            } else {
                l.Option(at + i)->LoadValue(R3RawByte(range, a >= 2 ? range.Low + shown[a] : shown[a]));
            }
        }
    }
    l.Text(g.CntNames, 0)->LoadBytes("pulses");
    l.Text(g.Inits, r3StationName)->LoadBytes("Stanice19");
    l.Text(g.Inits, r3Pin)->LoadBytes("4321");
    l.Text(g.Inits, r3Sca)->LoadBytes("+420602909909");
    l.Text(g.Inits, r3MsgPowerUp)->LoadBytes("Napajeni obnoveno");
    l.Text(g.Inits, r3MsgPowerDown)->LoadBytes("Vypadek napajeni");
    l.Text(g.Inits, r3MsgSwitchOn)->LoadBytes("Zapnuto");
    l.Text(g.Inits, r3MsgSwitchOff)->LoadBytes("Vypnuto");
    const std::pair<int, int> bytes[] = {
        {r3OptionsA, 0x7E},        {r3OptionsB, v3 ? 0x8A : 0x80}, {r3ValidityPeriod, 0xAD},
        {r3DinInState, 0x81},      {r3DinLH, 0x0F},                {r3DinHL, 0xF0},
        {r3DinNegate, 0x3C},       {r3DoutInState, 0x05},          {r3DoutNegate, 0x0A},
        {r3CntInState, 0x01},      {r3AinInState, 0x55},           {r3AinValueInState, 0xAA},
        {r3AinML, 0x0F},           {r3AinLM, 0xF0},                {r3AinHM, 0x3C},
        {r3AinMH, 0xC3},           {R3Address(variant, TR3Array::Invert), 0x81},
        {R3Address(variant, TR3Array::Pulse), 25},
    };
    for (const auto& [address, value] : bytes) l.Option(address)->LoadValue(static_cast<std::uint8_t>(value));
    if (v3) {
        for (int i = 1; i < kR3Outputs; ++i) {
            l.Option(R3Address(variant, TR3Array::Pulse) + i)->LoadValue(static_cast<std::uint8_t>(10 * i + 5));
        }
    }
}

inline void R3FillV12(const TPointerTableLayout& l, TR3Variant variant) {
    R3FillCommon(l, kR3TextGroupsV12, variant, false);
    l.Text(r3TelNumbers, 0)->LoadBytes(std::string("0C91246020214365") + '\0');  // +420602123456
    l.Text(r3TelNumbers, 1)->LoadBytes(std::string("0C91246030112122") + '\0');  // +420603111222
    l.Text(r3TelNumbers, 6)->LoadBytes(std::string("0B916407281553F8") + '\0');  // +46708251358
    l.Option(r3AcceptCommands)->LoadValue(0x43);
    l.Option(r3SendEvents)->LoadValue(0x41);
}
inline void R3FillV1(const TPointerTableLayout& l) { R3FillV12(l, TR3Variant::Bytes); }
inline void R3FillV2(const TPointerTableLayout& l) { R3FillV12(l, TR3Variant::Words); }
inline void R3FillV3(const TPointerTableLayout& l) { R3FillCommon(l, kR3TextGroupsV3, TR3Variant::Bytes, true); }

// A fixture with its golden configuration (golden_radoz3.h).
inline TModuleFixture R3Fixture(TModuleFixture f, std::string (*goldenXml)(),
                                std::vector<std::uint8_t> (*goldenImage)()) {
    f.GoldenXml = goldenXml;
    f.GoldenImage = goldenImage;
    return f;
}

inline const TModuleFixture& R3FixtureV1() {
    static const TModuleFixture fixture =
        R3Fixture({"Radoz3V1", &kR3ModuleV1, kR3Id, 1, 7, R3EmptyV1(), R3FillV1, "StationName", r3Inits,
                   r3StationName, "EditPhoneNumber0", Radoz3Texts},
                  R3GoldenXmlV1, R3GoldenImageV1);
    return fixture;
}
inline const TModuleFixture& R3FixtureV2() {
    static const TModuleFixture fixture =
        R3Fixture({"Radoz3V2", &kR3ModuleV2, kR3Id, 2, 0, R3EmptyV2(), R3FillV2, "StationName", r3Inits,
                   r3StationName, "EditPhoneNumber0", Radoz3Texts},
                  R3GoldenXmlV2, R3GoldenImageV2);
    return fixture;
}
inline const TModuleFixture& R3FixtureV3() {
    static const TModuleFixture fixture =
        R3Fixture({"Radoz3V3", &kR3ModuleV3, kR3Id, 3, 0, R3EmptyV3(), R3FillV3, "StationName", r3v3Inits,
                   r3StationName, nullptr, Radoz3Texts},
                  R3GoldenXmlV3, R3GoldenImageV3);
    return fixture;
}

}  // namespace qv::test
