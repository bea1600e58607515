// The OBEX packets a phone speaks on its AT link after "AT*EOBEX" answered
// "CONNECT" (IrDA OBEX 1.x): one opcode or response code byte, the packet's
// length counting these three bytes (big-endian, as every OBEX number), then
// the request's fields and its headers. Pure functions: what the client
// sends, and how a response and its headers are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Requests, with the final bit set.
inline constexpr std::uint8_t kObexConnect = 0x80;
inline constexpr std::uint8_t kObexDisconnect = 0x81;
inline constexpr std::uint8_t kObexGet = 0x83;
// Responses; every code but these two is a failure.
inline constexpr std::uint8_t kObexContinue = 0x90;
inline constexpr std::uint8_t kObexSuccess = 0xA0;
// Headers.
inline constexpr std::uint8_t kObexName = 0x01;
inline constexpr std::uint8_t kObexBody = 0x48;
inline constexpr std::uint8_t kObexEndOfBody = 0x49;

inline constexpr std::uint8_t kObexVersion = 0x10;
// The largest packet the client takes.
inline constexpr std::uint16_t kObexClientMaxPacket = 0x0080;
// Code and length: a shorter piece is no packet.
inline constexpr std::size_t kObexPacketHead = 3;

// CONNECT: version 1.0, no flags, the client's maximum packet length.
std::string ObexConnectPacket();
// The first GET of an object: one Name header. The name (Windows-1250) goes
// as UTF-16 big-endian with a two-byte zero at its end. Nothing when the
// packet would be longer than a length field can say.
std::optional<std::string> ObexGetPacket(std::string_view Name);
// The GET that asks for the next piece of the object: no header.
std::string ObexContinueGetPacket();
std::string ObexDisconnectPacket();

// A packet's length field; 0 while fewer than three bytes are there.
std::size_t ObexPacketLength(std::string_view Bytes);

struct TObexResponse {
    std::uint8_t code = 0;
    std::string_view rest;  // what follows the length field
};
// A received packet: false when it is shorter than three bytes or its
// length field differs from its size.
bool ReadObexResponse(std::string_view Packet, TObexResponse& Response);

// The server's maximum packet length of a CONNECT response's rest (version,
// flags, the length): nothing when the rest is too short to hold it.
std::optional<std::uint16_t> ObexConnectMaxPacket(std::string_view Rest);

struct TObexHeader {
    std::uint8_t id = 0;
    std::string_view value;
};
// Reads the header at the front of Rest and cuts it off. The two top bits of
// the identifier tell its form: 00 and 01 a two-byte length (counting the
// identifier and itself) and the value, 10 one byte, 11 four bytes. False,
// and Rest left as it is, at its end, for a length below 3 and for a header
// that runs past the end: the headers read before it stand.
bool NextObexHeader(std::string_view& Rest, TObexHeader& Header);

}  // namespace qv
