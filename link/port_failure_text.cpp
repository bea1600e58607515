/*
 * Turns a port's last failure into a message in the user's language. WordsOf maps each failure
 * kind a user can mend to a key of section "Texts" and its built-in words. PortFailureText looks
 * that key up and fills in the port's path and the errno value's name. For the other kinds it
 * falls back to the port's own text.
 */
#include "link/port_failure_text.h"

#include <string_view>

#include "core/format.h"
#include "platform/errno_text.h"

namespace qv {

namespace {

struct TFailureWords {
    const char* Key;
    std::u32string_view BuiltIn;
};

// The key of section "Texts" and the built-in words of a failure; none for
// the failures only the port can word.
const TFailureWords* WordsOf(TPortFailure kind) {
    // Function-local statics, so the returned pointer stays valid after the call.
    static const TFailureWords kNotAName{"PortNotAName",
                                         U"„%1“ není název portu: zadejte cestu k zařízení, např. /dev/ttyUSB0, nebo COMn."};
    static const TFailureWords kNoPermission{
        "PortNoPermission", U"K otevření %1 chybí oprávnění: přidejte uživatele do skupiny „dialout“ a znovu se přihlaste."};
    static const TFailureWords kBusy{
        "PortBusy", U"%1 používá jiný program (často správce modemů): ukončete ho, nebo mu port zakažte."};
    static const TFailureWords kNotThere{"PortNotThere", U"%1 neexistuje: je převodník připojen?"};
    static const TFailureWords kNotSerial{"PortNotSerial", U"%1 není sériový port."};
    static const TFailureWords kLost{"PortLost", U"Port %1 byl ztracen."};
    // %2 is the errno value's name: the system's own text would come in the
    // desktop's language, not the program's.
    static const TFailureWords kCannotOpen{"PortCannotOpen", U"%1 nelze otevřít (chyba systému %2)."};
    // None and Other yield null, which sends the caller to the port's own words.
    switch (kind) {
        case TPortFailure::NotAName: return &kNotAName;
        case TPortFailure::NoPermission: return &kNoPermission;
        case TPortFailure::Busy: return &kBusy;
        case TPortFailure::NotThere: return &kNotThere;
        case TPortFailure::NotSerial: return &kNotSerial;
        case TPortFailure::Lost: return &kLost;
        case TPortFailure::CannotOpen: return &kCannotOpen;
        case TPortFailure::None:
        case TPortFailure::Other: break;
    }
    return nullptr;
}

}  // namespace

std::string PortFailureText(const TVRQComm32& port, const TTextsLookup& texts) {
    // An empty error text means no failure, whatever LastErrorKind reports.
    if (port.LastError().empty()) return {};
    const TFailureWords* words = WordsOf(port.LastErrorKind());
    if (!words) return TextFromUtf8(port.LastError());
    // %1 takes the port's path; of these texts, only the cannot-open words use %2.
    return FormatMsg(texts(words->Key, BuiltInText(words->BuiltIn)),
                     {TextFromUtf8(port.LastErrorPort()), ErrnoName(port.LastErrorCode())});
}

std::string PortFailureText(const TVRQComm32& port, const ITextSource& texts) {
    // The lambda holds texts by reference, which is fine because the lookup is only used during
    // this call.
    return PortFailureText(port, [&texts](std::string_view key, std::string_view builtIn) {
        return texts.Text("Texts", std::string(key), std::string(builtIn));
    });
}

}  // namespace qv
