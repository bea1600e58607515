// What the three XML targets share: the properties every load must keep.
// - A failed load leaves the tree as it was (it writes the same bytes).
// - Everything a load gives is written so that it reads again, and what that
//   second reading writes is the same text: save, load and save again give
//   the same bytes.
// - The program's own file, once its bindings have edited a tree it loaded
//   (set, removed and added attributes, texts and elements, as they do
//   before a save), loads again to what they set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "core/utf8.h"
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
inline constexpr std::string_view kProgramAttributes[] = {"Enabled", "id", "name", "x-value", "x-content"};

// What the program reads of a tree: each element's name, text and the
// attributes it asks for, in tree order. An attribute counts by its
// characters: the writer quotes an unquoted value that ends a tag with
// content, its bytes taken in the system code page, so that the characters
// stay (a quoted value keeps its bytes, which the second save checks).
inline void Reading(const VOrvXmlNode& node, std::string& out) {
    out += node.UpperName();
    out += '\n';
    out += node.GetText();
    for (const std::string_view name : kProgramAttributes) {
        out += '\n';
        out += node.FindAttribute(name).kind == XmlAttributeLocation::Absent ? std::string("-")
                                                                             : "=" + WideToUtf8(node.GetAttribute(name));
    }
    out += '\n';
    for (size_t i = 0; i < node.ChildCount(); ++i) Reading(*node.Child(static_cast<ptrdiff_t>(i)), out);
    out += "end\n";
}

// The edits a binding makes to its element of a loaded tree before the
// program saves it, with the element's own texts as values.
enum class TBindingEdit {
    Text,        // its text alone, here its name and what it held
    Number,      // its text, its exact value removed where it had one, else set
    Combo,       // another text, the item's text in "x-content", a row's key "name"
    List,        // its children replaced by keyed rows; a leaf emptied, its key removed
    ActionList,  // its "Enabled" written back
};
inline constexpr int kBindingEdits = 5;

inline void EditAsABindingDoes(VOrvXmlNode& node, TBindingEdit edit) {
    const std::string text = node.GetText();
    switch (edit) {
    case TBindingEdit::Text:
        node.SetText(node.Name() + text);
        break;
    case TBindingEdit::Number:
        node.SetText(text);
        if (node.FindAttribute("x-value").kind != XmlAttributeLocation::Absent) node.RemoveAttribute("x-value");
        else node.SetAttributeStr("x-value", std::to_string(text.size()));
        break;
    case TBindingEdit::Combo:
        node.SetText(node.Name());
        node.SetAttributeStr("x-content", text);
        node.SetAttribute("name", u"3");
        break;
    case TBindingEdit::List:
        if (node.HasChildList()) {
            const size_t rows = node.ChildCount() < 3 ? node.ChildCount() : 3;
            node.Clear(false);
            for (size_t r = 0; r < rows; ++r) {
                VOrvXmlNode* row = node.AddChild("item");
                row->SetAttributeStr("id", std::to_string(r));
                row->SetAttributeStr("name", text);
                row->SetText(text);
            }
        } else {
            node.SetText("");
            node.RemoveAttribute("id");
        }
        break;
    case TBindingEdit::ActionList:
        node.SetAttributeStr("Enabled", node.GetAttributeStr("Enabled", "1"));
        break;
    }
}

// Edits every element of a tree in tree order (comments are no elements),
// each as `edit` picks by its place; the rows a list edit adds are edited
// too.
inline void EditTree(VOrvXmlNode& node, const std::function<TBindingEdit(size_t)>& edit, size_t& place) {
    if (!node.IsComment()) EditAsABindingDoes(node, edit(place++));
    for (size_t i = 0; i < node.ChildCount(); ++i) EditTree(*node.Child(static_cast<ptrdiff_t>(i)), edit, place);
}

// The program's own file `saved`, loaded and edited as `edit` picks, saved
// again: it loads to what the edits set, and saves to the same bytes.
inline void CheckEdits(const std::string& saved, const std::function<TBindingEdit(size_t)>& edit) {
    auto tree = CreateXmlNode("");
    QV_FUZZ_CHECK(LoadXml(*tree, saved, XmlLoadMode::Replace));
    size_t place = 0;
    EditTree(*tree, edit, place);
    std::string read;
    Reading(*tree, read);
    const std::string own = SaveXml(*tree);
    auto again = CreateXmlNode("");
    QV_FUZZ_CHECK(LoadXml(*again, own, XmlLoadMode::Replace));
    std::string readAgain;
    Reading(*again, readAgain);
    QV_FUZZ_CHECK(readAgain == read);
    QV_FUZZ_CHECK(SaveXml(*again) == own);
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

    // Each edit on every element, then edits mixed as the input picks them.
    for (int e = 0; e < kBindingEdits; ++e)
        CheckEdits(saved, [e](size_t) { return static_cast<TBindingEdit>(e); });
    const uint32_t seed = static_cast<uint32_t>(std::hash<std::string_view>{}(text));
    CheckEdits(saved, [seed](size_t place) {
        return static_cast<TBindingEdit>((seed >> (place % 10 * 3)) % 8 % kBindingEdits);
    });
}

}  // namespace qv::fuzz
