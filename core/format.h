// Message templates with numbered placeholders, so that translated templates
// may reorder their arguments: FormatMsg("%1 of %2", {3, "COM4"}).
//
// Placeholders: "%n" inserts argument n (1-based); "%w:n" pads it to at least
// w characters; a run of pad characters after the '%' chooses the alignment
// and the pad ("%5:1" right-aligned with blanks, "%  5:1" left-aligned,
// "%   5:1" centred, "%05:1" right-aligned with zeros, "%--6:1" left-aligned
// with '-'); "%(n)" lets a digit follow the placeholder; "%%" is one '%'.
// A placeholder naming a missing argument inserts nothing. Templates come
// from language files that users install, so a width counts only up to
// kMaxMsgWidth.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace qv {

// The widest field a placeholder pads to: a wider one is padded to this
// width (a text longer than the width is still never cut).
inline constexpr int kMaxMsgWidth = 255;

// One argument of FormatMsg: a tagged value. Texts are Windows-1250 bytes;
// wide texts are converted to Windows-1250. The constructors are implicit so
// that argument lists read naturally: {3, "COM4", 1.5}.
class TMsgArg {
public:
    enum class Kind {
        Integer,    // integral types up to 32 bits: decimal
        Int64,      // 64-bit integral types: decimal
        Boolean,    // "True" / "False"
        Char,       // the character
        Float,      // general number format, locale decimal separator
        String,     // the text unchanged (also wide texts, after conversion)
        Pointer,    // ":" and the address in upper-case hexadecimal
        Interface,  // "I" and the address in upper-case hexadecimal
        Object,     // "(" class name ")"
        Class,      // the class name
        Currency,   // shortest decimal text of a value in 1/10000 units
    };

    template <std::integral T>
    TMsgArg(T value) {
        if constexpr (std::is_same_v<T, bool>) {
            kind_ = Kind::Boolean;
            int_ = value ? 1 : 0;
        } else if constexpr (std::is_same_v<T, char>) {
            kind_ = Kind::Char;
            text_.assign(1, value);
        } else if constexpr (std::is_same_v<T, char32_t> || std::is_same_v<T, char16_t> ||
                             std::is_same_v<T, wchar_t>) {
            kind_ = Kind::Char;
            const char32_t ch = static_cast<char32_t>(value);
            text_ = Narrow(std::u32string_view(&ch, 1));
        } else if constexpr (std::is_unsigned_v<T> && sizeof(T) >= 8) {
            kind_ = Kind::Int64;
            uint_ = value;
            unsigned_ = true;
        } else {
            kind_ = sizeof(T) <= 4 ? Kind::Integer : Kind::Int64;
            int_ = static_cast<std::int64_t>(value);
        }
    }
    template <std::floating_point T>
    TMsgArg(T value) : kind_(Kind::Float), float_(static_cast<double>(value)) {}

    TMsgArg(const char* text) : kind_(Kind::String), text_(text ? text : "") {}
    TMsgArg(std::string_view text) : kind_(Kind::String), text_(text) {}
    TMsgArg(const std::string& text) : kind_(Kind::String), text_(text) {}
    TMsgArg(std::u32string_view text) : kind_(Kind::String), text_(Narrow(text)) {}
    TMsgArg(const char32_t* text)
        : TMsgArg(text ? std::u32string_view(text) : std::u32string_view()) {}
    TMsgArg(const std::u32string& text) : TMsgArg(std::u32string_view(text)) {}

    TMsgArg(const void* pointer)
        : kind_(Kind::Pointer), uint_(reinterpret_cast<std::uintptr_t>(pointer)) {}
    TMsgArg(std::nullptr_t) : kind_(Kind::Pointer) {}

    // A pointer to a polymorphic object gives its class name in brackets.
    template <typename T>
        requires std::is_polymorphic_v<T>
    TMsgArg(const T* object)
        : kind_(Kind::Object), text_(object ? ClassNameOf(typeid(*object)) : "nil") {}

    static TMsgArg Interface(const void* pointer);
    static TMsgArg Class(const std::type_info& type);
    // A currency amount in 1/10000 units: Currency(12345) is 1.2345.
    static TMsgArg Currency(std::int64_t ten_thousandths);

private:
    friend std::string RenderMsgArg(const TMsgArg& arg, int width);
    TMsgArg() = default;
    // The class name of a type without its namespaces ("VSettingTop").
    static std::string ClassNameOf(const std::type_info& type);
    // Wide text in the Windows-1250 code page; characters it lacks become '?'.
    static std::string Narrow(std::u32string_view text);

    Kind kind_ = Kind::Integer;
    bool unsigned_ = false;
    std::int64_t int_ = 0;
    std::uint64_t uint_ = 0;
    double float_ = 0;
    std::string text_;
};

// The text of one argument. A floating-point value is padded with blanks to
// at least `width` characters (right-aligned); other kinds ignore the width.
std::string RenderMsgArg(const TMsgArg& arg, int width);

std::string FormatMsg(std::string_view templ, std::span<const TMsgArg> args);
std::string FormatMsg(std::string_view templ, std::initializer_list<TMsgArg> args);

}  // namespace qv
