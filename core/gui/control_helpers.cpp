/*
 * Connects the component's colour and control calls to Qt widgets and places windows on the
 * desktop. Once InstallSystemColorResolver hooks in PaletteColor, system colour indices resolve
 * through the application palette, and TColor values convert to QColor for text colouring. The
 * placement functions share one model. OuterRect gives the frame rectangle once a native window
 * exists, and SetOuterRect turns a frame rectangle back into client geometry. The work area from
 * GetDesktopWorkArea bounds fitting, centring, caption keeping and title widening. The remaining
 * helpers select combo entries, widen header sections, and read or write a Boolean checked
 * property through the meta-object system.
 */
#include "core/gui/control_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPalette>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "core/diagnostics.h"
#include "core/smsc_list.h"
#include "core/gui/qt_text.h"

namespace qv {

namespace {

// The palette role standing in for each system colour index.
QPalette::ColorRole SystemColorRole(int index) {
    switch (index) {
        case 1: case 12: case 16: return QPalette::Dark;           // desktop, workspace, button shadow
        case 2: case 13: case 27: case 29: return QPalette::Highlight;  // captions, selection
        case 3: case 28: return QPalette::Mid;                     // inactive caption
        case 4: case 30: return QPalette::Window;                  // menu
        case 5: return QPalette::Base;                             // window background
        case 6: case 21: return QPalette::Shadow;                  // frame, dark shadow
        case 7: return QPalette::WindowText;                       // menu text
        case 8: return QPalette::Text;                             // window text
        case 9: case 14: return QPalette::HighlightedText;         // caption text, selected text
        case 17: return QPalette::PlaceholderText;                 // grey text
        case 18: return QPalette::ButtonText;
        case 19: case 20: return QPalette::Light;                  // button highlight
        case 22: return QPalette::Midlight;
        case 23: return QPalette::ToolTipText;
        case 24: return QPalette::ToolTipBase;
        case 26: return QPalette::Link;
        default: return QPalette::Button;                          // scroll bar, borders, button face
    }
}

TColor PaletteColor(int index) {
    // Always read from the Active group, so inactive windows resolve to the same colours.
    const QColor c = QApplication::palette().color(QPalette::Active, SystemColorRole(index));
    return RGBColor(c.red(), c.green(), c.blue());
}

constexpr QPalette::ColorRole kTextRoles[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText};
constexpr QPalette::ColorGroup kTextGroups[] = {QPalette::Active, QPalette::Inactive};

}  // namespace

QColor ToQColor(TColor Color) {
    const TColor rgb = ColorToRGB(Color);
    // After ColorToRGB the red byte is lowest, then green, then blue. Example: 0x00FF8040 gives
    // red 0x40, green 0x80 and blue 0xFF.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

void InstallSystemColorResolver() { SetSystemColorResolver(&PaletteColor); }

void SetFontColor(QWidget* Control, TColor Color) {
    if (!Control) return;
    const QColor color = ToQColor(Color);
    QPalette palette = Control->palette();
    // All six group and role pairs must already hold the colour for the palette to count as
    // unchanged; in that case the widget's palette is not set at all.
    bool same = true;
    for (auto group : kTextGroups)
        for (auto role : kTextRoles) same = same && palette.color(group, role) == color;
    if (same) return;
    // The disabled group keeps its grey text.
    for (auto group : kTextGroups)
        for (auto role : kTextRoles) palette.setColor(group, role, color);
    Control->setPalette(palette);
}

void SetEditFontColor(QWidget* Control, TColor Color) { SetFontColor(Control, Color); }

void SetComboFontColor(QComboBox* Combo, TColor Color) { SetFontColor(Combo, Color); }

void FitSectionsToCaptions(QHeaderView* Header) {
    if (!Header) return;
    for (int i = 0; i < Header->count(); ++i) {
        if (Header->isSectionHidden(i)) continue;
        // Sections only grow to their caption's size hint; wider sections and hidden ones are left
        // alone.
        const int needed = Header->sectionSizeHint(i);
        if (Header->sectionSize(i) < needed) Header->resizeSection(i, needed);
    }
}

bool SelectComboText(QComboBox* Combo, std::string_view Text) {
    const QString text = ToQString(Text);
    int found = -1;
    // The last exact match wins, then the last match ignoring case, so "abc" selects "ABC" only
    // when no "abc" exists.
    for (int i = Combo->count() - 1; i >= 0 && found < 0; --i)
        if (Combo->itemText(i) == text) found = i;
    for (int i = Combo->count() - 1; i >= 0 && found < 0; --i)
        if (Combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) found = i;
    // When nothing matches and the text is empty or the combo is editable, index -1 clears the
    // selection. A non-editable combo with unmatched text keeps its selection and returns false.
    if (found >= 0 || text.isEmpty() || Combo->isEditable()) Combo->setCurrentIndex(found);
    if (found >= 0) return true;
    if (!Combo->isEditable()) return false;
    // An editable combo shows unmatched text in its edit field and reports success.
    Combo->setEditText(text);
    return true;
}

namespace {

QMetaProperty CheckedProperty(const QObject* component) {
    const QMetaObject* meta = component->metaObject();
    const int index = meta->indexOfProperty("checked");
    if (index < 0) return {};
    const QMetaProperty property = meta->property(index);
    // A checked property of any type other than bool yields an invalid property, as does having no
    // such property.
    return property.metaType().id() == QMetaType::Bool ? property : QMetaProperty();
}

}  // namespace

void LoadSmscList(QComboBox& Combo, const std::filesystem::path& DataFolder) {
    const auto lines = ReadSmscList(SmscListFiles(DataFolder));
    // Without a list the combo keeps its items; otherwise they are replaced wholesale.
    if (!lines) return;
    QStringList items;
    for (const std::string& line : *lines) items << ToQString(line);
    Combo.clear();
    Combo.addItems(items);
}

bool GetCheckedProperty(QObject* Component) {
    if (Component) {
        const QMetaProperty property = CheckedProperty(Component);
        if (property.isValid()) return property.read(Component).toBool();
    }
    // A null component, or one without the property, raises the alert and falls back to the
    // widget's enabled state; a non-widget gives false.
    DebugAlert("GetCheckedProperty: no Boolean property \"checked\"");
    const auto* widget = qobject_cast<const QWidget*>(Component);
    return widget && widget->isEnabled();
}

bool SetCheckedProperty(QObject* Component, bool Value) {
    if (!Component) return false;
    const QMetaProperty property = CheckedProperty(Component);
    // An invalid property is not writable, so a component without one returns false without
    // writing.
    return property.isWritable() && property.write(Component, Value);
}

bool GetDesktopWorkArea(QRect& Area, bool HalfScreenCap) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return false;
    // The primary screen's available area is clipped to the first listed screen's geometry. An
    // empty area counts as failure and leaves Area untouched.
    QRect area = primary->availableGeometry();
    if (area.isEmpty()) return false;
    const QRect screen = QGuiApplication::screens().constFirst()->geometry();
    area = area.intersected(screen);
    if (HalfScreenCap) area = HalfScreenArea(area, screen);
    Area = area;
    return true;
}

QRect HalfScreenArea(QRect Area, const QRect& Screen) {
    const qint64 w = Screen.width(), h = Screen.height();
    // Screens wider than 16:9 are capped at their left half, and screens narrower than 8:9 at
    // their top half; 64-bit products keep the multiplication from overflowing. Example: 3840x1080
    // ends at left plus 1919, and 1080x1920 at top plus 959.
    if (w * 9 > h * 16)
        Area.setRight(std::min(Area.right(), Screen.left() + Screen.width() / 2 - 1));
    else if (w * 18 < h * 16)
        Area.setBottom(std::min(Area.bottom(), Screen.top() + Screen.height() / 2 - 1));
    return Area;
}

QRect FitRectToArea(QRect Rect, const QRect& Area) {
    // Shrinking comes before moving, and right and bottom are pulled in before left and top.
    // Example: 800x600 at (1500,900) in a 1920x1080 area moves to (1120,480).
    if (Rect.width() > Area.width()) Rect.setWidth(Area.width());
    if (Rect.height() > Area.height()) Rect.setHeight(Area.height());
    if (Rect.right() > Area.right()) Rect.moveRight(Area.right());
    if (Rect.bottom() > Area.bottom()) Rect.moveBottom(Area.bottom());
    if (Rect.left() < Area.left()) Rect.moveLeft(Area.left());
    if (Rect.top() < Area.top()) Rect.moveTop(Area.top());
    return Rect;
}

QRect KeepCaptionRectInArea(QRect Rect, const QRect& Area, int ButtonWidth, int ButtonHeight,
                            int CaptionButtons) {
    // Exclusive right and bottom edges, as the arithmetic is written for them.
    const int areaRight = Area.x() + Area.width(), areaBottom = Area.y() + Area.height();
    // At least ButtonWidth plus 10 pixels of the rectangle's left part, and 10 pixels of its top,
    // stay inside the area's right and bottom edges. Example: with an area from 0 to 1920 and a
    // button of 20, x 1900 moves left by 10 to 1890.
    if (Rect.x() + ButtonWidth + 10 > areaRight) Rect.translate(areaRight - (Rect.x() + ButtonWidth + 10), 0);
    if (Rect.y() + 10 > areaBottom) Rect.translate(0, areaBottom - (Rect.y() + 10));
    const int right = Rect.x() + Rect.width();
    // At least CaptionButtons plus 10 pixels of the rectangle's right part stay right of the
    // area's left edge, and the top may rise no more than ButtonHeight above the area.
    if (right - CaptionButtons - 10 < Area.x()) Rect.translate(Area.x() - (right - CaptionButtons - 10), 0);
    if (Rect.y() + ButtonHeight < Area.y()) Rect.translate(0, Area.y() - (Rect.y() + ButtonHeight));
    return Rect;
}

QRect OuterRect(const QWidget* Form) {
    // Frame geometry is known only once the native window exists; before that the frame counts as
    // zero.
    return Form->testAttribute(Qt::WA_WState_Created) ? Form->frameGeometry() : Form->geometry();
}

void SetOuterRect(QWidget* Form, const QRect& Rect) {
    const QRect outer = OuterRect(Form), inner = Form->geometry();
    const QRect client = Rect.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                       inner.right() - outer.right(), inner.bottom() - outer.bottom());
    // Client geometry is set only when it changes.
    if (client != inner) Form->setGeometry(client);
}

