// Byte, bit and 16-bit word values. Each keeps its current and committed
// state and a list of dependants: bindings that show it in a control,
// constraints that keep it consistent, and the bit view that splits a byte
// into eight bits. A dependant holds a view value of its own: when the user
// edits a control the binding changes its view value and reports Changed,
// and the value takes it; on refresh the value pushes itself into every
// dependant. Byte and word values bring their own layout element.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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
    virtual TView GetViewValue() { return ViewValue; }
    virtual bool SetViewValue(TView value) {
        if (value == ViewValue) return false;
        ViewValue = value;
        return true;
    }

protected:
    using VSetting::VSetting;
    TView ViewValue{};
};

// Dependant bases: created with the value as owner, which registers them
// and frees them with itself; a dependant destroyed first leaves its value.
class VSettingByteDependant : public TSettingDependant<std::uint8_t> {
public:
    explicit VSettingByteDependant(VSettingByte* value);
    ~VSettingByteDependant() override;
};

class VSettingBitDependant : public TSettingDependant<std::uint8_t> {
public:
    explicit VSettingBitDependant(VSettingBit* value);
    ~VSettingBitDependant() override;
};

class VSettingWordDependant : public TSettingDependant<std::uint16_t> {
public:
    explicit VSettingWordDependant(VSettingWord* value);
    ~VSettingWordDependant() override;
};

// The dependants of a value, in the order they were added: owned, freed
// with it, each told the value on refresh.
template <typename TDependant>
class TDependantList {
public:
    TDependantList() = default;
    ~TDependantList() {
        std::vector<TDependant*> items;
        items.swap(items_);
        for (TDependant* d : items) VSetting::DestroyOwned(d);
    }
    TDependantList(const TDependantList&) = delete;
    TDependantList& operator=(const TDependantList&) = delete;

    int Add(TDependant* dependant) {
        items_.push_back(dependant);
        return static_cast<int>(items_.size()) - 1;
    }
    // The last dependant moves into the removed one's place.
    void Remove(TDependant* dependant) {
        const auto it = std::find(items_.begin(), items_.end(), dependant);
        if (it == items_.end()) return;
        *it = items_.back();
        items_.pop_back();
    }
    // The dependant among these that `sender` is, or none.
    TDependant* Find(VSetting* sender) const {
        auto* d = dynamic_cast<TDependant*>(sender);
        return d && std::find(items_.begin(), items_.end(), d) != items_.end() ? d : nullptr;
    }
    bool Broadcast(int op) {
        bool changed = false;
        // By index: a handler may add dependants.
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
    std::vector<TDependant*> items_;
};

// One byte in the image: the value itself.
class VSettingByte2Eep : public VEepSetting {
public:
    explicit VSettingByte2Eep(VSettingByte& value) : value_(value) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, int mask) override;
    bool Parse(VConfigByteArray& image, int& position, int length) override;

private:
    VSettingByte& value_;
};

// Two bytes in the image, low byte first.
class VSettingWord2Eep : public VEepSetting {
public:
    explicit VSettingWord2Eep(VSettingWord& value) : value_(value) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, int mask) override;
    bool Parse(VConfigByteArray& image, int& position, int length) override;

private:
    VSettingWord& value_;
};

class VSettingByte : public VSetting {
public:
    explicit VSettingByte(VSetting* owner);

    virtual int AddDependant(VSettingByteDependant* dependant);
    virtual void RemoveDependant(VSettingByteDependant* dependant);
    virtual std::uint8_t GetValue() { return Value; }
    // A value from the device, a file, XML or a builder's default: the next
    // refresh repaints it and the next commit makes it the committed value.
    virtual void LoadValue(std::uint8_t value);

    // Sets the value (and the image value); fires OnChange when it differs.
    bool AssignValue(std::uint8_t value);
    // The byte the last measure of the layout element found (or the last
    // value assigned).
    std::uint8_t GetImageValue() const { return ImageValue; }
    VSettingByte2Eep* GetEep() { return Eep.get(); }

    void Changed(VSetting* sender) override;
    bool DoOperation(int op) override;
    void Refresh() override;
    bool Commit() override;
    bool Revert() override;

    std::function<void(VSettingByte* sender, std::uint8_t value)> OnChange;

protected:
    std::uint8_t Value = 0;
    std::uint8_t Committed = 0;
    std::uint8_t ImageValue = 0;
    TDependantList<VSettingByteDependant> Dependants;

private:
    friend class VSettingByte2Eep;
    void SetValueAndNotify(std::uint8_t value);
    std::unique_ptr<VSettingByte2Eep> Eep;
};

// A one-bit value without a place in the image of its own: bits reach the
// memory through the byte a VSettingBitByte splits.
class VSettingBit : public VSetting {
public:
    explicit VSettingBit(VSetting* owner);

    virtual int AddDependant(VSettingBitDependant* dependant);
    virtual void RemoveDependant(VSettingBitDependant* dependant);
    virtual std::uint8_t GetValue() { return Value; }
    virtual void LoadValue(std::uint8_t value);
    // Plain assignment without any notification.
    bool SetValue(std::uint8_t value);

    void Changed(VSetting* sender) override;
    bool DoOperation(int op) override;
    void Refresh() override;
    bool Commit() override;
    bool Revert() override;

protected:
    std::uint8_t Value = 0;
    std::uint8_t Committed = 0;
    TDependantList<VSettingBitDependant> Dependants;
};

class VSettingWord : public VSetting {
public:
    explicit VSettingWord(VSetting* owner);

    int AddDependant(VSettingWordDependant* dependant);
    void RemoveDependant(VSettingWordDependant* dependant);
    std::uint16_t GetValue() const { return Value; }
    void LoadValue(std::uint16_t value);
    // Plain assignment without any notification.
    bool SetValue(std::uint16_t value);
    VSettingWord2Eep* GetEep() { return Eep.get(); }

    void Changed(VSetting* sender) override;
    bool DoOperation(int op) override;
    void Refresh() override;
    bool Commit() override;
    bool Revert() override;

protected:
    std::uint16_t Value = 0;
    std::uint16_t Committed = 0;
    TDependantList<VSettingWordDependant> Dependants;

private:
    std::unique_ptr<VSettingWord2Eep> Eep;
};

// Shows a byte as eight bit values: a change of a bit recombines the byte,
// a refresh of the byte splits it into the bits without notifications.
class VSettingBitByte : public VSettingByteDependant {
public:
    explicit VSettingBitByte(VSettingByte* value);
    ~VSettingBitByte() override;

    // Bit i for 0 to 7, none outside.
    VSettingBit* GetBit(int i) const;

    void Changed(VSetting* sender) override;
    bool DoOperation(int op) override;
    void Refresh() override;
    bool Commit() override;
    bool Revert() override;

private:
    std::array<VSettingBit*, 8> Bits{};  // owned
    std::uint8_t ViewCommitted = 0;
};

}  // namespace qv
