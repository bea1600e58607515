// Byte-string values: texts, phone numbers, command lists and other settings
// of several bytes. VSettingVarByteArray keeps the bytes with a committed
// copy and dependants, in the pattern of the numeric values; its kinds differ
// in how the bytes are laid into the configuration memory: zero-terminated,
// length-prefixed, a list of length-prefixed strings, a phone number in its
// stored form. Display texts of the bytes belong to the bindings and codecs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "settings/layout.h"
#include "settings/values.h"

namespace qv {

class VOrvXmlNode;
class VSettingVarByteArray;

// The text of a node as bytes, a character 0 (written "&#0;") included.
std::string XmlNodeBytes(const VOrvXmlNode& node);

// Dependant base of the byte strings (bindings, constraints): made by its
// value (MakeDependant), which frees it with itself.
class VSettingVarByteArrayDependant : public TSettingDependant<std::string> {
public:
    explicit VSettingVarByteArrayDependant(VSettingVarByteArray* value);

protected:
    // The value this dependant belongs to (none once it is gone).
    VSettingVarByteArray* StringValue() const;
};

// The layout element of a string. The base writes the bytes one after
// another and parses all measured bytes back into the value; each kind
// measures its own form.
class VSettingVarByteArray2Eep : public VEepSetting {
public:
    explicit VSettingVarByteArray2Eep(VSettingVarByteArray& value) : value_(value) {}
    bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
    TParseResult Parse(VConfigByteArray& image, int& position, int length) override;

protected:
    // The bytes of the image from `position` that the read has made valid
    // (the mask of Measure), up to `count` of them: their number is returned,
    // and `error` set when a byte lacks the mask.
    static int CountValid(VConfigByteArray& image, int position, int count, bool& error, TByteStatus mask);
    // Up to and including the first 0 byte; a byte without the mask stops
    // the count with an error.
    static int MeasureZeroTerminated(VConfigByteArray& image, int position, bool& error, TByteStatus mask);
    static void WriteBytes(VConfigByteArray& image, int& position, std::string_view bytes);
    static std::string ReadBytes(VConfigByteArray& image, int position, int count);

