// The layout tree: where every setting lives in the configuration memory.
// Elements are laid one after another from address 0 in the order a device
// module adds them; each can write itself into the image's bytes to write,
// measure its length in the image and parse itself back. Groups nest
// elements; the special elements hold constant bytes, reserved runs,
// addresses of other groups, the used length, checksums and CRC-16 groups.
// Elements reach the application's services through the image they are
// given. A group reports a child added twice while a module builds it,
// outside any pass, so it is made with the message sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/message_sink.h"

namespace qv {

class VConfigByteArray;
class VEepSettingGroup;

// Status bits of one address of the configuration image; also the masks of
// the layout measure pass (bsMirrorValid measures the device bytes,
// bsShowingValid the bytes to write).
enum TByteStatus : int {
    bsReadOnce = 64,          // device byte read once, not yet confirmed
    bsMirrorValid = 32,       // device byte valid
    bsShowingValid = 16,      // byte to write valid
    bsInMemory = 8,           // address inside the device memory
    bsShowingInMemory = 4,    // byte to write valid and inside the memory
    bsToRead = 2,             // still to be read
    bsToWrite = 1,            // must be written
};

// What reading an element back from the bytes to write gave.
enum class [[nodiscard]] TParseResult { Parsed, Failed };

// An address pointer that was never given an address.
inline constexpr int kAddrUnset = 70000;
// What an absent group's pointer holds in the memory.
inline constexpr int kAddrAbsent = 0xFFFF;

// CRC-16/MODBUS: initial value 0xFFFF, reflected polynomial 0xA001, no final XOR.
std::uint16_t Crc16Modbus(const std::uint8_t* data, std::size_t length, std::uint16_t crc = 0xFFFF);

class VEepSetting {
public:
    VEepSetting() = default;
    // Leaves its group, so a group never holds a freed element.
    virtual ~VEepSetting();
    VEepSetting(const VEepSetting&) = delete;
    VEepSetting& operator=(const VEepSetting&) = delete;

    // Lays the element out at `position` and advances past it; with
    // measureOnly it only advances (pointers still learn their addresses).
    virtual bool Write(VConfigByteArray& image, int& position, bool measureOnly) = 0;
    // The element's length as found in the image at `position`, reading the
    // device bytes for bsMirrorValid and the bytes to write for
    // bsShowingValid; flags `error` when a byte it needs lacks the mask in
    // its status.
    virtual int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) = 0;
    // Reads the element back from the bytes to write, `length` of them as
    // measured.
    virtual TParseResult Parse(VConfigByteArray& image, int& position, int length) = 0;

    bool IsChanged() const { return changed; }
    // ORs the flag in and marks the groups above dirty (and changed with it).
    void SetChanged(bool flag);
    VEepSettingGroup* GetParent() const { return parent; }

protected:
    bool changed = true;

private:
    friend class VEepSettingGroup;
    VEepSettingGroup* parent = nullptr;
};

// An ordered, named group; it does not own its children. A child added to a
// second group is a builder's mistake, shown through `messages`.
class VEepSettingGroup : public VEepSetting {
public:
    VEepSettingGroup(IMessageSink& messages, std::string name);
    ~VEepSettingGroup() override;

    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

    virtual VEepSettingGroup* addSubSetting(VEepSetting* child);
    virtual void MarkChanged();

    void ClearDirty() { dirty = false; }
    bool IsDirty() const { return dirty; }
    const std::string& GetName() const { return name; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }
    const std::vector<VEepSetting*>& Children() const { return children; }

protected:
    // Writes the children one after another (the group's own work).
    bool WriteChildren(VConfigByteArray& image, int& position, bool measureOnly);

private:
    friend class VEepSetting;
    // A search of the children: it runs only when an element is freed
    // before its group or moved to another, never in a layout pass.
    void Forget(VEepSetting* child);

    IMessageSink& messages_;
    std::vector<VEepSetting*> children;
    bool dirty = true;
    std::string name;
    bool enabled = true;
};

// The layout elements a device module makes (the controller's list while the
// module is plugged): owned here, since groups do not own their children, and
// freed together in the order they were made. An element made of parts of
// its own (a value's element, a group's pointers) holds them itself.
class TEepSettingList {
public:
    explicit TEepSettingList(IMessageSink& messages) : messages_(messages) {}
    ~TEepSettingList() { Clear(); }
    TEepSettingList(const TEepSettingList&) = delete;
    TEepSettingList& operator=(const TEepSettingList&) = delete;

