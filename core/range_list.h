// Range lists such as "1-3,5": items separated by single commas, each a
// decimal number a or a range a-b, written without blanks. Modem answers give
// them in parentheses, with commas, blanks or tabs between the items. A
// normalised list is ascending, with overlapping and adjacent ranges merged.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Reads the item at the 1-based position `pos` when `high` is -1 and `pos`
// lies inside `list`: "a" gives low = high = a, "a-b" low = a and high = b
// ("a-" leaves high at -1). `pos` then moves past the item and one more
// character (its comma). A character that starts no item reads nothing, so
// callers set low and high to -1 before each call and stop when high stays -1.
void NextRange(std::string_view list, int& pos, int& low, int& high);

// Whether `number` lies in one of the items; reading stops at the first item
// that cannot be read ("1-3, 5" does not contain 5).
bool InRangeList(std::string_view list, int number);

// The normalised list of a modem answer "(5,1-3,4)" -> "1-5". `error` is set
// when the text is not enclosed in parentheses; it is then read as it is.
std::string ParseRangeList(std::string_view text, bool& error);

// The numbers in `a` or in `b`, as a normalised list.
std::string RangeListUnion(std::string_view a, std::string_view b);

// The numbers in `a` that are not in `b`, as a normalised list.
std::string RangeListDifference(std::string_view a, std::string_view b);

// Appends the item to `list`, after a comma unless `list` is empty: "low"
// when low = high, else "low-high".
void FormatRangeItem(std::string& list, int low, int high);

}  // namespace qv
