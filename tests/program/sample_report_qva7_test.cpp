// A QVA7 that holds its shipped sample, read as a user reads it, and the
// settings report of what was read in each language.
#include <gtest/gtest.h>

#include "tests/core/gui/qt_app.h"
#include "tests/program/report_checks.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

TEST(Program, ReadingAQva7ThatHoldsItsSampleAndItsReportInEachLanguage) {
    test::ExpectReadAndReportsOf({0xA2D380, "A2-D3-80.xml", "Sample QVA7"});
}

}  // namespace
}  // namespace qv
