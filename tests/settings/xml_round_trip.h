// Saving a settings root into its XML document and loading it back, as a
// configuration file does: shared by the test graphs.
#pragma once

#include <sstream>
#include <string>

#include "core/xml_tree.h"
#include "settings/setting.h"

namespace qv::test {

inline std::string SaveSettingsXml(VSettingTop& top, VOrvXmlNode& document) {
    top.DoOperation(OpSaveToXml);
    std::ostringstream out;
    document.SaveToStream(out);
    return out.str();
}

// Merges the file into the document and loads every setting from it.
inline bool LoadSettingsXml(VSettingTop& top, VOrvXmlNode& document, const std::string& file) {
    std::istringstream in(file);
    if (!document.LoadFromStreamEx(in, XmlLoadMode::Merge)) return false;
    const bool loaded = top.DoOperation(OpLoadFromXml);
    top.RequestCommit();
    return loaded;
}

}  // namespace qv::test
