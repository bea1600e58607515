// The process-wide number, date and time format settings. Texts that depend on
// the language (decimal separator, day and month names, date formats) read
// them from here, never from the C library's locale. They belong to the
// locale the program runs in, so they stay a process-wide injection point:
// the language component fills them when the language is switched, and tests
// change them inside a ScopedFormatSettings.
#pragma once

#include <array>
#include <string>

namespace qv {

struct TFormatSettings {
    // Separators, as single Windows-1250 characters.
    char ThousandSeparator = ',';
    char DecimalSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char ListSeparator = ',';

    // Currency.
    std::string CurrencyString;
    int CurrencyFormat = 0;
    int NegCurrFormat = 0;
    int CurrencyDecimals = 0;

    // Date and time formats ("m/d/yy", "mmmm d, yyyy", "h:mm", "h:mm:ss").
    std::string ShortDateFormat = "m/d/yy";
    std::string LongDateFormat = "mmmm d, yyyy";
    std::string ShortTimeFormat = "h:mm";
    std::string LongTimeFormat = "h:mm:ss";
    std::string TimeAMString = "am";
    std::string TimePMString = "pm";

    // Month names 1-12 at index 0-11; day names with index 0 = Sunday.
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

// The settings in force. Read and changed on the user-interface thread only.
TFormatSettings& FormatSettings();

// Restores the settings in force when the scope ends (tests that change them).
class ScopedFormatSettings {
public:
    ScopedFormatSettings() : saved_(FormatSettings()) {}
    ~ScopedFormatSettings() { FormatSettings() = saved_; }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    TFormatSettings saved_;
};

}  // namespace qv
