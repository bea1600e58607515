// The global user list's block in the configuration memory (layout in
// global_user_list.h).
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "core/ascii.h"
#include "core/diagnostics.h"
#include "devices/qv6/global_user_list.h"
#include "settings/codecs.h"
#include "settings/config_image.h"
#include "settings/list_texts.h"

namespace qv {
namespace {

// A group byte equal to this marker ends a user's rights list.
constexpr std::uint8_t kRightsEnd = 0xFF;
// The smallest user record of each form: empty texts (and a rights address).
constexpr int kPlainRecordMin = 4;
// Parse uses these minimums to check that the user count can fit in the block.
constexpr int kRightsRecordMin = 5;
// Length and user count.
constexpr int kBlockHead = 4;

// What a pass stores: nothing while it only measures.
class TBlockWriter {
public:
    // With measureOnly set, the pass still advances every position and yields the length, but
    // nothing is stored.
    TBlockWriter(VConfigByteArray& image, bool measureOnly) : image_(image), measureOnly_(measureOnly) {}
    void Byte(int at, std::uint8_t value) {
        if (!measureOnly_) image_.setShowingByte(at, value);
    }
    void Word(int at, int value) {
        Byte(at, static_cast<std::uint8_t>(value & 0xFF));
        Byte(at + 1, static_cast<std::uint8_t>(value >> 8 & 0xFF));
    }
    // A length byte and at most `limit` bytes of the text.
    void Text(int& pos, std::string_view text, std::size_t limit) {
        // The text is cut to `limit`. For example, "abcdef" with limit 4 stores the length 4 and
        // "abcd", and advances pos by 5.
        const std::string_view stored = text.substr(0, limit);
        Byte(pos, static_cast<std::uint8_t>(stored.size()));
        for (std::size_t i = 0; i < stored.size(); ++i)
            Byte(pos + 1 + static_cast<int>(i), static_cast<std::uint8_t>(stored[i]));
        pos += 1 + static_cast<int>(stored.size());
    }

private:
    VConfigByteArray& image_;
    bool measureOnly_;
};

// The stored form of a user's phone; `unwritten` names the first phone that
// would not be written whole (the table shows it red).
std::string_view PhoneBytes(const std::string& phone, std::vector<std::uint8_t>& bytes, std::string& unwritten) {
    // Only the first phone that does not fit is recorded. The returned view points into `bytes`,
    // which the next call overwrites, so it must be used before then.
    if (!PhoneWrittenWhole(phone, bytes) && unwritten.empty()) unwritten = phone;
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Lists with equal entries share one stored list.
struct TEntriesHash {
    // The hash is taken over the entries rather than the pointer, so together with TEntriesEqual
    // the map treats equal lists at different places as one key.
    std::size_t operator()(const std::vector<int>* entries) const {
        std::size_t h = entries->size();
        for (const int e : *entries) h = h * 1000003u ^ static_cast<std::size_t>(e);
        return h;
    }
};
struct TEntriesEqual {
    bool operator()(const std::vector<int>* a, const std::vector<int>* b) const { return *a == *b; }
};

// Reads the block from the bytes to write; every read stays before `end`.
class TBlockReader {
public:
    TBlockReader(VConfigByteArray& image, int end) : image_(image), end_(end) {}
    // Negative positions fail as well, and every read must end at or before the block end.
    bool Fits(int at, int count) const { return at >= 0 && at + count <= end_; }
    std::uint8_t Byte(int at) const { return image_.GetShowingByte(at); }
    int Word(int at) const { return Byte(at) | Byte(at + 1) << 8; }
    bool Text(int& pos, std::string& text) const {
        if (!Fits(pos, 1)) return false;
        const int n = Byte(pos);
        // Both the length byte and the text must fit before anything is read; on failure pos is
        // left unchanged.
        if (!Fits(pos + 1, n)) return false;
        text.clear();
        for (int i = 0; i < n; ++i) text.push_back(static_cast<char>(Byte(pos + 1 + i)));
        pos += 1 + n;
        return true;
    }
    bool Phone(int& pos, std::string& phone) const {
        std::string bytes;
        if (!Text(pos, bytes)) return false;
        // The stored bytes are phone semi-octets and are decoded into the phone text.
        phone = DecodePhoneSemiOctets(BytesOf(bytes));
        return true;
    }

private:
    VConfigByteArray& image_;
    int end_;
};

}  // namespace

bool VMostGlobalUserList2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    VMostGlobalUserList& list = list_;
    std::vector<TMostGlobalUser>& users = list.Users_;
    // Compacting first drops lists nobody holds, so they are neither written nor counted.
    list.CompactRefLists();
    // What the format cannot count is refused, never cut.
    if (static_cast<int>(users.size()) > kMaxMostUsers) return false;
    for (const TMostUserRefList& ref : list.RefLists) {
        if (static_cast<int>(ref.Users.size()) > kMaxRefListEntries) return false;
    }
    if (list.WithRights()) {
        for (const TMostGlobalUser& user : users) {
            for (const auto& group : user.Current.Rights)
                if (group.size() > 255) return false;
        }
    }

