/*
 * Helpers shared by the communicator modules, plus TPointerTable, which lays out the head of a
 * configuration. Its constructor appends the head to root; each Group call then appends a group to
 * root and that group's address pointer to the table, and Close finishes the table after the last
 * Group.
 */
#include "devices/basic/module_parts.h"

#include "settings/layout.h"

namespace qv {

// With supported 2.3: firmware 2.3 or 2.9 scores kScoreSupported, 3.0 gives NewerScore, and 2.2 or
// 1.9 give OlderScore.
int SingleVersionScore(TVersionNumber supported, int major, int minor) {
    if (major == supported.Major && minor >= supported.Minor) return kScoreSupported;
    if (major > supported.Major) return NewerScore(supported);
    return OlderScore(supported);
}

std::string StationConfigName(std::string_view stationName) {
    std::string name;
    for (char c : stationName) {
        if (c != '.' && c != '<' && c != '>' && c != '"' && c != '\'') name += c;
    }
    return name;
}

std::vector<std::string> CommunicatorReservedWords() {
    return {"STATE", "STAV", "BACK", "ZPET", "NOBACK", "NEZPET", "RESET", "SHUTDOWN", "NAME", "JMENO"};
}

TPointerTable::TPointerTable(TEepSettingList& elements, VEepSettingGroup& root, int reservedBytes)
    : elements_(elements), root_(root) {
    pointers_ = elements.Make<VESGZeltCRC>("pointers");
    root.addSubSetting(pointers_);
    root.addSubSetting(elements.Make<VESReserved>(reservedBytes));
    root.addSubSetting(elements.Make<VESUsedLength2>());
    options_ = elements.Make<VESGZeltGroup>("eeOptions");
    root.addSubSetting(options_);
}

VESGZeltGroup& TPointerTable::Group(const char* name) {
    auto* group = elements_.Make<VESGZeltGroup>(name);
    pointers_->addSubSetting(group->GetAddrPointer());
    root_.addSubSetting(group);
    return *group;
}

// options_ is made in the constructor, but its pointer joins the table only here, after the
// pointer of every group made so far.
void TPointerTable::Close(std::uint8_t first, std::uint8_t second) {
    pointers_->addSubSetting(options_->GetAddrPointer());
    pointers_->addSubSetting(elements_.Make<VESFixedByte>(first));
    pointers_->addSubSetting(elements_.Make<VESFixedByte>(second));
}

}  // namespace qv
