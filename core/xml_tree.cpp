#include "core/ascii.h"
#include "core/xml_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <unordered_map>

#include "core/codepage.h"
#include "core/error.h"
#include "core/language.h"
#include "core/utf8.h"
#include "core/xml_escape.h"
#include "platform/atomic_file.h"

namespace qv {

// One attribute of a start tag as a file writes it: the name, and the value
// as written (quotes included; empty for a bare name).
struct XmlTagAttr {
    std::string_view name, written;
};

namespace {

// Unquoted attribute values are read in the system code page, which inside
// this program is always Windows-1250. Node texts follow the current
// language's code page (the language component converts them).
CodePage SystemCodePage() { return CodePage::Cp1250; }

std::u16string AnsiToWide(CodePage cp, std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Both code pages map every byte into the BMP.
        out.push_back(static_cast<char16_t>(ByteToUnicode(cp, static_cast<unsigned char>(c))));
    }
    return out;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string ToUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlankOrControl(s[b])) ++b;
    while (e > b && IsBlankOrControl(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// A tag as an element reads it: the blanks and line breaks after "<" are
// already skipped, so a control character in front stays part of the name
// (and refuses it) instead of hiding what follows, such as a "!--".
std::string_view TrimTag(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && IsBlankOrControl(s[e - 1])) --e;
    return s.substr(0, e);
}

// A name is the first word of a tag text: it ends at a blank, comma, tab or
// line break.
size_t FirstWordLength(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] != ' ' && s[i] != ',' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n')
        ++i;
    return i;
}

// Blanks, tabs and line breaks between the items of a start tag.
bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What separates the items of a start tag: blanks, tabs, line breaks and
// commas, as in "<Item,id=\"1\">".
bool IsTagSeparator(char c) { return IsTagSpace(c) || c == ','; }

// An attribute's name runs to a blank, "=", a comma, "/" or ">".
bool EndsAttributeName(char c) { return IsTagSpace(c) || c == '=' || c == ',' || c == '/' || c == '>'; }

bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// The attribute whose name starts at `from` (no separator), read the one way
// that both the reader of a file and the lookup behind Get/SetAttribute read
// it: its name runs to a blank, "=", a comma, "/" or ">"; blanks may stand
// between the name and its "="; a quoted value runs to its closing quote, an
// unquoted one to a blank, "/" or ">". A name without "=" is bare, wherever
// it stands. `fault` tells why the grammar of a start tag (below) does not
// take the name or the value (none when it does); what may follow them the
// grammar checks itself. The lookup reads on: a doubled quote continues a
// quoted value, an open quote runs to the end.
XmlAttributeLocation ReadAttribute(std::string_view tag, size_t from, const char*& fault) {
    fault = nullptr;
    const auto faulty = [&fault](const char* why) {
        if (!fault) fault = why;
    };
    const size_t n = tag.size();
    size_t i = from;
    while (i < n && !EndsAttributeName(tag[i])) ++i;
    XmlAttributeLocation loc{XmlAttributeLocation::Bare, from, i, i, i};
    const std::string_view name = tag.substr(from, i - from);
    if (name.empty()) faulty("attribute without a name");
    if (std::any_of(name.begin(), name.end(), IsControl)) faulty("a control character in an attribute name");
    if (name.find('"') != std::string_view::npos) faulty("a quote inside an attribute name");
    if (name.find('<') != std::string_view::npos) faulty("'<' inside a start tag");
    size_t eq = i;
    while (eq < n && IsTagSpace(tag[eq])) ++eq;
    if (eq == n || tag[eq] != '=') return loc;
    i = loc.valueStart = eq + 1;
    if (i < n && tag[i] == '"') {
        loc.kind = XmlAttributeLocation::Quoted;
        for (++i;;) {
            const size_t q = tag.find('"', i);
            if (q == std::string_view::npos) {
                faulty("unterminated attribute value");
                i = n;
                break;
            }
            i = q + 1;
            if (i < n && tag[i] == '"') {
                faulty("unexpected character after an attribute value");
                ++i;
                continue;
            }
            break;
        }
    } else {
        loc.kind = XmlAttributeLocation::Unquoted;
        while (i < n && !IsTagSpace(tag[i]) && tag[i] != '/' && tag[i] != '>') {
            // Where a tag is cut from the file a '"' after '=' opens a quoted
            // value: an unquoted value holding such marks would not read
            // back as the same tag. A control character would be trimmed
            // where the value ends the tag.
            const char c = tag[i];
            if (c == '"' || c == '=' || c == '<') faulty("a quote, '=' or '<' in an unquoted attribute value");
            if (IsControl(c)) faulty("a control character in an unquoted attribute value");
            ++i;
        }
        if (i == loc.valueStart) faulty("attribute without a value");
    }
    loc.end = i;
    return loc;
}

// Walks the attributes of `tag` from position `from` (just after the name)
// until `stop` takes one. Items are separated by blanks or commas, as in
// "<Item,id=\"1\">".
template <typename Stop>
XmlAttributeLocation WalkAttributes(std::string_view tag, size_t from, Stop stop) {
    const size_t n = tag.size();
    size_t i = from;
    while (i < n) {
        const char c = tag[i];
        if (IsTagSpace(c) || c == '/' || c == '=' || c == ',') {
            ++i;
            continue;
        }
        const char* fault = nullptr;
        const XmlAttributeLocation found = ReadAttribute(tag, i, fault);
        if (found.nameEnd == found.start) {  // a stray '>' in the tag text
            ++i;
            continue;
        }
        i = found.end;
        if (stop(tag.substr(found.start, found.nameEnd - found.start), found)) return found;
    }
    return {};
}

// Finds an attribute by name.
XmlAttributeLocation LocateAttribute(std::string_view tag, size_t from, std::string_view name) {
    return WalkAttributes(tag, from, [&](std::string_view n, const XmlAttributeLocation&) { return SameNoCase(n, name); });
}

// The last attribute of a tag (absent when it has none).
XmlAttributeLocation LastAttribute(std::string_view tag, size_t from) {
    XmlAttributeLocation last;
    WalkAttributes(tag, from, [&](std::string_view, const XmlAttributeLocation& loc) {
        last = loc;
        return false;
    });
    return last;
}

// The value as written, quotes included; a bare attribute counts as "".
std::string_view WrittenValue(std::string_view tag, const XmlAttributeLocation& loc) {
    if (loc.kind == XmlAttributeLocation::Bare) return "\"\"";
    return tag.substr(loc.valueStart, loc.end - loc.valueStart);
}

// The text between the quotes of a quoted value (to the end when unclosed).
std::string_view QuotedInner(std::string_view tag, const XmlAttributeLocation& loc) {
    size_t end = loc.end;
    if (end > loc.valueStart + 1 && tag[end - 1] == '"') --end;
    return tag.substr(loc.valueStart + 1, end - loc.valueStart - 1);
}


// --- the grammar of a start tag -------------------------------------------------
//
// One grammar for a start tag, the one the writer writes. The reader refuses
// a file whose tag it does not take, and a node keeps no tag text it does not
// take, whatever edit would give it (the edit throws instead): so whatever
// the program holds it writes so that it reads again as the same element.
//
//   tag text   a name, then attributes, each after one or more separators
//              (blanks, tabs, line breaks, commas); it ends in no blank or
//              control character, since the reader trims them
//   name       bytes other than separators, control characters, '"', "'",
//              "=", "<", ">" and "/"
//   attribute  a name alone (bare), or a name, blanks if any, "=" and a
//              value; no two names alike without regard to case
//   its name   bytes other than separators, control characters, '"', "<",
//              "=", ">" and "/"
//   value      '"', bytes other than '"', '"'; or unquoted: bytes other than
//              blanks, tabs, line breaks, control characters, '"', "=", "<",
//              ">" and "/"
//
// In a file the tag stands between "<" and ">", and a "/" stands in it only
// last, before the ">", where it closes the element within its tag; a tag
// that does not close so may not end in an unquoted value (the writer quotes
// it there). A comment kept as a node is "!--", its text and "--", holding no
// "-->" before its end.

// Why `name` cannot name an element (nullptr when it can).
const char* ElementNameFault(std::string_view name) {
    if (name.empty()) return "element without a name";
    for (const char c : name) {
        if (c == '/') return "'/' inside an element name";
        if (IsControl(c) || c == '"' || c == '\'' || c == '=' || c == '<' || c == '>')
            return "element name that cannot be written back";
    }
    return nullptr;
}

// Reads the attributes of a start tag (`rest`: what follows the name) into
// `out`; nullptr when the grammar takes them, else why not. In a tag closed
// by "/" (`closedBySlash`) the "/" ends an unquoted value that runs to the
// end. The reader and the lookup of a child read a tag's attributes through
// this alone, so that they never see different attributes.
const char* ReadTagAttributes(std::string_view rest, bool closedBySlash, std::vector<XmlTagAttr>& out) {
    out.clear();
    const size_t n = rest.size();
    size_t i = 0;
    for (;;) {
        while (i < n && IsTagSeparator(rest[i])) ++i;
        if (i == n) return nullptr;
        const char* fault = nullptr;
        const XmlAttributeLocation loc = ReadAttribute(rest, i, fault);
        if (fault) return fault;
        const std::string_view name = rest.substr(loc.start, loc.nameEnd - loc.start);
        // Names compare without regard to case: a second one would be read
        // as the first, and a keyed entry saved under another key.
        for (const XmlTagAttr& earlier : out) {
            if (SameNoCase(earlier.name, name)) return "an attribute named twice";
        }
        if (loc.kind == XmlAttributeLocation::Unquoted && loc.end == n && !closedBySlash)
            return "unquoted attribute value at the end of the tag";
        out.push_back({name, rest.substr(loc.valueStart, loc.end - loc.valueStart)});
        i = loc.end;
        // A "/" here would close the tag where an edit removes what follows.
        if (i < n && !IsTagSeparator(rest[i]))
            return rest[i] == '/' ? "'/' before the end of a start tag" : "unexpected character after an attribute";
    }
}

// Reads a tag text (without "<", ">" and a closing "/") by the grammar; its
// attributes go to `attrs`.
const char* ReadTagText(std::string_view tag, bool closedBySlash, std::vector<XmlTagAttr>& attrs) {
    const size_t nameLength = FirstWordLength(tag);
    if (const char* why = ElementNameFault(tag.substr(0, nameLength))) return why;
    if (IsBlankOrControl(tag.back())) return "a blank or control character at the end of a start tag";
    return ReadTagAttributes(tag.substr(nameLength), closedBySlash, attrs);
}

// Why a comment kept as a node would not read back as itself: the reader
// ends it at the first ">" after "--" (and its opening "!--").
const char* CommentFault(std::string_view tag) {
    if (tag.size() < 5 || !tag.ends_with("--")) return "a comment that does not end with \"--\"";
    for (size_t p = 5; p + 1 < tag.size(); ++p) {
        if (tag[p] == '>' && tag[p - 1] == '-' && tag[p - 2] == '-') return "\"-->\" inside a comment";
    }
    return nullptr;
}

// Why a node may not hold `tag` as its tag text: a comment, or an element's
// start tag with its attributes read into `attrs`.
const char* NodeTagFault(std::string_view tag, std::vector<XmlTagAttr>& attrs) {
    attrs.clear();
    return tag.starts_with("!--") ? CommentFault(tag) : ReadTagText(tag, true, attrs);
}

// Whether bytes are well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3
                                    : (b >= 0xF0 && b <= 0xF4)   ? 4
                                                                 : 0;
        if (n == 0 || i + n > s.size()) return false;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// What a start tag of a file asks of FindChild.
struct FileKey {
    std::string upperName;
    bool carries = false;  // the tag carries the parent's key attribute
    bool usable = false;   // ... with a value that can match: not empty, well-formed
    std::u16string wanted;
};

FileKey KeyOf(std::string_view name, const std::vector<XmlTagAttr>& attrs, const std::string& key) {
    FileKey fk;
    fk.upperName = ToUpper(name);
    if (key.empty()) return fk;
    for (const XmlTagAttr& a : attrs) {
        if (!SameNoCase(a.name, key)) continue;
        fk.carries = true;
        // A bare key attribute counts as an empty quoted value.
        const std::string_view written = a.written.empty() ? std::string_view("\"\"") : a.written;
        std::string_view inner = written;
        if (inner.size() >= 2 && inner.front() == '"' && inner.back() == '"') inner = inner.substr(1, inner.size() - 2);
        fk.usable = !inner.empty() && IsWellFormedUtf8(XmlUnescape(written));
        if (fk.usable) fk.wanted = EscapedUtf8ToWide(written);
        break;
    }
    return fk;
}

// A child's key as FindChild compares it; nullopt when it lacks the key.
std::optional<std::u16string> ChildKey(const VOrvXmlNode& child, const std::string& key) {
    if (key.empty()) return std::nullopt;
    const XmlAttributeLocation loc = child.FindAttribute(key);
    if (loc.kind == XmlAttributeLocation::Absent) return std::nullopt;
    return EscapedUtf8ToWide(WrittenValue(child.TagText(), loc));
}

bool SameUpperName(const VOrvXmlNode& node, std::string_view upper) {
    const std::string& tag = node.TagText();
    if (node.NameLength() != upper.size()) return false;
    for (size_t i = 0; i < upper.size(); ++i) {
        if (AsciiUpper(tag[i]) != upper[i]) return false;
    }
    return true;
}

// The child a start tag with key `fk` is read into (FindChild).
VOrvXmlNode* FindChildByKey(const VOrvXmlNode& parent, const FileKey& fk) {
    if (fk.carries && !fk.usable) return nullptr;
    const std::string& key = parent.KeyAttribute();
    VOrvXmlNode* last = nullptr;
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        VOrvXmlNode* child = parent.Child(static_cast<ptrdiff_t>(i));
        if (!SameUpperName(*child, fk.upperName)) continue;
        last = child;
        const auto k = ChildKey(*child, key);
        if (fk.carries ? (k && *k == fk.wanted) : !k) return child;
    }
    // The last child of the name only for a tag without the key.
    return fk.carries ? nullptr : last;
}

