// Moving through a device frame with the keyboard: Up, Down, Page Up and
// Page Down in a bound control scroll the tab page first (when it has a
// scroll bar), then move the focus to the nearest visible, enabled control
// above or below with the same left edge and width.
#pragma once

class QWidget;

namespace qv {

// `key` is a virtual key number (settings/controls.h); true when the key is
// consumed: the control reached took the focus (the control itself when
// only the page scrolled). Memos and other keys are left alone.
bool EditKeyDown(QWidget* edit, int key);

}  // namespace qv
