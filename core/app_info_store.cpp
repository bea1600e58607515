#include "core/app_info_store.h"

#include <algorithm>

#include "core/codepage.h"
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
        const auto b = static_cast<unsigned char>(utf8[i]);
        std::size_t n = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3
                                   : (b >= 0xF0 && b <= 0xF4)   ? 4
                                                                : 0;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        if (n == 0 || i + n > utf8.size()) {
            n = 0;
        } else {
            for (std::size_t k = 1; k < n; ++k) {
                const auto t = static_cast<unsigned char>(utf8[i + k]);
                if ((t & 0xC0) != 0x80) {
                    n = 0;
                    break;
                }
                c = (c << 6) | (t & 0x3F);
            }
            const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            if (n > 1 && (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) n = 0;
        }
        if (n == 0) {
            chars += ByteToUnicode(CodePage::Cp1250, b);
            ++i;
        } else {
            chars += c;
            i += n;
        }
    }
    return EncodeCodePage(CodePage::Cp1250, chars);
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

bool VOrvAppInfo::DeleteKey(std::string_view Subkey) { return store_->DeleteKey(StoreKey(Subkey)); }

bool VOrvAppInfo::DeleteValue(std::string_view Subkey, std::string_view Name) {
    return store_->DeleteValue(StoreKey(Subkey), ToFileText(Name));
}

}  // namespace qv
