#include "app/monitoring_model.h"

#include "core/value_text.h"

namespace qv {
namespace {

struct TSlotText {
    const char* Key;
    const char* BuiltIn;
};

constexpr TSlotText kSlotTexts[] = {
    {"InternalInfo", "Provozn\xED informace"},
    {"DigInputs", "Digit\xE1ln\xED vstupy"},
    {"DigOutputs", "Digit\xE1ln\xED v\xFDstupy"},
    {"AuxDigInputs", "Pomocn\xE9 digit\xE1ln\xED vstupy"},
    {"UNKNOWN_GROUP", "Nezn\xE1m\xE1 skupina"},
};

std::string ValueText(const TQvUniversal_Monitoring& item) {
    std::string text;
    if (item.Value) item.Value->GetText(text);
    return text;
}

TQvUniversal_Monitoring_DOut* Output(TQvUniversal_Monitoring& item) {
    return dynamic_cast<TQvUniversal_Monitoring_DOut*>(item.Value.get());
}

std::string Numbered(const TMonTranslate& translate, const char* key, const char* builtIn,
                     const TQvUniversal_Monitoring& item) {
    std::string text = translate(key, builtIn);
    text += ' ';
    text += std::to_string(MonitoringIndex(item) + 1);
    return text;
}

}  // namespace

std::int32_t MonitoringIndex(const TQvUniversal_Monitoring& item) {
    const auto* v3 = dynamic_cast<const TQV6v3_Monitoring*>(&item);
    return v3 ? v3->Index : 0;
}

bool MonitoringSlot(const TQvUniversal_Monitoring& item, TMonSlot& slot) {
    const std::uint16_t c = item.TypeCode;
    if (c == 1 || c >= 0xFF00) return false;
    if (c == 0) {
        const auto* v3 = dynamic_cast<const TQV6v3_Monitoring*>(&item);
        if (v3 && v3->Group == 4) return false;
        slot = TMonSlot::DigInputs;
    } else if (c == 0x1000) {
        slot = TMonSlot::DigOutputs;
    } else if (c == 2) {
        slot = TMonSlot::AuxDigInputs;
    } else {
        slot = TMonSlot::Unknown;
    }
    return true;
}

std::vector<TMonGroup> GroupMonitoringItems(const TQvMonitoringItems& items, const TMonTranslate& translate) {
    std::vector<TMonGroup> slots(std::size(kSlotTexts));
    for (std::size_t i = 0; i < slots.size(); ++i) slots[i].Slot = static_cast<TMonSlot>(i);
    for (const auto& item : items) {
        TMonSlot slot;
        if (item && MonitoringSlot(*item, slot)) slots[static_cast<std::size_t>(slot)].Items.push_back(item.get());
    }
    std::vector<TMonGroup> groups;
    for (TMonGroup& g : slots) {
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
    out->RequestState(ValueText(item) != "1");
    return true;
}

bool RequestOutputImpulse(TQvUniversal_Monitoring& item) {
    TQvUniversal_Monitoring_DOut* out = Output(item);
    if (!out) return false;
    out->RequestImpulse();
    return true;
}

std::string MonitoringAgeText(double now, double updatedAt) {
    if (updatedAt == 0) return "-";
    return TimeToHmsStr(1, false, now - updatedAt);
}

}  // namespace qv
