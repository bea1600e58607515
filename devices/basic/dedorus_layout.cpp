/*
 * Describes the memory image of the 31-D3-82 device in three generations as pointer-table
 * specifications. All three share a 64-byte head, 79 option bytes and one option-byte list. They
 * differ in reserved bytes, text groups and the table end. DedorusGeneration turns a firmware
 * major number into a generation and DedorusLayout turns that into its specification, so callers
 * chain the two.
 */
#include "devices/basic/dedorus_layout.h"

namespace qv {
namespace {

using O = TOptionByte;
using G = TTextGroup;

// Option bytes shared by every generation, each with a name, a position and a kind. The eight
// pulse lengths take consecutive positions from dedPulseLength, and ValidityPeriod is the only
// entry that carries a default value.
constexpr TOptionByte kDedOptions[] = {
    {"Reserved64", 64, O::Reserved, 64},
    {"Options1", dedOptions1, O::Bits},
    {"Options2", dedOptions2, O::Bits},
    {"ValidityPeriod", dedValidityPeriod, O::Byte, 1, {}, kDedorusDefaultValidityPeriod},
    {"AcceptCommands", dedAcceptCommands, O::Bits},
    {"SendEvents", dedSendEvents, O::Bits},
    {"DoutInState", dedDoutInState, O::Bits},
    {"DoutNegate", dedDoutNegate, O::Bits},
    {"PulseLength1", dedPulseLength, O::Byte},
    {"PulseLength2", dedPulseLength + 1, O::Byte},
    {"PulseLength3", dedPulseLength + 2, O::Byte},
    {"PulseLength4", dedPulseLength + 3, O::Byte},
    {"PulseLength5", dedPulseLength + 4, O::Byte},
    {"PulseLength6", dedPulseLength + 5, O::Byte},
    {"PulseLength7", dedPulseLength + 6, O::Byte},
    {"PulseLength8", dedPulseLength + 7, O::Byte},
};

// The station name, PIN and device language; generation 3 adds the access point.
constexpr int kDedInitsV1 = 3;
// Used only by kDedGroupsV3; generations 1 and 2 keep three init texts.
constexpr int kDedInitsV3 = 4;

// Generation 1 lists the output names, high states, low states and impulse texts, each sized
// kDedorusOutputs, then the init texts and the phone numbers.
constexpr TTextGroup kDedGroupsV1[] = {
    {"eeDoutNames", G::Texts, kDedorusOutputs},  {"eeDoutStatesH", G::Texts, kDedorusOutputs},
    {"eeDoutStatesL", G::Texts, kDedorusOutputs}, {"eeDoutImps", G::Texts, kDedorusOutputs},
    {"eeInits", G::Texts, kDedInitsV1},             {"eeTelNumbers", G::PhonesOpen, kDedorusPhones},
};
// Generation 2 keeps the same groups and adds an eeSendEvents group with a count of zero.
constexpr TTextGroup kDedGroupsV2[] = {
    {"eeDoutNames", G::Texts, kDedorusOutputs},  {"eeDoutStatesH", G::Texts, kDedorusOutputs},
    {"eeDoutStatesL", G::Texts, kDedorusOutputs}, {"eeDoutImps", G::Texts, kDedorusOutputs},
    {"eeInits", G::Texts, kDedInitsV1},             {"eeTelNumbers", G::PhonesOpen, kDedorusPhones},
    {"eeSendEvents", G::Texts, 0},
};
// Generation 3 matches generation 2 except for the fourth init text.
constexpr TTextGroup kDedGroupsV3[] = {
    {"eeDoutNames", G::Texts, kDedorusOutputs},  {"eeDoutStatesH", G::Texts, kDedorusOutputs},
    {"eeDoutStatesL", G::Texts, kDedorusOutputs}, {"eeDoutImps", G::Texts, kDedorusOutputs},
    {"eeInits", G::Texts, kDedInitsV3},             {"eeTelNumbers", G::PhonesOpen, kDedorusPhones},
    {"eeSendEvents", G::Texts, 0},
};

// The fixed byte 17 and the mark that ties an image to its generation.
constexpr std::uint8_t kDedTableMark = 0x17;

}  // namespace

// The three specifications differ in reserved bytes (45 in generation 1, 43 in the later two) and
// in the second value of the table end; the mark byte is the same in all three.
constexpr TPointerTableSpec kDedorusLayoutV1 = {.Device = "31-D3-82 1.x",
                                                .HeadLength = 64,
                                                .ReservedBytes = 45,
                                                .OptionsLength = 79,
                                                .Options = kDedOptions,
                                                .Groups = kDedGroupsV1,
                                                .TableEnd = {kDedTableMark, 5}};
constexpr TPointerTableSpec kDedorusLayoutV2 = {.Device = "31-D3-82 2.x",
                                                .HeadLength = 64,
                                                .ReservedBytes = 43,
                                                .OptionsLength = 79,
                                                .Options = kDedOptions,
                                                .Groups = kDedGroupsV2,
                                                .TableEnd = {kDedTableMark, 37}};
constexpr TPointerTableSpec kDedorusLayoutV3 = {.Device = "31-D3-82 3.x",
                                                .HeadLength = 64,
                                                .ReservedBytes = 43,
                                                .OptionsLength = 79,
                                                .Options = kDedOptions,
                                                .Groups = kDedGroupsV3,
                                                .TableEnd = {kDedTableMark, 230}};

// Majors up to 1, including zero and negatives, give generation 1; major 2 gives 2, and any later
// major gives 3. Major 4, for example, falls to 3.
int DedorusGeneration(int major) { return major <= 1 ? 1 : major == 2 ? 2 : 3; }

// Any generation other than 1 or 2, including 0 or an out-of-range number, gets the generation-3
// specification. The returned reference points at a namespace-scope constant, so it stays valid
// for the whole run.
const TPointerTableSpec& DedorusLayout(int generation) {
    switch (generation) {
        case 1:
            return kDedorusLayoutV1;
        case 2:
            return kDedorusLayoutV2;
        default:
            return kDedorusLayoutV3;
    }
}

}  // namespace qv
