/*
 * Checks the system error text lookup and DebugAlert, whose calls are counted process-wide.
 * test::ExpectDebugAlerts declares how many alerts a scope may raise and adds a nonfatal failure
 * at scope end when the count differs. A check outside the scope fails a test that raises alerts
 * it never declared.
 */
#include "core/diagnostics.h"

#include <cerrno>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "tests/debug_alerts.h"
#include "tests/test_util.h"

namespace qv {
namespace {

// Known errno values give the system's text. Unknown codes fall back to "Error" with eight
// upper-case hex digits, and a code may also map to a fixed text of its own.
TEST(SystemErrorText, SystemTextOrFallback) {
    const struct {
        std::uint32_t code;
        const char* expected;
    } cases[] = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {0xABCD, "Error 0000ABCD"},
        {0xFFFFFFFFu, "Error FFFFFFFF"},
        {632, "Parameter dwSize of the passed structure is not filled."},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.code), c.expected) << c.code;
}

TEST(DebugAlert, HasNoEffectOnTheCaller) {
    test::ExpectDebugAlerts alerts(1);
    EXPECT_NO_THROW(DebugAlert("should not happen"));
}

// DebugAlertCount is read before and after, so alerts from earlier tests don't matter. The
// thread's alert counts too, and all three calls are declared to the guard.
TEST(DebugAlert, EveryCallIsCountedFromAnyThread) {
    test::ExpectDebugAlerts alerts(3);
    const std::uint64_t before = DebugAlertCount();
    DebugAlert("one");
    std::thread([] { DebugAlert("two"); }).join();
    EXPECT_EQ(DebugAlertCount(), before + 2);
    DebugAlert("three");
}

// The inner guard with kAnyDebugAlerts accepts its two alerts. The outer guard then sees only its
// own one, so it passes.
TEST(ExpectDebugAlerts, FailsWhenTheCountDiffersAndCountsInnerScopesOnce) {
    EXPECT_NONFATAL_FAILURE(
        {
            test::ExpectDebugAlerts one(1);
            DebugAlert("a");
            DebugAlert("b");
        },
        "expected 1 DebugAlert(s) here, 2 raised");
    EXPECT_NONFATAL_FAILURE({ test::ExpectDebugAlerts one(1); }, "expected 1 DebugAlert(s) here, 0 raised");
    {
        test::ExpectDebugAlerts outer(1);
        DebugAlert("outer");
        test::ExpectDebugAlerts inner(test::kAnyDebugAlerts);
        DebugAlert("inner");
        DebugAlert("inner");
    }
}

// Run alone by the next test: raises an alert that it does not declare.
TEST(DebugAlertCheck, DISABLED_AnAlertTheTestDoesNotExpect) {
    DebugAlert("not expected");
}

// Reruns this test binary through /proc/<pid>/exe with only the disabled test selected and stderr
// merged into the output. It expects exit status 1, the undeclared-alert message and the FAILED
// line.
TEST(DebugAlertCheck, FailsATestThatRaisesAnAlertItDoesNotExpect) {
    int status = 0;
    const std::string out = test::RunTool(
        "/proc/" + std::to_string(::getpid()) +
            "/exe --gtest_also_run_disabled_tests"
            " --gtest_filter=DebugAlertCheck.DISABLED_AnAlertTheTestDoesNotExpect 2>&1",
        &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("1 DebugAlert(s) raised that the test does not expect"), std::string::npos) << out;
    EXPECT_NE(out.find("[  FAILED  ] DebugAlertCheck.DISABLED_AnAlertTheTestDoesNotExpect"), std::string::npos)
        << out;
}

}  // namespace
}  // namespace qv
