#include "core/ascii.h"
#include "core/format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <cxxabi.h>

#include "core/codepage.h"
#include "core/format_settings.h"

namespace qv {

namespace {


// The marker, then at least 8 digits; addresses above 32 bits keep all of theirs.
std::string HexAddress(char marker, std::uint64_t address) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%c%08llX", marker, static_cast<unsigned long long>(address));
    return buf;
}

// Shortest text with up to 15 significant digits, exponent form for very
// large or small values; the decimal separator comes from the format settings.
std::string GeneralFloatText(double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string text(buf, res.ptr);
    std::replace(text.begin(), text.end(), '.', FormatSettings().DecimalSeparator);
    return text;
}

std::string CurrencyText(std::int64_t ten_thousandths) {
    const bool negative = ten_thousandths < 0;
    const std::uint64_t abs = negative ? 0 - static_cast<std::uint64_t>(ten_thousandths)
                                       : static_cast<std::uint64_t>(ten_thousandths);
    std::string text = negative ? "-" : "";
    text += std::to_string(abs / 10000);
    std::string frac = std::to_string(10000 + abs % 10000).substr(1);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) text += FormatSettings().DecimalSeparator + frac;
    return text;
}

// Reads decimal digits into `value`, kept within the 32-bit range so that a
// long run of digits cannot overflow.
void ReadDigits(std::string_view t, std::size_t& j, std::int64_t& value) {
    while (j < t.size() && IsDigit(t[j])) {
        value = std::clamp<std::int64_t>(value * 10 + (t[j] - '0'), INT_MIN, INT_MAX);
        ++j;
    }
}

}  // namespace

std::string TMsgArg::Narrow(std::u32string_view text) {
    return EncodeCodePage(CodePage::Cp1250, text, '?');
}

TMsgArg TMsgArg::Interface(const void* pointer) {
    TMsgArg arg;
    arg.kind_ = Kind::Interface;
    arg.uint_ = reinterpret_cast<std::uintptr_t>(pointer);
    return arg;
}

TMsgArg TMsgArg::Class(const std::type_info& type) {
    TMsgArg arg;
    arg.kind_ = Kind::Class;
    arg.text_ = ClassNameOf(type);
    return arg;
}

TMsgArg TMsgArg::Currency(std::int64_t ten_thousandths) {
    TMsgArg arg;
    arg.kind_ = Kind::Currency;
    arg.int_ = ten_thousandths;
    return arg;
}

std::string TMsgArg::ClassNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    const std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // Drop the namespaces in front of the name, not those inside template arguments.
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        if (full[i] == '<') ++depth;
        else if (full[i] == '>') --depth;
        else if (depth == 0 && full.compare(i, 2, "::") == 0) start = i + 2;
    }
    return full.substr(start);
}

std::string RenderMsgArg(const TMsgArg& arg, int width) {
    using Kind = TMsgArg::Kind;
    switch (arg.kind_) {
        case Kind::Integer:
        case Kind::Int64:
            return arg.unsigned_ ? std::to_string(arg.uint_) : std::to_string(arg.int_);
        case Kind::Boolean:
            return arg.int_ ? "True" : "False";
        case Kind::Char:
        case Kind::String:
        case Kind::Class:
            return arg.text_;
        case Kind::Object:
            return "(" + arg.text_ + ")";
        case Kind::Float: {
            std::string text = GeneralFloatText(arg.float_);
            if (width > 0 && text.size() < static_cast<std::size_t>(width))
                text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
            return text;
        }
        case Kind::Pointer:
            return HexAddress(':', arg.uint_);
        case Kind::Interface:
            return HexAddress('I', arg.uint_);
        case Kind::Currency:
            return CurrencyText(arg.int_);
    }
    return {};
}

std::string FormatMsg(std::string_view t, std::span<const TMsgArg> args) {
    std::string out;
    out.reserve(t.size() + 16);
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        if (t[i] != '%') {
            out += t[i++];
            continue;
        }
        if (i + 1 == n) {  // a '%' that ends the template stays
            out += '%';
            break;
        }
        std::size_t j = i + 1;
        if (t[j] == '%') {
            out += '%';
            i = j + 1;
            continue;
        }
        const bool bracket = t[j] == '(';
        if (bracket && ++j == n) break;  // unfinished placeholder: dropped
        const char first = t[j];
        if (first != ' ' && first != '-' && !IsDigit(first)) {
            // Not a placeholder: the '%' (and '(') go, the character stays.
            out += first;
            i = j + 1;
            continue;
        }
        // The run of pad characters chooses the alignment; a placeholder that
        // starts with a digit 1-9 has none.
        const char pad = first == '-' || first == '0' ? first : ' ';
        int run = 0;
        while (j < n && t[j] == pad) {
            ++run;
            ++j;
        }
        if (j == n) break;  // unfinished placeholder: dropped
        // Only digits are read as digits: a pad run without a number names
        // argument 0 ("%-x" inserts nothing and keeps the 'x'), or takes a
        // width of 0 ("%0:1" is argument 1).
        std::int64_t number = 0;
        ReadDigits(t, j, number);
        std::int64_t width = 0;
        std::int64_t index = number;
        if (j + 1 < n && t[j] == ':' && IsDigit(t[j + 1])) {
            width = std::min<std::int64_t>(number, kMaxMsgWidth);
            index = 0;
            ++j;
            ReadDigits(t, j, index);
        }
        i = j;
        if (bracket) {
            if (j == n || t[j] != ')') continue;  // misplaced bracket: nothing inserted
            i = j + 1;
        }
        if (index < 1 || index > static_cast<std::int64_t>(args.size())) continue;

        const std::string text = RenderMsgArg(args[index - 1], static_cast<int>(width));
        if (width == 0) {
            out += text;
            continue;
        }
        const std::size_t d =
            static_cast<std::size_t>(std::max<std::int64_t>(0, width - static_cast<std::int64_t>(text.size())));
        if (run <= 1) {
            out.append(d, pad);
            out += text;
        } else if (run == 2) {
            out += text;
            out.append(d, pad);
        } else if (run == 3) {
            out.append(d / 2, pad);
            out += text;
            out.append(d - d / 2, ' ');
        }
        // Four or more pad characters insert nothing.
    }
    return out;
}

std::string FormatMsg(std::string_view templ, std::initializer_list<TMsgArg> args) {
    return FormatMsg(templ, std::span<const TMsgArg>(args.begin(), args.size()));
}

}  // namespace qv
