/*
 * Builds the DTMF preview as a WAV image. MakeDtmfWave writes a zeroed header, appends one block
 * per character through SynthesizeTone and then the silent trailing blocks, and fills both size
 * fields last, once the final size is known. A tone is the sum of two rotating oscillators, picked
 * from the keypad grid by DtmfPair and shaped by the linear fades of Envelope.
 */
#include "devices/qv6/dtmf_wave.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

// Length in frames of both the fade-in and the fade-out.
constexpr int kFade = 200;
// Where the fade-out begins and where its last sounding frame stands.
constexpr int kFadeOutStart = 8621;
// The fade-out starts at kDtmfToneFrames - kFade (8821 - 200 = 8621).
constexpr int kFadeOutEnd = 8820;
// The amplitude of each tone; two summed tones reach at most 32766, which fits in a signed 16-bit
// sample.
constexpr double kAmplitude = 16383;
constexpr int kBytesPerFrame = kDtmfChannels * 2;

constexpr std::array<int, 4> kRows = {697, 770, 852, 941};
constexpr std::array<int, 4> kColumns = {1209, 1336, 1477, 1633};
constexpr std::array<const char*, 4> kKeypad = {"123A", "456B", "789C", "*0#D"};

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, unsigned value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    PutU16(out, at, value & 0xFFFF);
    PutU16(out, at + 2, value >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, std::size_t at, const char (&tag)[5]) {
    std::copy(tag, tag + 4, out.begin() + static_cast<std::ptrdiff_t>(at));
}

// For example, k = 100 gives 0.5 on the way in, k = 8720 gives (8820 - 8720) / 200 = 0.5 on the
// way out, and k = 8820 gives 0.
double Envelope(int k) {
    if (k < kFade) return k / static_cast<double>(kFade);
    if (k < kFadeOutStart) return 1.0;
    if (k <= kFadeOutEnd) return (kFadeOutEnd - k) / static_cast<double>(kFade);
    return 0.0;
}

// One oscillator turned by a rotation each frame: its sine and cosine.
struct TOscillator {
    // The oscillator starts at sine 0 and cosine 1, and each Step rotates the pair by the angle w,
    // so after n steps s is sin(n*w) without one sin call per frame.
    double s = 0, c = 1, sinW, cosW;
    explicit TOscillator(int hz) {
        const double w = hz / static_cast<double>(kDtmfSampleRate) * 2 * std::numbers::pi;
        sinW = std::sin(w);
        cosW = std::cos(w);
    }
    void Step() {
        const double next = s * cosW + c * sinW;
        c = c * cosW - s * sinW;
        s = next;
    }
};

}  // namespace

TDtmfPair DtmfPair(char key) {
    // Only the lower-case letters a to d are folded; any other character that is not on the keypad
    // gives the zero pair.
    const char upper = key >= 'a' && key <= 'd' ? static_cast<char>(key - 'a' + 'A') : key;
    for (std::size_t r = 0; r < kKeypad.size(); ++r) {
        for (std::size_t c = 0; c < kColumns.size(); ++c) {
            if (kKeypad[r][c] == upper && upper != '\0') return {kRows[r], kColumns[c]};
        }
    }
    return {};
}

void SynthesizeTone(std::vector<std::uint8_t>& wave, int lowHz, int highHz) {
    // A block is built in one buffer and written at once.
    std::array<std::int16_t, static_cast<std::size_t>(kDtmfBlockFrames) * kDtmfChannels> block{};
    // When both frequencies are 0, the block stays zero-filled, which is silence. When only one is
    // 0, that oscillator's sine stays 0.
    if (lowHz != 0 || highHz != 0) {
        TOscillator low(lowHz), high(highHz);
        // Frames from kDtmfToneFrames to the end of the block keep their zeros.
        for (int k = 0; k < kDtmfToneFrames; ++k) {
            const double v = std::floor(Envelope(k) * (low.s + high.s) * kAmplitude);
            // Within 2 x 16383 already; rounding of the rotation cannot pass it.
            const auto sample = static_cast<std::int16_t>(std::clamp(v, -2 * kAmplitude, 2 * kAmplitude));
            block[static_cast<std::size_t>(2 * k)] = sample;
            // Both interleaved channels take the same sample.
            block[static_cast<std::size_t>(2 * k + 1)] = sample;
            low.Step();
            high.Step();
        }
    }
    const std::size_t at = wave.size();
    // Samples are appended little-endian, two bytes each.
    wave.resize(at + block.size() * 2);
    for (std::size_t i = 0; i < block.size(); ++i) {
        const auto u = static_cast<std::uint16_t>(block[i]);
        wave[at + 2 * i] = static_cast<std::uint8_t>(u & 0xFF);
        wave[at + 2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
}

std::vector<std::uint8_t> MakeDtmfWave(std::string_view tones) {
    // Each character and each trailing block adds exactly one block, so the reserve matches the
    // final size.
    const std::size_t blocks = tones.size() + kDtmfTrailingBlocks;
    std::vector<std::uint8_t> wave(kDtmfWaveHeader, 0);
    wave.reserve(kDtmfWaveHeader + blocks * kDtmfBlockFrames * kBytesPerFrame);
    PutTag(wave, 0, "RIFF");
    PutTag(wave, 8, "WAVE");
    PutTag(wave, 12, "fmt ");
    // The fmt chunk holds 16 bytes of PCM format (tag 1): the channel count, the sample rate, the
    // bytes per second, the bytes per frame (4) and 16 bits per sample.
    PutU32(wave, 16, 16);
    PutU16(wave, 20, 1);
    PutU16(wave, 22, kDtmfChannels);
    PutU32(wave, 24, kDtmfSampleRate);
    PutU32(wave, 28, kDtmfSampleRate * kBytesPerFrame);
    PutU16(wave, 32, kBytesPerFrame);
    PutU16(wave, 34, 16);
    PutTag(wave, 36, "data");
    for (const char key : tones) {
        const TDtmfPair pair = DtmfPair(key);
        SynthesizeTone(wave, pair.Low, pair.High);
    }
    for (int i = 0; i < kDtmfTrailingBlocks; ++i) SynthesizeTone(wave, 0, 0);
    // The RIFF size counts everything after its first 8 bytes. The data size counts the samples,
    // for example 4 blocks * 10584 * 4 = 169344 bytes for one character.
    PutU32(wave, 4, static_cast<std::uint32_t>(wave.size() - 8));
    PutU32(wave, 40, static_cast<std::uint32_t>(wave.size() - kDtmfWaveHeader));
    return wave;
}

}  // namespace qv
