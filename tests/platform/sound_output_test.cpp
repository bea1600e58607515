/*
 * Tests reading WAVE images into TWaveData and playing them through the ALSA output. Reader tests
 * compare against files made by sox and read by python3's wave module, check the error kind given
 * for broken images, and check that the samples point into the shared image. Output tests play to
 * ALSA's "null" device, skipping when it cannot be opened, and check that a missing device plays
 * nothing and writes nothing to stderr.
 */
#include "platform/sound_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/wave_image.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// The string overload copies its bytes into a shared, immutable vector; the other moves its vector
// in.
TWaveImage Image(const std::string& bytes) { return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()); }
TWaveImage Image(std::vector<std::uint8_t> bytes) { return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)); }

// Files made by sox, read by python3's wave module and by ReadWave.
TEST(WaveReader, ReadsWhatPythonReads) {
    test::TempDir dir;
    struct Case {
        int channels, bits;
    };
    for (Case c : {Case{1, 8}, Case{2, 8}, Case{1, 16}, Case{2, 16}}) {
        const std::string name = "t" + std::to_string(c.channels) + "_" + std::to_string(c.bits);
        const std::string wav = (dir / (name + ".wav")).string(), raw = (dir / (name + ".raw")).string();
        int status = -1;
        // 0.1 s of sine at 11025 Hz, 8-bit unsigned or 16-bit signed, with a second tone on the
        // right channel when stereo.
        test::RunTool("sox -n -r 11025 -c " + std::to_string(c.channels) + " -b " + std::to_string(c.bits) +
                          " -e " + (c.bits == 8 ? "unsigned" : "signed") + " " + wav + " synth 0.1 sine 440" +
                          (c.channels == 2 ? " sine 697" : "") + " 2>&1",
                      &status);
        ASSERT_EQ(status, 0) << name;
        // Python prints channels, sample width in bytes, rate and frame count, and writes the raw
        // frames to the .raw file; the line built below must match it exactly, newline included.
        const std::string python = test::RunTool(
            "/usr/bin/python3 -c 'import wave,sys\nw=wave.open(sys.argv[1])\n"
            "print(w.getnchannels(),w.getsampwidth(),w.getframerate(),w.getnframes())\n"
            "open(sys.argv[2],\"wb\").write(w.readframes(w.getnframes()))' " + wav + " " + raw,
            &status);
        ASSERT_EQ(status, 0) << name;
        TWaveData data;
        ASSERT_EQ(ReadWave(Image(test::ReadFile(wav)), data), TWaveError::None) << name;
        std::ostringstream ours;
        ours << data.Format.Channels << " " << data.Format.BitsPerSample / 8 << " " << data.Format.SampleRate << " "
             << data.Frames() << "\n";
        EXPECT_EQ(ours.str(), python) << name;
        const std::string frames = test::ReadFile(raw);
        // The sample bytes must equal Python's frames byte for byte.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Samples()), data.Size), frames) << name;
    }
}

TEST(WaveReader, BrokenImagesGiveTheirErrorKind) {
    test::TempDir dir;
    const std::string wav = (dir / "f.wav").string(), flt = (dir / "float.wav").string();
    int status = -1;
    test::RunTool("sox -n -r 8000 -c 1 -b 16 " + wav + " synth 0.05 sine 440 2>&1", &status);
    ASSERT_EQ(status, 0);
    test::RunTool("sox -n -r 8000 -c 1 -b 32 -e floating-point " + flt + " synth 0.05 sine 440 2>&1", &status);
    ASSERT_EQ(status, 0);
    const std::string good = test::ReadFile(wav);
    // The data chunk id at offset 36 means a 12-byte RIFF header and a 24-byte fmt chunk, which
    // the offsets below rely on.
    ASSERT_EQ(good.substr(36, 4), "data");
    std::string oversized = good;
    // Bytes 40 to 43 hold the little-endian data size, so 0x7F in the high byte claims at least
    // 0x7F000000 bytes.
    oversized[40 + 3] = 0x7F;  // the data chunk claims 2 GB
    struct Case {
        const char* name;
        std::string bytes;
        TWaveError error;
    };
    const Case cases[] = {
        {"not RIFF", "RIFX" + good.substr(4), TWaveError::Open},
        {"empty", "", TWaveError::Open},
        {"ends in a chunk header", good.substr(0, 40), TWaveError::Open},
        {"floating point", test::ReadFile(flt), TWaveError::Format},
        {"oversized chunk", oversized, TWaveError::Buffer},
        {"no data chunk", good.substr(0, 36), TWaveError::Buffer},
    };
    for (const Case& c : cases) {
        TWaveData data;
        EXPECT_EQ(ReadWave(Image(c.bytes), data), c.error) << c.name;
    }
    // Data before the format: not readable as sound.
    std::vector<std::uint8_t> dataFirst = test::MakeWav(1, 8000, 8, {1, 2});
    // Moves everything from offset 36 to offset 12, so the data chunk comes before fmt.
    std::rotate(dataFirst.begin() + 12, dataFirst.begin() + 36, dataFirst.end());
    TWaveData data;
    EXPECT_EQ(ReadWave(Image(dataFirst), data), TWaveError::Format);
}

