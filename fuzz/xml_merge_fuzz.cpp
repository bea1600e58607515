// The XML reader merging a configuration file into the tree the device
// controller has built. Beyond the properties of every load: a merge adds
// and removes no node outside the subtrees flagged to be replaced.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto tree = qv::fuzz::BuildConfiguration();
    std::string before;
    Shape(*tree, before);
    qv::fuzz::CheckLoad(*tree, std::string_view(reinterpret_cast<const char*>(data), size), qv::XmlLoadMode::Merge);
    std::string after;
    Shape(*tree, after);
    QV_FUZZ_CHECK(after == before);
    return 0;
}
