// The settings-store file (platform/settings_store.h). A file is read as far
// as it can be; what it gives is written so that it reads again without a
// problem and writes the same text.
#include <string>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qv::SettingsTree;
    std::vector<SettingsTree::Problem> problems;
    const SettingsTree tree = SettingsTree::Parse(std::string_view(reinterpret_cast<const char*>(data), size), problems);
    (void)tree.Find("Software\\ORV s.r.o.\\QV Init\\Options\\General", "Language");

    const std::string saved = tree.Serialize();
    std::vector<SettingsTree::Problem> again;
    const SettingsTree reread = SettingsTree::Parse(saved, again);
    QV_FUZZ_CHECK(again.empty());
    QV_FUZZ_CHECK(reread.Serialize() == saved);
    return 0;
}