TEST(WaveReader, SamplesStayInTheImage) {
    // Eight data bytes at a block alignment of 2 channels times 2 bytes give 2 frames.
    const TWaveImage image = Image(test::MakeWav(2, 8000, 16, {1, 2, 3, 4, 5, 6, 7, 8}));
    TWaveData data;
    ASSERT_EQ(ReadWave(image, data), TWaveError::None);
    EXPECT_EQ(data.Image, image);
    // The samples start at offset 44 of the same image, and data holds the image itself.
    EXPECT_EQ(data.Samples(), image->data() + 44);
    EXPECT_EQ(data.Frames(), 2u);
    EXPECT_EQ(data.Format.BlockAlign, 4);
}

// Waits, bounded, until the output stops playing.
bool Ends(const ISoundOutput& output) {
    // Polls up to 500 times at 10 ms, about 5 s in all.
    for (int i = 0; i < 500 && output.Playing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !output.Playing();
}

TEST(AlsaSoundOutput, PlaysToTheNullDevice) {
    const std::unique_ptr<ISoundOutput> output = MakeAlsaSoundOutput("null");
    auto wave = std::make_shared<TWaveData>();
    ASSERT_EQ(ReadWave(Image(test::MakeWavMs(50)), *wave), TWaveError::None);
    output->Play(wave);
    // Checked only after Play, because the device is opened when a sound is played.
    if (!output->Available()) GTEST_SKIP() << "ALSA cannot open its null device here";
    EXPECT_TRUE(Ends(*output));
    EXPECT_FALSE(output->Lost());
    // Stopping a long sound, and playing again.
    ASSERT_EQ(ReadWave(Image(test::MakeWavMs(3000)), *wave), TWaveError::None);
    output->Play(wave);
    output->Stop();
    // Stop ends playing at once, before the 3-second sound is over.
    EXPECT_FALSE(output->Playing());
    output->Play(wave);
    EXPECT_TRUE(Ends(*output));
    EXPECT_FALSE(output->Lost());
}

// Without a device nothing plays and nothing is said: the device is looked
// for only when a sound is to play, and ALSA's complaints go nowhere.
TEST(AlsaSoundOutput, NoDeviceIsSilent) {
    test::TempDir dir;
    const std::filesystem::path said = dir / "stderr.txt";
    // Keeps the real stderr and sends descriptor 2 to a file until the output is destroyed.
    const int saved = ::dup(2);
    const int file = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    {
        const std::unique_ptr<ISoundOutput> output = MakeAlsaSoundOutput("qv_no_such_device");
        // Before any Play nothing has been opened, so the output still counts as available.
        EXPECT_TRUE(output->Available()) << "nothing was looked for yet";
        auto wave = std::make_shared<TWaveData>();
        EXPECT_EQ(ReadWave(Image(test::MakeWavMs(50)), *wave), TWaveError::None);
        output->Play(wave);
        EXPECT_FALSE(output->Playing());
        // The failed open on Play makes it unavailable, and playing again stays silent.
        EXPECT_FALSE(output->Available());
        output->Play(wave);
        EXPECT_FALSE(output->Playing());
    }
    ::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    EXPECT_EQ(test::ReadFile(said), "");
}

}  // namespace
}  // namespace qv
