// Tests raise no DebugAlert (core/diagnostics.h) unless they say they expect
// one: the test main shared by every test program fails a test whose alerts
// are not all declared here.
#pragma once

#include <atomic>
#include <cstdint>

#include <gtest/gtest.h>

#include "core/diagnostics.h"

namespace qv::test {

// Alerts accounted for by ExpectDebugAlerts so far in this process.
inline std::atomic<std::uint64_t> g_expectedDebugAlerts{0};

// A count for ExpectDebugAlerts: any number of alerts, none included (for
// code fed arbitrary input, where alerts are allowed but not the point).
inline constexpr std::uint64_t kAnyDebugAlerts = UINT64_MAX;

// Declares that the code run while this object lives raises exactly `count`
// alerts, and checks it when the object goes: an alert that should come but
// does not fails the test as well. Alerts claimed by an inner declaration are
// not counted again by an outer one.
class ExpectDebugAlerts {
public:
    // The caller's place, by the builtins that both compilers of the build
    // have (clang 14 has no std::source_location with this standard library).
    explicit ExpectDebugAlerts(std::uint64_t count, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE())
        : count_(count), file_(file), line_(line), raisedBefore_(DebugAlertCount()),
          expectedBefore_(g_expectedDebugAlerts.load()) {}

    ~ExpectDebugAlerts() {
        const std::uint64_t raised = DebugAlertCount() - raisedBefore_;
        const std::uint64_t claimedInside = g_expectedDebugAlerts.load() - expectedBefore_;
        const std::uint64_t mine = raised - claimedInside;
        if (count_ != kAnyDebugAlerts && mine != count_)
            ADD_FAILURE_AT(file_, line_)
                << "expected " << count_ << " DebugAlert(s) here, " << mine << " raised";
        g_expectedDebugAlerts += mine;
    }

    ExpectDebugAlerts(const ExpectDebugAlerts&) = delete;
    ExpectDebugAlerts& operator=(const ExpectDebugAlerts&) = delete;

private:
    std::uint64_t count_;
    const char* file_;
    int line_;
    std::uint64_t raisedBefore_;
    std::uint64_t expectedBefore_;
};

}  // namespace qv::test
