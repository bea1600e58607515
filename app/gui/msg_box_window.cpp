#include "app/gui/msg_box_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>

#include "core/gui/qt_text.h"

namespace qv {

namespace {

constexpr int kMargin = 8;
constexpr int kPicture = 32;
constexpr int kLabelLeft = kMargin + kPicture + kMargin;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// Below the label: the OK button with its margins (the label is 217 x 65 at design).
constexpr int kBottom = 40;

class TFontMeasure : public ITextMeasure {
public:
    explicit TFontMeasure(const QFont& font) : metrics_(font) {}
    int TextWidth(std::string_view text) const override { return metrics_.horizontalAdvance(ToQString(text)); }
    int LineHeight() const { return metrics_.height(); }

private:
    QFontMetrics metrics_;
};

}  // namespace

TFormMsgBox::TFormMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      images_() {
    setObjectName("FormMsgBox");
    // Shown without a loop of its own, so the program goes on, but the main
    // window waits for OK: nothing there asks a question under this box.
    setWindowModality(Qt::WindowModal);
    images_.SetSize(kPicture, kPicture);
    const QStyle::StandardPixmap pictures[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
                                               QStyle::SP_MessageBoxInformation};
    for (QStyle::StandardPixmap picture : pictures)
        images_.Add(style()->standardIcon(picture).pixmap(kPicture, kPicture).toImage());

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    VOrvImage1 = new VOrvImage(this);
    VOrvImage1->setObjectName("VOrvImage1");
    VOrvImage1->SetImageList(&images_);
    BtnOk = new QPushButton("OK", this);
    BtnOk->setObjectName("BtnOk");
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &TFormMsgBox::BtnOkClick);
    resize(273, 113);
    LayOut();
}

void TFormMsgBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

void TFormMsgBox::LayOut() {
    VOrvImage1->setGeometry(kMargin, kMargin, kPicture, kPicture);
    Label1->setGeometry(kLabelLeft, kMargin, width() - kLabelLeft - kMargin, height() - kMargin - kBottom);
    BtnOk->setGeometry((width() - kButtonWidth) / 2, height() - kMargin - kButtonHeight, kButtonWidth,
                       kButtonHeight);
}

void TFormMsgBox::Add(const std::string& text, const std::string& caption, unsigned flags) {
    queue_.Add({text, caption, flags});
    if (!isVisible()) ShowFirst();
}

void TFormMsgBox::ShowFirst() {
    const TQueuedMessage* entry = queue_.First();
    if (!entry) return;
    setWindowTitle(ToQString(entry->Caption));
    const TFontMeasure measure(Label1->font());
    const TMessageExtent extent = MeasureMessage(entry->Text, measure, measure.LineHeight());
    // The label's room is the text's extent. Sized from the text alone: a
    // hidden window's label keeps its old geometry when the window is
    // resized (a stored placement), until the window is shown.
    resize(kLabelLeft + extent.Width + kMargin, kMargin + extent.Height + kBottom);
    LayOut();
    Label1->setText(ToQString(entry->Text));
    // The label breaks a line that just fits the measured width where the
    // measure did not: the window grows by the lines it breaks, or the text
    // would be cut at its top and bottom.
    const int needed = Label1->heightForWidth(Label1->width());
    if (needed > Label1->height()) {
        resize(width(), height() + needed - Label1->height());
        LayOut();
    }
    VOrvImage1->SetImageIndex(static_cast<int>(PictureForFlags(entry->Flags)));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

void TFormMsgBox::BtnOkClick() {
    if (queue_.Next()) {
        ShowFirst();
    } else {
        hide();
    }
}

void TFormMsgBox::closeEvent(QCloseEvent* event) {
    // Closing is OK; the window stays while entries remain.
    if (queue_.Next()) {
        event->ignore();
        ShowFirst();
    } else {
        event->accept();
    }
}

}  // namespace qv
