/*
 * Builds the frames the header describes and reads received ones back, and cuts frames out of a
 * node's channel buffers. Sending goes CommandPayload, then BuildFrame, which adds FrameChecksum
 * and the carriage return. Reading uses FrameByte and the digit readers, which take multi-digit
 * values lowest digit first. CutReceivedFrame and CutSentFrame run as decode handlers: CutFrame
 * finds the first frame end and checks its checksum with the same FrameChecksum, and CutInto hands
 * the length and the result to the node.
 */
#include "link/frame.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "core/hex_text.h"
#include "core/text_source.h"

namespace qv {

std::uint8_t FrameChecksum(std::string_view payload) {
    // Starting at 1 adds the fixed one to the byte sum; the unsigned sum wraps harmlessly and the
    // cast keeps it modulo 256, e.g. payload "\x02" gives 0x03.
    unsigned sum = 1;
    for (const char c : payload) sum += static_cast<unsigned char>(c);
    const auto s = static_cast<std::uint8_t>(sum);
    // A payload summing to 0x0C would give 0x0D, which a reader would take for the frame end; 0x0C
    // is sent instead, so sums 0x0B and 0x0C both yield 0x0C.
    return s == kFrameEnd ? 0x0C : s;
}

std::string BuildFrame(std::string_view payload) {
    std::string frame;
    frame.reserve(payload.size() + 2);
    frame.append(payload);
    frame.push_back(static_cast<char>(FrameChecksum(payload)));
    frame.push_back(static_cast<char>(kFrameEnd));
    return frame;
}

std::string CommandPayload(std::uint8_t command, std::span<const std::uint8_t> params) {
    std::string payload;
    payload.reserve(1 + 2 * params.size());
    payload.push_back(static_cast<char>(command));
    for (const std::uint8_t b : params) {
        // Low nibble first: byte 0x3A becomes the digit for A followed by 3.
        payload.push_back(HexDigitChar(b & 0x0F));
        payload.push_back(HexDigitChar(b >> 4));
    }
    return payload;
}

std::vector<std::uint8_t> DecodeParams(std::string_view frame) {
    std::vector<std::uint8_t> params;
    if (frame.size() < 3) return params;
    // Command byte, checksum and carriage return take three bytes; an 8-byte frame holds 5 digits
    // and so 2 parameters, the odd digit dropped.
    const std::size_t count = (frame.size() - 3) / 2;
    params.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Parameter i has its low digit at 1 + 2i and its high digit right after it.
        const int low = HexDigitValue(frame[1 + 2 * i], 0);
        const int high = HexDigitValue(frame[2 + 2 * i], 0);
        params.push_back(static_cast<std::uint8_t>(16 * high + low));
    }
    return params;
}

std::uint8_t FrameByte(std::string_view frame, std::size_t pos) {
    return pos < frame.size() ? static_cast<std::uint8_t>(frame[pos]) : 0;
}

bool IsFrame(std::string_view frame, std::uint8_t code, std::size_t minLength) {
    return frame.size() >= std::max(minLength, kMinFrame) && FrameByte(frame, 0) == code;
}

std::uint32_t DigitsLowFirst(std::string_view frame, std::size_t pos, std::size_t count) {
    std::uint32_t value = 0;
    // Counting down reads the last digit, the most significant, first: "21" at pos gives 1, then 1
    // * 16 + 2 = 0x12.
    for (std::size_t i = count; i-- > 0;)
        value = value * 16 + static_cast<std::uint32_t>(HexDigitValue(static_cast<char>(FrameByte(frame, pos + i)), 0));
    return value;
}

