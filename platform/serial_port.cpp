/*
 * Opens a serial device for raw, exclusive, non-blocking use and turns open failures into
 * user-facing messages. Open must come first. It saves the terminal settings that Close later
 * restores. Apply builds termios from TSerialSettings and writes it. A rate without a standard
 * constant is then set through the custom-rate call. Apply reads everything back so it can name
 * the setting a driver refused. ReadSettings performs the reverse mapping, and the modem-line
 * calls map ioctl errno values to TModemResult.
 */
#include "platform/errno_text.h"
#include "platform/serial_port.h"

#include "platform/serial_custom_baud.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace qv {

namespace {

struct BaudConstant {
    std::uint32_t baud;
    speed_t constant;
};

// The standard rates that have a speed constant; any other rate goes through the custom-rate path.
constexpr BaudConstant kBaudConstants[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Matches only exact rates: 115200 gives B115200, while 250000 gives nothing and counts as a
// custom rate.
std::optional<speed_t> BaudConstantFor(std::uint32_t baud) {
    for (const auto& b : kBaudConstants)
        if (b.baud == baud) return b.constant;
    return std::nullopt;
}


// Maps the errno of any step in Open to a kind and a message; Code keeps the raw value.
TSerialError OpenError(int error, const std::string& path) {
    TSerialError e;
    e.Code = error;
    switch (error) {
    case EACCES:
    case EPERM:
        e.Kind = TSerialErrorKind::NoPermission;
        e.Message = "No permission to open " + path +
                    ": add the user to the \"dialout\" group and log in again.";
        break;
    case EBUSY:
        e.Kind = TSerialErrorKind::Busy;
        e.Message = path + " is in use by another program (often a modem manager); "
                           "close that program or tell it to leave the port alone.";
        break;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
        e.Kind = TSerialErrorKind::NotFound;
        e.Message = path + " is not there: is the adapter plugged in?";
        break;
    case ENOTTY:
    case EISDIR:  // a folder typed for a port
        e.Kind = TSerialErrorKind::NotSerial;
        e.Message = path + " is not a serial port.";
        break;
    default:
        e.Kind = TSerialErrorKind::Other;
        e.Message = "Cannot open " + path + ": " + ErrnoText(error) + ".";
        break;
    }
    return e;
}

// A code of 0 means no system error and gives Settings. A vanished-device code such as EIO turns
// the error into Lost.
TSerialError SettingsError(std::string message, int code = 0) {
    TSerialError e;
    e.Kind = code && IsVanishedDeviceError(code) ? TSerialErrorKind::Lost
                                                 : TSerialErrorKind::Settings;
    e.Code = code;
    e.Message = std::move(message);
    return e;
}

// Besides cfmakeraw, turns off software flow control and parity checking. CLOCAL ignores the
// carrier line, and CREAD enables the receiver.
void MakeRaw(termios& t) {
    ::cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR);
    t.c_cflag |= CLOCAL | CREAD;
    // A read on the non-blocking descriptor then fails with EAGAIN when
    // nothing is waiting, so a read of 0 bytes only ever means a hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

// The indices follow the Parity values used in BuildTermios: 0 none, 1 odd, 2 even, 3 mark, 4
// space.
const char* ParityName(int parity) {
    static const char* const names[] = {"no", "odd", "even", "mark", "space"};
    return parity >= 0 && parity <= 4 ? names[parity] : "unknown";
}

const char* StopBitsName(int stopBits) {
    static const char* const names[] = {"1", "1.5", "2"};
    return stopBits >= 0 && stopBits <= 2 ? names[stopBits] : "unknown";
}

int ParityFromFlags(tcflag_t cflag) {
    if (!(cflag & PARENB)) return 0;
    // CMSPAR with PARODD is mark parity (3); CMSPAR alone is space parity (4), matching
    // BuildTermios.
    if (cflag & CMSPAR) return (cflag & PARODD) ? 3 : 4;
    return (cflag & PARODD) ? 1 : 2;
}

int ByteSizeFromFlags(tcflag_t cflag) {
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    // CS8 falls here along with any unexpected value.
    default: return 8;
    }
}

TModemResult ModemLine(int fd, int bit, bool on) {
    if (fd < 0) return TModemResult::Failed;
    // TIOCMBIS raises the given line bits and TIOCMBIC lowers them.
    if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0) return TModemResult::Ok;
    return ModemResultFromErrno(errno);
}

}  // namespace

