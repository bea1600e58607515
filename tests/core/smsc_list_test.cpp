// The SMS-centre list: where it is looked for and how its lines are read.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/smsc_list.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// The search list has exactly two entries: the user copy under the "user" folder of
// QVINIT_SETTINGS_ROOT first, then the copy in the data folder passed in.
TEST(SmscList, TheUsersFolderFirstThenTheDataFolder) {
    test::TempDir dir;
    test::ScopedEnv root("QVINIT_SETTINGS_ROOT", dir.path().string());
    const auto files = SmscListFiles(dir / "data");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], dir / "user" / "orv_smsc.ini");
    EXPECT_EQ(files[1], dir / "data" / "orv_smsc.ini");
}

TEST(SmscList, LinesInFileOrderWithoutTheirLineEnds) {
    test::TempDir dir;
    const auto first = dir / "a" / "orv_smsc.ini";
    const auto second = dir / "b" / "orv_smsc.ini";
    std::filesystem::create_directories(first.parent_path());
    std::filesystem::create_directories(second.parent_path());

    EXPECT_FALSE(ReadSmscList({first, second}).has_value()) << "none there: nothing, and nothing reported";

    // Only the second path exists here, so its lines are read: CRLF ends are stripped, quotes and
    // inner blanks are kept, and the blank line stays as an empty entry.
    test::WriteFile(second, "T-Mobile \"+420603052000\"\r\nO2 +420602909909\r\n\r\nVodafone\r\n");
    EXPECT_EQ(ReadSmscList({first, second}),
              (std::vector<std::string>{"T-Mobile \"+420603052000\"", "O2 +420602909909", "", "Vodafone"}));

    // A folder where the file should be counts as no file.
    std::filesystem::create_directories(first);
    EXPECT_EQ(ReadSmscList({first, second})->size(), 4u);
    std::filesystem::remove(first);

    // Once the first path is a regular file it wins even when empty, and the second file is not
    // used.
    test::WriteFile(first, "");
    EXPECT_EQ(ReadSmscList({first, second}), std::vector<std::string>{}) << "an empty file empties the list";
    test::WriteFile(first, "\x8A" "koda +420\n");
    EXPECT_EQ(ReadSmscList({first, second}), std::vector<std::string>{"\x8A" "koda +420"});
}

}  // namespace
}  // namespace qv
