// Byte, bit and 16-bit word values. Each keeps its current and committed
// state and a list of dependants: bindings that show it in a control,
// constraints that keep it consistent, and the bit view that splits a byte
// into eight bits. A dependant holds a view value of its own: when the user
// edits a control the binding changes its view value and reports Changed,
// and the value takes it; on refresh the value pushes itself into every
// dependant. Byte and word values bring their own layout element.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "settings/layout.h"
#include "settings/setting.h"

namespace qv {

class VSettingByte;
class VSettingBit;
class VSettingWord;

// What every dependant base holds: a view value of its own.
template <typename TView>
class TSettingDependant : public VSetting {
public:
    using TViewType = TView;
    virtual TView GetViewValue() const { return ViewValue; }
    virtual bool SetViewValue(TView value) {
        if (value == ViewValue) return false;
        ViewValue = value;
        return true;
    }

protected:
    using VSetting::VSetting;
    std::function<void()> LoadUndo() override {
        return [this, flags = VSetting::LoadUndo(), view = ViewValue] {
            ViewValue = view;
            flags();
        };
    }

    TView ViewValue{};
};

// Dependant bases: made by their value (MakeDependant), which gives itself
// as their owner and frees them with itself.
class VSettingByteDependant : public TSettingDependant<std::uint8_t> {
public:
    explicit VSettingByteDependant(VSettingByte* value);
};

class VSettingBitDependant : public TSettingDependant<std::uint8_t> {
public:
    explicit VSettingBitDependant(VSettingBit* value);
};

class VSettingWordDependant : public TSettingDependant<std::uint16_t> {
public:
    explicit VSettingWordDependant(VSettingWord* value);
};

// The dependants of a value: owned, freed with it in the order they were
// made, each told the value on refresh. Each knows its place in the list,
// so finding and freeing one takes no search.
template <typename TDependant>
class TDependantList {
public:
    TDependantList() = default;
    ~TDependantList() {
        for (auto& d : items_) d.reset();
    }
    TDependantList(const TDependantList&) = delete;
    TDependantList& operator=(const TDependantList&) = delete;

    template <typename T, typename TValue, typename... Args>
    T* Make(TValue* value, Args&&... args) {
        auto dependant = std::make_unique<T>(value, std::forward<Args>(args)...);
        T* made = dependant.get();
        made->Slot = static_cast<int>(items_.size());
        items_.push_back(std::move(dependant));
        return made;
    }
    // The last dependant moves into the freed one's place.
    void Destroy(TDependant* dependant) {
        if (!Holds(dependant)) return;
        const auto slot = static_cast<size_t>(dependant->Slot);
        std::unique_ptr<TDependant> freed = std::move(items_[slot]);
        if (slot + 1 < items_.size()) {
            items_[slot] = std::move(items_.back());
            items_[slot]->Slot = static_cast<int>(slot);
        }
        items_.pop_back();
    }
    // The dependant among these that `sender` is, or none.
    TDependant* Find(VSetting* sender) const {
        return Holds(sender) ? items_[static_cast<size_t>(sender->Slot)].get() : nullptr;
    }
    bool Broadcast(VSettingOperation op) {
        bool changed = false;
        // By index: a handler may make dependants.
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i]->AcceptsOperation(op)) changed = items_[i]->DoOperation(op) || changed;
        }
        return changed;
    }
    template <typename TView>
    void Push(TView value) {
        for (size_t i = 0; i < items_.size(); ++i) {
            items_[i]->SetViewValue(value);
            items_[i]->Refresh();
        }
    }

private:
    bool Holds(const VSetting* setting) const {
        return setting && setting->Slot >= 0 && static_cast<size_t>(setting->Slot) < items_.size() &&
               items_[static_cast<size_t>(setting->Slot)].get() == setting;
    }

    std::vector<std::unique_ptr<TDependant>> items_;
};

// What the byte, bit, word and byte-string values share: the current value,
// the committed copy and the dependants, with the edit cycle over them. A
// dependant the user changed hands its view value over (TakeView); a refresh
// pushes the value into every dependant; a commit copies the value, a revert
// brings the committed copy back (RestoreCommitted). Each kind says in the
// hooks how it notifies and what its layout element learns from a refresh.
template <typename TSelf, typename TValue, typename TDependant>
class TSettingValue : public VSetting {
public:
    // Makes a dependant of this value (its constructor gets the value, then
    // `args`), owned by the value and freed with it.
    template <typename T, typename... Args>
    T* MakeDependant(Args&&... args) {
        return Dependants.template Make<T>(static_cast<TSelf*>(this), std::forward<Args>(args)...);
    }
    // Frees a dependant of this value at once.
    void DestroyDependant(TDependant* dependant) { Dependants.Destroy(dependant); }
    const TValue& GetCommittedValue() const { return Committed; }

