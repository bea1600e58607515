#include "settings/values.h"

#include <algorithm>

#include "settings/config_image.h"

namespace qv {
namespace {

// Moves the last element into the removed one's place.
template <typename T>
void RemoveSwapLast(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

template <typename T>
bool IsDependant(const std::vector<T*>& list, VSetting* sender) {
    auto* d = dynamic_cast<T*>(sender);
    return d && std::find(list.begin(), list.end(), d) != list.end();
}

template <typename T>
bool BroadcastTo(const std::vector<T*>& list, int op) {
    bool changed = false;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->AcceptsOperation(op)) changed = list[i]->DoOperation(op) || changed;
    }
    return changed;
}

}  // namespace

// --- Dependant bases --------------------------------------------------------

VSettingByteDependant::VSettingByteDependant(VSettingByte* value) : VSetting(value) {
    if (value) value->AddDependant(this);
}

VSettingByteDependant::~VSettingByteDependant() {
    if (auto* value = static_cast<VSettingByte*>(GetOwner())) value->RemoveDependant(this);
}

bool VSettingByteDependant::SetViewValue(std::uint8_t value) {
    if (value == ViewValue) return false;
    ViewValue = value;
    return true;
}

VSettingBitDependant::VSettingBitDependant(VSettingBit* value) : VSetting(value) {
    if (value) value->AddDependant(this);
}

VSettingBitDependant::~VSettingBitDependant() {
    if (auto* value = static_cast<VSettingBit*>(GetOwner())) value->RemoveDependant(this);
}

bool VSettingBitDependant::SetViewValue(std::uint8_t value) {
    if (value == ViewValue) return false;
    ViewValue = value;
    return true;
}

VSettingWordDependant::VSettingWordDependant(VSettingWord* value) : VSetting(value) {
    if (value) value->AddDependant(this);
}

VSettingWordDependant::~VSettingWordDependant() {
    if (auto* value = static_cast<VSettingWord*>(GetOwner())) value->RemoveDependant(this);
}

bool VSettingWordDependant::SetViewValue(std::uint16_t value) {
    if (value == ViewValue) return false;
    ViewValue = value;
    return true;
}

// --- Layout elements of the values ------------------------------------------

bool VSettingByte2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!measureOnly) image.setShowingByte(position, value_.GetValue());
    ++position;
    return true;
}

int VSettingByte2Eep::Measure(VConfigByteArray& image, int position, bool& error, int mask) {
    if (image.GetByteStatus(position) & mask) {
        value_.ImageValue = image.GetByte(mask, position);
    } else {
        image.FlagError(error);
    }
    return 1;
}

bool VSettingByte2Eep::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    value_.LoadValue(image.GetShowingByte(position));
    ++position;
    return false;
}

bool VSettingWord2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!measureOnly) {
        const std::uint16_t v = value_.GetValue();
        image.setShowingByte(position, static_cast<std::uint8_t>(v & 0xFF));
        image.setShowingByte(position + 1, static_cast<std::uint8_t>(v >> 8));
    }
    position += 2;
    return true;
}

int VSettingWord2Eep::Measure(VConfigByteArray& image, int position, bool& error, int mask) {
    if (!(image.GetByteStatus(position) & mask) || !(image.GetByteStatus(position + 1) & mask)) {
        image.FlagError(error);
    }
    return 2;
}

bool VSettingWord2Eep::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    value_.LoadValue(static_cast<std::uint16_t>(image.GetShowingByte(position) +
                                                256 * image.GetShowingByte(position + 1)));
    position += 2;
    return false;
}

// --- VSettingByte -----------------------------------------------------------

VSettingByte::VSettingByte(VSetting* owner)
    : VSetting(owner), Eep(std::make_unique<VSettingByte2Eep>(*this)) {}

VSettingByte::~VSettingByte() {
    std::vector<VSettingByteDependant*> dependants;
    dependants.swap(Dependants);
    for (auto* d : dependants) DestroyOwned(d);
}

int VSettingByte::AddDependant(VSettingByteDependant* dependant) {
    Dependants.push_back(dependant);
    return static_cast<int>(Dependants.size()) - 1;
}

void VSettingByte::RemoveDependant(VSettingByteDependant* dependant) { RemoveSwapLast(Dependants, dependant); }

void VSettingByte::SetValueAndNotify(std::uint8_t value) {
    Value = value;
    if (OnChange) OnChange(this, value);
}

bool VSettingByte::AssignValue(std::uint8_t value) {
    ImageValue = value;
    if (value == Value) return false;
    SetValueAndNotify(value);
    return true;
}

void VSettingByte::LoadValue(std::uint8_t value) {
    AssignValue(value);
    Clean = false;
    MarkDirty();
}

void VSettingByte::Changed(VSetting* sender) {
    if (!IsDependant(Dependants, sender)) return;
    const std::uint8_t view = static_cast<VSettingByteDependant*>(sender)->GetViewValue();
    if (view != Value) SetValueAndNotify(view);
    VSetting::Changed(sender);
}

bool VSettingByte::DoOperation(int op) {
    const bool changed = VSetting::DoOperation(op);
    return BroadcastTo(Dependants, op) || changed;
}

void VSettingByte::Refresh() {
    for (size_t i = 0; i < Dependants.size(); ++i) {
        Dependants[i]->SetViewValue(Value);
        Dependants[i]->Refresh();
    }
    VSetting::Refresh();
    // The length cannot change: the groups above become dirty, not changed.
    Eep->SetChanged(false);
}

bool VSettingByte::Commit() {
    const bool changed = Committed != Value;
    Committed = Value;
    return changed;
}

bool VSettingByte::Revert() {
    if (Value == Committed) return false;
    SetValueAndNotify(Committed);
    return true;
}

