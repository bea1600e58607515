/*
 * Maps a scrolling frame's visible rows to channels and back: the page is the rows actually shown,
 * the scroll position is clamped so the page never passes the last channel, and -1 means no
 * counterpart.
 */
#include "devices/kit/scrolled_rows.h"

#include <algorithm>

namespace qv {

int ScrollPage(int channels, int rows) { return std::max(0, std::min(channels, rows)); }

int ClampScrollPosition(int position, int channels, int page) {
    // With 10 channels and a page of 4, positions clamp to 0..6, so position 9 shows channels 6 to
    // 9.
    return std::clamp(position, 0, std::max(0, channels - std::max(0, page)));
}

int ChannelOfRow(int row, int position, int channels, int page) {
    if (row < 0 || row >= page) return -1;
    const int channel = ClampScrollPosition(position, channels, page) + row;
    return channel < channels ? channel : -1;
}

int RowOfChannel(int channel, int position, int channels, int page) {
    if (channel < 0 || channel >= channels) return -1;
    const int row = channel - ClampScrollPosition(position, channels, page);
    return row >= 0 && row < page ? row : -1;
}

}  // namespace qv
