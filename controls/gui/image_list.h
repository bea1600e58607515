// A list of images of one size, as the controls that show pictures hold one:
// the check control's bitmap style, the picture control. A QObject, so that
// a form can name it and its users can hold it by QPointer: a control that
// outlives its list simply has none.
#pragma once

#include <QImage>
#include <QObject>

#include <vector>

#include "core/color.h"

class QPainter;

namespace qv {

class TImageList : public QObject {
    Q_OBJECT

public:
    explicit TImageList(QObject* Parent = nullptr);
    TImageList(int Width, int Height, QObject* Parent = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new size empties the list.
    void SetSize(int Width, int Height);

    int Count() const { return static_cast<int>(images_.size()); }
    // Adds Image as 32-bit with alpha, scaled to the list's size when it
    // differs; answers its index.
    int Add(const QImage& Image);
    void Clear();
    QImage Image(int Index) const;

    // Drawn behind each image; clNone (the default) keeps the images'
    // transparency.
    TColor BkColor() const { return bkColor_; }
    void SetBkColor(TColor Color);

    // Draws image Index with its top-left at (X, Y); nothing for an index
    // out of range.
    void Draw(QPainter& Painter, int X, int Y, int Index) const;

signals:
    // Images, size or background changed.
    void Changed();

private:
    QImage Fit(const QImage& image) const;

    int width_ = 16, height_ = 16;
    TColor bkColor_ = clNone;
    std::vector<QImage> images_;
};

}  // namespace qv
