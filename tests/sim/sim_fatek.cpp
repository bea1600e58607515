/*
 * Simulates the controller's side of the line. OnLine keeps the text from the last STX, checks
 * station and checksum by rebuilding the frame with MakeFrame, logs the request, and replies with
 * the command echoed, an error digit and, for reads, the register values. Execute parses the count
 * and register names with ReadHex and ReadReg, reading from or storing into the options' register
 * map. Replies are counted over the valid frames, so a number in error_replies gets error digit 4
 * and leaves the registers as they were.
 */
#include "tests/sim/sim_fatek.h"

#include <cstdio>

namespace qv::sim {

namespace {

constexpr char kStx = 0x02, kEtx = 0x03;

std::string Hex(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    // Only the last `digits` characters are kept, so wider values are cut: Hex(0x1234, 2) gives
    // "34".
    return std::string(buf).substr(std::string(buf).size() - static_cast<std::size_t>(digits));
}

// The value of `digits` hexadecimal digits, or -1.
long ReadHex(std::string_view text, std::size_t& pos, std::size_t digits) {
    // Too little text also gives -1, and pos then stays where it was.
    if (pos + digits > text.size()) return -1;
    long value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        // Only upper-case hexadecimal digits are accepted.
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    pos += digits;
    return value;
}

// A register of the controller: its name's letters and number, and the
// width of its value text.
struct Reg {
    std::string letters;
    int number = 0;
    int digits = 4;
    int width = 1;  // 1 bit, 4 for 16 bits, 8 for 32 bits
    std::string Name() const {
        char buf[16];
        // The number is zero-padded to the kind's digits: R with 1 and 5 digits is "R00001".
        std::snprintf(buf, sizeof buf, "%0*d", digits, number);
        return letters + buf;
    }
};

bool ReadReg(std::string_view text, std::size_t& pos, Reg& reg) {
    static const struct {
        const char* letters;
        int digits, width;
    } kinds[] = {{"DD", 5, 8}, {"DR", 5, 8}, {"WM", 4, 4}, {"WX", 4, 4}, {"WY", 4, 4}, {"D", 5, 4},
                 {"R", 5, 4},  {"C", 4, 1},  {"M", 4, 1},  {"S", 4, 1},  {"T", 4, 1},  {"X", 4, 1}, {"Y", 4, 1}};
    // Kinds are tried in table order and a matching prefix with bad digits fails at once, so "DD"
    // and "DR" must come before "D" and "R" or "DD00010" would be rejected.
    for (const auto& k : kinds) {
        const std::string_view letters = k.letters;
        if (text.substr(pos, letters.size()) != letters) continue;
        std::size_t p = pos + letters.size();
        if (p + static_cast<std::size_t>(k.digits) > text.size()) return false;
        int number = 0;
        for (int i = 0; i < k.digits; ++i, ++p) {
            if (text[p] < '0' || text[p] > '9') return false;
            number = number * 10 + (text[p] - '0');
        }
        reg = {std::string(letters), number, k.digits, k.width};
        pos = p;
        return true;
    }
    return false;
}

}  // namespace

std::string PlcPersona::MakeFrame(std::string_view station, std::string_view text) {
    std::string frame(1, kStx);
    frame += station;
    frame += text;
    unsigned sum = 0;
    // The sum covers STX, station and text; its low byte goes out as two hexadecimal digits.
    for (const unsigned char c : frame) sum += c;
    frame += Hex(sum & 0xFF, 2);
    frame += kEtx;
    return frame;
}

std::int32_t PlcPersona::Register(const std::string& name) const {
    const auto it = options_.registers.find(name);
    return it == options_.registers.end() ? 0 : it->second;
}

void PlcPersona::OnLine(SimContext& ctx, std::string_view line) {
    const std::size_t stx = line.rfind(kStx);
    // Text before the last STX is dropped, and a line without STX is not counted as a bad frame.
    if (stx == std::string_view::npos) return;
    const std::string_view frame = line.substr(stx);
    // Eight bytes at least: STX, two station digits, a two-character command, two checksum digits
    // and ETX. Comparing against the rebuilt frame checks the checksum and the final ETX in one
    // step.
    if (frame.size() < 8 || frame.substr(1, 2) != options_.station ||
        MakeFrame(options_.station, frame.substr(3, frame.size() - 6)) != frame) {
        ++bad_frames_;
        return;
    }
    const std::string_view text = frame.substr(3, frame.size() - 6);
    requests_.emplace_back(text);
    // Counts each valid frame, failing ones included, so error_replies {2} fails the second valid
    // request.
    const bool fails = options_.error_replies.count(++replies_) > 0;
    std::string data;
    const bool done = !fails && Execute(text, data);
    // Success gives "0" plus data: a read "4601R00001" is answered "460" and four value digits;
    // failure gives "4" and no data.
    const std::string reply = std::string(text.substr(0, 2)) + (done ? "0" : "4") + (done ? data : "");
    // The reply is filed under the command's two digits read as a decimal number, such as 46.
    ctx.Reply(std::stoi(std::string(text.substr(0, 2))), MakeFrame(options_.station, reply));
}

bool PlcPersona::Execute(std::string_view text, std::string& data) {
    // The count's two hexadecimal digits follow the two-character command.
    std::size_t pos = 2;
    const long count = ReadHex(text, pos, 2);
    if (count < 0) return false;
    const std::string_view command = text.substr(0, 2);
    // The value is written in reg.width digits, so a 16-bit register holding -1 goes out as
    // "FFFF".
    auto value = [&](const Reg& reg) { return Hex(static_cast<std::uint32_t>(Register(reg.Name())), reg.width); };
    auto store = [&](const Reg& reg, std::size_t& at) {
        const long v = ReadHex(text, at, static_cast<std::size_t>(reg.width));
        if (v < 0) return false;
        // 16-bit values are sign-extended: "FFFF" is stored as -1.
        options_.registers[reg.Name()] = reg.width == 4 ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
        return true;
    };
    Reg reg;
    // 46 and 47 walk from one start register, raising its number each step; 48 and 49 name a
    // register for each item.
    if (command == "46" || command == "47") {
        if (!ReadReg(text, pos, reg)) return false;
        for (long i = 0; i < count; ++i, ++reg.number) {
            if (command == "46")
                data += value(reg);
            else if (!store(reg, pos))
                return false;
        }
    } else if (command == "48" || command == "49") {
        for (long i = 0; i < count; ++i) {
            if (!ReadReg(text, pos, reg)) return false;
            if (command == "48")
                data += value(reg);
            else if (!store(reg, pos))
                return false;
        }
    } else {
        return false;
    }
    // Text left over fails the request, though stores made by a 47 or 49 before that point stay in
    // the map.
    return pos == text.size();
}

}  // namespace qv::sim
