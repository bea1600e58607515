/*
 * Sorts a protocol component's monitoring items into fixed slots and builds the window's tree of
 * groups, table rows, items and dependants as one vector of nodes that refer to each other by
 * index. It then answers each cell's text, read-only frame, side-panel page and output-command
 * state. Build must run before CellText or ReadOnlyCell, because both index the nodes and groups
 * that Build fills. Captions go through TMonTranslate when they are shown, and channel names go
 * through a TMonChannelLookup, which PluggedChannels binds to whichever module is active at each
 * call.
 */
#include "app/monitoring_model.h"

#include <algorithm>

#include "core/value_text.h"
#include "app/plugged_memory_map.h"
#include "link/qv6v3_shared.h"
#include "settings/channel_groups.h"

namespace qv {
namespace {

struct TSlotText {
    const char* Key;
    const char* BuiltIn;
};

// Indexed by TMonSlot, so the entries must keep the enum's order and count; GroupMonitoringItems
// sizes its slot list from this array.
constexpr TSlotText kSlotTexts[] = {
    {"InternalInfo", "Provozn\xED informace"},
    {"DigInputs", "Digit\xE1ln\xED vstupy"},
    {"DigOutputs", "Digit\xE1ln\xED v\xFDstupy"},
    {"AuxDigInputs", "Pomocn\xE9 digit\xE1ln\xED vstupy"},
    {"UNKNOWN_GROUP", "Nezn\xE1m\xE1 skupina"},
};

// An item without a value object yields an empty text; CellText checks Value on its own to tell
// that case from an empty value.
std::string ValueText(const TQvUniversal_Monitoring& item) {
    std::string text;
    if (item.Value) item.Value->GetText(text);
    return text;
}

// Null when the value is not a digital output, which both request functions turn into a false
// return.
TQvUniversal_Monitoring_DOut* Output(TQvUniversal_Monitoring& item) {
    return dynamic_cast<TQvUniversal_Monitoring_DOut*>(item.Value.get());
}

std::string Numbered(const TMonTranslate& translate, const char* key, const char* builtIn,
                     const TQvUniversal_Monitoring& item) {
    std::string text = translate(key, builtIn);
    text += ' ';
    // Shown one-based: an item with index 0 gets the key's text followed by " 1".
    text += std::to_string(MonitoringIndex(item) + 1);
    return text;
}

}  // namespace

std::int32_t MonitoringIndex(const TQvUniversal_Monitoring& item) {
    const auto* v3 = dynamic_cast<const TQV6v3_Monitoring*>(&item);
    // Items that are not TQV6v3_Monitoring have no index and all count as 0.
    return v3 ? v3->Index : 0;
}

bool MonitoringSlot(const TQvUniversal_Monitoring& item, TMonSlot& slot) {
    const std::uint16_t c = item.TypeCode;
    if (c == 1 || c >= 0xFF00) return false;
    if (c == 0) {
        const auto* v3 = dynamic_cast<const TQV6v3_Monitoring*>(&item);
        // Type-0 items of device group 4 are dropped; every other type-0 item is a digital input.
        if (v3 && v3->Group == 4) return false;
        slot = TMonSlot::DigInputs;
    } else if (c == 0x1000) {
        slot = TMonSlot::DigOutputs;
    } else if (c == 2) {
        slot = TMonSlot::AuxDigInputs;
    } else {
        // Any other code, for example 3 or 0x2000, goes to the catch-all group instead of being
        // dropped.
        slot = TMonSlot::Unknown;
    }
    return true;
}

std::vector<TMonGroup> GroupMonitoringItems(const TQvMonitoringItems& items, const TMonTranslate& translate) {
    // One bucket per slot, tagged in enum order, so a slot's number indexes its bucket directly.
    std::vector<TMonGroup> slots(std::size(kSlotTexts));
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i].Slot = static_cast<TMonSlot>(i);
    for (const auto& item : items) {
        TMonSlot slot;
        // Null entries and items MonitoringSlot rejects are skipped.
        if (item && MonitoringSlot(*item, slot)) slots[static_cast<std::size_t>(slot)].Items.push_back(item.get());
    }
    std::vector<TMonGroup> groups;
    for (TMonGroup& g : slots) {
        // The operating information group stays even when empty, because its rows come from the
        // driver's table, not from items.
        if (g.Slot != TMonSlot::InternalInfo && g.Items.empty()) continue;
        const TSlotText& t = kSlotTexts[static_cast<std::size_t>(g.Slot)];
        g.Caption = translate(t.Key, t.BuiltIn);
        groups.push_back(std::move(g));
    }
    return groups;
}

