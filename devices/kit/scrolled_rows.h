// Rows of a frame that show a window of a longer list of channels: `page`
// rows (the smaller of the channel count and the rows the frame has) show
// the channels from a scroll position on. The position is kept between 0
// and the last full page, so the last row never scrolls past the last
// channel. Pure functions: the bindings and the frames ask them which
// channel a row shows.
#pragma once

namespace qv {

// The rows that show channels: the frame's rows, at most the channels.
int ScrollPage(int channels, int rows);
// The position kept between 0 and channels - page.
int ClampScrollPosition(int position, int channels, int page);
// The channel row `row` shows at `position` (clamped); -1 for a row past
// the page.
int ChannelOfRow(int row, int position, int channels, int page);
// The row that shows `channel` at `position` (clamped); -1 when none does.
int RowOfChannel(int channel, int position, int channels, int page);

}  // namespace qv
