// What the monitoring window shows of a generation-3 or 4 device's
// monitoring items, free of any window: the groups, the side-panel page of
// an item, the output commands and the age column.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/qv_monitoring.h"

namespace qv {

// Group slots, in the order the tree shows them.
enum class TMonSlot { InternalInfo, DigInputs, DigOutputs, AuxDigInputs, Unknown };

struct TMonGroup {
    TMonSlot Slot = TMonSlot::InternalInfo;
    std::string Caption;
    std::vector<TQvUniversal_Monitoring*> Items;  // owned by the protocol component
};

// The language's text for a key of the window's section, or the built-in one.
using TMonTranslate = std::function<std::string(std::string_view key, std::string_view builtIn)>;

// The slot of an item, or nothing for the items the tree leaves out (type
// code 1, the read-only points 0xFF00-0xFFFF, and type-0 items of device
// group 4).
bool MonitoringSlot(const TQvUniversal_Monitoring& item, TMonSlot& slot);

// The groups in slot order: the operating information first, always; of the
// others only those that hold an item.
std::vector<TMonGroup> GroupMonitoringItems(const TQvMonitoringItems& items, const TMonTranslate& translate);

// Side-panel pages.
enum class TMonPage { DIn, DOut, Word, String, Enum, DWord, Unknown };

struct TMonSide {
    TMonPage Page = TMonPage::Unknown;
    std::string Caption;
};

// The side panel for the focused item (nullptr: nothing, a group row or a
// row of the operating information).
TMonSide MonitoringSidePanel(const TQvUniversal_Monitoring* item, const TMonTranslate& translate);

// "Změnit": asks for state 1 unless the output shows "1" (a running pulse
// thus asks for 1), else for 0. "Impuls": asks for a pulse. False when the
// item is not a digital output.
bool RequestOutputChange(TQvUniversal_Monitoring& item);
bool RequestOutputImpulse(TQvUniversal_Monitoring& item);

// The item's index within its device group (0 for items without one).
std::int32_t MonitoringIndex(const TQvUniversal_Monitoring& item);

// The time since the item was last received, H:MM:SS.s with whole days
// dropped, or "-" when it never was. Both in days.
std::string MonitoringAgeText(double now, double updatedAt);

}  // namespace qv
