#include "modem/pin_mask.h"

#include <array>

#include "core/ascii.h"

namespace qv {

namespace {

// The commands whose parameters are codes, upper case, without their "=".
constexpr std::array<std::string_view, 2> kCodeCommands = {"+CPIN", "+CPIN2"};
constexpr std::size_t kLongestCodeCommand = 6;

// Whether a code command stands right before the '=' at At of Piece, with
// Tail (upper case) the stream before Piece.
bool CodeCommandBefore(std::string_view tail, std::string_view piece, std::size_t at) {
    char before[kLongestCodeCommand];
    std::size_t n = 0;
    for (std::size_t i = at; i > 0 && n < kLongestCodeCommand; --i)
        before[kLongestCodeCommand - ++n] = AsciiUpper(piece[i - 1]);
    for (std::size_t i = tail.size(); i > 0 && n < kLongestCodeCommand; --i)
        before[kLongestCodeCommand - ++n] = tail[i - 1];
    const std::string_view text(before + kLongestCodeCommand - n, n);
    for (const auto c : kCodeCommands)
        if (text.size() >= c.size() && text.substr(text.size() - c.size()) == c) return true;
    return false;
}

}  // namespace

std::string TPinMask::Apply(std::string_view Piece) {
    std::string shown(Piece);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        char& c = shown[i];
        if (inCode_) {
            if (c == ';' || c == '\r')
                inCode_ = false;
            else if (c != '"' && c != ',')
                c = '*';
        } else if (c == '=' && CodeCommandBefore(tail_, Piece, i)) {
            inCode_ = true;
        }
    }
    // What the next piece may need of this one.
    const std::size_t keep = Piece.size() >= kLongestCodeCommand ? 0 : kLongestCodeCommand - Piece.size();
    if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
    for (const char c : Piece.substr(Piece.size() > kLongestCodeCommand ? Piece.size() - kLongestCodeCommand : 0))
        tail_.push_back(AsciiUpper(c));
    return shown;
}

void TPinMask::Reset() {
    tail_.clear();
    inCode_ = false;
}

std::string MaskPinCodes(std::string_view Text) {
    TPinMask mask;
    return mask.Apply(Text);
}

}  // namespace qv
