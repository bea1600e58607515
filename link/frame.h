// The command frames that the devices speak on the serial line or through a
// modem data call: one command byte, the parameter bytes as hexadecimal text
// (two characters each, low nibble first), a checksum byte and a carriage
// return. The checksum is never 0x0D, so the first 0x0D always ends a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/distributor.h"

namespace qv {

constexpr std::uint8_t kFrameEnd = 0x0D;

// Command codes; a reply carries the code with bit 7 set.
namespace qvcmd {
constexpr std::uint8_t GetVersion = 0x02;
constexpr std::uint8_t GetParameters = 0x03;
constexpr std::uint8_t WriteBlock = 0x04;
constexpr std::uint8_t ReadBlock = 0x05;
constexpr std::uint8_t ResetDevice = 0x06;
constexpr std::uint8_t GetProtocol = 0x07;
constexpr std::uint8_t GetSum = 0x08;
constexpr std::uint8_t CommitBlock = 0x09;
constexpr std::uint8_t PollValues = 0x0A;
constexpr std::uint8_t SetOutputs = 0x0B;
constexpr std::uint8_t BeginMode = 0x0E;
constexpr std::uint8_t EndExchange = 0x0F;
constexpr std::uint8_t LoginRequest = 0x11;
constexpr std::uint8_t LoginAnswer = 0x12;
constexpr std::uint8_t Attach = 0x13;

constexpr std::uint8_t ReplyFlag = 0x80;
// Replies without a request: the status frame a device sends on its own,
// and the error reply.
constexpr std::uint8_t StatusReply = 0x8C;
constexpr std::uint8_t ErrorReply = 0x90;
}  // namespace qvcmd

// Memory areas of the block commands.
enum TQvArea : std::uint8_t {
    qvareaWriteBuffer = 0,  // the device's write buffer, copied by CommitBlock
    qvareaConfig = 1,       // the configuration memory
    qvareaMonitoring = 2,   // the monitoring information block
};

// The guards that a device compares before it resets or commits its memory;
// each is the same in every frame of its kind.
constexpr std::uint8_t kResetGuard[2] = {0x5A, 0xC3};
constexpr std::uint8_t kCommitGuard[2] = {0xA5, 0x3C};

// (1 + the sum of the payload bytes) modulo 256, with 0x0D sent as 0x0C.
std::uint8_t FrameChecksum(std::string_view payload);

// The payload followed by its checksum and the carriage return.
std::string BuildFrame(std::string_view payload);

// The payload of a command: the command byte, then each parameter byte as two
// upper-case hexadecimal digits, low nibble first.
std::string CommandPayload(std::uint8_t command, std::span<const std::uint8_t> params);

// The parameter bytes of a received frame (command byte first, checksum and
// carriage return last): (length - 3) / 2 of them; a trailing odd digit is
// ignored and a character that is no digit counts as 0.
std::vector<std::uint8_t> DecodeParams(std::string_view frame);

// ---- Reading received frames. Positions count from 0 at the command byte.
// An engine step without a frame reads an empty one: the channel tree never
// delivers an empty piece, and an empty frame matches no rule below.

// Command byte, checksum and carriage return: a shorter piece is no frame.
constexpr std::size_t kMinFrame = 3;

// The code of the reply to a command.
constexpr std::uint8_t ReplyTo(std::uint8_t command) { return command | qvcmd::ReplyFlag; }

// The byte at `pos`, 0 past the end: a short frame reads as zeros instead of
// failing, and 0 is no code and no digit.
std::uint8_t FrameByte(std::string_view frame, std::size_t pos);

// A frame with this first byte and at least `minLength` bytes (never fewer
// than kMinFrame). Each reply's minimum holds the parameters its reader
// takes, so the reader needs no length checks of its own.
bool IsFrame(std::string_view frame, std::uint8_t code, std::size_t minLength = kMinFrame);
// The same for the reply to `command`.
inline bool IsReply(std::string_view frame, std::uint8_t command, std::size_t minLength = kMinFrame) {
    return IsFrame(frame, ReplyTo(command), minLength);
}

// The number that `count` hexadecimal digits from `pos` write, the lowest
// digit first: a value of several bytes goes low byte first, each byte low
// digit first. Where a damaged digit only spoils a value shown to the user
// (identification, version), a character that is no digit counts as 0, as
// does a position past the end.
std::uint32_t DigitsLowFirst(std::string_view frame, std::size_t pos, std::size_t count);
// The same where a damaged digit must not pass for a number (a buffer
// offset that frees a slot, a commit's progress): nothing then.
std::optional<std::uint32_t> CheckedDigitsLowFirst(std::string_view frame, std::size_t pos, std::size_t count);

// Parameter byte `index` as its two digits stand on the line; nothing when
// one is no digit. Areas and the commit's state are compared so, and only
// the exact digits of a small value match it.
std::optional<std::uint8_t> ParamAt(std::string_view frame, std::size_t index);

// The area that a block or sum reply names: its first parameter byte.
inline bool AreaIs(std::string_view frame, TQvArea area) { return ParamAt(frame, 0) == area; }

// The generation a GetProtocol reply carries. A high digit that is no digit
// counts -16 and a low one -256, so that a damaged reply gives a negative
// generation, which no engine takes for its own.
std::int32_t ProtocolGeneration(std::string_view frame);

// The identification (24 bits) and the firmware version (major in the high
// byte) of a GetVersion reply: six digits and four, from position 1.
struct TDeviceVersion {
    std::uint32_t id = 0;
    std::uint16_t version = 0;
};
TDeviceVersion DecodeVersionReply(std::string_view frame);

// Whether the four digits of a GetSum reply's sum, from `pos` on, equal
// `sumText`. The sum stands as a 16-bit value, low byte first and low digit
// first, so its digits read backwards are the four upper-case digits of
// `sumText`, high first; compared as characters, as the devices write them.
// False when the reply ends before its checksum follows them.
bool SumDigitsMatch(std::string_view frame, std::size_t pos, std::string_view sumText);
// Where a GetSum reply's sum stands: after the command byte, the area and
// the start and length of `addressBytes` bytes each, two digits a byte.
constexpr std::size_t SumDigitsPos(std::size_t addressBytes) { return 1 + 2 * (1 + 2 * addressBytes); }

// Two and four upper-case hexadecimal digits, high first: sums, addresses
// and device values as the texts of the engines show them.
std::string Hex2(unsigned value);
std::string Hex4(unsigned value);

// Parameters of CommitBlock: buffer area and offset 0, the target address and
// the byte count (16 bits each, low byte first), 0x40 and the commit guard.
std::vector<std::uint8_t> CommitBlockParams(std::uint16_t address, std::uint16_t count);

// Appends `bytes` bytes of value, low byte first.
void AppendLittleEndian(std::vector<std::uint8_t>& params, std::uint32_t value, int bytes);
// The value of `bytes` parameter bytes from `offset`, low byte first; nothing
// when the parameters end before.
std::optional<std::uint32_t> ReadLittleEndian(std::span<const std::uint8_t> params, std::size_t offset,
                                              int bytes);

// A message by its key in the language's "Texts" section, with the
// built-in Czech wording as the default.
using TTextLookup = std::function<std::string(const std::string& key, const std::string& def)>;

// The text of an error reply (0x90) of a device of protocol generation 3 or
// 4, in the language `texts` answers (without it, the built-in Czech).
std::string ErrorReplyText(std::string_view frame, int generation, const TTextLookup& texts = {});

// Where the next frame ends in a buffer: the wanted length, and whether the
// checksum is wrong; `failed` is empty for frames too short to hold one.
struct TFrameCut {
    std::int32_t length = 0;
    std::optional<bool> failed;
};

// Cuts at the first 0x0D. With `lineClear`, a 0x0D at position 1 or 2 is a
// line clear preceding the frame: the frame ends at the first 0x0D from
// position 3 on, and the checksum covers the bytes after the last leading
// 0x0D. Nothing when no frame end is buffered yet.
std::optional<TFrameCut> CutFrame(std::string_view buffer, bool lineClear);

// The decode handlers of a node whose consumer speaks these frames: the
// received bytes of a channel, and the sent ones, which may begin with a
// line clear.
void CutReceivedFrame(VOrvGeneralDistributor& node, TDistributorChannel channel);
void CutSentFrame(VOrvGeneralDistributor& node, TDistributorChannel channel);

}  // namespace qv
