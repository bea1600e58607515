// PCM WAV images made in memory, for the sound tests and the benchmark.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::test {

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A RIFF/WAVE image: the format chunk, then the samples as one data chunk.
inline std::vector<std::uint8_t> MakeWav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                         const std::vector<std::uint8_t>& samples) {
    std::vector<std::uint8_t> out;
    out.reserve(44 + samples.size());
    const auto tag = [&](std::string_view t) {
        for (const char c : t) out.push_back(static_cast<std::uint8_t>(c));
    };
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    tag("RIFF");
    PutLe(out, static_cast<std::uint32_t>(36 + samples.size()), 4);
    tag("WAVEfmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, channels, 2);
    PutLe(out, rate, 4);
    PutLe(out, rate * align, 4);
    PutLe(out, align, 2);
    PutLe(out, bits, 2);
    tag("data");
    PutLe(out, static_cast<std::uint32_t>(samples.size()), 4);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// Mono 8-bit at 8000 Hz lasting Ms milliseconds, every sample Value.
inline std::vector<std::uint8_t> MakeWavMs(std::uint32_t ms, std::uint8_t value = 0x80) {
    return MakeWav(1, 8000, 8, std::vector<std::uint8_t>(ms * 8, value));
}

}  // namespace qv::test
