// Monitoring information blocks and the texts of the monitoring values.
#include "link/qv_monitoring.h"

#include <gtest/gtest.h>

#include <numeric>

#include "core/format.h"
#include "core/value_text.h"
#include "tests/debug_alerts.h"

namespace qv {
namespace {

TEST(MonInfo, RecordsBuildTypedItemsWithDependantsAndTemplates) {
    const TQvBytes block = {
        0x00, 0x00, 0x00, 0x05,                    // format 0, 5 items
        0x05, 0x03, 0x02, 0x02, 0x10, 0x00,        // L 5: two outputs, group 3, indexes 2 and 3
        0x06, 0x01, 0x00, 0x01, 0x30, 0x00, 0x00,  // L 6: dependant count 0, no text
        0x0B, 0x07, 0x00, 0x01, 0x20, 0x00, 0x01, 0x00, 0x09,  // word, dependant 9 (none)
        '%', 'd', '_', 'm', 'A',                   // its template
        0x05, 0x07, 0x05, 0x01, 0x77, 0x77,        // unknown type
    };
    const TMonInfoParse r = ParseMonInfo(block, MonInfoSumText(block, static_cast<std::uint32_t>(block.size())));
    ASSERT_EQ(r.Items.size(), 5u);
    EXPECT_FALSE(r.Faulty);
    auto item = [&](std::size_t i) { return static_cast<const TQV6v3_Monitoring*>(r.Items[i].get()); };
    EXPECT_EQ(item(1)->IdText, "1000 3");
    EXPECT_EQ(item(1)->Group, 3);
    EXPECT_NE(dynamic_cast<TQvUniversal_Monitoring_DOut*>(item(1)->Value.get()), nullptr);
    EXPECT_NE(dynamic_cast<TQvUniversal_Monitoring_AInState*>(item(2)->Value.get()), nullptr);
    EXPECT_TRUE(item(2)->Dependants.empty());
    auto* word = dynamic_cast<TQvUniversal_Monitoring_Word*>(item(3)->Value.get());
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->Template, "%(1)_mA");
    EXPECT_EQ(item(3)->Dependants, (std::vector<TQvUniversal_Monitoring*>{nullptr}));
    EXPECT_EQ(item(4)->Value, nullptr);
}

TEST(MonInfo, BadBlocksBuildNothingOrWhatFits) {
    test::ExpectDebugAlerts alerts(1);  // the block cut short
    // Format 1; shorter than the header; a dependant word cut off.
    EXPECT_TRUE(ParseMonInfo(TQvBytes{0x00, 0x01, 0x00, 0x02}, "").Items.empty());
    EXPECT_TRUE(ParseMonInfo(TQvBytes{0x00, 0x00, 0x00}, "").Items.empty());
    const TMonInfoParse cut = ParseMonInfo(TQvBytes{0x00, 0x00, 0x00, 0x01, 0x07, 0x01, 0x00, 0x01, 0x00, 0x00,
                                                    0x02, 0x00, 0x00, 0x00},
                                           "");
    EXPECT_TRUE(cut.Faulty);
    ASSERT_EQ(cut.Items.size(), 1u);
    EXPECT_EQ(cut.Items[0]->Value, nullptr);
}

TEST(MonInfo, TheFaultyFirmwaresBlockIsReplacedByTheBuiltInOne) {
    // 49 bytes whose sum is 0x04A5.
    TQvBytes block(49, 0x18);
    block[0] = 0x18 + (0x04A5 - 49 * 0x18);
    ASSERT_EQ(std::accumulate(block.begin(), block.end(), 0), 0x04A5);
    const TMonInfoParse r = ParseMonInfo(block, MonInfoSumText(block, 49));
    ASSERT_EQ(r.Items.size(), 34u);
    EXPECT_NE(r.AutoStateItem, nullptr);
    EXPECT_NE(r.OperatorItem, nullptr);
    EXPECT_EQ(r.SignalItem, r.Items[2].get());
    EXPECT_EQ(r.Items[4]->Dependants, (std::vector<TQvUniversal_Monitoring*>{r.Items[21].get()}));
    EXPECT_EQ(r.Items[33]->IdText, "0001 10");
    EXPECT_FALSE(r.Faulty);
    EXPECT_EQ(MonInfoSumText(block, 0xFFFE), "XXXX");
}

TEST(MonitoringValues, WordTextsFollowTheirTemplate) {
    struct Case {
        const char* text;
        std::uint16_t raw;
        std::string want;
    };
    const std::string widest(kMaxMsgWidth, ' ');
    const Case cases[] = {
        {"%d_mA", 0x7FFF, "Inf_mA"},
        {"%d_mA", 0x8000, "?"},
        {"%d_mA", 12, "12_mA"},
        // The template keeps its blanks; the words that end the text and
        // read as numbers are the offset, scale and base (missing: 0, 1, 0).
        {"%d mA", 1000, "1000 mA"},
        {"%d mA", 0x7FFF, "Inf mA"},
        {"%.1d V 100 2 0", 125, FixedPointToStr(50, 1) + " V"},  // (125 - 100) * 2 + 0
        {"%.1d_V 100 2", 125, FixedPointToStr(50, 1) + "_V"},
        {"%d mA,10", 15, "5 mA"},
        {"%d mA 10 2 1", 15, "11 mA"},
        {"%d%% 0 0.5 0", 5, "2%"},     // 2.5 rounds to even
        {"%d 0 1 0", 0x8001, "32769"},  // raw is unsigned
        {"%d x 1.5", 2, "2 x 1.5"},     // no integer offset: all template
        {"%d 1 2 3 4", 10, "28 1"},     // three numbers at most: (10 - 2) * 3 + 4
        // printf-style conversions show the value in their field.
        {"%3d mA", 7, "  7 mA"},
        {"%-3d|", 7, "7  |"},
        {"%05d 100", 88, "-0012"},
        {"%-05d| 100", 88, "-12  |"},
        {"%4d 0 1 0", 0x7FFF, " Inf"},
        {"%6.2d", 1234, " " + FixedPointToStr(1234, 2)},
        {"%+#d", 5, "5"},
        {"%5d1", 5, "    51"},  // a digit after the conversion stays text
        // A device's text cannot name other arguments, nor a width beyond the bound.
        {"%d|%9999999:1|%2 0 1 0", 7, "7|%9999999:1|%2"},
        {"%x 0 1 0", 3, "3x"},
        {"%2000000000:1", 7, widest.substr(1) + "7:1"},
        {"%2000000000d", 7, widest.substr(1) + "7"},
    };
    for (const auto& c : cases) {
        TQvUniversal_Monitoring_Word word(c.text);
        word.Raw = c.raw;
        std::string text;
        word.GetText(text);
        EXPECT_EQ(text, c.want) << c.text;
    }
}

TEST(MonitoringValues, UpdatesReadTheirBytesAndOutputsCarryRequests) {
    const TQvBytes reply = {0x01, 0x02, 0x07, 'a', 'b', 0x00, 0x34, 0x12, 0x09};
    std::size_t pos = 0;
    TQvUniversal_Monitoring_DIn in;
    TQvUniversal_Monitoring_DOut out;
    TQvUniversal_Monitoring_AInState ain;
    TQvUniversal_Monitoring_String str;
    TQvUniversal_Monitoring_Word word;
    TQvUniversal_Monitoring_ROByte ro;
    EXPECT_TRUE(in.Update(pos, reply));
    EXPECT_TRUE(out.Update(pos, reply));
    EXPECT_TRUE(ain.Update(pos, reply));
    EXPECT_TRUE(str.Update(pos, reply));
    EXPECT_TRUE(word.Update(pos, reply));
    EXPECT_TRUE(ro.Update(pos, reply));
    EXPECT_EQ(pos, reply.size());
    std::string t;
    in.GetText(t);
    EXPECT_EQ(t, "1");
    out.GetText(t);
    EXPECT_EQ(t, "P");
    ain.GetText(t);
    EXPECT_EQ(t, "H");
    str.GetText(t);
    EXPECT_EQ(t, "ab");
    EXPECT_EQ(word.Raw, 0x1234);
    ro.GetText(t);
    EXPECT_EQ(t, "09");
    // Past the end: a word and a byte stay, a text without its end is empty.
    EXPECT_FALSE(word.Update(pos, reply));
    EXPECT_FALSE(ro.Update(pos, reply));
    std::size_t at = 3;
    const TQvBytes open = {0, 0, 0, 'x'};
    str.Update(at, open);
    EXPECT_EQ(str.Text, "");
    EXPECT_EQ(at, 3u);

    // Requests: one equal to both states sends nothing; a pulse asked twice is one.
    TQvUniversal_Monitoring_DOut o;
    o.RequestState(false);
    EXPECT_FALSE(o.HasRequest());
    o.RequestImpulse();
    o.RequestImpulse();
    EXPECT_TRUE(o.TakeRequest());
    EXPECT_FALSE(o.TakeRequest());
    TQvBytes bytes;
    o.GetRequestBytes(bytes);
    EXPECT_EQ(bytes, TQvBytes{0x02});
}

}  // namespace
}  // namespace qv
