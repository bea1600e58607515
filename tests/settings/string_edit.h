// A binding of a byte string as a control would drive it: the user sets its
// view value; it counts the read-only and editable requests it receives.
#pragma once

#include <string>

#include "settings/byte_strings.h"

namespace qv::test {

class StringEdit : public VSettingVarByteArrayDependant {
public:
    using VSettingVarByteArrayDependant::VSettingVarByteArrayDependant;
    void UserSets(const std::string& bytes) {
        ViewValue = bytes;
        Changed(this);
    }
    const std::string& Shown() const { return ViewValue; }
    bool ShowReadOnly() override {
        ++readOnly;
        return false;
    }
    bool ShowEditable() override {
        ++editable;
        return false;
    }
    int readOnly = 0;
    int editable = 0;
};

}  // namespace qv::test
