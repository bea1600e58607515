/*
 * Keeps settings as a case-insensitive tree of key paths, each holding named text or 32-bit
 * integer values in the order they were first set, and turns that tree into an INI-like text with
 * quoting and back, reporting unreadable lines. FileLayer binds one tree to one file: reads reload
 * it when the file's stat identity changes, and changes go into the tree and a journal. Save takes
 * a lock shared with other programs, reloads, replays the journal over what is on disk, keeps a
 * damaged file, then replaces the file through a temporary one. SettingsStore reads from a user or
 * a machine layer but writes only the user layer, saving at once unless inside
 * BeginUpdate/EndUpdate.
 */
#include "platform/errno_text.h"
#include "platform/settings_store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace qv {

namespace {

constexpr const char* kFileName = "settings.ini";
constexpr const char* kLockName = "settings.lock";
// AtomicFileWriter names its temporary files with this prefix, and RemoveStaleTemps deletes any
// file in the folder whose name starts with it.
constexpr const char* kTempPrefix = "settings.ini.tmp-";
// A settings file is a few kilobytes; anything far larger is not one.
constexpr std::size_t kMaxFileSize = 8u << 20;
// How long a save waits for another program's save to finish.
constexpr auto kLockWait = std::chrono::milliseconds(1000);

// Only ASCII letters fold, so bytes of UTF-8 sequences are untouched and "Ä" and "ä" stay
// different names.
char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folded strings serve as lookup keys; the spelling first given is stored separately for writing
// back.
std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldChar(c);
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are trimmed; Parse removes a trailing '\r' itself before calling this.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Length of the well-formed UTF-8 sequence at s[i] (1 to 4), 0 when there is none.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    // Precondition: i < s.size(), since s[i] is read unchecked.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n;
    std::uint32_t cp;
    // 0xC0 and 0xC1 are excluded here because every 2-byte sequence they start is overlong; 0xF5
    // and above cannot start a sequence.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Rejects overlong 3- and 4-byte forms, code points past U+10FFFF and surrogates; e.g. E2 82
    // AC gives cp 0x20AC and length 3, while ED A0 80 gives 0xD800 and 0.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// True when every byte is a printable character or part of a UTF-8 sequence.
bool IsPlainText(std::string_view s) {
    // An empty text counts as plain; control bytes are rejected before the UTF-8 check, so a tab
    // or newline makes a text not plain.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return false;
        const std::size_t n = Utf8Length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// Produces a double-quoted form that Unquote reads back byte for byte; e.g. a"b becomes "a\"b" and
// a lone byte 0xFF becomes "\xFF".
std::string Quote(std::string_view s) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = Utf8Length(s, i);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F || n == 0) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        ++i;
    }
    out += '"';
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the quoted text that starts at line[pos] (a double quote); pos ends
// after the closing quote. False when the text is unterminated or holds an
// unknown escape.
bool Unquote(std::string_view line, std::size_t& pos, std::string& out) {
    out.clear();
    for (std::size_t i = pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= line.size()) return false;
        switch (line[i]) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Needs both hex digits before the end of the line; "\x4" followed by the line's
                // end fails.
                if (i + 2 >= line.size()) return false;
                const int hi = HexDigit(line[i + 1]);
                const int lo = HexDigit(line[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    // The line ended without a closing quote.
    return false;
}

// A name goes out bare only when Parse would read the same name back: Parse trims blanks, splits
// at the first '=', and takes a leading '[', ';', '#' or '"' as a section, comment or quoted name.
bool CanWriteBareName(std::string_view name) {
    if (name.empty() || !IsPlainText(name) || IsBlank(name.front()) || IsBlank(name.back()))
        return false;
    if (name.find('=') != std::string_view::npos) return false;
    const char first = name.front();
    return first != '[' && first != ';' && first != '#' && first != '"';
}

// Calls front(), so the path must not be empty; SettingsTree::Set never stores an empty path. A
// leading '"' would make Parse read the section as quoted.
bool CanWriteBareSection(std::string_view path) {
    return IsPlainText(path) && path.find(']') == std::string_view::npos && path.front() != '"' &&
           !IsBlank(path.front()) && !IsBlank(path.back());
}

// Owns one descriptor and closes it on destruction or when Reset replaces it.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Creates the folder and its missing parents, private to the user.
bool MakeFolders(const std::filesystem::path& dir) {
    // An existing non-directory on the path fails with errno ENOTDIR so the caller's message names
    // the cause.
    struct stat st{};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    // Recursion stops at a root, whose parent is itself, or at a relative path without a parent.
    if (dir.has_parent_path() && dir.parent_path() != dir && !MakeFolders(dir.parent_path()))
        return false;
    // EEXIST is accepted because another program may create the folder between the stat and the
    // mkdir; the 0700 mode is still narrowed by the umask.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string HomeFolder() {
    // HOME wins when set and non-empty; otherwise the password database is asked, and an empty
    // result means no home folder is known.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    struct passwd pw{};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};
}

}  // namespace

// Accepts an optional sign and 1 to 10 digits, nothing else; ten digits fit in int64_t, so the
// range check after the loop catches overflow: "2147483648" fails, "-2147483648" passes, "+" and "
// 1" fail.
bool ParseDecimalInt32(std::string_view text, std::int32_t& value) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 10) return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// Splits at backslashes and drops empty parts, e.g. "\a\\b\" becomes "a\b"; an empty path or one
// made only of backslashes gives "". The loop runs while start <= size so the last part is taken,
// and ends when start passes the size.
std::string NormalizeKeyPath(std::string_view path) {
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (!out.empty()) out += '\\';
            out.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

// ---------------------------------------------------------------------------
// SettingsTree

const SettingsValue* SettingsTree::Find(std::string_view key, std::string_view name) const {
    const auto k = keys_.find(Fold(NormalizeKeyPath(key)));
    if (k == keys_.end()) return nullptr;
    const auto v = k->second.Values.find(Fold(name));
    return v == k->second.Values.end() ? nullptr : &v->second.Value;
}

// Rejects an empty key path. The spelling of the key path and of the name given first is kept; a
// later Set differing only in case replaces the value but not that spelling.
bool SettingsTree::Set(std::string_view key, std::string_view name, SettingsValue value) {
    const std::string path = NormalizeKeyPath(key);
    if (path.empty()) return false;
    Key& k = keys_[Fold(path)];
    if (k.Path.empty()) k.Path = path;
    const std::string folded = Fold(name);
    const auto [it, added] = k.Values.try_emplace(folded);
    if (added) {
        it->second.Name = std::string(name);
        // Order holds folded names in first-set order; Serialize and ValueNames follow it.
        k.Order.push_back(folded);
    }
    it->second.Value = std::move(value);
    return true;
}

std::vector<std::string> SettingsTree::ValueNames(std::string_view key) const {
    std::vector<std::string> names;
    const auto k = keys_.find(Fold(NormalizeKeyPath(key)));
    if (k == keys_.end()) return names;
    names.reserve(k->second.Order.size());
    for (const std::string& folded : k->second.Order) names.push_back(k->second.Values.at(folded).Name);
    return names;
}

void SettingsTree::Erase(std::string_view key, std::string_view name) {
    const auto k = keys_.find(Fold(NormalizeKeyPath(key)));
    if (k == keys_.end()) return;
    const std::string folded = Fold(name);
    if (k->second.Values.erase(folded) == 0) return;
    std::erase(k->second.Order, folded);
    // A key whose last value is erased is removed, so Serialize never writes an empty section.
    if (k->second.Values.empty()) keys_.erase(k);
}

void SettingsTree::EraseKey(std::string_view key) { keys_.erase(Fold(NormalizeKeyPath(key))); }

// Texts are always quoted and integers never, so a text "12" is read back as text, not as a
// number.
std::string SettingsTree::Serialize() const {
    std::string out = "; QV Init settings. Texts are UTF-8 in double quotes; integers are bare.\n";
    for (const auto& [folded, key] : keys_) {
        out += '\n';
        out += '[';
        out += CanWriteBareSection(key.Path) ? key.Path : Quote(key.Path);
        out += "]\n";
        for (const std::string& foldedName : key.Order) {
            const Entry& entry = key.Values.at(foldedName);
            out += CanWriteBareName(entry.Name) ? entry.Name : Quote(entry.Name);
            out += '=';
            out += entry.Value.IsText() ? Quote(entry.Value.Text) : std::to_string(entry.Value.Integer);
            out += '\n';
        }
    }
    return out;
}

// Reads line by line, counting every line from 1 including blank and comment lines; problems are
// collected and the readable values are kept.
SettingsTree SettingsTree::Parse(std::string_view text, std::vector<Problem>& problems) {
    SettingsTree tree;
    // A leading UTF-8 byte order mark is skipped.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::string section;  // empty until the first section line
    bool inBadSection = false;
    int lineNo = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trim(line);
        // Comments are whole lines only; a ';' after a value is part of that value.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;

        const auto fail = [&](const char* what) { problems.push_back({lineNo, what}); };

        if (line[0] == '[') {
            std::string path;
            // A quoted section must be followed by nothing but blanks and the closing ']'.
            if (line.size() >= 2 && line[1] == '"') {
                std::size_t pos = 1;
                if (!Unquote(line, pos, path) || Trim(line.substr(pos)) != "]") {
                    fail("unreadable section name");
                    inBadSection = true;
                    continue;
                }
            } else if (line.back() == ']') {
                // A bare section is everything between the brackets, untrimmed; "[Ports]" gives
                // "Ports". "[" alone has no ']' and "[]" gives an empty name.
                path = std::string(line.substr(1, line.size() - 2));
            } else {
                fail("section line without ']'");
                inBadSection = true;
                continue;
            }
            section = NormalizeKeyPath(path);
            // Values under an unreadable or empty section are dropped until the next good section,
            // without a problem for each of them.
            inBadSection = section.empty();
            if (inBadSection) fail("empty section name");
            continue;
        }

        std::string name;
        std::size_t pos = 0;
        if (line[0] == '"') {
            if (!Unquote(line, pos, name)) {
                fail("unreadable value name");
                continue;
            }
            while (pos < line.size() && IsBlank(line[pos])) ++pos;
            if (pos >= line.size() || line[pos] != '=') {
                fail("'=' missing");
                continue;
            }
        } else {
            pos = line.find('=');
            if (pos == std::string_view::npos) {
                fail("'=' missing");
                continue;
            }
            name = std::string(Trim(line.substr(0, pos)));
            if (name.empty()) {
                fail("value without a name");
                continue;
            }
        }
        // The value is read before the section checks below, so a malformed value is still
        // reported inside a bad section.
        const std::string_view rest = Trim(line.substr(pos + 1));
        SettingsValue value;
        if (!rest.empty() && rest[0] == '"') {
            std::size_t q = 0;
            std::string textValue;
            // rest is trimmed, so the closing quote must be its last character; "\"a\" x" fails.
            if (!Unquote(rest, q, textValue) || q != rest.size()) {
                fail("unreadable text value");
                continue;
            }
            value = SettingsValue::FromText(std::move(textValue));
        } else {
            // A bare value that is not a number is taken as text, as a person
            // editing the file may well write it.
            std::int32_t n = 0;
            // "19200" becomes an integer; "COM1" and an empty value after '=' become texts.
            value = ParseDecimalInt32(rest, n) ? SettingsValue::FromInteger(n)
                                          : SettingsValue::FromText(std::string(rest));
        }
        if (inBadSection) continue;  // already reported at its section line
        if (section.empty()) {
            fail("value outside a section");
            continue;
        }
        tree.Set(section, name, std::move(value));
    }
    return tree;
}