// --- writing ----------------------------------------------------------------

class XmlWriter {
public:
    explicit XmlWriter(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {
        buf_.reserve(kBufferSize + 256);
    }

    void Put(std::string_view s) {
        buf_.append(s);
        if (buf_.size() >= kBufferSize) Flush();
    }
    void Put(char c) { buf_.push_back(c); }
    void Flush() {
        if (!buf_.empty()) sink_(buf_);
        buf_.clear();
    }

    void Document(const VOrvXmlNode& root) {
        if (!root.Declaration().empty()) {
            if (root.HasBom()) Put("\xEF\xBB\xBF");
            Put("<?xml");
            Put(root.Declaration());
            Put(">\r\n");
        }
        Node(root, 0);
        Flush();
    }

private:
    static constexpr size_t kBufferSize = 64 * 1024;

    void Indent(size_t depth) { buf_.append(depth * 2, ' '); }

    // The reader trims blanks and control characters at a text's ends,
    // drops line breaks and takes "<" for a tag: those go out as character
    // references, so that a text reads back as it was set (SetText escapes
    // all but the blanks itself; a raw text may hold any).
    void Text(std::string_view raw) {
        size_t b = 0, e = raw.size();
        while (b < e && IsBlankOrControl(raw[b])) ++b;
        while (e > b && IsBlankOrControl(raw[e - 1])) --e;
        for (size_t i = 0; i < b; ++i) Reference(raw[i]);
        for (std::string_view rest = raw.substr(b, e - b); !rest.empty();) {
            const size_t k = rest.find_first_of("<\r\n");
            Put(rest.substr(0, k));
            if (k == std::string_view::npos) break;
            if (rest[k] == '<') Put("&lt;");
            else Reference(rest[k]);
            rest.remove_prefix(k + 1);
        }
        for (size_t i = e; i < raw.size(); ++i) Reference(raw[i]);
    }

    // "&#", three decimal digits and ";", as the escaping writes them.
    void Reference(char c) {
        const auto u = static_cast<unsigned char>(c);
        const char text[] = {'&', '#', static_cast<char>('0' + u / 100), static_cast<char>('0' + u / 10 % 10),
                             static_cast<char>('0' + u % 10), ';'};
        Put(std::string_view(text, sizeof text));
    }

    // A start tag followed by content: an unquoted value that ends the tag
    // text is written quoted, since read back it would run to the end of the
    // tag (only a "/" ends it there).
    void StartTag(const VOrvXmlNode& node) {
        const std::string& tag = node.TagText();
        const XmlAttributeLocation last = LastAttribute(tag, node.NameLength());
        if (last.kind != XmlAttributeLocation::Unquoted || last.end != tag.size()) {
            Put(tag);
            return;
        }
        Put(std::string_view(tag).substr(0, last.valueStart));
        Put('"');
        Put(WideToEscapedUtf8(
            AnsiToWide(SystemCodePage(), std::string_view(tag).substr(last.valueStart, last.end - last.valueStart))));
        Put('"');
    }

    void Node(const VOrvXmlNode& node, size_t depth) {
        Indent(depth);
        Put('<');
        const std::string& text = node.GetRawText();
        if (node.HasChildList() || !text.empty())
            StartTag(node);
        else
            Put(node.TagText());
        if (node.HasChildList()) {
            Put(">\r\n");
            if (!text.empty()) {
                Indent(depth);
                Text(text);
            }
            for (size_t i = 0; i < node.ChildCount(); ++i) Node(*node.Child(static_cast<ptrdiff_t>(i)), depth + 1);
            Indent(depth);
            Put("</");
            Put(std::string_view(node.TagText()).substr(0, node.NameLength()));
            Put(">\r\n");
        } else if (!text.empty()) {
            Put('>');
            Text(text);
            Put("</");
            Put(std::string_view(node.TagText()).substr(0, node.NameLength()));
            Put(">\r\n");
        } else if (node.IsComment()) {
            Put(">\r\n");
        } else {
            Put("/>\r\n");
        }
    }

    std::function<void(std::string_view)> sink_;
    std::string buf_;
};

std::string CannotWrite(const std::filesystem::path& file) {
    return "Cannot write file \"" + file.string() + "\": " + std::strerror(errno);
}

}  // namespace

