// Helpers for controls and windows: font colours, choosing a combo item by its
// text, the Boolean property "checked" read and written by name, and keeping
// windows inside the screen's available area.
#pragma once

#include <QColor>
#include <QRect>

#include <filesystem>
#include <string_view>

#include "core/color.h"

class QComboBox;
class QHeaderView;
class QObject;
class QWidget;

namespace qv {

// A colour of the program (0x00BBGGRR or a system colour) as Qt's colour;
// system colours come from the application's palette.
QColor ToQColor(TColor Color);

// Lets ColorToRGB resolve system colours from the application's palette.
void InstallSystemColorResolver();

// Sets the colour of the control's text when it differs. A palette change
// neither resizes a control nor touches an edit's text or selection, so the
// edit and combo variants need no more than this.
void SetFontColor(QWidget* Control, TColor Color);
void SetEditFontColor(QWidget* Control, TColor Color);
void SetComboFontColor(QComboBox* Combo, TColor Color);

// Selects the last item equal to Text (Windows-1250), else the last one equal
// without regard to case. An editable combo box takes a text it does not list
// as its own text and answers true; a list-only one answers false and keeps
// its selection (an empty Text clears it).
bool SelectComboText(QComboBox* Combo, std::string_view Text);

// Replaces the combo box's items with the lines of the SMS-centre list
// (SmscListFiles); without a readable list the items stay as they are.
void LoadSmscList(QComboBox& Combo, const std::filesystem::path& DataFolder);

// Widens each shown section of a heading whose caption needs more room than
// it has, so that no caption is cut in any language.
void FitSectionsToCaptions(QHeaderView* Header);

// The Boolean property "checked" by name, so that any control declaring one
// serves. A component without one gives its enabled state (after a developer
// alert) when read and false when written.
bool GetCheckedProperty(QObject* Component);
bool SetCheckedProperty(QObject* Component, bool Value);

// The primary screen's available area (the screen less panels and docks),
// clipped to the first screen. HalfScreenCap limits a screen wider than 16:9
// to its left half and one taller than 8:9 to its upper half. False without
// a screen.
bool GetDesktopWorkArea(QRect& Area, bool HalfScreenCap = false);

// Area limited to the left half of a Screen wider than 16:9, else to the
// upper half of one taller than 8:9.
QRect HalfScreenArea(QRect Area, const QRect& Screen);

// Rect shrunk to the area's size where larger, then moved left or up to end
// at the area's right or bottom edge, then right or down to start at its
// left or top edge.
QRect FitRectToArea(QRect Rect, const QRect& Area);

// Rect moved so that enough of its caption stays inside Area to grab it:
// ButtonWidth and ButtonHeight are a caption button's size less 4 pixels,
// CaptionButtons the width the caption's buttons take at the right.
QRect KeepCaptionRectInArea(QRect Rect, const QRect& Area, int ButtonWidth, int ButtonHeight,
                            int CaptionButtons);

// A window's outer rectangle (frame included, once the window system has
// framed it) and the window placed so that its outer rectangle is Rect.
QRect OuterRect(const QWidget* Form);
void SetOuterRect(QWidget* Form, const QRect& Rect);

// Whether the platform stacks windows: the offscreen and minimal platforms,
// which show nothing, cannot (and Qt warns of every attempt).
bool PlatformStacksWindows();
// Raises the window above the others where the platform stacks windows.
void RaiseForm(QWidget* Form);
// A window about to be shown for the first time is laid out before its
// platform window exists: a fixed-size layout then hands the platform no
// size hints later, which a platform without windows cannot take. For a
// window's setVisible, before the base's.
void LayOutBeforeCreation(QWidget* Form, bool Visible);

// The width the window's title needs on a window manager's bar: the title as
// the platform sets it (with the program's name after it), in bold, beside
// the window's icon and three buttons.
int TitleBarWidth(const QWidget* Form);
// Widens the window whose title would be cut to what its title needs, at
// most to the work area's width.
void WidenToTitle(QWidget* Form);

void FitFormToWorkArea(QWidget* Form, bool HalfScreenCap = false);
// Centres Form over Over, else over the work area, else at (320, 240), then
// fits it into the work area.
void CenterFormOver(QWidget* Form, const QWidget* Over, bool HalfScreenCap = false);
void KeepCaptionOnScreen(QWidget* Form);
void KeepCaptionRectOnScreen(const QWidget* Form, QRect& Rect);

}  // namespace qv
