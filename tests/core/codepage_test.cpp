#include "core/codepage.h"

#include <algorithm>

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
// iconv converts all the defined bytes of the page in one run.
TEST_P(CodePageVsIconv, EveryDefinedByteMatches) {
    const PageCase pc = GetParam();
    std::string in;
    for (int b = 0; b < 256; ++b)
        if (IsDefinedByte(pc.cp, static_cast<unsigned char>(b))) in.push_back(static_cast<char>(b));
    test::TempDir dir;
    test::WriteFile(dir / "in", in);
    // A NUL byte is fine for iconv; each byte gives one UTF-32 code unit.
    const std::string out = test::RunTool(std::string("iconv -f ") + pc.iconvName +
                                          " -t UTF-32LE " + (dir / "in").string());
    // iconv stops at the first byte it cannot convert.
    ASSERT_EQ(out.size(), 4 * in.size())
        << "iconv stopped at byte " << int{static_cast<unsigned char>(in[std::min(out.size() / 4, in.size() - 1)])};
    for (size_t i = 0; i < in.size(); ++i) {
        const int b = static_cast<unsigned char>(in[i]);
        const auto* u = reinterpret_cast<const unsigned char*>(out.data() + 4 * i);
        const char32_t expected = u[0] | u[1] << 8 | u[2] << 16 | static_cast<char32_t>(u[3]) << 24;
        EXPECT_EQ(ByteToUnicode(pc.cp, static_cast<unsigned char>(b)), expected) << "byte " << b;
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