// --- loading ----------------------------------------------------------------

// Records the state of every existing node before a load changes it, so that
// a failed load puts the tree back exactly as it was, nodes kept in place.
class XmlLoadJournal {
public:
    // Everything a load may change of the node it loads into.
    void SaveAll(VOrvXmlNode* node) { Push(node, Kind::Full, full_.size(), {}); full_.push_back(Full(node)); }

    // As SaveAll, and takes the node's children out of the tree (they are
    // freed when the load succeeds, or put back when it fails).
    void SaveAndTakeChildren(VOrvXmlNode* node) {
        SaveAll(node);
        full_.back().takesChildren = true;
        full_.back().children = std::move(node->children_);
    }

    // Takes the text out of the node, leaving it empty.
    void TakeText(VOrvXmlNode* node) {
        std::string text;
        if (node->ext_) {
            text = std::move(node->ext_->Text);
            node->ext_->Text.clear();
        }
        Push(node, Kind::Text, 0, std::move(text));
    }

    void SaveTag(VOrvXmlNode* node) { Push(node, Kind::Tag, node->nameLength_, node->tag_); }

    void Rollback() {
        for (auto chunk = chunks_.rbegin(); chunk != chunks_.rend(); ++chunk) {
            for (auto it = chunk->rbegin(); it != chunk->rend(); ++it) {
                VOrvXmlNode* node = it->node;
                switch (it->kind) {
                case Kind::Full: {
                    FullState& f = full_[it->extra];
                    node->tag_ = std::move(f.tag);
                    node->nameLength_ = f.nameLength;
                    node->ext_ = std::move(f.ext);
                    if (f.takesChildren) node->children_ = std::move(f.children);
                    break;
                }
                case Kind::Text:
                    if (node->ext_) node->ext_->Text = std::move(it->data);
                    break;
                case Kind::Tag:
                    node->tag_ = std::move(it->data);
                    node->nameLength_ = it->extra;
                    break;
                }
            }
        }
        chunks_.clear();
        full_.clear();
    }

private:
    enum class Kind : uint8_t { Full, Text, Tag };
    struct Entry {
        VOrvXmlNode* node;
        size_t extra;      // the name length of a Tag, the place in full_ of a Full
        std::string data;  // the tag, or the text
        Kind kind;
    };
    struct FullState {
        std::string tag;
        size_t nameLength = 0;
        std::unique_ptr<VOrvXMLNode_advanced> ext;
        bool takesChildren = false;
        std::unique_ptr<VOrvXmlNode::ChildList> children;
    };
    // Entries live in chunks that never move, so a large file costs no copying.
    static constexpr size_t kChunk = 4096;

    void Push(VOrvXmlNode* node, Kind kind, size_t extra, std::string data) {
        if (chunks_.empty() || chunks_.back().size() == kChunk) chunks_.emplace_back().reserve(kChunk);
        chunks_.back().push_back({node, extra, std::move(data), kind});
    }

