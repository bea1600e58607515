// Taking a QV6 firmware 1.x configuration file into the configuration tree
// of the later QV6 modules. Firmware 1.x kept eight phone numbers with
// per-phone flags and a fixed message text per event; the later firmware
// keeps one user list and action lists. Each phone becomes a user, the
// phone flags become the user subsets, and each old message becomes an
// action list with one SMS action to the phones that received events.
#pragma once

#include <string>

namespace qv {

class VConfigByteArray_EEPROMid;
class VOrvXmlNode;

// Whether a file's identification names a QV6 (A0-D3-02) of major version 1.
bool IsQv6v1File(const VConfigByteArray_EEPROMid& header);

// Writes what the version-1 tree `old` (root "EEPROMmap") holds into the
// "configuration" subtree under `root`. Converted users that accepted
// commands get `userCode`. A node missing in either tree skips only what
// needed it: an old text reads as empty, an old flag as not set.
void ConvertQv6v1Tree(const VOrvXmlNode& old, VOrvXmlNode& root, const std::string& userCode);

}  // namespace qv
