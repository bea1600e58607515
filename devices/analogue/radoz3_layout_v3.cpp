/*
 * Describes the 3.x configuration memory of the 19-D3-82 as a pointer-table spec: the kinds of the
 * "eeInits" items, the groups in pointer order, and the head values of kR3LayoutV3. The option
 * bytes are taken from kR3LayoutV1, so 3.x reads and writes them at the same addresses as 1.x. The
 * layout mark is 130, the same as 1.x. The module tells 3.x apart by comparing the layout's
 * address with kR3LayoutV3.
 */
#include "devices/analogue/radoz3_layout_v3.h"

#include "devices/analogue/radoz3_layout.h"

namespace qv {
namespace {

using G = TTextGroup;
using K = TTextKind;

// Station name, PIN, service centre, the fixed 0 and the four messages.
constexpr TTextKind kR3V3Inits[] = {K::Hask, K::Hask, K::Hask, K::Zero, K::Hask, K::Hask, K::Hask, K::Hask};

// The order must match TR3V3Group, because the module indexes groups by those values. A slot's
// number is how many pointers it takes: 0 for the three user-list places, 1 each for the user
// records and "caEvents", and 4 for the user tables. The 18 text groups, "eeInits" and the
// options' pointer make 20 more, for 26 in all. The options' pointer is placed after the
// message-user slot by OptionsAfter.
constexpr TTextGroup kR3V3Groups[] = {
    {"eeDinNames", G::Texts, kR3Inputs, {}, nullptr, K::Hask},
    {"eeDinStatesH", G::Texts, kR3Inputs, {}, nullptr, K::Hask},
    {"eeDinStatesL", G::Texts, kR3Inputs, {}, nullptr, K::Hask},
    {"eeDinMsgsLH", G::Texts, kR3Inputs, {}, nullptr, K::Hask},
    {"eeDinMsgsHL", G::Texts, kR3Inputs, {}, nullptr, K::Hask},
    {"DinUserLists", G::Slots, 0},
    {"eeDoutNames", G::Texts, kR3Outputs, {}, nullptr, K::Hask},
    {"eeDoutStatesH", G::Texts, kR3Outputs, {}, nullptr, K::Hask},
    {"eeDoutStatesL", G::Texts, kR3Outputs, {}, nullptr, K::Hask},
    {"eeDoutImps", G::Texts, kR3Outputs, {}, nullptr, K::Hask},
    {"eeAinNames", G::Texts, kR3AnaInputs, {}, nullptr, K::Hask},
    {"eeAinStatesL", G::Texts, kR3AnaInputs, {}, nullptr, K::Hask},
    {"eeAinStatesM", G::Texts, kR3AnaInputs, {}, nullptr, K::Hask},
    {"eeAinStatesH", G::Texts, kR3AnaInputs, {}, nullptr, K::Hask},
    {"eeAinMsgsML", G::Texts, kR3AnaInputs, {}, nullptr, K::Hask},
    {"eeAinMsgsLM", G::Texts, kR3AnaInputs, {}, nullptr, K::Hask},
    {"eeAinMsgsHM", G::Texts, kR3AnaInputs, {}, nullptr, K::Hask},
    {"eeAinMsgsMH", G::Texts, kR3AnaInputs, {}, nullptr, K::Hask},
    {"AinUserLists", G::Slots, 0},
    {"eeCntNames", G::Texts, kR3Counters, {}, nullptr, K::Hask},
    {"GlobalUsers", G::Slots, 1},
    {"caEvents", G::Slots, 1},
    {"eeInits", G::Texts, 0, kR3V3Inits},
    {"MsgUserLists", G::Slots, 0},
    {"UserTables", G::Slots, 4},
};

}  // namespace

// The options are those of 1.x: the same bytes at the same addresses.
const TPointerTableSpec kR3LayoutV3 = {.Device = "19-D3-82",
                                       .HeadLength = kR3HeadLength,
                                       .ReservedBytes = 7,
                                       .OptionsLength = kR3LayoutV1.OptionsLength,
                                       .Options = kR3LayoutV1.Options,
                                       .Groups = kR3V3Groups,
                                       .TableEnd = {kR3MarkBytes, kR3Fixed},
                                       .OptionsAfter = r3v3MsgUsers};

}  // namespace qv
