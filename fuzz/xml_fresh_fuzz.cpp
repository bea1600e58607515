// The XML reader loading a file into a new node, as the converters of old
// configuration files do.
#include "fuzz/xml_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto tree = qv::CreateXmlNode("");
    qv::fuzz::CheckLoad(*tree, std::string_view(reinterpret_cast<const char*>(data), size),
                        qv::XmlLoadMode::Replace);
    return 0;
}
