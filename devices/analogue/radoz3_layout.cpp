/*
 * Builds at compile time the three pointer-table layouts of the 19-D3-82 memory: bytes with
 * kR3Outputs outputs, words with the same outputs, and bytes with kR3OutputsQva37 outputs.
 * R3Options lists the option bytes at addresses taken from R3Address for the variant. R3Groups
 * gives the 21 text groups, with the output groups sized by the output count, and R3OptionsLength
 * gives the span of the option area. Each layout joins these with the head length, reserved counts
 * and table-end mark.
 */
#include "devices/analogue/radoz3_layout.h"

#include <array>
#include <cstddef>

namespace qv {
namespace {

using O = TOptionByte;
using G = TTextGroup;

// The 19 bit bytes from address 131 on.
constexpr const char* kR3BitBytes[] = {
    "AcceptCommands", "SendEvents", "DinInState1", "DinInState2", "DinLH1",     "DinLH2",    "DinHL1",
    "DinHL2",         "DinNegate1", "DinNegate2",  "DoutInState", "DoutNegate", "CntInState", "AinInState",
    "AinValueInState", "AinML",     "AinLM",       "AinHM",       "AinMH"};
// Row a names the array R3Address returns for TR3Array value a, so these rows follow the first
// four values of that enum.
constexpr const char* kR3Levels[4][kR3AnaInputs] = {
    {"Level1_1", "Level1_2", "Level1_3", "Level1_4", "Level1_5", "Level1_6", "Level1_7", "Level1_8"},
    {"Level2_1", "Level2_2", "Level2_3", "Level2_4", "Level2_5", "Level2_6", "Level2_7", "Level2_8"},
    {"Hyst1_1", "Hyst1_2", "Hyst1_3", "Hyst1_4", "Hyst1_5", "Hyst1_6", "Hyst1_7", "Hyst1_8"},
    {"Hyst2_1", "Hyst2_2", "Hyst2_3", "Hyst2_4", "Hyst2_5", "Hyst2_6", "Hyst2_7", "Hyst2_8"}};
constexpr const char* kR3Pulses[kR3OutputsQva37] = {"Pulse1", "Pulse2", "Pulse3", "Pulse4",
                                                    "Pulse5", "Pulse6", "Pulse7", "Pulse8"};

// The option bytes: everything but the pulse lengths and the reserved
// tail, then those two.
constexpr std::size_t kR3FixedOptions = 1 + 3 + 19 + 32 + 1;

// N must equal the number of entries written, kR3FixedOptions + outputs + 1. kR3FixedOptions
// counts the reserved head, options A and B with the validity period, the 19 bit bytes, four rows
// of eight level names and the invert byte.
template <std::size_t N>
constexpr std::array<TOptionByte, N> R3Options(TR3Variant v, int outputs) {
    std::array<TOptionByte, N> o{};
    std::size_t n = 0;
    // The fourth field gives 64 reserved bytes from address 64 here, and 32 + 28 = 60 for the
    // tail, the same 60 that R3OptionsLength adds after the pulses.
    o[n++] = {"Reserved64", 64, O::Reserved, 64};
    o[n++] = {"OptionsA", r3OptionsA, O::Bits};
    o[n++] = {"OptionsB", r3OptionsB, O::Bits};
    o[n++] = {"ValidityPeriod", r3ValidityPeriod, O::Byte, 1, {}, kR3DefaultValidityPeriod};
    for (int i = 0; i < 19; ++i) o[n++] = {kR3BitBytes[i], r3AcceptCommands + i, O::Bits};
    const bool words = v == TR3Variant::Words;
    for (int a = 0; a < 4; ++a) {
        for (int i = 0; i < kR3AnaInputs; ++i) {
            // Words take two bytes each. In the 2.x layout, input 3 of the second level array sits
            // at R3Address(Words, 1) + 4; in the byte layouts it sits at + 2.
            o[n++] = {kR3Levels[a][i], R3Address(v, static_cast<TR3Array>(a)) + (words ? 2 * i : i),
                      words ? O::Word : O::Byte};
        }
    }
    o[n++] = {"AinInvert", R3Address(v, TR3Array::Invert), O::Bits};
    const int pulse = R3Address(v, TR3Array::Pulse);
    // Pulse lengths take one byte per output, and the tail starts right after the last one.
    for (int i = 0; i < outputs; ++i) o[n++] = {kR3Pulses[i], pulse + i, O::Byte};
    o[n++] = {"ReservedTail", pulse + outputs, O::Reserved, 32 + 28};
    return o;
}

// From the end of the head to the first group.
constexpr int R3OptionsLength(TR3Variant v, int outputs) {
    // The area ends with the 60-byte tail after the pulses, so the eight-output layout's area is
    // kR3OutputsQva37 - kR3Outputs bytes longer.
    return R3Address(v, TR3Array::Pulse) + outputs + 60 - kR3HeadLength;
}

constexpr auto kR3OptionsV1 = R3Options<kR3FixedOptions + kR3Outputs + 1>(TR3Variant::Bytes, kR3Outputs);
constexpr auto kR3OptionsV2 = R3Options<kR3FixedOptions + kR3Outputs + 1>(TR3Variant::Words, kR3Outputs);
constexpr auto kR3OptionsV1Out8 =
    R3Options<kR3FixedOptions + kR3OutputsQva37 + 1>(TR3Variant::Bytes, kR3OutputsQva37);

// Station name, PIN, service centre, the fixed 0, the four messages and the
// PC's clock when the layout is written.
constexpr TTextKind kR3Inits[] = {TTextKind::Text, TTextKind::Text, TTextKind::Text,
                                  TTextKind::Zero, TTextKind::Text, TTextKind::Text,
                                  TTextKind::Text, TTextKind::Text, TTextKind::ClockText};

template <int Outputs>
constexpr std::array<TTextGroup, 21> R3Groups() {
    // eeInits has no count of its own; its nine entries come from kR3Inits.
    return {{{"eeDinNames", G::Texts, kR3Inputs},      {"eeDinStatesH", G::Texts, kR3Inputs},
             {"eeDinStatesL", G::Texts, kR3Inputs},    {"eeDinStatesX", G::Texts, kR3Inputs},
             {"eeDinMsgsLH", G::Texts, kR3Inputs},     {"eeDinMsgsHL", G::Texts, kR3Inputs},
             {"eeDoutNames", G::Texts, Outputs},       {"eeDoutStatesH", G::Texts, Outputs},
             {"eeDoutStatesL", G::Texts, Outputs},     {"eeDoutImps", G::Texts, Outputs},
             {"eeAinNames", G::Texts, kR3AnaInputs},   {"eeAinStatesL", G::Texts, kR3AnaInputs},
             {"eeAinStatesM", G::Texts, kR3AnaInputs}, {"eeAinStatesH", G::Texts, kR3AnaInputs},
             {"eeAinMsgsML", G::Texts, kR3AnaInputs},  {"eeAinMsgsLM", G::Texts, kR3AnaInputs},
             {"eeAinMsgsHM", G::Texts, kR3AnaInputs},  {"eeAinMsgsMH", G::Texts, kR3AnaInputs},
             {"eeCntNames", G::Texts, kR3Counters},    {"eeInits", G::Texts, 0, kR3Inits},
             {"eeTelNumbers", G::PhonesOpen, kR3Phones}}};
}

constexpr auto kR3Groups4 = R3Groups<kR3Outputs>();
constexpr auto kR3Groups8 = R3Groups<kR3OutputsQva37>();

}  // namespace

constexpr TPointerTableSpec kR3LayoutV1 = {.Device = "19-D3-82",
                                           .HeadLength = kR3HeadLength,
                                           .ReservedBytes = 13,
                                           .OptionsLength = R3OptionsLength(TR3Variant::Bytes, kR3Outputs),
                                           .Options = kR3OptionsV1,
                                           .Groups = kR3Groups4,
                                           .TableEnd = {kR3MarkBytes, kR3Fixed},
                                           .TableReserved = 2};
// Differs from 1.x only in the word options and the word table-end mark.
constexpr TPointerTableSpec kR3LayoutV2 = {.Device = "19-D3-82",
                                           .HeadLength = kR3HeadLength,
                                           .ReservedBytes = 13,
                                           .OptionsLength = R3OptionsLength(TR3Variant::Words, kR3Outputs),
                                           .Options = kR3OptionsV2,
                                           .Groups = kR3Groups4,
                                           .TableEnd = {kR3MarkWords, kR3Fixed},
                                           .TableReserved = 2};
// Differs from 1.x only in the output count, which changes the options, groups and length.
constexpr TPointerTableSpec kR3LayoutV1Out8 = {
    .Device = "19-D3-82",
    .HeadLength = kR3HeadLength,
    .ReservedBytes = 13,
    .OptionsLength = R3OptionsLength(TR3Variant::Bytes, kR3OutputsQva37),
    .Options = kR3OptionsV1Out8,
    .Groups = kR3Groups8,
    .TableEnd = {kR3MarkBytes, kR3Fixed},
    .TableReserved = 2};

}  // namespace qv
