// A 01-DA-02 that holds its shipped sample, read as a user reads it, and the
// settings report of what was read in each language.
#include <gtest/gtest.h>

#include "tests/core/gui/qt_app.h"
#include "tests/program/report_checks.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

TEST(Program, ReadingA01DA02ThatHoldsItsSampleAndItsReportInEachLanguage) {
    test::ExpectReadAndReportsOf({0x01DA02, "01-DA-02.xml", "Sample QV2"});
}

}  // namespace
}  // namespace qv
