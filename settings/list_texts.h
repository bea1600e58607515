// Texts shared by the list settings: the report table they embed in the
// settings report, and the case-insensitive key under which the user tables
// count equal texts once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Text placed into the report: '&', '<', '>', '"' and '\'' become their
// entities. Names and prefixes come from files, the clipboard and devices.
std::string HtmlEscape(std::string_view text);

// The report table of a list: a title line, "<br>", the table with one
// header row and one row per entry, "</table>", "<br>", every line ended by
// CR LF. `rowTag` is the opening line of a row, as the list writes it.
// Every text is escaped here.
std::string ListReportTable(const std::string& title, const std::vector<std::string>& headers,
                            const std::vector<std::vector<std::string>>& rows, std::string_view rowTag);

// The texts with letter case folded: one fixed mapping of the Windows-1250
// letters (built from the code-page table, never the process locale), so
// that "Ab" and "AB", "Čáp" and "ČÁP" give one key.
std::string CaseKeyCp1250(std::string_view text);

}  // namespace qv

namespace qv {

class ITextSource;
class VSetting;

// The text of `key` in `section` through the setting's root, the built-in
// default without one.
std::string ListText(const VSetting& setting, const std::string& section, const std::string& key,
                     std::u32string_view builtIn);
// A caption of a list: `key` of `section` in the plugged device's sections,
// %1 the list number + 1.
std::string ListCaption(const VSetting& setting, const std::string& section, const std::string& key,
                        const std::string& def, int listNumber);
// The warning that a typed phone number stands for no number and was not
// stored (the configuration keeps the one before); `typed` as typed.
std::string PhoneNotStoredText(const VSetting& setting, const std::string& typed);
// The error that a number held cannot be written whole, so that the
// configuration is not written.
std::string PhoneNotWrittenText(const ITextSource& texts, const std::string& number);

}  // namespace qv
