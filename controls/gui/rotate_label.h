// A label whose caption reads from bottom to top, turned by 90 degrees, for
// the column headings of the analogue-input sheets. It stays a QLabel with
// its "text" property, so form translation reaches it as any label; its size
// hints are turned with the caption, so that a caption fits when the
// label's height holds the text's width.
#pragma once

#include <QLabel>

namespace qv {

class TRotateLabel : public QLabel {
    Q_OBJECT

public:
    explicit TRotateLabel(const QString& text = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qv
