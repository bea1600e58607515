// Codes and passwords never reach the terminal or a trace: in every copy of
// the modem traffic that is shown, the parameters of a command that carries
// them are shown with every character but the quotes around them replaced by
// '*', up to the next ';' outside quotes or CR: all parameters of "+CPIN="
// and "+CPIN2=" (codes), the third of "+CLCK=" (the facility's password),
// the second and third of "+CPWD=" (the old and the new password), in
// either case. The line itself and the engine's bookkeeping keep the real
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// A stream of shown pieces (one direction of the traffic): a command cut
// between two pieces is masked as a whole.
class TPinMask {
public:
    // Piece as it may be shown.
    std::string Apply(std::string_view Piece);
    void Reset();

private:
    // The upper-cased end of the stream before the next piece.
    std::string tail_;
    bool inParameters_ = false;
    // Of the command being read: the parameters to mask (bit n: the n-th
    // from 0), the parameter the stream stands in, inside quotes.
    std::uint32_t masked_ = 0;
    int parameter_ = 0;
    bool quoted_ = false;
};

// A whole text (a trace text) as it may be shown.
std::string MaskPinCodes(std::string_view Text);

}  // namespace qv