// ---------------------------------------------------------------------------
// One layer bound to its file.

class SettingsStore::FileLayer {
public:
    // Holds a reference to the owning store for reporting; the store must outlive the layer.
    FileLayer(std::filesystem::path file, SettingsStore& store) : file_(std::move(file)), store_(store) {}

    // Reads refresh first, so changes another program saved are seen, with this layer's unsaved
    // changes replayed on top.
    const SettingsValue* Find(std::string_view key, std::string_view name) {
        Refresh();
        return tree_.Find(key, name);
    }

    // Changes touch only the in-memory tree and journal; nothing reaches the file until Save.
    bool Set(std::string_view key, std::string_view name, SettingsValue value) {
        if (!tree_.Set(key, name, value)) return false;
        journal_.push_back({TChange::Set, std::string(key), std::string(name), std::move(value)});
        return true;
    }

    std::vector<std::string> ValueNames(std::string_view key) {
        Refresh();
        return tree_.ValueNames(key);
    }

    void Erase(std::string_view key, std::string_view name) {
        tree_.Erase(key, name);
        journal_.push_back({TChange::EraseValue, std::string(key), std::string(name), {}});
    }

    void EraseKey(std::string_view key) {
        tree_.EraseKey(key);
        journal_.push_back({TChange::EraseKey, std::string(key), {}, {}});
    }

