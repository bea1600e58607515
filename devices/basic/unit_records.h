// What the device modules of the units with analogue inputs (the 30-D3-82
// terminal unit and the 19-D3-82 family) share of their channel records:
// an input that binds a whole row of the frame, and the check bindings of
// the rows' bits.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "devices/kit/named_bindings.h"
#include "devices/kit/pointer_layout.h"
#include "devices/kit/row_spec.h"
#include "settings/channel_groups.h"

namespace qv {

class VOrvXmlNode;
class VUserList;

// The fields of an input row, in the order of a row's controls; the users'
// buttons of the two transitions only where the rows have them.
enum TUnitInputField : int {
    uInName,
    uInStateL,
    uInStateH,
    uInCheckLH,
    uInMsgLH,
    uInCheckHL,
    uInMsgHL,
    uInNegate,
    uInInState,
    uInUsersLH,
    uInUsersHL,
};

// The check of bit field `field` of `rows` for `channel` (channels past 7
// in the bytes after the field's), with the field's hint, its element
// added to `node`.
VSettingBit2Check* UnitRowCheck(const TPointerTableLayout& l, const TRowSpec& rows, int field, int channel,
                                VOrvXmlNode& node);

// An input as a whole row of `rows`: name, state texts (an X state has no
// control), the two transitions with their messages, negate, in-state and,
// where the rows have them, the buttons of the transitions' users. Made
// with the layout elements, so it lives until the module is unplugged.
class TUnitInputRecord final : public VOneDigInput, public IRowRecord {
public:
    // Texts: name, L, H, X (or none), L->H, H->L; checks: L->H, H->L,
    // negate, in-state; the users of the transitions, or none.
    TUnitInputRecord(IMessageSink& messages, int index, const std::vector<std::string>* words,
                     const std::array<VSettingVarByteArray*, 6>& texts, std::array<VSettingBit2Check*, 8> checks,
                     VUserList* usersLH, VUserList* usersHL, const TRowSpec& rows);

    bool BindRow(IControlSource* controls, int row) override;

private:
    const TRowSpec& rows_;
};

}  // namespace qv