    // Only a dependant of this value changes it.
    void Changed(VSetting* sender) override {
        TDependant* dependant = Dependants.Find(sender);
        if (!dependant) return;
        RememberForLoad();
        TakeView(dependant->GetViewValue());
        VSetting::Changed(sender);
    }
    bool DoOperation(VSettingOperation op) override {
        const bool changed = VSetting::DoOperation(op);
        return Dependants.Broadcast(op) || changed;
    }
    void Refresh() override {
        Dependants.Push(Value);
        VSetting::Refresh();
        RefreshElement();
    }
    bool Commit() override {
        const bool changed = Committed != Value;
        Committed = Value;
        return changed;
    }
    bool Revert() override {
        if (Value == Committed) return false;
        RestoreCommitted();
        return true;
    }

protected:
    explicit TSettingValue(VSetting* owner) : VSetting(owner) {}

    // A dependant's view value after the user changed it; plain assignment.
    virtual void TakeView(const TValue& view) { Value = view; }
    // Brings an earlier value back (a revert, a refused parse); plain
    // assignment, the kinds that notify do so.
    virtual void RestoreValue(const TValue& value) { Value = value; }
    // Revert found a value other than the committed one.
    void RestoreCommitted() { RestoreValue(Committed); }
    std::function<void()> LoadUndo() override {
        return [this, flags = VSetting::LoadUndo(), value = Value] {
            if (Value != value) RestoreValue(value);
            flags();
        };
    }
    // After a refresh: tells the layout element, if any, that it may differ.
    virtual void RefreshElement() {}

    TValue Value{};
    TValue Committed{};
    TDependantList<TDependant> Dependants;
};

// One byte in the image: the value itself.
class VSettingByte2Eep : public VEepSetting {
public:
    explicit VSettingByte2Eep(VSettingByte& value) : value_(value) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    VSettingByte& value_;
};

// Two bytes in the image, low byte first.
class VSettingWord2Eep : public VEepSetting {
public:
    explicit VSettingWord2Eep(VSettingWord& value) : value_(value) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    VSettingWord& value_;
};

// Fires OnChange whenever its value changes, assigned or edited; its layout
// element keeps its length.
class VSettingByte : public TSettingValue<VSettingByte, std::uint8_t, VSettingByteDependant> {
public:
    explicit VSettingByte(VSetting* owner);

    virtual std::uint8_t GetValue() const { return Value; }
    // A value from the device, a file, XML or a builder's default: the next
    // refresh repaints it and the next commit makes it the committed value.
    virtual void LoadValue(std::uint8_t value);

    // Sets the value (and the image value); fires OnChange when it differs.
    bool AssignValue(std::uint8_t value);
    // The byte the last measure of the layout element found (or the last
    // value assigned).
    std::uint8_t GetImageValue() const { return ImageValue; }
    VSettingByte2Eep* GetEep() { return Eep.get(); }

    std::function<void(VSettingByte* sender, std::uint8_t value)> OnChange;

protected:
    void TakeView(const std::uint8_t& view) override;
    void RestoreValue(const std::uint8_t& value) override { SetValueAndNotify(value); }
    // The length cannot change: the groups above become dirty, not changed.
    void RefreshElement() override { Eep->SetChanged(false); }

    std::uint8_t ImageValue = 0;

private:
    friend class VSettingByte2Eep;
    void SetValueAndNotify(std::uint8_t value);
    std::unique_ptr<VSettingByte2Eep> Eep;
};

// A one-bit value without a place in the image of its own: bits reach the
// memory through the byte a VSettingBitByte splits.
class VSettingBit : public TSettingValue<VSettingBit, std::uint8_t, VSettingBitDependant> {
public:
    explicit VSettingBit(VSetting* owner);

    virtual std::uint8_t GetValue() const { return Value; }
    virtual void LoadValue(std::uint8_t value);
    // Plain assignment without any notification.
    bool SetValue(std::uint8_t value);
};

class VSettingWord : public TSettingValue<VSettingWord, std::uint16_t, VSettingWordDependant> {
public:
    explicit VSettingWord(VSetting* owner);

    std::uint16_t GetValue() const { return Value; }
    void LoadValue(std::uint16_t value);
    // Plain assignment without any notification.
    bool SetValue(std::uint16_t value);
    // The value a clean word returns to (a binding's starting value).
    void SetCommittedValue(std::uint16_t value) { Committed = value; }
    VSettingWord2Eep* GetEep() { return Eep.get(); }

protected:
    void RefreshElement() override { Eep->SetChanged(false); }

private:
    std::unique_ptr<VSettingWord2Eep> Eep;
};

// Shows a byte as eight bit values: a change of a bit recombines the byte,
// a refresh of the byte splits it into the bits without notifications.
class VSettingBitByte : public VSettingByteDependant {
public:
    explicit VSettingBitByte(VSettingByte* value);

    // Bit i for 0 to 7, none outside.
    VSettingBit* GetBit(int i) const;

    void Changed(VSetting* sender) override;
    bool DoOperation(VSettingOperation op) override;
    void Refresh() override;
    bool Commit() override;
    bool Revert() override;

private:
    std::array<std::unique_ptr<VSettingBit>, 8> Bits;
    std::uint8_t ViewCommitted = 0;
};

}  // namespace qv
