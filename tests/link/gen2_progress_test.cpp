// The share of a generation-2 transfer the engine shows done (the gauge of
// the progress window), on the fake clock against a simulated device. A
// clean transfer shows its blocks as they are answered; one that confirms
// its blocks after a fault shows the bytes confirmed; none shows the whole
// before it has finished, and every one that finishes does. A read over a
// failing cell (a block that answers other bytes at every read) once showed
// 100 % from its first second to its failure 15 s later.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/qv6v2.h"
#include "tests/link/gen2_rig.h"
#include "tests/sim/sim_gen2.h"

namespace qv {
namespace {

using sim::Fault;
using sim::Gen2Persona;
using test::Gen2Line;

// As long as the sample configuration of the 01-DA-02.
constexpr int kLength = 232;

// What the engine showed at one change, and what stood then.
struct TShown {
    int percent;
    bool confirming;  // every block confirmed by a second exchange
    int confirmed;    // bytes of the transfer the image holds for sure
};

TEST(Gen2Progress, TheGaugeShowsWhatIsConfirmedAndTheWholeOnlyAtARightEnd) {
    struct Case {
        const char* what;
        bool writing;
        bool readCheck;
        int noisy;  // the failing cell's block; -1: none
        std::vector<Fault> faults;
        bool finishes;
        int reaches;  // the percent shown at least before the end
    };
    const Case cases[] = {
        {"a clean read", false, false, -1, {}, true, 99},
        {"a clean read with the read check", false, true, -1, {}, true, 99},
        {"a clean write", true, false, -1, {}, true, 99},
        {"a write read back (the read check)", true, true, -1, {}, true, 99},
        {"a read confirming after a lost reply", false, false, -1,
         {{Fault::Kind::Drop, 3, Gen2Persona::kReadBlock8}}, true, 90},
        {"a write confirming after a lost acknowledgement", true, false, -1,
         {{Fault::Kind::Drop, 3, Gen2Persona::kWriteBlock8}}, true, 90},
        // 28 blocks of 29 confirmed: 96 %.
        {"a read over a failing cell, with the read check", false, true, 0x38, {}, false, 96},
        {"a read over a failing cell in its last block", false, false, 0xE0, {}, false, 96},
        {"a write over a failing cell, read back", true, true, 0x38, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gen2Line line(c.readCheck, test::kBaud, test::kBaud, {.noisyBlock = c.noisy});
        ASSERT_TRUE(line.KeepConnection());
        for (const Fault& f : c.faults) line.device.AddFault(f);

        std::vector<TShown> shown;
        line.gen2.OnChangeProgress = [&](TQVUniversal*) {
            int confirmed = 0;
            for (int a = 0; a < kLength; ++a)
                if (!(line.controller.image.GetByteStatus(a) & (bsToRead | bsToWrite))) ++confirmed;
            shown.push_back({line.gen2.GetProgressPercent(), line.gen2.engine().Confirming(), confirmed});
        };
        // The changes before the result, and the percent the engine shows
        // as it tells it.
        std::size_t beforeResult = 0;
        int atResult = -1;
        TQvUniversalScriptNotification& notify = c.writing ? line.gen2.OnScriptNotifyWrite : line.gen2.OnScriptNotifyRead;
        notify = [&, recorded = notify](TQVUniversal* sender, TScriptState state) {
            if (state == TScriptState::Finished || state == TScriptState::Failed) {
                atResult = line.gen2.GetProgressPercent();
                beforeResult = shown.size();
            }
            recorded(sender, state);
        };
        const std::vector<TScriptState>& states = line.Start(c.writing, line.Changed(kLength), kLength);
        ASSERT_TRUE(line.rig.RunUntil([&] { return test::Ended(states); }, 600000));
        const bool finished = std::find(states.begin(), states.end(), TScriptState::Finished) != states.end();
        ASSERT_EQ(finished, c.finishes) << testing::PrintToString(line.errors);

        // The whole comes with the result, as the last change before it.
        ASSERT_GT(beforeResult, 0u);
        if (c.finishes) EXPECT_EQ(shown[beforeResult - 1].percent, 100);
        int most = 0;
        for (std::size_t i = 0; i < beforeResult; ++i) {
            const TShown& s = shown[i];
            if (c.finishes && i + 1 == beforeResult) break;
            most = std::max(most, s.percent);
            EXPECT_LT(s.percent, 100) << "change " << i << ": the whole before the transfer ended";
            // Confirming, a byte counts once it is confirmed, not when it
            // is answered.
            if (s.confirming)
                EXPECT_LE(s.percent, s.confirmed * 100 / kLength)
                    << "change " << i << ": more than the " << s.confirmed << " bytes confirmed";
        }
        EXPECT_GE(most, c.reaches);
        if (c.finishes)
            EXPECT_EQ(atResult, 100);
        else
            EXPECT_LT(atResult, 100);
    }
}

}  // namespace
}  // namespace qv
