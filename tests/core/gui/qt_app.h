// One application object per window test program, on the offscreen platform
// with a screen described by a fixture file of tests/data/gui/.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qv::test {

class QtAppEnvironment : public ::testing::Environment {
public:
    explicit QtAppEnvironment(std::string screenFile, bool highDpiScaling = true)
        : platform_("offscreen:configfile=" + std::string(QV_TEST_DATA_DIR) + "/gui/" + screenFile),
          highDpiScaling_(highDpiScaling) {}

    void SetUp() override {
        if (!highDpiScaling_) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    std::string name_ = "qvtest", option_ = "-platform", platform_;
    char* argv_[4] = {name_.data(), option_.data(), platform_.data(), nullptr};
    int argc_ = 3;
    bool highDpiScaling_;
    std::unique_ptr<QApplication> app_;
};

// Runs an event loop (as the program's own loop runs) until `done` holds or
// `ms` pass; answers `done`.
inline bool RunLoopUntil(const std::function<bool()>& done, int ms = 2000) {
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer elapsed;
    elapsed.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || elapsed.elapsed() > ms) loop.quit();
    });
    poll.start(2);
    if (!done()) loop.exec();
    return done();
}

// Runs the event loop for `ms` milliseconds.
inline void RunLoopFor(int ms) {
    RunLoopUntil([] { return false; }, ms);
}

}  // namespace qv::test

// Registers the environment for the test program: QV_QT_APP("screen.json").
#define QV_QT_APP(...)                                            \
    static ::testing::Environment* const qv_qt_app_environment = \
        ::testing::AddGlobalTestEnvironment(new ::qv::test::QtAppEnvironment(__VA_ARGS__))
