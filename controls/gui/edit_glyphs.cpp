/*
 * Draws the edit family's button glyphs as pixmaps. A fixed table maps each glyph style to a
 * pixmap size and a drawing function, and FindGlyph looks a style up in it. Paint makes a
 * transparent pixmap of that size with a cosmetic one-pixel pen in the given colour, no brush and
 * no antialiasing, then runs the function. Styles missing from the table give an empty size and a
 * null pixmap. The two drop glyphs use the same Paint with a filled triangle and a bar.
 */
#include "controls/gui/edit_glyphs.h"

#include <QPainter>
#include <QPolygon>

namespace qv {

namespace {

using TDraw = void (*)(QPainter&);

void Check(QPainter& p) {
    // A tick from the lower left up to the right.
    p.drawPolyline(QPolygon({QPoint(2, 6), QPoint(5, 9), QPoint(10, 3)}));
    // The same tick one row lower makes the stroke two pixels thick.
    p.drawPolyline(QPolygon({QPoint(2, 7), QPoint(5, 10), QPoint(10, 4)}));
}

void Date(QPainter& p) {
    // A calendar sheet with rings and a grid of days.
    p.drawRect(0, 2, 13, 11);
    // The line under the sheet's header band.
    p.drawLine(1, 5, 12, 5);
    // Two rings run from the top edge into the header, at x = 3 and x = 10.
    p.drawLine(3, 0, 3, 3);
    p.drawLine(10, 0, 10, 3);
    // Rows 7, 9 and 11 by columns 2, 5, 8 and 11: twelve day dots.
    for (int y = 7; y <= 11; y += 2)
        for (int x = 2; x <= 11; x += 3) p.drawPoint(x, y);
}

void Directory(QPainter& p) {
    // A closed folder with its tab.
    p.drawPolyline(QPolygon({QPoint(0, 11), QPoint(0, 1), QPoint(5, 1), QPoint(6, 3), QPoint(13, 3),
                             QPoint(13, 11), QPoint(0, 11)}));
    p.drawLine(1, 4, 12, 4);
}

void Ellipsis(QPainter& p) {
    // With a cosmetic pen and no brush, a 1 x 1 rectangle outlines 2 x 2 pixels, so each dot is a
    // square: x 2..3, y 9..10 for the first.
    for (int x : {2, 6, 10}) p.drawRect(x, 9, 1, 1);
}

void File(QPainter& p) {
    // A page with a folded corner.
    p.drawPolyline(QPolygon({QPoint(2, 0), QPoint(8, 0), QPoint(11, 3), QPoint(11, 12), QPoint(2, 12),
                             QPoint(2, 0)}));
    p.drawPolyline(QPolygon({QPoint(8, 0), QPoint(8, 3), QPoint(11, 3)}));
}

void Help(QPainter& p) {
    // A question mark.
    p.drawPolyline(QPolygon({QPoint(3, 3), QPoint(4, 1), QPoint(8, 1), QPoint(9, 3), QPoint(9, 4),
                             QPoint(6, 6), QPoint(6, 8)}));
    // A zero-width rectangle gives a short vertical stroke as the dot below the curve.
    p.drawRect(6, 10, 0, 1);
}

void Home(QPainter& p) {
    // A house: roof, walls and door.
    p.drawPolyline(QPolygon({QPoint(0, 6), QPoint(6, 0), QPoint(12, 6)}));
    p.drawPolyline(QPolygon({QPoint(2, 5), QPoint(2, 12), QPoint(10, 12), QPoint(10, 5)}));
    // The door stands on the floor line at y = 12.
    p.drawRect(5, 8, 2, 4);
}

void Mail(QPainter& p) {
    // An envelope.
    p.drawRect(0, 2, 12, 8);
    p.drawPolyline(QPolygon({QPoint(0, 2), QPoint(6, 7), QPoint(12, 2)}));
}

void Open(QPainter& p) {
    // An open folder: the back and the front leaf tilted towards the viewer.
    p.drawPolyline(QPolygon({QPoint(0, 11), QPoint(0, 1), QPoint(4, 1), QPoint(5, 3), QPoint(10, 3),
                             QPoint(10, 5)}));
    p.drawPolyline(QPolygon({QPoint(0, 11), QPoint(3, 5), QPoint(12, 5), QPoint(9, 11), QPoint(0, 11)}));
}

void Save(QPainter& p) {
    // A diskette: body, shutter and label.
    p.drawPolyline(QPolygon({QPoint(0, 0), QPoint(11, 0), QPoint(12, 1), QPoint(12, 12), QPoint(0, 12),
                             QPoint(0, 0)}));
    p.drawRect(3, 0, 6, 4);
    p.drawRect(2, 7, 8, 5);
}

void Search(QPainter& p) {
    // A magnifying glass.
    p.drawEllipse(0, 0, 8, 8);
    p.drawLine(7, 7, 12, 12);
    // A second line beside the first thickens the handle.
    p.drawLine(8, 7, 12, 11);
}

void Time(QPainter& p) {
    // A clock face at ten past three.
    p.drawEllipse(0, 0, 12, 12);
    // One hand runs from the centre (6, 6) up to (6, 2), the other right to (9, 6).
    p.drawLine(6, 6, 6, 2);
    p.drawLine(6, 6, 9, 6);
}

struct TGlyph {
    TGlyphStyle Style;
    QSize Size;
    TDraw Draw;
};

// Sizes allow for outlines reaching one pixel past their rectangles: Date's sheet at drawRect(0,
// 2, 13, 11) reaches x = 13 and y = 13, so it needs 14 x 14.
constexpr TGlyph kGlyphs[] = {
    {TGlyphStyle::gsCheck, QSize(13, 13), Check},         {TGlyphStyle::gsDate, QSize(14, 14), Date},
    {TGlyphStyle::gsDirectory, QSize(14, 12), Directory}, {TGlyphStyle::gsEllipsis, QSize(13, 13), Ellipsis},
    {TGlyphStyle::gsFile, QSize(13, 13), File},           {TGlyphStyle::gsHelp, QSize(13, 13), Help},
    {TGlyphStyle::gsHome, QSize(13, 13), Home},           {TGlyphStyle::gsMail, QSize(13, 13), Mail},
    {TGlyphStyle::gsOpen, QSize(13, 13), Open},           {TGlyphStyle::gsSave, QSize(13, 13), Save},
    {TGlyphStyle::gsSearch, QSize(13, 13), Search},       {TGlyphStyle::gsTime, QSize(13, 13), Time},
};

// A linear search that returns the first entry for the style, or nullptr when the table has none.
const TGlyph* FindGlyph(TGlyphStyle Style) {
    for (const TGlyph& g : kGlyphs)
        if (g.Style == Style) return &g;
    return nullptr;
}

template <class Draw>
QPixmap Paint(QSize Size, const QColor& Color, Draw&& draw) {
    QPixmap pixmap(Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 is Qt's cosmetic pen: one pixel wide whatever the transform.
    p.setPen(QPen(Color, 0));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return pixmap;
}

// A filled triangle in the pen's colour.
void Triangle(QPainter& p, const QPolygon& Corners) {
    // The brush takes the pen's colour only for the triangle and is reset afterwards, so later
    // shapes stay outlines.
    p.setBrush(p.pen().color());
    p.drawPolygon(Corners);
    p.setBrush(Qt::NoBrush);
}

}  // namespace

QSize EditGlyphSize(TGlyphStyle Style) {
    const TGlyph* g = FindGlyph(Style);
    return g ? g->Size : QSize();
}

QPixmap EditGlyph(TGlyphStyle Style, const QColor& Color) {
    const TGlyph* g = FindGlyph(Style);
    if (!g) return QPixmap();
    return Paint(g->Size, Color, g->Draw);
}

QPixmap DropDownGlyph(const QColor& Color) {
    // The triangle fills rows 0..4, and the bar runs along the bottom row 7 across x 0..8.
    return Paint(QSize(9, 8), Color, [](QPainter& p) {
        Triangle(p, QPolygon({QPoint(0, 0), QPoint(8, 0), QPoint(4, 4)}));
        p.drawLine(0, 7, 8, 7);
    });
}

QPixmap DropLeftGlyph(const QColor& Color) {
    // The triangle points right into column 4, and the bar stands at column 7 across rows 0..8.
    return Paint(QSize(9, 9), Color, [](QPainter& p) {
        Triangle(p, QPolygon({QPoint(0, 0), QPoint(4, 4), QPoint(0, 8)}));
        p.drawLine(7, 0, 7, 8);
    });
}

}  // namespace qv
