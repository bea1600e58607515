/*
 * Checks TOrvFileStream against the real file system. A stream from CreateReadWrite writes binary
 * bytes, including a zero byte, then seeks from the end and reads them back, and its descriptor is
 * closed when it leaves scope. A read-only stream still reads after a move and refuses writes.
 * Each way an open can fail raises EQvError naming the file.
 */
#include "core/file_stream.h"

#include <string>

#include <gtest/gtest.h>

#include "core/error.h"
#include "tests/test_util.h"

namespace qv {
namespace {

TEST(TOrvFileStream, WritesReadsSeeksAndClosesItsHandle) {
    test::TempDir dir;
    const auto path = dir / "data.bin";
    // The descriptor number is kept outside the block so it can still be probed after the stream
    // is destroyed.
    int fd = -1;
    {
        auto out = TOrvFileStream::CreateReadWrite(path, O_CREAT | O_TRUNC);
        fd = out.Handle();
        // The close-on-exec flag must be set on the descriptor itself.
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        const std::string bytes("abc\0def", 7);
        out.Write(bytes.data(), bytes.size());
        EXPECT_EQ(out.Size(), 7);
        // On the 7-byte file, 3 back from the end lands at 7 - 3 = 4, the start of "def".
        EXPECT_EQ(out.Seek(-3, TSeekOrigin::soEnd), 4);
        char buf[8] = {};
        EXPECT_EQ(out.Read(buf, sizeof buf), 3u);  // short only at the end
        EXPECT_EQ(std::string(buf, 3), "def");
        EXPECT_EQ(out.Position(), 7);
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed with the stream
    EXPECT_EQ(test::ReadFile(path), std::string("abc\0def", 7));

    TOrvFileStream in(path, O_RDONLY);
    // The moved-to stream starts at position 0, so its first read returns "abc".
    TOrvFileStream moved(std::move(in));
    char buf[3];
    EXPECT_EQ(moved.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_THROW(moved.Write("x", 1), EQvError);  // opened for reading only
}

TEST(TOrvFileStream, FailureToOpenNamesTheFile) {
    test::TempDir dir;
    test::WriteFile(dir / "exists", "x");
    const struct {
        std::filesystem::path path;
        int flags;
    } cases[] = {
        {dir / "missing" / "a.xml", O_RDWR | O_CREAT},
        {dir / "none.xml", O_RDONLY},
        {dir / "exists", O_RDWR | O_CREAT | O_EXCL},
    };
    for (const auto& c : cases) {
        try {
            TOrvFileStream stream(c.path, c.flags);
            ADD_FAILURE() << c.path << " opened";
        } catch (const EQvError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + c.path.string());
        }
    }
}

}  // namespace
}  // namespace qv
