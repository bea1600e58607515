// The users of a QV6 version 2 or QVA7 configuration in a small layout of
// their own, as a device module places them:
//
//   0  address of the used length (2), low byte first
//   2  used length, low byte first
//   4  a pointer per subset (UsersNotify, UsersCanConfig, then any more)
//      with action lists: the address of the reference table
//      reserved bytes up to `blockAt`
//      with action lists: the reference table, then 4 zero bytes
//      the global user block
//      with action lists: zero bytes up to `bodiesAt`, the lists' bodies
//      with analogue inputs: their records, the shared area and their
//      strings groups (ain7_layout.h)
//
// with the XML nodes "UserList", "UsersNotify", "UsersCanConfig" and, with
// action lists, "Events" (an "Event" per list, told apart by "id") under
// "configuration". Built by a test rig or by a fake module's builder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_source.h"
#include "core/xml_tree.h"
#include "devices/qv6/action_list.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/user_subsets.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "settings/values.h"
#include "tests/devices/qv6/ain7_layout.h"

namespace qv::test {

// Zero bytes up to a fixed address (nothing when the layout is past it).
class PadTo : public VEepSetting {
public:
    explicit PadTo(int address) : address_(address) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override {
        for (; position < address_; ++position)
            if (!measureOnly) image.setShowingByte(position, 0);
        return true;
    }
    int Measure(VConfigByteArray&, int position, bool&, TByteStatus) override {
        return std::max(0, address_ - position);
    }
    TParseResult Parse(VConfigByteArray&, int& position, int) override {
        position = std::max(position, address_);
        return TParseResult::Parsed;
    }

private:
    int address_;
};

struct Qv6TestLayout {
    bool withRights = false;
    // Where the block starts; 0: right after the pointers.
    int blockAt = 0;
    // Subsets beyond the device's two, without XML nodes.
    int extraSubsets = 0;
    // The ids of the action lists (none: no lists, no table) and where
    // their bodies start (0: right after the table).
    std::vector<std::uint16_t> listIds;
    int bodiesAt = 0;
    // Multi-level analogue inputs after everything else.
    int ainCount = 0;

    VMostGlobalUserList* users = nullptr;
    VQV6UserList* notify = nullptr;
    VQV6UserList* canConfig = nullptr;
    std::vector<VQV6UserList*> subsets;  // all of them, the device's two first
    std::vector<VActionList*> lists;
    VESG8Group* refTable = nullptr;
    Ain7Layout ain;

    void Build(TEepSettingList& elements, VConfigByteArray& image, VSettingTop& settings, VOrvXmlNode& config) {
        subsets.clear();
        VEepSettingGroup* root = image.GetRoot();
        auto* head = elements.Make<VEepSettingGroup>("head");
        auto* lengthAt = settings.Make<VSettingWord>();
        lengthAt->LoadValue(2);
        head->addSubSetting(lengthAt->GetEep());
        head->addSubSetting(elements.Make<VESUsedLength2LH>());
        root->addSubSetting(head);
        image.LengthByPointer = true;

        // The list first: its XML loads before the subsets'.
        users = settings.Make<VMostGlobalUserList>(withRights);
        config.Clear(false);
        users->SetXmlNode(config.AddChild("UserList"));
        notify = settings.Make<VQV6UserList>(users, "HintUsersNotify", BuiltInText(U"Zasílat kopie STATUS"));
        notify->SetXmlNode(config.AddChild("UsersNotify"));
        canConfig = settings.Make<VQV6UserList>(users, "HintUsersCanConfigure", BuiltInText(U"Mohou konfigurovat"));
        canConfig->SetXmlNode(config.AddChild("UsersCanConfig"));
        canConfig->RequirePasswords = true;
        subsets = {notify, canConfig};
        for (int i = 0; i < extraSubsets; ++i) subsets.push_back(settings.Make<VQV6UserList>(users, "", ""));
        lists.clear();
        refTable = nullptr;
        if (!listIds.empty()) {
            VOrvXmlNode* events = config.AddChild("Events");
            events->SetKeyAttribute("id");
            for (std::size_t i = 0; i < listIds.size(); ++i) {
                VActionList* list = settings.Make<VActionList>(listIds[i], users, "ActionListTitle",
                                                               static_cast<int>(i + 1), "Seznam %1");
                VOrvXmlNode* node = events->AddChild("Event");
                node->SetAttributeStr("id", std::to_string(listIds[i]));
                list->SetXmlNode(node);
                lists.push_back(list);
            }
            refTable = elements.Make<VESG8Group>("evtArray", 6, 4);
        }

        auto* pointers = elements.Make<VEepSettingGroup>("static");
        for (VQV6UserList* subset : subsets) {
            pointers->addSubSetting(subset->GetEep()->GetAddrPointer());
            pointers->addSubSetting(subset->GetEep());
        }
        if (refTable) pointers->addSubSetting(refTable->GetStartPointer());
        root->addSubSetting(pointers);
        const int afterPointers = PointersEnd();
        if (blockAt > afterPointers) root->addSubSetting(elements.Make<VESReserved>(blockAt - afterPointers));
        if (refTable) {
            for (VActionList* list : lists) refTable->addSubSetting(list->GetEepRef());
            root->addSubSetting(refTable);
        }
        auto* block = elements.Make<VEepSettingGroup>("mostGlobalUserListWrap");
        block->addSubSetting(users->GetEep());
        root->addSubSetting(block);
        if (refTable) {
            // After the block: an action takes its users from it.
            if (bodiesAt > 0) root->addSubSetting(elements.Make<PadTo>(bodiesAt));
            auto* bodies = elements.Make<VEepSettingGroup>("bodies");
            for (VActionList* list : lists) bodies->addSubSetting(list->GetEepBody());
            root->addSubSetting(bodies);
        }
        if (ainCount > 0) ain.Build(elements, settings, config, root, ainCount);
    }

    int PointersEnd() const { return 4 + 2 * static_cast<int>(subsets.size()) + (listIds.empty() ? 0 : 2); }
    // Without action lists.
    int BlockStart() const { return std::max(blockAt, PointersEnd()); }

    // Appends a user, as the table editor does.
    void AddUser(const std::string& name, const std::string& phone, const std::string& prefix,
                 const std::string& code) {
        TMostGlobalUser user;
        VMostGlobalUserList::InitUserRights(user);
        user.Current.Name = name;
        user.Current.Phone = phone;
        user.Current.Prefix = prefix;
        user.Current.Code = code;
        users->EditUsers().push_back(std::move(user));
        users->Changed(nullptr);
        users->MarkDirty();
    }
    void SetMembers(VQV6UserList* subset, std::vector<int> members) {
        users->EditRefListUsers(subset->GetRefIndex()) = std::move(members);
        users->NotifyRefListOwner(subset->GetRefIndex());
    }
};

}  // namespace qv::test
