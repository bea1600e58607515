/*
 * Wraps Qt widgets in the binding interfaces (text, check, combo, slider, button, image, paint and
 * plain controls) so the bindings never touch Qt directly. Every adapter rests on TAdapterCore,
 * which holds the widget through a QPointer, its signal connections, an event filter and a widget
 * property naming the adapter that currently holds the widget's events. Connect on a second
 * adapter for the same widget cuts the first one loose, so one widget feeds one set of handlers at
 * a time. Handlers run inside a TDispatch count, and a Dispose during a handler turns into a
 * deferred delete. The factory functions at the end return null for a null widget.
 */
#include "settings/gui/control_adapters.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

#include "core/diagnostics.h"
#include "core/gui/control_helpers.h"
#include "core/gui/form_translation.h"
#include "core/gui/qt_text.h"
#include "settings/gui/edit_navigation.h"

namespace qv {

// Centres the picture vertically, rounding up on odd slack, and starts the text five pixels past
// the picture. Example: left 0, top 0, item height 20, picture 16 by 16 gives v = (20 - 16 + 1) /
// 2 = 2, so the picture is at (2, 2) and the text at (21, 3).
TComboItemLayout ComboItemLayout(int left, int top, int itemHeight, int pictureWidth, int pictureHeight) {
    const int v = (itemHeight - pictureHeight + 1) / 2;
    return {left + 2, top + v, left + pictureWidth + 5, top + v + 1};
}

namespace {

// The widget's mark: the adapter that holds its events.
constexpr char kBoundMark[] = "qvBoundAdapter";

// Only these keys reach the binding's OnKey; 0 marks a key the filter lets through untouched.
// Return and the keypad Enter both become KeyEnter.
int VirtualKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return KeyEnter;
        case Qt::Key_Escape: return KeyEscape;
        case Qt::Key_Tab: return KeyTab;
        case Qt::Key_Up: return KeyUp;
        case Qt::Key_Down: return KeyDown;
        case Qt::Key_PageUp: return KeyPageUp;
        case Qt::Key_PageDown: return KeyPageDown;
        default: return 0;
    }
}

}  // namespace

// The Qt half of every adapter: the widget, the connections and the event
// filter, the mark, and the events of the binding, called so that an adapter
// freed or cut loose by its own handler is not touched afterwards.
class TAdapterCore : public QObject {
    Q_OBJECT

public:
    // widget_ is a QPointer, so it turns null once the widget is destroyed; every method checks it
    // before use.
    explicit TAdapterCore(QWidget* widget) : widget_(widget) {}
    // Removes the filter and this adapter's mark, so the widget never routes events to a freed
    // adapter.
    ~TAdapterCore() override { CutLoose(); }

    QWidget* Widget() const { return widget_; }

    // Any other adapter holding the widget is cut loose first, so its handlers stop firing.
    // CutLoose must run before events_ is set, because it clears events_.
    void Connect(TControlEvents events) {
        if (!widget_) return;
        // The mark is stored as a QObject*; qobject_cast gives null when the holder is not an
        // adapter core.
        auto* holder = widget_->property(kBoundMark).value<QObject*>();
        if (auto* other = qobject_cast<TAdapterCore*>(holder); other && other != this) other->CutLoose();
        CutLoose();
        events_ = std::move(events);
        connected_ = true;
        widget_->setProperty(kBoundMark, QVariant::fromValue(static_cast<QObject*>(this)));
        widget_->installEventFilter(this);
        ConnectSignals();
    }

    // True only while the widget's mark names this adapter; a later Connect by another adapter
    // makes it false here.
    bool IsBoundHere() const {
        return widget_ && widget_->property(kBoundMark).value<QObject*>() == static_cast<const QObject*>(this);
    }

    // Clears what Connect took over; the widget keeps its look.
    void CutLoose() {
        for (const auto& c : connections_) QObject::disconnect(c);
        connections_.clear();
        if (widget_) {
            widget_->removeEventFilter(this);
            // The mark is cleared only when it is this adapter's, so a newer holder keeps its own.
            if (IsBoundHere()) widget_->setProperty(kBoundMark, QVariant());
        }
        events_ = {};
        connected_ = false;
    }

