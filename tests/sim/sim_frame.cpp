/*
 * Encodes and checks the line frames of the simulated devices: a payload gets a one-byte checksum
 * and a CR, parameters travel as pairs of hexadecimal digits low nibble first, and FrameIsValid
 * and DecodeParamsStrict undo that for received lines.
 */
#include "tests/sim/sim_frame.h"

#include <cstdio>

namespace qv::sim {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::uint8_t FrameChecksum(std::string_view payload) {
    unsigned sum = 1;
    for (unsigned char c : payload) sum += c;
    sum &= 0xFF;
    // Payload "A" (0x41) sums to 1 + 0x41 = 0x42; a sum of 0x0D goes out as 0x0C so the checksum
    // cannot end the line early.
    return sum == 0x0D ? 0x0C : static_cast<std::uint8_t>(sum);
}

std::string MakeFrame(std::string_view payload) {
    std::string frame(payload);
    frame.push_back(static_cast<char>(FrameChecksum(payload)));
    frame.push_back('\r');
    return frame;
}

std::string EncodeParams(const Bytes& params) {
    std::string text;
    text.reserve(params.size() * 2);
    for (std::uint8_t b : params) {
        text.push_back(kDigits[b & 0x0F]);
        // Byte 0x3A becomes "A3".
        text.push_back(kDigits[b >> 4]);
    }
    return text;
}

std::string MakeCommandFrame(std::uint8_t command, const Bytes& params) {
    std::string payload(1, static_cast<char>(command));
    payload += EncodeParams(params);
    return MakeFrame(payload);
}

bool FrameIsValid(std::string_view line) {
    // Three bytes at least: command, checksum and CR.
    if (line.size() < 3 || line.back() != '\r') return false;
    const std::string_view payload = line.substr(0, line.size() - 2);
    return static_cast<std::uint8_t>(line[line.size() - 2]) == FrameChecksum(payload);
}

std::optional<Bytes> DecodeParamsStrict(std::string_view frame) {
    if (frame.size() < 3) return std::nullopt;
    // The command byte is skipped at the front, and the checksum and CR at the back.
    const std::string_view digits = frame.substr(1, frame.size() - 3);
    if (digits.size() % 2 != 0) return std::nullopt;
    Bytes params;
    params.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int low = DigitValue(digits[i]);
        const int high = DigitValue(digits[i + 1]);
        if (low < 0 || high < 0) return std::nullopt;
        // Lower-case digits are accepted too; "A3" gives low 10 and high 3, so 0x3A.
        params.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return params;
}

std::string Printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // '<' is escaped as well, so a literal '<' cannot be read as the start of an escape.
        if (c >= 0x20 && c < 0x7F && c != '<') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "<%02X>", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace qv::sim