    static FullState Full(VOrvXmlNode* node) {
        FullState f;
        f.tag = node->tag_;
        f.nameLength = node->nameLength_;
        if (node->ext_) f.ext = std::make_unique<VOrvXMLNode_advanced>(*node->ext_);
        return f;
    }

    std::vector<std::vector<Entry>> chunks_;
    std::vector<FullState> full_;  // the root and the replaced nodes
};

namespace {

// Open addressing from a hash to child positions; the caller compares the
// keys themselves, so the table holds only positions and hashes.
class PositionTable {
public:
    static constexpr size_t kNone = SIZE_MAX;

    explicit PositionTable(size_t most) {
        size_t capacity = 16;
        while (capacity < most * 2) capacity <<= 1;
        entries_.resize(capacity);
        mask_ = capacity - 1;
    }

    // The entry for `hash` whose position `same` accepts, or kNone.
    template <typename Same>
    size_t Find(uint64_t hash, Same same) const {
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Entry& e = entries_[i];
            if (e.pos == kEmpty) return kNone;
            if (e.hash == hash && same(e.pos)) return i;
        }
    }

    uint32_t& Pos(size_t entry) { return entries_[entry].pos; }

    // The table never holds more than `most` entries, so it never fills up.
    void Insert(uint64_t hash, uint32_t pos) {
        size_t i = hash & mask_;
        while (entries_[i].pos != kEmpty) i = (i + 1) & mask_;
        entries_[i] = {hash, pos};
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    struct Entry {
        uint64_t hash = 0;
        uint32_t pos = kEmpty;
    };
    std::vector<Entry> entries_;
    size_t mask_ = 0;
};

// Positions of a parent's children by name and key, so that merging many
// siblings of one name finds each in constant time. Built for one element
// of a file while it is merged; neither the child list nor a child's key
// changes meanwhile.
class ChildIndex {
public:
    enum How { None, ByKey, Lacking, Last };
    struct Hit {
        How how = None;
        uint32_t pos = 0;
    };

    explicit ChildIndex(const VOrvXmlNode& parent)
        : key_(parent.KeyAttribute()), first_(key_.empty() ? 0 : parent.ChildCount()) {
        const size_t n = parent.ChildCount();
        slots_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const VOrvXmlNode& child = *parent.Child(static_cast<ptrdiff_t>(i));
            const auto pos = static_cast<uint32_t>(i);
            const uint32_t name = NameOf(child.UpperName());
            names_[name].second.last = pos;
            slots_[i].name = name;
            slots_[i].key = ChildKey(child, key_);
            Add(pos);
        }
    }

    // The child FindChild would give.
    Hit Find(const FileKey& fk) {
        uint32_t name = 0;
        while (name < names_.size() && names_[name].first != fk.upperName) ++name;
        if (name == names_.size()) return {};
        const NameEntry& e = names_[name].second;
        Hit hit{Last, e.last};
        if (fk.carries) {
            // A key that cannot match matches nothing; the last child is
            // only for a tag without the key.
            if (!fk.usable) return {};
            // Files list siblings in the tree's order: try the next one first.
            // While the keys of the name are unique, a match is the first.
            if (next_ < slots_.size() && e.shared.empty() && slots_[next_].name == name &&
                slots_[next_].key == fk.wanted) {
                hit = {ByKey, next_};
            } else if (const size_t first = FindFirst(name, fk.wanted); first != PositionTable::kNone) {
                hit = {ByKey, first_.Pos(first)};
            } else {
                return {};
            }
        } else if (!e.lacking.empty()) {
            hit = {Lacking, e.lacking.front()};
        }
        next_ = hit.pos + 1;
        return hit;
    }

    const std::string& Key() const { return key_; }

private:
    struct NameEntry {
        std::vector<uint32_t> lacking;
        // All positions of the keys that several children share.
        std::unordered_map<std::u16string, std::vector<uint32_t>> shared;
        uint32_t last = 0;
    };
    struct Slot {
        uint32_t name = 0;
        std::optional<std::u16string> key;
    };

    // Children of a parent have one name or a few.
    uint32_t NameOf(const std::string& upperName) {
        for (uint32_t i = 0; i < names_.size(); ++i) {
            if (names_[i].first == upperName) return i;
        }
        names_.emplace_back(upperName, NameEntry{});
        return static_cast<uint32_t>(names_.size() - 1);
    }

    static uint64_t Hash(uint32_t name, std::u16string_view key) {
        return std::hash<std::u16string_view>{}(key) ^ (uint64_t{name} * 0x9E3779B97F4A7C15ull);
    }

    // The entry holding the first position of a name and key.
    size_t FindFirst(uint32_t name, std::u16string_view key) const {
        return first_.Find(Hash(name, key), [&](uint32_t p) {
            return slots_[p].name == name && slots_[p].key && *slots_[p].key == key;
        });
    }

    void Add(uint32_t pos) {
        const Slot& slot = slots_[pos];
        NameEntry& e = names_[slot.name].second;
        if (!slot.key) {
            Insert(e.lacking, pos);
            return;
        }
        const size_t first = FindFirst(slot.name, *slot.key);
        if (first == PositionTable::kNone) {
            first_.Insert(Hash(slot.name, *slot.key), pos);
            return;
        }
        std::vector<uint32_t>& all = e.shared[*slot.key];
        if (all.empty()) all.push_back(first_.Pos(first));
        Insert(all, pos);
        first_.Pos(first) = all.front();
    }

    static void Insert(std::vector<uint32_t>& v, uint32_t pos) {
        v.insert(std::lower_bound(v.begin(), v.end(), pos), pos);
    }

    std::string key_;
    std::vector<std::pair<std::string, NameEntry>> names_;
    std::vector<Slot> slots_;
    PositionTable first_;
    uint32_t next_ = 0;
};

// Small parents are searched directly; the index pays off above this.
constexpr size_t kIndexThreshold = 8;

}  // namespace

class XmlReader {
public:
    XmlReader(std::istream& in, XmlLoadJournal& journal) : in_(in), journal_(journal) {}

    bool Load(VOrvXmlNode* root, XmlLoadMode mode) {
        journal_.SaveAll(root);
        std::string& tag = TagBuffer(0);
        if (!ReadTopTag(root, tag)) return false;
        if (tag.size() < 5 || ToUpper(tag.substr(0, 4)) != "?XML" || tag.back() != '?')
            return Fail("the file does not begin with an XML declaration");
        // The closing "?" stays last whatever the items hold.
        std::string declaration = NormalisedDeclaration(tag.substr(4, tag.size() - 5)) + "?";
        for (;;) {
            if (!ReadTopTag(root, tag)) return false;
            if (!tag.starts_with("!")) break;
            declaration += ">\r\n<";
            declaration += tag;
        }
        root->SetDeclaration(declaration);
        StartTag start;
        if (!ParseStartTag(tag, start)) return false;
        return ReadElement(root, start, mode == XmlLoadMode::Merge ? Mode::Merge : Mode::Replace, true, 1, kNoKey);
    }