    bool HasUnsaved() const { return !journal_.empty(); }

    bool Save();

private:
    enum class TChange { Set, EraseValue, EraseKey };
    struct Change {
        TChange Kind;
        std::string Key, Name;
        SettingsValue Value;

        // Replays one change; Load runs every journaled change after each reread so unsaved
        // changes survive reloads.
        void ApplyTo(SettingsTree& tree) const {
            switch (Kind) {
            case TChange::Set: tree.Set(Key, Name, Value); break;
            case TChange::EraseValue: tree.Erase(Key, Name); break;
            case TChange::EraseKey: tree.EraseKey(Key); break;
            }
        }
    };

    // The identity of a file as last seen, to notice when it was replaced.
    struct FileStamp {
        bool Exists = false;
        dev_t Dev = 0;
        ino_t Ino = 0;
        off_t Size = 0;
        std::int64_t MTimeNs = 0;
        std::int64_t CTimeNs = 0;

        // Device and inode change when the file is replaced by a rename; size and both times catch
        // writes in place.
        static FileStamp Of(const struct stat& st) {
            FileStamp s;
            s.Exists = true;
            s.Dev = st.st_dev;
            s.Ino = st.st_ino;
            s.Size = st.st_size;
            s.MTimeNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
            s.CTimeNs = std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
            return s;
        }
        bool operator==(const FileStamp&) const = default;
    };