    VSettingVarByteArray& value_;
};

class VSettingVarByteArray
    : public TSettingValue<VSettingVarByteArray, std::string, VSettingVarByteArrayDependant> {
public:
    explicit VSettingVarByteArray(VSetting* owner);
    ~VSettingVarByteArray() override;

    const std::string& GetBytes() const { return Value; }
    // Takes the bytes when they differ (firing OnChange). Bytes this kind
    // cannot lay out are refused: the error flag is set and nothing changes.
    bool AssignBytes(std::string_view bytes);
    // Bytes from the device, a file or a builder's default: assigned, and
    // the value becomes not clean and dirty.
    void LoadBytes(std::string_view bytes);
    VSettingVarByteArray2Eep* GetEep() { return Eep.get(); }
    void SetXmlNode(VOrvXmlNode* node) { XmlNode = node; }
    VOrvXmlNode* GetXmlNode() const { return XmlNode; }

    // The bytes as text, one character per byte.
    void getAsText(int data, std::string& text) const override;
    bool IsModified() const override { return Value != Committed; }
    bool LoadFromXml() override;
    bool SaveToXml() override;

    // A phone number's bytes whose first digit 0 was written "(0)", the
    // trunk prefix (TypedTrunkZero): a rule that puts a country's prefix
    // before the number drops that digit. Empty: no such bytes. The mark
    // counts only while the value holds these bytes.
    void MarkTrunkZero(std::string bytes) { TrunkZeroBytes = std::move(bytes); }
    bool HoldsTrunkZero() const { return !TrunkZeroBytes.empty() && TrunkZeroBytes == Value; }

    std::function<void(VSettingVarByteArray* sender, const std::string& bytes)> OnChange;

protected:
    // An edit goes through the refusal of bytes this kind cannot lay out.
    void TakeView(const std::string& view) override {
        if (view != Value) AssignBytes(view);
    }
    void RestoreValue(const std::string& bytes) override { SetBytes(bytes); }
    // The length may have changed with the bytes.
    void RefreshElement() override {
        if (Eep) Eep->SetChanged(true);
    }
    // Whether this kind can lay the bytes out without harming what follows.
    virtual bool AcceptsBytes(std::string_view /*bytes*/) const { return true; }
    // Sets the value when it differs, firing OnChange; false when unchanged.
    bool SetBytes(std::string_view bytes);

    VOrvXmlNode* XmlNode = nullptr;
    std::unique_ptr<VSettingVarByteArray2Eep> Eep;

private:
    std::string TrunkZeroBytes;
};

// True when the setting exists and holds at least one byte.
inline bool HasBytes(const VSettingVarByteArray* s) { return s && !s->GetBytes().empty(); }

// A text followed by one 0 byte; the value holds the text alone. A text
// holding a 0 byte would end early on the device and shift what follows: it
// is refused.
class VSVBA_ZeltString : public VSettingVarByteArray {
public:
    explicit VSVBA_ZeltString(VSetting* owner);

protected:
    bool AcceptsBytes(std::string_view bytes) const override { return bytes.find('\0') == std::string_view::npos; }
};

// A zero-terminated text laid out only while its bit is 1; while the bit is
// 0 only the 0 byte is written, and the value keeps its bytes. Its bindings
// carry its XML.
class VSVBA_ZeltStringClearable : public VSettingVarByteArray {
public:
    VSVBA_ZeltStringClearable(VSetting* owner, VSettingBit* bit);
    bool LoadFromXml() override { return true; }
    bool SaveToXml() override { return true; }
    VSettingBit* GetBit() const { return Bit; }

protected:
    // As a zero-terminated text: no 0 byte inside.
    bool AcceptsBytes(std::string_view bytes) const override { return bytes.find('\0') == std::string_view::npos; }

private:
    VSettingBit* Bit;
};

// What a clearable text puts on its bit: a change of the bit changes the
// text's length in the memory, so the bit's refresh marks the text's layout
// element changed.
class TDepTransfer : public VSettingBitDependant {
public:
    TDepTransfer(VSettingBit* bit, VSettingVarByteArray2Eep* eep);
    std::uint8_t GetViewValue() const override;
    bool SetViewValue(std::uint8_t value) override;
    void Refresh() override;

private:
    VSettingBit* bit_;
    VSettingVarByteArray2Eep* eep_;
};

// One length byte, then the text (at most 255 bytes: a longer text is
// refused); the value holds the text alone.
class VSVBA_HaskString : public VSettingVarByteArray {
public:
    static constexpr size_t kMaxLength = 255;
    explicit VSVBA_HaskString(VSetting* owner);

protected:
    bool AcceptsBytes(std::string_view bytes) const override { return bytes.size() <= kMaxLength; }
};

// Length-prefixed strings one after another, ended by a 0 length byte; the
// value is that memory form (one 0 byte for an empty list).
class VSVBA_HaskStringList : public VSettingVarByteArray {
public:
    explicit VSVBA_HaskStringList(VSetting* owner);
};

// A phone number in the bit-inverted semi-octet form followed by a 0 byte;
// the value is that memory form (one 0 byte for no number). Bytes whose first
// 0 byte is not their last one (a type of number 255 turns into a 0 byte)
// would end the number elsewhere on the device and shift everything after
// it: they are refused.
class VSVBA_TelNumPDU : public VSettingVarByteArray {
public:
    explicit VSVBA_TelNumPDU(VSetting* owner);

protected:
    bool AcceptsBytes(std::string_view bytes) const override;
};

// A phone number as hexadecimal digit text followed by a 0 byte; the value is
// that memory form.
class VSVBA_TelNumOpen : public VSettingVarByteArray {
public:
    explicit VSVBA_TelNumOpen(VSetting* owner);
};

}  // namespace qv