std::optional<std::uint32_t> CheckedDigitsLowFirst(std::string_view frame, std::size_t pos, std::size_t count) {
    // Written as a subtraction after pos <= size, so pos + count cannot overflow.
    if (pos > frame.size() || frame.size() - pos < count) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        const int digit = HexDigitValue(frame[pos + i], -1);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::uint8_t> ParamAt(std::string_view frame, std::size_t index) {
    const auto value = CheckedDigitsLowFirst(frame, 1 + 2 * index, 2);
    if (!value) return std::nullopt;
    return static_cast<std::uint8_t>(*value);
}

std::int32_t ProtocolGeneration(std::string_view frame) {
    // Position 1 is the low digit and 2 the high one: "30" reads as 3. Any bad digit keeps the sum
    // negative, at most 15 * 16 - 256 = -16.
    return 16 * HexDigitValue(static_cast<char>(FrameByte(frame, 2)), -16) +
           HexDigitValue(static_cast<char>(FrameByte(frame, 1)), -256);
}

TDeviceVersion DecodeVersionReply(std::string_view frame) {
    // Six digits from position 1 give the 24-bit identification; the four from position 7 give the
    // version.
    return {DigitsLowFirst(frame, 1, 6), static_cast<std::uint16_t>(DigitsLowFirst(frame, 7, 4))};
}

bool SumDigitsMatch(std::string_view frame, std::size_t pos, std::string_view sumText) {
    // The four digits, then at least the checksum and the carriage return.
    if (sumText.size() != 4 || frame.size() < pos + 4 + 2) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (frame[pos + i] != sumText[3 - i]) return false;
    return true;
}

std::string Hex2(unsigned value) {
    const auto byte = static_cast<std::uint8_t>(value);
    return BinToHex(&byte, 1);
}

std::string Hex4(unsigned value) {
    // High byte first, so the four digits read high first.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return BinToHex(bytes, 2);
}

std::vector<std::uint8_t> CommitBlockParams(std::uint16_t address, std::uint16_t count) {
    // Area 0 and a 16-bit offset of 0; the address and count follow, ten bytes in all.
    std::vector<std::uint8_t> params = {0x00, 0x00, 0x00};
    AppendLittleEndian(params, address, 2);
    AppendLittleEndian(params, count, 2);
    params.push_back(0x40);
    params.push_back(kCommitGuard[0]);
    params.push_back(kCommitGuard[1]);
    return params;
}

void AppendLittleEndian(std::vector<std::uint8_t>& params, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) params.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::optional<std::uint32_t> ReadLittleEndian(std::span<const std::uint8_t> params, std::size_t offset,
                                              int bytes) {
    // Zero bytes read as 0; the subtraction form again avoids overflowing offset + bytes.
    if (bytes < 0 || bytes > 4 || offset > params.size() ||
        params.size() - offset < static_cast<std::size_t>(bytes))
        return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{params[offset + static_cast<std::size_t>(i)]} << (8 * i);
    return value;
}

std::string ErrorReplyText(std::string_view frame, int generation, const TTextLookup& texts) {
    // The built-in Czech wording is the default, replaced by the lookup's text when one is given;
    // FormatMsg then puts `figures` in place of %1.
    auto text = [&texts](const char* key, std::u32string_view czech, const std::string& figures) {
        const std::string def = BuiltInText(czech);
        return FormatMsg(texts ? texts(key, def) : def, {figures});
    };
    const std::vector<std::uint8_t> p = DecodeParams(frame);
    if (generation == 3) {
        // Address low byte p[3], high p[4]: 0x34 and 0x12 show as "1234".
        if (p.size() >= 5 && p[0] == qvcmd::CommitBlock && p[1] == 5 && p[2] == 0)
            return text("QVuni_CannotWriteEeprom", U"Nelze zapisovat na adresu %1 v paměti EEPROM",
                        Hex4(p[3] | (p[4] << 8)));
    } else if (generation == 4 && p.size() >= 2) {
        // p[0] is the high byte and p[1] the low one: 09 06 shows as "0906".
        const std::string code = Hex4(p[0] * 256u + p[1]);
        switch (p[1]) {
            case 1:
                return text("QVuni_NotConfigMode", U"Zařízení není v konfiguračním režimu (chyba %1)", code);
            case 5:
                // Without a zero p[2] and both address bytes, case 5 falls through to the
                // unknown-error text.
                if (p.size() > 4 && p[2] == 0)
                    return text("QVuni_CannotWriteEeprom4",
                                U"Nelze zapisovat na adresu %1 v paměti EEPROM (chyba 090500)",
                                Hex4(p[4] * 256u + p[3]));
                break;
            case 6:
                return text("QVuni_AuthRequired", U"Je vyžadována autentizace (chyba %1)", code);
            default:
                break;
        }
    }
    // The parameter digits exactly as received, between command and checksum.
    const std::string_view digits = frame.size() >= 3 ? frame.substr(1, frame.size() - 3) : std::string_view();
    return text("QVuni_UnknownError", U"Neznama chyba %1", std::string(digits));
}

std::optional<TFrameCut> CutFrame(std::string_view buffer, bool lineClear) {
    std::size_t from = 0;   // where the frame's checksummed bytes begin
    std::size_t search = 0;
    if (lineClear) {
        // Up to two leading line clears belong to the piece, not to the sum.
        for (std::size_t i = 0; i < 2 && i < buffer.size(); ++i)
            if (static_cast<std::uint8_t>(buffer[i]) == kFrameEnd) from = i + 1;
        search = 2;
    }
    // The frame end is searched from index 2 on; a buffer no longer than that has nothing to cut
    // yet.
    if (search >= buffer.size()) return std::nullopt;
    const void* end = std::memchr(buffer.data() + search, kFrameEnd, buffer.size() - search);
    if (!end) return std::nullopt;
    // k counts every byte up to and including the 0x0D.
    const auto k = static_cast<std::size_t>(static_cast<const char*>(end) - buffer.data()) + 1;
    TFrameCut cut;
    cut.length = static_cast<std::int32_t>(k);
    if (k >= 3) {
        const std::size_t sumEnd = k - 2;  // the checksum byte's index
        // For "\x02", 0x03, 0x0D: k = 3, sumEnd = 1, payload "\x02", whose checksum 0x03 matches,
        // so failed is false.
        const std::string_view payload = from <= sumEnd ? buffer.substr(from, sumEnd - from) : std::string_view();
        cut.failed = static_cast<std::uint8_t>(buffer[sumEnd]) != FrameChecksum(payload);
    }
    return cut;
}

namespace {

void CutInto(VOrvGeneralDistributor& node, TDistributorChannel channel, int direction, bool lineClear) {
    // The main channel is always index 0.
    const TComBuffer* buffer =
        channel ? node.GetComBuffer(channel, direction) : node.GetComBufferByIndex(direction);
    const auto cut = CutFrame(buffer->View(), lineClear);
    if (!cut) return;
    node.SetWantedLength(channel, direction, cut->length);
    // A piece under three bytes leaves `failed` empty, and the node's flag is not touched.
    if (cut->failed) node.SetCutFailed(channel, direction, *cut->failed);
}

}  // namespace

void CutReceivedFrame(VOrvGeneralDistributor& node, TDistributorChannel channel) {
    // Received frames never start with a line clear.
    CutInto(node, channel, kDirRecv, false);
}

void CutSentFrame(VOrvGeneralDistributor& node, TDistributorChannel channel) {
    CutInto(node, channel, kDirSend, true);
}

}  // namespace qv
