/*
 * Tests the serial port layer, partly on pseudo-terminals and partly on pure functions.
 * SerialDevicePath turns port names into device paths, and BuildTermios turns line settings into
 * termios flags. TSerialPort opens a device, applies and reads back settings, reports failures
 * with advice, holds the device against other openers and restores the settings it found. Where
 * possible the checks use readers outside TSerialPort: stty and python3 on the pty's far end, and
 * a forked second opener. Each port test opens the port before calling Apply, ReadSettings or the
 * modem calls.
 */
#include "platform/serial_port.h"

#include "tests/platform/pty_pair.h"
#include "tests/test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace qv {
namespace {

using Pty = test::PtyPair;

TEST(SerialPort, PortNamesBecomeDevicePathsAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com2", "/dev/ttyS1"},
        {"COM10", "/dev/ttyS9"},
        {"\\\\?\\COM3", "/dev/ttyS2"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-x-port0", "/dev/serial/by-id/usb-x-port0"},
        {"COM0", nullptr},
        {"COM01", nullptr},
        {"COM", nullptr},
        {"COM1x", nullptr},
        {"COM99999", nullptr},
        {"ttyUSB0", nullptr},
        {"../dev/ttyS0", nullptr},
        {"", nullptr},
    };
    for (const auto& [name, path] : cases) {
        const auto got = SerialDevicePath(name);
        if (path)
            EXPECT_EQ(got.value_or("(none)"), path) << name;
        else
            EXPECT_FALSE(got) << name << " -> " << *got;
    }
}

TEST(SerialPort, TermiosFlagsForLineSettings) {
    struct Case {
        int byteSize, parity, stopBits;
        tcflag_t flags;  // CSIZE, CSTOPB, PARENB, PARODD, CMSPAR
        const char* error;
    };
    // Parity codes 0 to 4 give none, odd, even, mark (PARODD with CMSPAR) and space (CMSPAR
    // alone); stop-bit codes 0, 1 and 2 mean one, one and a half and two, with 1.5 taken only with
    // 5 data bits and 2 refused with 5.
    const Case cases[] = {
        {8, 0, 0, CS8, nullptr},
        {7, 2, 2, CS7 | PARENB | CSTOPB, nullptr},
        {7, 1, 0, CS7 | PARENB | PARODD, nullptr},
        {8, 3, 0, CS8 | PARENB | PARODD | CMSPAR, nullptr},
        {8, 4, 0, CS8 | PARENB | CMSPAR, nullptr},
        {6, 0, 2, CS6 | CSTOPB, nullptr},
        {5, 0, 1, CS5 | CSTOPB, nullptr},  // the UART's 1.5 stop bits
        {4, 0, 0, 0, "4 data bits"},
        {8, 0, 1, 0, "1.5 stop bits"},
        {5, 0, 2, 0, "2 stop bits"},
    };
    for (const auto& c : cases) {
        TSerialSettings s;
        s.ByteSize = static_cast<std::uint8_t>(c.byteSize);
        s.Parity = static_cast<std::uint8_t>(c.parity);
        s.StopBits = static_cast<std::uint8_t>(c.stopBits);
        termios t{};
        // Every flag under test starts set, so matching the expected masks also proves that
        // BuildTermios clears the flags it does not want.
        t.c_cflag = CS8 | PARENB | PARODD | CMSPAR | CSTOPB;  // left over from before
        t.c_iflag = IXON | ICRNL;
        // Starts true so the check below shows that a standard rate clears it.
        bool custom = true;
        std::string error;
        const bool ok = BuildTermios(s, t, custom, error);
        const std::string what = std::to_string(c.byteSize) + "/" + std::to_string(c.parity) +
                                 "/" + std::to_string(c.stopBits);
        if (c.error) {
            EXPECT_FALSE(ok) << what;
            EXPECT_NE(error.find(c.error), std::string::npos) << what << ": " << error;
            continue;
        }
        ASSERT_TRUE(ok) << what << ": " << error;
        // Worked: 7/2/2 expects CS7|PARENB|CSTOPB, because even parity is PARENB without PARODD.
        EXPECT_EQ(t.c_cflag & (CSIZE | CSTOPB | PARENB | PARODD | CMSPAR), c.flags) << what;
        EXPECT_TRUE(t.c_cflag & CLOCAL) << what;
        EXPECT_TRUE(t.c_cflag & CREAD) << what;
        // Input translation, flow control, canonical mode and echo are all off, so the line is
        // raw.
        EXPECT_FALSE(t.c_iflag & (IXON | ICRNL)) << what;
        EXPECT_FALSE(t.c_lflag & (ICANON | ECHO)) << what;
        EXPECT_FALSE(custom) << what;
    }

    // Handshakes termios can express, and those it cannot.
    TSerialSettings s;
    s.OutxCtsFlow = true;
    s.OutX = s.InX = true;
    s.XonChar = 1;
    s.XoffChar = 2;
    // 56000 has no termios rate constant, so custom must come back true.
    s.BaudRate = 56000;
    termios t{};
    bool custom = false;
    std::string error;
    ASSERT_TRUE(BuildTermios(s, t, custom, error)) << error;
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(IXON | IXOFF));
    EXPECT_EQ(t.c_cc[VSTART], 1);
    EXPECT_EQ(t.c_cc[VSTOP], 2);
    EXPECT_TRUE(custom);
    TSerialSettings dsrHandshake;
    dsrHandshake.OutxDsrFlow = true;
    // There is no termios flag for DSR output flow, so it is refused.
    EXPECT_FALSE(BuildTermios(dsrHandshake, t, custom, error));
    TSerialSettings dtrHandshake;
    dtrHandshake.DtrControl = 2;
    // DtrControl 2 is refused with an error naming the DTR handshake.
    EXPECT_FALSE(BuildTermios(dtrHandshake, t, custom, error));
    EXPECT_NE(error.find("DTR handshake"), std::string::npos);
}

