// The action lists of a QVA7-sized configuration and the DTMF preview.
// dtmf_wave_ms: the WAV image of 29 tones (the editor's most), 32 blocks,
// about 1.35 MB, as a click on "Přehrát" builds it.
// qv6_actions_layout_us: 153 lists of two actions each (an SMS and a DTMF
// call) with 40 users, ten distinct selections of users among the actions:
// two measuring passes and the writing pass of the references, the user
// block and the bodies.
#include <string>
#include <vector>

#include "bench_util.h"
#include "devices/qv6/dtmf_wave.h"
#include "tests/devices/qv6/actions_image.h"

namespace {

using namespace qv;

constexpr int kLists = 153;
constexpr int kUsers = 40;
constexpr int kDistinctSelections = 10;

std::vector<std::uint16_t> ListIds() {
    std::vector<std::uint16_t> ids;
    for (int i = 0; i < kLists; ++i) ids.push_back(static_cast<std::uint16_t>(0x1000 + i));
    return ids;
}

}  // namespace

int main() {
    const std::string tones = "0123456789*#abcd,0123456789*#";
    std::size_t size = 0;
    const double waveMs = bench::BestMs(7, 20, [&] {
        const std::vector<std::uint8_t> wave = MakeDtmfWave(tones);
        size = wave.size();
        bench::DoNotOptimize(wave.data());
    });
    if (size != 44 + 32u * kDtmfBlockFrames * 4) return 1;
    bench::Report("dtmf_wave_ms", waveMs, "ms");

    test::UsersImage config(test::ActionsShape(ListIds()));
    for (int u = 0; u < kUsers; ++u) {
        const std::string n = std::to_string(u);
        config.layout.AddUser("User " + n, "+42060200" + n, "", "12" + n);
    }
    for (int l = 0; l < kLists; ++l) {
        std::vector<int> users;
        for (int k = 0; k <= l % kDistinctSelections; ++k) users.push_back((l * 7 + k * 3) % kUsers);
        VActionList* list = config.layout.lists[static_cast<std::size_t>(l)];
        test::AddAction(list, akSMS, "Event " + std::to_string(l) + " [DIN1 VALUE]", users);
        test::AddAction(list, akDTMF, "1,2#", users);
    }
    test::Bytes bytes;
    if (!config.LayOut(bytes) || !config.services.developerErrors.empty()) return 1;

    const double layoutMs = bench::BestMs(7, 100, [&] { bench::DoNotOptimize(config.LayoutPasses()); });
    bench::Report("qv6_actions_layout_us", layoutMs * 1000, "us");
    return 0;
}
