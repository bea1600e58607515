// Numbers the user types: a byte or word value shown as text in an edit.
// The bases hold the whole edit contract (the text read back as typed, red
// while it is no valid value, Enter and leaving the control commit, Escape
// reverts) and carry the value's XML node, whose text is the text the edit
// shows; each format adds only TextToValue and ValueToText.
#pragma once

#include <cstdint>
#include <string>

#include "settings/binding.h"
#include "settings/values.h"

namespace qv {

class VOrvXmlNode;

// The edit contract of a number: the text of the edit is the format's text
// of the value, and so is the text of the value's XML node.
template <typename TDependant, typename TValueSetting>
class TNumberEdit : public TTextBinding<TViewBinding<TDependant>> {
public:
    using TNumber = typename TDependant::TViewType;

    // The number of a text; `error` when the text is no valid value, the
    // result then being the format's fallback.
    virtual TNumber TextToValue(const std::string& text, bool& error) const = 0;
    virtual void ValueToText(TNumber value, std::string& text) const = 0;
    std::string ValueText(TNumber value) const;
    // Whether `text` is the text of `value` in one of the languages: they
    // write a number's fraction after a comma or a point.
    bool IsTextOf(const std::string& text, TNumber value) const;
    // The smallest value whose text is `text` in one of the languages,
    // whether or not the edit takes it; false when no value has that text.
    // Every value is tried unless the format knows which values can give
    // the text.
    virtual bool FindValueOfText(const std::string& text, TNumber& value) const;

    void SetXmlNode(VOrvXmlNode* node) { XmlNode = node; }

    TNumber ParseText(const std::string& text, bool& error) const override { return TextToValue(text, error); }
    std::string FormatText(const TNumber& value) const override { return ValueText(value); }
    // A text that is no valid value loads nothing and fails, unless it is
    // the text a value beyond the edit's range is saved as. A value its text
    // does not give back is saved with its number in the attribute
    // "x-value", which loads it while the text is still its text in one of
    // the languages: a file loads to the same values whatever the language.
    bool LoadFromXml() override;
    bool SaveToXml() override;
    const VOrvXmlNode* ValueNode() const override { return XmlNode; }

protected:
    // Made by the value (MakeDependant); an edit is taken over, enabled and
    // made visible.
    TNumberEdit(TValueSetting* value, TControlPtr<ITextControl> edit);
    TValueSetting* Number() const { return static_cast<TValueSetting*>(this->GetOwner()); }

    VOrvXmlNode* XmlNode = nullptr;
};

class VSettingByte2TEdit : public TNumberEdit<VSettingByteDependant, VSettingByte> {
public:
    VSettingByte2TEdit(VSettingByte* value, TControlPtr<ITextControl> edit) : TNumberEdit(value, std::move(edit)) {}

    // None leaves the binding unbound.
    void BindControl(TControlPtr<ITextControl> edit);
    // The plugged device's text of `key`; `def` without a language.
    std::string GetFormatText(const std::string& section, const std::string& key, const std::string& def) const;

    bool LanguageChanged() override;
};

class VSettingWord2TEdit : public TNumberEdit<VSettingWordDependant, VSettingWord> {
public:
    VSettingWord2TEdit(VSettingWord* value, TControlPtr<ITextControl> edit) : TNumberEdit(value, std::move(edit)) {}

