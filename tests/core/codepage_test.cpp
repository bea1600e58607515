#include "core/codepage.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace qv {
namespace {

struct PageCase {
    CodePage cp;
    const char* iconvName;
};

class CodePageVsIconv : public ::testing::TestWithParam<PageCase> {};

// Every defined byte decodes as iconv decodes it, and encodes back to itself.
TEST_P(CodePageVsIconv, EveryDefinedByteMatches) {
    const PageCase pc = GetParam();
    test::TempDir dir;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (!IsDefinedByte(pc.cp, byte)) continue;
        const std::string in(1, static_cast<char>(byte));
        test::WriteFile(dir / "in", in);
        // A NUL byte is fine for iconv; the output is one UTF-32 code unit.
        const std::string out = test::RunTool(std::string("iconv -f ") + pc.iconvName +
                                              " -t UTF-32LE " + (dir / "in").string());
        ASSERT_EQ(out.size(), 4u) << "byte " << b;
        const char32_t expected = static_cast<unsigned char>(out[0]) |
                                  static_cast<unsigned char>(out[1]) << 8 |
                                  static_cast<unsigned char>(out[2]) << 16 |
                                  static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24;
        EXPECT_EQ(ByteToUnicode(pc.cp, byte), expected) << "byte " << b;
        EXPECT_EQ(UnicodeToByte(pc.cp, expected), b) << "byte " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, CodePageVsIconv,
                         ::testing::Values(PageCase{CodePage::Cp1250, "CP1250"},
                                           PageCase{CodePage::Cp1252, "CP1252"}),
                         [](const auto& info) { return std::string(info.param.iconvName); });

TEST(CodePage, UndefinedBytesRoundTripAndUnmappableCharsAreReplaced) {
    for (CodePage cp : {CodePage::Cp1250, CodePage::Cp1252}) {
        std::string all;
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
        EXPECT_EQ(EncodeCodePage(cp, DecodeCodePage(cp, all)), all);
    }
    EXPECT_FALSE(IsDefinedByte(CodePage::Cp1250, 0x81));
    EXPECT_EQ(UnicodeToByte(CodePage::Cp1250, U'\u00E0'), -1);  // a grave: not in Central European
    EXPECT_EQ(EncodeCodePage(CodePage::Cp1250, U"\u010Ce\u00E0\U0001F600", '?'), "\xC8" "e??");
}

}  // namespace
}  // namespace qv
