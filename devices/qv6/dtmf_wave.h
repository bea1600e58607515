// The DTMF preview as a WAV image in memory: PCM, 2 channels carrying the
// same samples, 44100 frames a second, 16 bits signed. After the 44-byte
// header comes one block of 10584 frames (0.24 s) per tone character, then
// three silent blocks. A tone sounds for 8821 frames with 200-frame linear
// fades, then the block is silent; a character without a key (the pause ","
// above all) gives a silent block.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr int kDtmfSampleRate = 44100;
inline constexpr int kDtmfChannels = 2;
inline constexpr int kDtmfBlockFrames = 10584;
inline constexpr int kDtmfWaveHeader = 44;
inline constexpr int kDtmfTrailingBlocks = 3;
// Where the tone ends: frames from here on are 0.
inline constexpr int kDtmfToneFrames = 8821;

// The row and column frequencies (hertz) of a key of the DTMF keypad,
// letters in either case; both 0 for any other character.
struct TDtmfPair {
    int Low = 0;
    int High = 0;
};
TDtmfPair DtmfPair(char key);

// Appends one block of the pair (both 0: silence) to `wave`.
void SynthesizeTone(std::vector<std::uint8_t>& wave, int lowHz, int highHz);

// The whole image for `tones`.
std::vector<std::uint8_t> MakeDtmfWave(std::string_view tones);

}  // namespace qv
