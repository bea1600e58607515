// What the communicator modules of this library share: the match score of a
// device with one supported version, the report name made from the station
// name, the reserved words of input and output names, and the head of a
// configuration whose groups are found through a pointer table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/plugged_memory_map.h"

namespace qv {

class TEepSettingList;
class VEepSettingGroup;
class VESGZeltCRC;
class VESGZeltGroup;

// The score of firmware major.minor on a device whose one supported version
// is `supported`: supported from that version on within its major number,
// newer from the next major number on, older below.
int SingleVersionScore(TVersionNumber supported, int major, int minor);

// The station name with every ".", "<", ">", '"' and "'" removed.
std::string StationConfigName(std::string_view stationName);

// The words input and output names must not contain.
std::vector<std::string> CommunicatorReservedWords();

// The head of a configuration: the pointer table "pointers" (its checksum
// follows it), `reservedBytes` reserved bytes, the used length and the group
// "eeOptions"; then the groups, each one's pointer next in the table in the
// order the groups are made. Close adds the pointer of "eeOptions" and the
// two bytes that end the table.
class TPointerTable {
public:
    TPointerTable(TEepSettingList& elements, VEepSettingGroup& root, int reservedBytes);

    VESGZeltGroup& Options() const { return *options_; }
    // A group laid out after everything so far.
    VESGZeltGroup& Group(const char* name);
    void Close(std::uint8_t first, std::uint8_t second);

private:
    TEepSettingList& elements_;
    VEepSettingGroup& root_;
    VESGZeltCRC* pointers_;
    VESGZeltGroup* options_;
};

}  // namespace qv