// The settings as an independent reader of the terminal sees them: stty on
// the far end (which reports the near end's settings) for the standard
// fields, python3 through the kernel's termios2 call for the rate, since
// stty shows a custom rate as 0.
TEST(SerialPort, AppliedSettingsAreWhatTheTerminalReports) {
    Pty pty;
    TSerialPort port;
    TSerialError error;
    ASSERT_TRUE(port.Open(pty.SlavePath(), error)) << error.Message;

    TSerialSettings s;
    s.BaudRate = 9600;
    s.StopBits = 2;
    s.OutX = true;
    ASSERT_TRUE(port.Apply(s, error)) << error.Message;
    const std::string fd = std::to_string(pty.Master());
    // The far end's descriptor becomes stty's standard input, and stty reports the near end's
    // settings from it.
    const std::string stty = test::RunTool("stty -a <&" + fd);
    EXPECT_NE(stty.find("speed 9600 baud"), std::string::npos) << stty;
    std::set<std::string> words;
    std::istringstream in(stty);
    // Splitting into words keeps "-parenb" and "parenb" apart, which a substring search would not.
    for (std::string w; in >> w;) words.insert(w);
    for (const char* flag : {"cs8", "cstopb", "-parenb", "ixon", "-ixoff", "-crtscts", "-icanon",
                             "-echo", "clocal", "cread", "-opost", "-icrnl", "-isig"})
        EXPECT_TRUE(words.count(flag)) << flag << " in " << stty;

    TSerialSettings back;
    ASSERT_TRUE(port.ReadSettings(back));
    EXPECT_EQ(back.BaudRate, 9600u);
    EXPECT_EQ(back.StopBits, 2);
    EXPECT_TRUE(back.OutX);

    // Ends on 115200, so a standard rate is checked again after the custom ones.
    for (std::uint32_t rate : {14400u, 56000u, 128000u, 256000u, 115200u}) {
        s.BaudRate = rate;
        ASSERT_TRUE(port.Apply(s, error)) << rate << ": " << error.Message;
        // The ioctl on descriptor 0, the far end, fills 44 bytes (4 ints, 20 bytes and 2 ints),
        // and the last unpacked field is printed as the rate.
        const std::string py = test::RunTool(
            "/usr/bin/python3 -c 'import fcntl,struct; "
            "b=fcntl.ioctl(0, 0x802C542A, bytes(44)); print(struct.unpack(\"=4I20B2I\", b)[-1])' <&" +
            fd);
        EXPECT_EQ(py, std::to_string(rate) + "\n");
        ASSERT_TRUE(port.ReadSettings(back));
        EXPECT_EQ(back.BaudRate, rate);
    }
    port.Close();
}

