/*
 * Tests AtomicFileWriter, used as Open, any number of Write calls, then Commit. The content goes
 * to a temporary file in the target's folder, and only Commit puts it in place of the target.
 * FilesIn counts the folder's entries to show that no temporary file stays behind after a commit,
 * an abandoned writer or a failure. ModeOf reads permission bits to show that an existing file
 * keeps its mode, while a new file gets the umask or the mode given to SetNewFileMode.
 */
#include "platform/atomic_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/test_util.h"

namespace qv {
namespace {

size_t FilesIn(const std::filesystem::path& dir) {
    // Counts every entry, files and folders alike, so a leftover temporary file raises the count.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

mode_t ModeOf(const std::filesystem::path& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so the
    // result compares with octal modes such as 0640; if stat fails, the zeroed struct gives 0.
    return st.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheTargetOnlyOnCommit) {
    test::TempDir dir;
    const auto target = dir / "c.xml";
    test::WriteFile(target, "old");
    ::chmod(target.c_str(), 0640);
    {
        AtomicFileWriter file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("new "));
        ASSERT_TRUE(file.Write("content"));
        EXPECT_EQ(test::ReadFile(target), "old");  // readers still see the old file
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(test::ReadFile(target), "new content");
    // The mode set on the old file before the save carries over to the replacement.
    EXPECT_EQ(ModeOf(target), 0640u);
    // One entry: the temporary file was renamed onto the target, not left beside it.
    EXPECT_EQ(FilesIn(dir.path()), 1u);

    {
        AtomicFileWriter abandoned(target);
        ASSERT_TRUE(abandoned.Open());
        ASSERT_TRUE(abandoned.Write("half"));
    }
    // Destroying the writer without Commit keeps the old content and removes the temporary file,
    // as the count below shows.
    EXPECT_EQ(test::ReadFile(target), "new content");
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// A configuration file kept elsewhere and linked into place: saving through
// the link replaces the file it points to and keeps the link.
TEST(AtomicFile, SavingThroughASymbolicLinkKeepsTheLink) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "real");
    test::WriteFile(dir / "real" / "c.xml", "old");
    std::filesystem::create_symlink("real/c.xml", dir / "c.xml");
    AtomicFileWriter file(dir / "c.xml");
    ASSERT_TRUE(file.Open() && file.Write("new") && file.Commit());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "c.xml"));
    EXPECT_EQ(test::ReadFile(dir / "real" / "c.xml"), "new");
    // Two entries, the link and the real folder: the replacement was written inside real, not
    // beside the link.
    EXPECT_EQ(FilesIn(dir.path()), 2u);
    EXPECT_EQ(FilesIn(dir / "real"), 1u);
}

TEST(AtomicFile, NewFileFollowsTheUmask) {
    test::TempDir dir;
    const mode_t old = ::umask(027);
    AtomicFileWriter file(dir / "n.xml");
    // umask is process-wide, so it is put back before the ASSERT below can end the test early.
    const bool ok = file.Open() && file.Write("x") && file.Commit();
    ::umask(old);
    ASSERT_TRUE(ok);
    // Worked: 0666 with the umask 027 removed gives 0640.
    EXPECT_EQ(ModeOf(dir / "n.xml"), 0640u);
}

TEST(AtomicFile, ANewFileModeAppliesOnlyToANewFile) {
    test::TempDir dir;
    auto save = [](const std::filesystem::path& target) {
        AtomicFileWriter file(target);
        file.SetNewFileMode(0600);
        return file.Open() && file.Write("x") && file.Commit();
    };
    ASSERT_TRUE(save(dir / "new.eep"));
    EXPECT_EQ(ModeOf(dir / "new.eep"), 0600u);
    test::WriteFile(dir / "old.eep", "y");
    ::chmod((dir / "old.eep").c_str(), 0644);
    ASSERT_TRUE(save(dir / "old.eep"));
    // The existing file keeps 0644 even though 0600 was asked for.
    EXPECT_EQ(ModeOf(dir / "old.eep"), 0644u);
}

TEST(AtomicFile, FailuresLeaveNothingBehind) {
    test::TempDir dir;
    AtomicFileWriter missing(dir / "no" / "c.xml");
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.FailedStep(), AtomicFileWriter::TStep::Open);
    // After a failed Open, Write refuses rather than writing anywhere.
    EXPECT_FALSE(missing.Write("x"));

    std::filesystem::create_directory(dir / "folder");
    AtomicFileWriter overFolder(dir / "folder");  // a folder cannot be replaced by a file
    ASSERT_TRUE(overFolder.Open());
    ASSERT_TRUE(overFolder.Write("x"));
    // The temporary file was written; only renaming it over a folder fails.
    EXPECT_FALSE(overFolder.Commit());
    EXPECT_EQ(overFolder.FailedStep(), AtomicFileWriter::TStep::Rename);
    EXPECT_EQ(overFolder.Handle(), -1);
    // Only the folder is left: the failed commit closed and removed its temporary file.
    EXPECT_EQ(FilesIn(dir.path()), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

// A caller that clears what killed writers left must recognise the names.
TEST(AtomicFile, TemporaryFileTakesTheGivenPrefix) {
    test::TempDir dir;
    AtomicFileWriter file(dir / "s.ini", "s.ini.tmp-");
    ASSERT_TRUE(file.Open());
    ASSERT_GE(file.Handle(), 0);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // While open, the temporary file is the only entry, since the target was never created.
    ASSERT_EQ(names.size(), 1u);
    // rfind from position 0 returns 0 only when the name starts with the prefix.
    EXPECT_EQ(names[0].rfind("s.ini.tmp-", 0), 0u) << names[0];
    ASSERT_TRUE(file.Write("x") && file.Commit());
    EXPECT_EQ(test::ReadFile(dir / "s.ini"), "x");
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

}  // namespace
}  // namespace qv
