// The command frames that the devices speak on the serial line or through a
// modem data call: one command byte, the parameter bytes as hexadecimal text
// (two characters each, low nibble first), a checksum byte and a carriage
// return. The checksum is never 0x0D, so the first 0x0D always ends a frame.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Parameters of CommitBlock: buffer area and offset 0, the target address and
// the byte count (16 bits each, low byte first), 0x40 and the commit guard.
std::vector<std::uint8_t> CommitBlockParams(std::uint16_t address, std::uint16_t count);

// Appends `bytes` bytes of value, low byte first.
void AppendLittleEndian(std::vector<std::uint8_t>& params, std::uint32_t value, int bytes);
// The value of `bytes` parameter bytes from `offset`, low byte first; nothing
// when the parameters end before.
std::optional<std::uint32_t> ReadLittleEndian(std::span<const std::uint8_t> params, std::size_t offset,
                                              int bytes);

// The text of an error reply (0x90) of a device of protocol generation 3 or 4.
std::string ErrorReplyText(std::string_view frame, int generation);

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
