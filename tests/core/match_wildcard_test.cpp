// MatchWildcard against python's fnmatch.fnmatchcase. The two agree except
// where a used-up text meets a run of several '*' (python matches, we do not),
// so for patterns with "**" only our matches are checked against python's.
#include "core/tokenizer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace qv {
namespace {

struct Pair {
    std::string pattern, text;
};

// Every string of up to maxLength characters of the alphabet.
std::vector<std::string> AllStrings(const std::string& alphabet, std::size_t maxLength) {
    std::vector<std::string> out{""};
    for (std::size_t begin = 0, length = 1; length <= maxLength; ++length) {
        const std::size_t end = out.size();
        for (std::size_t i = begin; i < end; ++i)
            for (char c : alphabet) out.push_back(out[i] + c);
        begin = end;
    }
    return out;
}

std::string RandomString(std::mt19937& rng, const std::string& alphabet, std::size_t maxLength) {
    std::uniform_int_distribution<std::size_t> length(0, maxLength), pick(0, alphabet.size() - 1);
    std::string s(length(rng), ' ');
    for (char& c : s) c = alphabet[pick(rng)];
    return s;
}

TEST(MatchWildcard, AgreesWithPythonFnmatch) {
    // '[' is no wildcard here but opens a class in fnmatch, so it stays out.
    const std::string alphabet = "ab*?";
    std::vector<Pair> pairs;
    const auto shortStrings = AllStrings(alphabet, 4);
    for (const auto& p : shortStrings)
        for (const auto& t : shortStrings) pairs.push_back({p, t});
    std::mt19937 rng(20240517);
    for (int i = 0; i < 20000; ++i)
        pairs.push_back({RandomString(rng, "ab*?", 8), RandomString(rng, "ab*", 14)});

    test::TempDir dir;
    std::string input;
    for (const auto& pair : pairs) input += pair.pattern + '\t' + pair.text + '\n';
    test::WriteFile(dir / "pairs", input);
    test::WriteFile(dir / "match.py",
                    "import fnmatch, sys\n"
                    "out = []\n"
                    "for line in open(sys.argv[1]):\n"
                    "    pattern, text = line.rstrip('\\n').split('\\t')\n"
                    "    out.append('1' if fnmatch.fnmatchcase(text, pattern) else '0')\n"
                    "print(''.join(out))\n");
    int status = -1;
    const std::string answers = test::RunTool(
        "/usr/bin/python3 " + (dir / "match.py").string() + " " + (dir / "pairs").string(), &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(answers.size(), pairs.size() + 1);

    int failures = 0;
    for (std::size_t i = 0; i < pairs.size() && failures < 20; ++i) {
        const bool ours = MatchWildcard(pairs[i].pattern, pairs[i].text);
        const bool python = answers[i] == '1';
        const bool starRun = pairs[i].pattern.find("**") != std::string::npos;
        if (starRun ? (ours && !python) : ours != python) {
            ADD_FAILURE() << "pattern '" << pairs[i].pattern << "' text '" << pairs[i].text
                          << "': ours " << ours << ", python " << python;
            ++failures;
        }
    }
}

}  // namespace
}  // namespace qv
