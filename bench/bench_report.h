// Times one settings report of a configuration file's tree and prints the
// figure.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/plugged_memory_map.h"
#include "bench_util.h"
#include "core/xml_tree.h"

namespace qv::bench {

// Loads `xml`, generates `report` of it repeatedly and prints the best time
// as `name`; 1 when the file does not load or the report fails.
inline int TimeReport(std::string_view name, ISettingsReport& report, const std::string& xml) {
    auto root = CreateXmlDocument("EEPROMmap");
    std::istringstream in(xml);
    if (!root->LoadFromStream(in)) return 1;
    std::vector<std::string> lines;
    bool ok = true;
    const double ms = BestMs(5, 20, [&] {
        lines.clear();
        ok = report.Generate(*root, lines) && ok;
        DoNotOptimize(lines.size());
    });
    if (!ok) return 1;
    Report(name, ms, "ms");
    return 0;
}

}  // namespace qv::bench
