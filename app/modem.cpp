/*
 * A number passes only when it is non-empty, does not start with w or W, and every character is a
 * digit or one of "+*#,pPwW".
 */
#include "app/modem.h"

namespace qv {

bool IsDialableNumber(std::string_view number) {
    if (number.empty() || number.front() == 'w' || number.front() == 'W') return false;
    for (const char c : number) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && std::string_view("+*#,pPwW").find(c) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace qv