    const std::string& Error() const { return error_; }
    XmlLoadPlace Place() const { return errorPlace_; }

private:
    enum class Mode { Merge, Replace, Skip };
    inline static const std::string kNoKey;
    static constexpr size_t kBlockSize = 64 * 1024;

    int Get() {
        if (pos_ == len_) {
            if (!Refill()) return -1;
        }
        const char c = block_[pos_++];
        ++offset_;
        if (c == '\n') ++line_;
        return static_cast<unsigned char>(c);
    }

    bool Refill() {
        if (!in_.good()) return false;
        if (block_.empty()) block_.resize(kBlockSize);
        in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
        len_ = static_cast<size_t>(in_.gcount());
        pos_ = 0;
        if (in_.bad()) readError_ = true;
        return len_ > 0;
    }

    // One tag buffer per nesting level, reused by all elements of that level.
    std::string& TagBuffer(int depth) {
        while (tagBuffers_.size() <= static_cast<size_t>(depth)) tagBuffers_.emplace_back();
        return tagBuffers_[static_cast<size_t>(depth)];
    }

    bool Fail(const std::string& what) {
        if (error_.empty()) {
            errorPlace_ = {line_, offset_};
            error_ = (readError_ ? std::string("read error") : what) + " (line " +
                     std::to_string(line_) + ", byte " + std::to_string(offset_) + ")";
        }
        return false;
    }

    // Files of earlier versions put "standalone" before "encoding", which
    // standard XML parsers reject; such a declaration is written back in the
    // usual order.
    static std::string NormalisedDeclaration(std::string decl) {
        // A quote that opens no value (as in `="`) may pair with one inside a
        // value when the tag is read again: such a declaration stays as it
        // was read, or moving an item could leave a quote open.
        bool strayQuote = false;
        WalkAttributes(decl, 0, [&](std::string_view name, const XmlAttributeLocation&) {
            strayQuote = name.find('"') != std::string_view::npos;
            return strayQuote;
        });
        if (strayQuote) return decl;
        // Nor is it moved where the reader would end the moved declaration
        // elsewhere (a "<" or a doubled quote can pair quotes otherwise once
        // items move), or would move it again when it reads it back.
        std::optional<std::string> moved = EncodingMoved(decl);
        if (!moved || TagEnd("?xml" + *moved + "?>") != moved->size() + 5 || EncodingMoved(*moved)) return decl;
        return std::move(*moved);
    }

    // The declaration with "encoding" moved before "standalone"; nullopt
    // when it needs no move.
    static std::optional<std::string> EncodingMoved(std::string decl) {
        const XmlAttributeLocation s = LocateAttribute(decl, 0, "standalone");
        const XmlAttributeLocation e = LocateAttribute(decl, 0, "encoding");
        if (s.kind != XmlAttributeLocation::Quoted || e.kind != XmlAttributeLocation::Quoted ||
            s.start > e.start)
            return std::nullopt;
        const std::string encoding = decl.substr(e.start, e.end - e.start);
        const size_t cut = (e.start > 0 && decl[e.start - 1] == ' ') ? e.start - 1 : e.start;
        decl.erase(cut, e.end - cut);
        decl.insert(s.start, encoding + " ");
        return decl;
    }

    // Where ReadTagBody ends a tag that is not a comment: at the first ">"
    // outside a quoted value, a quote opening one only right after "=".
    static size_t TagEnd(std::string_view tag) {
        bool inQuote = false;
        for (size_t i = 0; i < tag.size(); ++i) {
            const char c = tag[i];
            if (inQuote) {
                if (c == '"') inQuote = false;
            } else if (c == '>') {
                return i;
            } else if (c == '"' && i > 0 && tag[i - 1] == '=') {
                inQuote = true;
            }
        }
        return std::string_view::npos;
    }

    // A tag outside the root element: only blanks, line breaks and the
    // byte order mark may stand before it.
    bool ReadTopTag(VOrvXmlNode* root, std::string& tag) {
        for (;;) {
            const int c = Get();
            if (c < 0) return Fail("the file ends before its root element");
            if (c == ' ' || c == '\r' || c == '\n') continue;
            if (c == 0xEF) {
                if (Get() != 0xBB || Get() != 0xBF) return Fail("unexpected bytes before the first tag");
                root->SetHasBom(true);
                continue;
            }
            if (c != '<') return Fail("unexpected text outside the root element");
            return ReadTagBody(tag);
        }
    }

    // The tag after "<" up to its ">": a ">" inside a quoted value does not end
    // it, and a comment runs to its "-->".
    bool ReadTagBody(std::string& tag) {
        tag.clear();
        int c;
        do c = Get();
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n');
        bool inQuote = false, comment = false;
        for (;; c = Get()) {
            if (c < 0) return Fail("the file ends inside a tag");
            const char ch = static_cast<char>(c);
            if (comment) {
                if (ch == '>' && tag.size() >= 5 && tag.ends_with("--")) return true;
                tag.push_back(ch);
                continue;
            }
            if (inQuote) {
                tag.push_back(ch);
                if (ch == '"') inQuote = false;
                continue;
            }
            if (ch == '>') return true;
            if (ch == '"' && !tag.empty() && tag.back() == '=') inQuote = true;
            tag.push_back(ch);
            if (tag.size() == 3 && tag == "!--") comment = true;
        }
    }

    // A start tag as the reader takes it: its name, whether it closes
    // itself, what follows the name (without the "/" of a self-closing tag
    // and trimmed like the whole tag: a bare node keeps it as written) and
    // its attributes.
    struct StartTag {
        std::string_view name;
        std::string_view rest;
        bool selfClosing = false;
        std::vector<XmlTagAttr> attrs;
    };

    // Reads the start tag after "<" by the grammar of a start tag, also in
    // an element that is skipped. A tag the grammar does not take fails the
    // load with its line and byte.
    bool ParseStartTag(std::string_view rawTag, StartTag& out) {
        std::string_view tag = TrimTag(rawTag);
        if (tag.empty()) return Fail("empty tag");
        if (tag[0] == '/') return Fail("unexpected end tag <" + std::string(tag) + ">");
        out.selfClosing = tag.back() == '/';
        // What stood before the "/" is trimmed as the whole tag is, since the
        // element may be written back with children.
        if (out.selfClosing) tag = TrimTag(tag.substr(0, tag.size() - 1));
        if (const char* why = ReadTagText(tag, out.selfClosing, out.attrs)) return Fail(why);
        out.name = tag.substr(0, FirstWordLength(tag));
        out.rest = tag.substr(out.name.size());
        return true;
    }

    // Applies the attributes of a start tag. Merged into an existing child
    // of a keyed parent (`key`), the key attribute is never applied (the
    // child was found by it, or the tag does not carry it), and attributes
    // that would change the child's key as the tree reads it fail the load.
    bool ApplyAttributes(VOrvXmlNode* node, const StartTag& start, bool saveTag, const std::string& key) {
        std::optional<std::u16string> keyBefore;
        if (!key.empty()) keyBefore = ChildKey(*node, key);
        SetAttributes(node, start, saveTag, key);
        if (!key.empty() && ChildKey(*node, key) != keyBefore)
            return Fail("attributes of <" + std::string(start.name) + "> that would change its key");
        return true;
    }

