// The picture control: one image of an image list, stretched to the
// control's size when asked, drawn with its background colour as the
// transparent one, and as a grey embossed copy while disabled. The built
// picture is kept between paints or built at each paint, as SaveMemory
// chooses; desktops here never have 8 bits per pixel, so the default
// vsiChanged8 builds it at each paint.
//
// The settings bindings reach the shown image through the property
// "imageIndex" (SetImageIndex).
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "core/color.h"

namespace qv {

class TImageList;

enum class VOrvImage_SaveMemory : std::uint8_t { vsiNever, vsiChanged, vsiChanged8, vsiAlways };

class VOrvImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int imageIndex READ ImageIndex WRITE SetImageIndex)

public:
    explicit VOrvImage(QWidget* Parent = nullptr);
    ~VOrvImage() override;

    // Not owned; a list destroyed before the control leaves it without one.
    TImageList* ImageList() const;
    void SetImageList(TImageList* Value);
    // -1, or an index past the list's images, shows nothing.
    int ImageIndex() const { return index_; }
    void SetImageIndex(int Value);
    VOrvImage_SaveMemory SaveMemory() const { return saveMemory_; }
    void SetSaveMemory(VOrvImage_SaveMemory Value);
    // Pixels with a channel above this one's turn into the face colour in
    // the grey copy.
    TColor GrayDarkerThan() const { return grayDarkerThan_; }
    void SetGrayDarkerThan(TColor Value);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool Value);
    // With themes the parent's background shows behind the picture; without,
    // the control fills its area with its background colour first.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);

    // Discards the picture, builds it again when it is kept, and repaints.
    void Refresh();
    // A built picture is ready (kept between paints).
    bool PictureValid() const { return valid_; }

    std::function<void(VOrvImage* Sender)> OnClick;
    std::function<void(VOrvImage* Sender)> OnDblClick;
    std::function<void(VOrvImage* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>
        OnMouseDown;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    bool Visible() const;
    bool Kept() const;
    void ApplyKeepPolicy();
    void Build();
    void Discard();

    QPointer<TImageList> list_;
    int index_ = -1;
    VOrvImage_SaveMemory saveMemory_ = VOrvImage_SaveMemory::vsiChanged8;
    TColor grayDarkerThan_ = 16760831;
    bool stretch_ = true;
    bool transparent_ = true;

    QImage picture_;
    bool valid_ = false;
    bool pressed_ = false;
};

}  // namespace qv
