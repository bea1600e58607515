/*
 * Implements the byte, bit and word values and their layout elements. A layout element writes or
 * parses its value at a running image position and advances it by the value's length, while
 * Measure checks that those image bytes carry the status asked for. Byte values notify through
 * OnChange on every real change; bit and word values assign plainly. Each LoadValue remembers the
 * old state for undo, then marks the value unclean and dirty. VSettingBitByte sits between a byte
 * and its eight bits: it recombines them when a bit changes and splits the byte into them on
 * refresh.
 */
#include "settings/values.h"

#include "settings/config_image.h"

namespace qv {

// --- Dependant bases --------------------------------------------------------

VSettingByteDependant::VSettingByteDependant(VSettingByte* value) : TSettingDependant(value) {}

VSettingBitDependant::VSettingBitDependant(VSettingBit* value) : TSettingDependant(value) {}

VSettingWordDependant::VSettingWordDependant(VSettingWord* value) : TSettingDependant(value) {}

// --- Layout elements of the values ------------------------------------------

bool VSettingByte2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // With measureOnly the position still advances, so a caller can get a layout's length without
    // touching the image.
    if (!measureOnly) image.setShowingByte(position, value_.GetValue());
    ++position;
    return true;
}

int VSettingByte2Eep::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    // A byte carrying none of the mask's status bits flags an error; otherwise the image byte
    // becomes ImageValue. The length 1 is returned either way.
    if (image.GetByteStatus(position) & mask) {
        value_.ImageValue = image.GetByte(mask, position);
    } else {
        image.FlagError(error);
    }
    return 1;
}

TParseResult VSettingByte2Eep::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    value_.LoadValue(image.GetShowingByte(position));
    ++position;
    return TParseResult::Parsed;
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

int VSettingWord2Eep::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    // Both bytes must carry a status bit of the mask; unlike the byte element, nothing is stored.
    if (!(image.GetByteStatus(position) & mask) || !(image.GetByteStatus(position + 1) & mask)) {
        image.FlagError(error);
    }
    return 2;
}

TParseResult VSettingWord2Eep::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    value_.LoadValue(static_cast<std::uint16_t>(image.GetShowingByte(position) +
                                                256 * image.GetShowingByte(position + 1)));
    position += 2;
    return TParseResult::Parsed;
}

// --- VSettingByte -----------------------------------------------------------

VSettingByte::VSettingByte(VSetting* owner)
    : TSettingValue(owner), Eep(std::make_unique<VSettingByte2Eep>(*this)) {}

void VSettingByte::SetValueAndNotify(std::uint8_t value) {
    Value = value;
    if (OnChange) OnChange(this, value);
}

// ImageValue follows even an equal value; the result is true, and OnChange fires, only when Value
// changes.
bool VSettingByte::AssignValue(std::uint8_t value) {
    ImageValue = value;
    if (value == Value) return false;
    SetValueAndNotify(value);
    return true;
}

void VSettingByte::LoadValue(std::uint8_t value) {
    // Remembered before the change, so undoing the load restores the earlier value.
    RememberForLoad();
    AssignValue(value);
    Clean = false;
    MarkDirty();
}

void VSettingByte::TakeView(const std::uint8_t& view) {
    // Notifies only for a differing view, so an unchanged control does not fire OnChange.
    if (view != Value) SetValueAndNotify(view);
}

// --- VSettingBit ------------------------------------------------------------

VSettingBit::VSettingBit(VSetting* owner) : TSettingValue(owner) {}

void VSettingBit::LoadValue(std::uint8_t value) {
    RememberForLoad();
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

// --- VSettingWord -----------------------------------------------------------

VSettingWord::VSettingWord(VSetting* owner)
    : TSettingValue(owner), Eep(std::make_unique<VSettingWord2Eep>(*this)) {}

void VSettingWord::LoadValue(std::uint16_t value) {
    RememberForLoad();
    Value = value;
    Clean = false;
    MarkDirty();
}

bool VSettingWord::SetValue(std::uint16_t value) {
    if (value == Value) return false;
    Value = value;
    return true;
}

// --- VSettingBitByte --------------------------------------------------------

VSettingBitByte::VSettingBitByte(VSettingByte* value) : VSettingByteDependant(value) {
    // Each bit has this bit byte as its owner, which is where a loaded bit reports its change.
    for (auto& bit : Bits) bit = std::make_unique<VSettingBit>(this);
}

VSettingBit* VSettingBitByte::GetBit(int i) const {
    return i >= 0 && i < 8 ? Bits[static_cast<size_t>(i)].get() : nullptr;
}

void VSettingBitByte::Changed(VSetting* sender) {
    RememberForLoad();
    // Bit i sets bit i of the view, so bits 0 and 2 set give 0x05.
    std::uint8_t view = 0;
    for (int i = 0; i < 8; ++i) {
        if (Bits[static_cast<size_t>(i)]->GetValue() != 0) view |= static_cast<std::uint8_t>(1 << i);
    }
    ViewValue = view;
    VSettingByteDependant::Changed(sender);
}

bool VSettingBitByte::DoOperation(VSettingOperation op) {
    bool changed = VSettingByteDependant::DoOperation(op);
    for (const auto& bit : Bits) {
        // The bit's operation is called before the ||, so a change already found never skips it.
        if (bit->AcceptsOperation(op)) changed = bit->DoOperation(op) || changed;
    }
    return changed;
}

void VSettingBitByte::Refresh() {
    for (int i = 0; i < 8; ++i) {
        VSettingBit* bit = Bits[static_cast<size_t>(i)].get();
        // Plain SetValue, so splitting the byte into bits reports no change back into Changed.
        bit->SetValue(static_cast<std::uint8_t>((ViewValue >> i) & 1));
        bit->Refresh();
    }
    VSettingByteDependant::Refresh();
}

bool VSettingBitByte::Commit() {
    // Commit and revert cover only the view byte; the bits follow it on the next refresh.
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
