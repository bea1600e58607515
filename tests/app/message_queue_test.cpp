/*
 * Tests the message helpers in isolation: PictureForFlags maps icon flags to a picture,
 * MeasureMessage wraps and sizes text through a supplied ITextMeasure, and TMessageQueue hands out
 * entries first in, first out.
 */
#include "app/message_queue.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Every character 10 pixels wide.
class TenPixels : public ITextMeasure {
public:
    // Width counts bytes, so each byte of a multibyte character adds 10 pixels.
    int TextWidth(std::string_view text) const override { return static_cast<int>(text.size()) * 10; }
};

TEST(MessageQueue, PictureFollowsTheIconFlags) {
    const std::pair<unsigned, TMsgPicture> cases[] = {
        {48, TMsgPicture::Warning},      {16, TMsgPicture::Error},   {64, TMsgPicture::Information},
        {0, TMsgPicture::Information},   {32, TMsgPicture::Information}, {0x13, TMsgPicture::Error},
        {0x34, TMsgPicture::Warning},
    };
    // Extra bits outside the icon values do not change the choice: 0x13 is 16 plus 3 and still
    // gives Error. Both 32 and 0 give Information.
    for (const auto& [flags, picture] : cases) EXPECT_EQ(PictureForFlags(flags), picture) << flags;
}

TEST(MessageQueue, SizeRuleWrapsAt400PixelsAndKeeps32PixelsOfText) {
    const TenPixels measure;
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        int width, height;
    };
    const std::string forty(40, 'x');
    const Case cases[] = {
        {"short text keeps the minimum height", "OK", {"OK"}, 20, 32},
        {"exactly 400 stays one line", forty, {forty}, 400, 32},
        {"a long word splits", forty + "y", {forty, "y"}, 400, 32},
        {"line breaks break, a last one adds no line", "a\r\nbb\ncc\n", {"a", "bb", "cc"}, 20, 3 * 13},
        {"words wrap at 400", std::string(30, 'a') + " " + std::string(20, 'b') + " c",
         {std::string(30, 'a'), std::string(20, 'b') + " c"}, 300, 32},
        {"many lines grow the height", "1\n2\n3\n4\n5", {"1", "2", "3", "4", "5"}, 10, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 13 is the line height. Height is the larger of 32 and lines times 13, so 3 lines
        // give 39 and 5 give 65. Width is the widest line, so 30 letters give 300.
        const TMessageExtent e = MeasureMessage(c.text, measure, 13);
        EXPECT_EQ(e.Lines, c.lines);
        EXPECT_EQ(e.Width, c.width);
        EXPECT_EQ(e.Height, c.height);
    }
}

TEST(MessageQueue, EntriesShowOneAfterAnotherInOrder) {
    TMessageQueue queue;
    EXPECT_EQ(queue.First(), nullptr);
    EXPECT_FALSE(queue.Next());
    // Add returns true only when the queue was empty, meaning the caller must show this entry now.
    // Later entries wait.
    EXPECT_TRUE(queue.Add({"one", "QV Init", 64}));
    EXPECT_FALSE(queue.Add({"two", "QV Init", 16}));
    EXPECT_FALSE(queue.Add({"three", "QV Init", 48}));
    std::vector<std::string> shown{queue.First()->Text};
    while (queue.Next()) shown.push_back(queue.First()->Text);
    EXPECT_EQ(shown, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_TRUE(queue.Add({"again", "", 0}));
}

}  // namespace
}  // namespace qv