    void Refresh();
    void Load();
    bool Backup();
    void RemoveStaleTemps() const;
    void Report(const std::string& message) {
        if (message == lastReport_) return;
        lastReport_ = message;
        store_.Report(message);
    }

    std::filesystem::path file_;
    SettingsStore& store_;
    SettingsTree tree_;
    FileStamp stamp_;           // of the file tree_ was read from
    bool loaded_ = false;
    bool damaged_ = false;      // the file holds lines that could not be read
    bool unreadable_ = false;   // the file exists but could not be read at all
    std::vector<Change> journal_;  // changes not yet saved
    std::string lastReport_;
};

// A layer without a file never loads and keeps only its in-memory tree.
void SettingsStore::FileLayer::Refresh() {
    if (file_.empty()) return;
    struct stat st{};
    FileStamp now;
    // When stat fails the stamp stays default, which equals the stamp Load keeps for a missing
    // file, so a missing file is not reread on every access.
    if (::stat(file_.c_str(), &st) == 0) now = FileStamp::Of(st);
    // loaded_ is cleared after a failed read, so such a read is retried on the next access.
    if (loaded_ && now == stamp_) return;
    Load();
}

void SettingsStore::FileLayer::Load() {
    loaded_ = true;
    const std::string name = file_.string();
    // O_NONBLOCK keeps the open from hanging on a FIFO placed at the settings path.
    Fd fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st{};
    // A missing file is not an error: it reads as an empty tree.
    if (fd.Get() < 0 && errno == ENOENT) {
        stamp_ = FileStamp{};
        tree_ = SettingsTree{};
        damaged_ = unreadable_ = false;
    } else if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        // Keep what was read before; the file is not replaced while unreadable.
        unreadable_ = true;
        stamp_ = FileStamp{};
        Report("cannot read the settings file " + name + ": " + ErrnoText(errno));
        loaded_ = false;
        return;
    } else if (!S_ISREG(st.st_mode)) {
        unreadable_ = true;
        stamp_ = FileStamp::Of(st);
        Report("the settings file " + name + " is not a regular file");
        return;
    } else {
        stamp_ = FileStamp::Of(st);
        unreadable_ = false;
        std::vector<SettingsTree::Problem> problems;
        // The size is checked before reading and again while reading, since the file can grow in
        // between.
        if (static_cast<std::uint64_t>(st.st_size) > kMaxFileSize) {
            problems.push_back({0, "the file is far too large for a settings file"});
            tree_ = SettingsTree{};
        } else {
            std::string text;
            char buf[65536];
            for (;;) {
                const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    unreadable_ = true;
                    Report("cannot read the settings file " + name + ": " + ErrnoText(errno));
                    loaded_ = false;
                    return;
                }
                if (n == 0) break;
                text.append(buf, static_cast<std::size_t>(n));
                // Stops once past the limit, so at most the limit plus one 64 KiB chunk is held.
                if (text.size() > kMaxFileSize) break;
            }
            if (text.size() > kMaxFileSize) {
                problems.push_back({0, "the file is far too large for a settings file"});
                tree_ = SettingsTree{};
            } else {
                tree_ = SettingsTree::Parse(text, problems);
            }
        }
        damaged_ = !problems.empty();
        if (damaged_) {
            std::string msg = "the settings file " + name + " is damaged (";
            const SettingsTree::Problem& p = problems.front();
            if (p.Line > 0) msg += "line " + std::to_string(p.Line) + ": ";
            msg += p.What;
            if (problems.size() > 1) msg += ", and " + std::to_string(problems.size() - 1) + " more";
            msg += "); the values that could be read are used";
            Report(msg);
        }
    }
    // Changes not yet saved stay on top of what is on disk.
    for (const Change& c : journal_) c.ApplyTo(tree_);
}

