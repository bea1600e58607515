// A serial device on POSIX termios: opening it for exclusive use, its line
// settings, its modem-control lines and purging. The link component on top
// of it runs the threads and turns what happens into events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct termios;

namespace qv {

// The line settings of a port, the counterpart of a device control block.
struct TSerialSettings {
    std::uint32_t BaudRate = 19200;
    std::uint8_t Parity = 0;      // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t ByteSize = 8;    // data bits, 4 to 8
    std::uint8_t StopBits = 0;    // 0 one, 1 one and a half, 2 two
    std::uint8_t DtrControl = 1;  // 0 off, 1 enable, 2 handshake
    std::uint8_t RtsControl = 1;  // 0 off, 1 enable, 2 handshake, 3 toggle
    bool OutxCtsFlow = false;     // hold sending while CTS is low
    bool OutxDsrFlow = false;     // hold sending while DSR is low
    bool OutX = false;            // XON/XOFF flow control of what we send
    bool InX = false;             // XON/XOFF flow control of what we receive
    std::uint16_t XonLim = 2048;
    std::uint16_t XoffLim = 512;
    char XonChar = 17;
    char XoffChar = 19;
    char EvtChar = 0;
};

// What went wrong, in the few kinds a user can act on.
enum class TSerialErrorKind { None, NoPermission, Busy, NotFound, NotSerial, Settings, Lost, Other };

struct TSerialError {
    TSerialErrorKind Kind = TSerialErrorKind::None;
    int Code = 0;         // errno, 0 when the failure has none
    std::string Message;  // one sentence with advice
};

// Modem-status bits as the link reports them.
inline constexpr std::uint32_t kModemCts = 0x10;
inline constexpr std::uint32_t kModemDsr = 0x20;
inline constexpr std::uint32_t kModemRing = 0x40;
inline constexpr std::uint32_t kModemRlsd = 0x80;

enum class TModemResult {
    Ok,
    NoLines,  // the device has no modem-control lines (a pseudo-terminal)
    Lost,     // the device has gone (unplugged, hung up)
    Failed,   // another failure; the device is still there
};

// errno values by which a device tells that it has gone away.
bool IsVanishedDeviceError(int error);

// The device path for a port name: an absolute path stays as it is; "COMn"
// (any case; stored texts and command lines of the original platform carry
// such names) is /dev/ttyS<n-1>; a leading "\\?\" is dropped first. Any other
// name has no path: a port name never becomes part of another path.
std::optional<std::string> SerialDevicePath(const std::string& portName);

// Fills `t` (holding the device's current settings) for raw binary transfer
// with `settings`. False with a message when the settings cannot be put into
// termios (4 data bits, 1.5 stop bits with more than 5 data bits, ...).
// A baud rate without a termios constant leaves B38400 in `t` and sets
// `customBaud`; the caller sets the rate through the kernel's custom-rate call.
bool BuildTermios(const TSerialSettings& settings, termios& t, bool& customBaud,
                  std::string& error);

class TSerialPort {
public:
    TSerialPort();
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Opens the device non-blocking, close-on-exec and without making it the
    // controlling terminal; checks that it is a character device that takes
    // terminal settings; holds it exclusively; saves its settings; raw mode;
    // flushes. Everything done is undone on failure.
    bool Open(const std::string& path, TSerialError& error);
    // Restores the saved settings, gives up the exclusive hold and closes.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }

    // Sets the line settings and reads them back; false with a message when
    // the settings cannot be expressed or the device did not take them.
    bool Apply(const TSerialSettings& settings, TSerialError& error);
    // The device's current line settings (the DTR and RTS controls, which
    // termios does not hold, are left as they are in `settings`).
    bool ReadSettings(TSerialSettings& settings) const;

    TModemResult SetDtr(bool on);
    TModemResult SetRts(bool on);
    // The modem-status word (kModem* bits).
    TModemResult GetModemStatus(std::uint32_t& word) const;

    void Purge(bool receive, bool send);

private:
    int fd_ = -1;
    std::string path_;
    std::unique_ptr<termios> saved_;
};

// Classifies a failed ioctl of the modem lines.
TModemResult ModemResultFromErrno(int error);

}  // namespace qv