TMonSide MonitoringSidePanel(const TQvUniversal_Monitoring* item, const TMonTranslate& translate) {
    if (!item) return {};
    const std::uint16_t c = item->TypeCode;
    if (c == 0) return {TMonPage::DIn, Numbered(translate, "DigInput", "Dig. vstup", *item)};
    if (c == 2) return {TMonPage::DIn, Numbered(translate, "AuxDigInput", "Pomocn\xFD vstup", *item)};
    // The checks rise in order, so each band starts where the previous one ends: 0x1005 gives DOut
    // with the IdText, 0x2ABC gives Enum, and 0x5000 and above give no page.
    if (c < 0x1000) return {TMonPage::DIn, item->IdText};
    if (c == 0x1000) return {TMonPage::DOut, Numbered(translate, "DigOutput", "Dig. v\xFDstup", *item)};
    if (c < 0x2000) return {TMonPage::DOut, item->IdText};
    if (c < 0x3000) return {TMonPage::Enum, item->IdText};
    if (c < 0x4000) return {TMonPage::Word, item->IdText};
    if (c < 0x5000) return {TMonPage::String, item->IdText};
    return {};
}

bool RequestOutputChange(TQvUniversal_Monitoring& item) {
    TQvUniversal_Monitoring_DOut* out = Output(item);
    if (!out) return false;
    // Only a text of exactly "1" asks for 0; "0", "P" or an empty text all ask for 1.
    out->RequestState(ValueText(item) != "1");
    return true;
}

bool RequestOutputImpulse(TQvUniversal_Monitoring& item) {
    TQvUniversal_Monitoring_DOut* out = Output(item);
    if (!out) return false;
    out->RequestImpulse();
    return true;
}

TMonOutputCommands MonitoringOutputCommands(TQVUniversal* driver, const TQvUniversal_Monitoring* item,
                                            const TMonTranslate& translate) {
    // Items on any other page get no commands and an empty reason, so nothing is shown below the
    // buttons.
    if (!item || MonitoringSidePanel(item, translate).Page != TMonPage::DOut) return {};
    if (!dynamic_cast<const TQvUniversal_Monitoring_DOut*>(item->Value.get()))
        return {false, translate("OutputNotSwitchable", "Tento v\xFDstup nelze p\xF8" "ep\xEDnat.")};
    // A request set where it cannot reach the device would be lost without a word.
    auto* component = dynamic_cast<TQVGen34Component*>(driver);
    // A driver that is not a TQVGen34Component, or no driver at all, is reported as not connected.
    switch (component ? component->OutputAccess() : TQvOutputAccess::NotConnected) {
        case TQvOutputAccess::Ready:
            return {true, {}};
        case TQvOutputAccess::NotMonitored:
            return {false, translate("OutputsNotMonitored",
                                     "V\xFDstupy lze p\xF8" "ep\xEDnat jen za b\xEChu monitorov\xE1n\xED.")};
        case TQvOutputAccess::NotConnected:
        default:
            return {false, translate("OutputsNotConnected",
                                     "V\xFDstupy lze p\xF8" "ep\xEDnat jen u p\xF8ipojen\xE9ho za\xF8\xEDzen\xED.")};
    }
}

std::string MonitoringAgeText(double now, double updatedAt) {
    // An UpdatedAt of zero means the item was never received.
    if (updatedAt == 0) return "-";
    // `now` is the last refresh's clock reading: a value received since is
    // younger than that, not of negative age.
    return TimeToHmsStr(1, false, std::max(0.0, now - updatedAt));
}

const TQvMonitoringItems* MonitoringItemsOf(TQVUniversal* driver) {
    auto* c = dynamic_cast<TQVGen34Component*>(driver);
    return c ? &c->MonitoringItems : nullptr;
}

TMonChannelLookup PluggedChannels(std::function<IPluggedMemoryMap*()> activeMap) {
    return [activeMap = std::move(activeMap)](bool output, int index, TMonChannelTexts& texts) {
        // The module is fetched again on every call, so the lookup follows plugging and unplugging
        // without being rebuilt.
        IPluggedMemoryMap* map = activeMap ? activeMap() : nullptr;
        if (!map) return false;
        if (output) {
            const VOneDigOutput* r = map->GetDigOutput(index);
            if (!r) return false;
            texts = {r->NameText(), r->StateText(false), r->StateText(true), r->ImpulseText()};
            return true;
        }
        const VOneDigInput* r = map->GetDigInput(index);
        if (!r) return false;
        // Inputs have no pulse text, so Pulse stays empty.
        texts = {r->NameText(), r->StateText(false), r->StateText(true), {}};
        return true;
    };
}

void TMonitoringTree::Clear() {
    driver_ = nullptr;
    groups_.clear();
    nodes_.clear();
    roots_.clear();
    hasItems_ = false;
}

