/*
 * Implements the message window's rules: the picture a flag set selects, the wrapped size of a
 * text measured through ITextMeasure, and a first-in-first-out list of waiting messages whose
 * front entry is the one on screen. Add and Next tell the caller when the displayed entry changes.
 */
#include "app/message_queue.h"

#include <algorithm>

namespace qv {

TMsgPicture PictureForFlags(unsigned flags) {
    // Tested before the single 0x10 bit, because 0x30 contains it: flags 0x31 give Warning, 0x11
    // give Error.
    if ((flags & 0x30) == 0x30) return TMsgPicture::Warning;
    if (flags & 0x10) return TMsgPicture::Error;
    return TMsgPicture::Information;
}

TMessageExtent MeasureMessage(std::string_view text, const ITextMeasure& measure, int lineHeight) {
    TMessageExtent extent;
    const int oneLine = measure.TextWidth(text);
    // The short path needs both conditions, so a narrow text that contains a line break still goes
    // through the split below.
    if (oneLine <= kMessageWrapWidth && text.find_first_of("\r\n") == std::string_view::npos) {
        extent.Lines.emplace_back(text);
        extent.Width = oneLine;
    } else {
        // Each line of the text on its own, wrapped where it is too wide.
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find_first_of("\r\n", start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(start, end - start);
            std::vector<std::string> wrapped = WrapTextToWidth(line, measure, kMessageWrapWidth);
            // An empty source line, as between the breaks of "a\n\nb", wraps to nothing but still
            // takes a line.
            if (wrapped.empty()) wrapped.emplace_back();
            for (std::string& piece : wrapped) {
                extent.Width = std::max(extent.Width, measure.TextWidth(piece));
                extent.Lines.push_back(std::move(piece));
            }
            if (end == text.size()) break;
            // "\r\n" is one break.
            start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        }
    }
    // A text that ends with a line break has no empty line after it.
    if (extent.Lines.size() > 1 && extent.Lines.back().empty()) extent.Lines.pop_back();
    // Three lines at lineHeight 14 give 42; a single line at 14 gives 14, which is raised to 32.
    extent.Height = std::max(kMessageMinHeight, static_cast<int>(extent.Lines.size()) * lineHeight);
    return extent;
}

bool TMessageQueue::Add(TQueuedMessage message) {
    entries_.push_back(std::move(message));
    return entries_.size() == 1;
}

bool TMessageQueue::Next() {
    if (!entries_.empty()) entries_.pop_front();
    return !entries_.empty();
}

}  // namespace qv
