// Captions that do not fit their control, below a widget (a frame's sheet):
// "name: caption (needs N, has M)" for each caption the window check of
// tests/core/gui/text_fit.h finds cut there. The items of drop-down lists
// are left to the program's tests: here they come from the controller's
// test texts, which key them ("{key}text") rather than translate them.
#pragma once

#include <QComboBox>
#include <QWidget>

#include <string>
#include <vector>

#include "tests/core/gui/text_fit.h"

namespace qv::test {

inline std::vector<std::string> CutCaptions(QWidget* root) {
    std::vector<std::string> cut;
    for (const TCutText& c : FindCutTexts(root)) {
        if (root->findChild<QComboBox*>(QString::fromStdString(c.Control))) continue;
        cut.push_back(c.Control + ": " + c.Text + " (needs " + std::to_string(c.Needed) + ", has " +
                      std::to_string(c.Has) + ")");
    }
    return cut;
}

}  // namespace qv::test
