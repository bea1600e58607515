// What the user level and the terminal switch of the options window show.
#pragma once

namespace qv {

struct TLevelView {
    bool TerminalSwitch = false;  // the terminal's show/hide switch
    bool ReadCheck = false;       // the read-check box
    bool SpoilCrc = false;        // the spoiled-checksum box
    bool Terminal = false;        // the terminal window
    bool TerminalDebug = false;   // the terminal's timing labels
    bool operator==(const TLevelView&) const = default;
};

// `level` 0 basic, 1 advanced, 2 expert; `terminal` 0 hide, 1 show. At the
// basic level the terminal stays hidden whatever the switch says.
constexpr TLevelView LevelRules(int level, int terminal) {
    TLevelView v;
    v.TerminalSwitch = v.ReadCheck = level >= 1;
    v.SpoilCrc = level >= 2;
    v.Terminal = level >= 1 && terminal >= 1;
    v.TerminalDebug = v.Terminal && level >= 2;
    return v;
}

}  // namespace qv
