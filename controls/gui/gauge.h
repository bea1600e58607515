// The gauge of the transfers and the monitoring: a value between MinValue
// and MaxValue as a text box, a horizontal or vertical bar, a pie or a half
// dial's needle, with an optional centred text of the value mapped onto a
// shown range. Every paint composes a picture kept between paints (no
// allocation while the size stays) and draws it in one call:
// - the shapes are drawn into it in their colours (the image pass); a gauge
//   whose Color is clNone is transparent, white being the key (a second
//   draw with a black key keeps the white parts when a colour is white);
// - the text is drawn without antialiasing; each text pixel is FontColor
//   XOR the colour the mask pass gives the area beneath it: white where that
//   area is dark, black where it is light, the frames' own colours on the
//   frames. So a black text reads white over a dark bar.
// No "text" property: the shown text is made from the value, and
// translation never writes it.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "controls/gauge_model.h"
#include "core/color.h"

namespace qv {

class VOrvGauge : public QWidget {
    Q_OBJECT

public:
    explicit VOrvGauge(QWidget* Parent = nullptr);

    VOrvGaugeKind Kind() const { return kind_; }
    void SetKind(VOrvGaugeKind Value);
    std::int32_t MinValue() const { return model_.MinValue(); }
    void SetMinValue(std::int32_t Value) { Changed(model_.SetMinValue(Value)); }
    std::int32_t MaxValue() const { return model_.MaxValue(); }
    void SetMaxValue(std::int32_t Value) { Changed(model_.SetMaxValue(Value)); }
    std::int32_t Progress() const { return model_.Progress(); }
    void SetProgress(std::int32_t Value) { Changed(model_.SetProgress(Value)); }
    std::int32_t ShowMinValue() const { return model_.ShowMinValue(); }
    void SetShowMinValue(std::int32_t Value) { Changed(model_.SetShowMinValue(Value)); }
    std::int32_t ShowMaxValue() const { return model_.ShowMaxValue(); }
    void SetShowMaxValue(std::int32_t Value) { Changed(model_.SetShowMaxValue(Value)); }
    bool AutoShowVals() const { return model_.AutoShowVals(); }
    void SetAutoShowVals(bool Value) { model_.SetAutoShowVals(Value); }
    std::int32_t DigitsAfterPoint() const { return model_.DigitsAfterPoint(); }
    void SetDigitsAfterPoint(std::int32_t Value) { Changed(model_.SetDigitsAfterPoint(Value)); }
    const std::string& Units() const { return model_.Units(); }
    void SetUnits(const std::string& Value) { Changed(model_.SetUnits(Value)); }
    bool ShowText() const { return showText_; }
    void SetShowText(bool Value) { Changed(Store(showText_, Value)); }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value) { Changed(Store(borderStyle_, Value)); }
    TColor ForeColor() const { return foreColor_; }
    void SetForeColor(TColor Value) { Changed(Store(foreColor_, Value)); }
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor Value) { Changed(Store(backColor_, Value)); }
    // The background; clNone makes the gauge transparent.
    TColor Color() const { return color_; }
    void SetColor(TColor Value);

    const TGaugeModel& Model() const { return model_; }

    // Before each paint, with the colours and the text it will use.
    std::function<void(VOrvGauge* Sender, VOrvGaugePaintColors& Colors)> OnGetColors;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    template <class T>
    static bool Store(T& Field, T Value) {
        if (Field == Value) return false;
        Field = Value;
        return true;
    }
    void Changed(bool Repaint) {
        if (Repaint) update();
    }
    TColor FontColor() const;
    // The picture of one paint; false when the gauge has no area.
    bool Compose();
    void DrawShape(QImage& Target, const VOrvGaugePaintColors& Colors, bool MaskPass, TColor Outside);
    // The text in black on white into textImage_, where the gauge centres it.
    void DrawText(const std::string& Text);

    TGaugeModel model_;
    VOrvGaugeKind kind_ = VOrvGaugeKind::vgkHorizontalBar;
    bool showText_ = true;
    TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
    TColor foreColor_ = clBlack;
    TColor backColor_ = clWhite;
    TColor color_ = clWindow;

    // Kept between paints.
    QImage image_;       // the image pass
    QImage second_;      // the image pass with a black key, then the mask pass
    QImage textImage_;   // the text in black on white
    QImage picture_;     // a transparent gauge's picture, with alpha
    bool transparent_ = false;
};

}  // namespace qv