int TMonitoringTree::Add(TKind kind, int parent, int group, TQvUniversal_Monitoring* item) {
    TNode& node = nodes_.emplace_back();
    node.Kind = kind;
    node.Parent = parent;
    node.Group = group;
    node.Item = item;
    // The new node's id is its index in nodes_; Row is its position among its siblings, taken
    // before it is appended, so the first child has Row 0.
    const int id = static_cast<int>(nodes_.size()) - 1;
    if (parent >= 0) {
        nodes_.back().Row = static_cast<int>(nodes_[static_cast<std::size_t>(parent)].Children.size());
        nodes_[static_cast<std::size_t>(parent)].Children.push_back(id);
    } else {
        nodes_.back().Row = static_cast<int>(roots_.size());
        roots_.push_back(id);
    }
    return id;
}

void TMonitoringTree::Build(TQVUniversal* driver, const TQvMonitoringItems* items, const TMonTranslate& translate) {
    Clear();
    driver_ = driver;
    if (!driver || !items) return;
    // Records whether the component had any items at all, even if every one is filtered out of the
    // groups.
    hasItems_ = !items->empty();
    groups_ = GroupMonitoringItems(*items, translate);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const int group = static_cast<int>(g);
        const int root = Add(TKind::Group, -1, group);
        if (groups_[g].Slot == TMonSlot::InternalInfo) {
            // Operating information rows hold no item; CellText asks the driver for their texts
            // cell by cell.
            const int rows = driver->GetMonitoringRowCount();
            for (int r = 0; r < rows; ++r) Add(TKind::TableRow, root, group);
            continue;
        }
        for (TQvUniversal_Monitoring* item : groups_[g].Items) {
            const int row = Add(TKind::Item, root, group, item);
            // Dependants go one level deep: a dependant's own dependants get no rows.
            for (TQvUniversal_Monitoring* dep : item->Dependants)
                Add(TKind::Item, row, group, dep);
        }
    }
}

std::string TMonitoringTree::CellText(int id, int column, double now, const TMonChannelLookup& channels,
                                      const TMonTranslate& translate) const {
    // Before Build, or after Clear, every cell shows "?".
    if (!driver_) return "?";
    const TNode& node = Node(id);
    if (node.Kind == TKind::Group) {
        if (column != 0) return "";
        // Looked up as shown: a language chosen later names the group too.
        const TSlotText& t = kSlotTexts[static_cast<std::size_t>(groups_[static_cast<std::size_t>(node.Group)].Slot)];
        return translate(t.Key, t.BuiltIn);
    }
    // Column 0 of table and item rows is the one-based row within the parent.
    if (column == 0) return std::to_string(node.Row + 1);
    if (node.Kind == TKind::TableRow) {
        std::string text;
        // Table column 1 maps to the driver's column 0, and so on.
        driver_->GetMonitoringText(column - 1, node.Row, text);
        return text;
    }
    // Item rows: column 1 name, 2 "=", 3 value, 4 age, 5 the first dependant's value.
    if (column == 2) return "=";
    const TQvUniversal_Monitoring* item = node.Item;
    if (!item) return "";
    switch (column) {
        case 1:
        case 3: {
            const std::uint16_t c = item->TypeCode;
            const int n = MonitoringIndex(*item);
            const bool hasValue = item->Value != nullptr;
            const std::string v = ValueText(*item);
            TMonChannelTexts r;
            std::string text;
            // Codes 0 to 15 are treated as inputs. Without a module record the name falls back to
            // the translated word with the one-based index, so index 2 shows that word followed by
            // " 3".
            if (c < 16) {
                const bool found = channels && channels(false, n, r);
                if (column == 1)
                    text = found && !r.Name.empty() ? r.Name
                                                    : translate("DigInput", "Vstup") + " " + std::to_string(n + 1);
                else if (found && hasValue)
                    text = v == "1" ? r.On : r.Off;
            } else if ((c & ~0xFu) == 0x1000 && channels && channels(true, n, r)) {
                // Reached for codes 0x1000 to 0x100F, since masking drops the low four bits; a
                // value of "P" shows the module's pulse text.
                if (column == 1)
                    text = !r.Name.empty() ? r.Name : translate("DigOutput", "V\xFDstup") + " " + std::to_string(n + 1);
                else if (hasValue)
                    text = v == "1" ? r.On : v == "P" ? r.Pulse : r.Off;
            }
            if (!text.empty()) return text;
            if (column == 1) return item->IdText;
            return hasValue ? v : "??";
        }
        case 4:
            return MonitoringAgeText(now, item->UpdatedAt);
        case 5: {
            // Only the first dependant is shown, and nothing when it is null.
            if (item->Dependants.empty() || !item->Dependants.front()) return "";
            return ValueText(*item->Dependants.front());
        }
        default:
            return "";
    }
}

bool TMonitoringTree::ReadOnlyCell(int id, int column) const {
    const TNode& node = Node(id);
    if (node.Kind != TKind::Item) return false;
    // Name and value are always framed read-only; column 5 only when a dependant supplies it.
    if (column == 1 || column == 3) return true;
    return column == 5 && node.Item && !node.Item->Dependants.empty();
}

}  // namespace qv