    TBlockWriter out(image, measureOnly);
    const int start = position;
    int pos = start + kBlockHead;
    // The count is stored now; the length word at `start` waits until pos is known at the end.
    out.Word(start + 2, static_cast<int>(users.size()));

    std::vector<std::uint8_t> phone;
    std::string unwritten;
    std::vector<int> rightsField(users.size());
    for (std::size_t i = 0; i < users.size(); ++i) {
        const TMostUserFields& fields = users[i].Current;
        // The record addresses noted here are what the reference lists store later.
        users[i].Address = pos;
        if (list.WithRights()) {
            out.Text(pos, fields.Code, kMaxUserCodeBytes);
            // Two bytes are kept for the rights address, which is filled once the rights lists are
            // placed after all records.
            rightsField[i] = pos;
            pos += 2;
            // The field order differs between the forms. With rights it is code, rights address,
            // phone, prefix, name; without rights it is phone, prefix, code, name. Parse reads the
            // same orders.
            out.Text(pos, PhoneBytes(fields.Phone, phone, unwritten), 255);
            out.Text(pos, fields.Prefix, kMaxUserTextBytes);
            out.Text(pos, fields.Name, kMaxUserTextBytes);
        } else {
            out.Text(pos, PhoneBytes(fields.Phone, phone, unwritten), 255);
            out.Text(pos, fields.Prefix, kMaxUserTextBytes);
            out.Text(pos, fields.Code, kMaxUserCodeBytes);
            out.Text(pos, fields.Name, kMaxUserTextBytes);
        }
    }
    // A phone is never written cut: the layout is refused with its number.
    // Measuring goes on, for the memory figures.
    if (!unwritten.empty() && !measureOnly) {
        image.Messages().ShowError(PhoneNotWrittenText(image.Services().Texts, unwritten));
        return false;
    }

    if (list.WithRights()) {
        // The users whose records were stored, in order: an equal user
        // shares the record of the first of them.
        std::vector<std::size_t> stored;
        for (std::size_t i = 0; i < users.size(); ++i) {
            TMostGlobalUser& user = users[i];
            // This is a linear search over the users whose rights were already stored. For
            // example, if users 0 and 2 have equal rights, user 2's field takes user 0's address
            // and nothing more is written.
            const auto equal = std::find_if(stored.begin(), stored.end(),
                                            [&](std::size_t j) { return users[j].Current.Rights == user.Current.Rights; });
            if (equal != stored.end()) {
                user.RightsAddress = users[*equal].RightsAddress;
                out.Word(rightsField[i], user.RightsAddress);
                continue;
            }
            stored.push_back(i);
            user.RightsAddress = pos;
            out.Word(rightsField[i], pos);
            // Each group is stored as its number, its item count and its items, so a group of 3
            // items takes 5 bytes.
            for (int g = 0; g < kRightsGroups; ++g) {
                const std::vector<std::uint8_t>& items = user.Current.Rights[static_cast<std::size_t>(g)];
                out.Byte(pos, static_cast<std::uint8_t>(g));
                out.Byte(pos + 1, static_cast<std::uint8_t>(items.size()));
                for (std::size_t k = 0; k < items.size(); ++k) out.Byte(pos + 2 + static_cast<int>(k), items[k]);
                pos += 2 + static_cast<int>(items.size());
            }
            out.Byte(pos++, kRightsEnd);
        }
    }