    // The control is enabled as SetEnabled last said.
    void BindControl(TControlPtr<ITextControl> edit);
    virtual void SetEnabled(bool enabled);

protected:
    bool ControlEnabled = true;
};

// A fixed-point number from Min to Max (in units of the last decimal) with a
// unit suffix: 25 with 1 decimal and " s" is "2,5 s" under a comma locale.
class VSettingByte2Interval : public VSettingByte2TEdit {
public:
    VSettingByte2Interval(VSettingByte* value, TControlPtr<ITextControl> edit, std::string suffix, int decimals,
                          std::uint8_t min, std::uint8_t max);
    std::uint8_t TextToValue(const std::string& text, bool& error) const override;
    void ValueToText(std::uint8_t value, std::string& text) const override;

protected:
    std::uint8_t Min;
    std::uint8_t Max;
    std::string Suffix;
    int Decimals;
};

// A whole number min..max of which the values from `gapFrom` to `gapTo` are
// not allowed: one typed there is shown in error and limited to `gapTo` + 1.
class VSettingByte2IntervalGap : public VSettingByte2Interval {
public:
    VSettingByte2IntervalGap(VSettingByte* value, TControlPtr<ITextControl> edit, std::uint8_t min, std::uint8_t max,
                             std::uint8_t gapFrom, std::uint8_t gapTo);
    std::uint8_t TextToValue(const std::string& text, bool& error) const override;

private:
    std::uint8_t GapFrom;
    std::uint8_t GapTo;
};

// A whole number from Min to Max; with a negative Min the byte is signed.
class VSettingByte2Interval2 : public VSettingByte2TEdit {
public:
    VSettingByte2Interval2(VSettingByte* value, TControlPtr<ITextControl> edit, int min, int max);
    std::uint8_t TextToValue(const std::string& text, bool& error) const override;
    void ValueToText(std::uint8_t value, std::string& text) const override;

private:
    int Min;
    int Max;
};

// The relative validity period of an SMS (TP-VP): a duration taken up to
// the next period the byte can hold; 1 to 30 days show as a bare number.
class VSettingByte2ValidityPeriod : public VSettingByte2TEdit {
public:
    VSettingByte2ValidityPeriod(VSettingByte* value, TControlPtr<ITextControl> edit);
    std::uint8_t TextToValue(const std::string& text, bool& error) const override;
    void ValueToText(std::uint8_t value, std::string& text) const override;

private:
    std::string UnitLetters() const;
    // The unit letters `text` is written in: those of the first language,
    // the current one first, that has every letter of it as it stands, so
    // that a file saved in one language reads the same in every other;
    // the current language's (which also read letters in the other case)
    // when none has.
    std::string UnitLettersOf(const std::string& text) const;
};

// Tenths with one decimal and a unit suffix; "$10" reads as 16.0.
class VSettingByte2Tenths : public VSettingByte2TEdit {
public:
    VSettingByte2Tenths(VSettingByte* value, TControlPtr<ITextControl> edit, std::string suffix);
    std::uint8_t TextToValue(const std::string& text, bool& error) const override;
    void ValueToText(std::uint8_t value, std::string& text) const override;

private:
    std::string Suffix;
};

// A shown range mapped linearly onto a stored range. An empty range (either
// one) has nothing to divide by: the one valid text is ShownMin, standing for
// RawMin, and every stored value shows as ShownMin.
struct TRangeMapping {
    std::int64_t RawMin = 0, RawMax = 0, ShownMin = 0, ShownMax = 0;
    int Decimals = 0;

