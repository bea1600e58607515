/*
 * Simulates the SIM side of a modem's extended commands. Command first applies any matching
 * configured fault, then passes the text after the name to one handler per command. +CRSM reads a
 * fixed tree of files built once in the constructor and answers with statuses and status words in
 * the GSM or UICC form that the options choose. The phonebook and lock handlers read and change
 * the storages, the selected name and the lock states held in the caller's GsmCardOptions, so the
 * caller sees each change. Parameters are split and unescaped by Arguments, and texts sent back
 * are quoted by QuoteCardText.
 */
#include "tests/sim/sim_gsm_card.h"

#include <algorithm>
#include <cstdio>

namespace qv::sim {

namespace {

using Kind = GsmCard::Answer::Kind;

// The answer builders fill kind, code and lines in Answer's declaration order; only CmeError
// carries a code, which the modem later turns into ERROR or "+CME ERROR".
GsmCard::Answer Ok(std::vector<std::string> lines = {}) { return {Kind::Ok, 0, std::move(lines)}; }
GsmCard::Answer Error() { return {Kind::Error, 0, {}}; }
GsmCard::Answer CmeError(int code) { return {Kind::Cme, code, {}}; }

// 27.007 9.2 codes.
constexpr int kNotAllowed = 3;
constexpr int kNotSupported = 4;
constexpr int kWrongPassword = 16;
constexpr int kInvalidIndex = 21;
constexpr int kTextTooLong = 24;
constexpr int kNumberTooLong = 26;

// Returns -1 for any byte that is not a hex digit, so callers can read a failed digit as "no
// escape here".
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two upper-case digits per byte, high nibble first, so the byte 0x3A gives "3A" and empty input
// gives an empty string; +CRSM uses it for the data it returns.
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// A plain decimal number of at most six digits, else -1.
int Number(const std::string& s) {
    // Six digits keep the value at or below 999999, so std::stoi cannot overflow; an empty, signed
    // or spaced text such as "+3" gives -1, which callers reject as missing or out of range.
    if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(s);
}


// Changes only ASCII a-z, so Windows-1250 letters keep their case in +CPBF prefix searches and
// +CPBS names.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Word writes two bytes big-endian (0x3F00 gives 3F 00) and Three writes three; higher bits are
// dropped.
std::string Word(std::uint32_t v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string Three(std::uint32_t v) {
    return {static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)};
}

// A tag, its one-byte length and its value.
std::string Tlv(std::uint8_t tag, const std::string& value) {
    // Example: Tlv(0x83, Word(0x6F3A)) gives the four bytes 83 02 6F 3A.
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(value.size()) + value;
}

// Each int keeps only its low byte when stored as a char.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (const int b : bytes) out += static_cast<char>(b);
    return out;
}

// The ICCID as EF ICCID holds it: BCD, the digits of each byte swapped, F
// filling.
std::string IccidBytes(const std::string& iccid) {
    // Pads to 20 digits with 'F' and packs each pair with the second digit in the high nibble:
    // "89" becomes 0x98. A 19-digit ICCID gets a last byte whose high nibble is F, and digits past
    // the twentieth are dropped.
    std::string digits = iccid;
    while (digits.size() < 20) digits += 'F';
    std::string out;
    for (std::size_t i = 0; i + 1 < 20; i += 2)
        out += static_cast<char>(HexValue(digits[i + 1]) << 4 | (HexValue(digits[i]) & 0x0F));
    return out;
}

}  // namespace

