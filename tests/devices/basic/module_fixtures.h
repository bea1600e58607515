// The communicator modules as the conformance suite and their own tests
// know them: the empty configurations their devices define and a filled
// configuration every rule of the module keeps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/basic/qv2_module.h"
#include "devices/basic/qv4_module.h"
#include "devices/basic/qv4x_layout.h"
#include "devices/basic/qv4x_module.h"
#include "devices/basic/qv4x_texts.h"
#include "devices/kit/pointer_layout.h"
#include "settings/byte_strings.h"
#include "settings/phone_lists.h"
#include "settings/values.h"
#include "tests/devices/basic/golden_communicators.h"
#include "tests/devices/kit/module_fixture.h"

namespace qv::test {

// A new 01-DA-0x configuration: 13 pointers, 3F F5, the checksum, the used
// length 141, the validity period 169, 96 empty texts.
inline std::vector<std::uint8_t> Qv2EmptyConfiguration() {
    std::vector<std::uint8_t> b = {0x2D, 0x00, 0x35, 0x00, 0x3D, 0x00, 0x45, 0x00, 0x4D, 0x00, 0x55,
                                   0x00, 0x5D, 0x00, 0x65, 0x00, 0x6D, 0x00, 0x75, 0x00, 0x7D, 0x00,
                                   0x85, 0x00, 0x20, 0x00, 0x3F, 0xF5, 0x81, 0x00, 0x00, 0x8D};
    std::vector<std::uint8_t> options(13, 0);
    options[34 - 32] = 0xA9;
    b.insert(b.end(), options.begin(), options.end());
    b.insert(b.end(), 96, 0);
    return b;
}

// A new 03-D3-02 configuration: 12 pointers, 1A 27, the checksum, the used
// length 141, 31 option bytes with the validity period 169, the empty texts
// and the two closing FF.
inline std::vector<std::uint8_t> Qv4EmptyConfiguration() {
    std::vector<std::uint8_t> b = {0x3F, 0x00, 0x47, 0x00, 0x4F, 0x00, 0x57, 0x00, 0x5F, 0x00, 0x67,
                                   0x00, 0x6F, 0x00, 0x6F, 0x00, 0x77, 0x00, 0x7F, 0x00, 0x83, 0x00,
                                   0x20, 0x00, 0x1A, 0x27, 0xAB, 0x00, 0x00, 0x00, 0x00, 0x8D};
    std::vector<std::uint8_t> options(31, 0);
    options[33 - 32] = 0xA9;
    b.insert(b.end(), options.begin(), options.end());
    b.insert(b.end(), 141 - 2 - b.size(), 0);
    b.push_back(0xFF);
    b.push_back(0xFF);
    return b;
}

// Texts of each row group ("t" group "x" channel: no reserved word, none
// begins another; spaces where the rules keep them), two phone numbers,
// every option byte.
inline void Qv2Fill(const TPointerTableLayout& l) {
    for (int g = qv2DinNames; g <= qv2OutImp; ++g) {
        const std::string space = g == qv2MessInLH || g == qv2MessInHL ? " " : "";
        for (int r = 0; r < kQV2Rows; ++r) {
            l.Text(g, r)->LoadBytes("t" + std::to_string(g) + space + "x" + std::to_string(r));
        }
    }
    // +420602123456 and +46708251358 in the inverted semi-octet form.
    const auto inverted = [](std::vector<std::uint8_t> open) {
        std::string out;
        for (std::uint8_t b : open) out.push_back(static_cast<char>(~b));
        return out + '\0';
    };
    l.Text(qv2TelNumbers, 0)->LoadBytes(inverted({0x0C, 0x91, 0x24, 0x60, 0x20, 0x21, 0x43, 0x65}));
    l.Text(qv2TelNumbers, 5)->LoadBytes(inverted({0x0B, 0x91, 0x64, 0x07, 0x28, 0x15, 0x53, 0xF8}));
    l.Text(qv2Prefixes, 5)->LoadBytes("Zp\xECtn\xE1");
    const char* inits[qv2InitCount] = {"Sklad 7", "1234", "+420602909909", "kdo", "vypadek", "napajeni",
                                       "vypinam", "zapinam"};
    for (int i = 0; i < qv2InitCount; ++i) l.Text(qv2Inits, i)->LoadBytes(inits[i]);
    const std::uint8_t options[13] = {0xA1, 0x1F, 170, 0x21, 0x20, 0x5A, 0x0F, 0xF0, 0x81, 0x3C, 0xC3, 25, 5};
    for (int i = 0; i < 13; ++i) l.Option(qv2FlagsA + i)->LoadValue(options[i]);
}

inline void Qv4Fill(const TPointerTableLayout& l) {
    l.Text(qv4Inits, qv4StationName)->LoadBytes("Kotelna");
    l.Text(qv4Inits, qv4Pin)->LoadBytes("4321");
    l.Text(qv4Inits, qv4Sca)->LoadBytes("+420602909909");
    l.Text(qv4Inits, qv4TextNotAuthorized)->LoadBytes("Zp\xECtn\xE1");
    for (int g = qv4DinNames; g <= qv4MessInHL; ++g) {
        if (g == qv4OutImp) continue;
        for (int r = 0; r < kQV4Rows; ++r) l.Text(g, r)->LoadBytes("t" + std::to_string(g) + "x" + std::to_string(r));
    }
    // +420602123450 .. 7 as semi-octet digit text.
    for (int r = 0; r < kQV4Rows; ++r) {
        l.Text(qv4TelNumbers, r)->LoadBytes("0C912460202143" + std::to_string(50 + r) + '\0');
    }
    l.Option(qv4FlagsA)->LoadValue(0xE1);
    l.Option(qv4ValidityPeriod)->LoadValue(0xAD);
    const std::uint8_t rows[] = {0x81, 0x42, 0x24, 0x18, 0x0F, 0xF0, 0x3C, 0xC3};
    size_t i = 0;
    for (TQV4Option o : {qv4AcceptCommands, qv4SendEvents, qv4DinInState, qv4DoutInState, qv4DinLH, qv4DinHL,
                         qv4DoutNegate, qv4DinNegate}) {
        l.Option(o)->LoadValue(rows[i++]);
    }
}

// A new 07/08-D3-02 configuration on the machine of the module rig (its
// clock 2024-03-15 12:45:50 UTC, its zone +60 minutes with the Central
// European rules): 29 pointers, 31 17, the checksum, 3 reserved bytes; the
// options with the device clock (13:46:00 on Friday 15.03.24, ten seconds
// ahead) and the zone's rules; 67 empty texts and lists.
inline std::vector<std::uint8_t> Qv4xEmptyConfiguration() {
    std::vector<std::uint8_t> b = {0x8B, 0x00, 0xA3, 0x00};
    for (int list = 0; list < kQV4XInputs; ++list) b.insert(b.end(), {static_cast<std::uint8_t>(0xAB + list), 0x00});
    b.insert(b.end(), {0xC3, 0x00, 0xC7, 0x00, 0x40, 0x00, 0x31, 0x17, 0x5D, 0x00, 0x00, 0x00});
    const std::vector<std::uint8_t> options = {
        0x02, 0xA9, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x46, 0x13, 0x05, 0x15, 0x03, 0x24,                                // clock
        0x00, 0x00, 0x00, 0x00,                                                  // display, windows
        0x00, 0x00, 0x00, 0x01, 0x00, 0x30, 0x00, 0x01, 0x00, 0x01,              // bypass 1
        0x00, 0x00, 0x00, 0x01, 0x00, 0x30, 0x00, 0x01, 0x00, 0x01,              // bypass 2
        0x00,                                                                    // credit
        0x00, 0x00, 0x00, 0x01, 0x00, 0x30, 0x00, 0x01,                          // quiet mode
        0x00, 0x00, 0x02, 0x05, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x05, 0x00,  // zone: daylight and
        0x10, 0x00, 0x3C, 0x00, 0x78, 0x00};                                     // standard, offsets
    b.insert(b.end(), options.begin(), options.end());
    b.insert(b.end(), 67, 0);
    return b;
}

// A number in the inverted semi-octet form with its terminating 0.
inline std::string InvertedNumber(std::string_view number) {
    std::string digits(number.substr(number.starts_with("+") ? 1 : 0));
    std::string out = {static_cast<char>(~digits.size()), static_cast<char>(~(number.starts_with("+") ? 0x91 : 0x81))};
    if (digits.size() % 2) digits += 'F';
    for (size_t i = 0; i < digits.size(); i += 2) {
        const auto nibble = [](char c) { return c == 'F' ? 0xF : c - '0'; };
        out += static_cast<char>(~(nibble(digits[i + 1]) << 4 | nibble(digits[i])));
    }
    return out + '\0';
}

// Every text and list of the first `inputs` inputs, every option byte,
// windows over the week end and not; the bits the program never sets stay
// 0, since the file does not carry them.
inline void Qv4xFillInputs(const TPointerTableLayout& l, int inputs) {
    for (int i = 0; i < inputs; ++i) l.Text(qv4xMessInLH, i)->LoadBytes("vstup " + std::to_string(i + 1));
    for (int j = 0; j < kQV4XOutputs; ++j) l.Text(qv4xOutImp, j)->LoadBytes("imp" + std::to_string(j + 1));
    l.PhoneList(qv4xPhoneLists, 0)->SetNumber(0, "+420602123456");
    l.PhoneList(qv4xPhoneLists, 5)->SetNumber(0, "603111222");
    l.PhoneList(qv4xPhoneLists, 5)->SetNumber(1, "+46708251358");
    if (inputs > 23) l.PhoneList(qv4xPhoneLists, 23)->SetNumber(0, "+420777000111");
    const char* temperatures[] = {"Zp\xECtn\xE1 L", "Zp\xECtn\xE1 M", "Teplo H", "Chladno"};
    for (int t = 0; t < qv4xTransitionCount; ++t) l.Text(qv4xTemperTexts, t)->LoadBytes(temperatures[t]);
    l.Text(qv4xInits, qv4xPin)->LoadBytes("1234");
    l.Text(qv4xInits, qv4xSca)->LoadBytes("+420602909909");
    l.Text(qv4xInits, qv4xFaxPrefix)->LoadBytes("FAX od BX");
    l.Text(qv4xInits, qv4xFaxGateway)->LoadBytes(InvertedNumber("+420603111222"));
    l.Text(qv4xInits, qv4xDeviceCode)->LoadBytes("kod77");
    l.Text(qv4xInits, qv4xCreditQuestion)->LoadBytes("*104#");
    l.Text(qv4xInits, qv4xCreditDestination)->LoadBytes(InvertedNumber("+420604000999"));
    const std::pair<int, int> bytes[] = {
        {qv4xGeneral, 0x06},   {qv4xValidityPeriod, 0xAD}, {qv4xSmsLH, 0x81},         {qv4xFaxLH, 0x18},
        {qv4xNegateOut, 0x3C}, {qv4xPulseLength, 5},       {qv4xSendAttempts, 7},     {qv4xTempLow, 0xF6},
        {qv4xTempHigh, 30},    {qv4xTempSms, 0x8F},        {qv4xTempFax, 0x0A},       {qv4xDisplay, 0xC3},
        {qv4xWindows, 0x15 | 0x02}, {qv4xBypass1Source, 4}, {qv4xBypass1Dest, 9},   {qv4xBypass2Source, 0},
        {qv4xBypass2Dest, 23}, {qv4xCreditTest, 5},
    };
    for (const auto& [address, value] : bytes) l.Option(address)->LoadValue(static_cast<std::uint8_t>(value));
    if (inputs > 8) {
        const std::pair<int, int> later[] = {{qv4xSmsLH + 1, 0x42}, {qv4xSmsLH + 2, 0x24}, {qv4xFaxLH + 1, 0x0F},
                                             {qv4xFaxLH + 2, 0xF0}, {qv4xDisplay + 1, 0x3C}, {qv4xDisplay + 2, 0x5A}};
        for (const auto& [address, value] : later) l.Option(address)->LoadValue(static_cast<std::uint8_t>(value));
    }
    // Sunday 22:00 to Monday 06:00 crosses the week end; the others do not.
    l.Bytes(qv4xBypass1Start)->LoadBytes(std::string("\x00\x00\x22\x07", 4));
    l.Bytes(qv4xBypass1Stop)->LoadBytes(std::string("\x00\x00\x06\x01", 4));
    l.Bytes(qv4xBypass2Start)->LoadBytes(std::string("\x15\x45\x08\x02", 4));
    l.Bytes(qv4xBypass2Stop)->LoadBytes(std::string("\x00\x00\x17\x05", 4));
    l.Bytes(qv4xQuietStart)->LoadBytes(std::string("\x00\x30\x22\x01", 4));
    l.Bytes(qv4xQuietStop)->LoadBytes(std::string("\x00\x15\x23\x01", 4));
}
inline void Qv4xFill(const TPointerTableLayout& l) { Qv4xFillInputs(l, kQV4XInputs); }
// The 8-input variant's file carries inputs 1 to 8 only.
inline void Qv4xVariantFill(const TPointerTableLayout& l) { Qv4xFillInputs(l, kQV4XVariantInputs); }

inline const TModuleFixture& Qv2Fixture() {
    static const TModuleFixture fixture =
        WithGolden({"QV2", &kModule01DA0x, 0x01DA02, 2, 0, Qv2EmptyConfiguration(), Qv2Fill, "StationName", qv2Inits,
                    qv2StationName, "EditPhoneNumber0"},
                   Qv2GoldenXml, Qv2GoldenImage);
    return fixture;
}

inline const TModuleFixture& Qv4Fixture() {
    static const TModuleFixture fixture =
        WithGolden({"QV4", &kModule03D302, 0x03D302, 1, 5, Qv4EmptyConfiguration(), Qv4Fill, "StationName", qv4Inits,
                    qv4StationName, "EditPhoneNumber0"},
                   Qv4GoldenXml, Qv4GoldenImage);
    return fixture;
}

inline const TModuleFixture& Qv4xFixture() {
    static const TModuleFixture fixture =
        WithGolden({"QV4X", &kModule08D302, kQV4XId, 7, 0, Qv4xEmptyConfiguration(), Qv4xFill, "FaxPrefix", qv4xInits,
                    qv4xFaxPrefix, nullptr, QV4XTexts},
                   Qv4xGoldenXml, Qv4xGoldenImage);
    return fixture;
}

// The 8-input variant: the same memory, a frame and a file of inputs 1 to 8.
inline const TModuleFixture& Qv4xVariantFixture() {
    static const TModuleFixture fixture =
        WithGolden({"QV4XVariant", &kModule08D302, kQV4XVariantId, 7, 0, Qv4xEmptyConfiguration(), Qv4xVariantFill,
                    "FaxPrefix", qv4xInits, qv4xFaxPrefix, nullptr, QV4XTexts},
                   Qv4xVariantGoldenXml, Qv4xVariantGoldenImage);
    return fixture;
}

}  // namespace qv::test
