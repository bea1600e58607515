// Options that are not typed numbers: a bit or byte value shown in a check
// box, a combo box, a track bar, a picture or a drawing. Each binding shows
// the value in its control, reads the user's choice back, is coloured by the
// refresh cycle and, given an XML node, stores the value in the
// configuration file ("True"/"False", item texts, numbers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/binding.h"
#include "settings/values.h"

namespace qv {

class VOrvXmlNode;

// A bit in any control with a check state (checked = bit set, or the
// opposite when inverted), with a translated hint and caption.
class VSettingBit2Check : public TBindingOf<VSettingBitDependant, ICheckControl> {
public:
    // `captionNumber` -2 takes `number`. With `section` the hint is built
    // from a template of that section (see LanguageChanged).
    VSettingBit2Check(VSettingBit* bit, TControlPtr<ICheckControl> control, std::string hintKey,
                      std::string hintDefault, int number, bool startDisabled = false, bool inverted = false,
                      std::string captionKey = "", std::string captionDefault = "", int captionNumber = -2,
                      std::string section = "", std::string nameKey = "", std::string nameDefault = "");

    void BindControl(TControlPtr<ICheckControl> control);
    void SetEnabled(bool enabled);
    void SetXmlNode(VOrvXmlNode* node) { XmlNode = node; }

    bool HasError(bool strict) const override;
    bool UpdateView() override;
    bool ReadView() override;
    void ApplyColor() override;
    bool LanguageChanged() override;
    void getAsText(int data, std::string& text) const override;
    bool LoadFromXml() override;
    bool SaveToXml() override;
    void Unbind() override;

protected:
    TControlEvents Events() override;

private:
    bool Shown() const { return (ViewValue != 0) != Inverted; }
    std::string Suffixed(const std::string& section, const std::string& key, const std::string& def) const;
    // Gives the control its hint and caption, worked out once a language
    // (rows that scroll bind their check boxes again at every step).
    void ShowTexts();

    bool Inverted;
    bool TextsKnown = false;
    std::string HintText, CaptionText;
    bool ControlEnabled = true;
    VOrvXmlNode* XmlNode = nullptr;
    std::string HintKey, HintDefault;
    int Number;
    std::string Section, NameKey, NameDefault;
    std::string CaptionKey, CaptionDefault;
    int CaptionNumber;
};

// Enables a control while a bit has a given value; never changes the bit.
class VSettingBit2Enable : public VSettingBitDependant {
public:
    VSettingBit2Enable(VSettingBit* bit, TControlPtr<IBoundControl> control, std::uint8_t enableValue);

    // Takes another control (none lets the control go), which follows the
    // bit at once.
    void BindControl(TControlPtr<IBoundControl> control);
    IBoundControl* GetControl() const { return Control.get(); }
    std::uint8_t GetViewValue() const override;
    bool SetViewValue(std::uint8_t value) override;
    // Runs in every constraint pass: the control follows the bit.
    bool ApplyConstraint() override;
    bool CommitAndShow() override;

private:
    TControlPtr<IBoundControl> Control;
    std::uint8_t EnableValue;
};

// A bit as item 0 or 1 of a two-item combo box (item 1 for a set bit, the
// other way round when inverted). The items are translated; the file text is
// the item text in the main window's language section.
class VSettingBit2TComboIndex : public TBindingOf<VSettingBitDependant, IComboControl> {
public:
    VSettingBit2TComboIndex(VSettingBit* bit, TControlPtr<IComboControl> combo, bool inverted, std::string key);

    void BindControl(TControlPtr<IComboControl> combo);
    void SetXmlNode(VOrvXmlNode* node) { XmlNode = node; }

    bool HasError(bool strict) const override;
    bool UpdateView() override;
    bool ReadView() override;
    void ApplyColor() override;
    bool LanguageChanged() override;
    void getAsText(int data, std::string& text) const override;
    bool LoadFromXml() override;
    bool SaveToXml() override;
    const VOrvXmlNode* ValueNode() const override { return XmlNode; }
    void Unbind() override;

protected:
    TControlEvents Events() override;

private:
    // The bit the selected item stands for (no selection: 0).
    std::uint8_t SelectedBit() const;
    std::string FileText(int index) const;

    VOrvXmlNode* XmlNode = nullptr;
    bool Inverted;
    std::string Key;
};

// A byte standing for a group of options, in one three-state check box:
// 0 unchecked, 255 checked, anything else grayed. A click hands 0 or 255 to
// the byte. The check box goes with the binding.
class VSettingByte2GroupCheck : public TBindingOf<VSettingByteDependant, ICheckControl> {
public:
    VSettingByte2GroupCheck(VSettingByte* value, TControlPtr<ICheckControl> checkBox);

    std::uint8_t GetViewValue() const override;
    bool SetViewValue(std::uint8_t value) override;
    bool HasError(bool strict) const override;
    bool UpdateView() override;
    bool ReadView() override;
    void ApplyColor() override;

protected:
    TControlEvents Events() override;
};

// The bits of Mask of a byte as the item index (plus Offset) of a combo
// box, optionally with pictures. The file text is the item text (or the
// number), with the item text again in the attribute "x-content".
class VSettingByte2TComboIndex : public TBindingOf<VSettingByteDependant, IComboControl> {
public:
    VSettingByte2TComboIndex(VSettingByte* value, bool numericXml, TControlPtr<IComboControl> combo, int offset,
                             std::string key, std::uint8_t mask, const IPictureList* pictures = nullptr);

