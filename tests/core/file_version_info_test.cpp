/*
 * Checks that a default TFileVersionInfo carries the running program's version texts. Pointing it
 * at another executable empties every text, and pointing it back restores them.
 */
#include "core/file_version_info.h"

#include <gtest/gtest.h>

#include "qv_version.h"

namespace qv {
namespace {

TEST(FileVersionInfo, TheRunningProgramHasItsVersionTextsOtherFilesNone) {
    TFileVersionInfo info;
    EXPECT_EQ(info.ExecutableFile(), TFileVersionInfo::ProgramPath());
    EXPECT_FALSE(info.ExecutableFile().empty());
    EXPECT_EQ(info.CountryCode, "040504E2");
    EXPECT_EQ(info.ProductName, "QV Init");
    EXPECT_EQ(info.ProductVersion, QV_VERSION);
    EXPECT_EQ(info.FileVersion, QV_VERSION);
    EXPECT_EQ(info.CompanyName, "ORV s.r.o.");

    info.SetExecutableFile("/bin/sh");
    EXPECT_EQ(info.ExecutableFile(), "/bin/sh");
    // All six texts, FileDescription included, must come out empty for /bin/sh.
    for (const std::string* s : {&info.CountryCode, &info.ProductName, &info.ProductVersion, &info.FileVersion,
                                 &info.CompanyName, &info.FileDescription})
        EXPECT_TRUE(s->empty()) << *s;
    info.SetExecutableFile(TFileVersionInfo::ProgramPath());
    EXPECT_EQ(info.ProductVersion, QV_VERSION);
}

}  // namespace
}  // namespace qv