    std::unordered_map<const std::vector<int>*, int, TEntriesHash, TEntriesEqual> first;
    first.reserve(list.RefLists.size());
    for (std::size_t i = 0; i < list.RefLists.size(); ++i) {
        TMostUserRefList& ref = list.RefLists[i];
        // try_emplace keys on the entries, so the first list with given entries keeps its own
        // index as Canonical. Later equal lists copy its Address, which is already set because the
        // lists are walked in order. The keys point into RefLists, which does not change size
        // during this loop.
        ref.Canonical = first.try_emplace(&ref.Users, static_cast<int>(i)).first->second;
        if (ref.Canonical != static_cast<int>(i)) {
            ref.Address = list.RefLists[static_cast<std::size_t>(ref.Canonical)].Address;
            continue;
        }
        ref.Address = pos;
        out.Byte(pos, static_cast<std::uint8_t>(ref.Users.size()));
        for (std::size_t k = 0; k < ref.Users.size(); ++k) {
            const int entry = ref.Users[k];
            // An entry that names no user stops the write with false.
            if (!list.IsUser(entry)) {
                DebugAlert("VMostGlobalUserList2Eep.Write: a reference list names no user");
                return false;
            }
            // Each entry is the 2-byte address of a user record, so a list of 3 users takes 7
            // bytes.
            out.Word(pos + 1 + 2 * static_cast<int>(k), users[static_cast<std::size_t>(entry)].Address);
        }
        pos += 1 + 2 * static_cast<int>(ref.Users.size());
    }

    const int length = pos - start;
    // The whole block, head included, must fit the limit; otherwise the call returns false and
    // `changed` keeps its value.
    if (length > kMaxUserBlockBytes) return false;
    out.Word(start, length);
    position = pos;
    changed = false;
    return true;
}

int VMostGlobalUserList2Eep::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    // The block's length word is its first two bytes. If either byte lacks the mask status, the
    // error is flagged and the two bytes of that word are given as the size.
    if (!(image.GetByteStatus(position) & mask) || !(image.GetByteStatus(position + 1) & mask)) {
        image.FlagError(error);
        return 2;
    }
    return image.GetByte(mask, position) | image.GetByte(mask, position + 1) << 8;
}