    // Makes an element with `args`; a group gets the list's message sink
    // before them.
    template <typename T, typename... Args>
    T* Make(Args&&... args) {
        std::unique_ptr<T> element;
        if constexpr (std::is_constructible_v<T, IMessageSink&, Args&&...>) {
            element = std::make_unique<T>(messages_, std::forward<Args>(args)...);
        } else {
            element = std::make_unique<T>(std::forward<Args>(args)...);
        }
        T* made = element.get();
        elements_.push_back(std::move(element));
        return made;
    }
    // Frees every element, first made first: a group usually goes before
    // its children and lets them go at once.
    void Clear() {
        for (auto& element : elements_) element.reset();
        elements_.clear();
    }
    std::size_t Count() const { return elements_.size(); }

private:
    IMessageSink& messages_;
    std::vector<std::unique_ptr<VEepSetting>> elements_;
};

// One constant byte; parsing fails when the image holds another value.
class VESFixedByte : public VEepSetting {
public:
    explicit VESFixedByte(std::uint8_t value) : value_(value) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

protected:
    std::uint8_t value_;
};

// A constant byte sent on every write and not compared when read back.
class VESFixedByteWA : public VESFixedByte {
public:
    explicit VESFixedByteWA(std::uint8_t value) : VESFixedByte(value) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;
};

// n reserved bytes, written as 0 unless a byte is already pending there.
class VESReserved : public VEepSetting {
public:
    explicit VESReserved(int count) : count_(count) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

private:
    int count_;
};

// Holds the address of another element; 0 and 70000 count as unset.
class VESAddr : public VEepSetting {
public:
    static bool IsSet(int address) { return address != 0 && address != kAddrUnset; }

    // Stores the address in a measuring pass (or when it is the stored one);
    // a real pass reaching another address is reported through the image and
    // ignored. Returns whether set-ness changed.
    virtual bool setClientAddress(VConfigByteArray& image, int address, bool measureOnly);
    // Stores the address outside a layout pass; returns whether set-ness
    // changed.
    bool StoreAddress(int address);
    virtual int GetAddress() const { return address_; }

protected:
    int address_ = kAddrUnset;
};

// A 2-byte address pointer, low byte first.
class VESAddrWordLH : public VESAddr {
public:
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;
};

// The image's used configuration length in 2 bytes, high byte first.
class VESUsedLength2 : public VEepSetting {
public:
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

protected:
    virtual bool LowFirst() const { return false; }
};

// The same, low byte first.
class VESUsedLength2LH : public VESUsedLength2 {
protected:
    bool LowFirst() const override { return true; }
};

// The children, then one checksum byte: (1 + sum of their bytes) mod 256, or
// from 128 while the "Bad CRC" option is set. Not verified when read back.
class VESGZeltCRC : public VEepSettingGroup {
public:
    using VEepSettingGroup::VEepSettingGroup;
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;
};

// Two CRC-16/MODBUS bytes (low byte first) over the children that follow
// them. Not verified when read back.
class VESGNewCRC2 : public VEepSettingGroup {
public:
    using VEepSettingGroup::VEepSettingGroup;
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;
};

// A group whose address lives in its own pointer, which the device module
// places elsewhere (a pointer table). Measured and parsed where the pointer
// says; a pointer of 0xFFFF or unset means the group is absent.
class VESGZeltGroup : public VEepSettingGroup {
public:
    VESGZeltGroup(IMessageSink& messages, std::string name);
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

    virtual VESAddrWordLH* GetAddrPointer() { return pointer_.get(); }
    virtual void SetAddress(int address);

private:
    std::unique_ptr<VESAddrWordLH> pointer_;
};

// A group between two pointers (its start and its end), followed by padCount
// zero bytes.
class VESG8Group : public VEepSettingGroup {
public:
    VESG8Group(IMessageSink& messages, std::string name, int itemCount, int padCount);
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    int Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

    virtual VESAddrWordLH* GetStartPointer() { return start_.get(); }
    virtual VESAddrWordLH* GetEndPointer() { return end_.get(); }
    int GetItemCount() const { return itemCount_; }

private:
    int itemCount_;
    int padCount_;
    std::unique_ptr<VESAddrWordLH> start_;
    std::unique_ptr<VESAddrWordLH> end_;
};

// An element laid where it stands whose address a pointer of its own holds;
// the device module places the pointer elsewhere (a pointer table).
class VESPointed : public VEepSetting {
public:
    VESPointed() : pointer_(std::make_unique<VESAddrWordLH>()) {}
    virtual VESAddrWordLH* GetAddrPointer() { return pointer_.get(); }
    // Sets the pointer as a measuring pass would; the element is marked
    // changed when set-ness changed.
    virtual void SetAddress(int address) {
        if (pointer_->StoreAddress(address)) SetChanged(true);
    }

protected:
    // A pass points the pointer at `position`.
    void PointAt(VConfigByteArray& image, int position, bool measureOnly) {
        if (pointer_->setClientAddress(image, position, measureOnly)) SetChanged(true);
    }

    std::unique_ptr<VESAddrWordLH> pointer_;
};

}  // namespace qv
