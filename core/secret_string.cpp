#include "core/secret_string.h"

namespace qv {

void WipeSecret(TQvSecretString& secret) noexcept {
    // Within the capacity: the storage stays where it is, the short
    // string's own included.
    secret.resize(secret.capacity());
    ::explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace qv