TParseResult VMostGlobalUserList2Eep::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    VMostGlobalUserList& list = list_;
    list.RememberForLoad();
    // The lists nobody holds (an earlier parse's, given up ones) go now, as
    // the next layout would drop them: reads that follow one another without
    // a layout do not pile them up.
    list.CompactRefLists();
    const int start = position;
    // The length counts from `start`, so it includes the 4-byte head.
    const int length = image.GetShowingByte(start) | image.GetShowingByte(start + 1) << 8;
    const int end = start + length;
    // A memory size of 0 skips the end check.
    if (length < kBlockHead || (image.GetMemorySize() > 0 && end > image.GetMemorySize()))
        return TParseResult::Failed;
    const TBlockReader in(image, end);
    const int count = in.Word(start + 2);
    // A count the block cannot hold makes no users.
    const int recordMin = list.WithRights() ? kRightsRecordMin : kPlainRecordMin;
    // The product is taken in long long so that a large count cannot overflow. For example, 1000
    // users with rights need 5000 bytes after the head.
    if (static_cast<long long>(count) * recordMin > length - kBlockHead) return TParseResult::Failed;

    std::vector<TMostGlobalUser>& users = list.Users_;
    users.resize(static_cast<std::size_t>(count));
    int pos = start + kBlockHead;
    for (TMostGlobalUser& user : users) {
        TMostUserFields& fields = user.Current;
        user.Address = pos;
        fields.Deleted = false;
        bool read = true;
        if (list.WithRights()) {
            // The two bytes of the rights address must fit before they are read.
            read = in.Text(pos, fields.Code) && in.Fits(pos, 2);
            if (read) {
                user.RightsAddress = in.Word(pos);
                pos += 2;
                read = in.Phone(pos, fields.Phone) && in.Text(pos, fields.Prefix) && in.Text(pos, fields.Name);
            }
            VMostGlobalUserList::InitUserRights(user);
        } else {
            read = in.Phone(pos, fields.Phone) && in.Text(pos, fields.Prefix) && in.Text(pos, fields.Code) &&
                   in.Text(pos, fields.Name);
            // The device keeps no rights in this form.
            for (auto& group : fields.Rights) group.clear();
        }
        // Any text that runs past the block fails the whole parse.
        if (!read) return TParseResult::Failed;
    }

    if (list.WithRights()) {
        int rightsEnd = pos;
        for (TMostGlobalUser& user : users) {
            // The groups are zeroed but keep their sizes. Only as many stored items as a group
            // holds are taken, so 6 stored items for a group of 4 fill 4 and skip 2.
            for (auto& group : user.Current.Rights) std::fill(group.begin(), group.end(), 0);
            int p = user.RightsAddress;
            for (;;) {
                if (!in.Fits(p, 1)) return TParseResult::Failed;
                const int group = in.Byte(p);
                if (group == kRightsEnd) {
                    ++p;
                    break;
                }
                if (!in.Fits(p + 1, 1)) return TParseResult::Failed;
                const int n = in.Byte(p + 1);
                if (!in.Fits(p + 2, n)) return TParseResult::Failed;
                // Group numbers of kRightsGroups and above are skipped, but their items are still
                // walked over.
                if (group < kRightsGroups) {
                    std::vector<std::uint8_t>& items = user.Current.Rights[static_cast<std::size_t>(group)];
                    const int taken = std::min(n, static_cast<int>(items.size()));
                    for (int k = 0; k < taken; ++k) items[static_cast<std::size_t>(k)] = in.Byte(p + 2 + k);
                }
                p += 2 + n;
            }
            // Shared rights lists are read again for each user that points at them, so the
            // reference lists start at the furthest end reached.
            rightsEnd = std::max(rightsEnd, p);
        }
        pos = rightsEnd;
    }

    // The lists: appended without owner, until a holder adopts them.
    std::vector<int> addresses;
    addresses.reserve(users.size());
    for (const TMostGlobalUser& user : users) addresses.push_back(user.Address);
    const int firstParsed = list.RefListCount();
    list.FirstParsedList = firstParsed;
    while (pos < end) {
        // Reading this byte without Fits is within the block because pos is below `end`.
        const int entries = in.Byte(pos);
        if (!in.Fits(pos + 1, 2 * entries)) return TParseResult::Failed;
        TMostUserRefList parsed;
        parsed.Address = pos;
        parsed.Users.reserve(static_cast<std::size_t>(entries));
        for (int k = 0; k < entries; ++k) {
            const int address = in.Word(pos + 1 + 2 * k);
            // User addresses grow in record order, so a binary search works; an address that
            // starts no record becomes kUserNotFound.
            const auto at = std::lower_bound(addresses.begin(), addresses.end(), address);
            parsed.Users.push_back(at != addresses.end() && *at == address ? static_cast<int>(at - addresses.begin())
                                                                         : kUserNotFound);
        }
        list.RefLists.push_back(std::move(parsed));
        pos += 1 + 2 * entries;
    }
    if (pos != end) return TParseResult::Failed;

    // Holders whose pointers came before the block take their lists now; an
    // action takes its own when its record is parsed, after the block.
    std::vector<bool> adopted(static_cast<std::size_t>(firstParsed), false);
    for (int i = 0; i < firstParsed; ++i) {
        const IMostUserRefHolder* owner = list.RefLists[static_cast<std::size_t>(i)].Owner;
        if (!owner) continue;
        adopted[static_cast<std::size_t>(i)] = list.AdoptParsedRefList(i);
        // A subset pointing at no list would keep entries of another model.
        if (!adopted[static_cast<std::size_t>(i)] && !owner->IsAction()) return TParseResult::Failed;
    }
    position = end;
    for (int i = 0; i < list.RefListCount(); ++i) {
        const TMostUserRefList& ref = list.RefLists[static_cast<std::size_t>(i)];
        // This checks the new lists that still have no owner and the earlier lists adopted just
        // above.
        const bool parsedHere = i >= firstParsed ? !ref.Owner : adopted[static_cast<std::size_t>(i)];
        if (parsedHere && !list.EntriesValid(ref.Users)) return TParseResult::Failed;
    }
    list.OrderFromParse = true;
    list.Changed(&list);
    list.MarkDirty();
    return TParseResult::Parsed;
}

}  // namespace qv
