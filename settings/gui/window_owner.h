// A window opened from another stands over it: the opener becomes its
// transient parent, which a window manager keeps it above, in the opener's
// layer too (over a window that stays on top). Only the platform windows are
// tied: the window keeps its Qt parent, so an opener that goes or is
// disabled takes nothing with it.
#pragma once

class QWidget;

namespace qv {

// The window the user works in, where the click that opens a window came
// from (or, where that window has just closed, the one it stood over);
// none while the program has no active window.
QWidget* OpenerWindow();

// Makes `window` stand over the window of `opener`. Without an opener, with
// the window itself or with a window that stands over it, the window keeps
// the owner it has. A window manager reads the owner when a window is shown:
// a shown window that takes another owner is shown again.
void StandOver(QWidget* window, QWidget* opener);

// Shows `window` over `opener` (StandOver), raises it and gives it the
// keyboard, as a window the user opens; a window shown and placed nowhere
// yet opens in the middle of its opener.
void ShowOver(QWidget* window, QWidget* opener);

// The window `window` stands over; none.
QWidget* OwnerOf(const QWidget* window);

// Whether the window system shows the window of `window` where it placed it.
// A window manager places a window some time after it is shown; until then
// the window stands where the program asked, and a window centred over it
// would open there.
bool IsPlaced(const QWidget* window);

}  // namespace qv
