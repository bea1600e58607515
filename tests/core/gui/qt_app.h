// One application object per window test program, on the offscreen platform
// with a screen described by a fixture file of tests/data/gui/, in the
// platform's look or in a fixed classic one for tests that compare pixels.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QPalette>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "core/color.h"
#include "tests/core/gui/event_loop.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qv::test {

enum class Look {
    Platform,
    // The Fusion style, DejaVu Sans 13 px, and one table for the palette and
    // the system colours, so that pixels can be compared exactly.
    Classic,
};

// The classic look: a system colour index (or -1) and a palette role (or
// NoRole) for each colour.
struct ClassicColor {
    int index;
    QPalette::ColorRole role;
    int r, g, b;
};
inline constexpr ClassicColor kClassicColors[] = {
    {15, QPalette::Button, 212, 208, 200},         // button face
    {-1, QPalette::Window, 212, 208, 200},
    {22, QPalette::Midlight, 212, 208, 200},       // 3D light
    {16, QPalette::Dark, 128, 128, 128},           // button shadow
    {-1, QPalette::Mid, 128, 128, 128},
    {17, QPalette::PlaceholderText, 128, 128, 128},  // grey text
    {21, QPalette::Shadow, 64, 64, 64},            // 3D dark shadow
    {13, QPalette::Highlight, 10, 36, 106},
    {20, QPalette::Light, 255, 255, 255},          // button highlight
    {5, QPalette::Base, 255, 255, 255},            // window
    {14, QPalette::HighlightedText, 255, 255, 255},
    {6, QPalette::NoRole, 0, 0, 0},                // window frame
    {8, QPalette::Text, 0, 0, 0},                  // window text
    {-1, QPalette::WindowText, 0, 0, 0},
    {18, QPalette::ButtonText, 0, 0, 0},
};

inline TColor ClassicSystemColor(int index) {
    for (const ClassicColor& c : kClassicColors)
        if (c.index == index) return RGBColor(c.r, c.g, c.b);
    return RGBColor(212, 208, 200);
}

inline void ApplyClassicLook() {
    QApplication::setStyle("Fusion");
    QPalette palette;
    for (const ClassicColor& c : kClassicColors)
        if (c.role != QPalette::NoRole) palette.setColor(c.role, QColor(c.r, c.g, c.b));
    QApplication::setPalette(palette);
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    QApplication::setFont(font);
    SetSystemColorResolver(&ClassicSystemColor);
}

class QtAppEnvironment : public ::testing::Environment {
public:
    explicit QtAppEnvironment(std::string screenFile, bool highDpiScaling = true, Look look = Look::Platform)
        : platform_("offscreen:configfile=" + std::string(QV_TEST_DATA_DIR) + "/gui/" + screenFile),
          highDpiScaling_(highDpiScaling),
          look_(look) {}

    void SetUp() override {
        if (!highDpiScaling_) qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        app_ = std::make_unique<QApplication>(argc_, argv_);
        if (look_ == Look::Classic) ApplyClassicLook();
    }
    void TearDown() override {
        if (look_ == Look::Classic) SetSystemColorResolver(nullptr);
        app_.reset();
    }

private:
    std::string name_ = "qvtest", option_ = "-platform", platform_;
    char* argv_[4] = {name_.data(), option_.data(), platform_.data(), nullptr};
    int argc_ = 3;
    bool highDpiScaling_;
    Look look_;
    std::unique_ptr<QApplication> app_;
};

}  // namespace qv::test

// Registers the environment for the test program: QV_QT_APP("screen.json").
#define QV_QT_APP(...)                                            \
    static ::testing::Environment* const qv_qt_app_environment = \
        ::testing::AddGlobalTestEnvironment(new ::qv::test::QtAppEnvironment(__VA_ARGS__))
