// The OBEX packets the handler builds, each compared with the packet
// python3's struct module builds from the IrDA OBEX 1.x layout, and the
// reading of responses and their headers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/hex_text.h"
#include "modem/obex_packet.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// Windows-1250 bytes: "Telefonní seznam.vcf" with its accented i.
const std::string kCzechName = "Telefonn\xED seznam.vcf";

// Every request must match, byte for byte, what /usr/bin/python3 builds, and the test asserts that
// the script exits with status 0.
TEST(ObexPacket, EveryRequestIsTheOnePythonBuilds) {
    test::TempDir dir;
    // The script builds each packet with struct: an opcode byte, a big-endian 16-bit length that
    // counts those 3 bytes, then the body. A Name header is 01h, its own length and the UTF-16BE
    // text with two zero bytes at the end. It prints one hex line per packet.
    test::WriteFile(dir / "obex.py", R"PY(
import struct, sys
def packet(opcode, body):
    return struct.pack('>BH', opcode, 3 + len(body)) + body
def name(text):
    value = text.encode('utf-16-be') + b'\0\0'
    return struct.pack('>BH', 0x01, 3 + len(value)) + value
print(packet(0x80, struct.pack('>BBH', 0x10, 0x00, 0x0080)).hex())
for n in sys.argv[1:]:
    print(packet(0x83, name(bytes.fromhex(n).decode('cp1250'))).hex())
print(packet(0x83, b'').hex())
print(packet(0x81, b'').hex())
)PY");
    // The empty name still gets a Name header of 01 00 05 holding only the two zero bytes.
    // kCzechName checks that the Windows-1250 byte EDh turns into the UTF-16 character 00EDh.
    const std::vector<std::string> names = {"telecom/pb.vcf", "x", "", kCzechName};
    std::string command = "/usr/bin/python3 " + (dir / "obex.py").string();
    // Names travel as hex so that any byte, the Windows-1250 one included, passes the shell
    // quoting unchanged; the script decodes them as cp1250.
    for (const auto& n : names) command += " '" + BinToHex(n) + "'";
    int status = -1;
    std::istringstream out(test::RunTool(command, &status));
    ASSERT_EQ(status, 0);
    // Each call takes the next hex line of the script's output, so the checks below must follow
    // the script's print order: CONNECT, one GET per name, the bare GET, then DISCONNECT.
    auto next = [&] {
        std::string hex;
        out >> hex;
        return HexToBin(hex);
    };
    EXPECT_EQ(ObexConnectPacket(), next());
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        const auto get = ObexGetPacket(n);
        ASSERT_TRUE(get.has_value());
        EXPECT_EQ(*get, next());
    }
    EXPECT_EQ(ObexContinueGetPacket(), next());
    EXPECT_EQ(ObexDisconnectPacket(), next());
}

TEST(ObexPacket, TheRequestsByteForByte) {
    // CONNECT carries the version byte 10h, flags 00 and the maximum packet length 0080h (128),
    // which makes it 7 bytes long.
    EXPECT_EQ(ObexConnectPacket(), std::string("\x80\x00\x07\x10\x00\x00\x80", 7));
    EXPECT_EQ(ObexDisconnectPacket(), std::string("\x81\x00\x03", 3));
    EXPECT_EQ(ObexContinueGetPacket(), std::string("\x83\x00\x03", 3));
    // The 14 characters each as 00 and the character, then 00 00.
    const auto get = ObexGetPacket("telecom/pb.vcf");
    ASSERT_TRUE(get.has_value());
    std::string name;
    for (const char c : std::string("telecom/pb.vcf")) name += std::string(1, '\0') + c;
    // The 14 characters give 28 bytes plus 2 zero bytes. The Name header is then 3 + 30 = 33 (21h)
    // bytes long, and the packet is 3 + 33 = 36 (24h).
    EXPECT_EQ(*get, std::string("\x83\x00\x24\x01\x00\x21", 6) + name + std::string(2, '\0'));
    // A name too long for a length field.
    EXPECT_TRUE(ObexGetPacket(std::string(32763, 'a')).has_value());
    // 32763 characters make a packet of 3 + 3 + 65526 + 2 = 65534 bytes, which fits. One more
    // character makes 65536, which is past the 65535 a 16-bit field can hold.
    EXPECT_FALSE(ObexGetPacket(std::string(32764, 'a')).has_value());
}

