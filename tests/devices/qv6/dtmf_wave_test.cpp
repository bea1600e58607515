// The DTMF preview's WAV image: its header and block layout, the silence
// where there is no tone, the level, and the two frequencies of each key
// measured by a Goertzel filter written here from its textbook recurrence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/qv6/dtmf_wave.h"
#include "platform/sound_output.h"

namespace qv {
namespace {

constexpr std::size_t kBlockBytes = kDtmfBlockFrames * 4;

std::uint32_t U32(const std::vector<std::uint8_t>& w, std::size_t at) {
    return w[at] | w[at + 1] << 8 | w[at + 2] << 16 | static_cast<std::uint32_t>(w[at + 3]) << 24;
}

// Channel `channel` of frame `frame` of block `block`.
int Sample(const std::vector<std::uint8_t>& w, int block, int frame, int channel = 0) {
    const std::size_t at = kDtmfWaveHeader + block * kBlockBytes + static_cast<std::size_t>(frame) * 4 + channel * 2;
    return static_cast<std::int16_t>(w[at] | w[at + 1] << 8);
}

bool BlockSilent(const std::vector<std::uint8_t>& w, int block) {
    for (int f = 0; f < kDtmfBlockFrames; ++f)
        if (Sample(w, block, f, 0) != 0 || Sample(w, block, f, 1) != 0) return false;
    return true;
}

// The power of one frequency in frames [from, to) of a block.
double Goertzel(const std::vector<std::uint8_t>& w, int block, int from, int to, double hz) {
    const double coeff = 2 * std::cos(2 * M_PI * hz / kDtmfSampleRate);
    double s1 = 0, s2 = 0;
    for (int f = from; f < to; ++f) {
        const double s = Sample(w, block, f) + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

TEST(DtmfWave, NoTonesGiveTheHeaderAndThreeSilentBlocks) {
    const std::vector<std::uint8_t> w = MakeDtmfWave("");
    ASSERT_EQ(w.size(), 127052u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(U32(w, 4), w.size() - 8);
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(w, 16), 16u);
    EXPECT_EQ(U32(w, 20), 1u | 2u << 16);
    EXPECT_EQ(U32(w, 24), 44100u);
    EXPECT_EQ(U32(w, 28), 44100u * 4);
    EXPECT_EQ(U32(w, 32), 4u | 16u << 16);
    EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    EXPECT_EQ(U32(w, 40), w.size() - 44);
    for (int b = 0; b < 3; ++b) EXPECT_TRUE(BlockSilent(w, b)) << b;

    // The sound queue's reader takes it.
    TWaveData data;
    ASSERT_EQ(ReadWave(std::make_shared<const std::vector<std::uint8_t>>(w), data), TWaveError::None);
    EXPECT_EQ(data.Format.Channels, 2);
    EXPECT_EQ(data.Format.SampleRate, 44100u);
    EXPECT_EQ(data.Format.BitsPerSample, 16);
    EXPECT_EQ(data.Frames(), 3u * kDtmfBlockFrames);
}

TEST(DtmfWave, AToneSoundsWithFadesThenFallsSilent) {
    const std::vector<std::uint8_t> w = MakeDtmfWave("1");
    ASSERT_EQ(w.size(), 44 + 4 * kBlockBytes);
    EXPECT_EQ(Sample(w, 0, 0, 0), 0);
    EXPECT_EQ(Sample(w, 0, 0, 1), 0);
    int peak = 0;
    for (int f = 0; f < kDtmfBlockFrames; ++f) {
        const int left = Sample(w, 0, f, 0);
        ASSERT_EQ(Sample(w, 0, f, 1), left) << f;
        if (f >= kDtmfToneFrames) ASSERT_EQ(left, 0) << f;
        peak = std::max(peak, std::abs(left));
    }
    EXPECT_LE(peak, 32766);
    // The two oscillators meet near their crests: the tone is loud.
    EXPECT_GT(peak, 30000);
    // The fade-in: small at first, growing.
    EXPECT_LE(std::abs(Sample(w, 0, 1)), 2 * 16383 / 200 + 1);
    for (int b = 1; b < 4; ++b) EXPECT_TRUE(BlockSilent(w, b)) << b;
}

TEST(DtmfWave, APauseGivesASilentBlockBetweenTones) {
    const std::vector<std::uint8_t> w = MakeDtmfWave("1,2");
    ASSERT_EQ(w.size(), 44 + 6 * kBlockBytes);
    EXPECT_FALSE(BlockSilent(w, 0));
    EXPECT_TRUE(BlockSilent(w, 1));
    EXPECT_FALSE(BlockSilent(w, 2));
    for (int b = 3; b < 6; ++b) EXPECT_TRUE(BlockSilent(w, b)) << b;
    // Every block starts afresh: the first and the last block of a tone are
    // the same for the same key.
    const std::vector<std::uint8_t> twice = MakeDtmfWave("22");
    for (int f = 0; f < kDtmfBlockFrames; f += 97) EXPECT_EQ(Sample(twice, 0, f), Sample(twice, 1, f)) << f;
    for (int f = 0; f < kDtmfBlockFrames; f += 97) EXPECT_EQ(Sample(w, 2, f), Sample(twice, 0, f)) << f;
}

TEST(DtmfWave, EachKeyCarriesItsTwoFrequenciesAndNoOther) {
    const std::string keys = "123456789*0#ABCDabcd";
    const std::vector<std::uint8_t> w = MakeDtmfWave(keys);
    const double rows[] = {697, 770, 852, 941};
    const double columns[] = {1209, 1336, 1477, 1633};
    for (std::size_t k = 0; k < keys.size(); ++k) {
        SCOPED_TRACE(std::string(1, keys[k]));
        const TDtmfPair pair = DtmfPair(keys[k]);
        ASSERT_NE(pair.Low, 0);
        double keyPower = 1e300;
        double otherPower = 0;
        for (const double hz : rows) {
            const double p = Goertzel(w, static_cast<int>(k), 200, 8621, hz);
            if (hz == pair.Low) keyPower = std::min(keyPower, p);
            else otherPower = std::max(otherPower, p);
        }
        for (const double hz : columns) {
            const double p = Goertzel(w, static_cast<int>(k), 200, 8621, hz);
            if (hz == pair.High) keyPower = std::min(keyPower, p);
            else otherPower = std::max(otherPower, p);
        }
        EXPECT_GE(10 * std::log10(keyPower / otherPower), 20.0);
    }
    EXPECT_EQ(DtmfPair(',').Low, 0);
    EXPECT_EQ(DtmfPair('e').High, 0);
    EXPECT_EQ(DtmfPair('\0').Low, 0);
}

}  // namespace
}  // namespace qv
