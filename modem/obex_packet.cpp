/*
 * Builds the OBEX requests the client sends and reads the server's responses, with every number as
 * a big-endian two-byte word. The CONNECT, GET, continuation GET and DISCONNECT builders all go
 * through one packet builder that puts the opcode and the total length in front of the fields or
 * headers. On the reading side, a response is accepted only when its length field equals the bytes
 * received, and its headers are then cut from the rest one at a time.
 */
#include "modem/obex_packet.h"

#include "core/codepage.h"

namespace qv {

namespace {

// The largest number a two-byte length field can carry.
constexpr std::size_t kObexLargestPacket = 0xFFFF;
// Identifier and length.
constexpr std::size_t kObexHeaderHead = 3;

void PutObexWord(std::string& out, std::size_t value) {
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// Reads the word at positions at and at+1, for example bytes 0x01 0x02 give 258; the callers check
// beforehand that both bytes are there.
std::size_t ObexWord(std::string_view bytes, std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) * 256 +
           static_cast<unsigned char>(bytes[at + 1]);
}

// Opcode, length of the whole packet, then Body.
std::string ObexPacket(std::uint8_t opcode, std::string_view body) {
    std::string out(1, static_cast<char>(opcode));
    // The length counts the opcode and the length field themselves. CONNECT's four field bytes
    // (version, flags, two-byte maximum) give a length of 7.
    PutObexWord(out, kObexPacketHead + body.size());
    out += body;
    return out;
}

}  // namespace

std::string ObexConnectPacket() {
    std::string fields;
    fields += static_cast<char>(kObexVersion);
    fields += '\0';  // flags
    PutObexWord(fields, kObexClientMaxPacket);
    return ObexPacket(kObexConnect, fields);
}

std::optional<std::string> ObexGetPacket(std::string_view Name) {
    const std::u32string text = DecodeCodePage(CodePage::Cp1250, Name);
    // Every character of the code page lies in the basic plane: two bytes.
    const std::size_t header = kObexHeaderHead + 2 * text.size() + 2;
    // The whole packet, not only the header, has to fit in the length field.
    if (kObexPacketHead + header > kObexLargestPacket) return std::nullopt;
    std::string name(1, static_cast<char>(kObexName));
    PutObexWord(name, header);
    for (const char32_t c : text) PutObexWord(name, static_cast<std::size_t>(c));
    PutObexWord(name, 0);
    return ObexPacket(kObexGet, name);
}

std::string ObexContinueGetPacket() { return ObexPacket(kObexGet, {}); }

std::string ObexDisconnectPacket() { return ObexPacket(kObexDisconnect, {}); }

std::size_t ObexPacketLength(std::string_view Bytes) {
    return Bytes.size() < kObexPacketHead ? 0 : ObexWord(Bytes, 1);
}

bool ReadObexResponse(std::string_view Packet, TObexResponse& Response) {
    if (Packet.size() < kObexPacketHead || ObexPacketLength(Packet) != Packet.size()) return false;
    Response.code = static_cast<std::uint8_t>(Packet[0]);
    Response.rest = Packet.substr(kObexPacketHead);
    return true;
}

std::optional<std::uint16_t> ObexConnectMaxPacket(std::string_view Rest) {
    // Version, flags and the two-byte maximum need four bytes; the maximum is the word at offset
    // 2.
    if (Rest.size() < 4) return std::nullopt;
    return static_cast<std::uint16_t>(ObexWord(Rest, 2));
}

bool NextObexHeader(std::string_view& Rest, TObexHeader& Header) {
    if (Rest.empty()) return false;
    const auto id = static_cast<std::uint8_t>(Rest[0]);
    std::size_t size = 0;
    std::size_t valueAt = 1;
    switch (id >> 6) {
    case 0:
    case 1:
        if (Rest.size() < kObexHeaderHead) return false;
        size = ObexWord(Rest, 1);
        if (size < kObexHeaderHead) return false;
        valueAt = kObexHeaderHead;
        break;
    case 2:
        // The identifier and one value byte.
        size = 2;
        break;
    default:
        // The identifier and four value bytes.
        size = 5;
        break;
    }
    // The bounds are checked before anything is cut, so a false return leaves Rest and Header
    // unchanged.
    if (size > Rest.size()) return false;
    Header.id = id;
    Header.value = Rest.substr(valueAt, size - valueAt);
    Rest.remove_prefix(size);
    return true;
}

}  // namespace qv
