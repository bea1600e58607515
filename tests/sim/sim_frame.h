// Frame coding of the simulated devices, written on its own from the frame
// layout (command byte, parameters as hexadecimal digits low nibble first,
// checksum, carriage return) so that it cross-checks the program's coder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sim {

using Bytes = std::vector<std::uint8_t>;

// (1 + sum of the bytes) mod 256, with 13 (the frame end) sent as 12.
std::uint8_t FrameChecksum(std::string_view payload);

// payload + checksum + CR.
std::string MakeFrame(std::string_view payload);

// Each byte as two upper-case hexadecimal digits, low nibble first.
std::string EncodeParams(const Bytes& params);

// Command byte + encoded parameters, framed.
std::string MakeCommandFrame(std::uint8_t command, const Bytes& params = {});

// A received line (ending in CR) whose checksum is right and which holds at
// least the command byte; nullopt otherwise.
bool FrameIsValid(std::string_view line);

// The parameter digits of a valid frame (between the command byte and the
// checksum) decoded strictly: an odd count or a character that is no
// hexadecimal digit gives nullopt, as a device refuses such a frame.
std::optional<Bytes> DecodeParamsStrict(std::string_view frame);

// Printable form of bytes for logs and test messages: printable ASCII as is,
// everything else as <XX>.
std::string Printable(std::string_view bytes);

}  // namespace qv::sim
