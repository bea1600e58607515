/*
 * Shows one image of an image list as a picture built in steps: fill with the list's background
 * colour (the button face while disabled), let the list draw the image, stretch it to the widget's
 * size if asked, grey it while disabled, then make every pixel of the fill colour transparent. The
 * setters store a value and call Refresh, which drops the picture, builds it again only when Kept
 * allows, and schedules a repaint. paintEvent draws the kept picture, or builds one just for that
 * paint and drops it afterwards. A left press followed by a left release inside the widget becomes
 * OnClick.
 */
#include "controls/gui/orv_image.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

#include "controls/gui/image_list.h"
#include "controls/image_ops.h"
#include "controls/themes.h"

namespace qv {

namespace {

// Qt draws on no desktop of 8 bits per pixel.
constexpr bool kEightBitDesktop = false;

// Views the image's memory as 32-bit pixels, with the row stride in pixels rather than bytes; for
// example, a 16-pixel-wide RGB32 image with 64 bytes per line gives a stride of 16. The buffer
// points into Image's own data, so it is only usable while Image lives and keeps that data.
TPixelBuffer Pixels(QImage& Image) {
    return {reinterpret_cast<std::uint32_t*>(Image.bits()), Image.width(), Image.height(),
            Image.bytesPerLine() / 4};
}

}  // namespace

VOrvImage::VOrvImage(QWidget* Parent) : QWidget(Parent) { resize(16, 16); }

VOrvImage::~VOrvImage() = default;

TImageList* VOrvImage::ImageList() const { return list_; }

// Disconnecting the old list removes all of its connections to this widget, so its changes stop
// refreshing the picture. Connecting destroyed makes a list that goes away trigger a rebuild,
// which then finds no list and leaves the picture empty.
void VOrvImage::SetImageList(TImageList* Value) {
    if (list_ == Value) return;
    if (list_) list_->disconnect(this);
    list_ = Value;
    if (Value) {
        connect(Value, &TImageList::Changed, this, &VOrvImage::Refresh);
        connect(Value, &QObject::destroyed, this, &VOrvImage::Refresh);
    }
    Refresh();
}

// These setters return early on an unchanged value, so setting the same value again costs no
// rebuild.
void VOrvImage::SetImageIndex(int Value) {
    if (Value == index_) return;
    index_ = Value;
    Refresh();
}

void VOrvImage::SetSaveMemory(VOrvImage_SaveMemory Value) {
    if (Value == saveMemory_) return;
    saveMemory_ = Value;
    Refresh();
}

void VOrvImage::SetGrayDarkerThan(TColor Value) {
    if (Value == grayDarkerThan_) return;
    grayDarkerThan_ = Value;
    Refresh();
}

void VOrvImage::SetStretch(bool Value) {
    if (Value == stretch_) return;
    stretch_ = Value;
    Refresh();
}

// Transparency only decides whether paintEvent fills the background, so the built picture stays
// valid and a repaint is enough.
void VOrvImage::SetTransparent(bool Value) {
    if (Value == transparent_) return;
    transparent_ = Value;
    update();
}

// Discarding first matters: it clears valid_, so ApplyKeepPolicy rebuilds a kept picture from the
// new settings instead of keeping the stale one.
void VOrvImage::Refresh() {
    Discard();
    ApplyKeepPolicy();
    update();
}

// A widget counts as hidden only after an explicit hide, so a picture can be built before the
// widget is first shown.
bool VOrvImage::Visible() const {
    return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
}

// The picture is worth keeping only when it differs from the list's own image: while disabled
// (greyed), or when stretched to another size. For example, with an enabled widget of 32x32, a
// 16x16 list, stretch on and vsiChanged, the picture is kept. vsiChanged8 also needs an 8-bit
// desktop, which kEightBitDesktop rules out, so that mode never keeps the picture.
bool VOrvImage::Kept() const {
    if (!list_) return false;
    const bool changed = !isEnabled() || (stretch_ && (list_->Width() != width() || list_->Height() != height()));
    switch (saveMemory_) {
        case VOrvImage_SaveMemory::vsiNever: return true;
        case VOrvImage_SaveMemory::vsiChanged: return changed;
        case VOrvImage_SaveMemory::vsiChanged8: return changed && kEightBitDesktop;
        case VOrvImage_SaveMemory::vsiAlways: return false;
    }
    return false;
}

// A picture that is kept but not yet built is built now; a picture that is not kept is dropped.
void VOrvImage::ApplyKeepPolicy() {
    if (!Kept()) Discard();
    else if (!valid_) Build();
}

void VOrvImage::Discard() {
    picture_ = QImage();
    valid_ = false;
}

// Without a visible widget, a list, or an index inside 0..Count-1, nothing is built and valid_
// stays false.
void VOrvImage::Build() {
    if (!Visible() || !list_ || index_ < 0 || index_ >= list_->Count()) {
        Discard();
        return;
    }
    const int lw = list_->Width(), lh = list_->Height();
    // The list's background without its top byte (clNone gives white).
    const TColor listBack = ColorToRGB(list_->BkColor()) & 0xFFFFFF;
    // While disabled, the fill is the button face, so the face colour becomes the transparent key
    // further down.
    const TColor fill = isEnabled() ? listBack : ColorToRGB(clBtnFace);
    QImage picture(lw, lh, QImage::Format_RGB32);
    picture.fill(PixelOf(fill));
    {
        // The painter lives in its own scope so that it ends before the image is stretched, greyed
        // and rewritten.
        QPainter painter(&picture);
        list_->Draw(painter, 0, 0, index_);
    }
    // Stretching is skipped for an empty widget, which would otherwise ask for a zero-sized image.
    if (stretch_ && (lw != width() || lh != height()) && width() > 0 && height() > 0) {
        QImage stretched(width(), height(), QImage::Format_RGB32);
        StretchPixels(Pixels(picture), Pixels(stretched));
        picture = std::move(stretched);
    }
    // Greying runs after stretching, so it works on the final pixels.
    if (!isEnabled()) {
        TGrayColors colors;
        colors.Background = listBack;
        colors.Threshold = ColorToRGB(grayDarkerThan_);
        colors.Shadow = ColorToRGB(clBtnShadow);
        colors.Face = ColorToRGB(clBtnFace);
        colors.Highlight = ColorToRGB(clBtnHighlight);
        GrayPixels(Pixels(picture), colors);
    }
    // The fill colour becomes transparent.
    picture.reinterpretAsFormat(QImage::Format_ARGB32);
    // RGB32 pixels carry 0xFF in their top byte, so only the low 24 bits are compared. For
    // example, a white fill gives key 0xFFFFFF, and a pixel 0xFFFFFFFF becomes 0 (fully
    // transparent); every other pixel gets alpha 0xFF.
    const TPixelBuffer px = Pixels(picture);
    const std::uint32_t key = PixelOf(fill) & 0xFFFFFF;
    for (int y = 0; y < px.Height; ++y)
        for (int x = 0; x < px.Width; ++x) {
            std::uint32_t& p = px.At(x, y);
            p = (p & 0xFFFFFF) == key ? 0 : p | 0xFF000000u;
        }
    picture_ = std::move(picture);
    valid_ = true;
}

void VOrvImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The window colour is painted first unless the control is transparent and themes are on.
    if (!(transparent_ && ThemesEnabled())) painter.fillRect(rect(), palette().window());
    // With vsiChanged8 the policy is applied again at every paint, which drops any picture that
    // Refresh kept.
    if (saveMemory_ == VOrvImage_SaveMemory::vsiChanged8) ApplyKeepPolicy();
    // wasValid tells a picture built only for this paint from a kept one. The
    // built-only-for-this-paint picture is dropped after drawing, so it holds memory only during
    // the paint.
    const bool wasValid = valid_;
    if (!valid_) Build();
    if (valid_) painter.drawImage(0, 0, picture_);
    if (!wasValid) Discard();
}

void VOrvImage::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    // Enabling or disabling changes the fill colour and the greying, so the picture is rebuilt.
    if (Event->type() == QEvent::EnabledChange) Refresh();
}

void VOrvImage::mousePressEvent(QMouseEvent* Event) {
    // Only the left button arms a click, but OnMouseDown reports every button.
    if (Event->button() == Qt::LeftButton) pressed_ = true;
    if (OnMouseDown) {
        const QPoint p = Event->position().toPoint();
        OnMouseDown(this, Event->button(), Event->modifiers(), p.x(), p.y());
    }
}

void VOrvImage::mouseReleaseEvent(QMouseEvent* Event) {
    // A click needs an armed left press and a left release inside the widget. A release outside
    // disarms the button without clicking.
    const bool click = pressed_ && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton) pressed_ = false;
    if (click && OnClick) OnClick(this);
}

void VOrvImage::mouseDoubleClickEvent(QMouseEvent* Event) {
    if (Event->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
}

}  // namespace qv
