// A user subset: the users of the global user list chosen for one purpose
// (copies of every STATUS reply, remote configuration), held as a reference
// list of that list. Its layout element writes a 2-byte pointer to the list,
// which lies in the global user block; the subset itself occupies no bytes.
//
// What a device module relies on:
// - the subset is made after the global list, with it
//   (`settings.Make<VQV6UserList>(list, captionKey, defaultCaption)`);
// - the subset's pointer (`GetEep()->GetAddrPointer()`) is followed by the
//   subset's element (`GetEep()`) in one layout group, before the global
//   user block;
// - `RequirePasswords` is set on "UsersCanConfig", whose members need a code
//   to send commands to the device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devices/qv6/global_user_list.h"
#include "settings/layout.h"
#include "settings/setting.h"

namespace qv {

class VOrvXmlNode;
class VQV6UserList;

class VQV6UserList2Eep : public VEepSetting {
public:
    explicit VQV6UserList2Eep(VQV6UserList& subset);
    VESAddrWordLH* GetAddrPointer() const { return pointer_.get(); }
    // Points the pointer at the subset's list as last laid out, then checks
    // the members' codes; never fails and takes no bytes.
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    // Takes the address the pointer has just read: the global user block,
    // parsed later, hands the entries over.
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    void CheckCodes(bool measureOnly);

    VQV6UserList& subset_;
    std::unique_ptr<VESAddrWordLH> pointer_;
};

class VQV6UserList : public VSetting, public IMostUserRefHolder {
public:
    // The caption is `captionKey` of section "EEPROM", `defaultCaption`
    // (Windows-1250) without a language.
    VQV6UserList(VSetting* owner, VMostGlobalUserList* list, std::string captionKey, std::string defaultCaption);
    ~VQV6UserList() override;

    VQV6UserList2Eep* GetEep() const { return Eep.get(); }
    // The subset's node; a file load replaces it.
    void SetXmlNode(VOrvXmlNode* node);
    std::string GetCaption() const;

    // The list, or none once it is freed.
    VMostGlobalUserList* GetGlobalList() const { return List; }
    int GetRefIndex() const { return RefIndex; }
    // The members' user indexes (empty once the list is freed).
    const std::vector<int>& Members() const;

    bool RequirePasswords = false;
    // "UserNoPwd" has been shown and not every member has had a code in a
    // writing pass since.
    bool NoPwdWarned = false;

    void SetRefIndex(int index) override;
    void RefListChanged() override { Changed(nullptr); }
    bool IsAction() const override { return false; }

    bool IsModified() const override;
    bool Commit() override;
    bool Revert() override;
    bool LoadFromXml() override;
    bool SaveToXml() override;

private:
    friend class VQV6UserList2Eep;

    VMostGlobalUserList* List;
    int RefIndex = -1;
    std::unique_ptr<VQV6UserList2Eep> Eep;
    VOrvXmlNode* XmlNode = nullptr;
    std::string CaptionKey;
    std::string DefaultCaption;
};

}  // namespace qv
