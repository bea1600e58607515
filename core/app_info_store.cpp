#include "core/app_info_store.h"

#include <algorithm>

#include "core/codepage.h"
#include "core/hex_text.h"
#include "core/utf8.h"

namespace qv {

namespace {

using TLayer = SettingsStore::TLayer;

// The settings file is UTF-8 so that a person can read and edit it; inside
// the program texts are Windows-1250.
std::string ToFileText(std::string_view cp1250) {
    const std::u32string chars = DecodeCodePage(CodePage::Cp1250, cp1250);
    // Every Windows-1250 character lies in the BMP: one UTF-16 unit each.
    return WideToUtf8(std::u16string(chars.begin(), chars.end()));
}

// Characters Windows-1250 lacks become '?'; a byte that does not begin a
// well-formed UTF-8 sequence is taken as a Windows-1250 byte, so a file an
// administrator saved in that code page still reads right.
std::string FromFileText(std::string_view utf8) {
    std::u32string chars;
    chars.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t n = Utf8SequenceAt(utf8, i, c);
        chars += n == 0 ? ByteToUnicode(CodePage::Cp1250, static_cast<unsigned char>(utf8[i])) : c;
        i += n == 0 ? 1 : n;
    }
    return EncodeCodePage(CodePage::Cp1250, chars);
}

// Paths were once stored as if they were Windows-1250 text, their UTF-8
// encoded once more ("š", C5 A1, as C4 B9 CB 87). A value without its mark
// (below) that is exactly that encoding of a UTF-8 path with a character
// beyond ASCII is taken for such a path. That is a guess: a path whose
// letters spell another path's bytes in Windows-1250 ("Úž" spells "ڞ")
// reads as that other path, which is why paths written now carry a mark.
std::string PathFromFileText(const std::string& text) {
    const std::string older = FromFileText(text);
    if (older != text && IsWellFormedUtf8(older) && ToFileText(older) == text) return older;
    return text;
}

// Beside each path it stores, the program stores a check of the bytes it
// wrote, under the same name in a subkey of the path's key. A path whose
// check matches reads as it stands. Older versions leave the checks alone
// and store their paths again at close: the same bytes still match; another
// path (one such a version read otherwise, or was given) does not and is
// read the old way, as one written by hand is.
constexpr const char* kPathMarkSubkey = "\\UTF-8 paths";

std::string PathMarkKey(const std::string& key) { return key + kPathMarkSubkey; }

std::string PathMark(std::string_view path) {
    std::uint32_t hash = 2166136261u;  // 32-bit FNV-1a
    for (const char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const unsigned char bytes[] = {static_cast<unsigned char>(hash >> 24), static_cast<unsigned char>(hash >> 16),
                                   static_cast<unsigned char>(hash >> 8), static_cast<unsigned char>(hash)};
    return BinToHex(bytes, sizeof bytes);
}

// A text value counts as an integer only when it is a decimal number (read
// up to its first zero byte) within 32 bits.
bool DecimalToInt(std::string_view text, std::int32_t& value) {
    return ParseDecimalInt32(text.substr(0, text.find('\0')), value);
}

bool ToInteger(const std::optional<SettingsValue>& v, std::int32_t& value) {
    if (!v) return false;
    if (!v->IsText()) {
        value = v->Integer;
        return true;
    }
    return DecimalToInt(v->Text, value);
}

std::string ToText(const SettingsValue& v) {
    return v.IsText() ? FromFileText(v.Text) : std::to_string(v.Integer);
}

}  // namespace

VOrvAppInfo::VOrvAppInfo(SettingsStore* store) : store_(store ? store : &SettingsStore::Process()) {}

void VOrvAppInfo::SetRegistryPath(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    registryPath_ = std::move(path);
}

std::string VOrvAppInfo::ApplicationKey() const { return registryPath_ + appName_; }

std::string VOrvAppInfo::StoreKey(std::string_view subkey) const {
    std::string key(1, '\\');
    key += ApplicationKey();
    key += '\\';
    key += subkey;
    return ToFileText(key);
}

std::optional<SettingsValue> VOrvAppInfo::Read(TLayer layer, const std::string& key, std::string_view name) {
    if (auto v = store_->Read(layer, key, ToFileText(name))) return v;
    // Only a name with a letter beyond ASCII, or with the '?' that a
    // character Windows-1250 lacks becomes, can stand for another stored name.
    const bool plain = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '?'; });
    if (plain) return std::nullopt;
    for (const std::string& stored : store_->ValueNames(layer, key))
        if (FromFileText(stored) == name) return store_->Read(layer, key, stored);
    return std::nullopt;
}

