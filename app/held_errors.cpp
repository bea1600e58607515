/*
 * While any TScope lives, errors are kept once each in the order they were told. They reach the
 * wrapped sink when the last scope ends, unless Take removed them first.
 */
#include "app/held_errors.h"

#include <algorithm>

namespace qv {

void THeldErrors::ShowError(const std::string& text) {
    if (depth_ == 0) return sink_.ShowError(text);
    if (std::find(held_.begin(), held_.end(), text) == held_.end()) held_.push_back(text);
}

std::vector<std::string> THeldErrors::Take() {
    std::vector<std::string> taken;
    taken.swap(held_);
    return taken;
}

void THeldErrors::Release() {
    if (--depth_ > 0) return;
    // Shown one by one: showing one may tell another.
    while (!held_.empty()) {
        // The text is removed before it is shown. An error told while the sink shows it (depth_
        // now 0) goes straight to the sink and does not loop back here.
        const std::string text = held_.front();
        held_.erase(held_.begin());
        sink_.ShowError(text);
    }
}

std::string JoinHeldTexts(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        if (!joined.empty()) joined += '\n';
        joined += text;
    }
    return joined;
}

}  // namespace qv
