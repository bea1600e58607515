/*
 * Cuts user texts to a length and can fold them through the GSM alphabet. LimitUserText cuts
 * first, then folds with FoldGsmText, and reports whether the result differs from the input.
 */
#include "devices/qv6/user_texts.h"

#include "core/phone_chars.h"

namespace qv {

std::string FoldGsmText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '[' || c == ']') {
            out.push_back(c);
            continue;
        }
        const int gsm = AnsiToGsmChar(c);
        // A negative code from AnsiToGsmChar marks a character the alphabet lacks, and it becomes
        // "?".
        out.push_back(gsm < 0 ? '?' : UnicodeToCp1250(gsm));
    }
    return out;
}

void LimitUserText(std::string_view text, std::size_t maxLength, bool& changed, std::string& out, bool fold) {
    const std::string_view kept = text.substr(0, maxLength);
    changed = kept.size() < text.size();
    out = fold ? FoldGsmText(kept) : std::string(kept);
    // Comparing against the cut text catches a fold that changed a character even when nothing was
    // cut.
    changed = changed || out != kept;
}

}  // namespace qv
