// The XML reader merging a configuration file into the tree the device
// controller has built. Beyond the properties of every load: a merge adds
// and removes no node outside the subtrees flagged to be replaced, and gives
// no child of a keyed list another key.
#include <string>

#include "fuzz/xml_fuzz.h"
#include "fuzz/xml_tree_shapes.h"

namespace {

// The names of the nodes a merge must keep, in tree order.
void Shape(const qv::VOrvXmlNode& node, std::string& out) {
    out += node.UpperName();
    if (node.ReplaceOnLoad()) {
        out += "(replaced)";
        return;
    }
    out += '(';
    for (size_t i = 0; i < node.ChildCount(); ++i) Shape(*node.Child(static_cast<ptrdiff_t>(i)), out);
    out += ')';
}

// The key of every child of a keyed list outside replaced subtrees, as the
// tree reads it.
void Keys(const qv::VOrvXmlNode& node, std::string& out) {
    if (node.ReplaceOnLoad()) return;
    const std::string& key = node.KeyAttribute();
    for (size_t i = 0; i < node.ChildCount(); ++i) {
        const qv::VOrvXmlNode& child = *node.Child(static_cast<ptrdiff_t>(i));
        if (!key.empty()) {
            const qv::XmlAttributeLocation loc = child.FindAttribute(key);
            out += loc.kind == qv::XmlAttributeLocation::Absent ? std::string("-")
                                                                : child.TagText().substr(loc.valueStart, loc.end - loc.valueStart);
            out += '\n';
        }
        Keys(child, out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto tree = qv::fuzz::BuildConfiguration();
    std::string before, keysBefore;
    Shape(*tree, before);
    Keys(*tree, keysBefore);
    qv::fuzz::CheckLoad(*tree, std::string_view(reinterpret_cast<const char*>(data), size), qv::XmlLoadMode::Merge);
    std::string after, keysAfter;
    Shape(*tree, after);
    Keys(*tree, keysAfter);
    QV_FUZZ_CHECK(after == before);
    QV_FUZZ_CHECK(keysAfter == keysBefore);
    return 0;
}
