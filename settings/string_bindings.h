// Byte strings shown in controls: texts, phone numbers, the SMS service
// centre, the device language and command lists, in an edit, a label, a
// combo box or a memo. Each binding converts between the stored bytes and
// the text the user sees (BytesToText, TextToBytes) and carries the value's
// XML node; the edit cycle is that of the number edits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/binding.h"
#include "settings/byte_strings.h"

namespace qv {

class VOrvXmlNode;

// The conversion pair and the XML of a string binding; without a control of
// its own it carries the value's XML only.
class VSettingVarByteArray2String : public TViewBinding<VSettingVarByteArrayDependant> {
public:
    explicit VSettingVarByteArray2String(VSettingVarByteArray* value);

    // The text shown for stored bytes; base: the bytes as they are.
    virtual std::string BytesToText(const std::string& bytes) const;
    // The bytes of a control text; `error` when the text is no valid value
    // (the bytes are then what was read up to the fault). Base: the text.
    virtual std::string TextToBytes(const std::string& text, bool& error) const;
    // The text the configuration file holds for stored bytes, and its bytes;
    // base: BytesToText and TextToBytes.
    virtual std::string BytesToXmlText(const std::string& bytes) const { return BytesToText(bytes); }
    virtual std::string XmlTextToBytes(const std::string& text, bool& error) const { return TextToBytes(text, error); }
    virtual void SetXmlNode(VOrvXmlNode* node) { XmlNode = node; }

    bool LoadFromXml() override;
    bool SaveToXml() override;
    const VOrvXmlNode* ValueNode() const override { return XmlNode; }

protected:
    VSettingVarByteArray* Value() const { return StringValue(); }

    VOrvXmlNode* XmlNode = nullptr;
};

// A string binding on a text control (edit, label, memo).
class TStringTextBinding : public TTextBinding<VSettingVarByteArray2String> {
public:
    std::string ParseText(const std::string& text, bool& error) const override { return TextToBytes(text, error); }
    std::string FormatText(const std::string& bytes) const override { return BytesToText(bytes); }

protected:
    using TTextBinding::TTextBinding;
};

// The bytes as text, one character per byte, in an edit of at most 254.
class VSVBA2TEdit : public TStringTextBinding {
public:
    VSVBA2TEdit(VSettingVarByteArray* value, TControlPtr<ITextControl> edit);

    void BindControl(TControlPtr<ITextControl> edit);
    void SetEnabled(bool enabled);
    bool ShowReadOnly() override;
    bool ShowEditable() override;

private:
    bool ControlEnabled = true;
};

// The bytes as a label's caption (display only).
class VSVBA2TLabel : public TStringTextBinding {
public:
    VSVBA2TLabel(VSettingVarByteArray* value, TControlPtr<ITextControl> label);

    void BindControl(TControlPtr<ITextControl> label);
    bool HasError(bool strict) const override;
    void ApplyColor() override {}

private:
    bool ControlEnabled = true;
};

// A string chosen from, or typed into, a combo box whose items carry values.
class VSVBA2TComboBox : public TBindingOf<VSettingVarByteArray2String, IComboControl> {
public:
    VSVBA2TComboBox(VSettingVarByteArray* value, bool addMissingItems, TControlPtr<IComboControl> combo);

    // Whether an item stands for a value, exactly or loosely.
    virtual bool ItemMatches(const std::string& value, const std::string& item, bool loose) const = 0;
    // The value an item stands for; base: the item text.
    virtual std::string ItemToValue(const std::string& item) const;
    // Shows the item that stands for `text`; with `update` the item takes
    // `text` as its own.
    void SelectItemForText(const std::string& text, bool update);

    bool HasError(bool strict) const override;
    bool UpdateView() override;
    bool ReadView() override;
    void ApplyColor() override;
    bool CommitAndShow() override;
    void Unbind() override;

protected:
    TControlEvents Events() override;

private:
    bool AddMissingItems;
};

// The SMS service-centre number; an item is an operator name followed by the
// number, bare or in double quotes.
class VSVBA2TComboBox_SCA : public VSVBA2TComboBox {
public:
    VSVBA2TComboBox_SCA(VSettingVarByteArray* value, TControlPtr<IComboControl> combo);

    std::string ItemToValue(const std::string& item) const override;
    std::string TextToBytes(const std::string& text, bool& error) const override;
    // The file holds the number as it was stored, also one that no item
    // could give (a device's memory may hold letters there).
    std::string XmlTextToBytes(const std::string& text, bool& error) const override;
    bool ItemMatches(const std::string& value, const std::string& item, bool loose) const override;
};

// The device language as a three-letter code; an item begins with the code
// ("cze (Čeština)").
class VSVBA2TComboBox_QVLang : public VSVBA2TComboBox {
public:
    VSVBA2TComboBox_QVLang(VSettingVarByteArray* value, TControlPtr<IComboControl> combo);