TEST(SerialPort, OpenRefusesWhatIsNotASerialDeviceWithAdvice) {
    test::TempDir dir;
    test::WriteFile(dir / "file", "x");
    // Links that lead round to themselves: no advice fits, the errno stays.
    std::filesystem::create_symlink(dir / "loop2", dir / "loop1");
    std::filesystem::create_symlink(dir / "loop1", dir / "loop2");
    struct Case {
        std::string path;
        TSerialErrorKind kind;
        const char* advice;
        int code;  // 0: any
    };
    const Case cases[] = {
        {(dir / "missing").string(), TSerialErrorKind::NotFound, "plugged in", 0},
        {(dir / "file").string(), TSerialErrorKind::NotSerial, "not a serial port", 0},
        {dir.path().string(), TSerialErrorKind::NotSerial, "not a serial port", 0},
        {"/dev/null", TSerialErrorKind::NotSerial, "not a serial port", 0},
        {(dir / "loop1").string(), TSerialErrorKind::Other, "", ELOOP},
    };
    for (const auto& c : cases) {
        TSerialPort port;
        TSerialError error;
        EXPECT_FALSE(port.Open(c.path, error)) << c.path;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(error.Kind, c.kind) << c.path << ": " << error.Message;
        // An empty advice always matches, so for the link loop only Kind and Code are checked.
        EXPECT_NE(error.Message.find(c.advice), std::string::npos) << error.Message;
        if (c.code) EXPECT_EQ(error.Code, c.code) << c.path;
    }
}

// While the port is open nobody else can open the device; once it is closed
// they can again. Root passes the exclusive hold, so the second opener runs
// as an unprivileged user when the test runs as root.
TEST(SerialPort, HoldsTheDeviceExclusively) {
    Pty pty;
    // Lets the unprivileged child open the device, so a later EBUSY can only come from the port's
    // hold.
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0666), 0);
    auto otherOpen = [&]() -> int {  // errno of a second open, 0 on success
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Exit status 100 marks a failed privilege drop, distinct from 0 and from the errno
            // values the open can give.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
            // O_NOCTTY keeps the child from taking the terminal as its controlling one, O_NONBLOCK
            // keeps open from waiting, and _exit ends the child without running exit handlers or
            // flushing copied output buffers.
            const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            ::_exit(fd >= 0 ? 0 : errno);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // -1 stands for a child that did not exit normally, which no errno equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Before the port opens, a second open succeeds, so the EBUSY below comes from the port.
    ASSERT_EQ(otherOpen(), 0);
    TSerialPort port;
    TSerialError error;
    ASSERT_TRUE(port.Open(pty.SlavePath(), error)) << error.Message;
    EXPECT_EQ(otherOpen(), EBUSY);
    // The advice for a busy port names the likely culprit.
    TSerialPort second;
    // Root would get past the hold, so this check runs only for an unprivileged user.
    if (::geteuid() != 0) {
        EXPECT_FALSE(second.Open(pty.SlavePath(), error));
        EXPECT_EQ(error.Kind, TSerialErrorKind::Busy);
        EXPECT_NE(error.Message.find("modem manager"), std::string::npos);
    }
    port.Close();
    // Closing releases the hold, and others can open the device again.
    EXPECT_EQ(otherOpen(), 0);
}

TEST(SerialPort, ClosingRestoresTheSettingsFoundAtOpen) {
    Pty pty;
    termios before{};
    // The far end reports the near end's settings, so the port's changes are seen without going
    // through it.
    ASSERT_EQ(::tcgetattr(pty.Master(), &before), 0);
    // A fresh pty starts in canonical mode, so losing ICANON while the port is in use is visible.
    ASSERT_TRUE(before.c_lflag & ICANON);
    {
        TSerialPort port;
        TSerialError error;
        ASSERT_TRUE(port.Open(pty.SlavePath(), error)) << error.Message;
        TSerialSettings s;
        s.BaudRate = 14400;
        ASSERT_TRUE(port.Apply(s, error)) << error.Message;
        termios during{};
        ::tcgetattr(pty.Master(), &during);
        EXPECT_FALSE(during.c_lflag & ICANON);
    }
    // The port was destroyed without a Close call, so destruction alone must have restored these
    // flags.
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.Master(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

TEST(SerialPort, PseudoTerminalHasNoModemLinesAndIsNotLost) {
    Pty pty;
    TSerialPort port;
    TSerialError error;
    ASSERT_TRUE(port.Open(pty.SlavePath(), error)) << error.Message;
    std::uint32_t word = 1;
    // The word starts at 1, so the check shows GetModemStatus writes 0 even when there are no
    // lines.
    EXPECT_EQ(port.GetModemStatus(word), TModemResult::NoLines);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(port.SetDtr(true), TModemResult::NoLines);
    // EIO, ENODEV and ENXIO count as the device being lost; other errors, such as EAGAIN, count as
    // plain failures.
    EXPECT_EQ(ModemResultFromErrno(EIO), TModemResult::Lost);
    EXPECT_EQ(ModemResultFromErrno(ENODEV), TModemResult::Lost);
    EXPECT_EQ(ModemResultFromErrno(ENXIO), TModemResult::Lost);
    EXPECT_EQ(ModemResultFromErrno(EAGAIN), TModemResult::Failed);
}

}  // namespace
}  // namespace qv
