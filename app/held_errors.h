// Errors told while a failure is still being put together (a file that does
// not load, a transfer that ends): they wait, so that the failure is told in
// one box with its reasons rather than in a box for each. Warnings and
// developer errors pass at once.
#pragma once

#include <string>
#include <vector>

#include "core/message_sink.h"

namespace qv {

class THeldErrors final : public IMessageSink {
public:
    explicit THeldErrors(IMessageSink& sink) : sink_(sink) {}
    THeldErrors(const THeldErrors&) = delete;
    THeldErrors& operator=(const THeldErrors&) = delete;

    // Held while a scope holds them, else shown.
    void ShowError(const std::string& text) override;
    void ShowWarning(const std::string& text) override { sink_.ShowWarning(text); }
    void ShowDeveloperError(const std::string& text) override { sink_.ShowDeveloperError(text); }

    // Errors wait while a scope lives (scopes nest); what nobody took is
    // shown once the last one ends.
    class TScope {
    public:
        explicit TScope(THeldErrors& owner) : owner_(owner) { ++owner_.depth_; }
        ~TScope() { owner_.Release(); }
        TScope(const TScope&) = delete;
        TScope& operator=(const TScope&) = delete;

    private:
        THeldErrors& owner_;
    };

    // The errors held so far, each once, in the order told; they are no
    // longer held.
    std::vector<std::string> Take();

private:
    void Release();

    IMessageSink& sink_;
    int depth_ = 0;
    std::vector<std::string> held_;
};

// Texts one under the other.
std::string JoinHeldTexts(const std::vector<std::string>& texts);

}  // namespace qv
