// What the three XML targets share: the properties every load must keep.
// - A failed load leaves the tree as it was (it writes the same bytes).
// - Everything a load gives is written so that it reads again, and what that
//   second reading writes is the same text: save, load and save again give
//   the same bytes.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "core/xml_tree.h"
#include "fuzz/fuzz_util.h"

namespace qv::fuzz {

inline std::string SaveXml(const VOrvXmlNode& node) {
    std::ostringstream out;
    node.SaveToStream(out);
    return out.str();
}

inline bool LoadXml(VOrvXmlNode& node, std::string_view text, XmlLoadMode mode) {
    std::istringstream in{std::string(text)};
    std::string error;
    const bool loaded = node.LoadFromStreamEx(in, mode, &error);
    // A failure always says why and where.
    QV_FUZZ_CHECK(loaded || error.find("(line ") != std::string::npos);
    return loaded;
}

// Reads every value the program reads from a tree: names, texts, attributes.
inline void ReadEverything(const VOrvXmlNode& node) {
    (void)node.UpperName();
    (void)node.GetText();
    (void)node.GetAttribute("id");
    (void)node.GetAttributeStr("value");
    for (size_t i = 0; i < node.ChildCount(); ++i) ReadEverything(*node.Child(static_cast<ptrdiff_t>(i)));
}

// Loads `text` into `tree` and checks the properties above.
inline void CheckLoad(VOrvXmlNode& tree, std::string_view text, XmlLoadMode mode) {
    const std::string before = SaveXml(tree);
    if (!LoadXml(tree, text, mode)) {
        QV_FUZZ_CHECK(SaveXml(tree) == before);
        return;
    }
    ReadEverything(tree);
    const std::string saved = SaveXml(tree);
    auto again = CreateXmlNode("");
    QV_FUZZ_CHECK(LoadXml(*again, saved, XmlLoadMode::Replace));
    QV_FUZZ_CHECK(SaveXml(*again) == saved);
}

}  // namespace qv::fuzz
