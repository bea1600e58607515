#include "modem/pin_mask.h"

#include <array>

#include "core/ascii.h"

namespace qv {

namespace {

// The commands whose parameters hold secrets, upper case, without their "=",
// and which of their parameters do.
struct TSecretCommand {
    std::string_view name;
    std::uint32_t parameters;
};
constexpr std::array<TSecretCommand, 4> kSecretCommands = {{
    {"+CPIN", 0xFFFFFFFFu},
    {"+CPIN2", 0xFFFFFFFFu},
    {"+CLCK", 1u << 2},
    {"+CPWD", 1u << 1 | 1u << 2},
}};
constexpr std::size_t kLongestSecretCommand = 6;

// Which parameters of the command right before the '=' at At of Piece hold
// secrets (0: none, or no such command), with Tail (upper case) the stream
// before Piece.
std::uint32_t SecretsBefore(std::string_view tail, std::string_view piece, std::size_t at) {
    char before[kLongestSecretCommand];
    std::size_t n = 0;
    for (std::size_t i = at; i > 0 && n < kLongestSecretCommand; --i)
        before[kLongestSecretCommand - ++n] = AsciiUpper(piece[i - 1]);
    for (std::size_t i = tail.size(); i > 0 && n < kLongestSecretCommand; --i)
        before[kLongestSecretCommand - ++n] = tail[i - 1];
    const std::string_view text(before + kLongestSecretCommand - n, n);
    for (const auto& c : kSecretCommands)
        if (text.size() >= c.name.size() && text.substr(text.size() - c.name.size()) == c.name) return c.parameters;
    return 0;
}

}  // namespace

std::string TPinMask::Apply(std::string_view Piece) {
    std::string shown(Piece);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        char& c = shown[i];
        if (inParameters_) {
            if (c == '\r' || (c == ';' && !quoted_)) {
                inParameters_ = false;
            } else if (c == '"') {
                quoted_ = !quoted_;
            } else if (c == ',' && !quoted_) {
                ++parameter_;
            } else if (parameter_ < 32 && (masked_ >> parameter_) & 1u) {
                c = '*';
            }
        } else if (c == '=') {
            masked_ = SecretsBefore(tail_, Piece, i);
            inParameters_ = masked_ != 0;
            parameter_ = 0;
            quoted_ = false;
        }
    }
    // What the next piece may need of this one.
    const std::size_t keep = Piece.size() >= kLongestSecretCommand ? 0 : kLongestSecretCommand - Piece.size();
    if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
    for (const char c : Piece.substr(Piece.size() > kLongestSecretCommand ? Piece.size() - kLongestSecretCommand : 0))
        tail_.push_back(AsciiUpper(c));
    return shown;
}

void TPinMask::Reset() {
    tail_.clear();
    inParameters_ = false;
    masked_ = 0;
    parameter_ = 0;
    quoted_ = false;
}

std::string MaskPinCodes(std::string_view Text) {
    TPinMask mask;
    return mask.Apply(Text);
}

}  // namespace qv
