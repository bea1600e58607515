#pragma once

#include <cstring>
#include <string>

namespace qv {

// The system's text for an errno value.
inline std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace qv
