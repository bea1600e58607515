// Developer diagnostics: the assertion that has no visible effect, and the
// text of a system error code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// A condition that should not happen. Throws an exception carrying `text` and
// catches it again at once: nothing is shown, logged or returned, but a
// debugger set to stop on thrown exceptions stops here. Every call is counted.
void DebugAlert(std::string_view text);

// How many times DebugAlert has been called in this process, from any thread.
// The tests check that it stays unchanged unless a test expects an alert.
std::uint64_t DebugAlertCount();

// Does nothing; callers hand it a value they want to see in a debugger just
// before an error is raised.
void TouchValue(const void* value);

// The system's text for an error number (errno), without line breaks. A code
// without system text gives "Error " and the code as 8 hexadecimal digits.
std::string SystemErrorText(std::uint32_t code);

}  // namespace qv
