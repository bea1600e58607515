#include "controls/gui/canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json", true, qv::test::Look::Classic);

namespace qv {
namespace {

// A small white image drawn on through a canvas, read back as rows of
// characters: '.' white, '#' black, 'o' grey. Each drawing is made twice,
// through a painter and straight into a larger image whose top-left pixel
// is (-3, -2) of the canvas, and both must come out alike.
struct Sheet {
    QImage image;
    explicit Sheet(int w = 8, int h = 7) : image(w, h, QImage::Format_RGB32) { image.fill(Qt::white); }

    template <class F>
    Sheet& Draw(F&& f) {
        {
            QPainter painter(&image);
            TCanvas canvas(painter);
            f(canvas);
        }
        QImage direct(image.width() + 3, image.height() + 2, QImage::Format_RGB32);
        direct.fill(Qt::white);
        {
            TCanvas canvas(direct, QPoint(-3, -2));
            f(canvas);
        }
        EXPECT_EQ(direct.copy(3, 2, image.width(), image.height()), image);
        return *this;
    }

    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int y = 0; y < image.height(); ++y) {
            std::string row;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y) & 0xFFFFFF;
                row += c == 0xFFFFFF ? '.' : c == 0 ? '#' : c == 0x808080 ? 'o' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
};

using Rows = std::vector<std::string>;
constexpr TColor kGrey = RGBColor(128, 128, 128);

TEST(Canvas, LineToLeavesOutTheEndPixel) {
    const Rows rows = Sheet().Draw([](TCanvas& c) {
        c.SetPen(clBlack);
        c.MoveTo(1, 1);
        c.LineTo(5, 1);  // right
        c.LineTo(5, 4);  // down from the corner the first line left out
        c.MoveTo(0, 6);
        c.LineTo(3, 3);  // diagonally up
        c.MoveTo(7, 6);
        c.LineTo(6, 6);  // one pixel to the left
    }).Rows();
    EXPECT_EQ(rows, (Rows{
                        "........",
                        ".#####..",
                        ".....#..",
                        ".....#..",
                        "..#.....",
                        ".#......",
                        "#......#",
                    }));
}

TEST(Canvas, RectangleCoversLeftToRightMinusOne) {
    const Rows rows = Sheet().Draw([](TCanvas& c) {
        c.SetPen(clBlack);
        c.SetBrush(kGrey);
        c.Rectangle(1, 1, 6, 5);
        c.SetPen(clNone);
        c.Rectangle(6, 5, 8, 7);  // the brush alone
    }).Rows();
    EXPECT_EQ(rows, (Rows{
                        "........",
                        ".#####..",
                        ".#ooo#..",
                        ".#ooo#..",
                        ".#####..",
                        "......oo",
                        "......oo",
                    }));
}

TEST(Canvas, PolygonInOneColourCoversItsInsideAndWholeOutline) {
    const Rows rows = Sheet().Draw([](TCanvas& c) {
        c.SetPen(clBlack);
        c.SetBrush(clBlack);
        c.Polygon({{1, 1}, {5, 1}, {1, 5}});
    }).Rows();
    EXPECT_EQ(rows, (Rows{
                        "........",
                        ".#####..",
                        ".####...",
                        ".###....",
                        ".##.....",
                        ".#......",
                        "........",
                    }));
    // The brush alone fills the pixels whose centres lie inside.
    const Rows filled = Sheet().Draw([](TCanvas& c) {
        c.SetPen(clNone);
        c.SetBrush(clBlack);
        c.Polygon({{1, 1}, {5, 1}, {5, 4}, {1, 4}});
    }).Rows();
    EXPECT_EQ(filled, (Rows{
                          "........",
                          ".####...",
                          ".####...",
                          ".####...",
                          "........",
                          "........",
                          "........",
                      }));
}

TEST(Canvas, EllipseIsInscribed) {
    const Rows rows = Sheet().Draw([](TCanvas& c) {
        c.SetPen(clBlack);
        c.SetBrush(kGrey);
        c.Ellipse(1, 1, 8, 6);
    }).Rows();
    // Inside the rectangle 1 .. 7 by 1 .. 5, touching each side, filled.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x)
            if (x < 1 || y < 1 || y > 5) {
                EXPECT_EQ(rows[y][x], '.') << x << "," << y;
            }
    EXPECT_EQ(rows[1].find('#') != std::string::npos && rows[5].find('#') != std::string::npos, true);
    EXPECT_EQ(rows[3][1], '#');
    EXPECT_EQ(rows[3][7], '#');
    EXPECT_EQ(rows[3][4], 'o');
    EXPECT_EQ(rows[1][1], '.');  // corners stay free
}

// A filled pie in a 9 x 9 square, centred at (4.5, 4.5).
Rows Pie(int x1, int y1, int x2, int y2) {
    return Sheet(9, 9).Draw([&](TCanvas& c) {
        c.SetPen(clNone);
        c.SetBrush(clBlack);
        c.Pie(0, 0, 9, 9, x1, y1, x2, y2);
    }).Rows();
}

TEST(Canvas, PieRunsCounterClockwiseBetweenItsRadials) {
    struct Case {
        int x1, y1, x2, y2;
        const char* quarters;  // upper right, upper left, lower left, lower right: '#' filled
    };
    const Case cases[] = {
        {9, 4, 4, 0, "#..."},  // from the radial to the right round to the one upwards
        {4, 0, 9, 4, ".###"},  // the other way round
        {8, 1, 6, 3, "####"},  // two points on one radial: the whole ellipse
    };
    for (const Case& c : cases) {
        const Rows rows = Pie(c.x1, c.y1, c.x2, c.y2);
        const std::pair<int, int> probes[] = {{6, 2}, {2, 2}, {2, 6}, {6, 6}};
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(rows[probes[q].second][probes[q].first], c.quarters[q]) << c.x1 << "," << c.y1 << " quarter " << q;
    }
}

TEST(Canvas, NoColourDrawsNothing) {
    const Rows rows = Sheet().Draw([](TCanvas& c) {
        c.SetPen(clNone);
        c.SetBrush(clNone);
        c.MoveTo(0, 0);
        c.LineTo(7, 0);
        c.Rectangle(1, 1, 7, 6);
        c.Polygon({{1, 1}, {6, 1}, {1, 6}});
        c.Ellipse(0, 0, 8, 7);
        c.SetPixel(3, 3, clNone);
        c.SetPen(clBlack);
        c.Rectangle(2, 2, 5, 5);  // a clear brush: the outline alone
    }).Rows();
    EXPECT_EQ(rows, (Rows{
                        "........",
                        "........",
                        "..###...",
                        "..#.#...",
                        "..###...",
                        "........",
                        "........",
                    }));
}

TEST(Canvas, TextIsPlacedByTheTopLeftOfItsCell) {
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const auto ink = [&](int angle) {
        Sheet sheet(60, 60);
        sheet.Draw([&](TCanvas& c) {
            c.SetFont(font, clBlack);
            c.TextOut(30, 30, "HH", angle);
        });
        QRect box;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if ((sheet.image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
        return box;
    };
    // The cell runs right and down from the point ...
    const QRect level = ink(0);
    EXPECT_GE(level.left(), 30);
    EXPECT_GE(level.top(), 30);
    EXPECT_LE(level.right(), 30 + metrics.horizontalAdvance("HH"));
    EXPECT_LE(level.bottom(), 30 + metrics.height());
    EXPECT_LE(level.top(), 30 + metrics.ascent() - metrics.capHeight() + 1);
    // ... and turned a quarter counter-clockwise, up and right.
    const QRect turned = ink(900);
    EXPECT_GE(turned.left(), 30);
    EXPECT_LE(turned.bottom(), 30);
    EXPECT_GE(turned.top(), 30 - metrics.horizontalAdvance("HH") - 1);
}

}  // namespace
}  // namespace qv