// Quote, backslash and any byte outside 20h-7Eh become a backslash and two upper-case hex digits:
// a quote gives \22 and the byte E9h gives \E9; the rest pass through unchanged.
std::string QuoteCardText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || b < 0x20 || b > 0x7E) {
            char escape[4];
            std::snprintf(escape, sizeof escape, "\\%02X", b);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// A backslash becomes one byte only when two hex digits follow it; otherwise it is kept literally,
// so "\4" or "\zz" comes out unchanged.
std::string DecodeCardEscapes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The test i + 2 < size makes sure that text[i + 2] exists before it is read.
        const int high = text[i] == '\\' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high << 4 | low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The vector's order is the order in which +CPBS=? lists the storages; "SM" and "ON" keep the
// default limits and writable flag of SimPhonebookStorage.
std::vector<SimPhonebookStorage> DefaultPhonebooks() {
    SimPhonebookStorage sm;
    sm.name = "SM";
    sm.entries = {{1, {"420601234567", 145, "Alice"}}, {2, {"602111222", 129, "Bob"}}};
    SimPhonebookStorage fd;
    fd.name = "FD";
    fd.last = 10;
    fd.writable = false;
    fd.entries = {{1, {"112", 129, "Emergency"}}};
    SimPhonebookStorage on;
    on.name = "ON";
    on.last = 4;
    return {sm, fd, on};
}

// options and pin are kept as references, so they must outlive the card, and later changes to them
// (a PIN set with a PUK, for example) take effect at once.
GsmCard::GsmCard(GsmCardOptions& options, const std::string& iccid, const std::string& pin)
    : options_(options), pin_(pin) {
    // ef builds an elementary file from its structure, record length and bytes; df builds a
    // directory that has no contents and reports the given child counts in its GSM status.
    auto ef = [](std::uint16_t id, int structure, int recordLength, std::string contents) {
        File f;
        f.id = id;
        f.structure = structure;
        f.recordLength = recordLength;
        f.contents = std::move(contents);
        return f;
    };
    auto df = [](std::uint16_t id, int dfs, int efs) {
        File f;
        f.id = id;
        f.df = true;
        f.dfs = dfs;
        f.efs = efs;
        return f;
    };
    std::string adn;
    // Ten ADN records of 28 bytes, 280 in all: each record begins with its own number followed by
    // 27 bytes of FFh.
    for (int r = 1; r <= 10; ++r) adn += static_cast<char>(r) + std::string(27, '\xFF');
    std::string acm = Three(options.acm);
    // The first ACM record holds options.acm and each later one is 10 less, floored at 0: acm 100
    // gives 100, 90, 80, 70, 60, and acm 15 gives 15, 5, 0, 0, 0.
    for (std::uint32_t r = 1; r < 5; ++r) acm += Three(options.acm > r * 10 ? options.acm - r * 10 : 0);
    std::string plmn;
    // Computed filler, so reads at different offsets return different, predictable bytes: byte 0
    // is 3, byte 1 is 10, byte 2 is 17.
    for (int i = 0; i < 300; ++i) plmn += static_cast<char>((i * 7 + 3) & 0xFF);
    // Find returns the first file with a given id, so ids must be unique; the dfs and efs counts
    // passed to df are reported in its status and are set by hand to match this list.
    files_ = {
        df(0x3F00, 2, 1),
        ef(0x2FE2, 0, 0, IccidBytes(iccid)),
        df(0x7F10, 0, 1),
        ef(0x6F3A, 1, 28, adn),
        df(0x7F20, 0, 4),
        ef(0x6F38, 0, 0, Bytes({0xFF, 0x33, 0xFF, 0x0F})),
        ef(0x6F37, 0, 0, Three(options.acmMax)),
        ef(0x6F39, 3, 3, acm),
        ef(0x6F30, 0, 0, plmn),
    };
}

// Command returns NotMine for any name this gives false.
bool GsmCard::Handles(std::string_view name) {
    return name == "+CRSM" || name == "+CPBS" || name == "+CPBR" || name == "+CPBW" || name == "+CPBF" ||
           name == "+CLCK";
}

// Always returns at least one argument (empty input gives one empty one), so handlers may read
// args[0] without checking.
std::vector<GsmCard::Argument> GsmCard::Arguments(std::string_view text) {
    std::vector<Argument> out(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        Argument& a = out.back();
        if (c == '"') {
            a.quoted = true;
            // An unterminated quote runs to the end of the text; text that follows a closing quote
            // is added to the same argument without escape decoding.
            const std::size_t close = text.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            a.text += DecodeCardEscapes(text.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            a.text += c;
        }
    }
    return out;
}

GsmCard::Answer GsmCard::Command(const std::string& name, const std::string& suffix) {
    // A default Answer is NotMine, which tells the modem the command is not the card's.
    if (!Handles(name)) return {};
    const std::string text = name + suffix;
    // Faults are tried in list order and the first match wins. A fault with times 0 is used up, a
    // positive count is decremented once per use, and a negative count never runs out. The match
    // is by prefix, so a fault on "+CPBR=1" also catches "+CPBR=1,5".
    for (auto& f : options_.faults) {
        if (f.times == 0 || text.compare(0, f.command.size(), f.command) != 0) continue;
        if (f.times > 0) --f.times;
        switch (f.kind) {
        case CardFault::Kind::SimBusy: return {Kind::SimBusy, 0, {}};
        case CardFault::Kind::Silent: return {Kind::Silent, 0, {}};
        case CardFault::Kind::Error: return Error();
        case CardFault::Kind::Lines: return Ok(f.lines);
        case CardFault::Kind::Cme: return CmeError(f.code);
        }
    }
    // Handles has already limited the name to six commands, so anything not dispatched here is
    // +CLCK.
    if (name == "+CRSM") return Crsm(suffix);
    if (name == "+CPBS") return Cpbs(suffix);
    if (name == "+CPBR") return Cpbr(suffix);
    if (name == "+CPBW") return Cpbw(suffix);
    if (name == "+CPBF") return Cpbf(suffix);
    return Clck(suffix);
}

// Linear search by exact name, which callers upper-case first; nullptr when no storage has that
// name.
const SimPhonebookStorage* GsmCard::Storage(std::string_view name) const {
    for (const auto& s : options_.phonebooks)
        if (s.name == name) return &s;
    return nullptr;
}

// nullptr when options_.selected names no storage; every phonebook command then answers CME 3.
SimPhonebookStorage* GsmCard::Selected() {
    for (auto& s : options_.phonebooks)
        if (s.name == options_.selected) return &s;
    return nullptr;
}

// ------------------------------------------------------------------- files

const GsmCard::File* GsmCard::Find(int id) const {
    for (const auto& f : files_)
        if (f.id == id) return &f;
    return nullptr;
}

// The UICC form is a 62h template that wraps TLVs; the GSM form is a fixed byte layout. Both are
// built from the same File fields.
std::string GsmCard::StatusOf(const File& f) const {
    const int size = static_cast<int>(f.contents.size());
    if (options_.access == SimAccess::Uicc) {
        // TS 102 221 11.1.1.3: descriptor, id, life cycle, security and, for
        // an EF, its size.
        std::string body;
        if (f.df) {
            body = Tlv(0x82, Bytes({0x78, 0x21})) + Tlv(0x83, Word(f.id)) + Tlv(0x8A, Bytes({0x05})) +
                   Tlv(0x8B, Bytes({0x2F, 0x06, 0x02})) +
                   Tlv(0xC6, Bytes({0x90, 0x01, 0x60, 0x83, 0x01, 0x01, 0x83, 0x01, 0x81}));
        } else {
            // Record count is the size divided by the record length, e.g. ADN gives 280 / 28 = 10.
            // A transparent file has record length 0 and gets a count of 0, which avoids a
            // division by zero.
            const int records = f.recordLength > 0 ? size / f.recordLength : 0;
            // The descriptor differs for transparent, linear fixed and cyclic files; only the two
            // record structures carry the record length and count.
            const std::string descriptor = f.structure == 0 ? Bytes({0x41, 0x21})
                                           : f.structure == 1
                                               ? Bytes({0x42, 0x21, 0x00, f.recordLength, records})
                                               : Bytes({0x46, 0x21, 0x00, f.recordLength, records});
            body = Tlv(0x82, descriptor) + Tlv(0x83, Word(f.id)) + Tlv(0x8A, Bytes({0x05})) +
                   Tlv(0x8B, Bytes({0x6F, 0x06, 0x01})) + Tlv(0x80, Word(static_cast<std::uint32_t>(size))) +
                   Tlv(0x88, {});
        }
        return Tlv(0x62, body);
    }
    // GSM 11.11 9.2.1.
    if (f.df) {
        // One byte here is 1 for 3F00 and 2 for any other DF, and the DF's child counts follow.
        return Bytes({0, 0}) + Word(0x0200) + Word(f.id) + Bytes({f.id == 0x3F00 ? 1 : 2, 0, 0, 0, 0, 0, 0x0A, 0x93}) +
               Bytes({f.dfs, f.efs, 4, 0, 0x83, 0x8A, 0x83, 0x8A});
    }
    // EF ICCID gets a different access byte from every other EF, and a cyclic file sets one byte
    // to 40h.
    const int access = f.id == 0x2FE2 ? 0x0F : 0x11;
    return Bytes({0, 0}) + Word(static_cast<std::uint32_t>(size)) + Word(f.id) +
           Bytes({4, f.structure == 3 ? 0x40 : 0, access, 0x00, 0x44, 0x01, 0x02, f.structure, f.recordLength});
}

// Parameters are command, file id, P1, P2, P3. Results go out as "+CRSM: sw1,sw2" with the data in
// hex when there is any.
GsmCard::Answer GsmCard::Crsm(const std::string& suffix) {
    // The test form accepts without listing anything.
    if (suffix == "=?") return Ok();
    if (suffix.empty() || suffix[0] != '=') return Error();
    const bool uicc = options_.access == SimAccess::Uicc;
    auto words = [](int sw1, int sw2, const std::string& data = {}) {
        std::string line = "+CRSM: " + std::to_string(sw1) + "," + std::to_string(sw2);
        if (!data.empty()) line += ",\"" + Hex(data) + "\"";
        return Ok({line});
    };
    const auto args = Arguments(std::string_view(suffix).substr(1));
    std::vector<int> p;
    // Missing or non-numeric parameters become -1, so "+CRSM=192,28474" leaves P1 to P3 at -1; the
    // status commands never look at them.
    for (std::size_t i = 0; i < args.size() && i < 5; ++i) p.push_back(Number(args[i].text));
    while (p.size() < 5) p.push_back(-1);
    const int command = p[0];
    // The modem takes P1, P2 and P3 as bytes.
    for (std::size_t i = 2; i < 5; ++i)
        if (p[i] > 255) return Error();
    // A status request without a file id refers to 3F00; every other command without an id finds
    // no file.
    const File* f = p[1] >= 0 ? Find(p[1]) : command == 242 ? Find(0x3F00) : nullptr;
    // The same missing file gets a different status-word pair depending on the access mode.
    const auto notFound = [&] { return uicc ? words(0x6A, 0x82) : words(0x94, 0x04); };
    switch (command) {
    case 242:
    case 192:
        if (!f) return notFound();
        return words(0x90, 0, StatusOf(*f));
    // Reads bytes from a transparent EF at offset P1*256+P2 with length P3. Example: 0,10,4 on the
    // 300-byte PLMN file returns bytes 10 to 13. An offset past the end, a zero length or a range
    // running past the end each get an error status word.
    case 176: {
        if (p[2] < 0 || p[3] < 0 || p[4] < 0) return Error();
        if (!f) return notFound();
        if (f->df || f->structure != 0) return uicc ? words(0x69, 0x81) : words(0x94, 0x08);
        const std::size_t offset = static_cast<std::size_t>(p[2] * 256 + p[3]);
        if (offset >= f->contents.size()) return words(0x6B, 0);
        if (p[4] == 0 || offset + static_cast<std::size_t>(p[4]) > f->contents.size()) return words(0x67, 0);
        return words(0x90, 0, f->contents.substr(offset, static_cast<std::size_t>(p[4])));
    }
    case 178: {
        if (p[2] < 0 || p[3] < 0 || p[4] < 0) return Error();
        if (!f) return notFound();
        if (f->df || f->structure == 0) return uicc ? words(0x69, 0x81) : words(0x94, 0x08);
        // Only P2 = 4 is taken, which addresses the record by its number in P1.
        if (p[3] != 4) return words(0x6B, 0);
        // Record 0 is the current record: the first after selection.
        const int record = p[2] == 0 ? 1 : p[2];
        // A record read needs P3 equal to the record length exactly: reading ACM needs P3 = 3, and
        // record 6 of its 5 is out of range.
        const int records = static_cast<int>(f->contents.size()) / f->recordLength;
        if (record > records) return uicc ? words(0x6A, 0x83) : words(0x94, 0x02);
        if (p[4] != f->recordLength) return words(0x67, 0);
        return words(0x90, 0,
                     f->contents.substr(static_cast<std::size_t>((record - 1) * f->recordLength),
                                        static_cast<std::size_t>(f->recordLength)));
    }
    // Both commands are refused for any existing file, with a status word that depends on the
    // access mode; no file is ever written.
    case 214:
    case 220:
        if (!f) return notFound();
        return uicc ? words(0x69, 0x82) : words(0x98, 0x04);
    default: return Error();
    }
}

// --------------------------------------------------------------- phonebook

GsmCard::Answer GsmCard::Cpbs(const std::string& suffix) {
    // Storages are listed in vector order, e.g. ("SM","FD","ON").
    if (suffix == "=?") {
        std::string list;
        for (const auto& s : options_.phonebooks) list += (list.empty() ? "\"" : ",\"") + s.name + "\"";
        return Ok({"+CPBS: (" + list + ")"});
    }
    if (suffix == "?") {
        const SimPhonebookStorage* s = Selected();
        if (!s) return CmeError(kNotAllowed);
        // Reports the number of used entries and the capacity last - first + 1, e.g. "SM",2,250
        // with the defaults.
        return Ok({"+CPBS: \"" + s->name + "\"," + std::to_string(s->entries.size()) + "," +
                   std::to_string(s->last - s->first + 1)});
    }
    if (suffix.empty() || suffix[0] != '=') return Error();
    const auto args = Arguments(std::string_view(suffix).substr(1));
    // Names in either case.
    const std::string name = Upper(args[0].text);
    if (!Storage(name)) return CmeError(kNotSupported);
    options_.selected = name;
    return Ok();
}

GsmCard::Answer GsmCard::Cpbr(const std::string& suffix) {
    SimPhonebookStorage* s = Selected();
    if (!s) return CmeError(kNotAllowed);
    if (suffix == "=?")
        return Ok({"+CPBR: (" + std::to_string(s->first) + "-" + std::to_string(s->last) + ")," +
                   std::to_string(s->numberLength) + "," + std::to_string(s->textLength)});
    // A bare "=" or any other form is a plain ERROR, not a CME code.
    if (suffix.size() < 2 || suffix[0] != '=') return Error();
    const auto args = Arguments(std::string_view(suffix).substr(1));
    // One index reads one entry and two read a range. An empty or non-numeric index gives -1,
    // which fails the range check; so does a third argument.
    const int first = Number(args[0].text);
    const int last = args.size() > 1 ? Number(args[1].text) : first;
    if (first < s->first || last > s->last || last < first || args.size() > 2) return CmeError(kInvalidIndex);
    Answer a = Ok();
    // Empty indexes in the range are skipped, so "=1,250" on SM returns only the two filled
    // entries, and an empty range still answers OK.
    for (auto it = s->entries.lower_bound(first); it != s->entries.end() && it->first <= last; ++it)
        a.lines.push_back("+CPBR: " + std::to_string(it->first) + ",\"" + it->second.number + "\"," +
                          std::to_string(it->second.type) + "," + QuoteCardText(it->second.text));
    return a;
}

GsmCard::Answer GsmCard::Cpbw(const std::string& suffix) {
    SimPhonebookStorage* s = Selected();
    if (!s) return CmeError(kNotAllowed);
    // A storage that is not writable refuses even the test form.
    if (suffix == "=?") {
        if (!s->writable) return CmeError(kNotAllowed);
        return Ok({"+CPBW: (" + std::to_string(s->first) + "-" + std::to_string(s->last) + ")," +
                   std::to_string(s->numberLength) + ",(129,145)," + std::to_string(s->textLength)});
    }
    if (suffix.size() < 2 || suffix[0] != '=') return Error();
    if (!s->writable) return CmeError(kNotAllowed);
    const auto args = Arguments(std::string_view(suffix).substr(1));
    int index = Number(args[0].text);
    // An empty index picks the lowest free one: with SM holding 1 and 2 that is 3. A full storage
    // lands on last + 1, which the range check then rejects with CME 21.
    if (args[0].text.empty()) {
        // The first free index.
        for (index = s->first; index <= s->last && s->entries.count(index); ++index) {
        }
    }
    if (index < s->first || index > s->last || args.size() > 4) return CmeError(kInvalidIndex);
    // A lone index deletes the entry; deleting an empty index still answers OK.
    if (args.size() == 1) {
        s->entries.erase(index);
        return Ok();
    }
    SimPhonebookEntry e;
    e.number = args[1].text;
    // An explicit type wins; otherwise a number with a leading '+' gets 145 and any other number
    // gets 129. A non-numeric type becomes -1 and is rejected below.
    e.type = args.size() > 2 && !args[2].text.empty() ? Number(args[2].text)
             : !e.number.empty() && e.number[0] == '+' ? 145
                                                        : 129;
    if (e.type < 0 || e.type > 255) return Error();
    if (args.size() > 3) e.text = args[3].text;
    // Lengths are checked in bytes after escape decoding, the number first, so an entry that
    // breaks both limits gets CME 26.
    if (static_cast<int>(e.number.size()) > s->numberLength) return CmeError(kNumberTooLong);
    if (static_cast<int>(e.text.size()) > s->textLength) return CmeError(kTextTooLong);
    // Writing replaces any entry already at that index.
    s->entries[index] = e;
    return Ok();
}

GsmCard::Answer GsmCard::Cpbf(const std::string& suffix) {
    SimPhonebookStorage* s = Selected();
    if (!s) return CmeError(kNotAllowed);
    if (suffix == "=?") return Ok({"+CPBF: " + std::to_string(s->numberLength) + "," + std::to_string(s->textLength)});
    if (suffix.size() < 2 || suffix[0] != '=') return Error();
    // Matches a case-insensitive prefix of each entry's text, in index order; an empty search text
    // matches every entry.
    const std::string find = Upper(Arguments(std::string_view(suffix).substr(1))[0].text);
    Answer a = Ok();
    for (const auto& [index, e] : s->entries)
        if (Upper(e.text).compare(0, find.size(), find) == 0)
            a.lines.push_back("+CPBF: " + std::to_string(index) + ",\"" + e.number + "\"," + std::to_string(e.type) +
                              "," + QuoteCardText(e.text));
    return a;
}

// ------------------------------------------------------------------- locks

std::string GsmCard::PasswordOf(const std::string& facility) const {
    // The modem's PIN, when not empty, overrides chv1. Every facility other than SC, FD and PN,
    // including the AB, AG and AC groups, uses the network password.
    if (facility == "SC") return pin_.empty() ? options_.chv1 : pin_;
    if (facility == "FD") return options_.chv2;
    if (facility == "PN") return options_.phoneLock;
    return options_.networkPassword;
}

GsmCard::Answer GsmCard::Clck(const std::string& suffix) {
    if (suffix == "=?") {
        std::string list;
        // The facilities come in the map's sorted order, followed by the three group names, which
        // have no entries of their own.
        for (const auto& [facility, on] : options_.locks) list += (list.empty() ? "\"" : ",\"") + facility + "\"";
        return Ok({"+CLCK: (" + list + ",\"AB\",\"AG\",\"AC\")"});
    }
    if (suffix.size() < 2 || suffix[0] != '=') return Error();
    const auto args = Arguments(std::string_view(suffix).substr(1));
    const std::string facility = Upper(args[0].text);
    // A missing or non-numeric mode becomes -1 and ends in ERROR below.
    const int mode = args.size() > 1 ? Number(args[1].text) : -1;
    const bool all = facility == "AB" || facility == "AG" || facility == "AC";
    const auto lock = options_.locks.find(facility);
    // An unknown facility is refused before the mode is looked at; the groups pass even though
    // they have no entry in the map.
    if (lock == options_.locks.end() && !all) return CmeError(kNotSupported);
    if (mode == 2) {
        if (all) return Error();
        // A status query gives "1" or "0" for SC, FD and PN, "1,1" for any other facility that is
        // on, and "0" when it is off.
        const bool barring = facility != "SC" && facility != "FD" && facility != "PN";
        return Ok({"+CLCK: " + std::string(lock->second ? (barring ? "1,1" : "1") : "0")});
    }
    if (mode != 0 && mode != 1) return Error();
    // The password is checked before the group rule, so a group lock with a wrong password gets
    // CME 16, not CME 3.
    if (args.size() < 3 || args[2].text != PasswordOf(facility)) return CmeError(kWrongPassword);
    if (all) {
        // The barrings as a group can only be lifted.
        if (mode == 1) return CmeError(kNotAllowed);
        // Switches off every facility except SC, FD and PN; no group is tracked on its own.
        for (auto& [name, on] : options_.locks)
            if (name != "SC" && name != "FD" && name != "PN") on = false;
        return Ok();
    }
    lock->second = mode == 1;
    return Ok();
}

}  // namespace qv::sim
