/*
 * Keeps derived settings consistent: a byte whose masked bits follow whether a four-byte week
 * window ends before it starts, and phone numbers rewritten into international form while a bit
 * asks for it. Each rule reads the settings it points to every time ApplyConstraint runs, and
 * returns true only when it changed its target. The two number rules share Active, which decides
 * whether the rule applies and turns the prefix into semi-octet digit values. They differ only in
 * how the stored number is read and rebuilt: as inverted semi-octet bytes, or as hexadecimal text.
 */
#include "settings/validators.h"

#include <algorithm>

#include "core/hex_text.h"
#include "core/phone_chars.h"
#include "settings/setting.h"

namespace qv {
namespace {

constexpr std::uint8_t kTypeInternational = 0x91;
constexpr std::uint8_t kSemiOctetPlus = 12;
constexpr std::uint8_t kNoSemiOctet = 0xFF;

// Stored semi-octet numbers keep every byte bitwise inverted, and applying this twice gives the
// byte back.
std::uint8_t Inverted(char c) { return static_cast<std::uint8_t>(~static_cast<std::uint8_t>(c)); }

// The byte at `index` compared as unsigned, 0 past the end.
std::uint8_t ByteAt(const std::string& bytes, size_t index) {
    return index < bytes.size() ? static_cast<std::uint8_t>(bytes[index]) : 0;
}

}  // namespace

// --- Window over the week end -----------------------------------------------

std::uint8_t VSettingBitValidatorBypassOverSunday::GetViewValue() const {
    auto* byte = static_cast<VSettingByte*>(GetOwner());
    const std::uint8_t value = byte ? byte->GetValue() : 0;
    bool stopBeforeStart = false;
    // Without both window ends the masked bits are cleared.
    if (Start && Stop) {
        const std::string& start = Start->GetBytes();
        const std::string& stop = Stop->GetBytes();
        // Day of the week first, down to the seconds.
        for (size_t i = 4; i-- > 0;) {
            // Comparison runs from index 3 down to 0 and stops at the first byte that differs.
            // Missing bytes count as 0, and equal windows leave the bits clear. For example, start
            // day 6 and stop day 1 set the bits.
            if (ByteAt(stop, i) != ByteAt(start, i)) {
                stopBeforeStart = ByteAt(stop, i) < ByteAt(start, i);
                break;
            }
        }
    }
    return static_cast<std::uint8_t>(stopBeforeStart ? value | Mask : value & ~Mask);
}

bool VSettingBitValidatorBypassOverSunday::ApplyConstraint() {
    auto* byte = static_cast<VSettingByte*>(GetOwner());
    // True only when the byte really changed, since AssignValue returns false for an equal value;
    // with no owner nothing is assigned.
    return byte && byte->AssignValue(GetViewValue());
}

// --- International numbers --------------------------------------------------

VValidatorNumToInternum::VValidatorNumToInternum(VSettingBit* bit, VSettingVarByteArray* number, std::string prefix)
    : VSettingBitDependant(bit), Number(number), Prefix(std::move(prefix)) {}

VValidatorNumToInternum::VValidatorNumToInternum(VSettingBit* bit, VSettingVarByteArray* number,
                                                 const VSettingVarByteArray* prefix)
    : VSettingBitDependant(bit), Number(number), PrefixSetting(prefix) {}

// Only mirrors the bit; SetViewValue refuses edits, so a binding shows the bit without changing
// it.
std::uint8_t VValidatorNumToInternum::GetViewValue() const {
    auto* bit = static_cast<VSettingBit*>(GetOwner());
    return bit ? bit->GetValue() : 0;
}

bool VValidatorNumToInternum::Active(std::string& prefixDigits) const {
    auto* bit = static_cast<VSettingBit*>(GetOwner());
    const VSettingTop* top = GetTop();
    // At user level 0 the rule applies even while the bit is clear.
    const bool basicLevel = top && top->Services().Options.UserLevel() == 0;
    const bool on = (bit && bit->GetValue() != 0) || basicLevel;
    if (!on || !Number) return false;
    prefixDigits.clear();
    // A prefix setting, when given, is read on every call instead of the fixed text.
    const std::string& prefix = PrefixSetting ? PrefixSetting->GetBytes() : Prefix;
    // A leading '+' is skipped, and any character CharToSemiOctet maps to kNoSemiOctet is dropped,
    // so "+420" gives the values 4, 2, 0.
    for (size_t i = !prefix.empty() && prefix[0] == '+' ? 1 : 0; i < prefix.size(); ++i) {
        const std::uint8_t v = CharToSemiOctet(prefix[i], kNoSemiOctet);
        if (v != kNoSemiOctet) prefixDigits.push_back(static_cast<char>(v));
    }
    return !prefixDigits.empty();
}

bool VValidatorNumToInternumPDU::ApplyConstraint() {
    std::string digits;
    if (!Active(digits)) return false;
    const std::string& stored = Number->GetBytes();
    // Byte 0 holds the digit count, byte 1 the type of number, and the digits start at byte 2; a
    // short number or one already of international type is left alone.
    if (stored.size() < 8 || Inverted(stored[1]) == kTypeInternational) return false;
    // A first digit equal to the plus semi-octet also marks an international number.
    if ((Inverted(stored[2]) & 0x0F) == kSemiOctetPlus) return false;

    // The digit bytes run up to the final 0 byte.
    const size_t end = std::min(stored.find('\0', 2), stored.size());
    // The count is capped at two digits per byte before the 0, so an oversized count cannot read
    // past them.
    const size_t count = std::min<size_t>(Inverted(stored[0]), 2 * (end - 2));
    // A trunk 0 written "(0)" is dialled only inside the country.
    const bool trunkZero = Number->HoldsTrunkZero() && count > 0 && (Inverted(stored[2]) & 0x0F) == 0;
    for (size_t i = trunkZero ? 1 : 0; i < count; ++i) {
        const std::uint8_t b = Inverted(stored[2 + i / 2]);
        // Low nibble first: the byte 0x21 holds the digits 1, 2.
        digits.push_back(static_cast<char>(i % 2 == 0 ? b & 0x0F : b >> 4));
    }
    // The digit count must fit in the single count byte.
    if (digits.size() > 255) return false;

    std::string plain;
    // Prefix digits 4, 2, 0 and number digits 6, 0, 1 give count 6, type 0x91 and bytes 0x24,
    // 0x60, 0x10. An odd count pads the last high nibble with 0x0F. Every byte is then inverted
    // and a 0 appended.
    plain.push_back(static_cast<char>(digits.size()));
    plain.push_back(static_cast<char>(kTypeInternational));
    for (size_t i = 0; i < digits.size(); i += 2) {
        const int high = i + 1 < digits.size() ? digits[i + 1] : 0x0F;
        plain.push_back(static_cast<char>(high << 4 | digits[i]));
    }
    std::string number;
    for (const char c : plain) number.push_back(static_cast<char>(Inverted(c)));
    number.push_back('\0');
    return Number->AssignBytes(number);
}

bool VValidatorNumToInternumOpen::ApplyConstraint() {
    std::string prefix;
    if (!Active(prefix)) return false;
    const std::string& text = Number->GetBytes();
    if (text.size() < 12 || (text.size() == 13 && text[10] == 'F')) return false;
    // Characters 2 and 3 are the type and index 5 is the first digit, so type "91" or a leading
    // 'C' (plus) means the number is already international.
    if (text.compare(2, 2, "91") == 0 || text[5] == 'C') return false;
    const int high = HexDigitValue(text[0], -1);
    const int low = HexDigitValue(text[1], -1);
    // Characters 0 and 1 are the digit count in hex; an unreadable count, or one below
    // MinimumDigits, leaves the text alone.
    if (high < 0 || low < 0 || high * 16 + low < MinimumDigits) return false;

    // Digit i stands at 4 + (i xor 1): each pair is a semi-octet byte in hex.
    // Only the pairs before the text's terminating 0 are digits; a text that
    // does not read as whole pairs of hexadecimal digits holding the digits
    // it counts is left alone.
    const size_t end = std::min(text.find('\0'), text.size());
    const auto count = static_cast<size_t>(high * 16 + low);
    if (end < 4 || (end - 4) % 2 != 0 || count > end - 4) return false;
    for (size_t i = 4; i < end; ++i)
        if (HexDigitValue(text[i], -1) < 0) return false;
    std::string digits;
    // Prefix values become hex characters, so 4, 2, 0 give "420".
    for (const char v : prefix) digits.push_back(HexDigitChar(v));
    // A trunk 0 written "(0)" is dialled only inside the country.
    const bool trunkZero = Number->HoldsTrunkZero() && count > 0 && text[4 + 1] == '0';
    // For example, the pairs "21F3" with count 3 give the digits "123", and the F pad is never
    // read.
    for (size_t i = trunkZero ? 1 : 0; i < count; ++i) digits.push_back(text[4 + (i ^ 1)]);
    if (digits.size() > 255) return false;

    // With digits "420123" this builds the count byte 6 through BinToHex, then "91", the swapped
    // pairs "24", "10", "32" and a final 0. An odd count pads with 'F'.
    std::string number = BinToHex(std::string(1, static_cast<char>(digits.size()))) + "91";
    for (size_t i = 0; i < digits.size(); i += 2) {
        number.push_back(i + 1 < digits.size() ? digits[i + 1] : 'F');
        number.push_back(digits[i]);
    }
    number.push_back('\0');
    return Number->AssignBytes(number);
}

}  // namespace qv
