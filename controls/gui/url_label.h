// The link label of the about box: shows a web or mail address and opens it
// with the desktop's program when clicked. It looks like a link (LinkFont,
// ActiveCursor) only while it acts as one: always for Link, never for
// Passive, and for Auto while the desktop has a program for the link's
// type.
//
// A QWidget of its own, not a QLabel: translation writes a label's text
// directly. Its property "text" is Caption, so a translated caption is set
// explicitly and the address no longer replaces it; its property "toolTip" is
// Hint, and reading it switches URLAsHint off.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

#include "controls/url_label.h"
#include "core/color.h"

namespace qv {

class IMessageSink;
class IUrlOpener;

class TkwURLLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ QtCaption WRITE SetQtCaption)
    Q_PROPERTY(QString toolTip READ QtHint WRITE SetQtHint)

public:
    // Opener opens the links; a failure to start it goes to Messages. Both
    // outlive the label.
    TkwURLLabel(IUrlOpener& Opener, IMessageSink& Messages, QWidget* Parent = nullptr);

    const std::string& URL() const { return model_.URL(); }
    void SetURL(const std::string& Value);
    TkwLinkType LinkType() const { return model_.LinkType(); }
    void SetLinkType(TkwLinkType Value);
    TkwLabelType LabelType() const { return model_.LabelType(); }
    void SetLabelType(TkwLabelType Value);
    const std::string& Caption() const { return model_.Text(); }
    void SetCaption(const std::string& Value);
    bool ShowPrefix() const { return model_.ShowPrefix(); }
    void SetShowPrefix(bool Value);
    bool URLAsHint() const { return model_.URLAsHint(); }
    void SetURLAsHint(bool Value);
    // Reading switches URLAsHint off.
    std::string Hint();
    void SetHint(const std::string& Value);

    const QFont& LinkFont() const { return linkFont_; }
    TColor LinkFontColor() const { return linkColor_; }
    void SetLinkFont(const QFont& Font, TColor Color);
    const QFont& PassiveFont() const { return passiveFont_; }
    TColor PassiveFontColor() const { return passiveColor_; }
    void SetPassiveFont(const QFont& Font, TColor Color);
    Qt::CursorShape ActiveCursor() const { return activeCursor_; }
    void SetActiveCursor(Qt::CursorShape Value);
    Qt::CursorShape PassiveCursor() const { return passiveCursor_; }
    void SetPassiveCursor(Qt::CursorShape Value);

    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment Value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);
    // The label takes the size of its text.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);

    bool LinkAvailable() const { return model_.LinkAvailable(); }
    bool ActsAsLink() const { return model_.ActsAsLink(); }

    // The click's event, then the link opened when the label acts as one.
    void Click();
    std::function<void(TkwURLLabel* Sender)> OnClick;

    QString QtCaption() const;
    void SetQtCaption(const QString& Value);
    QString QtHint();
    void SetQtHint(const QString& Value);

    QSize sizeHint() const override;
    // Asks the opener again whether the desktop has a program for the
    // label's kind of address.
    void RecheckLink() { UpdateAvailability(); }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void UpdateAvailability();
    void UpdateLook();
    void TextChanged();
    const QFont& CurrentFont() const { return model_.ActsAsLink() ? linkFont_ : passiveFont_; }
    int TextFlags() const;

    IUrlOpener& opener_;
    IMessageSink& messages_;
    TUrlLabelModel model_;
    QFont linkFont_, passiveFont_;
    TColor linkColor_ = RGBColor(0, 0, 255), passiveColor_ = clBlack;
    Qt::CursorShape activeCursor_ = Qt::PointingHandCursor, passiveCursor_ = Qt::ArrowCursor;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap_ = false;
    bool autoSize_ = true;
    bool pressed_ = false;
};

}  // namespace qv