    void BindControl(TControlPtr<IComboControl> combo);
    void SetXmlNode(VOrvXmlNode* node) { XmlNode = node; }
    // Whether item `index` is drawn in bold: it stands for the current value
    // and is not drawn in the combo's own field.
    bool IsItemBold(int index, bool inEditPart) const;

    std::uint8_t GetViewValue() const override;
    bool SetViewValue(std::uint8_t value) override;
    bool IsModified() const override;
    bool Commit() override;
    bool Revert() override;
    bool HasError(bool strict) const override;
    bool UpdateView() override;
    bool ReadView() override;
    void ApplyColor() override;
    bool LanguageChanged() override;
    bool LoadFromXml() override;
    bool SaveToXml() override;
    const VOrvXmlNode* ValueNode() const override { return XmlNode; }
    void Unbind() override;

    std::function<void(VSettingByte2TComboIndex* sender, std::uint8_t value)> OnViewChange;

protected:
    TControlEvents Events() override;

private:
    VSettingByte* Byte() const { return static_cast<VSettingByte*>(GetOwner()); }
    void SetView(std::uint8_t value);

    int Offset;
    std::uint8_t Mask;
    const IPictureList* Pictures;
    VOrvXmlNode* XmlNode = nullptr;
    bool NumericXml;
    std::string Key;
};

// The bits of Mask of a byte as the position of a track bar: position i
// stands for entry i of a value table.
class VSettingByte2TrackBar : public TBindingOf<VSettingByteDependant, ISliderControl> {
public:
    // `count` beyond the table is cut to it.
    VSettingByte2TrackBar(VSettingByte* value, TControlPtr<ISliderControl> trackBar, std::uint8_t mask, int count,
                          std::vector<std::uint8_t> table);

    void BindControl(TControlPtr<ISliderControl> trackBar);
    void SetXmlNode(VOrvXmlNode* node) { XmlNode = node; }
    std::uint8_t PositionToValue(int position, std::uint8_t base) const;
    int ValueToPosition(std::uint8_t value) const;

    bool SetViewValue(std::uint8_t value) override;
    bool Revert() override;
    bool HasError(bool strict) const override;
    bool UpdateView() override;
    bool ReadView() override;
    bool LoadFromXml() override;
    bool SaveToXml() override;
    const VOrvXmlNode* ValueNode() const override { return XmlNode; }
    void Unbind() override;

    std::function<void(VSettingByte2TrackBar* sender, std::uint8_t value)> OnViewChange;

private:
    VOrvXmlNode* XmlNode = nullptr;
    std::uint8_t Mask;
    std::vector<std::uint8_t> Table;
};

// The bits of Mask of a byte as a picture: the index of the value in a table
// (the last one where it stands twice); none for a value not in the table.
class VSettingByte2OrvImageIndex : public TBindingOf<VSettingByteDependant, IImageControl> {
public:
    VSettingByte2OrvImageIndex(VSettingByte* value, TControlPtr<IImageControl> image, std::uint8_t mask, int count,
                               std::vector<std::uint8_t> table);

    bool HasError(bool strict) const override;
    bool UpdateView() override;
    bool ReadView() override;
    void Unbind() override;

private:
    std::uint8_t Mask;
    std::vector<std::uint8_t> Table;
};

// Where the temperature scale puts a temperature: MinTemp at the bottom,
// MaxTemp at the top, `h` being half a text line. An empty scale puts
// everything at the bottom.
int TempScaleY(int t, int minTemp, int maxTemp, int height, int h);

// A temperature scale with the zones below, between and above two threshold
// bytes (the low one is the owner), drawn into a paint control.
class VSB22PaintBox : public TBindingOf<VSettingByteDependant, IPaintControl> {
public:
    static constexpr TColor kLowZone = RGBColor(0, 128, 255);
    static constexpr TColor kMediumZone = RGBColor(64, 192, 64);
    static constexpr TColor kHighZone = RGBColor(255, 64, 0);

    VSB22PaintBox(VSettingByte* lowByte, TControlPtr<IPaintControl> paintBox, VSettingByte* highByte, int minTemp,
                  int maxTemp, std::string key);
    ~VSB22PaintBox() override;

    void Paint(ICanvas& canvas) const;

    std::uint8_t GetViewValue() const override;
    bool SetViewValue(std::uint8_t value) override;
    bool UpdateView() override;
    bool LanguageChanged() override;
    void Unbind() override;

protected:
    TControlEvents Events() override;

private:
    int Threshold(const VSettingByte* byte) const;

    VSettingByte* HighByte;
    int MinTemp, MaxTemp;
    std::string Key;
    std::string LowLabel = "L", HighLabel = "H", Units = " \xB0" "C", LowName = "Low", MediumName = "Medium",
                HighName = "High";
};

}  // namespace qv