    void SetAttributes(VOrvXmlNode* node, const StartTag& start, bool saveTag, std::string_view key) {
        std::string& tag = node->tag_;
        bool changed = false;
        const auto beforeChange = [&] {
            if (changed) return;
            changed = true;
            if (saveTag) journal_.SaveTag(node);
        };
        if (tag.find_first_not_of(" \t\r\n", node->nameLength_) == std::string::npos) {
            // A bare node takes the attributes as written (the grammar took
            // them), without the separators before the first.
            const size_t from = start.rest.find_first_not_of(" \t\r\n,");
            const std::string_view taken = from == std::string_view::npos ? std::string_view() : start.rest.substr(from);
            if (!taken.empty() || tag.size() != node->nameLength_) {
                beforeChange();
                tag.resize(node->nameLength_);
                if (!taken.empty()) {
                    tag += ' ';
                    tag.append(taken);
                }
            }
            return;
        }
        for (const XmlTagAttr& a : start.attrs) {
            if (!key.empty() && SameNoCase(a.name, key)) continue;
            const XmlAttributeLocation loc = node->FindAttribute(a.name);
            if (loc.kind == XmlAttributeLocation::Bare && a.written.empty()) continue;  // already so
            if ((loc.kind == XmlAttributeLocation::Quoted || loc.kind == XmlAttributeLocation::Unquoted) &&
                std::string_view(tag).substr(loc.valueStart, loc.end - loc.valueStart) == a.written)
                continue;
            beforeChange();
            node->SetAttributeRaw(a.name, a.written, true);
        }
    }

    // Reads an element whose start tag is read; `key` as for ApplyAttributes.
    bool ReadElement(VOrvXmlNode* node, const StartTag& start, Mode mode, bool existing, int depth,
                     const std::string& key) {
        if (depth > kXmlMaxDepth)
            return Fail("elements nested deeper than " + std::to_string(kXmlMaxDepth) + " levels");
        const std::string_view name = start.name;

        if (mode == Mode::Merge && node->ReplaceOnLoad()) mode = Mode::Replace;
        if (mode == Mode::Replace) {
            if (existing) journal_.SaveAndTakeChildren(node);
            node->Clear(false);
            node->SetName(name);
        } else if (mode == Mode::Merge) {
            if (existing) journal_.TakeText(node);
            else if (node->ext_) node->ext_->Text.clear();
        }
        if (mode != Mode::Skip && !SameNoCase(node->Name(), name)) mode = Mode::Skip;
        if (mode != Mode::Skip &&
            !ApplyAttributes(node, start, existing && mode == Mode::Merge, mode == Mode::Merge ? key : kNoKey))
            return false;
        if (start.selfClosing) return true;

        std::unique_ptr<ChildIndex> index;
        std::string& child = TagBuffer(depth);
        StartTag childTag;
        for (;;) {
            piece_.clear();
            for (int c; (c = Get()) != '<';) {
                if (c < 0) return Fail("the file ends inside element <" + std::string(name) + ">");
                if (mode != Mode::Skip && c != '\r' && c != '\n') piece_.push_back(static_cast<char>(c));
            }
            if (mode != Mode::Skip) {
                const std::string_view text = Trim(piece_);
                if (!text.empty()) node->Ext().Text.append(text);
            }
            if (!ReadTagBody(child)) return false;

            if (child.starts_with("/")) {
                const std::string_view endName = Trim(std::string_view(child).substr(1));
                if (!endName.empty() && !SameNoCase(endName, name))
                    return Fail("end tag </" + std::string(endName) + "> does not close <" +
                                std::string(name) + ">");
                return true;
            }
            if (child.starts_with("!--")) {
                if (mode == Mode::Replace) node->AddChild(child);
                continue;
            }
            if (!ParseStartTag(child, childTag)) return false;
            if (mode == Mode::Skip) {
                if (!ReadElement(nullptr, childTag, Mode::Skip, false, depth + 1, kNoKey)) return false;
            } else if (mode == Mode::Replace) {
                VOrvXmlNode* fresh = node->AddChild(std::string(childTag.name));
                if (!ReadElement(fresh, childTag, Mode::Replace, false, depth + 1, kNoKey)) return false;
            } else if (!MergeChild(node, childTag, index, depth)) {
                return false;
            }
        }
    }

    bool MergeChild(VOrvXmlNode* node, const StartTag& child, std::unique_ptr<ChildIndex>& index, int depth) {
        const std::string& key = node->KeyAttribute();
        const FileKey fk = KeyOf(child.name, child.attrs, key);
        VOrvXmlNode* target = nullptr;
        if (!index && node->ChildCount() <= kIndexThreshold) {
            target = FindChildByKey(*node, fk);
        } else {
            if (!index) index = std::make_unique<ChildIndex>(*node);
            const ChildIndex::Hit hit = index->Find(fk);
            if (hit.how != ChildIndex::None) target = node->Child(hit.pos);
        }
        return ReadElement(target, child, target ? Mode::Merge : Mode::Skip, target != nullptr, depth + 1, key);
    }

    std::istream& in_;
    XmlLoadJournal& journal_;
    std::vector<char> block_;
    size_t pos_ = 0, len_ = 0;
    size_t offset_ = 0, line_ = 1;
    bool readError_ = false;
    std::string error_;
    XmlLoadPlace errorPlace_;
    std::deque<std::string> tagBuffers_;  // stable while deeper levels are added
    std::string piece_;
};

// --- the node ---------------------------------------------------------------

namespace {

[[noreturn]] void RefuseTag(std::string_view tag, const char* why) {
    throw EQvError("A node cannot hold the start tag <" + std::string(tag) + ">: " + why);
}

// The attributes of `tag` as the grammar of a start tag reads them; throws
// EQvError when a node may not hold the tag.
std::vector<XmlTagAttr> CheckedTag(std::string_view tag) {
    std::vector<XmlTagAttr> attrs;
    if (const char* why = NodeTagFault(tag, attrs)) RefuseTag(tag, why);
    return attrs;
}

// Throws EQvError unless `tag`, the tag text an attribute edit made, holds
// the attribute `name` written as `written` (nullptr: does not hold it).
// A name or value that would not stand alone (a blank in the name, a quote
// in the value) reads otherwise.
void CheckAttributeEdit(std::string_view tag, std::string_view name, const std::string_view* written) {
    const std::vector<XmlTagAttr> attrs = CheckedTag(tag);
    const auto it = std::find_if(attrs.begin(), attrs.end(), [&](const XmlTagAttr& a) { return SameNoCase(a.name, name); });
    if (written ? (it == attrs.end() || it->written != *written) : it != attrs.end())
        RefuseTag(tag, "an attribute name or value that does not stand alone");
}

}  // namespace

VOrvXmlNode::VOrvXmlNode(std::string tagText) : tag_(std::move(tagText)) {
    // An empty tag text makes a node to load a file into.
    if (!tag_.empty()) CheckedTag(tag_);
    nameLength_ = FirstWordLength(tag_);
}

VOrvXmlNode::~VOrvXmlNode() = default;

