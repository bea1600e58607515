// The DTMF preview checked by independent tools: sox and python3's wave
// module read its header, and multimon-ng's DTMF decoder hears every key,
// a repeated key and a key after a pause as separate digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/qv6/dtmf_wave.h"
#include "tests/test_util.h"

namespace qv {
namespace {

std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The file name is reused across cases, so each call overwrites the previous wave.
std::filesystem::path WriteWave(const test::TempDir& dir, const std::string& name, const std::string& tones) {
    const std::vector<std::uint8_t> wave = MakeDtmfWave(tones);
    const auto file = dir / name;
    test::WriteFile(file, std::string(wave.begin(), wave.end()));
    return file;
}

// The keys multimon-ng decodes, in order.
std::string Decoded(const std::filesystem::path& file) {
    int status = -1;
    // sox resamples to 22050 Hz signed 16-bit mono raw data and pipes it into multimon-ng. stderr
    // is merged into the output so a failing tool's message shows in the assertion.
    const std::string out = test::RunTool("sox " + Quote(file) +
                                              " -t raw -r 22050 -e signed -b 16 -c 1 - | multimon-ng -q -a DTMF -t raw - 2>&1",
                                          &status);
    EXPECT_EQ(status, 0) << out;
    std::string keys;
    const std::string mark = "DTMF: ";
    // Each "DTMF: " mark is followed by one key character, and these are collected in the order
    // they were heard.
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1))
        keys += out[at + mark.size()];
    return keys;
}

TEST(DtmfDecode, ToolsReadTheHeader) {
    test::TempDir dir;
    const auto file = WriteWave(dir, "tones.wav", "1,2");
    int status = -1;
    const std::string sox = test::RunTool("sox --i " + Quote(file) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << sox;
    // The tones "1,2" give six blocks: a tone, a pause, a tone and three trailing silent blocks,
    // which is the frame count checked below.
    EXPECT_NE(sox.find("Channels       : 2"), std::string::npos) << sox;
    EXPECT_NE(sox.find("Sample Rate    : 44100"), std::string::npos) << sox;
    EXPECT_NE(sox.find("Precision      : 16-bit"), std::string::npos) << sox;
    const std::string py = test::RunTool(
        "/usr/bin/python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
        "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes())\" " +
            Quote(file),
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(py, "2 44100 2 " + std::to_string(6 * kDtmfBlockFrames) + "\n");
}

TEST(DtmfDecode, TheDecoderHearsEveryKeyOnce) {
    test::TempDir dir;
    struct Case {
        const char* tones;
        const char* heard;
    };
    // "11" checks that a repeated key without a pause is still heard twice. "1,1" has a pause
    // between, and "a,,d" checks that lower-case letters are heard as upper case across a double
    // pause.
    for (const Case c : {Case{"123456789*0#ABCD", "123456789*0#ABCD"}, Case{"11", "11"}, Case{"1,1", "11"},
                         Case{"a,,d", "AD"}}) {
        SCOPED_TRACE(c.tones);
        EXPECT_EQ(Decoded(WriteWave(dir, "keys.wav", c.tones)), c.heard);
    }
}

}  // namespace
}  // namespace qv
