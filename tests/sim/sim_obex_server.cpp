/*
 * Plays the OBEX server side of a phone. Take buffers the incoming bytes, cuts whole packets by
 * their two-byte big-endian length, records each one and appends Answer's reply. Answer handles
 * CONNECT, GET and DISCONNECT, and every reply passes through Respond. Respond counts requests per
 * opcode in the shared seen_ map and lets a configured fault replace the nth one. A GET with a
 * Name looks the object up and resets the send position, and later GETs without a Name continue
 * the same object piece by piece.
 */
#include "tests/sim/sim_obex_server.h"

#include <algorithm>

#include "core/codepage.h"

namespace qv::sim {

namespace {

constexpr std::uint8_t kConnect = 0x80;
constexpr std::uint8_t kDisconnect = 0x81;
constexpr std::uint8_t kGet = 0x83;
constexpr std::uint8_t kContinue = 0x90;
constexpr std::uint8_t kSuccess = 0xA0;
constexpr std::uint8_t kBadRequest = 0xC0;
constexpr std::uint8_t kNotFound = 0xC4;
constexpr std::uint8_t kName = 0x01;
constexpr std::uint8_t kBody = 0x48;
constexpr std::uint8_t kEndOfBody = 0x49;

// Reads a big-endian 16-bit value: bytes 0x01 0x00 give 256. Every caller checks first that both
// bytes are there.
std::size_t ObexLength(std::string_view bytes, std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) * 256 +
           static_cast<unsigned char>(bytes[at + 1]);
}

std::string TwoBytes(std::size_t value) {
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

// The packet length counts the code byte and the two length bytes, so a bare response is three
// bytes: the code, 0x00, 0x03.
std::string ObexResponse(std::uint8_t code, const std::string& rest = {}) {
    return static_cast<char>(code) + TwoBytes(3 + rest.size()) + rest;
}

std::string ObexHeader(std::uint8_t id, std::string_view value) {
    return static_cast<char>(id) + TwoBytes(3 + value.size()) + std::string(value);
}

}  // namespace

std::string ObexNameText(std::string_view value) {
    std::u32string text;
    // The loop stops at the first zero character, and an odd trailing byte is ignored.
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        const char32_t c = static_cast<char32_t>(ObexLength(value, i));
        if (c == 0) break;
        text.push_back(c);
    }
    return EncodeCodePage(CodePage::Cp1250, text);
}

std::string ObexServer::Take(std::string_view bytes, bool& ended) {
    ended = false;
    in_ += bytes;
    std::string out;
    // One call can complete several packets; after a DISCONNECT the loop stops, so any bytes
    // behind it stay buffered in in_.
    while (in_.size() >= 3 && !ended) {
        const std::size_t length = ObexLength(in_, 1);
        if (length < 3) {
            // No packet can be that short: what came is dropped.
            in_.clear();
            break;
        }
        if (in_.size() < length) break;
        const std::string request = in_.substr(0, length);
        in_.erase(0, length);
        requests_.push_back(request);
        out += Answer(request, ended);
    }
    return out;
}

std::string ObexServer::Respond(std::uint8_t request, std::string response) {
    // The count also includes requests that a fault answers. Because the map is shared, nth counts
    // every request of this opcode seen through it, across sessions.
    const int n = ++seen_[request];
    for (const ObexFault& f : options_.faults) {
        if (f.request != request || f.nth != n) continue;
        switch (f.kind) {
        case ObexFault::Kind::Code: return ObexResponse(f.code);
        case ObexFault::Kind::Silent: return {};
        case ObexFault::Kind::Raw: return f.raw;
        }
    }
    return response;
}

std::string ObexServer::Answer(const std::string& request, bool& ended) {
    const auto opcode = static_cast<std::uint8_t>(request[0]);
    switch (opcode) {
    case kConnect: {
        // The client's maximum packet length sits at bytes 5 and 6 of CONNECT. It is floored at 7
        // so that the room computed for GET stays at least one byte.
        if (request.size() >= 7) clientMax_ = std::max<std::size_t>(ObexLength(request, 5), 7);
        // Version byte 0x10 and flags 0, followed by the server's own maximum packet length.
        const std::string fields = std::string("\x10\x00", 2) + TwoBytes(options_.maxPacket);
        return Respond(opcode, ObexResponse(kSuccess, fields));
    }
    case kGet: {
        // The headers: a Name starts the object again.
        std::size_t at = 3;
        // The walk continues while the two top bits of the header id are below 2, which are the
        // text and byte-sequence headers that carry a two-byte length. A one-byte or four-byte
        // header ends the walk.
        while (at + 3 <= request.size() && (static_cast<unsigned char>(request[at]) >> 6) < 2) {
            const std::size_t size = ObexLength(request, at + 1);
            if (size < 3 || at + size > request.size()) break;
            if (static_cast<std::uint8_t>(request[at]) == kName) {
                const auto found = options_.objects.find(ObexNameText(std::string_view(request).substr(at + 3, size - 3)));
                object_ = found == options_.objects.end() ? nullptr : &found->second;
                sent_ = 0;
                if (!object_) return Respond(opcode, ObexResponse(kNotFound));
            }
            at += size;
        }
        if (!object_) return Respond(opcode, ObexResponse(kBadRequest));
        // Response and header heads take six bytes of a packet.
        const std::size_t room = std::min<std::size_t>(clientMax_, std::max<std::size_t>(options_.maxPacket, 7)) - 6;
        const std::size_t left = object_->size() - sent_;
        const std::string_view piece = std::string_view(*object_).substr(sent_, std::min(left, room));
        sent_ += piece.size();
        // When the rest fits, including an empty object, this piece ends the object and the next
        // GET needs a Name again.
        if (piece.size() == left) {
            object_ = nullptr;
            return Respond(opcode, ObexResponse(kSuccess, ObexHeader(kEndOfBody, piece)));
        }
        return Respond(opcode, ObexResponse(kContinue, ObexHeader(kBody, piece)));
    }
    case kDisconnect:
        ended = true;
        object_ = nullptr;
        return Respond(opcode, ObexResponse(kSuccess));
    default:
        return Respond(opcode, ObexResponse(kBadRequest));
    }
}

}  // namespace qv::sim
