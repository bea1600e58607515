/*
 * Reads a RIFF/WAVE image held in memory: it walks the chunks after the 12-byte header, checks the
 * PCM fields of each "fmt " chunk it passes and, at the first "data" chunk, records where the
 * samples lie while sharing the image. Out is written only on success.
 */
#include "platform/sound_output.h"

#include <cstring>

namespace qv {

namespace {

// Little-endian, the byte order of RIFF.
std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

constexpr std::uint16_t kWaveFormatPcm = 1;

}  // namespace

TWaveError ReadWave(const TWaveImage& Image, TWaveData& Out) {
    if (!Image) return TWaveError::Open;
    const std::uint8_t* data = Image->data();
    const std::size_t size = Image->size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return TWaveError::Open;
    bool haveFormat = false;
    TWaveFormat format;
    std::size_t at = 12;
    while (at < size) {
        if (size - at < 8) return TWaveError::Open;
        const std::uint8_t* chunk = data + at;
        const std::size_t length = Le32(chunk + 4);
        at += 8;
        // The length is compared against what remains rather than added to at, so a huge length
        // cannot wrap around.
        if (length > size - at) return TWaveError::Buffer;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return TWaveError::Format;
            const std::uint8_t* f = data + at;
            if (Le16(f) != kWaveFormatPcm) return TWaveError::Format;
            format.Channels = Le16(f + 2);
            format.SampleRate = Le32(f + 4);
            format.BlockAlign = Le16(f + 12);
            format.BitsPerSample = Le16(f + 14);
            const unsigned bits = format.BitsPerSample;
            // Frames must be whole bytes per channel: 2 channels of 16 bits need a BlockAlign of
            // 4.
            if (format.Channels == 0 || format.SampleRate == 0 ||
                (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                format.BlockAlign != format.Channels * (bits / 8))
                return TWaveError::Format;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return TWaveError::Format;
            Out.Format = format;
            Out.Image = Image;
            Out.Offset = at;
            Out.Size = length;
            return TWaveError::None;
        }
        // Chunks are padded to an even length.
        at += length + (length & 1);
    }
    // The chunks ran out, padding included, without a data chunk.
    return TWaveError::Buffer;
}

}  // namespace qv
