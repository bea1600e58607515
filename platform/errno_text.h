#pragma once

#include <cstring>
#include <string>

namespace qv {

// The system's text for an errno value.
inline std::string ErrnoText(int error) { return std::strerror(error); }

// The errno value's symbolic name ("EMFILE"): the same in every language,
// where the system's text comes in the desktop's.
inline std::string ErrnoName(int error) {
    const char* name = ::strerrorname_np(error);
    return name ? name : "errno " + std::to_string(error);
}

}  // namespace qv
