// The users of a QV6 version 2 or QVA7 configuration in a small layout of
// their own, as a device module places them:
//
//   0  address of the used length (2), low byte first
//   2  used length, low byte first
//   4  a pointer per subset (UsersNotify, UsersCanConfig, then any more)
//      reserved bytes up to `blockAt`
//      the global user block
//
// with the XML nodes "UserList", "UsersNotify", "UsersCanConfig" under
// "configuration". Built by a test rig or by a fake module's builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/text_source.h"
#include "core/xml_tree.h"
#include "devices/qv6/global_user_list.h"
#include "devices/qv6/user_subsets.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "settings/values.h"

namespace qv::test {

struct Qv6TestLayout {
    bool withRights = false;
    // Where the block starts; 0: right after the pointers.
    int blockAt = 0;
    // Subsets beyond the device's two, without XML nodes.
    int extraSubsets = 0;

    VMostGlobalUserList* users = nullptr;
    VQV6UserList* notify = nullptr;
    VQV6UserList* canConfig = nullptr;
    std::vector<VQV6UserList*> subsets;  // all of them, the device's two first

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

        auto* pointers = elements.Make<VEepSettingGroup>("static");
        for (VQV6UserList* subset : subsets) {
            pointers->addSubSetting(subset->GetEep()->GetAddrPointer());
            pointers->addSubSetting(subset->GetEep());
        }
        root->addSubSetting(pointers);
        const int afterPointers = 4 + 2 * static_cast<int>(subsets.size());
        if (blockAt > afterPointers) root->addSubSetting(elements.Make<VESReserved>(blockAt - afterPointers));
        auto* block = elements.Make<VEepSettingGroup>("mostGlobalUserListWrap");
        block->addSubSetting(users->GetEep());
        root->addSubSetting(block);
    }

    int BlockStart() const { return std::max(blockAt, 4 + 2 * static_cast<int>(subsets.size())); }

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