TEST(ObexPacket, AResponseIsReadOnlyWhenItsLengthIsItsSize) {
    struct Case {
        std::string bytes;
        bool read;
        std::uint8_t code;
        std::string rest;
    };
    // A response is read only when its length field equals the byte count exactly and is at least
    // 3. Then code is the first byte and rest is everything after the first 3 bytes.
    const std::vector<Case> cases = {
        {std::string("\xA0\x00\x03", 3), true, 0xA0, ""},
        {std::string("\x90\x00\x05hi", 5), true, 0x90, "hi"},
        {std::string("\xA0\x00\x04hi", 5), false, 0, ""},  // longer than it says
        {std::string("\xA0\x00\x06hi", 5), false, 0, ""},  // shorter
        {std::string("\xA0\x00\x02", 3), false, 0, ""},
        {std::string("\xA0\x00", 2), false, 0, ""},
        {"", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(BinToHex(c.bytes));
        TObexResponse r;
        ASSERT_EQ(ReadObexResponse(c.bytes, r), c.read);
        if (!c.read) continue;
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.rest, c.rest);
    }
    // The rest of a CONNECT response holds the version, the flags and a two-byte maximum, here
    // 0400h = 1024. When the maximum is cut to one byte, there is no value.
    EXPECT_EQ(ObexConnectMaxPacket(std::string("\x10\x00\x04\x00", 4)), std::optional<std::uint16_t>(0x400));
    EXPECT_EQ(ObexConnectMaxPacket(std::string("\x10\x00\x04", 3)), std::nullopt);
}

TEST(ObexPacket, HeadersAreReadByTheirFormUntilOneDoesNotFit) {
    struct Case {
        std::string name;
        std::string rest;
        std::vector<std::pair<std::uint8_t, std::string>> headers;
        std::size_t left;  // bytes the reading stopped in front of
    };
    // The top two bits of a header id give its form: 00 or 01 carry a two-byte length that counts
    // the 3 header bytes, 10 one byte of value (97h), and 11 four bytes (C3h).
    const std::vector<Case> cases = {
        {"body and end", std::string("\x48\x00\x05hi\x49\x00\x04!", 9), {{0x48, "hi"}, {0x49, "!"}}, 0},
        {"empty end of body", std::string("\x49\x00\x03", 3), {{0x49, ""}}, 0},
        {"one and four bytes", std::string("\x97\x01\xC3\x00\x00\x00\x10\x48\x00\x04x", 11),
         {{0x97, "\x01"}, {0xC3, std::string("\x00\x00\x00\x10", 4)}, {0x48, "x"}}, 0},
        {"length below 3", std::string("\x48\x00\x05hi\x48\x00\x02zz", 10), {{0x48, "hi"}}, 5},
        {"past the end", std::string("\x48\x00\x05hi\x49\x00\x09!", 9), {{0x48, "hi"}}, 4},
        {"length cut off", std::string("\x48\x00", 2), {}, 2},
        {"four bytes cut off", std::string("\xC3\x00\x00", 3), {}, 3},
        {"nothing", "", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // NextObexHeader moves rest past each header it reads and stops at the first one that does
        // not fit. In "length below 3" that leaves 5 bytes, and in "past the end" it leaves 4
        // bytes of a header that claims 9.
        std::string_view rest = c.rest;
        std::vector<std::pair<std::uint8_t, std::string>> read;
        TObexHeader h;
        while (NextObexHeader(rest, h)) read.emplace_back(h.id, std::string(h.value));
        EXPECT_EQ(read, c.headers);
        EXPECT_EQ(rest.size(), c.left);
    }
}

}  // namespace
}  // namespace qv
