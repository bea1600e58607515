// The one exception class of the project. A failing operation inside a
// component throws it; its caller turns the message into a user-facing text.
#pragma once

#include <stdexcept>
#include <string>

namespace qv {

class EQvError : public std::runtime_error {
public:
    explicit EQvError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qv
