// The connection state picture's 26 images, drawn in code: 0 to 7 a
// searching spinner (0 also stands for "connected"), 8 to 15 the modem
// spinner, 16 "no link", 17 "disconnected", 18 to 25 the transfer spinner.
#pragma once

namespace qv {

class TImageList;

inline constexpr int kStateImageCount = 26;
inline constexpr int kStateImageSize = 16;

// Replaces the list's images by the 26 pictures.
void DrawStateImages(TImageList& List);

}  // namespace qv
