// What the list editor windows share: their window kind, named controls
// with Czech defaults, the owner notification, and the clipboard's lines.
#pragma once

#include <QKeyEvent>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

#include "core/gui/qt_text.h"
#include "settings/list_windows.h"

class QToolButton;

namespace qv {

// The buttons of the phone windows and the global user list window.
struct TListButtons {
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnRem = nullptr;
    QPushButton* BtnRemAll = nullptr;
    QPushButton* BtnCopy = nullptr;  // disabled until items are selected
    QPushButton* BtnPaste = nullptr;
    QPushButton* BitBtn1 = nullptr;  // OK
    QToolButton* SpeedButton1 = nullptr;  // move up
    QToolButton* SpeedButton2 = nullptr;  // move down
};
// Makes them, children of `window`.
void MakeListButtons(QWidget* window, TListButtons& buttons);

// Non-modal tool windows with maximise and system menu. They stay on top of
// the window they are opened from (ShowOver makes it their owner), not of
// every window: a window the user opens later from that one (the options)
// comes over them, as over their owner.
inline constexpr Qt::WindowFlags kListWindowFlags = Qt::Tool | Qt::WindowMaximizeButtonHint |
                                                     Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                                                     Qt::WindowSystemMenuHint;

inline QPushButton* MakeNamedButton(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(Czech(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The held notification hears false, the new one is held and hears true.
inline void PassOwner(TListOwnerNotify& held, TListOwnerNotify notify) {
    TListOwnerNotify old = std::move(held);
    held = nullptr;
    if (old) old(false);
    held = std::move(notify);
    if (held) held(true);
}

// Escape anywhere in the window closes it; true when it did.
inline bool CloseOnEscape(QWidget* window, QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return false;
    event->accept();
    window->close();
    return true;
}

// The lines of clipboard text: ended by CR LF, LF or CR (text from Linux
// programs ends lines with LF alone); a last line without an end counts.
std::vector<std::string> SplitClipboardLines(std::string_view text);

// The text up to the next TAB, which the cut also takes.
std::string CutAtTab(std::string_view& line);

}  // namespace qv
