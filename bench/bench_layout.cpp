// Layout passes of a full configuration: about 500 settings filling most of
// a 2 KB memory, the per-byte calls a transfer makes, and the settings
// root's refresh on a tick when nothing changed.

#include "bench_util.h"
#include "settings/config_image.h"
#include "settings/layout.h"
#include "settings/setting.h"
#include "settings/values.h"
#include "tests/settings/fake_services.h"

namespace {

using namespace qv;

// Builds a settings tree under the image's root: a head group of four fixed bytes and a used
// length, a pointers group, and kGroups records, each a CRC group of 8 bytes, 2 words, a 3-byte
// sum group and 30 reserved. The settings field counts every byte and word setting made, so 40 ×
// (8 + 2 + 3) = 520.
struct Configuration {
    static constexpr int kGroups = 40;

    TEepSettingList elements;
    VSettingTop top;
    int settings = 0;

    explicit Configuration(VConfigByteArray& image) : elements(image.Messages()), top(image.Services()) {
        VEepSettingGroup* root = image.GetRoot();
        auto* head = elements.Make<VEepSettingGroup>("head");
        for (int i = 0; i < 4; ++i) {
            head->addSubSetting(elements.Make<VESFixedByte>(static_cast<std::uint8_t>(0xA0 + i)));
        }
        head->addSubSetting(elements.Make<VESUsedLength2>());
        root->addSubSetting(head);
        auto* pointers = elements.Make<VEepSettingGroup>("pointers");
        root->addSubSetting(pointers);
        for (int g = 0; g < kGroups; ++g) {
            auto* record = elements.Make<VESGZeltGroup>("record");
            // Each record's address pointer goes into the pointers group, which sits in the root
            // ahead of the records it points to.
            pointers->addSubSetting(record->GetAddrPointer());
            auto* crc = elements.Make<VESGNewCRC2>("crc");
            for (int i = 0; i < 8; ++i) crc->addSubSetting(Byte(static_cast<std::uint8_t>(g + i)));
            for (int i = 0; i < 2; ++i) {
                auto* w = top.Make<VSettingWord>();
                w->LoadValue(static_cast<std::uint16_t>(g * 100 + i));
                crc->addSubSetting(w->GetEep());
                ++settings;
            }
            auto* sum = elements.Make<VESGZeltCRC>("sum");
            for (int i = 0; i < 3; ++i) sum->addSubSetting(Byte(static_cast<std::uint8_t>(i)));
            crc->addSubSetting(sum);
            crc->addSubSetting(elements.Make<VESReserved>(30));
            record->addSubSetting(crc);
            root->addSubSetting(record);
        }
        top.RequestCommit();
    }

    // Makes a byte setting owned by top, loads its value, counts it, and returns its element side
    // for a group to hold.
    VEepSetting* Byte(std::uint8_t value) {
        auto* b = top.Make<VSettingByte>();
        b->LoadValue(value);
        ++settings;
        return b->GetEep();
    }
};

}  // namespace

int main() {
    test::FakeServices services;
    VConfigByteArray image{services};
    image.SetMemorySize(2048);
    Configuration config(image);
    services.settings = &config.top;

    // Full layout: two measuring passes, the rehearsal and the real pass.
    constexpr int kLayouts = 2000;
    // An untimed first pass; only the timed passes below stop the benchmark with 1 on failure.
    image.BuildLayout(false, false);
    double start = bench::NowMs();
    for (int i = 0; i < kLayouts; ++i) {
        if (!image.BuildLayout(false, false)) return 1;
    }
    // Milliseconds × 1000 over the pass count gives microseconds per layout.
    const double layoutUs = (bench::NowMs() - start) * 1000.0 / kLayouts;
    bench::Report("layout_settings", config.settings, "count");
    bench::Report("layout_bytes", image.GetConfigLength(), "bytes");
    bench::Report("layout_full_us", layoutUs, "us");

    // A read and a write as the controller drives them, byte by byte.
    const int length = image.GetConfigLength();
    constexpr int kTransfers = 2000;
    unsigned sink = 0;
    start = bench::NowMs();
    for (int t = 0; t < kTransfers; ++t) {
        // Clears the mirror states so each of the kTransfers passes marks every byte afresh.
        image.ClearMirrorStates();
        for (int pos = 0; pos < length; ++pos) {
            sink += static_cast<unsigned>(image.GetByteStatus(pos));
            // Copies the showing byte into the mirror as read; sink sums the statuses and bytes so
            // the loop has a result to keep.
            image.SetMirrorByte(pos, image.GetShowingByte(pos), mrkRead);
            sink += image.GetMirrorByte(pos);
        }
    }
    bench::DoNotOptimize(sink);
    // Milliseconds × 1e6 over kTransfers × length gives nanoseconds per byte.
    bench::Report("transfer_byte_ns", (bench::NowMs() - start) * 1e6 / (static_cast<double>(kTransfers) * length),
                  "ns");

    // Parsing a full read back into the settings.
    constexpr int kParses = 1000;
    start = bench::NowMs();
    for (int i = 0; i < kParses; ++i) {
        // Clears the showing states so every parse starts from the same state; a failed parse
        // returns 1.
        image.ClearShowingStates();
        if (!image.mirror2Showing()) return 1;
    }
    bench::Report("parse_full_us", (bench::NowMs() - start) * 1000.0 / kParses, "us");

    // The tick's refresh with nothing to do.
    config.top.Refresh();
    constexpr int kRefreshes = 10000000;
    start = bench::NowMs();
    for (int i = 0; i < kRefreshes; ++i) {
        config.top.Refresh();
        // Keeping i stops the otherwise empty-looking loop from being removed.
        bench::DoNotOptimize(i);
    }
    bench::Report("refresh_idle_ns", (bench::NowMs() - start) * 1e6 / kRefreshes, "ns");
    return 0;
}