std::int32_t VOrvAppInfo::ReadInteger(std::string_view Subkey, std::string_view Name,
                                      std::int32_t Default) {
    std::int32_t value = Default;
    ToInteger(Read(TLayer::User, StoreKey(Subkey), Name), value);
    return value;
}

bool VOrvAppInfo::WriteInteger(std::string_view Subkey, std::string_view Name, std::int32_t Value) {
    const std::string key = StoreKey(Subkey);
    const std::string name = ToFileText(Name);
    const auto old = store_->Read(TLayer::User, key, name);
    return store_->Write(key, name,
                         old && old->IsText() ? SettingsValue::FromText(std::to_string(Value))
                                              : SettingsValue::FromInteger(Value));
}

std::string VOrvAppInfo::ReadPath(std::string_view Subkey, std::string_view Name, std::string_view Default) {
    const std::string key = StoreKey(Subkey);
    const auto v = Read(TLayer::User, key, Name);
    if (!v) return std::string(Default);
    if (!v->IsText()) return std::to_string(v->Integer);
    const auto mark = store_->Read(TLayer::User, PathMarkKey(key), ToFileText(Name));
    if (mark && mark->IsText() && mark->Text == PathMark(v->Text)) return v->Text;
    return PathFromFileText(v->Text);
}

bool VOrvAppInfo::WritePath(std::string_view Subkey, std::string_view Name, std::string_view Value) {
    const std::string key = StoreKey(Subkey);
    const std::string name = ToFileText(Name);
    store_->BeginUpdate();
    const bool written = store_->Write(key, name, SettingsValue::FromText(std::string(Value))) &&
                         store_->Write(PathMarkKey(key), name, SettingsValue::FromText(PathMark(Value)));
    return store_->EndUpdate() && written;
}

std::string VOrvAppInfo::ReadString(std::string_view Subkey, std::string_view Name,
                                    std::string_view Default) {
    const auto v = Read(TLayer::User, StoreKey(Subkey), Name);
    return v ? ToText(*v) : std::string(Default);
}

bool VOrvAppInfo::WriteString(std::string_view Subkey, std::string_view Name, std::string_view Value) {
    return store_->Write(StoreKey(Subkey), ToFileText(Name), SettingsValue::FromText(ToFileText(Value)));
}

std::int32_t VOrvAppInfo::ReadMachineInteger(std::string_view Subkey, std::string_view Name,
                                             std::int32_t Default) {
    const std::string key = StoreKey(Subkey);
    std::int32_t value = Default;
    for (TLayer layer : {TLayer::Machine, TLayer::User}) ToInteger(Read(layer, key, Name), value);
    return value;
}

std::string VOrvAppInfo::ReadMachineString(std::string_view Subkey, std::string_view Name,
                                           std::string_view Default) {
    const std::string key = StoreKey(Subkey);
    std::string value(Default);
    for (TLayer layer : {TLayer::Machine, TLayer::User})
        if (const auto v = Read(layer, key, Name)) value = ToText(*v);
    return value;
}

std::vector<std::string> VOrvAppInfo::ReadValueNames(std::string_view Subkey) {
    std::vector<std::string> names = store_->ValueNames(TLayer::User, StoreKey(Subkey));
    for (std::string& name : names) name = FromFileText(name);
    return names;
}

bool VOrvAppInfo::DeleteKey(std::string_view Subkey) {
    const std::string key = StoreKey(Subkey);
    store_->BeginUpdate();
    store_->DeleteKey(key);
    store_->DeleteKey(PathMarkKey(key));
    return store_->EndUpdate();
}

bool VOrvAppInfo::DeleteValue(std::string_view Subkey, std::string_view Name) {
    const std::string key = StoreKey(Subkey);
    const std::string name = ToFileText(Name);
    store_->BeginUpdate();
    store_->DeleteValue(key, name);
    store_->DeleteValue(PathMarkKey(key), name);
    return store_->EndUpdate();
}

}  // namespace qv
