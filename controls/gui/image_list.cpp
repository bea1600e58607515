/*
 * Keeps a vector of images, each fitted to the list's width and height when added, so Draw places
 * them without scaling. Changes to the images, the size or the background emit Changed; SetSize,
 * Clear and SetBkColor skip the signal when they would change nothing.
 */
#include "controls/gui/image_list.h"

#include <QPainter>

#include "core/gui/control_helpers.h"

namespace qv {

TImageList::TImageList(QObject* Parent) : QObject(Parent) {}

TImageList::TImageList(int Width, int Height, QObject* Parent)
    : QObject(Parent), width_(Width), height_(Height) {}

void TImageList::SetSize(int Width, int Height) {
    if (Width == width_ && Height == height_) return;
    width_ = Width;
    height_ = Height;
    // The stored images have the old size, so the list is emptied rather than rescaled.
    images_.clear();
    emit Changed();
}

QImage TImageList::Fit(const QImage& image) const {
    QImage fitted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Aspect ratio is not kept: a 32x16 image in a 16x16 list is squeezed to 16x16.
    if (fitted.width() != width_ || fitted.height() != height_)
        fitted = fitted.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return fitted;
}

int TImageList::Add(const QImage& Image) {
    images_.push_back(Fit(Image));
    emit Changed();
    return Count() - 1;
}

void TImageList::Clear() {
    if (images_.empty()) return;
    images_.clear();
    emit Changed();
}

QImage TImageList::Image(int Index) const { return Index >= 0 && Index < Count() ? images_[Index] : QImage(); }

void TImageList::SetBkColor(TColor Color) {
    if (Color == bkColor_) return;
    bkColor_ = Color;
    emit Changed();
}

void TImageList::Draw(QPainter& Painter, int X, int Y, int Index) const {
    if (Index < 0 || Index >= Count()) return;
    // The background fills the whole cell; the image is then drawn over it with its alpha.
    if (bkColor_ != clNone) Painter.fillRect(X, Y, width_, height_, ToQColor(bkColor_));
    Painter.drawImage(X, Y, images_[Index]);
}

}  // namespace qv