    bool IsEmpty() const { return RawMax == RawMin || ShownMax == ShownMin; }
    // The stored number of a text; below or above the shown range gives the
    // stored range's end with `error`.
    std::int64_t TextToRaw(const std::string& text, bool& error) const;
    // The shown number of a stored one (no suffix).
    std::int64_t RawToShown(std::int64_t raw) const;
};

class VSettingByte2IntervalShrinked : public VSettingByte2TEdit {
public:
    VSettingByte2IntervalShrinked(VSettingByte* value, TControlPtr<ITextControl> edit, int shownMin, int shownMax,
                                  std::string suffix, int decimals, std::uint8_t rawMin, std::uint8_t rawMax);
    std::uint8_t TextToValue(const std::string& text, bool& error) const override;
    void ValueToText(std::uint8_t value, std::string& text) const override;

private:
    TRangeMapping Mapping;
    std::string Suffix;
};

// Two BCD digits shown as a two-digit number from Min to Max.
class VSettingByte2IntervalBCD : public VSettingByte2TEdit {
public:
    VSettingByte2IntervalBCD(VSettingByte* value, TControlPtr<ITextControl> edit, std::uint8_t min,
                             std::uint8_t max);
    std::uint8_t TextToValue(const std::string& text, bool& error) const override;
    void ValueToText(std::uint8_t value, std::string& text) const override;

private:
    std::uint8_t Min;
    std::uint8_t Max;
};

// 0 by one radio button, 1 to Max typed into an edit that a second radio
// button enables (unlimited retries against a number of attempts).
class VSettingByte2ButButEdit : public VSettingByte2Interval {
public:
    VSettingByte2ButButEdit(VSettingByte* value, TControlPtr<ICheckControl> offButton,
                            TControlPtr<ICheckControl> onButton, TControlPtr<ITextControl> edit, std::uint8_t max);
    ~VSettingByte2ButButEdit() override;

    // Binds the three controls to a binding made without them (none lets
    // the previous ones go).
    void BindControls(TControlPtr<ICheckControl> offButton, TControlPtr<ICheckControl> onButton,
                      TControlPtr<ITextControl> edit);

    bool HasError(bool strict) const override;
    bool UpdateView() override;
    bool ReadView() override;
    void Unbind() override;

private:
    bool OnChecked() const;
    void ButtonClicked(bool on);
    void ConnectButtons();
    void ReleaseButtons();

    TControlPtr<ICheckControl> OffButton;
    TControlPtr<ICheckControl> OnButton;
};

// A log time (tenths of a second as a mantissa and a base-4 exponent,
// settings/codecs.h) in three edits: hours, minutes, seconds. The hours edit
// is the binding's control; the other two are bound with
// BindMinutesSeconds. Its configuration-file text is "hours:minutes:seconds".
class VSettingWord2LogTime : public VSettingWord2TEdit {
public:
    // Made without edits; a new configuration starts at 0.1 s.
    explicit VSettingWord2LogTime(VSettingWord* value);
    ~VSettingWord2LogTime() override;

    void BindMinutesSeconds(TControlPtr<ITextControl> minutesEdit, TControlPtr<ITextControl> secondsEdit);
    void SetEnabled(bool enabled) override;

    // The file text.
    std::uint16_t TextToValue(const std::string& text, bool& error) const override;
    void ValueToText(std::uint16_t value, std::string& text) const override;
    // Tries only the few words whose texts may show the text's duration.
    bool FindValueOfText(const std::string& text, std::uint16_t& value) const override;

    bool HasError(bool strict) const override;
    bool UpdateView() override;
    bool ReadView() override;
    void ApplyColor() override;
    void Unbind() override;
    bool LanguageChanged() override;

private:
    bool AllBound() const { return Control && MinutesEdit && SecondsEdit; }
    std::uint16_t ParseEdits(bool& error) const;
    void BindPart(TControlPtr<ITextControl>& part, TControlPtr<ITextControl> control);
    static void ReleasePart(TControlPtr<ITextControl>& part, bool deleteIt);

    TControlPtr<ITextControl> MinutesEdit;
    TControlPtr<ITextControl> SecondsEdit;
    std::string HoursText, MinutesText, SecondsText;
};

// A shown range mapped onto a signed 16-bit stored range.
class VSettingWord2IntervalShrinked : public VSettingWord2TEdit {
public:
    VSettingWord2IntervalShrinked(VSettingWord* value, TControlPtr<ITextControl> edit, std::string suffix,
                                  int decimals, int shownMin, int shownMax, int rawMin, int rawMax);
    std::uint16_t TextToValue(const std::string& text, bool& error) const override;
    void ValueToText(std::uint16_t value, std::string& text) const override;

private:
    TRangeMapping Mapping;
    std::string Suffix;
};

}  // namespace qv
