// The XML reader replacing a tree the program holds with a file.
#include "fuzz/xml_fuzz.h"
#include "fuzz/xml_tree_shapes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto tree = qv::fuzz::BuildConfiguration();
    qv::fuzz::CheckLoad(*tree, std::string_view(reinterpret_cast<const char*>(data), size),
                        qv::XmlLoadMode::Replace);
    return 0;
}