VOrvXMLNode_advanced& VOrvXmlNode::Ext() {
    if (!ext_) ext_ = std::make_unique<VOrvXMLNode_advanced>();
    return *ext_;
}

VOrvXmlNode::ChildList& VOrvXmlNode::Children() {
    if (!children_) children_ = std::make_unique<ChildList>();
    return *children_;
}

std::string VOrvXmlNode::UpperName() const { return ToUpper(std::string_view(tag_).substr(0, nameLength_)); }

void VOrvXmlNode::SetName(std::string_view name) {
    std::string tag(name);
    tag.append(tag_, std::min(nameLength_, tag_.size()));
    CheckedTag(tag);
    if (FirstWordLength(tag) != name.size()) RefuseTag(tag, "a separator inside an element name");
    tag_ = std::move(tag);
    nameLength_ = name.size();
}

void VOrvXmlNode::ReplaceTagText(std::string_view text, size_t start, size_t count) {
    const size_t from = std::min(start == 0 ? 0 : start - 1, tag_.size());
    std::string tag = tag_;
    tag.replace(from, std::min(count, tag.size() - from), text);
    CheckedTag(tag);
    tag_ = std::move(tag);
    nameLength_ = FirstWordLength(tag_);
}

std::string VOrvXmlNode::GetText() const {
    return VOrvLanguage::WideToAnsiForLanguage(EscapedUtf8ToWide(GetRawText()), -1);
}

void VOrvXmlNode::SetText(std::string_view text) {
    SetRawText(WideToEscapedUtf8(VOrvLanguage::AnsiToWideForLanguage(text, -1)));
}

const std::string& VOrvXmlNode::GetRawText() const {
    static const std::string empty;
    return ext_ ? ext_->Text : empty;
}

void VOrvXmlNode::SetRawText(std::string_view raw) {
    if (raw.empty() && !ext_) return;
    // A comment's text is its tag; a text after it would be its parent's.
    if (!raw.empty() && IsComment()) throw EQvError("A comment holds no text: <" + tag_ + ">");
    Ext().Text.assign(raw);
}

VOrvXmlNode* VOrvXmlNode::Child(ptrdiff_t index) const {
    if (!children_ || index < 0 || static_cast<size_t>(index) >= children_->size()) return nullptr;
    return (*children_)[static_cast<size_t>(index)].get();
}

VOrvXmlNode* VOrvXmlNode::AddChild(std::string tagText) {
    return AppendChild(std::make_unique<VOrvXmlNode>(std::move(tagText)));
}

VOrvXmlNode* VOrvXmlNode::AddChildNamed(std::string_view text) {
    return AddChild(std::string(text.substr(0, FirstWordLength(text))));
}

VOrvXmlNode* VOrvXmlNode::AppendChild(std::unique_ptr<VOrvXmlNode> node) {
    return InsertChild(std::move(node), static_cast<ptrdiff_t>(ChildCount()));
}

VOrvXmlNode* VOrvXmlNode::InsertChild(std::unique_ptr<VOrvXmlNode> node, ptrdiff_t index) {
    if (!node) throw EQvError("InsertChild: no node");
    if (IsComment()) throw EQvError("A comment holds no elements: <" + tag_ + ">");
    if (index < 0 || static_cast<size_t>(index) > ChildCount())
        throw EQvError("List index out of bounds (" + std::to_string(index) + ")");
    ChildList& list = Children();
    node->parent_ = this;
    VOrvXmlNode* raw = node.get();
    list.insert(list.begin() + index, std::move(node));
    return raw;
}

void VOrvXmlNode::DeleteChild(ptrdiff_t index) {
    if (index < 0 || static_cast<size_t>(index) >= ChildCount())
        throw EQvError("List index out of bounds (" + std::to_string(index) + ")");
    children_->erase(children_->begin() + index);
}

void VOrvXmlNode::Clear(bool cutAttributes) {
    if (ext_) ext_->Text.clear();
    children_.reset();
    // A comment has no attributes: its tag is its text.
    if (cutAttributes && !IsComment()) tag_.resize(std::min(nameLength_, tag_.size()));
}

void VOrvXmlNode::DropEmptyChildList() {
    if (children_ && children_->empty()) children_.reset();
}

XmlAttributeLocation VOrvXmlNode::FindAttribute(std::string_view name) const {
    if (IsComment()) return {};
    return LocateAttribute(tag_, nameLength_, name);
}

std::u16string VOrvXmlNode::GetAttribute(std::string_view name, std::u16string_view def) const {
    const XmlAttributeLocation loc = FindAttribute(name);
    switch (loc.kind) {
    case XmlAttributeLocation::Absent: return std::u16string(def);
    case XmlAttributeLocation::Bare: return {};
    case XmlAttributeLocation::Quoted: return EscapedUtf8ToWide(QuotedInner(tag_, loc));
    case XmlAttributeLocation::Unquoted: break;
    }
    return AnsiToWide(SystemCodePage(),
                      std::string_view(tag_).substr(loc.valueStart, loc.end - loc.valueStart));
}

std::string VOrvXmlNode::GetAttributeStr(std::string_view name, std::string_view def) const {
    const XmlAttributeLocation loc = FindAttribute(name);
    switch (loc.kind) {
    case XmlAttributeLocation::Absent: return std::string(def);
    case XmlAttributeLocation::Bare: return {};
    case XmlAttributeLocation::Quoted: return XmlUnescape(QuotedInner(tag_, loc));
    case XmlAttributeLocation::Unquoted: break;
    }
    return tag_.substr(loc.valueStart, loc.end - loc.valueStart);
}

void VOrvXmlNode::SetAttribute(std::string_view name, std::u16string_view value, bool appendWhenAbsent) {
    SetAttributeRaw(name, "\"" + WideToEscapedUtf8(value) + "\"", appendWhenAbsent);
}

void VOrvXmlNode::SetAttributeStr(std::string_view name, std::string_view value, bool appendWhenAbsent) {
    SetAttributeRaw(name, "\"" + XmlEscape(value) + "\"", appendWhenAbsent);
}

void VOrvXmlNode::SetAttributeRaw(std::string_view name, std::string_view written, bool appendWhenAbsent) {
    const XmlAttributeLocation loc = FindAttribute(name);
    std::string tag = tag_;
    switch (loc.kind) {
    case XmlAttributeLocation::Absent:
        if (!appendWhenAbsent) return;
        tag += ' ';
        tag.append(name);
        if (!written.empty()) {
            tag += '=';
            tag.append(written);
        }
        break;
    case XmlAttributeLocation::Bare:
        if (written.empty()) return;
        tag.insert(loc.nameEnd, "=" + std::string(written));
        break;
    case XmlAttributeLocation::Unquoted:
    case XmlAttributeLocation::Quoted:
        if (written.empty()) tag.erase(loc.nameEnd, loc.end - loc.nameEnd);
        else tag.replace(loc.valueStart, loc.end - loc.valueStart, written);
        break;
    }
    CheckAttributeEdit(tag, name, &written);
    tag_ = std::move(tag);
}

