// Messages the libraries without windows show and do not wait on: the
// application shows each in a box titled with its name; tests record them.
// Questions with buttons go through IMessageBox (core/message_box.h).
#pragma once

#include <string>

namespace qv {

class IMessageSink {
public:
    virtual ~IMessageSink() = default;

    // Texts in Windows-1250.
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowWarning(const std::string& text) = 0;
    // A plain box captioned "Error" for conditions that should not happen.
    virtual void ShowDeveloperError(const std::string& text) = 0;
};

}  // namespace qv
