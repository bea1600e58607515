/*
 * Tests the terminal's text formatting and its log file. Byte chunks of numbered types become
 * prefixed, coloured runs of display text: the formatter ends a line when the type changes, wraps
 * long lines, writes control bytes as escapes and can stamp line counts and times. Output replays
 * the formatter the way the window keeps its text, so each expected string is what is shown.
 * Further tests cover how many lines a trim removes, the bytes sent for hex text, and the log
 * file's creation, separators, single holder and size cap.
 */
#include "link/terminal_text.h"
#include "link/terminal_log.h"

#include "core/codepage.h"
#include "tests/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qv {
namespace {

// The run colours the formatter gives: type 0 text is black, escapes and type 2 lines blue, type 8
// lines green.
constexpr TColor kBlack = RGBColor(0, 0, 0);
constexpr TColor kBlue = RGBColor(0, 0, 255);
constexpr TColor kGreen = RGBColor(0, 128, 0);

// The fixed calendar time behind every stamped time, so a stamp reads 13:05:07 with the 250 ms
// added below.
const TCalendarTime kWhen{2024, 1, 2, 13, 5, 7, 2};

// The output as the window keeps it: the runs appended, a line end for every
// ended line, and the last line's length taken from the text so far.
struct Output {
    TTerminalText term;
    std::string text;
    std::vector<TTermRun> runs;
    std::uint32_t tick = 10000;
    TDateTime time = CalendarToDateTime(kWhen, 250);