    // Outside a handler the adapter is deleted at once. Inside one, the outermost TDispatch calls
    // deleteLater once the count drops to zero.
    void Dispose() {
        if (dispatching_ > 0) {
            // Its own handler let it go: it goes once the handler returns.
            CutLoose();
            disposed_ = true;
            return;
        }
        delete this;
    }

    // False when the widget is gone; otherwise the answer comes from the free function
    // qv::EditKeyDown.
    bool EditKeyDown(int key) { return widget_ && qv::EditKeyDown(widget_, key); }

    // The text colour, applied once the event loop turns: a refresh cycle
    // that shows a value blue and commits it black a moment later changes
    // no palette at all (a palette change repaints and re-polishes).
    void SetFontColorLater(TColor color) {
        // Only the last colour of a burst is kept. Example: blue, then black before the loop
        // turns, posts one call, which applies black.
        pendingColor_ = color;
        if (colorPosted_) return;
        colorPosted_ = true;
        // The queued call is bound to this object, so Qt drops it if the adapter is deleted first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                colorPosted_ = false;
                // The widget may have been destroyed while the call waited.
                if (widget_) ApplyFontColor(pendingColor_);
            },
            Qt::QueuedConnection);
    }

public slots:
    // Ignored after CutLoose, so a signal still queued for a released widget calls no handler.
    void Changed() {
        if (!connected_) return;
        TDispatch dispatch(*this);
        if (auto handler = events_.OnChange) handler();
    }

protected:
    // Connects the widget's change signals (Keep each).
    virtual void ConnectSignals() {}
    // Each kept connection is disconnected again by CutLoose.
    void Keep(QMetaObject::Connection connection) { connections_.push_back(std::move(connection)); }
    // Keys the widget keeps for itself whatever the binding says.
    virtual bool KeepsKey(QObject* /*watched*/, int /*key*/) const { return false; }
    // Lets a subclass swallow a key even when the binding's handler left it unhandled.
    virtual bool ConsumesKey(int /*key*/) const { return false; }
    virtual void Paint(QPaintEvent* /*event*/) {}
    virtual void ApplyFontColor(TColor color) { qv::SetFontColor(widget_, color); }

    // Only the bound widget's events are handled, and only while connected.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!connected_ || watched != widget_) return false;
        switch (event->type()) {
            case QEvent::FocusOut: {
                // A popup taking the focus, such as a combo box's open list, does not count as
                // leaving the control.
                if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
                TDispatch dispatch(*this);
                if (auto handler = events_.OnFocusExit) handler();
                return false;
            }
            case QEvent::KeyPress: {
                const int key = VirtualKey(static_cast<QKeyEvent*>(event)->key());
                if (key == 0) return false;
                TDispatch dispatch(*this);
                bool consumed = false;
                if (auto handler = events_.OnKey) consumed = handler(key);
                // Returning true keeps the key from the widget.
                return consumed || ConsumesKey(key);
            }
            case QEvent::Paint: {
                // Without an OnPaint handler the widget paints itself. With one, the adapter
                // paints and the widget's own painting is skipped.
                if (!events_.OnPaint) return false;
                TDispatch dispatch(*this);
                Paint(static_cast<QPaintEvent*>(event));
                return true;
            }
            default: return false;
        }
    }

    QPointer<QWidget> widget_;
    TControlEvents events_;

private:
    // Counts handlers on the stack; nested dispatches stack up, and only the last one to finish
    // releases a disposed core.
    class TDispatch {
    public:
        explicit TDispatch(TAdapterCore& core) : core_(core) { ++core_.dispatching_; }
        ~TDispatch() {
            // deleteLater rather than delete, because the Qt signal or event delivery that called
            // the handler may still be running.
            if (--core_.dispatching_ == 0 && core_.disposed_) core_.deleteLater();
        }
        TDispatch(const TDispatch&) = delete;
        TDispatch& operator=(const TDispatch&) = delete;

    private:
        TAdapterCore& core_;
    };

    // Connections made by ConnectSignals, cut together by CutLoose.
    std::vector<QMetaObject::Connection> connections_;
    TColor pendingColor_ = 0;
    bool colorPosted_ = false;
    bool connected_ = false;
    // Depth of handler calls currently running for this core.
    int dispatching_ = 0;
    // Set by a Dispose during a handler; the core then waits for TDispatch to release it.
    bool disposed_ = false;
};

