/*
 * Drives the sound queue VOrvDXSound against a recording output on a fake clock. A sound counts as
 * playing until its sample time has passed since Play. PlaySound starts a sound at once when
 * nothing is playing and otherwise queues it. Each Poll starts the next request once the output
 * falls silent, or drops one queued request while the activity callback returns false. The tests
 * also cover re-registering a playing sound, unknown names and non-WAV data, an unavailable
 * device, and lost output.
 */
#include "controls/sound_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/platform/wave_image.h"

namespace qv {
namespace {

// Plays on the fake clock: a sound plays for as long as its samples last.
class RecordingOutput : public ISoundOutput {
public:
    bool available = true, lost = false;
    std::vector<std::shared_ptr<const TWaveData>> plays;
    int stops = 0;

    bool Available() const override { return available; }
    void Play(std::shared_ptr<const TWaveData> Wave) override {
        plays.push_back(std::move(Wave));
        // The start tick is what Playing measures the sound's length against.
        start_ = GetTickCount();
    }
    void Stop() override {
        ++stops;
        // Stop empties the record, so Played lists only plays since the last stop.
        plays.clear();
    }
    bool Playing() const override {
        if (plays.empty()) return false;
        const TWaveData& w = *plays.back();
        // Duration is Frames * 1000 / SampleRate ms. A 100 ms sound still plays at 99 ticks and
        // has ended at 100.
        return GetTickCount() - start_ < w.Frames() * 1000 / w.Format.SampleRate;
    }
    bool Lost() const override { return lost; }

private:
    std::uint32_t start_ = 0;
};

struct Rig {
    FakeClock clock{1000};
    ScopedClock scoped{clock};
    bool active = true;
    // This raw pointer is kept before ownership moves into the queue, and it is valid only while
    // the queue lives. The lambda captures this, so a Rig must stay where it was built.
    RecordingOutput* output;
    std::unique_ptr<VOrvDXSound> queue;
    Rig() {
        auto out = std::make_unique<RecordingOutput>();
        output = out.get();
        queue = std::make_unique<VOrvDXSound>(std::move(out), [this] { return active; });
    }
    // The played sounds by their first sample.
    std::vector<int> Played() const {
        std::vector<int> firsts;
        // The second argument of MakeWavMs shows up as the first sample, which identifies each
        // play.
        for (const auto& w : output->plays) firsts.push_back(w->Samples()[0]);
        return firsts;
    }
};

TEST(SoundQueue, SoundsPlayOneAfterTheOther) {
    Rig rig;
    rig.queue->AddSound("AudioLoop1", test::MakeWavMs(100, 1));
    rig.queue->AddSound("second", test::MakeWavMs(50, 2));
    rig.queue->PlaySound("AudioLoop1");  // the only request: plays at once
    EXPECT_EQ(rig.Played(), std::vector<int>{1});
    rig.queue->PlaySound("second");
    // At 99 ms the first sound still plays, so the poll leaves the second request queued.
    rig.clock.Advance(99);
    rig.queue->Poll();
    EXPECT_EQ(rig.Played(), std::vector<int>{1});
    EXPECT_EQ(rig.queue->Queued(), 1u);
    rig.clock.Advance(1);  // the first has ended: the next poll starts the second
    rig.queue->Poll();
    EXPECT_EQ(rig.Played(), (std::vector<int>{1, 2}));
    EXPECT_EQ(rig.queue->Queued(), 0u);
}

TEST(SoundQueue, InactiveApplicationDropsOneRequestPerPoll) {
    Rig rig;
    rig.queue->AddSound("a", test::MakeWavMs(100, 1));
    rig.queue->AddSound("b", test::MakeWavMs(100, 2));
    rig.queue->PlaySound("a");
    for (int i = 0; i < 3; ++i) rig.queue->PlaySound("b");
    rig.active = false;
    rig.clock.Advance(100);
    // While the application is inactive, each poll drops one queued "b" without playing it: 2, 1,
    // then 0 remain.
    for (std::size_t left : {2u, 1u, 0u}) {
        rig.queue->Poll();
        EXPECT_EQ(rig.queue->Queued(), left);
    }
    rig.active = true;
    // The output is silent again, so this single request plays at once.
    rig.queue->PlaySound("b");
    EXPECT_EQ(rig.Played(), (std::vector<int>{1, 2}));
}

// The playing sound keeps the data it started with (ASan sees any read of
// freed samples); the next play takes the new data.
TEST(SoundQueue, RegisteringAgainWhilePlaying) {
    Rig rig;
    rig.queue->AddSound("AudioLoop1", test::MakeWavMs(100, 1));
    rig.queue->PlaySound("AudioLoop1");
    // Re-registering replaces the stored data, but the playing shared_ptr still holds the old
    // samples. Their sum is checked to prove they are intact.
    rig.queue->AddSound("AudioLoop1", test::MakeWavMs(20, 7));
    const std::shared_ptr<const TWaveData> playing = rig.output->plays.back();
    int sum = 0;
    for (std::size_t i = 0; i < playing->Size; ++i) sum += playing->Samples()[i];
    EXPECT_EQ(sum, 800);
    rig.clock.Advance(100);
    rig.queue->PlaySound("AudioLoop1");
    EXPECT_EQ(rig.Played(), (std::vector<int>{1, 7}));
}

TEST(SoundQueue, UnknownNameIsSilent) {
    Rig rig;
    rig.queue->PlaySound("beep.wav");  // no built-in sound "BEEP"
    EXPECT_TRUE(rig.output->plays.empty());
    EXPECT_EQ(rig.queue->Sound("beep.wav"), nullptr);
    // Data that is no PCM WAV leaves a name silent too.
    rig.queue->AddSound("noise", {1, 2, 3});
    rig.queue->PlaySound("noise");
    EXPECT_TRUE(rig.output->plays.empty());
    rig.queue->AddSound("a", test::MakeWavMs(10, 3));
    rig.queue->PlaySound("a");
    EXPECT_EQ(rig.Played(), std::vector<int>{3});
    TWaveData data;
    // The resource loader reports an unknown name as a Resource error.
    EXPECT_EQ(LoadSoundResource("BEEP", data), TWaveError::Resource);
}

TEST(SoundQueue, WithoutDeviceNothingPlaysButDataIsKept) {
    Rig rig;
    rig.output->available = false;
    rig.queue->AddSound("a", test::MakeWavMs(10, 3));
    // Without a device, neither PlaySound nor Poll reaches the output, yet the registered data
    // stays.
    rig.queue->PlaySound("a");
    rig.queue->Poll();
    EXPECT_TRUE(rig.output->plays.empty());
    EXPECT_NE(rig.queue->Sound("a"), nullptr);
}

TEST(SoundQueue, LostOutputDropsEverySound) {
    Rig rig;
    rig.queue->AddSound("a", test::MakeWavMs(10, 3));
    rig.output->lost = true;
    // Once the output is lost, the next PlaySound stops it once and discards every registered
    // sound. Any later AddSound stores nothing.
    rig.queue->PlaySound("a");
    EXPECT_TRUE(rig.output->plays.empty());
    EXPECT_EQ(rig.output->stops, 1);
    EXPECT_EQ(rig.queue->Sound("a"), nullptr);
    rig.queue->AddSound("b", test::MakeWavMs(10, 3));  // stores nothing any more
    EXPECT_EQ(rig.queue->Sound("b"), nullptr);
}

}  // namespace
}  // namespace qv
