// The 30-D3-82 terminal unit as the conformance suite and its own tests know
// it: the empty configuration its device defines and a filled one every rule
// of the module keeps, with analogue levels on steps the range's texts show.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/basic/analogue_ranges.h"
#include "devices/basic/dedoru_layout.h"
#include "devices/basic/dedoru_module.h"
#include "devices/basic/dedoru_texts.h"
#include "devices/basic/qv4x_texts.h"
#include "devices/kit/pointer_layout.h"
#include "settings/byte_strings.h"
#include "settings/values.h"
#include "tests/devices/basic/golden_d30.h"
#include "tests/devices/basic/module_fixtures.h"
#include "tests/devices/kit/module_fixture.h"

namespace qv::test {

// A new 30-D3-82 configuration as the device defines it, 524 bytes: what
// is not listed is 0 (the reserved bytes, every bit, level, hysteresis and
// impulse length, and the 279 empty texts and numbers from 245 on, one 0
// byte each).
inline std::vector<std::uint8_t> D30EmptyConfiguration() {
    std::vector<std::uint8_t> b(524, 0x00);
    const std::pair<std::size_t, std::vector<std::uint8_t>> runs[] = {
        // 0: pointers, low byte first: input names 245, states H 277,
        // states L 309, messages L->H 341, messages H->L 373
        {0, {0xF5, 0x00, 0x15, 0x01, 0x35, 0x01, 0x55, 0x01, 0x75, 0x01}},
        // 10: output names 405, states H 413, states L 421, impulses 429
        {10, {0x95, 0x01, 0x9D, 0x01, 0xA5, 0x01, 0xAD, 0x01}},
        // 18: analogue names 437, states L 446, M 455, H 464, messages M->L
        // 473, L->M 482, H->M 491, M->H 500
        {18, {0xB5, 0x01, 0xBE, 0x01, 0xC7, 0x01, 0xD0, 0x01, 0xD9, 0x01, 0xE2, 0x01, 0xEB, 0x01, 0xF4, 0x01}},
        // 34: inits 509, numbers 516; 38: options 64
        {34, {0xFD, 0x01, 0x04, 0x02, 0x40, 0x00}},
        // 40, 41: the fixed bytes; 42: the checksum of 0 .. 41
        {40, {0x42, 0xA5, 0x6D}},
        // 43 .. 61: reserved; 62: the used length 524, high byte first
        {62, {0x02, 0x0C}},
        // 64 .. 127: reserved; 128, 129: options; 130: validity period 3 days
        {130, {0xA9}},
        // 131 .. 162: bits; 163 .. 234: the levels and hystereses of the
        // nine analogue inputs, not yet set; 235 .. 244: bits and impulses
    };
    for (const auto& [at, bytes] : runs) std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
}

// The raw word of a level (`hysteresis` false) or hysteresis shown as
// `shown` under `range`, as the word edits compute it.
inline std::uint16_t D30Raw(const TAnalogueRange& range, bool hysteresis, std::int64_t shown) {
    const std::int64_t r0 = hysteresis ? 0 : range.RawMin, r1 = hysteresis ? range.RawMax - range.RawMin : range.RawMax;
    const std::int64_t lo = hysteresis ? 0 : range.Low, hi = hysteresis ? range.High - range.Low : range.High;
    return static_cast<std::uint16_t>(((r1 - r0) * (shown - lo) + (hi - lo) / 2) / (hi - lo) + r0);
}

// The levels of analogue input `i` on shown steps of the built-in range:
// level 1 at 30 % of the range, level 2 at 70 %, hystereses of 5 %.
inline void D30FillLevels(const TPointerTableLayout& l, int i, const TAnalogueRange& range) {
    const std::int64_t span = range.High - range.Low;
    l.Word(d30AinLevel1 + 2 * i)->LoadValue(D30Raw(range, false, range.Low + span * 3 / 10));
    l.Word(d30AinLevel2 + 2 * i)->LoadValue(D30Raw(range, false, range.Low + span * 7 / 10));
    l.Word(d30AinHyst1 + 2 * i)->LoadValue(D30Raw(range, true, span / 20));
    l.Word(d30AinHyst2 + 2 * i)->LoadValue(D30Raw(range, true, span / 20));
}

// Every text and number, every option byte; the bits without a setting
// (options 1 and 2 beyond their flags, bits 1-7 of the analogue pairs'
// second bytes) stay 0, since the file does not carry them.
inline void D30Fill(const TPointerTableLayout& l) {
    // Short texts: the memory holds 2048 bytes.
    for (int i = 0; i < kD30Inputs; ++i) {
        const std::string n = std::to_string(i + 1);
        l.Text(d30DinNames, i)->LoadBytes("in " + n);
        l.Text(d30DinStatesL, i)->LoadBytes("lo" + n);
        l.Text(d30DinStatesH, i)->LoadBytes("hi" + n);
        l.Text(d30DinMsgsLH, i)->LoadBytes("up" + n);
        l.Text(d30DinMsgsHL, i)->LoadBytes("dn" + n);
    }
    for (int i = 0; i < kD30Outputs; ++i) {
        const std::string n = std::to_string(i + 1);
        l.Text(d30DoutNames, i)->LoadBytes("out" + n);
        l.Text(d30DoutStatesL, i)->LoadBytes("off" + n);
        l.Text(d30DoutStatesH, i)->LoadBytes("on" + n);
        l.Text(d30DoutImps, i)->LoadBytes("imp" + n);
    }
    const int texts[] = {d30AinNames,  d30AinStatesL, d30AinStatesM, d30AinStatesH,
                         d30AinMsgsML, d30AinMsgsLM,  d30AinMsgsHM,  d30AinMsgsMH};
    const char* words[] = {"ai ", "L", "M", "H", "ML", "LM", "HM", "MH"};
    const TAnalogueRangeFile defaults(kRanges30D382, std::nullopt);
    for (int i = 0; i < kD30AnaInputs; ++i) {
        for (int t = 0; t < 8; ++t) l.Text(texts[t], i)->LoadBytes(words[t] + std::to_string(i + 1));
        D30FillLevels(l, i, defaults.Range(i));
    }
    l.Text(d30Inits, d30StationName)->LoadBytes("Stanice 30");
    l.Text(d30Inits, d30Pin)->LoadBytes("4321");
    l.Text(d30Inits, d30Sca)->LoadBytes("+420602909909");
    l.Text(d30Inits, d30MsgPowerUp)->LoadBytes("Napajeni obnoveno");
    l.Text(d30Inits, d30MsgPowerDown)->LoadBytes("Vypadek napajeni");
    l.Text(d30Inits, d30MsgSwitchOn)->LoadBytes("Zapnuto");
    l.Text(d30Inits, d30MsgSwitchOff)->LoadBytes("Vypnuto");
    l.Text(d30TelNumbers, 0)->LoadBytes(InvertedNumber("+420602123456"));
    l.Text(d30TelNumbers, 1)->LoadBytes(InvertedNumber("+420603111222"));
    l.Text(d30TelNumbers, 6)->LoadBytes(InvertedNumber("+46708251358"));
    const std::pair<int, int> bytes[] = {
        {d30Options1, 0xBC},      {d30Options2, 0x80},        {d30ValidityPeriod, 0xAD},
        {d30AcceptCommands, 0x43}, {d30SendEvents, 0x41},      {d30DinInState, 0x81},
        {d30DinInState + 3, 0x7E}, {d30DinLH, 0x0F},           {d30DinLH + 2, 0xF0},
        {d30DinHL + 1, 0x3C},      {d30DinInvert + 3, 0xC3},   {d30DoutInState, 0x1F},
        {d30DoutNegate, 0xA5},     {d30AinInState, 0x55},      {d30AinInState + 1, 0x01},
        {d30AinValueInState, 0xAA}, {d30AinML, 0x0F},          {d30AinLM + 1, 0x01},
        {d30AinHM, 0xF0},          {d30AinMH, 0x3C},           {d30AinMH + 1, 0x01},
        {d30AinInvert, 0x81},      {d30AinInvert + 1, 0x01},   {d30ImpulseLength, 5},
        {d30ImpulseLength + 4, 25}, {d30ImpulseLength + 7, 255},
    };
    for (const auto& [address, value] : bytes) l.Option(address)->LoadValue(static_cast<std::uint8_t>(value));
}

// The unit's own texts and, as its library registers them, the alarm
// communicators' texts, which hold the section of the unit's report.
inline TBuiltInTexts D30Texts() {
    TBuiltInTexts texts = DedoruTexts();
    const TBuiltInTexts report = QV4XTexts();
    texts.Czech += "\n" + report.Czech;
    texts.German += "\n" + report.German;
    texts.English += "\n" + report.English;
    return texts;
}

inline const TModuleFixture& D30Fixture() {
    static const TModuleFixture fixture = [] {
        TModuleFixture f{"D30",          &kModule30D382,  kD30Id,         1, 0, D30EmptyConfiguration(),
                         D30Fill,        "StationName",   d30Inits,       d30StationName,
                         "EditPhoneNumber0", D30Texts};
        return WithGolden(f, D30GoldenXml, D30GoldenImage);
    }();
    return fixture;
}

}  // namespace qv::test
