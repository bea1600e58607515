// Text lookups in a realistic language (about a thousand keys across the
// sections of the windows, the settings and the reports, some reached through
// a device suffix, a pattern key or a reference) and full language switches.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/language.h"
#include "core/language_data.h"
#include "tests/test_util.h"

namespace {

struct Request {
    std::string section;
    std::string key;
};

// A language text with `sections` sections of `keys` keys each.
std::string MakeLanguage(int id, const char* name, int sections, int keys) {
    std::string text = "[General]\r\nLanguageId=" + std::to_string(id) + "\r\nLanguageName=\"" + name + "\"\r\n";
    for (int s = 0; s < sections; ++s) {
        text += "[Form" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < keys; ++k) {
            text += "Label" + std::to_string(k) + "=\"" + name + " text " + std::to_string(s) + "." +
                    std::to_string(k) + "\"\r\n";
        }
        text += "Combo?_*=@\"Common\",DayOfWeekCombo_\r\n";
    }
    return text;
}

}  // namespace

int main() {
    using namespace qv;
    constexpr int kSections = 40, kKeys = 25;  // 1000 keys
    qv::test::TempDir dir;
    // The program's settings store, empty: every text is looked for among the
    // user's overrides once per language switch.
    ::setenv("QVINIT_SETTINGS_ROOT", (dir / "settings").c_str(), 1);
    qv::test::WriteFile(dir / "czech.lng", MakeLanguage(0x0405, "Cesky", kSections, kKeys));
    qv::test::WriteFile(dir / "german.lng", MakeLanguage(0x0407, "Deutsch", kSections, kKeys));

    VOrvLanguage language;
    SetUpMainLanguage(language);
    language.SetDataDirectory("");
    language.SetCfgDirectory(dir.path().string());
    language.Loaded();
    language.SetLanguageByName("Cesky");

    // Most requests hit a key of their form; some come with a device suffix,
    // some are items of a combo box, some miss and take the default.
    std::mt19937 rng(7);
    std::vector<Request> requests;
    for (int i = 0; i < 4096; ++i) {
        const int s = static_cast<int>(rng() % kSections), k = static_cast<int>(rng() % kKeys);
        const unsigned kind = rng() % 10;
        std::string section = "Form" + std::to_string(s);
        if (kind < 2) section += ".19D382";
        std::string key = kind == 2 ? "Combo1_" + std::to_string(k % 7)
                        : kind == 3 ? "Missing" + std::to_string(k)
                                    : "Label" + std::to_string(k);
        requests.push_back({section, key});
    }

    constexpr int kLookups = 1000000;
    size_t total = 0;
    const double start = bench::NowMs();
    for (int i = 0; i < kLookups; ++i) {
        const Request& r = requests[static_cast<size_t>(i) & 4095];
        total += language.GetText(r.section, r.key, "default").size();
    }
    const double elapsed = bench::NowMs() - start;
    bench::DoNotOptimize(total);
    bench::Report("lookup_ns", elapsed * 1e6 / kLookups, "ns");

    constexpr int kSwitches = 50;
    const double switchStart = bench::NowMs();
    for (int i = 0; i < kSwitches; ++i) language.SetLanguageByName(i % 2 ? "Cesky" : "Deutsch");
    bench::Report("language_switch_ms", (bench::NowMs() - switchStart) / kSwitches, "ms");
    return 0;
}
