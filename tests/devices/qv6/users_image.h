// The users' test layout (qv6_test_layout.h) on fake services, without a
// controller and without a test framework (the fuzz target uses it too):
// the settings, the image with its bytes to write, the XML document, a copy
// of the model to compare after a refused parse, and an action's holder.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/xml_tree.h"
#include "settings/config_image.h"
#include "tests/devices/qv6/qv6_test_layout.h"
#include "tests/devices/qv6/test_image.h"
#include "tests/settings/fake_services.h"
#include "tests/settings/xml_round_trip.h"

namespace qv::test {

using Bytes = std::vector<std::uint8_t>;

// What a refused parse must leave as it was.
struct UsersModel {
    struct User {
        TMostUserFields current, committed;
        bool committedOnce;
        bool operator==(const User&) const = default;
    };
    struct List {
        int address;
        const IMostUserRefHolder* owner;
        std::vector<int> users, committed;
        bool operator==(const List&) const = default;
    };
    std::vector<User> users;
    std::vector<List> lists;
    std::vector<int> refIndexes;
    bool operator==(const UsersModel&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const UsersModel& m) {
    out << m.users.size() << " users:";
    for (const auto& u : m.users) out << " [" << u.current.Name << "|" << u.current.Phone << "]";
    out << "; lists:";
    for (const auto& l : m.lists) {
        out << " @" << l.address << (l.owner ? "" : "(free)") << "{";
        for (const int e : l.users) out << e << ",";
        out << "}";
    }
    return out;
}

// The holder of an SMS or DTMF action's list: it commits and reverts its
// list itself and reports a change of it as its owner's.
class TestAction : public VSetting, public IMostUserRefHolder {
public:
    TestAction(VSetting* owner, VMostGlobalUserList* list) : VSetting(owner), list_(list), index_(list->AddRefList(this)) {}
    ~TestAction() override { Release(); }
    void Release() {
        if (list_ && index_ >= 0) list_->ReleaseRefList(index_, this);
        list_ = nullptr;
    }
    int Index() const { return index_; }
    std::vector<int>& Users() { return list_->EditRefListUsers(index_); }
    // As the action's editor sets them.
    void SetUsers(std::vector<int> users) {
        Users() = std::move(users);
        Changed(nullptr);
    }

    void SetRefIndex(int index) override {
        index_ = index;
        if (index < 0) list_ = nullptr;
    }
    void RefListChanged() override {
        ++changes;
        Changed(nullptr);
    }
    bool IsAction() const override { return true; }
    bool IsModified() const override { return list_ && list_->IsRefListModified(index_); }
    bool Commit() override { return list_ && list_->CommitRefList(index_); }
    bool Revert() override { return list_ && list_->RevertRefList(index_); }

    int changes = 0;

private:
    VMostGlobalUserList* list_;
    int index_;
};

struct UsersImage : Qv6TestImage {
    explicit UsersImage(bool withRights, int blockAt = 0, int extraSubsets = 0)
        : UsersImage(Shape(withRights, blockAt, extraSubsets)) {}
    // The layout `shape` describes (its options; what Build makes is made
    // here).
    explicit UsersImage(Qv6TestLayout shape) : layout(std::move(shape)) {
        layout.Build(elements, image, settings, *document->GetNode("configuration", true));
        settings.RequestCommit();
    }
    static Qv6TestLayout Shape(bool withRights, int blockAt = 0, int extraSubsets = 0) {
        Qv6TestLayout shape;
        shape.withRights = withRights;
        shape.blockAt = blockAt;
        shape.extraSubsets = extraSubsets;
        return shape;
    }

    VMostGlobalUserList& Users() { return *layout.users; }

    int Pointer(const VQV6UserList* subset) const { return subset->GetEep()->GetAddrPointer()->GetAddress(); }

    UsersModel Model() const {
        UsersModel m;
        const VMostGlobalUserList& list = *layout.users;
        for (const TMostGlobalUser& u : list.Users()) {
            m.users.push_back({u.Current, u.Committed, u.CommittedOnce});
        }
        for (int i = 0; i < list.RefListCount(); ++i) {
            const TMostUserRefList& r = list.RefList(i);
            m.lists.push_back({r.Address, r.Owner, r.Users, r.Committed});
        }
        for (const VQV6UserList* subset : layout.subsets) m.refIndexes.push_back(subset->GetRefIndex());
        return m;
    }

    Qv6TestLayout layout;
};

}  // namespace qv::test