bool IsVanishedDeviceError(int error) {
    // These are the errors a device that has gone away produces, including a descriptor that is no
    // longer valid.
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

TModemResult ModemResultFromErrno(int error) {
    // A pseudo-terminal has no modem lines: its ioctls fail with ENOTTY.
    if (error == ENOTTY || error == EINVAL) return TModemResult::NoLines;
    if (IsVanishedDeviceError(error)) return TModemResult::Lost;
    return TModemResult::Failed;
}

// An absolute path passes through unchanged. "COMn" maps to /dev/ttyS(n-1), so "COM3" gives
// "/dev/ttyS2" and "com10" gives "/dev/ttyS9". The length check allows "COM1" to "COM9999".
std::optional<std::string> SerialDevicePath(const std::string& portName) {
    std::string name = portName;
    if (name.rfind("\\\\?\\", 0) == 0) name.erase(0, 4);
    if (!name.empty() && name[0] == '/') return name;
    if (name.size() < 4 || name.size() > 7) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if ((name[i] & ~0x20) != "COM"[i]) return std::nullopt;
    // Rejects "COM0" and leading zeros such as "COM01".
    if (name[3] == '0') return std::nullopt;
    unsigned n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}

// Checks every setting before touching `t`, so a refusal leaves `t` as it was and only fills
// `error`. On success, `customBaud` says the rate still has to be set separately.
bool BuildTermios(const TSerialSettings& s, termios& t, bool& customBaud, std::string& error) {
    tcflag_t size = 0;
    switch (s.ByteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default:
        error = std::to_string(s.ByteSize) + " data bits are not possible on this system.";
        return false;
    }
    tcflag_t stop = 0;
    switch (s.StopBits) {
    case 0: break;
    case 1:
        // The UART sends 1.5 stop bits for "two" when a character has 5 bits.
        if (s.ByteSize != 5) {
            error = "1.5 stop bits are only possible with 5 data bits.";
            return false;
        }
        stop = CSTOPB;
        break;
    // With 5 data bits, CSTOPB means 1.5 stop bits, so 2 cannot be expressed.
    case 2:
        if (s.ByteSize == 5) {
            error = "2 stop bits are not possible with 5 data bits.";
            return false;
        }
        stop = CSTOPB;
        break;
    default:
        error = "Unknown number of stop bits.";
        return false;
    }
    tcflag_t parity = 0;
    switch (s.Parity) {
    case 0: break;
    case 1: parity = PARENB | PARODD; break;
    case 2: parity = PARENB; break;
    case 3: parity = PARENB | CMSPAR | PARODD; break;
    case 4: parity = PARENB | CMSPAR; break;
    default:
        error = "Unknown parity.";
        return false;
    }
    // DtrControl accepts only 0 or 1, and RtsControl up to 2; value 2 becomes the RTS/CTS
    // handshake below.
    if (s.DtrControl > 1) {
        error = "DTR handshake is not available on this system.";
        return false;
    }
    if (s.RtsControl > 2) {
        error = s.RtsControl == 3 ? "RTS toggle is not available on this system."
                                  : "Unknown RTS control.";
        return false;
    }
    if (s.OutxDsrFlow) {
        error = "DSR handshake is not available on this system.";
        return false;
    }
    if (s.BaudRate == 0) {
        error = "A baud rate of 0 is not possible.";
        return false;
    }

    MakeRaw(t);
    // Clears every size, stop, parity and handshake bit first, so nothing from the port's previous
    // settings survives.
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    t.c_cflag |= size | stop | parity;
    // CRTSCTS drives both directions, so asking for CTS output flow or for the RTS handshake
    // enables the same flag.
    if (s.OutxCtsFlow || s.RtsControl == 2) t.c_cflag |= CRTSCTS;
    if (s.OutX) t.c_iflag |= IXON;
    if (s.InX) t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(s.XonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(s.XoffChar);

    // A rate with no constant, such as 250000, gets B38400 as a placeholder here. Apply then
    // replaces it through SetCustomBaudRate.
    const auto constant = BaudConstantFor(s.BaudRate);
    customBaud = !constant;
    const speed_t speed = constant ? *constant : B38400;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    return true;
}

TSerialPort::TSerialPort() = default;
TSerialPort::~TSerialPort() { Close(); }

// Closes any port already held. On success the object owns the descriptor and the saved settings.
// Every failure closes the new descriptor before returning.
bool TSerialPort::Open(const std::string& path, TSerialError& error) {
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = OpenError(errno, path);
        return false;
    }
    // Undoes the steps in reverse order: restore the original settings, release exclusivity, then
    // close.
    auto fail = [&](TSerialError e, bool exclusive, const termios* restore) {
        if (restore) ::tcsetattr(fd, TCSANOW, restore);
        if (exclusive) ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        error = std::move(e);
        return false;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(OpenError(errno, path), false, nullptr);
    // A regular file opens without error but is not a character device, so it reports NotSerial.
    if (!S_ISCHR(st.st_mode)) return fail(OpenError(ENOTTY, path), false, nullptr);
    auto saved = std::make_unique<termios>();
    if (::tcgetattr(fd, saved.get()) != 0) {
        const int e = errno;
        // A character device that is not a terminal gives EINVAL here, which is reported as
        // NotSerial through ENOTTY.
        return fail(OpenError(e == EINVAL ? ENOTTY : e, path), false, nullptr);
    }
    // Nobody else may open the device while we hold it, so no other process
    // injects bytes into a transfer.
    if (::ioctl(fd, TIOCEXCL) != 0) return fail(OpenError(errno, path), false, nullptr);
    // Raw mode works on a copy; the untouched original stays saved for Close.
    termios raw = *saved;
    MakeRaw(raw);
    if (::tcsetattr(fd, TCSANOW, &raw) != 0)
        return fail(OpenError(errno, path), true, saved.get());
    ::tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    path_ = path;
    saved_ = std::move(saved);
    return true;
}

// Calling it again is harmless, because fd_ is -1 after the first call.
void TSerialPort::Close() {
    if (fd_ < 0) return;
    if (saved_) ::tcsetattr(fd_, TCSANOW, saved_.get());
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    path_.clear();
    saved_.reset();
}

// Starts from the port's current termios so that flags BuildTermios leaves alone keep their
// values. An EINVAL from tcsetattr is held back until the read-back has named the refused setting.
bool TSerialPort::Apply(const TSerialSettings& settings, TSerialError& error) {
    if (fd_ < 0) {
        error = SettingsError("The port is not open.");
        return false;
    }
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        const int e = errno;
        error = SettingsError("Cannot read the settings of " + path_ + ": " + ErrnoText(e) + ".", e);
        return false;
    }
    bool custom = false;
    std::string message;
    if (!BuildTermios(settings, t, custom, message)) {
        error = SettingsError(message);
        return false;
    }
    // A driver either refuses what its hardware cannot do (EINVAL) or drops
    // it silently; in both cases reading back tells which setting it was.
    const bool set = ::tcsetattr(fd_, TCSANOW, &t) == 0;
    // errno is captured at once, before the custom-rate call can overwrite it.
    const int setError = errno;
    // Fails now on any error other than EINVAL. The custom rate is set only after tcsetattr
    // succeeded.
    if ((!set && setError != EINVAL) || (set && custom && !SetCustomBaudRate(fd_, settings.BaudRate))) {
        // When tcsetattr succeeded, errno here comes from SetCustomBaudRate.
        const int e = set ? errno : setError;
        error = SettingsError("Cannot set the line settings of " + path_ + ": " + ErrnoText(e) + ".",
                              e);
        return false;
    }

    termios r{};
    std::uint32_t baud = 0;
    if (::tcgetattr(fd_, &r) != 0 || !GetBaudRate(fd_, baud)) {
        const int e = errno;
        error = SettingsError("Cannot read the settings of " + path_ + ": " + ErrnoText(e) + ".", e);
        return false;
    }
    const std::string port = path_;
    // Each check compares what was asked with what the driver kept, in the order size, parity,
    // stop bits, then handshakes.
    if ((r.c_cflag & CSIZE) != (t.c_cflag & CSIZE)) {
        error = SettingsError(port + " does not take " + std::to_string(settings.ByteSize) +
                              " data bits.");
        return false;
    }
    if ((r.c_cflag & (PARENB | PARODD | CMSPAR)) != (t.c_cflag & (PARENB | PARODD | CMSPAR))) {
        error = SettingsError(port + " does not take " + ParityName(settings.Parity) + " parity.");
        return false;
    }
    if ((r.c_cflag & CSTOPB) != (t.c_cflag & CSTOPB)) {
        error = SettingsError(port + " does not take " + StopBitsName(settings.StopBits) +
                              " stop bits.");
        return false;
    }
    if ((r.c_cflag & CRTSCTS) != (t.c_cflag & CRTSCTS)) {
        error = SettingsError(port + " does not take the RTS/CTS handshake.");
        return false;
    }
    if ((r.c_iflag & (IXON | IXOFF)) != (t.c_iflag & (IXON | IXOFF))) {
        error = SettingsError(port + " does not take the XON/XOFF handshake.");
        return false;
    }
    // A UART is off by at most a few percent when its clock divider rounds.
    const double wanted = settings.BaudRate;
    // Allows plus or minus 3 percent: for 115200 any rate from 111744 to 118656 passes.
    if (baud < wanted * 0.97 || baud > wanted * 1.03) {
        error = SettingsError(port + " does not take " + std::to_string(settings.BaudRate) +
                              " baud.");
        return false;
    }
    // Reached when tcsetattr refused with EINVAL yet every field reads back as asked; this is
    // still reported as a failure.
    if (!set) {
        error = SettingsError("Cannot set the line settings of " + path_ + ": " +
                                  ErrnoText(setError) + ".",
                              setError);
        return false;
    }
    return true;
}

bool TSerialPort::ReadSettings(TSerialSettings& s) const {
    if (fd_ < 0) return false;
    termios t{};
    std::uint32_t baud = 0;
    if (::tcgetattr(fd_, &t) != 0 || !GetBaudRate(fd_, baud)) return false;
    s.BaudRate = baud;
    s.Parity = static_cast<std::uint8_t>(ParityFromFlags(t.c_cflag));
    s.ByteSize = static_cast<std::uint8_t>(ByteSizeFromFlags(t.c_cflag));
    // CSTOPB reads as 1.5 stop bits (1) with 5 data bits and as 2 otherwise, mirroring
    // BuildTermios.
    s.StopBits = (t.c_cflag & CSTOPB) ? (s.ByteSize == 5 ? 1 : 2) : 0;
    s.OutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    // Always false, because Apply never enables a DSR handshake. DtrControl and RtsControl are
    // left as the caller had them.
    s.OutxDsrFlow = false;
    s.OutX = (t.c_iflag & IXON) != 0;
    s.InX = (t.c_iflag & IXOFF) != 0;
    s.XonChar = static_cast<char>(t.c_cc[VSTART]);
    s.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
    return true;
}

TModemResult TSerialPort::SetDtr(bool on) { return ModemLine(fd_, TIOCM_DTR, on); }

TModemResult TSerialPort::SetRts(bool on) { return ModemLine(fd_, TIOCM_RTS, on); }

TModemResult TSerialPort::GetModemStatus(std::uint32_t& word) const {
    // Cleared first, so every failure leaves the word at 0.
    word = 0;
    if (fd_ < 0) return TModemResult::Failed;
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) return ModemResultFromErrno(errno);
    if (lines & TIOCM_CTS) word |= kModemCts;
    if (lines & TIOCM_DSR) word |= kModemDsr;
    if (lines & TIOCM_RNG) word |= kModemRing;
    // The carrier-detect line is reported as kModemRlsd.
    if (lines & TIOCM_CAR) word |= kModemRlsd;
    return TModemResult::Ok;
}

// Does nothing unless at least one direction is asked for; both together flush input and output at
// once.
void TSerialPort::Purge(bool receive, bool send) {
    if (fd_ < 0 || (!receive && !send)) return;
    ::tcflush(fd_, receive && send ? TCIOFLUSH : receive ? TCIFLUSH : TCOFLUSH);
}

}  // namespace qv
