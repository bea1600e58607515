// The DEDORU terminals as the conformance suite and their own tests know
// them: the empty configurations of the three firmware generations, as the
// devices define them, and a filled configuration every rule keeps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "devices/basic/dedorus_module.h"
#include "devices/basic/dedorus_texts.h"
#include "devices/kit/pointer_layout.h"
#include "settings/byte_strings.h"
#include "settings/channel_groups.h"
#include "settings/values.h"
#include "tests/devices/basic/golden_dedorus.h"
#include "tests/devices/kit/module_fixture.h"

namespace qv::test {

// The head of an empty configuration: the pointer table with its fixed
// bytes and checksum, the reserved bytes, the used length.
inline std::vector<std::uint8_t> DedorusHead(std::vector<std::uint8_t> table, int usedLength) {
    std::vector<std::uint8_t> b = std::move(table);
    b.resize(62, 0);
    b.push_back(static_cast<std::uint8_t>(usedLength >> 8));
    b.push_back(static_cast<std::uint8_t>(usedLength & 0xFF));
    // The options: 64 reserved bytes, 0, 0, the validity period 169, zeros.
    b.resize(130, 0);
    b.push_back(0xA9);
    b.resize(143, 0);
    return b;
}

// Firmware 1: 186 bytes; 32 empty output texts, 3 init strings, 8 numbers.
inline std::vector<std::uint8_t> DedorusEmptyV1() {
    std::vector<std::uint8_t> b = DedorusHead({0x8F, 0x00, 0x97, 0x00, 0x9F, 0x00, 0xA7, 0x00, 0xAF, 0x00, 0xB2, 0x00,
                                               0x40, 0x00, 0x17, 0x05, 0x2A},
                                              186);
    b.resize(186, 0);
    return b;
}

// Firmware 2: 319 bytes; the 133 event bytes at 186.
inline std::vector<std::uint8_t> DedorusEmptyV2() {
    std::vector<std::uint8_t> b = DedorusHead({0x8F, 0x00, 0x97, 0x00, 0x9F, 0x00, 0xA7, 0x00, 0xAF, 0x00, 0xB2, 0x00,
                                               0xBA, 0x00, 0x40, 0x00, 0x17, 0x25, 0x04},
                                              319);
    b.resize(319, 0);
    return b;
}

// Firmware 3: 320 bytes; the access point name adds one.
inline std::vector<std::uint8_t> DedorusEmptyV3() {
    std::vector<std::uint8_t> b = DedorusHead({0x8F, 0x00, 0x97, 0x00, 0x9F, 0x00, 0xA7, 0x00, 0xAF, 0x00, 0xB3, 0x00,
                                               0xBB, 0x00, 0x40, 0x00, 0x17, 0xE6, 0xC7},
                                              320);
    b.resize(320, 0);
    return b;
}

// Outputs, init strings, eight numbers, the options the firmware knows and
// a pattern of phones for every event. The send-events byte stays 0 after
// firmware 1: it has no place in the file.
inline void DedorusFill(const TPointerTableLayout& l) {
    const bool events = l.Spec().Groups.size() > dedSendEventBytes;
    const bool gprs = l.Group(dedInits).size() > dedGprsApn;
    for (int i = 0; i < kDedorusOutputs; ++i) {
        const std::string n = std::to_string(i + 1);
        l.Text(dedDoutNames, i)->LoadBytes("out" + n);
        l.Text(dedDoutStatesL, i)->LoadBytes("off" + n);
        l.Text(dedDoutStatesH, i)->LoadBytes("on" + n);
        l.Text(dedDoutImps, i)->LoadBytes("imp " + n);
        l.Option(dedPulseLength + i)->LoadValue(static_cast<std::uint8_t>(5 * (i + 1)));
    }
    l.Text(dedInits, dedStationName)->LoadBytes("Vyhybka 12");
    l.Text(dedInits, dedPin)->LoadBytes("4321");
    l.Text(dedInits, dedLanguage)->LoadBytes("enu");
    if (gprs) l.Text(dedInits, dedGprsApn)->LoadBytes("internet.t-mobile.cz");
    // +420602123450 .. 7 as semi-octet digit text.
    for (int r = 0; r < kDedorusPhones; ++r) {
        l.Text(dedTelNumbers, r)->LoadBytes("0C912460202143" + std::to_string(50 + r) + '\0');
    }
    l.Option(dedOptions1)->LoadValue(gprs ? 0x85 : 0x84);
    l.Option(dedOptions2)->LoadValue(0x80);
    l.Option(dedValidityPeriod)->LoadValue(0xAD);
    l.Option(dedAcceptCommands)->LoadValue(0x5A);
    l.Option(dedSendEvents)->LoadValue(events ? 0x00 : 0xA5);
    l.Option(dedDoutInState)->LoadValue(0x3C);
    l.Option(dedDoutNegate)->LoadValue(0xC3);
    if (!events) return;
    for (VEepSetting* element : l.GroupElement(dedSendEventBytes)->Children()) {
        auto* event = dynamic_cast<VOneSendEvent*>(element);
        if (!event) continue;
        const int pattern = (event->GetIndex() * 37 + 11) & 0xFF;
        for (int j = 0; j < 8; ++j) {
            static_cast<VSettingBit*>(event->Check(j)->GetOwner())->LoadValue((pattern >> j) & 1);
        }
    }
}

// The shipped sample (data/samples/31-D3-82.xml, firmware 3.0): a station
// on GPRS that tells T1 of its doors and its power.
inline constexpr const char* kDedorusSampleFile = "31-D3-82.xml";
inline void DedorusSample(const TPointerTableLayout& l) {
    l.Text(dedInits, dedStationName)->LoadBytes("Sample DEDORU");
    l.Text(dedInits, dedPin)->LoadBytes("1234");
    l.Text(dedInits, dedLanguage)->LoadBytes("cze");
    l.Text(dedInits, dedGprsApn)->LoadBytes("internet");
    l.Option(dedOptions1)->LoadValue(0x81);  // GPRS, data calls
    l.Option(dedOptions2)->LoadValue(0x80);  // commands begin with the PIN
    l.Text(dedTelNumbers, 0)->LoadBytes(std::string("0C91246000000010") + '\0');  // +420600000001
    l.Option(dedAcceptCommands)->LoadValue(0x01);
    l.Text(dedDoutNames, 0)->LoadBytes("Heating");
    l.Text(dedDoutStatesL, 0)->LoadBytes("off");
    l.Text(dedDoutStatesH, 0)->LoadBytes("on");
    l.Option(dedDoutInState)->LoadValue(0x01);
    for (VEepSetting* element : l.GroupElement(dedSendEventBytes)->Children()) {
        auto* event = dynamic_cast<VOneSendEvent*>(element);
        const int code = event ? event->GetIndex() : -1;
        if (code == 0x20 || code == 0x21 || code == 0x81 || code == 0x82) {
            static_cast<VSettingBit*>(event->Check(0)->GetOwner())->LoadValue(1);
        }
    }
}

inline std::array<std::string, 3> DedorusTextPieces() {
    TBuiltInTexts t = DedorusTexts();
    return {std::move(t.Czech), std::move(t.German), std::move(t.English)};
}

inline TModuleFixture DedorusFixture(const char* name, const TModuleSpec& module, std::uint32_t id, int major,
                                     int minor, std::vector<std::uint8_t> empty, std::string (*goldenXml)(),
                                     std::vector<std::uint8_t> (*goldenImage)()) {
    return WithGolden({name, &module, id, major, minor, std::move(empty), DedorusFill, "StationName", dedInits,
                       dedStationName, "EditPhoneNumber0", DedorusTexts},
                      goldenXml, goldenImage);
}

inline const TModuleFixture& DedorusSimpleV1Fixture() {
    static const TModuleFixture fixture = DedorusFixture("DedorusSimpleV1", kDedorusV1, kDedorusSimple, 1, 7,
                                                         DedorusEmptyV1(), DedorusGoldenXmlV1, DedorusGoldenImageV1);
    return fixture;
}

inline const TModuleFixture& DedorusSimpleV2Fixture() {
    static const TModuleFixture fixture = DedorusFixture("DedorusSimpleV2", kDedorusSimpleV2, kDedorusSimple, 2, 0,
                                                         DedorusEmptyV2(), DedorusGoldenXmlV2, DedorusGoldenImageV2);
    return fixture;
}

inline const TModuleFixture& DedorusSimpleV3Fixture() {
    static const TModuleFixture fixture = DedorusFixture("DedorusSimpleV3", kDedorusSimpleV3, kDedorusSimple, 3, 0,
                                                         DedorusEmptyV3(), DedorusGoldenXmlV3, DedorusGoldenImageV3);
    return fixture;
}

inline const TModuleFixture& DedorusRhvV2Fixture() {
    static const TModuleFixture fixture = DedorusFixture("DedorusRhvV2", kDedorusRhvV2, kDedorusRhv, 2, 0,
                                                         DedorusEmptyV2(), DedorusRhvGoldenXmlV2, DedorusGoldenImageV2);
    return fixture;
}

}  // namespace qv::test
