// The message queue window's rules without the window: entries shown one
// after another, the picture chosen by the flags, and the text's size.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/helpers.h"

namespace qv {

struct TQueuedMessage {
    std::string Text;     // Windows-1250
    std::string Caption;  // the window caption
    unsigned Flags = 0;   // message box icon flags
    bool operator==(const TQueuedMessage&) const = default;
};

// The window's pictures.
enum class TMsgPicture : int { Error = 0, Warning = 1, Information = 2 };

// Both 0x10 and 0x20 (0x30) the warning, 0x10 the error, anything else the
// information picture.
TMsgPicture PictureForFlags(unsigned flags);

// Texts up to this width stay on one line; longer lines wrap at it.
inline constexpr int kMessageWrapWidth = 400;
// The text area is never lower than this.
inline constexpr int kMessageMinHeight = 32;

struct TMessageExtent {
    std::vector<std::string> Lines;
    int Width = 0;
    int Height = 0;
};

// The text's size in the label's font: one line when it fits 400 pixels;
// otherwise each of its lines wrapped at 400 pixels, the width that of the
// widest line. At least kMessageMinHeight high.
TMessageExtent MeasureMessage(std::string_view text, const ITextMeasure& measure, int lineHeight);

// The entries waiting; the first is the one shown.
class TMessageQueue {
public:
    // Appends; true when it is the only entry, so it must be shown now.
    bool Add(TQueuedMessage message);
    // Drops the shown entry; true when another is to be shown.
    bool Next();
    const TQueuedMessage* First() const { return entries_.empty() ? nullptr : &entries_.front(); }
    std::size_t Size() const { return entries_.size(); }

private:
    std::deque<TQueuedMessage> entries_;
};

}  // namespace qv
