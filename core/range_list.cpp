#include "core/ascii.h"
#include "core/range_list.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/tokenizer.h"

namespace qv {
namespace {


// Reads the decimal number at the 0-based index `i`, moving `i` past it.
// A number too long for an int stays at INT_MAX rather than overflowing.
int ReadNumber(std::string_view s, std::size_t& i) {
    long long value = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) value = std::min<long long>(value * 10 + (s[i] - '0'), INT_MAX);
    return static_cast<int>(value);
}

// Ranges held wide enough that high + 1 cannot overflow.
struct Range {
    long long low;
    long long high;
};
using Ranges = std::vector<Range>;

// The items of a list up to the first one that cannot be read. An item with
// its low end above its high end holds no number and is left out.
void ReadItems(std::string_view list, Ranges& out) {
    int pos = 1;
    for (;;) {
        int low = -1;
        int high = -1;
        NextRange(list, pos, low, high);
        if (high < 0) return;
        if (low <= high) out.push_back({low, high});
    }
}

// Sorts the ranges and merges those that overlap or touch.
Ranges Normalise(Ranges r) {
    std::sort(r.begin(), r.end(), [](const Range& x, const Range& y) { return x.low < y.low; });
    Ranges out;
    for (const Range& item : r) {
        if (!out.empty() && item.low <= out.back().high + 1)
            out.back().high = std::max(out.back().high, item.high);
        else
            out.push_back(item);
    }
    return out;
}

std::string Format(const Ranges& r) {
    std::string out;
    for (const Range& item : r) FormatRangeItem(out, static_cast<int>(item.low), static_cast<int>(item.high));
    return out;
}

}  // namespace

void NextRange(std::string_view list, int& pos, int& low, int& high) {
    if (high != -1 || pos < 1 || static_cast<std::size_t>(pos) > list.size()) return;
    std::size_t i = static_cast<std::size_t>(pos) - 1;
    if (IsDigit(list[i])) {
        low = ReadNumber(list, i);
        if (i == list.size() || list[i] == ',') {
            high = low;
        } else if (list[i] == '-' && i + 1 < list.size() && IsDigit(list[i + 1])) {
            ++i;
            high = ReadNumber(list, i);
        }
    }
    if (i < list.size()) ++i;
    pos = static_cast<int>(i) + 1;
}

bool InRangeList(std::string_view list, int number) {
    int pos = 1;
    for (;;) {
        int low = -1;
        int high = -1;
        NextRange(list, pos, low, high);
        if (high < 0) return false;
        if (low <= number && number <= high) return true;
    }
}

std::string ParseRangeList(std::string_view text, bool& error) {
    error = text.size() < 2 || text.front() != '(' || text.back() != ')';
    std::string rest(error ? text : text.substr(1, text.size() - 2));
    Ranges items;
    while (!rest.empty()) {
        const std::size_t before = rest.size();
        ReadItems(CutWord(rest), items);
        if (rest.size() == before) break;  // a cutter that consumes nothing must not hang us
    }
    return Format(Normalise(std::move(items)));
}

std::string RangeListUnion(std::string_view a, std::string_view b) {
    Ranges items;
    ReadItems(a, items);
    ReadItems(b, items);
    return Format(Normalise(std::move(items)));
}

std::string RangeListDifference(std::string_view a, std::string_view b) {
    Ranges ra;
    Ranges rb;
    ReadItems(a, ra);
    ReadItems(b, rb);
    ra = Normalise(std::move(ra));
    rb = Normalise(std::move(rb));

    Ranges out;
    std::size_t j = 0;
    for (Range rest : ra) {
        // Ranges of b that end below this one cannot touch the later ones either.
        while (j < rb.size() && rb[j].high < rest.low) ++j;
        for (std::size_t k = j; k < rb.size() && rb[k].low <= rest.high; ++k) {
            if (rb[k].low > rest.low) out.push_back({rest.low, rb[k].low - 1});
            rest.low = rb[k].high + 1;
        }
        if (rest.low <= rest.high) out.push_back(rest);
    }
    return Format(out);
}

void FormatRangeItem(std::string& list, int low, int high) {
    if (!list.empty()) list += ',';
    list += std::to_string(low);
    if (low != high) {
        list += '-';
        list += std::to_string(high);
    }
}

}  // namespace qv
