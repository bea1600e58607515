// The owner-drawn check box as the device frames place it, reached through
// QWidget only: its own check interface shares its name with the one the
// settings bindings see, so frame code does not include the control's
// header. The bindings reach it through its "checked" and "text" properties.
#pragma once

class QString;
class QWidget;

namespace qv {

// A check box with `caption`, sized by the frame (no automatic size).
QWidget* NewFrameRZCheck(QWidget* parent, const QString& caption);
bool IsRZCheck(const QWidget* control);
// The width the control needs for its check field and its caption on one
// line; 0 for another control or one without a caption.
int RZCheckCaptionWidth(const QWidget* control);

}  // namespace qv