bool PlatformStacksWindows() {
    const QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms have no window stacking, so raising is skipped there.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void RaiseForm(QWidget* Form) {
    if (Form && PlatformStacksWindows()) Form->raise();
}

void LayOutBeforeCreation(QWidget* Form, bool Visible) {
    // For a visible form not yet created, activating its layout settles the size before the native
    // window appears; in every other case this does nothing.
    if (Visible && Form && !Form->testAttribute(Qt::WA_WState_Created) && Form->layout()) Form->layout()->activate();
}

int TitleBarWidth(const QWidget* Form) {
    // As the platform shows it: with the program's name after it.
    QString shown = Form->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && program != shown) shown += QString::fromUtf8(" \u2014 ") + program;
    // Window managers set titles in bold; beside the title the bar holds the
    // window's icon and three buttons, each about as wide as the bar is high.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    const int bar = Form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Form);
    return QFontMetrics(font).horizontalAdvance(shown) + 5 * bar;
}

void WidenToTitle(QWidget* Form) {
    if (!Form) return;
    // One not sized yet first takes the size it would show with.
    if (!Form->testAttribute(Qt::WA_Resized)) {
        // The layout is activated first, so adjustSize sees current size hints.
        if (QLayout* layout = Form->layout()) layout->activate();
        Form->adjustSize();
    }
    int needed = TitleBarWidth(Form);
    // Never past the screen: a window manager cuts a title there anyway.
    QRect area;
    // The cap is the work area width less the frame width, which is the outer width minus the
    // client width. Example: a 1920 area with 8-pixel side frames caps the client at 1904.
    if (GetDesktopWorkArea(area)) needed = std::min(needed, area.width() - (OuterRect(Form).width() - Form->width()));
    // This only widens; a form that is already wide enough keeps its width.
    if (Form->width() < needed) Form->resize(needed, Form->height());
}