    std::string ItemToValue(const std::string& item) const override;
    std::string TextToBytes(const std::string& text, bool& error) const override;
    // The file holds the stored text as it is, which may be longer than a
    // code (a device's memory may hold any text): it reads back uncut.
    std::string XmlTextToBytes(const std::string& text, bool& error) const override;
    bool ItemMatches(const std::string& value, const std::string& item, bool loose) const override;
};

// One text in a memo; line breaks (only pasted ones reach it) are dropped,
// and an empty line ends the text.
class VSVBA2TMemo : public TStringTextBinding {
public:
    VSVBA2TMemo(VSettingVarByteArray* value, TControlPtr<ITextControl> memo);

    std::string TextToBytes(const std::string& text, bool& error) const override;
    // Enter runs the commit check, Escape reverts; both consumed.
    virtual bool KeyPress(int key);

    void ApplyColor() override;
    bool ShowReadOnly() override;
    bool ShowEditable() override;

protected:
    TControlEvents Events() override;
};

// A phone number in a stored form, shown as its dialling text. In the
// configuration file it is its dialling text too, which reads back whatever
// digit it begins with; a stored form no dialling text gives (a device's
// memory may hold one) is written as "=" and the hexadecimal digits of the
// stored bytes, so that it comes back as it was.
//
// A number is taken as people type it (TypedPhoneNumber: blanks and the
// usual separators go). A text that still stands for no number is never
// stored cut: the value keeps the number it had, the edit keeps the text in
// red until it is corrected, reverted or the value is replaced, and the
// first commit of that text tells the user so.
class TPhoneEdit : public VSVBA2TEdit {
public:
    std::string BytesToXmlText(const std::string& bytes) const override;
    std::string XmlTextToBytes(const std::string& text, bool& error) const override;
    // A file's number that stands for none is refused (the value stays).
    bool LoadFromXml() override;

    // A text in error stands for the committed number.
    std::string ParseText(const std::string& text, bool& error) const override;
    bool ReadView() override;
    bool UpdateView() override;
    bool RevertAndShow() override;
    bool CommitAndShow() override;
    void Refresh() override;
    void Unbind() override;

protected:
    using VSVBA2TEdit::VSVBA2TEdit;
    // The stored form of a number's semi-octets.
    virtual std::string Stored(const std::vector<std::uint8_t>& octets) const = 0;

private:
    // Whether the control still shows the text that was not stored, and the
    // value still holds what it kept for it.
    bool Holding() const;
    void LetGoOfText();

    std::string HeldText;
    std::string HeldFor;
    const ITextControl* HeldIn = nullptr;
    // The held text the user was told of.
    std::string ToldText;
};

// A phone number stored in bit-inverted semi-octets followed by a 0 byte.
class VSVBA_TelNumPDU2TEdit : public TPhoneEdit {
public:
    VSVBA_TelNumPDU2TEdit(VSettingVarByteArray* value, TControlPtr<ITextControl> edit);
    std::string BytesToText(const std::string& bytes) const override;
    std::string TextToBytes(const std::string& text, bool& error) const override;

protected:
    std::string Stored(const std::vector<std::uint8_t>& octets) const override;
};

// A phone number stored as the hexadecimal digit text of its semi-octets
// followed by a 0 byte.
class VSVBA_TelNumOpen2TEdit : public TPhoneEdit {
public:
    VSVBA_TelNumOpen2TEdit(VSettingVarByteArray* value, TControlPtr<ITextControl> edit);
    std::string BytesToText(const std::string& bytes) const override;
    std::string TextToBytes(const std::string& text, bool& error) const override;

protected:
    std::string Stored(const std::vector<std::uint8_t>& octets) const override;
};

// A list of length-prefixed strings (VSVBA_HaskStringList), one per memo
// line. Its file node holds one "cmd" child per string and is replaced, not
// merged, when a file is loaded.
class VHaskStringList2TMemoLines : public VSVBA2TMemo {
public:
    VHaskStringList2TMemoLines(VSettingVarByteArray* value, TControlPtr<ITextControl> memo);

    std::string BytesToText(const std::string& bytes) const override;
    // A line too long for its length byte is an error; the list ends before it.
    std::string TextToBytes(const std::string& text, bool& error) const override;
    // Only Escape: Enter starts a new line.
    bool KeyPress(int key) override;
    void SetXmlNode(VOrvXmlNode* node) override;

    bool LoadFromXml() override;
    bool SaveToXml() override;
};

}  // namespace qv
