/*
 * Binds single bits and masked parts of setting bytes to on-screen controls (check boxes, two-item
 * and many-item combo boxes, sliders, image lists and a painted temperature scale) and to their
 * text in an XML file. Each binding keeps its own view value: UpdateView pushes it into the
 * control, ReadView pulls the control's state back and reports a change, and HasError tells
 * whether the two disagree. BindControl lets go of any earlier control before taking the new one,
 * then shows the view, colour and texts. LoadFromXml hands a parsed value to the owning setting
 * through LoadValue. SaveToXml writes the view or setting value back, as words or as a number.
 */
#include "settings/choice_bindings.h"

#include <algorithm>
#include <cstdlib>

#include "core/diagnostics.h"
#include "core/format.h"
#include "core/language.h"
#include "core/xml_tree.h"
#include "platform/settings_store.h"

namespace qv {
namespace {

// Only the ASCII letters a to z change, so bytes of other characters pass through untouched.
std::string ToUpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Null when the setting has no top object, so callers fall back to their defaults.
const ITextSource* TextsOf(const VSetting& setting) {
    return setting.GetTop() ? &setting.GetTop()->Services().Texts : nullptr;
}

// Without a text source the default comes back as it is, so bindings still show words before any
// language is loaded.
std::string SuffixedText(const VSetting& setting, const std::string& section, const std::string& key,
                         const std::string& def) {
    const ITextSource* texts = TextsOf(setting);
    return texts ? texts->SuffixedText(section, key, def) : def;
}

std::string PlainText(const VSetting& setting, const std::string& section, const std::string& key,
                      const std::string& def) {
    const ITextSource* texts = TextsOf(setting);
    return texts ? texts->Text(section, key, def) : def;
}

// For example "Mode" with 2 gives "Mode_2".
std::string IndexedKey(const std::string& key, int index) { return key + "_" + std::to_string(index); }

// Whether `text` is the text of `key` in `section` in any language: a file
// keeps the words of the language it was saved in.
bool IsTextOfAnyLanguage(const VSetting& setting, const std::string& text, const std::string& section,
                         const std::string& key, const std::string& def) {
    // An empty text never matches, even where the default is empty, so a missing translation
    // cannot be mistaken for a stored value.
    if (text.empty()) return false;
    const ITextSource* texts = TextsOf(setting);
    if (!texts) return text == def;
    const std::vector<std::string> all = texts->TextInEveryLanguage(section, key, def);
    return std::find(all.begin(), all.end(), text) != all.end();
}

// The node text as a whole number; -1 for any other text.
int NodeNumber(const VOrvXmlNode& node) {
    // A node holding the text "-1" also gives -1, so callers treat that the same as text that is
    // not a number.
    std::int32_t n = -1;
    return ParseDecimalInt32(node.GetText(), n) ? n : -1;
}

// The attribute "x-content" in UTF-8, as every other text of the file.
void SetXContent(VOrvXmlNode& node, const std::string& text) {
    node.SetAttribute("x-content", VOrvLanguage::AnsiToWideForLanguage(text, -1));
}

// The count is clamped to between 0 and the smaller of the table size and 256, so the table only
// shrinks: a table of 5 with count 8 keeps 5, and a count of -3 empties it.
std::vector<std::uint8_t> CutTable(std::vector<std::uint8_t> table, int count) {
    table.resize(static_cast<size_t>(std::clamp<int>(count, 0, static_cast<int>(std::min<size_t>(table.size(), 256)))));
    return table;
}

}  // namespace

// --- VSettingBit2Check --------------------------------------------------------

VSettingBit2Check::VSettingBit2Check(VSettingBit* bit, TControlPtr<ICheckControl> control, std::string hintKey,
                                     std::string hintDefault, int number, bool startDisabled, bool inverted,
                                     std::string captionKey, std::string captionDefault, int captionNumber,
                                     std::string section, std::string nameKey, std::string nameDefault)
    : TControlBinding(bit),
      Inverted(inverted),
      HintKey(std::move(hintKey)),
      HintDefault(std::move(hintDefault)),
      Number(number),
      Section(std::move(section)),
      NameKey(std::move(nameKey)),
      NameDefault(std::move(nameDefault)),
      CaptionKey(std::move(captionKey)),
      CaptionDefault(std::move(captionDefault)),
      CaptionNumber(captionNumber == -2 ? number : captionNumber) {
    // The control's enabled state follows startDisabled here; ControlEnabled is what BindControl
    // applies to a later control.
    TakeOver(std::move(control));
    if (Control) {
        Control->SetVisible(true);
        Control->SetEnabled(!startDisabled);
    }
    ApplyColor();
}

TControlEvents VSettingBit2Check::Events() {
    TControlEvents events = TControlBinding::Events();
    events.OnKey = [this](int key) { return NavigationKey(key); };
    return events;
}

void VSettingBit2Check::BindControl(TControlPtr<ICheckControl> control) {
    // The earlier control is released first, so only one control is bound at a time.
    LetGo();
    TakeOver(std::move(control));
    if (!Control) return;
    Control->SetVisible(true);
    UpdateView();
    ApplyColor();
    ShowTexts();
    Control->SetEnabled(ControlEnabled);
}

void VSettingBit2Check::SetEnabled(bool enabled) {
    ControlEnabled = enabled;
    if (Control) Control->SetEnabled(enabled);
}

bool VSettingBit2Check::HasError(bool /*strict*/) const {
    // Compares only the checked state with Shown(); a grayed control counts as not checked.
    return Control && (Control->GetState() == ICheckControl::Checked) != Shown();
}

bool VSettingBit2Check::UpdateView() {
    if (!Control) return false;
    // Nothing is written when the control already agrees, and false reports that no change was
    // needed.
    if ((Control->GetState() == ICheckControl::Checked) == Shown()) return false;
    // The lock is held while the state is set and is released at the end of the scope.
    TLock lock(*this);
    Control->SetState(Shown() ? ICheckControl::Checked : ICheckControl::Unchecked);
    return true;
}

bool VSettingBit2Check::ReadView() {
    // With no control there is nothing to read; the error flag is passed on as the result.
    if (!Control) return ErrorFlag;
    if ((Control->GetState() == ICheckControl::Checked) != Shown()) {
        // A mismatch flips the stored bit: any nonzero value becomes 0, and 0 becomes 1.
        ViewValue = ViewValue != 0 ? 0 : 1;
        return true;
    }
    if (ErrorFlag) {
        // An agreeing control clears a pending error and marks the setting dirty, so the cleared
        // error is still reported as a change.
        ErrorFlag = false;
        MarkDirty();
        return true;
    }
    return false;
}

void VSettingBit2Check::ApplyColor() {
    if (Control) Control->SetFontColor(Color);
}

std::string VSettingBit2Check::Suffixed(const std::string& section, const std::string& key,
                                        const std::string& def) const {
    return SuffixedText(*this, section, key, def);
}

bool VSettingBit2Check::LanguageChanged() {
    TextsKnown = false;
    ShowTexts();
    return false;
}

void VSettingBit2Check::ShowTexts() {
    if (!Control) return;
    // The texts are built once and cached until LanguageChanged clears TextsKnown; later calls
    // only show the cached texts again.
    if (!TextsKnown) {
        if (Section.empty()) {
            // Without a section the hint is the "EEPROM" text for HintKey, with the number filled
            // in.
            if (!HintKey.empty()) HintText = FormatMsg(Suffixed("EEPROM", HintKey, HintDefault), {Number});
        } else {
            // HintDefault names a template of the section; its "%%1" survives
            // the first formatting as the "%1" of the number.
            const std::string name = Suffixed(Section, NameKey, NameDefault);
            const std::string templ = Suffixed(Section, HintDefault, "");
            // For example a template "%1 on %%1" with the name "Fan" gives "Fan on %1", and number
            // 3 then gives "Fan on 3".
            const std::string text = Suffixed(Section, HintKey, FormatMsg(templ, {name}));
            HintText = FormatMsg(text, {Number});
        }
        if (!CaptionKey.empty()) {
            CaptionText = FormatMsg(Suffixed("EEPROM", CaptionKey, CaptionDefault), {CaptionNumber});
        }
        TextsKnown = true;
    }
    // With neither a section nor a hint key, no hint was ever built, so none is set.
    if (!Section.empty() || !HintKey.empty()) Control->SetHint(HintText);
    if (!CaptionKey.empty()) Control->SetCaption(CaptionText);
}

void VSettingBit2Check::getAsText(int /*data*/, std::string& text) const {
    // Only a view value of exactly 1 reads as yes; every other value reads as no.
    text = ViewValue == 1 ? Suffixed("Common", "Yes", "Ano") : Suffixed("Common", "No", "Ne");
}

bool VSettingBit2Check::LoadFromXml() {
    if (!XmlNode) return true;
    // The match ignores case, and any other text, including an empty one, loads 0; the result is
    // always true.
    static_cast<VSettingBit*>(GetOwner())->LoadValue(ToUpperAscii(XmlNode->GetText()) == "TRUE" ? 1 : 0);
    return true;
}

bool VSettingBit2Check::SaveToXml() {
    // Any nonzero value is saved as "True".
    if (XmlNode) XmlNode->SetText(ViewValue != 0 ? "True" : "False");
    return true;
}

void VSettingBit2Check::Unbind() {
    // On unbinding, the control is left unchecked and hidden.
    UnbindWith([](ICheckControl& c) {
        c.SetState(ICheckControl::Unchecked);
        Hide(c);
    });
}

// --- VSettingBit2Enable -------------------------------------------------------

VSettingBit2Enable::VSettingBit2Enable(VSettingBit* bit, TControlPtr<IBoundControl> control,
                                       std::uint8_t enableValue)
    : VSettingBitDependant(bit), Control(std::move(control)), EnableValue(enableValue) {}

void VSettingBit2Enable::BindControl(TControlPtr<IBoundControl> control) {
    Control = std::move(control);
    // The control is only enabled while the owner bit equals EnableValue.
    if (Control) Control->SetEnabled(GetViewValue() == EnableValue);
}

std::uint8_t VSettingBit2Enable::GetViewValue() const {
    // The view of this binding is always the owning bit's current value; it keeps no copy of its
    // own.
    return static_cast<const VSettingBit*>(GetOwner())->GetValue();
}

// The value cannot be set from here, so nothing ever changes through this binding.
bool VSettingBit2Enable::SetViewValue(std::uint8_t /*value*/) { return false; }

bool VSettingBit2Enable::ApplyConstraint() {
    // Any constraint just re-applies the enabled state; false is returned whatever CommitAndShow
    // reports.
    CommitAndShow();
    return false;
}

bool VSettingBit2Enable::CommitAndShow() {
    const bool changed = VSettingBitDependant::CommitAndShow();
    // The enabled state is refreshed after the base commit, so it follows the committed bit.
    if (Control) Control->SetEnabled(GetViewValue() == EnableValue);
    return changed;
}

// --- VSettingBit2TComboIndex --------------------------------------------------

VSettingBit2TComboIndex::VSettingBit2TComboIndex(VSettingBit* bit, TControlPtr<IComboControl> combo, bool inverted,
                                                 std::string key)
    : TControlBinding(bit), Inverted(inverted), Key(std::move(key)) {
    TakeOver(std::move(combo));
    if (Control) {
        Control->SetEnabled(true);
        Control->SetVisible(true);
    }
    ApplyColor();
}

TControlEvents VSettingBit2TComboIndex::Events() {
    TControlEvents events = TControlBinding::Events();
    events.OnKey = [this](int key) { return ComboKey(key); };
    return events;
}

void VSettingBit2TComboIndex::BindControl(TControlPtr<IComboControl> combo) {
    LetGo();
    TakeOver(std::move(combo));
    if (!Control) return;
    Control->SetVisible(true);
    Control->SetListStyle(nullptr, {});
    UpdateView();
    ApplyColor();
    Control->SetEnabled(true);
}

// Item 1 means a set bit unless Inverted: with Inverted, item 0 gives 1 and item 1 gives 0. No
// selection (-1) gives 0, and any index other than 1 counts as item 0.
std::uint8_t VSettingBit2TComboIndex::SelectedBit() const {
    const int index = Control ? Control->GetItemIndex() : -1;
    if (index < 0) return 0;
    return (index == 1) != Inverted ? 1 : 0;
}

bool VSettingBit2TComboIndex::HasError(bool /*strict*/) const {
    // An error is pending either through ErrorFlag or because the selected item disagrees with the
    // view.
    return Control && (ErrorFlag || SelectedBit() != ViewValue);
}

bool VSettingBit2TComboIndex::UpdateView() {
    if (!Control) return false;
    // The difference is measured before the item is set again, and it is what the method returns.
    const bool differed = SelectedBit() != ViewValue;
    TLock lock(*this);
    // The item is set even when it already agrees, and the edit part's selection is cleared each
    // time.
    Control->SetItemIndex((ViewValue != 0) != Inverted ? 1 : 0);
    Control->ClearSelection();
    return differed;
}

bool VSettingBit2TComboIndex::ReadView() {
    if (!Control) return ErrorFlag;
    const std::uint8_t bit = SelectedBit();
    if (bit == ViewValue) return false;
    ViewValue = bit;
    return true;
}

void VSettingBit2TComboIndex::ApplyColor() {
    if (Control) Control->SetFontColor(Color);
}

bool VSettingBit2TComboIndex::LanguageChanged() {
    if (!Control) return false;
    {
        TLock lock(*this);
        // Both items are replaced with the texts of the current language; the hint keeps its
        // present text when no translation exists.
        Control->SetItems({SuffixedText(*this, "EEPROM", IndexedKey(Key, 0), "False"),
                           SuffixedText(*this, "EEPROM", IndexedKey(Key, 1), "True")});
        Control->SetHint(SuffixedText(*this, "EEPROM", Key + "_Hint", Control->GetHint()));
    }
    // The list was just replaced, so the item is selected again from the view value.
    UpdateView();
    return false;
}

std::string VSettingBit2TComboIndex::FileText(int index) const {
    const std::string section = GetTop() ? GetTop()->Services().View.MainWindowSection() : "";
    // File texts use the main window's section and the plain, unsuffixed text, so they differ from
    // the words shown in the combo.
    return PlainText(*this, section, IndexedKey(Key, index), index == 1 ? "True" : "False");
}

void VSettingBit2TComboIndex::getAsText(int /*data*/, std::string& text) const {
    // The index honours Inverted, so the text names the item shown in the combo rather than the
    // raw bit.
    const int index = (ViewValue != 0) == Inverted ? 0 : 1;
    const std::string section = GetTop() ? GetTop()->Services().View.MainWindowSection() : "";
    text = PlainText(*this, section, IndexedKey(Key, index), index == 1 ? "Ano" : "Ne");
}

bool VSettingBit2TComboIndex::LoadFromXml() {
    if (!XmlNode) return true;
    // Either item's file text, in the language of this file or any other;
    // any other text is no value and loads nothing.
    const std::string text = XmlNode->GetText();
    const std::string section = GetTop() ? GetTop()->Services().View.MainWindowSection() : "";
    int bit = -1;
    // Item 1 is tried first, so a text that matches both items loads 1.
    for (int index : {1, 0}) {
        if (bit < 0 && IsTextOfAnyLanguage(*this, text, section, IndexedKey(Key, index), index == 1 ? "True" : "False"))
            bit = index;
    }
    // An unknown text returns false and leaves the setting as it is.
    if (bit < 0) return false;
    static_cast<VSettingBit*>(GetOwner())->LoadValue(static_cast<std::uint8_t>(bit));
    return true;
}

bool VSettingBit2TComboIndex::SaveToXml() {
    // The file holds the bit itself, not the item index, so Inverted plays no part here, matching
    // LoadFromXml.
    if (XmlNode) XmlNode->SetText(FileText(ViewValue != 0 ? 1 : 0));
    return true;
}

void VSettingBit2TComboIndex::Unbind() {
    UnbindWith([](IComboControl& c) {
        c.SetText("");
        c.SetItemIndex(-1);
        Hide(c);
    });
}

// --- VSettingByte2GroupCheck --------------------------------------------------

VSettingByte2GroupCheck::VSettingByte2GroupCheck(VSettingByte* value, TControlPtr<ICheckControl> checkBox)
    : TControlBinding(value) {
    TakeOver(std::move(checkBox));
    ApplyColor();
}

TControlEvents VSettingByte2GroupCheck::Events() {
    TControlEvents events = TControlBinding::Events();
    events.OnKey = [this](int key) { return NavigationKey(key); };
    return events;
}

std::uint8_t VSettingByte2GroupCheck::GetViewValue() const {
    // The view value holds a check state, not a byte: unchecked reads as 0 and any other state as
    // 255.
    return ViewValue == ICheckControl::Unchecked ? 0 : 255;
}

bool VSettingByte2GroupCheck::SetViewValue(std::uint8_t value) {
    // 0 becomes unchecked, 255 checked, and any other byte grayed, for a byte that is partly set.
    const std::uint8_t state = value == 0     ? ICheckControl::Unchecked
                               : value == 255 ? ICheckControl::Checked
                                              : ICheckControl::Grayed;
    if (state == ViewValue) return false;
    ViewValue = state;
    return true;
}

bool VSettingByte2GroupCheck::HasError(bool /*strict*/) const {
    // Any difference between the control's state and the stored state, grayed included, counts as
    // an error.
    return Control && Control->GetState() != ViewValue;
}

bool VSettingByte2GroupCheck::UpdateView() {
    if (!Control || Control->GetState() == ViewValue) return false;
    TLock lock(*this);
    Control->SetState(ViewValue);
    return true;
}

bool VSettingByte2GroupCheck::ReadView() {
    if (!Control) return ErrorFlag;
    const int state = Control->GetState();
    if (state == ViewValue) return false;
    // A state that was read back is stored as it is, so a grayed control keeps the grayed state.
    ViewValue = static_cast<std::uint8_t>(state);
    return true;
}

void VSettingByte2GroupCheck::ApplyColor() {
    if (!Control) return;
    Control->SetFontColor(Color);
    // Applying the colour also enables the control.
    Control->SetEnabled(true);
}

// --- VSettingByte2TComboIndex -------------------------------------------------

VSettingByte2TComboIndex::VSettingByte2TComboIndex(VSettingByte* value, bool numericXml,
                                                   TControlPtr<IComboControl> combo, int offset, std::string key,
                                                   std::uint8_t mask, const IPictureList* pictures)
    : TControlBinding(value), Offset(offset), Mask(mask), Pictures(pictures), NumericXml(numericXml), Key(std::move(key)) {
    TakeOver(std::move(combo));
    if (Control) {
        Control->SetEnabled(true);
        Control->SetVisible(true);
        // With pictures, the list draws in bold the item that matches the current value.
        if (Pictures) Control->SetListStyle(Pictures, [this](int index) { return IsItemBold(index, false); });
    }
    ApplyColor();
}

TControlEvents VSettingByte2TComboIndex::Events() {
    TControlEvents events = TControlBinding::Events();
    events.OnKey = [this](int key) { return ComboKey(key); };
    return events;
}

void VSettingByte2TComboIndex::BindControl(TControlPtr<IComboControl> combo) {
    LetGo();
    TakeOver(std::move(combo));
    if (!Control) return;
    Control->SetVisible(true);
    if (Pictures) {
        Control->SetListStyle(Pictures, [this](int index) { return IsItemBold(index, false); });
    } else {
        Control->SetListStyle(nullptr, {});
    }
    UpdateView();
    ApplyColor();
    Control->SetEnabled(true);
}

bool VSettingByte2TComboIndex::IsItemBold(int index, bool inEditPart) const {
    // The bold item is chosen by the masked value without Offset: with Mask 0x03 and a value of
    // 0xA6, item 2 is bold. The edit part is never bold.
    return !inEditPart && index == (GetViewValue() & Mask);
}

std::uint8_t VSettingByte2TComboIndex::GetViewValue() const {
    // Bits outside Mask come from the byte's current value and bits inside it from the view, so
    // with Mask 0x0F, a byte of 0xA3 and a view of 0x05, the result is 0xA5.
    return static_cast<std::uint8_t>((Byte()->GetValue() & ~Mask) | (ViewValue & Mask));
}

void VSettingByte2TComboIndex::SetView(std::uint8_t value) {
    ViewValue = value;
    // Every view change goes through here, so the OnViewChange listener hears each one.
    if (OnViewChange) OnViewChange(this, value);
}

bool VSettingByte2TComboIndex::SetViewValue(std::uint8_t value) {
    // Only the masked bits count, so a value that differs only outside Mask is no change.
    if ((value & Mask) == (ViewValue & Mask)) return false;
    SetView(value);
    return true;
}

// A view counts as modified only when its masked bits differ from the committed view.
bool VSettingByte2TComboIndex::IsModified() const { return (ViewValue & Mask) != (CommittedView & Mask); }

bool VSettingByte2TComboIndex::Commit() {
    if (!IsModified()) return false;
    CommittedView = ViewValue;
    return true;
}

bool VSettingByte2TComboIndex::Revert() {
    if (!IsModified()) return false;
    // Reverting goes through SetView, so listeners hear the restored value.
    SetView(CommittedView);
    return true;
}

bool VSettingByte2TComboIndex::HasError(bool /*strict*/) const {
    // An item maps to a value by adding Offset and masking: with Offset 1 and Mask 0x0F, item 2
    // means 3.
    return Control && (ErrorFlag || ((Control->GetItemIndex() + Offset) & Mask) != (ViewValue & Mask));
}

bool VSettingByte2TComboIndex::UpdateView() {
    if (!Control) return false;
    const bool differed = ((Control->GetItemIndex() + Offset) & Mask) != (ViewValue & Mask);
    TLock lock(*this);
    // This is the inverse of that mapping: a masked value of 3 with Offset 1 selects item 2.
    Control->SetItemIndex((ViewValue & Mask) - Offset);
    Control->ClearSelection();
    return differed;
}

bool VSettingByte2TComboIndex::ReadView() {
    if (!Control) return ErrorFlag;
    // A missing selection (-1) with Offset 0 masks to 0xFF & Mask, not to "none".
    const auto v = static_cast<std::uint8_t>((Control->GetItemIndex() + Offset) & Mask);
    if (v == (ViewValue & Mask)) return false;
    SetView(v);
    return true;
}

void VSettingByte2TComboIndex::ApplyColor() {
    if (Control) Control->SetFontColor(Color);
}

bool VSettingByte2TComboIndex::LanguageChanged() {
    // Without a key, the items keep their texts.
    if (!Control || Key.empty()) return false;
    TLock lock(*this);
    const int index = Control->GetItemIndex();
    for (int n = 0; n < Control->GetItemCount(); ++n) {
        const std::string item = Control->GetItem(n);
        // Each item keeps its present text as the default, so only items that have a translation
        // change, and items are rewritten only where the text differs.
        const std::string text = PlainText(*this, "EEPROM", IndexedKey(Key, n), item);
        if (text != item) Control->SetItem(n, text);
    }
    // The selected index is put back after the items are rewritten.
    Control->SetItemIndex(index);
    return false;
}

bool VSettingByte2TComboIndex::LoadFromXml() {
    if (!XmlNode) return true;
    // The number (the numeric form, and the text of a value beyond the last
    // item), or an item's text: the combo's own, else the item's text in
    // any language, which a file saved with the items' words holds.
    const std::string text = XmlNode->GetText();
    // A numeric file is read as a number first; otherwise the text is first compared with the
    // combo's items.
    int n = NumericXml ? NodeNumber(*XmlNode) : -1;
    for (int i = 0; Control && n < 0 && i < Control->GetItemCount(); ++i) {
        if (Control->GetItem(i) == text) n = i;
    }
    // A number is still accepted when no item's text matches.
    if (n < 0) n = NodeNumber(*XmlNode);
    // Every value from 0 to Mask is tried, so the loop runs at most 256 times; because
    // IsTextOfAnyLanguage rejects empty text, the empty default never matches.
    for (int i = 0; !Key.empty() && n < 0 && i <= Mask; ++i) {
        if (IsTextOfAnyLanguage(*this, text, "EEPROM", IndexedKey(Key, i), "")) n = i;
    }
    // A result outside 0 to 255 is rejected along with the failed matches.
    if (n < 0 || n > 255) return false;
    const VSettingByte* byte = Byte();
    // A clean byte takes its bits outside Mask from the committed value, a changed one from its
    // current value.
    const std::uint8_t base = byte->IsClean() ? byte->GetCommittedValue() : byte->GetValue();
    // For example n = 2, Mask 0x03 and a base of 0xF1 load 0xF2.
    Byte()->LoadValue(static_cast<std::uint8_t>((n & Mask) | (base & ~Mask)));
    return true;
}

bool VSettingByte2TComboIndex::SaveToXml() {
    if (!XmlNode) return true;
    // Saving reads the byte's own value, not the view.
    const int v = Byte()->GetValue() & Mask;
    const std::string number = std::to_string(v);
    // A value beyond the last item has no text: its number stands in.
    const std::string item = Control && v < Control->GetItemCount() ? Control->GetItem(v) : number;
    // The node holds the item's text only when a control exists and NumericXml is off; otherwise
    // it holds the number.
    XmlNode->SetText(Control && !NumericXml ? item : number);
    // The x-content attribute always takes the item's text when a control exists, whatever
    // NumericXml says.
    SetXContent(*XmlNode, Control ? item : number);
    return true;
}

void VSettingByte2TComboIndex::Unbind() {
    UnbindWith([](IComboControl& c) {
        // The list style is dropped so that no bold drawing stays on an unbound control.
        c.SetListStyle(nullptr, {});
        c.SetText("");
        c.SetItemIndex(-1);
        Hide(c);
    });
}

// --- VSettingByte2TrackBar ----------------------------------------------------

VSettingByte2TrackBar::VSettingByte2TrackBar(VSettingByte* value, TControlPtr<ISliderControl> trackBar,
                                             std::uint8_t mask, int count, std::vector<std::uint8_t> table)
    : TControlBinding(value), Mask(mask), Table(CutTable(std::move(table), count)) {
    TakeOver(std::move(trackBar));
    if (Control) {
        Control->SetEnabled(true);
        Control->SetVisible(true);
    }
}

void VSettingByte2TrackBar::BindControl(TControlPtr<ISliderControl> trackBar) {
    LetGo();
    TakeOver(std::move(trackBar));
    if (!Control) return;
    Control->SetVisible(true);
    UpdateView();
    ApplyColor();
    Control->SetEnabled(true);
}

std::uint8_t VSettingByte2TrackBar::PositionToValue(int position, std::uint8_t base) const {
    // A position outside the table, or a zero mask, leaves the base unchanged.
    if (position < 0 || position >= static_cast<int>(Table.size()) || Mask == 0) return base;
    // Only the masked bits are replaced: with Mask 0x30, table {0x00, 0x10, 0x20}, position 2 and
    // base 0x85, the result is 0xA5.
    return static_cast<std::uint8_t>((base & ~Mask) | (Table[static_cast<size_t>(position)] & Mask));
}

int VSettingByte2TrackBar::ValueToPosition(std::uint8_t value) const {
    // The first matching entry wins; a value with no entry maps to position 0. An entry with bits
    // outside Mask can never match.
    for (size_t i = 0; i < Table.size(); ++i) {
        if ((value & Mask) == Table[i]) return static_cast<int>(i);
    }
    return 0;
}

bool VSettingByte2TrackBar::SetViewValue(std::uint8_t value) {
    if (value == ViewValue) return false;
    ViewValue = value;
    // The listener hears the change after the new value is stored.
    if (OnViewChange) OnViewChange(this, value);
    return true;
}

bool VSettingByte2TrackBar::Revert() {
    // The listener is called only when the base Revert changed something.
    if (!TControlBinding::Revert()) return false;
    if (OnViewChange) OnViewChange(this, ViewValue);
    return true;
}

bool VSettingByte2TrackBar::HasError(bool /*strict*/) const {
    // The view serves as the base, so only the masked bits the slider shows are compared.
    return Control && (ErrorFlag || PositionToValue(Control->GetPosition(), ViewValue) != ViewValue);
}

bool VSettingByte2TrackBar::UpdateView() {
    if (!Control) return false;
    const bool differed = PositionToValue(Control->GetPosition(), ViewValue) != ViewValue;
    TLock lock(*this);
    Control->SetPosition(ValueToPosition(ViewValue));
    return differed;
}

bool VSettingByte2TrackBar::ReadView() {
    if (!Control) return ErrorFlag;
    // The view goes through SetViewValue, so a change from the slider also reaches OnViewChange.
    return SetViewValue(PositionToValue(Control->GetPosition(), ViewValue));
}

bool VSettingByte2TrackBar::LoadFromXml() {
    if (!XmlNode) return true;
    const int n = NodeNumber(*XmlNode);
    // The number must equal a table entry; -1 from unreadable text matches none, since entries lie
    // between 0 and 255.
    if (std::find(Table.begin(), Table.end(), n) == Table.end()) return false;
    // The whole byte is loaded from the number, not merged under Mask.
    static_cast<VSettingByte*>(GetOwner())->LoadValue(static_cast<std::uint8_t>(n));
    return true;
}

bool VSettingByte2TrackBar::SaveToXml() {
    if (XmlNode) XmlNode->SetText(std::to_string(ViewValue));
    return true;
}

void VSettingByte2TrackBar::Unbind() {
    UnbindWith([](ISliderControl& c) {
        c.SetPosition(0);
        Hide(c);
    });
}

// --- VSettingByte2OrvImageIndex -----------------------------------------------

VSettingByte2OrvImageIndex::VSettingByte2OrvImageIndex(VSettingByte* value, TControlPtr<IImageControl> image,
                                                       std::uint8_t mask, int count, std::vector<std::uint8_t> table)
    : TControlBinding(value), Mask(mask), Table(CutTable(std::move(table), count)) {
    // No events, but marked as bound: the picture goes with the binding.
    Control = std::move(image);
    if (Control) Control->Connect({});
}

// A picture only shows the value, so it never reports an error.
bool VSettingByte2OrvImageIndex::HasError(bool /*strict*/) const { return false; }

bool VSettingByte2OrvImageIndex::UpdateView() {
    if (!Control) return false;
    int index = -1;
    // The loop does not stop at a match, so the last matching entry wins; no match leaves -1,
    // which shows no image.
    for (size_t i = 0; i < Table.size(); ++i) {
        if ((ViewValue & Mask) == Table[i]) index = static_cast<int>(i);
    }
    if (Control->GetImageIndex() == index) return false;
    TLock lock(*this);
    Control->SetImageIndex(index);
    return true;
}

// The picture is never read back; with no control, the error flag is passed on.
bool VSettingByte2OrvImageIndex::ReadView() { return Control ? false : ErrorFlag; }

void VSettingByte2OrvImageIndex::Unbind() {
    UnbindWith([](IImageControl& c) { c.SetImageIndex(-1); });
}

// --- VSB22PaintBox ------------------------------------------------------------

int TempScaleY(int t, int minTemp, int maxTemp, int height, int h) {
    // The scale runs from the bottom, height - 6 - h, upward over height - 2h - 12 pixels. For
    // example height 200, h 8, range 0 to 100 and t = 50 give 186 - 86 = 100; t = 100 gives 14.
    // The product is taken in 64 bits so that it cannot overflow.
    const int bottom = height - 6 - h;
    // An empty range maps every temperature to the bottom instead of dividing by zero.
    if (maxTemp == minTemp) return bottom;
    return bottom - static_cast<int>(static_cast<std::int64_t>(t - minTemp) * (height - 2 * h - 12) /
                                     (maxTemp - minTemp));
}

VSB22PaintBox::VSB22PaintBox(VSettingByte* lowByte, TControlPtr<IPaintControl> paintBox, VSettingByte* highByte,
                             int minTemp, int maxTemp, std::string key)
    : TControlBinding(lowByte), HighByte(highByte), MinTemp(minTemp), MaxTemp(maxTemp), Key(std::move(key)) {
    // An empty scale only raises a debug alert; painting still works through the guard in
    // TempScaleY.
    if (MinTemp == MaxTemp) DebugAlert("VSB22PaintBox: empty scale");
    TakeOver(std::move(paintBox));
}

// The paint box belongs to the frame: only the drawing is taken back.
VSB22PaintBox::~VSB22PaintBox() { LetGo(false); }

TControlEvents VSB22PaintBox::Events() {
    // Only painting is wired; the base events are not used here.
    TControlEvents events;
    events.OnPaint = [this](ICanvas& canvas) { Paint(canvas); };
    return events;
}

// The low byte belongs to the owner; this binding keeps no value of its own and ignores attempts
// to set one.
std::uint8_t VSB22PaintBox::GetViewValue() const { return static_cast<const VSettingByte*>(GetOwner())->GetValue(); }

bool VSB22PaintBox::SetViewValue(std::uint8_t /*value*/) { return false; }

bool VSB22PaintBox::UpdateView() {
    // The picture is redrawn from the settings on the next paint; false means the view has nothing
    // stored to change.
    if (Control) Control->Invalidate();
    return false;
}

bool VSB22PaintBox::LanguageChanged() {
    // Labels and zone names are read again in the new language before the redraw.
    LowLabel = PlainText(*this, "EEPROM", Key + "_L", "L");
    HighLabel = PlainText(*this, "EEPROM", Key + "_H", "H");
    Units = PlainText(*this, "EEPROM", Key + "_Units", " \xB0" "C");
    LowName = PlainText(*this, "EEPROM", Key + "_Low", "Low");
    MediumName = PlainText(*this, "EEPROM", Key + "_Medium", "Medium");
    HighName = PlainText(*this, "EEPROM", Key + "_High", "High");
    if (Control) Control->Invalidate();
    return false;
}

void VSB22PaintBox::Unbind() { LetGo(false); }

int VSB22PaintBox::Threshold(const VSettingByte* byte) const {
    const int v = byte ? byte->GetValue() : 0;
    // On a scale that reaches below zero the byte is read as signed, so 200 becomes -56. A null
    // byte counts as 0.
    return MinTemp < 0 && v > 127 ? v - 256 : v;
}

void VSB22PaintBox::Paint(ICanvas& canvas) const {
    constexpr TColor kWhite = RGBColor(255, 255, 255);
    constexpr TColor kBlack = RGBColor(0, 0, 0);
    constexpr TColor kGrey = RGBColor(128, 128, 128);
    const int width = canvas.Width();
    const int height = canvas.Height();
    canvas.Rectangle(0, 0, width, height, kBlack, kWhite);

    const std::string minText = std::to_string(MinTemp);
    const std::string maxText = std::to_string(MaxTemp);
    // x is the width of the left text column: the widest label, a space, the widest bound and the
    // units.
    const int x = std::max(canvas.TextWidth(HighLabel), canvas.TextWidth(LowLabel)) + canvas.TextWidth(" ") +
                  std::max(canvas.TextWidth(maxText), canvas.TextWidth(minText)) + canvas.TextWidth(Units);
    const int lo = Threshold(static_cast<const VSettingByte*>(GetOwner()));
    const int hi = Threshold(HighByte);
    // h is half the height of a line holding every character the labels use, rounded up.
    const int h = (canvas.TextHeight(LowLabel + HighLabel + Units + "0123456789,. ") + 1) / 2;
    auto y = [&](int t) { return TempScaleY(t, MinTemp, MaxTemp, height, h); };

    // A zone too thin for its name shows none.
    auto zone = [&](int y1, int y2, TColor color, const std::string& name) {
        // Each zone fills the band between its two levels, with no border.
        canvas.Rectangle(x + 18, y1, width - 6, y2, clNone, color);
        if (std::abs(y1 - y2) < canvas.TextHeight(name)) return;
        const int tx = (x + 18 + width - 6) / 2 - canvas.TextWidth(name) / 2;
        const int ty = (y1 + y2) / 2 - canvas.TextHeight(name) / 2;
        canvas.TextOut(tx, ty, name, kWhite);
    };
    zone(y(MinTemp), y(lo), kLowZone, LowName);
    zone(y(lo), y(hi), kMediumZone, MediumName);
    zone(y(hi), y(MaxTemp), kHighZone, HighName);

    // The bounds' labels stand at their levels, moved a line apart where
    // they would cover each other (the higher temperature above); a grey
    // label of the scale that one of them covers is left out.
    const std::string lowText = LowLabel + " " + std::to_string(lo) + Units;
    const std::string highText = HighLabel + " " + std::to_string(hi) + Units;
    const int line = std::max(canvas.TextHeight(lowText), canvas.TextHeight(highText));
    int lowAt = y(lo), highAt = y(hi);
    if (std::abs(lowAt - highAt) < line) {
        int upper = std::max((lowAt + highAt) / 2 - (line + 1) / 2, line / 2);
        // The lower of the two labels is also kept at least half a line from the bottom.
        upper = std::min(upper, height - line / 2 - line);
        (hi >= lo ? highAt : lowAt) = upper;
        (hi >= lo ? lowAt : highAt) = upper + line;
    }
    auto level = [&](int at, int textAt, const std::string& text, TColor color) {
        canvas.Line(x + 12, at, width - 6, at, color);
        canvas.TextOut(x + 6 - canvas.TextWidth(text), textAt - canvas.TextHeight(text) / 2, text, color);
    };
    auto scaleLevel = [&](int t, const std::string& text) {
        const int at = y(t);
        // A scale level within a line of either bound's label keeps its grey line but loses its
        // text.
        const bool covered = std::abs(at - lowAt) < line || std::abs(at - highAt) < line;
        if (covered)
            canvas.Line(x + 12, at, width - 6, at, kGrey);
        else
            level(at, at, text, kGrey);
    };
    scaleLevel(MinTemp, minText + Units);
    // The zero level is drawn only when the scale crosses zero strictly.
    if (MinTemp < 0 && 0 < MaxTemp) scaleLevel(0, "0" + Units);
    scaleLevel(MaxTemp, maxText + Units);
    // The bounds are drawn last so their black lines and labels lie over the grey ones; each line
    // stays at its true level while its text may be moved.
    level(y(lo), lowAt, lowText, kBlack);
    level(y(hi), highAt, highText, kBlack);
}

}  // namespace qv
