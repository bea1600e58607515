#include "modem/pin_mask.h"

#include <array>

#include "core/ascii.h"

namespace qv {

namespace {

// The commands whose parameters are codes, upper case.
constexpr std::array<std::string_view, 2> kCodeCommands = {"+CPIN=", "+CPIN2="};

constexpr std::size_t LongestCodeCommand() {
    std::size_t n = 0;
    for (const auto c : kCodeCommands) n = c.size() > n ? c.size() : n;
    return n;
}

bool EndsWithCodeCommand(std::string_view tail) {
    for (const auto c : kCodeCommands)
        if (tail.size() >= c.size() && tail.substr(tail.size() - c.size()) == c) return true;
    return false;
}

}  // namespace

std::string TPinMask::Apply(std::string_view Piece) {
    std::string shown(Piece);
    for (char& c : shown) {
        if (inCode_) {
            if (c == ';' || c == '\r') {
                inCode_ = false;
            } else {
                if (c != '"' && c != ',') c = '*';
                continue;
            }
        }
        tail_.push_back(AsciiUpper(c));
        if (tail_.size() > LongestCodeCommand()) tail_.erase(0, 1);
        if (EndsWithCodeCommand(tail_)) {
            inCode_ = true;
            tail_.clear();
        }
    }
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