namespace {

// What every adapter answers the same way, over its core.
template <typename TInterface, typename TWidget>
class TAdapter : public TAdapterCore, public TInterface {
public:
    // Joins the Qt core to one binding interface; TWidget fixes which widget type W() returns.
    explicit TAdapter(TWidget* widget) : TAdapterCore(widget) {}

    void Dispose() override { TAdapterCore::Dispose(); }
    void Connect(TControlEvents events) override { TAdapterCore::Connect(std::move(events)); }
    void Disconnect() override { CutLoose(); }
    bool IsBoundHere() const override { return TAdapterCore::IsBoundHere(); }
    // Deletes the widget, not the adapter.
    void DeleteLater() override {
        if (widget_) widget_->deleteLater();
    }
    void SetEnabled(bool enabled) override {
        if (widget_) widget_->setEnabled(enabled);
    }
    void SetVisible(bool visible) override {
        if (widget_) widget_->setVisible(visible);
    }
    // The found flag is not read; a widget gone gives an empty hint.
    std::string GetHint() const override {
        bool found = true;
        return widget_ ? VOrvLanguageGui::GetComponentHint(widget_, found) : std::string();
    }
    void SetHint(const std::string& hint) override {
        if (widget_) VOrvLanguageGui::SetComponentHint(widget_, hint);
    }
    void SetCaption(const std::string& caption) override {
        if (widget_) VOrvLanguageGui::SetComponentText(widget_, caption);
    }
    // Goes through the deferred path above, unlike the background, which changes the palette at
    // once.
    void SetFontColor(TColor color) override { SetFontColorLater(color); }
    // Base is the background role of editable fields such as line edits.
    void SetBackgroundColor(TColor color) override {
        if (!widget_) return;
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::Base, ToQColor(color));
        widget_->setPalette(palette);
    }
    bool EditKeyDown(int key) override { return TAdapterCore::EditKeyDown(key); }

protected:
    // Null once the widget is gone. The constructor takes a TWidget, so the cast gives the type it
    // was built with.
    TWidget* W() const { return static_cast<TWidget*>(widget_.data()); }
};

class TEditAdapter : public TAdapter<ITextControl, QLineEdit> {
public:
    using TAdapter::TAdapter;
    std::string GetText() const override { return W() ? FromQString(W()->text()) : std::string(); }
    void SetText(const std::string& text) override {
        if (!W()) return;
        W()->setText(ToQString(text));
        // A text only to be read shows its beginning.
        if (W()->isReadOnly()) W()->setCursorPosition(0);
    }
    void SetMaxLength(int length) override {
        // Zero or less lifts the limit back to 32767, the default of QLineEdit.
        if (W()) W()->setMaxLength(length > 0 ? length : 32767);
    }
    void SelectAll() override {
        if (W()) W()->selectAll();
    }

protected:
    void ApplyFontColor(TColor color) override { SetEditFontColor(W(), color); }

public:

protected:
    // textChanged fires on SetText as well as on typing, so OnChange also follows changes made by
    // code.
    void ConnectSignals() override { Keep(connect(W(), &QLineEdit::textChanged, this, &TAdapterCore::Changed)); }
};

class TLabelAdapter : public TAdapter<ITextControl, QLabel> {
public:
    using TAdapter::TAdapter;
    std::string GetText() const override { return W() ? FromQString(W()->text()) : std::string(); }
    void SetText(const std::string& text) override {
        if (!W()) return;
        // Plain text keeps a label from reading its text as rich text.
        W()->setTextFormat(Qt::PlainText);
        W()->setText(ToQString(text));
    }
    // A label has no length limit or selection to act on.
    void SetMaxLength(int /*length*/) override {}
    void SelectAll() override {}
};

