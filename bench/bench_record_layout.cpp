// Checking a record table and laying it out into a group, as a device module
// does for each of its records when it is plugged: a record of 200 numbers,
// bit fields and reserved runs, followed by 16 texts.
#include <string>
#include <vector>

#include "bench_util.h"
#include "settings/byte_strings.h"
#include "settings/layout.h"
#include "settings/record_layout.h"
#include "settings/setting.h"
#include "settings/values.h"
#include "tests/settings/fake_services.h"

namespace {

using namespace qv;
using F = TRecordField;

// Each of the 40 groups takes 6 bytes at fixed offsets, so size ends at 240 and covers only these
// groups. The 16 texts come after them and carry F::kFollows in place of a computed offset.
struct Record {
    static constexpr int kGroups = 40;  // 5 fields each
    static constexpr int kTexts = 16;

    test::FakeServices services;
    VSettingTop top{services};
    std::vector<F> fields;
    int size = 0;

    // Group g starts at offset 6g. Its level byte sits at 6g, two bit fields share the byte at
    // 6g+1, the delay word takes 6g+2 and 6g+3, and the reserved run takes 6g+4 and 6g+5. For
    // example, group 2 spans bytes 12 to 17.
    Record() {
        for (int g = 0; g < kGroups; ++g) {
            const std::string n = std::to_string(g);
            // One flags setting backs both bit fields (masks 0x20 and 0x80), so the two fields
            // read and write the same byte.
            auto* flags = top.Make<VSettingByte>();
            fields.push_back(F::Byte("level" + n, size, top.Make<VSettingByte>(), {0, 100}));
            fields.push_back(F::Bits("mention" + n, size + 1, flags, 0x20));
            fields.push_back(F::Bits("negate" + n, size + 1, flags, 0x80));
            fields.push_back(F::Word("delay" + n, size + 2, top.Make<VSettingWord>()));
            fields.push_back(F::Reserved("spare" + n, size + 4, 2));
            size += 6;
        }
        for (int t = 0; t < kTexts; ++t) {
            fields.push_back(
                F::ZeroTerminated("text" + std::to_string(t), F::kFollows, top.Make<VSVBA_ZeltString>(), 32));
        }
    }

    // This is 40 × 5 + 16 = 216, the divisor for the per-field figure.
    int FieldCount() const { return static_cast<int>(fields.size()); }
};

}  // namespace

int main() {
    Record record;
    constexpr int kRounds = 2000;
    int children = 0;
    const double start = bench::NowMs();
    // Each round makes a fresh group and layout, so every LayOut starts from an empty group. The
    // children counts are summed into DoNotOptimize so the work is kept.
    for (int i = 0; i < kRounds; ++i) {
        VEepSettingGroup group(record.services, "record");
        VRecordLayout layout("record", record.size, record.fields, 2048);
        layout.LayOut(group);
        children += static_cast<int>(group.Children().size());
    }
    const double elapsed = bench::NowMs() - start;
    bench::DoNotOptimize(children);
    bench::Report("record_layout_build_per_record", elapsed * 1000.0 / kRounds, "us");
    // The elapsed time is in milliseconds, so multiplying by 1e6 and dividing by the rounds and
    // the 216 fields gives nanoseconds per field.
    bench::Report("record_layout_build_per_field", elapsed * 1e6 / kRounds / record.FieldCount(), "ns");
    return 0;
}