// Keeps the damaged file beside the new one, under a name not yet taken.
bool SettingsStore::FileLayer::Backup() {
    std::filesystem::path kept;
    std::string error;
    // If no copy can be kept the save stops, so the damaged file is not overwritten.
    if (!KeepDamagedCopy(file_, kept, error)) {
        Report("not saving the settings: " + error);
        return false;
    }
    if (!kept.empty()) Report("the damaged settings file was kept as " + kept.string());
    return true;
}

// Temporary files of a save that was cut short (the program was killed).
// Only called while holding the lock, when no other save is running.
void SettingsStore::FileLayer::RemoveStaleTemps() const {
    // Deletes every file in the settings folder whose name starts with the temporary prefix.
    const std::filesystem::path dir = file_.parent_path();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, kTempPrefix, std::strlen(kTempPrefix)) == 0)
            ::unlink((dir / e->d_name).c_str());
    }
    ::closedir(d);
}

bool SettingsStore::FileLayer::Save() {
    // With no unsaved changes nothing is written and the save counts as done.
    if (journal_.empty()) return true;
    if (file_.empty()) {
        Report("not saving the settings: no folder for them (HOME is not set)");
        return false;
    }
    const std::filesystem::path dir = file_.parent_path();
    if (!MakeFolders(dir)) {
        Report("not saving the settings: cannot create the folder " + dir.string() + ": " +
               ErrnoText(errno));
        return false;
    }

    // One save at a time across programs; a save that holds the lock too long
    // (a stopped program) does not stop this one.
    Fd lock(::open((dir / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    bool locked = false;
    if (lock.Get() >= 0) {
        const auto until = std::chrono::steady_clock::now() + kLockWait;
        // Polls the non-blocking lock every 5 ms for up to kLockWait; when the wait runs out or
        // the lock file cannot be opened, the save goes on unlocked.
        while (!(locked = ::flock(lock.Get(), LOCK_EX | LOCK_NB) == 0) &&
               (errno == EWOULDBLOCK || errno == EINTR) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Without the lock another save may still be writing its temporary file, so none are removed.
    if (locked) RemoveStaleTemps();

    // Rereads what another program may have just saved and replays this layer's journal on top, so
    // values saved elsewhere are kept unless this layer changed them.
    Refresh();
    // Writing now would replace a file whose content was never read.
    if (unreadable_) {
        Report("not saving the settings: the file " + file_.string() +
               " exists but cannot be read, and is left as it is");
        return false;
    }
    // A missing file cannot be damaged, so a backup is made only when the file exists.
    if (damaged_ && stamp_.Exists && !Backup()) return false;

    const std::string text = tree_.Serialize();
    struct stat st{};
    const char* failure = nullptr;
    int err = 0;
    {
        AtomicFileWriter out(file_, kTempPrefix);
        using TStep = AtomicFileWriter::TStep;
        if (!out.Open()) {
            failure = "cannot create a temporary file";
        } else if (::fchmod(out.Handle(), 0600) != 0) {
            failure = "cannot set the file mode";
        } else if (!out.Write(text)) {
            failure = "cannot write";
        } else if (::fstat(out.Handle(), &st) != 0) {
            failure = "cannot check the file";
        } else if (!out.Commit()) {
            failure = out.FailedStep() == TStep::Flush    ? "cannot flush to disk"
                      : out.FailedStep() == TStep::Rename ? "cannot replace the file"
                                                          : "cannot write";
        }
        // errno is saved before the writer's cleanup at the end of this block can change it.
        err = errno;
    }  // a temporary file left by a failure is gone before it is reported
    if (failure) {
        Report("not saving the settings to " + file_.string() + ": " + failure + ": " + ErrnoText(err));
        return false;
    }

    stamp_ = FileStamp::Of(st);
    damaged_ = false;
    // On success the journal is empty and lastReport_ is cleared, so a later repeat of an earlier
    // problem is reported again.
    journal_.clear();
    lastReport_.clear();
    return true;
}

// ---------------------------------------------------------------------------
// SettingsStore

SettingsLocation DefaultSettingsLocation() {
    // QVINIT_SETTINGS_ROOT, when set, puts both files under one root and bypasses everything else.
    SettingsLocation where;
    if (const char* root = std::getenv("QVINIT_SETTINGS_ROOT"); root && *root) {
        where.UserFile = std::filesystem::path(root) / "user" / kFileName;
        where.MachineFile = std::filesystem::path(root) / "machine" / kFileName;
        return where;
    }
    std::filesystem::path config;
    // XDG_CONFIG_HOME counts only as an absolute path; otherwise the home folder's .config is
    // used.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        config = xdg;
    } else if (const std::string home = HomeFolder(); !home.empty()) {
        config = std::filesystem::path(home) / ".config";
    }
    // With no config folder UserFile stays empty: that layer reads nothing and every save fails
    // with a report.
    if (!config.empty()) where.UserFile = config / "qvinit" / kFileName;
    where.MachineFile = MachineSettingsFile(std::filesystem::path("/etc/qvinit") / kFileName,
                                            std::filesystem::path(QV_DATA_DIR) / kFileName);
    return where;
}

std::filesystem::path MachineSettingsFile(const std::filesystem::path& administrators,
                                          const std::filesystem::path& installed) {
    std::error_code error;
    // A file that exists but cannot be read is still the administrator's:
    // the installed defaults never override it.
    if (std::filesystem::exists(administrators, error) || error) return administrators;
    return installed;
}

// Both layers get a reference to this store for their reports.
SettingsStore::SettingsStore(SettingsLocation location)
    : location_(std::move(location)),
      user_(std::make_unique<FileLayer>(location_.UserFile, *this)),
      machine_(std::make_unique<FileLayer>(location_.MachineFile, *this)) {}

SettingsStore::~SettingsStore() {
    // Pending changes, such as those of an update never ended, are saved on destruction; a failure
    // there is only reported.
    if (user_->HasUnsaved()) user_->Save();
}

SettingsStore& SettingsStore::Process() {
    // Built on first call from the default location; the standard makes this initialization
    // thread-safe.
    static SettingsStore store(DefaultSettingsLocation());
    return store;
}

// Without an OnReport handler messages go to stderr.
void SettingsStore::Report(const std::string& message) {
    if (OnReport) {
        OnReport(message);
    } else {
        std::fprintf(stderr, "qvinit: %s\n", message.c_str());
    }
}

std::optional<SettingsValue> SettingsStore::Read(TLayer layer, std::string_view key,
                                                 std::string_view name) {
    FileLayer& l = layer == TLayer::User ? *user_ : *machine_;
    // Returns a copy, since the found pointer refers into a tree that later reads may reload.
    if (const SettingsValue* v = l.Find(key, name)) return *v;
    return std::nullopt;
}

bool SettingsStore::Write(std::string_view key, std::string_view name, SettingsValue value) {
    // Fails only for a key path that normalizes to empty; otherwise the result is that of the
    // save, or true inside an update.
    if (!user_->Set(key, name, std::move(value))) return false;
    return updateDepth_ > 0 || user_->Save();
}

std::vector<std::string> SettingsStore::ValueNames(TLayer layer, std::string_view key) {
    return (layer == TLayer::User ? *user_ : *machine_).ValueNames(key);
}

bool SettingsStore::DeleteValue(std::string_view key, std::string_view name) {
    // Erasing a value that does not exist still journals a change, so a save still runs.
    user_->Erase(key, name);
    return updateDepth_ > 0 || user_->Save();
}

bool SettingsStore::DeleteKey(std::string_view key) {
    user_->EraseKey(key);
    return updateDepth_ > 0 || user_->Save();
}

void SettingsStore::BeginUpdate() { ++updateDepth_; }

bool SettingsStore::EndUpdate() {
    // Nested updates save only when the outermost ends: Begin, Begin, End returns true at depth 1;
    // the next End saves. An EndUpdate at depth 0 still saves.
    if (updateDepth_ > 0 && --updateDepth_ > 0) return true;
    return user_->Save();
}

}  // namespace qv
