/*
 * Builds the texts the list settings share: HTML escaping and the report table, a case-folding key
 * over Windows-1250 bytes from a table built once, and the localized captions and phone messages.
 * Each localized text is looked up by section and key, either through a setting's root or through
 * a text source, with a built-in default passed along. Both phone messages take the shared phone
 * rule as their %2.
 */
#include "settings/list_texts.h"

#include <array>
#include <cstdint>

#include "core/codepage.h"

namespace qv {
namespace {

// Each byte is decoded from Cp1250, case-folded and encoded back. A negative result (the folded
// character has no Cp1250 byte) keeps the original byte, so every byte maps to some byte.
std::array<char, 256> BuildFoldTable() {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char32_t lower = FoldLatinCase(ByteToUnicode(CodePage::Cp1250, static_cast<unsigned char>(b)));
        const int folded = UnicodeToByte(CodePage::Cp1250, lower);
        table[static_cast<size_t>(b)] = static_cast<char>(folded >= 0 ? folded : b);
    }
    return table;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    // Escapes only lengthen the text, so the input size is a lower bound.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string ListReportTable(const std::string& title, const std::vector<std::string>& headers,
                            const std::vector<std::vector<std::string>>& rows, std::string_view rowTag) {
    // The title, headers and cells are escaped, but rowTag is inserted as given; each row is
    // closed here with "  </tr>".
    std::string text = HtmlEscape(title) + "\r\n<br>\r\n<table>\r\n  <tr>\r\n";
    for (const std::string& header : headers) text += "    <th>" + HtmlEscape(header) + "</th>\r\n";
    text += "  </tr>\r\n";
    for (const auto& row : rows) {
        text += rowTag;
        text += "\r\n";
        for (const std::string& cell : row) text += "    <td>" + HtmlEscape(cell) + "</td>\r\n";
        text += "  </tr>\r\n";
    }
    text += "</table>\r\n<br>\r\n";
    return text;
}

std::string CaseKeyCp1250(std::string_view text) {
    // The function-local static is built on the first call only, and C++11 makes that
    // initialization thread-safe.
    static const std::array<char, 256> fold = BuildFoldTable();
    std::string key(text);
    // Going through uint8_t keeps bytes above 127 in 128..255 where char is signed, instead of a
    // negative index.
    for (char& c : key) c = fold[static_cast<std::uint8_t>(c)];
    return key;
}

}  // namespace qv

#include "core/format.h"
#include "core/text_source.h"
#include "settings/setting.h"

namespace qv {

std::string ListText(const VSetting& setting, const std::string& section, const std::string& key,
                     std::u32string_view builtIn) {
    const std::string def = BuiltInText(builtIn);
    const VSettingTop* top = setting.GetTop();
    // Without a root, the built-in default is returned directly.
    return top ? top->Services().Texts.Text(section, key, def) : def;
}

std::string ListCaption(const VSetting& setting, const std::string& section, const std::string& key,
                        const std::string& def, int listNumber) {
    std::string text = def;
    // text starts as def and GetEepromText may replace it. %1 is one-based: list 0 is shown as 1.
    if (const VSettingTop* top = setting.GetTop()) top->GetEepromText(key, def, text, section);
    return FormatMsg(text, {listNumber + 1});
}

namespace {

// What a phone number may hold, as the phone edits take it (the lists take
// the same, also after another sign first): the one wording of every
// message that states the rule.
constexpr std::u32string_view kPhoneRule =
    U"Číslo začíná znakem + nebo číslicí a obsahuje jen číslice, znaky * a # a písmena p, B, C a D (malá i velká), "
    U"nejvýše 20 (bez +)";

}  // namespace

std::string PhoneNotStoredText(const VSetting& setting, const std::string& typed) {
    // Both the message and the rule go through ListText, so section "Texts" can override either.
    // %1 is the number as typed.
    return FormatMsg(ListText(setting, "Texts", "PhoneNotStored",
                              U"Telefonní číslo %1 nelze uložit, v konfiguraci zůstává předchozí číslo. %2; mezery, "
                              U"pomlčky, tečky, lomítka a závorky se vynechají."),
                     {typed, ListText(setting, "Texts", "PhoneRule", kPhoneRule)});
}

std::string PhoneNotWrittenText(const ITextSource& texts, const std::string& number) {
    // Same shape, but read from a text source directly rather than through a setting's root.
    return FormatMsg(texts.Text("Texts", "PhoneNotWritten",
                                BuiltInText(U"Telefonní číslo %1 nelze zapsat celé, konfigurace proto nebyla zapsána. "
                                            U"%2; opravte je a zapište znovu.")),
                     {number, texts.Text("Texts", "PhoneRule", BuiltInText(kPhoneRule))});
}

}  // namespace qv
