// Loading and saving XML trees: a configuration-sized one (about 2,000
// nodes) and a large one (100,000 siblings of one name). Loading merges into
// a tree built beforehand, as the program loads a configuration. The cost per
// node must not grow with the size of the tree: xml_scale_ratio is the time
// per node of the large load over that of the small one.
#include <algorithm>
#include <sstream>
#include <string>

#include <time.h>

#include "bench_util.h"
#include "core/xml_tree.h"

namespace {

using qv::VOrvXmlNode;

// CPU time of this thread: the machine may be shared, and time spent
// descheduled says nothing about the code.
double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// `groups` groups of `perGroup` values each, every value with a key, a
// name and a text; without `values` only the names and keys.
std::unique_ptr<VOrvXmlNode> MakeTree(int groups, int perGroup, bool values) {
    auto doc = qv::CreateXmlDocument("EEPROMmap");
    doc->SetKeyAttribute("id");
    for (int g = 0; g < groups; ++g) {
        VOrvXmlNode* group = doc->AddChild("group id=\"" + std::to_string(g) + "\"");
        group->SetKeyAttribute("id");
        for (int v = 0; v < perGroup; ++v) {
            VOrvXmlNode* value = group->AddChild("item id=\"" + std::to_string(v) + "\"");
            if (values) {
                value->SetAttributeStr("name", "Input " + std::to_string(v) + " <alarm>");
                value->SetText("Text of \"" + std::to_string(v * 7) + "\" & more");
            }
        }
    }
    return doc;
}

struct Timing {
    double loadMs, saveMs;
};

Timing Measure(int groups, int perGroup, int rounds) {
    auto doc = MakeTree(groups, perGroup, true);
    std::string text;
    double save = 1e300;
    for (int r = 0; r < rounds; ++r) {
        std::ostringstream out;
        const double t0 = CpuMs();
        doc->SaveToStream(out);
        save = std::min(save, CpuMs() - t0);
        text = out.str();
    }
    auto target = MakeTree(groups, perGroup, false);
    double load = 1e300;
    for (int r = 0; r < rounds; ++r) {
        std::istringstream in(text);
        const double t0 = CpuMs();
        const bool ok = target->LoadFromStreamEx(in, qv::XmlLoadMode::Merge);
        load = std::min(load, CpuMs() - t0);
        qv::bench::DoNotOptimize(ok);
        if (!ok) std::abort();
    }
    return {load, save};
}

}  // namespace

int main() {
    const int smallNodes = 40 * 50;
    const int largeNodes = 100000;
    const Timing small = Measure(40, 50, 200);
    const Timing large = Measure(1, largeNodes, 15);
    qv::bench::Report("xml_load_2k", small.loadMs, "ms");
    qv::bench::Report("xml_save_2k", small.saveMs, "ms");
    qv::bench::Report("xml_load_100k", large.loadMs, "ms");
    qv::bench::Report("xml_scale_ratio", (large.loadMs / largeNodes) / (small.loadMs / smallNodes), "x");
    return 0;
}