// Lines joined by CR LF inside the system, by line feeds in the memo.
class TMemoAdapter : public TAdapter<ITextControl, QPlainTextEdit> {
public:
    using TAdapter::TAdapter;
    // Example: "a\nb" in the memo reads as "a\r\nb".
    std::string GetText() const override {
        if (!W()) return {};
        return FromQString(W()->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    }
    void SetText(const std::string& text) override {
        // Example: "a\r\nb" shows as "a\nb"; a CR standing alone is dropped too.
        if (W()) W()->setPlainText(ToQString(text).remove(QLatin1Char('\r')));
    }
    // Only stored; Limit enforces it as the document changes.
    void SetMaxLength(int length) override { maxLength_ = length; }
    void SelectAll() override {
        if (W()) W()->selectAll();
    }

protected:
    void ConnectSignals() override {
        // Limit gets the position and length of each insertion; its own removal comes back with
        // nothing added and returns at once.
        Keep(connect(W()->document(), &QTextDocument::contentsChange, this,
                     [this](int position, int /*removed*/, int added) { Limit(position, added); }));
        Keep(connect(W(), &QPlainTextEdit::textChanged, this, &TAdapterCore::Changed));
    }

private:
    // What goes beyond the maximum length (a line break counting two) is cut
    // from what was just inserted.
    void Limit(int position, int added) {
        // Example: maximum 10, text "abcde\nfghij" after pasting "fghij" at position 6.
        // characterCount counts the closing paragraph mark, so length is 11; two blocks add one
        // for the CR LF, so excess = 11 + 1 - 10 = 2. Positions 9 to 11 ("ij") are removed,
        // leaving "abcde\nfgh", which counts 10.
        if (maxLength_ <= 0 || added <= 0 || !W()) return;
        QTextDocument* document = W()->document();
        const int length = document->characterCount() - 1;
        const int excess = length + document->blockCount() - 1 - maxLength_;
        if (excess <= 0) return;
        QTextCursor cursor(document);
        const int end = std::min(position + added, length);
        // The cut never starts before the insertion: earlier text stays, even when the excess
        // exceeds what was inserted.
        cursor.setPosition(std::max(position, end - excess));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    int maxLength_ = 0;
};

// Checked or not, through the property "checked".
class TCheckAdapter : public TAdapter<ICheckControl, QWidget> {
public:
    using TAdapter::TAdapter;
    // Works for any widget with a "checked" property, through the helper functions.
    int GetState() const override { return W() && GetCheckedProperty(W()) ? Checked : Unchecked; }
    void SetState(int state) override {
        if (W()) SetCheckedProperty(W(), state == Checked);
    }

protected:
    void ConnectSignals() override {
        // The change signal is looked up from the property's notify signal. Without one, the
        // adapter gets a debug alert and no change events.
        const QMetaObject* meta = W()->metaObject();
        const int index = meta->indexOfProperty("checked");
        const QMetaMethod notify = index >= 0 ? meta->property(index).notifySignal() : QMetaMethod();
        if (!notify.isValid()) {
            DebugAlert("CheckOf: no notify signal of \"checked\"");
            return;
        }
        // A connection by QMetaMethod needs Changed to be a real slot, hence Q_OBJECT and the moc
        // include at the end.
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("Changed()"));
        Keep(connect(W(), notify, this, slot));
    }
};

// Three states shown; a click never leads into the grayed one.
class TGroupCheckAdapter : public TAdapter<ICheckControl, QCheckBox> {
public:
    using TAdapter::TAdapter;
    int GetState() const override {
        if (!W()) return Unchecked;
        switch (W()->checkState()) {
            case Qt::Checked: return Checked;
            case Qt::PartiallyChecked: return Grayed;
            default: return Unchecked;
        }
    }
    // Setting Qt::PartiallyChecked also turns on the box's tristate mode; Normalise turns it off
    // again for the other two states.
    void SetState(int state) override {
        if (!W()) return;
        W()->setCheckState(state == Checked ? Qt::Checked : state == Grayed ? Qt::PartiallyChecked : Qt::Unchecked);
        Normalise();
    }

protected:
    void ConnectSignals() override {
        // Example: a grayed box clicked moves to Checked, Qt's next state. Normalise drops
        // tristate, so the next click gives Unchecked and never returns to grayed.
        Keep(connect(W(), &QCheckBox::stateChanged, this, [this] {
            Normalise();
            Changed();
        }));
    }

private:
    // Tristate only while grayed: a click on a grayed box checks it (Qt's
    // next state), one on a checked or unchecked box toggles it.
    void Normalise() {
        if (W() && W()->checkState() != Qt::PartiallyChecked) W()->setTristate(false);
    }
};

class TComboAdapter;

// Items with their pictures, the current value's item in bold.
class TPictureDelegate : public QStyledItemDelegate {
public:
    // The picture list is not owned, and isBold may be empty, which draws every item plain.
    TPictureDelegate(QObject* parent, const TPictureList* pictures, std::function<bool(int)> isBold)
        : QStyledItemDelegate(parent), pictures_(pictures), isBold_(std::move(isBold)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(r, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        QFont font(QStringLiteral("Tahoma"));
        // A font sized in pixels reports no point size; 9 points is used then.
        font.setPointSizeF(option.font.pointSizeF() > 0 ? option.font.pointSizeF() : 9);
        font.setBold(isBold_ && isBold_(index.row()));
        painter->setFont(font);
        const TComboItemLayout layout =
            ComboItemLayout(r.left(), r.top(), r.height(), pictures_->Width(), pictures_->Height());
        // Rows beyond the picture list are drawn without a picture.
        if (index.row() < pictures_->Count())
            painter->drawPixmap(layout.PictureX, layout.PictureY, pictures_->Picture(index.row()));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // TextY is the top of the text; adding the ascent gives the baseline that drawText
        // expects.
        painter->drawText(layout.TextX, layout.TextY + QFontMetrics(font).ascent(),
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows are never lower than a picture plus two pixels.
        size.setHeight(std::max(size.height(), pictures_->Height() + 2));
        return size;
    }

private:
    const TPictureList* pictures_;
    std::function<bool(int)> isBold_;
};

class TComboAdapter : public TAdapter<IComboControl, QComboBox> {
public:
    using TAdapter::TAdapter;
    // Puts back the combo box's earlier delegate, so the widget never keeps a delegate tied to a
    // freed adapter.
    ~TComboAdapter() override { RestoreDelegate(); }

    int GetItemCount() const override { return W() ? W()->count() : 0; }
    std::string GetItem(int index) const override { return W() ? FromQString(W()->itemText(index)) : std::string(); }
    void SetItem(int index, const std::string& text) override {
        if (W()) W()->setItemText(index, ToQString(text));
    }
    // clear() drops the item icons, so the pictures are applied again.
    void SetItems(const std::vector<std::string>& items) override {
        if (!W()) return;
        QStringList list;
        for (const std::string& item : items) list << ToQString(item);
        W()->clear();
        W()->addItems(list);
        ApplyPictures();
    }
    void AddItem(const std::string& text) override {
        if (W()) W()->addItem(ToQString(text));
    }
    int GetItemIndex() const override { return W() ? W()->currentIndex() : -1; }
    // An index out of range clears the current item (-1) instead of passing the bad index on.
    void SetItemIndex(int index) override {
        if (W()) W()->setCurrentIndex(index >= 0 && index < W()->count() ? index : -1);
    }
    std::string GetText() const override { return W() ? FromQString(W()->currentText()) : std::string(); }
    // On a combo box that is not editable, any text clears the current item; it is not matched
    // against the items.
    void SetText(const std::string& text) override {
        if (!W()) return;
        if (W()->isEditable()) {
            W()->setEditText(ToQString(text));
        } else {
            W()->setCurrentIndex(-1);
        }
    }
    // Only an editable combo box has a line edit; the others ignore these calls.
    void SetMaxLength(int length) override {
        if (W() && W()->lineEdit()) W()->lineEdit()->setMaxLength(length > 0 ? length : 32767);
    }
    void SelectAll() override {
        if (W() && W()->lineEdit()) W()->lineEdit()->selectAll();
    }
    void ClearSelection() override {
        if (W() && W()->lineEdit()) W()->lineEdit()->deselect();
    }
    void CloseDropDown() override {
        if (W()) W()->hidePopup();
    }

protected:
    void ApplyFontColor(TColor color) override { SetComboFontColor(W(), color); }

public:
    // The picture style makes the combo box non-editable. A picture list that is not a
    // TPictureList leaves the default delegate.
    void SetListStyle(const IPictureList* pictures, std::function<bool(int index)> isBold) override {
        if (!W()) return;
        W()->setEditable(false);
        RestoreDelegate();
        pictures_ = dynamic_cast<const TPictureList*>(pictures);
        if (!pictures_) return;
        // Kept so RestoreDelegate can put it back; QComboBox does not delete a delegate it
        // replaces.
        previous_ = W()->itemDelegate();
        delegate_ = new TPictureDelegate(W(), pictures_, std::move(isBold));
        W()->setItemDelegate(delegate_);
        W()->setIconSize(QSize(pictures_->Width(), pictures_->Height()));
        ApplyPictures();
    }

protected:
    void ConnectSignals() override {
        // A new index and new edit text each call Changed.
        Keep(connect(W(), &QComboBox::currentIndexChanged, this, &TAdapterCore::Changed));
        Keep(connect(W(), &QComboBox::editTextChanged, this, &TAdapterCore::Changed));
    }
    // The list's own keys never change a closed combo box: its items are
    // chosen from the open list.
    bool ConsumesKey(int key) const override { return IsNavigationKey(key); }

private:
    // The pictures also stand in the combo box's own field.
    void ApplyPictures() {
        // Pictures go to the first min(items, pictures) entries.
        if (!W() || !pictures_) return;
        for (int i = 0; i < W()->count() && i < pictures_->Count(); ++i)
            W()->setItemIcon(i, QIcon(pictures_->Picture(i)));
    }
    // The earlier delegate goes back only while ours is still installed. If it has been destroyed
    // meanwhile, a new default delegate takes its place.
    void RestoreDelegate() {
        if (!delegate_) return;
        if (W() && W()->itemDelegate() == delegate_) {
            W()->setItemDelegate(previous_ ? previous_.data() : new QStyledItemDelegate(W()));
            for (int i = 0; i < W()->count(); ++i) W()->setItemIcon(i, QIcon());
        }
        // The combo box does not delete a replaced delegate, so ours is deleted here.
        delete delegate_.data();
        delegate_ = nullptr;
        previous_ = nullptr;
        pictures_ = nullptr;
    }

    const TPictureList* pictures_ = nullptr;
    QPointer<QAbstractItemDelegate> delegate_;
    QPointer<QAbstractItemDelegate> previous_;
};

class TSliderAdapter : public TAdapter<ISliderControl, QAbstractSlider> {
public:
    using TAdapter::TAdapter;
    int GetPosition() const override { return W() ? W()->value() : 0; }
    void SetPosition(int position) override {
        if (W()) W()->setValue(position);
    }

protected:
    // valueChanged also fires for SetPosition, not only for dragging.
    void ConnectSignals() override { Keep(connect(W(), &QAbstractSlider::valueChanged, this, &TAdapterCore::Changed)); }
};

// A row button: checkable, checked while it is down; a click is the change.
class TButtonAdapter : public TAdapter<IButtonControl, QAbstractButton> {
public:
    // glyphs_ turns a glyph name into a pixmap.
    TButtonAdapter(QAbstractButton* button, TGlyphSet glyphs) : TAdapter(button), glyphs_(std::move(glyphs)) {}
    bool IsDown() const override { return W() && W()->isChecked(); }
    void SetDown(bool down) override {
        if (!W()) return;
        // The button becomes checkable the first time its state is set.
        W()->setCheckable(true);
        W()->setChecked(down);
    }
    void SetGlyph(const std::string& name) override {
        if (!W()) return;
        // An empty glyph set or an unknown name gives a null pixmap, which clears the icon.
        const QPixmap glyph = glyphs_ ? glyphs_(name) : QPixmap();
        W()->setIcon(glyph.isNull() ? QIcon() : QIcon(glyph));
        if (!glyph.isNull()) W()->setIconSize(glyph.size());
    }

protected:
    // clicked comes from the user or click(), not from setChecked, so SetDown fires no change.
    void ConnectSignals() override { Keep(connect(W(), &QAbstractButton::clicked, this, &TAdapterCore::Changed)); }

private:
    TGlyphSet glyphs_;
};

class TImageAdapter : public TAdapter<IImageControl, QWidget> {
public:
    using TAdapter::TAdapter;
    // A widget without the property reads as 0; -1 only when the widget is gone.
    int GetImageIndex() const override { return W() ? W()->property("imageIndex").toInt() : -1; }
    void SetImageIndex(int index) override {
        if (W()) W()->setProperty("imageIndex", index);
    }
};

// Draws on the widget in its paint event.
class TQtCanvas : public ICanvas {
public:
    // The metrics are taken from the painter's font at construction, so TPaintAdapter sets the
    // font first.
    TQtCanvas(QPainter& painter, const QSize& size) : painter_(painter), metrics_(painter.font()), size_(size) {}
    int Width() const override { return size_.width(); }
    int Height() const override { return size_.height(); }
    int TextWidth(const std::string& text) const override {
        return metrics_.horizontalAdvance(ToQString(text));
    }
    int TextHeight(const std::string& /*text*/) const override { return metrics_.height(); }
    // Corners are put in order first. Example: (0,0)-(10,10) spans 11 pixels as a QRect of points;
    // the adjustment makes it 10 by 10, covering 0 to 9 like a half-open rectangle.
    void Rectangle(int x1, int y1, int x2, int y2, TColor pen, TColor fill) override {
        const QRect r = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                            .adjusted(0, 0, -1, -1);
        // clNone skips the fill or the outline.
        if (fill != clNone) painter_.fillRect(r, ToQColor(fill));
        if (pen != clNone) {
            painter_.setPen(ToQColor(pen));
            painter_.setBrush(Qt::NoBrush);
            // A one-pixel outline is drawn one pixel wider than its rectangle:
            // kept inside it, as the fill is.
            painter_.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    void Line(int x1, int y1, int x2, int y2, TColor pen) override {
        painter_.setPen(ToQColor(pen));
        painter_.drawLine(x1, y1, x2, y2);
    }
    // y is the top of the text, as in the delegate above.
    void TextOut(int x, int y, const std::string& text, TColor color) override {
        painter_.setPen(ToQColor(color));
        painter_.drawText(x, y + metrics_.ascent(), ToQString(text));
    }

private:
    QPainter& painter_;
    QFontMetrics metrics_;
    QSize size_;
};

class TPaintAdapter : public TAdapter<IPaintControl, QWidget> {
public:
    using TAdapter::TAdapter;
    // Schedules a repaint; the paint event then reaches Paint through the event filter.
    void Invalidate() override {
        if (W()) W()->update();
    }

protected:
    void Paint(QPaintEvent* /*event*/) override {
        // A copy, so the handler stays alive even if it cuts the adapter loose, which clears
        // events_.
        auto handler = events_.OnPaint;
        if (!W() || !handler) return;
        // Painting on the widget is allowed here because the filter runs while its paint event is
        // being delivered.
        QPainter painter(W());
        painter.setFont(W()->font());
        TQtCanvas canvas(painter, W()->size());
        handler(canvas);
    }
};

// Only the operations shared by every adapter, for widgets bound without a value.
class TPlainAdapter : public TAdapter<IBoundControl, QWidget> {
public:
    using TAdapter::TAdapter;
};

// A null widget gives a null pointer, so callers can pass widgets that may be absent.
template <typename TAdapterClass, typename TInterface, typename TWidget>
TControlPtr<TInterface> Make(TWidget* widget) {
    if (!widget) return nullptr;
    return TControlPtr<TInterface>(new TAdapterClass(widget));
}

}  // namespace

TControlPtr<ITextControl> EditOf(QLineEdit* edit) { return Make<TEditAdapter, ITextControl>(edit); }
TControlPtr<ITextControl> LabelOf(QLabel* label) { return Make<TLabelAdapter, ITextControl>(label); }
TControlPtr<ITextControl> MemoOf(QPlainTextEdit* memo) { return Make<TMemoAdapter, ITextControl>(memo); }
TControlPtr<ICheckControl> CheckOf(QWidget* control) { return Make<TCheckAdapter, ICheckControl>(control); }
TControlPtr<ICheckControl> GroupCheckOf(QCheckBox* checkBox) {
    return Make<TGroupCheckAdapter, ICheckControl>(checkBox);
}
TControlPtr<IComboControl> ComboOf(QComboBox* combo) { return Make<TComboAdapter, IComboControl>(combo); }
TControlPtr<ISliderControl> SliderOf(QAbstractSlider* slider) {
    return Make<TSliderAdapter, ISliderControl>(slider);
}
// Built directly, because its adapter also takes the glyph set.
TControlPtr<IButtonControl> ButtonOf(QAbstractButton* button, TGlyphSet glyphs) {
    if (!button) return nullptr;
    return TControlPtr<IButtonControl>(new TButtonAdapter(button, std::move(glyphs)));
}
TControlPtr<IImageControl> ImageOf(QWidget* control) { return Make<TImageAdapter, IImageControl>(control); }
TControlPtr<IPaintControl> PaintBoxOf(QWidget* paintBox) { return Make<TPaintAdapter, IPaintControl>(paintBox); }
TControlPtr<IBoundControl> ControlOf(QWidget* control) { return Make<TPlainAdapter, IBoundControl>(control); }

}  // namespace qv

#include "control_adapters.moc"
