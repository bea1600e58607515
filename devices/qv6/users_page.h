// The users page of the QV6 version 2 and QVA7 frames: the user table
// "VSTAllUsers" with its buttons, on QVA7 the rights tree "VSTUserRights",
// and the buttons that open the user-selection window for the two subsets.
// The device module makes these bindings as views of its global user list
// and binds them to its frame's controls by name.
#pragma once

#include <string>

#include "settings/controls.h"

namespace qv {

class VMostGlobalUserList;
class VQV6mgul2VT;
class VQV6UserList;
class VQV6UserList2Form;

// A frame's trees and buttons by name; none for a name the frame lacks.
class IQV6UsersPageControls {
public:
    virtual ~IQV6UsersPageControls() = default;
    // A tree adapter made with the rights pictures (21 to 26).
    virtual TControlPtr<ITreeControl> Tree(const std::string& name) = 0;
    // A button adapter made with the QV6 glyphs.
    virtual TControlPtr<IButtonControl> Button(const std::string& name) = 0;
};

struct TQV6UsersPage {
    VQV6mgul2VT* Table = nullptr;
    VQV6UserList2Form* Notify = nullptr;
    VQV6UserList2Form* CanConfig = nullptr;
};

// Makes the page's bindings; with controls they are bound at once (the
// rights tree, a list with rights only, before the table), without they
// stay unbound (a module without a frame).
TQV6UsersPage MakeQV6UsersPage(VMostGlobalUserList& list, VQV6UserList& notify, VQV6UserList& canConfig,
                               IQV6UsersPageControls* controls);

}  // namespace qv
