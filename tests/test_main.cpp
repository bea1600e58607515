// The main of every test program: GoogleTest and GoogleMock as their own main
// sets them up, plus a check after each test that it raised no DebugAlert it
// did not declare with test::ExpectDebugAlerts.
#include <cstdint>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/diagnostics.h"
#include "tests/debug_alerts.h"

namespace {

class DebugAlertCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        raisedBefore_ = qv::DebugAlertCount();
        expectedBefore_ = qv::test::g_expectedDebugAlerts.load();
    }

    // Runs before the result printer's OnTestEnd (end events go to the
    // listeners last first), so the test is reported as failed.
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const std::uint64_t raised = qv::DebugAlertCount() - raisedBefore_;
        const std::uint64_t expected = qv::test::g_expectedDebugAlerts.load() - expectedBefore_;
        if (raised != expected)
            ADD_FAILURE_AT(test.file(), test.line())
                << raised - expected << " DebugAlert(s) raised that the test does not expect; a "
                << "debugger set to stop on thrown exceptions stops at each. Where an alert is "
                << "the point of the test, declare it with qv::test::ExpectDebugAlerts "
                << "(tests/debug_alerts.h).";
    }

private:
    std::uint64_t raisedBefore_ = 0;
    std::uint64_t expectedBefore_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DebugAlertCheck);
    return RUN_ALL_TESTS();
}
