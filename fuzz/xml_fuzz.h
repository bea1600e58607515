// What the three XML targets share: the properties every load must keep.
// - A failed load leaves the tree as it was (it writes the same bytes).
// - Everything a load gives is written so that it reads again, and what that
//   second reading writes is the same text: save, load and save again give
//   the same bytes.
// - The program's own file, once it has set what it sets in a tree it
//   loaded (an action list's "Enabled" on every element), loads again to
//   what the program read before it saved.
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

// The attributes the program reads and sets.
inline constexpr std::string_view kProgramAttributes[] = {"Enabled", "id", "name", "x-value"};

// What the program reads of a tree: each element's name, text and the
// attributes it asks for, in tree order.
inline void Reading(const VOrvXmlNode& node, std::string& out) {
    out += node.UpperName();
    out += '\n';
    out += node.GetText();
    for (const std::string_view name : kProgramAttributes) {
        out += '\n';
        out += node.FindAttribute(name).kind == XmlAttributeLocation::Absent ? std::string("-")
                                                                             : "=" + node.GetAttributeStr(name);
    }
    out += '\n';
    for (size_t i = 0; i < node.ChildCount(); ++i) Reading(*node.Child(static_cast<ptrdiff_t>(i)), out);
    out += "end\n";
}

// What a module does with the elements of a file it loaded before it saves
// it again: reads each one's "Enabled" and writes it back, as an action list
// does (comments are no elements).
inline void SetAsTheProgramDoes(VOrvXmlNode& node) {
    if (!node.TagText().starts_with("!--")) node.SetAttributeStr("Enabled", node.GetAttributeStr("Enabled", "1"));
    for (size_t i = 0; i < node.ChildCount(); ++i) SetAsTheProgramDoes(*node.Child(static_cast<ptrdiff_t>(i)));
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

    SetAsTheProgramDoes(*again);
    std::string read;
    Reading(*again, read);
    const std::string own = SaveXml(*again);
    auto third = CreateXmlNode("");
    QV_FUZZ_CHECK(LoadXml(*third, own, XmlLoadMode::Replace));
    std::string readAgain;
    Reading(*third, readAgain);
    QV_FUZZ_CHECK(readAgain == read);
    QV_FUZZ_CHECK(SaveXml(*third) == own);
}

}  // namespace qv::fuzz
