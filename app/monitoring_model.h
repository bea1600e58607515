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

class TQVUniversal;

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

// What "Změnit" and "Impuls" can do for the focused item: switch it, or
// stand disabled with the reason why. An item of another page has no
// commands (and no reason).
struct TMonOutputCommands {
    bool Enabled = false;
    std::string Reason;  // the text shown below the buttons; empty while enabled
};
TMonOutputCommands MonitoringOutputCommands(TQVUniversal* driver, const TQvUniversal_Monitoring* item,
                                            const TMonTranslate& translate);

// The item's index within its device group (0 for items without one).
std::int32_t MonitoringIndex(const TQvUniversal_Monitoring& item);

// The time since the item was last received, H:MM:SS.s with whole days
// dropped, or "-" when it never was. Both in days.
std::string MonitoringAgeText(double now, double updatedAt);

// What the plugged device module names an input or output channel with.
struct TMonChannelTexts {
    std::string Name, Off, On, Pulse;  // Off and On: an input's inactive and active state
};
// The plugged module's record of input (output: false) channel `index`;
// false without a module or without such a record.
using TMonChannelLookup = std::function<bool(bool output, int index, TMonChannelTexts& texts)>;

class IPluggedMemoryMap;
// The lookup through the module that `activeMap` gives at each call.
TMonChannelLookup PluggedChannels(std::function<IPluggedMemoryMap*()> activeMap);

// The tree the window shows, built anew at each regroup: one root row a
// group; under the operating information the component's monitoring table,
// under the other groups their items; under an item its dependants.
class TMonitoringTree {
public:
    static constexpr int kColumns = 6;
    enum class TKind { Group, TableRow, Item };
    struct TNode {
        TKind Kind = TKind::Group;
        int Parent = -1;  // -1 for a group row
        int Row = 0;      // within its parent
        int Group = 0;    // index into Groups()
        TQvUniversal_Monitoring* Item = nullptr;  // Item rows; may be none for an empty dependant
        std::vector<int> Children;
    };

    // Forgets the component and its items: no rows.
    void Clear();
    // Groups the items of a generation-3 or 4 component (none for any
    // other) and builds every row.
    void Build(TQVUniversal* driver, const TQvMonitoringItems* items, const TMonTranslate& translate);

    TQVUniversal* Driver() const { return driver_; }
    const std::vector<TMonGroup>& Groups() const { return groups_; }
    const std::vector<int>& Roots() const { return roots_; }
    const TNode& Node(int node) const { return nodes_[static_cast<std::size_t>(node)]; }
    int NodeCount() const { return static_cast<int>(nodes_.size()); }
    bool HasItems() const { return hasItems_; }

    // The text of a cell; `now` is the local date-time in days.
    std::string CellText(int node, int column, double now, const TMonChannelLookup& channels,
                         const TMonTranslate& translate) const;
    // Whether the cell has the read-only frame: columns 1, 3 and (with
    // dependants) 5 of item rows.
    bool ReadOnlyCell(int node, int column) const;

private:
    int Add(TKind kind, int parent, int group, TQvUniversal_Monitoring* item = nullptr);

    TQVUniversal* driver_ = nullptr;
    std::vector<TMonGroup> groups_;
    std::vector<TNode> nodes_;
    std::vector<int> roots_;
    bool hasItems_ = false;
};

// The monitoring items of a generation-3 or 4 component, or none.
const TQvMonitoringItems* MonitoringItemsOf(TQVUniversal* driver);

}  // namespace qv
