// Sound output: WAV images in memory read as PCM, and a device that plays
// them. The samples stay in the image they came in (shared, never copied),
// so an image replaced while it plays lives on until the playing ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

using TWaveImage = std::shared_ptr<const std::vector<std::uint8_t>>;

// Why a sound cannot be had; callers of the sound queue ignore exactly
// these.
enum class TWaveError : std::uint8_t {
    None,
    Open,      // not a RIFF/WAVE image, or it ends inside a chunk's header
    Resource,  // no built-in sound of that name
    Format,    // no format chunk before the data, not PCM, or impossible fields
    Buffer,    // a chunk longer than the image, or no data chunk
};

struct TWaveFormat {
    std::uint16_t Channels = 0;
    std::uint32_t SampleRate = 0;
    std::uint16_t BitsPerSample = 0;  // 8 (unsigned), 16, 24 or 32 (signed)
    std::uint16_t BlockAlign = 0;     // bytes of one frame
};

// A read WAV image: its format and where its samples lie in it.
struct TWaveData {
    TWaveFormat Format;
    TWaveImage Image;
    std::size_t Offset = 0, Size = 0;

    const std::uint8_t* Samples() const { return Image->data() + Offset; }
    std::size_t Frames() const { return Format.BlockAlign ? Size / Format.BlockAlign : 0; }
};

// Reads the "fmt " and "data" chunks of a RIFF/WAVE image, skipping others.
TWaveError ReadWave(const TWaveImage& Image, TWaveData& Out);

// A device that plays one sound at a time. Everything but the device's own
// work runs on the owner's thread, which reads the state when it asks.
class ISoundOutput {
public:
    virtual ~ISoundOutput() = default;

    // No device was found missing: true until a sound that was to play
    // found none; without one nothing plays.
    virtual bool Available() const = 0;
    // Stops what plays and plays Wave from its start; the output keeps Wave
    // while it plays.
    virtual void Play(std::shared_ptr<const TWaveData> Wave) = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    // The device went away (or stopped answering): nothing plays any more.
    virtual bool Lost() const = 0;
};

// Plays nothing.
class TNullSoundOutput final : public ISoundOutput {
public:
    bool Available() const override { return false; }
    void Play(std::shared_ptr<const TWaveData>) override {}
    void Stop() override {}
    bool Playing() const override { return false; }
    bool Lost() const override { return false; }
};

// An ALSA device ("default": the desktop's sound server or the first card).
// It is looked for once, when the first sound plays; silent when it cannot
// be opened, and ALSA's own complaints are not written anywhere.
// A writer thread runs only while a sound plays; stopping gives it 2000 ms,
// and a device that does not let go in that time counts as lost.
std::unique_ptr<ISoundOutput> MakeAlsaSoundOutput(const std::string& Device = "default");

}  // namespace qv
