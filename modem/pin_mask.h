// Codes never reach the terminal or a trace: in every copy of the modem
// traffic that is shown, the parameters of a command that carries a code
// ("+CPIN=" and "+CPIN2=", in either case) are shown with every character
// but quotes and commas replaced by '*', up to the next ';' or CR. The line
// itself and the engine's bookkeeping keep the real bytes.
#pragma once

#include <cstddef>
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
    bool inCode_ = false;
};

// A whole text (a trace text) as it may be shown.
std::string MaskPinCodes(std::string_view Text);

}  // namespace qv
