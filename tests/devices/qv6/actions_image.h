// The action lists in the users' test layout (qv6_test_layout.h), without a
// test framework (the fuzz target and the benchmark use it too): actions
// made as the window makes them, and a copy of the lists to compare after a
// refused parse.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "devices/qv6/actions.h"
#include "tests/devices/qv6/users_image.h"

namespace qv::test {

// The layout with action lists of these ids.
inline Qv6TestLayout ActionsShape(std::vector<std::uint16_t> ids, int blockAt = 0, int bodiesAt = 0) {
    Qv6TestLayout shape;
    shape.listIds = std::move(ids);
    shape.blockAt = blockAt;
    shape.bodiesAt = bodiesAt;
    return shape;
}

// An action appended as the window's Add does, with its text and users.
inline VActionWithUsers* AddAction(VActionList* list, TActionKind kind, const std::string& text,
                                   std::vector<int> users = {}) {
    auto* action = static_cast<VActionWithUsers*>(list->AddAction(kind));
    if (!action) return nullptr;
    action->SetText(text);
    list->GetUserList()->EditRefListUsers(action->GetRefIndex()) = std::move(users);
    list->Changed(list);
    return action;
}

// What a refused parse must leave as it was: per list its flags, its
// sequences (the very objects) and each action's kind, texts and users.
struct ActionsModel {
    struct Action {
        const VAction* object;
        int kind;
        std::string text, committed;
        std::vector<int> users;
        bool committedOnce;
        bool operator==(const Action&) const = default;
    };
    struct List {
        int flags, committedFlags;
        std::vector<const VAction*> current, committed;
        std::vector<Action> actions;
        int owned;
        bool operator==(const List&) const = default;
    };
    std::vector<List> lists;
    bool operator==(const ActionsModel&) const = default;

    static Action Of(const VAction* action) {
        const auto* a = dynamic_cast<const VActionWithUsers*>(action);
        if (!a) return {action, action ? action->Kind() : -1, {}, {}, {}, false};
        return {a, a->Kind(), a->Text(), a->CommittedText(), a->Users(), a->CommittedOnce()};
    }
    static ActionsModel Of(const std::vector<VActionList*>& lists) {
        ActionsModel m;
        for (const VActionList* list : lists) {
            List l{list->GetFlags(), list->GetCommittedFlags(), {}, {}, {}, list->OwnedCount()};
            for (const VAction* a : list->Current()) {
                l.current.push_back(a);
                if (a) l.actions.push_back(Of(a));
            }
            for (const VAction* a : list->Committed()) {
                l.committed.push_back(a);
                if (a) l.actions.push_back(Of(a));
            }
            m.lists.push_back(std::move(l));
        }
        return m;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ActionsModel& m) {
    for (const auto& l : m.lists) {
        out << "[flags " << l.flags << "/" << l.committedFlags << ", " << l.owned << " owned:";
        for (const auto& a : l.actions) out << " " << a.kind << "'" << a.text << "'/'" << a.committed << "'";
        out << "]";
    }
    return out;
}

}  // namespace qv::test