    // Gives AddData the open line's length so wrapping counts what the line already holds; with no
    // line end yet, that is the whole text.
    TTermOutput Add(std::string_view data, int type) {
        const auto lastBreak = text.rfind('\n');
        const int last = static_cast<int>(lastBreak == std::string::npos ? text.size() : text.size() - lastBreak - 1);
        TTermOutput out = term.AddData(data, type, last, tick, time);
        text += out.PlainText();
        runs.insert(runs.end(), out.Runs.begin(), out.Runs.end());
        return out;
    }
    // EndLine reports whether a line was open, so a line end is added only then and ending twice
    // adds one.
    void End() {
        if (term.EndLine()) text += '\n';
    }
    // A text without a line end gives one length; a trailing line end gives a last length of 0.
    std::vector<std::size_t> LineLengths() const {
        std::vector<std::size_t> lengths;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lengths.push_back(end - start);
        lengths.push_back(text.size() - start);
        return lengths;
    }
};

TEST(TerminalText, LinesAsTheyAreShown) {
    struct Step {
        std::string data;  // empty: end the line
        int type;
    };
    struct Case {
        const char* name;
        TTermShowOptions options;
        std::vector<Step> steps;
        std::string shown;
    };
    // Each case feeds its steps to a fresh Output; the type picks the prefix, "+ " for 0, " - "
    // for 1 and 5, "E " for 6 and 8, "? " for 14.
    const Case cases[] = {
        {"control bytes as escapes", 0, {{"AB\x07" "C", 0}}, "+ AB<#07>C"},
        {"hex", 0, {{"ABC", 2}}, "+ # 41 42 43"},
        {"one type continues, another ends the line first", 0,
         {{"AB", 0}, {"CD", 0}, {"E", 1}}, "+ ABCD\n - E"},
        {"byte 127 stays itself, 128 does not", 0, {{"\x7F\x80", 0}}, "+ \x7F<#80>"},
        {"line counts and times", votsoShowLineCounts | votsoShowTimes,
         {{"a", 0}, {"", 0}, {"b", 0}, {"", 0}, {"c", 0}},
         "   1 @ 13:05:07.250: + a\n   2 @ 13:05:07.250: + b\n   3 @ 13:05:07.250: + c"},
        {"counts alone, counted per type", votsoShowLineCounts,
         {{"a", 0}, {"b", 1}, {"c", 0}}, "   1: + a\n   1:  - b\n   2: + c"},
        {"times alone", votsoShowTimes, {{"x", 5}}, "13:05:07.250:  - x"},
        {"type 14 with no line open continues the last line and opens none", 0,
         {{"ok", 8}, {"", 0}, {"?", 14}, {"!", 14}, {"r", 0}}, "E ok\n?!+ r"},
        {"type 14 ends an open line and then leaves none open", 0,
         {{"r", 0}, {"bad", 14}, {"s", 0}}, "+ r\n? bad+ s"},
        {"raw text breaks at each of CR LF, CR and LF", 0,
         {{"one\r\ntwo\nthree\rfour", 8}}, "E one\ntwo\nthree\nfour"},
        {"raw text keeps every other byte", 0, {{"\x8A\t\x01<b>", 6}}, "E \x8A\t\x01<b>"},
    };
    for (const Case& c : cases) {
        Output out;
        out.term.ShowOptions = c.options;
        for (const Step& s : c.steps) {
            if (s.data.empty())
                out.End();
            else
                out.Add(s.data, s.type);
        }
        EXPECT_EQ(out.text, c.shown) << c.name;
    }
}

TEST(TerminalText, ColoursOfTextAndEscapes) {
    Output out;
    out.Add("AB\x07" "C", 0);
    // The escape is a run of its own, so it can take its colour between the black text around it.
    EXPECT_EQ(out.runs, (std::vector<TTermRun>{{"+ AB", kBlack}, {"<#07>", kBlue}, {"C", kBlack}}));
    out.Add("D", 2);  // the line end takes the new type's colour
    EXPECT_EQ(out.runs.back(), (TTermRun{"\n+ # 44", kBlue}));
    out.Add("ok", 8);
    EXPECT_EQ(out.runs.back(), (TTermRun{"\nE ok", kGreen}));
}

TEST(TerminalText, LongDataWrapsJustPastTheLineWidth) {
    Output out;
    out.Add(std::string(1200, 'x'), 0);
    // The 1202 characters, the prefix "+ " and 1200 bytes, come out as 501, 501 and 200; continued
    // lines have no prefix.
    EXPECT_EQ(out.LineLengths(), (std::vector<std::size_t>{501, 501, 200}));
    // A continued line wraps by the length it already has; escapes count five.
    Output more;
    more.term.MaxCharsPerLine = 10;
    more.Add("12345678", 0);
    more.Add(std::string("\x01\x02", 2), 0);
    // The open line is already 10 long, not past 10, so "<#01>" still joins it and makes 15; being
    // past 10, it wraps before "<#02>".
    EXPECT_EQ(more.text, "+ 12345678<#01>\n<#02>");
    EXPECT_EQ(more.LineLengths(), (std::vector<std::size_t>{15, 5}));
}

TEST(TerminalText, TimingFieldsAndCounters) {
    Output out;
    // Two seconds before the first output, so the first receive has a time to measure from.
    out.term.SetLastOutputTime(out.tick - 2000);
    EXPECT_EQ(out.Add("r", 0).Timing, TTermTiming::Receive);
    out.tick += 35;
    const TTermOutput sent = out.Add("s", 3);
    EXPECT_EQ(sent.Timing, TTermTiming::Send);
    EXPECT_EQ(sent.TimingMs, 35u);
    out.tick += 500;
    // Type 8 reports no timing and leaves the last time at 10035, not 10535.
    EXPECT_EQ(out.Add("status", 8).Timing, TTermTiming::None);  // and keeps the last time
    out.tick = 10;  // the tick wrapped
    // The gap is taken in unsigned arithmetic from 10035, so it wraps round rather than going
    // negative.
    EXPECT_EQ(out.Add("r", 4).TimingMs, 10u - (10000u + 35u));
    EXPECT_EQ(out.term.LineCounter(0), 1u);
    EXPECT_EQ(out.term.LineCounter(4), 1u);
    out.term.Clear();
    // Clear resets the per-type counters and closes the open line.
    EXPECT_EQ(out.term.LineCounter(4), 0u);
    EXPECT_EQ(out.term.OpenLineType(), kTermNoLine);
    EXPECT_TRUE(out.term.AddData("", 0, 0, 0, 0).Runs.empty());
}

TEST(TerminalText, Trim) {
    // Lines of ten characters (a line end counts one).
    const auto start = [](int line) { return line * 11; };
    struct Case {
        const char* name;
        int lines, adding, maxLines, maxChars, removed;
    };
    const Case cases[] = {
        {"within both limits", 1100, 10, 1100, 65535, 0},
        {"one line over: the newest 990 stay", 1101, 10, 1100, 65535, 111},
        {"the main window's limits: 9900 stay", 11001, 10, 11000, 6553500, 1101},
        {"over the characters: as few lines as make room", 100, 30, 1100, 1000, 12},
        {"more than the limit at once: everything", 100, 5000, 1100, 1000, 100},
        {"over both: the larger cut", 1101, 10, 1100, 11000, 111},
    };
    for (const Case& c : cases) {
        const int length = c.lines * 11 - 1;
        const int removed = TermLinesToTrim(c.lines, length, c.adding, c.maxLines, c.maxChars, start);
        EXPECT_EQ(removed, c.removed) << c.name;
        // When every line goes the room check is skipped, since adding 5000 can never fit 1000.
        if (removed < c.lines) {
            EXPECT_LE(length - start(removed) + c.adding, c.maxChars) << c.name;
        }
    }
}

TEST(TerminalText, BytesToSend) {
    // The hex digits are decoded and the chosen line end appended; with the flag false, as for
    // "1B", no line end is added.
    EXPECT_EQ(TermBytesToSend("41 54 ", true, TTermLineEnd::Enter), "AT\r");
    EXPECT_EQ(TermBytesToSend("41 54 ", true, TTermLineEnd::CtrlZ), "AT\x1A");
    EXPECT_EQ(TermBytesToSend("41 54 ", true, TTermLineEnd::Esc), "AT\x1B");
    EXPECT_EQ(TermBytesToSend("1B", false, TTermLineEnd::Enter), "\x1B");
    EXPECT_EQ(TermBytesToSend("", true, TTermLineEnd::Enter), "\r");
}

// ---------------------------------------------------------------- log file

TEST(TerminalLog, PrivateNewFileWithASeparatorThenTheText) {
    test::TempDir dir;
    const auto path = dir / "term.log";
    {
        TTerminalLog log;
        ASSERT_TRUE(log.Open(path.string()));
        log.Append("+ AB\r\n", 1000000);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A new file starts with a blank-line separator before the text and is readable and writable
    // by its owner alone.
    EXPECT_EQ(test::ReadFile(path), "\r\n\r\n+ AB\r\n");
    // Opened again, it goes on at the end.
    TTerminalLog log;
    ASSERT_TRUE(log.Open(path.string()));
    log.Append("x", 1000000);
    EXPECT_EQ(test::ReadFile(path), "\r\n\r\n+ AB\r\n\r\n\r\nx");
    // Held by one terminal alone.
    TTerminalLog other;
    // A second log on a file one log holds fails to open, and its Append writes nothing.
    EXPECT_FALSE(other.Open(path.string()));
    other.Append("lost", 1000000);
    EXPECT_EQ(test::ReadFile(path), "\r\n\r\n+ AB\r\n\r\n\r\nx");
}

TEST(TerminalLog, ASymbolicLinkInItsPlaceIsRefused) {
    test::TempDir dir;
    test::WriteFile(dir / "target", "keep");
    std::filesystem::create_symlink(dir / "target", dir / "term.log");
    TTerminalLog log;
    // The file's place holds a symbolic link, so opening fails and the target keeps its bytes.
    EXPECT_FALSE(log.Open((dir / "term.log").string()));
    log.Append("x", 1000000);
    EXPECT_EQ(test::ReadFile(dir / "target"), "keep");
    EXPECT_FALSE(log.Open((dir / "no-such-folder" / "term.log").string()));
}

TEST(TerminalLog, TooLongAFileKeepsItsNewestPart) {
    test::TempDir dir;
    const auto path = dir / "term.log";
    TTerminalLog log;
    ASSERT_TRUE(log.Open(path.string()));
    std::string all = "\r\n\r\n";
    for (int i = 0; i < 30; ++i) {
        const std::string piece = "line " + std::to_string(i) + "\r\n";
        log.Append(piece, 100);
        all += piece;
        // Mirrors the log's cap: once past 100 bytes, only the newest 90 remain.
        if (all.size() > 100) all = all.substr(all.size() - 90);
        ASSERT_EQ(test::ReadFile(path), all) << i;
    }
    // The loop ends right after a cut, so the file ends at 90 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 90u);
}

}  // namespace
}  // namespace qv