void FitFormToWorkArea(QWidget* Form, bool HalfScreenCap) {
    QRect area;
    if (!Form || !GetDesktopWorkArea(area, HalfScreenCap)) return;
    const QRect rect = OuterRect(Form);
    const QRect fitted = FitRectToArea(rect, area);
    // The form is moved only when fitting changes its frame rectangle.
    if (fitted != rect) SetOuterRect(Form, fitted);
}

void CenterFormOver(QWidget* Form, const QWidget* Over, bool HalfScreenCap) {
    if (!Form) return;
    // Fallback centre, used when neither Over nor a work area is available.
    QPoint centre(320, 240);
    QRect area;
    if (Over) {
        const QRect over = OuterRect(Over);
        centre = QPoint(over.x() + over.width() / 2, over.y() + over.height() / 2);
    } else if (GetDesktopWorkArea(area, HalfScreenCap)) {
        centre = QPoint(area.x() + area.width() / 2, area.y() + area.height() / 2);
    }
    QRect rect = OuterRect(Form);
    // Centring works on the frame rectangle; FitFormToWorkArea then pulls a form that runs off the
    // screen back in.
    rect.moveTopLeft(QPoint(centre.x() - rect.width() / 2, centre.y() - rect.height() / 2));
    SetOuterRect(Form, rect);
    FitFormToWorkArea(Form);
}

void KeepCaptionRectOnScreen(const QWidget* Form, QRect& Rect) {
    QRect area;
    if (!Form || !GetDesktopWorkArea(area)) return;
    // The window manager draws the caption; the style's title bar is the best
    // measure of its buttons there is.
    const int button = Form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Form) - 4;
    const Qt::WindowType type = Form->windowType();
    // Width of caption buttons to keep on screen: none for a frameless form, one button plus 1
    // pixel for dialogs, tools and sheets, and three buttons plus 2 pixels otherwise.
    int buttons;
    if (Form->windowFlags() & Qt::FramelessWindowHint)
        buttons = 0;
    else if (type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet)
        buttons = button + 1;
    else
        buttons = 3 * button + 2;
    Rect = KeepCaptionRectInArea(Rect, area, button, button, buttons);
}

void KeepCaptionOnScreen(QWidget* Form) {
    if (!Form) return;
    QRect rect = OuterRect(Form);
    const QRect before = rect;
    KeepCaptionRectOnScreen(Form, rect);
    // The form is moved only when the rectangle had to change.
    if (rect != before) SetOuterRect(Form, rect);
}

}  // namespace qv