// --- VSettingBit ------------------------------------------------------------

VSettingBit::VSettingBit(VSetting* owner) : VSetting(owner) {}

VSettingBit::~VSettingBit() {
    std::vector<VSettingBitDependant*> dependants;
    dependants.swap(Dependants);
    for (auto* d : dependants) DestroyOwned(d);
}

int VSettingBit::AddDependant(VSettingBitDependant* dependant) {
    Dependants.push_back(dependant);
    return static_cast<int>(Dependants.size()) - 1;
}

void VSettingBit::RemoveDependant(VSettingBitDependant* dependant) { RemoveSwapLast(Dependants, dependant); }

void VSettingBit::LoadValue(std::uint8_t value) {
    if (value != Value) {
        Value = value;
        VSetting::Changed(this);  // the bit byte above recomputes its byte
    }
    Clean = false;
    MarkDirty();
}

bool VSettingBit::SetValue(std::uint8_t value) {
    if (value == Value) return false;
    Value = value;
    return true;
}

void VSettingBit::Changed(VSetting* sender) {
    if (!IsDependant(Dependants, sender)) return;
    Value = static_cast<VSettingBitDependant*>(sender)->GetViewValue();
    VSetting::Changed(sender);
}

bool VSettingBit::DoOperation(int op) {
    const bool changed = VSetting::DoOperation(op);
    return BroadcastTo(Dependants, op) || changed;
}

void VSettingBit::Refresh() {
    for (size_t i = 0; i < Dependants.size(); ++i) {
        Dependants[i]->SetViewValue(Value);
        Dependants[i]->Refresh();
    }
    VSetting::Refresh();
}

bool VSettingBit::Commit() {
    const bool changed = Committed != Value;
    Committed = Value;
    return changed;
}

bool VSettingBit::Revert() {
    const bool changed = Committed != Value;
    Value = Committed;
    return changed;
}

// --- VSettingWord -----------------------------------------------------------

VSettingWord::VSettingWord(VSetting* owner)
    : VSetting(owner), Eep(std::make_unique<VSettingWord2Eep>(*this)) {}

VSettingWord::~VSettingWord() {
    std::vector<VSettingWordDependant*> dependants;
    dependants.swap(Dependants);
    for (auto* d : dependants) DestroyOwned(d);
}

int VSettingWord::AddDependant(VSettingWordDependant* dependant) {
    Dependants.push_back(dependant);
    return static_cast<int>(Dependants.size()) - 1;
}

void VSettingWord::RemoveDependant(VSettingWordDependant* dependant) { RemoveSwapLast(Dependants, dependant); }

void VSettingWord::LoadValue(std::uint16_t value) {
    Value = value;
    Clean = false;
    MarkDirty();
}

bool VSettingWord::SetValue(std::uint16_t value) {
    if (value == Value) return false;
    Value = value;
    return true;
}

void VSettingWord::Changed(VSetting* sender) {
    if (!IsDependant(Dependants, sender)) return;
    Value = static_cast<VSettingWordDependant*>(sender)->GetViewValue();
    VSetting::Changed(sender);
}

bool VSettingWord::DoOperation(int op) {
    const bool changed = VSetting::DoOperation(op);
    return BroadcastTo(Dependants, op) || changed;
}

void VSettingWord::Refresh() {
    for (size_t i = 0; i < Dependants.size(); ++i) {
        Dependants[i]->SetViewValue(Value);
        Dependants[i]->Refresh();
    }
    VSetting::Refresh();
    Eep->SetChanged(false);
}

bool VSettingWord::Commit() {
    const bool changed = Committed != Value;
    Committed = Value;
    return changed;
}

bool VSettingWord::Revert() {
    const bool changed = Committed != Value;
    Value = Committed;
    return changed;
}

// --- VSettingBitByte --------------------------------------------------------

VSettingBitByte::VSettingBitByte(VSettingByte* value) : VSettingByteDependant(value) {
    for (auto& bit : Bits) bit = new VSettingBit(this);
}

VSettingBitByte::~VSettingBitByte() {
    for (auto& bit : Bits) {
        DestroyOwned(bit);
        bit = nullptr;
    }
}

VSettingBit* VSettingBitByte::GetBit(int i) const { return i >= 0 && i < 8 ? Bits[static_cast<size_t>(i)] : nullptr; }

void VSettingBitByte::Changed(VSetting* sender) {
    std::uint8_t view = 0;
    for (int i = 0; i < 8; ++i) {
        if (Bits[static_cast<size_t>(i)]->GetValue() != 0) view |= static_cast<std::uint8_t>(1 << i);
    }
    ViewValue = view;
    VSettingByteDependant::Changed(sender);
}

bool VSettingBitByte::DoOperation(int op) {
    bool changed = VSettingByteDependant::DoOperation(op);
    for (VSettingBit* bit : Bits) {
        if (bit->AcceptsOperation(op)) changed = bit->DoOperation(op) || changed;
    }
    return changed;
}

void VSettingBitByte::Refresh() {
    for (int i = 0; i < 8; ++i) {
        VSettingBit* bit = Bits[static_cast<size_t>(i)];
        bit->SetValue(static_cast<std::uint8_t>((ViewValue >> i) & 1));
        bit->Refresh();
    }
    VSettingByteDependant::Refresh();
}

bool VSettingBitByte::Commit() {
    const bool changed = ViewCommitted != ViewValue;
    ViewCommitted = ViewValue;
    return changed;
}

bool VSettingBitByte::Revert() {
    const bool changed = ViewCommitted != ViewValue;
    ViewValue = ViewCommitted;
    return changed;
}

}  // namespace qv
