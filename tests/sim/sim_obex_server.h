// The OBEX server of the simulator's phone (IrDA OBEX 1.x), which its AT
// link carries after "AT*EOBEX" answered "CONNECT": CONNECT, GET by a Name
// header and DISCONNECT. An object is sent in Body pieces with Continue, in
// packets no larger than either side takes, the last piece as End-of-Body
// with Success; an unknown name is Not Found. The faults of a phone: another
// response code, no response, or any bytes in its place.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sim {

struct ObexFault {
    enum class Kind {
        Code,    // the response is `code` alone (a failure: 0xC3 Forbidden, 0xC4 Not Found ...)
        Silent,  // no response
        Raw,     // `raw` instead of the response
    };
    std::uint8_t request = 0x83;  // the opcode it applies to
    Kind kind = Kind::Code;
    std::uint8_t code = 0xC3;
    std::string raw;
    int nth = 1;  // the nth request of that opcode since power-on, counted from 1
};

struct ObexServerOptions {
    // Objects by name (the name as Windows-1250 text).
    std::map<std::string, std::string> objects;
    // The largest packet the server takes; it sends none larger either.
    std::uint16_t maxPacket = 0x0400;
    std::vector<ObexFault> faults;
};

class ObexServer {
public:
    // Seen counts the requests of each opcode across sessions, for the
    // faults' nth.
    ObexServer(const ObexServerOptions& options, std::map<std::uint8_t, int>& seen)
        : options_(options), seen_(seen) {}

    // Bytes from the client: the responses to the requests they complete.
    // Ended turns true with the response to a DISCONNECT (the phone then
    // takes AT commands again, whatever it answered).
    std::string Take(std::string_view bytes, bool& ended);
    // The requests received whole, as they came.
    const std::vector<std::string>& Requests() const { return requests_; }
    // The largest packet the client takes (from its CONNECT).
    std::size_t ClientMaxPacket() const { return clientMax_; }

private:
    std::string Answer(const std::string& request, bool& ended);
    std::string Respond(std::uint8_t request, std::string response);

    const ObexServerOptions& options_;
    std::string in_;
    std::vector<std::string> requests_;
    std::map<std::uint8_t, int>& seen_;
    std::size_t clientMax_ = 255;
    // The object being sent and how much of it went.
    const std::string* object_ = nullptr;
    std::size_t sent_ = 0;
};

// A name from a Name header's value: UTF-16 big-endian to Windows-1250
// (characters it lacks as '?'), the zero at its end dropped.
std::string ObexNameText(std::string_view value);

}  // namespace qv::sim