void VOrvXmlNode::RemoveAttribute(std::string_view name) {
    if (IsComment()) return;
    // Where the attribute before it ends (the name, for the first one): a
    // comma there may be the last character of an unquoted value.
    size_t before = nameLength_;
    const XmlAttributeLocation loc =
        WalkAttributes(tag_, nameLength_, [&](std::string_view found, const XmlAttributeLocation& at) {
            if (SameNoCase(found, name)) return true;
            before = at.end;
            return false;
        });
    if (loc.kind == XmlAttributeLocation::Absent) return;
    size_t next = loc.end;
    while (next < tag_.size() && IsTagSeparator(tag_[next])) ++next;
    // Everything from the attribute before to the next one goes; the next
    // one then stands after the separators that stood before the removed
    // one (a comma after it would join an unquoted value before it), the
    // first one after one blank, as the reader puts it there.
    std::string_view kept;
    if (next < tag_.size() && before == nameLength_) kept = " ";
    else if (next < tag_.size()) kept = std::string_view(tag_).substr(before, loc.start - before);
    std::string tag = tag_;
    tag.replace(before, next - before, kept);
    CheckAttributeEdit(tag, name, nullptr);
    tag_ = std::move(tag);
}

const std::string& VOrvXmlNode::Declaration() const {
    static const std::string empty;
    return ext_ ? ext_->Declaration : empty;
}

void VOrvXmlNode::SetDeclaration(std::string_view declaration) {
    if (declaration.empty() && !ext_) return;
    Ext().Declaration.assign(declaration);
}

void VOrvXmlNode::SetHasBom(bool bom) {
    if (!bom && !ext_) return;
    Ext().Bom = bom;
}

const std::string& VOrvXmlNode::KeyAttribute() const {
    static const std::string empty;
    return ext_ ? ext_->KeyAttribute : empty;
}

void VOrvXmlNode::SetKeyAttribute(std::string_view name) {
    if (name.empty() && !ext_) return;
    std::string lower(name);
    for (char& c : lower) c = AsciiLower(c);
    Ext().KeyAttribute = std::move(lower);
}

void VOrvXmlNode::SetReplaceOnLoad(bool replace) {
    if (!replace && !ext_) return;
    Ext().ReplaceOnLoad = replace;
}

VOrvXmlNode* VOrvXmlNode::FirstChildNamed(std::string_view upperName) const {
    for (std::size_t k = 0; k < ChildCount(); ++k) {
        VOrvXmlNode* child = Child(static_cast<ptrdiff_t>(k));
        if (child->UpperName() == upperName) return child;
    }
    return nullptr;
}

VOrvXmlNode* VOrvXmlNode::FindChild(std::string_view tagText) const {
    const size_t nameLength = FirstWordLength(tagText);
    std::vector<XmlTagAttr> attrs;
    // A tag text whose attributes do not read carries no key.
    if (ReadTagAttributes(tagText.substr(nameLength), true, attrs)) attrs.clear();
    return FindChildByKey(*this, KeyOf(tagText.substr(0, nameLength), attrs, KeyAttribute()));
}

namespace {

// "@name=value" items of a path step, separated by blanks or commas; a value
// may be quoted.
bool ReadConditions(std::string_view text, std::vector<std::pair<std::string, std::string>>& out) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == ',' || text[i] == '\t')) ++i;
        if (i == n) break;
        if (text[i] != '@') return false;
        const size_t nameStart = ++i;
        while (i < n && text[i] != '=') ++i;
        if (i == n) return false;
        std::string name(text.substr(nameStart, i - nameStart));
        ++i;
        std::string value;
        if (i < n && text[i] == '"') {
            const size_t q = text.find('"', i + 1);
            if (q == std::string_view::npos) return false;
            value = text.substr(i + 1, q - i - 1);
            i = q + 1;
        } else {
            const size_t start = i;
            while (i < n && text[i] != ' ' && text[i] != ',' && text[i] != '\t') ++i;
            value = text.substr(start, i - start);
        }
        out.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

}  // namespace

VOrvXmlNode* VOrvXmlNode::GetNode(std::string_view path, bool create) {
    VOrvXmlNode* node = this;
    size_t i = 0;
    for (;;) {
        const size_t sep = path.find_first_of("/\\", i);
        const std::string_view step = path.substr(i, sep == std::string_view::npos ? std::string_view::npos : sep - i);
        if (step.empty()) return node;

        VOrvXmlNode* next = nullptr;
        std::string_view newName = step;
        const size_t bracket = step.find('[');
        if (bracket != std::string_view::npos && step.back() == ']') {
            newName = step.substr(0, bracket);
            const std::string upper = ToUpper(newName);
            std::vector<std::pair<std::string, std::string>> conditions;
            if (ReadConditions(step.substr(bracket + 1, step.size() - bracket - 2), conditions)) {
                for (size_t c = 0; c < node->ChildCount(); ++c) {
                    VOrvXmlNode* child = node->Child(static_cast<ptrdiff_t>(c));
                    if (!SameUpperName(*child, upper)) continue;
                    const bool all = std::all_of(conditions.begin(), conditions.end(), [&](const auto& cond) {
                        return child->GetAttribute(cond.first) == Utf8ToWide(cond.second);
                    });
                    if (all) next = child;
                }
            }
        } else {
            next = node->FindChild(step);
        }
        if (!next) {
            if (!create) return nullptr;
            next = node->AddChildNamed(newName);
        }
        node = next;
        if (sep == std::string_view::npos) return node;
        i = sep + 1;
    }
}

void VOrvXmlNode::SaveToStream(std::ostream& stream) const {
    XmlWriter writer([&stream](std::string_view data) {
        stream.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!stream) throw EQvError("Cannot write the XML stream");
    });
    writer.Document(*this);
    stream.flush();
    if (!stream) throw EQvError("Cannot write the XML stream");
}

bool VOrvXmlNode::SaveToFile(const std::filesystem::path& fileName) const {
    AtomicFileWriter file(fileName);
    if (!file.Open()) return false;
    XmlWriter writer([&](std::string_view data) {
        if (!file.Write(data)) throw EQvError(CannotWrite(fileName));
    });
    writer.Document(*this);
    if (!file.Commit()) throw EQvError(CannotWrite(fileName));
    return true;
}

bool VOrvXmlNode::LoadFromStreamEx(std::istream& stream, XmlLoadMode mode, std::string* error,
                                   XmlLoadPlace* place) {
    stream.clear();
    stream.seekg(0, std::ios::beg);
    stream.clear();  // a stream that cannot seek is read from where it stands
    XmlLoadJournal journal;
    XmlReader reader(stream, journal);
    if (reader.Load(this, mode)) return true;
    journal.Rollback();
    if (error) *error = reader.Error();
    if (place) *place = reader.Place();
    return false;
}

std::unique_ptr<VOrvXmlNode> CreateXmlNode(std::string tagText) {
    return std::make_unique<VOrvXmlNode>(std::move(tagText));
}

std::unique_ptr<VOrvXmlNode> CreateXmlDocument(std::string tagText) {
    auto node = CreateXmlNode(std::move(tagText));
    node->SetDeclaration(kXmlDocumentDeclaration);
    return node;
}

}  // namespace qv
