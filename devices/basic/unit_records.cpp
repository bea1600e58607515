/*
 * Provides the check binding of a row bit, and an input record that binds a whole row of the
 * frame. The constructor hands the row's texts, checks and user lists to VOneDigInput. BindRow
 * later finds the row's controls through the row spec and binds them in one step.
 */
#include "devices/basic/unit_records.h"

#include <utility>

#include "core/xml_tree.h"
#include "settings/choice_bindings.h"

namespace qv {

VSettingBit2Check* UnitRowCheck(const TPointerTableLayout& l, const TRowSpec& rows, int field, int channel,
                                VOrvXmlNode& node) {
    const TRowField& f = rows.Field(field);
    // Channels are packed eight to a byte, so channel 10 uses byte Source + 1, bit 2, and its hint
    // number is 10 + HintBase.
    auto* check = l.Bit(f.Source + channel / 8, channel % 8)
                      ->MakeDependant<VSettingBit2Check>(nullptr, f.HintKey, f.HintDefault, channel + rows.HintBase);
    check->SetXmlNode(node.AddChild(f.Element));
    return check;
}

TUnitInputRecord::TUnitInputRecord(IMessageSink& messages, int index, const std::vector<std::string>* words,
                                   const std::array<VSettingVarByteArray*, 6>& texts,
                                   std::array<VSettingBit2Check*, 8> checks, VUserList* usersLH, VUserList* usersHL,
                                   const TRowSpec& rows)
    : VOneDigInput(messages, index, words, nullptr, nullptr, texts[0], texts[1], texts[2], texts[3], texts[4],
                   texts[5], nullptr, checks, {0, 0, 0}, {}, "din" + std::to_string(index), usersLH, usersHL, nullptr,
                   nullptr, nullptr, nullptr),
      rows_(rows) {}

bool TUnitInputRecord::BindRow(IControlSource* controls, int row) {
    TRowControlFinder find(controls, rows_, row);
    TRow r;
    r.Name = find.Text(uInName);
    r.StateL = find.Text(uInStateL);
    r.StateH = find.Text(uInStateH);
    r.TextLH = find.Text(uInMsgLH);
    r.TextHL = find.Text(uInMsgHL);
    r.Checks[0] = find.Check(uInCheckLH);
    r.Checks[1] = find.Check(uInCheckHL);
    r.Checks[2] = find.Check(uInNegate);
    r.Checks[3] = find.Check(uInInState);
    r.UsersLH = find.Button(uInUsersLH);
    r.UsersHL = find.Button(uInUsersHL);
    // All the row's controls are gathered before they are handed over together; the result is what
    // the finder reports after every lookup.
    BindControls(std::move(r));
    return find.Found();
}

}  // namespace qv
