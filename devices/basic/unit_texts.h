// The keys of the frames of the units with analogue inputs (the 30-D3-82
// terminal unit and the 19-D3-82 family) that read the same in both frames
// in every built-in language: the sheets' captions, the general sheet but for
// the device group and the station name, the phone book, the headings of
// the inputs, outputs and analogue inputs but for the transitions' turned
// ones, and the message sheet's group and validity. Each frame adds its own
// keys (FrameSections).
#pragma once

#include "devices/basic/basic_texts.h"

namespace qv {

TCommunicatorFrameTexts UnitFrameTexts();

}  // namespace qv
