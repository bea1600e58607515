/*
 * Binds variable byte-array settings to edits, labels, combo boxes and memos, converting between
 * the stored bytes and the text a control shows or an XML node holds. Each binding's TextToBytes
 * and BytesToText define its format, and the shared read, update, commit and revert steps call
 * these. Combo boxes match their text to list items through ItemToValue and ItemMatches. Phone
 * edits hold an unstorable typed text in the edit, show it red and warn once about it. The
 * string-list memo stores length-prefixed lines followed by a zero byte, and saves them as cmd
 * children of its node.
 */
#include "settings/string_bindings.h"

#include <algorithm>
#include <vector>

#include "core/hex_text.h"
#include "core/phone_chars.h"
#include "core/smsc_list.h"
#include "core/xml_tree.h"
#include "settings/codecs.h"
#include "settings/list_texts.h"

namespace qv {
namespace {

// The length limit given to edit and memo controls whenever they are taken over or bound.
constexpr int kEditMaxLength = 254;

// Strips only space characters from both ends, so "  ab " gives "ab", and an empty or all-space
// text gives "".
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The lines of a control text (CR LF between them).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        // The text after the last CR LF is always a line of its own, so "a\r\n" yields "a"
        // followed by an empty line.
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

// Cuts at the first space or "(" and keeps at most four characters, so "ENG (English)" gives "ENG"
// and "Deutsch" gives "Deut".
std::string LanguageCode(const std::string& item) {
    const size_t end = item.find_first_of(" (");
    return item.substr(0, std::min<size_t>(end == std::string::npos ? item.size() : end, 4));
}

// The semi-octet form of a dialling text as the phone edits read it: an
// empty text is no number, a text must begin with "+" or a digit (or be ",N",
// a number without digits, as a device may hold one).
std::vector<std::uint8_t> PhoneSemiOctets(const std::string& typed, bool& error) {
    error = false;
    const std::string text = TypedPhoneNumber(typed);
    if (text.empty()) return {};
    // Any other first character is an error and yields no bytes.
    if (text[0] != '+' && text[0] != ',' && (text[0] < '0' || text[0] > '9')) {
        error = true;
        return {};
    }
    return EncodeTypedPhone(text, error);
}

// Each semi-octet byte is stored bitwise inverted and a zero byte is appended, so 0x91 is stored
// as 0x6E followed by 0x00.
std::string InvertedWithEnd(const std::vector<std::uint8_t>& octets) {
    std::string bytes;
    for (const std::uint8_t b : octets) bytes.push_back(static_cast<char>(~b));
    bytes.push_back('\0');
    return bytes;
}

// The semi-octets as a PDU writes them in hexadecimal: each digit pair with
// its second digit first.
std::string HexWithEnd(const std::vector<std::uint8_t>& octets) { return BinToHex(octets.data(), octets.size()) + '\0'; }

}  // namespace

// --- VSettingVarByteArray2String ----------------------------------------------

VSettingVarByteArray2String::VSettingVarByteArray2String(VSettingVarByteArray* value) : TViewBinding(value) {}

// The plain binding shows the bytes unchanged and reads text back without any error case.
std::string VSettingVarByteArray2String::BytesToText(const std::string& bytes) const { return bytes; }

std::string VSettingVarByteArray2String::TextToBytes(const std::string& text, bool& error) const {
    error = false;
    return text;
}

bool VSettingVarByteArray2String::LoadFromXml() {
    if (!XmlNode) return true;
    bool error = false;
    // The parse error is discarded, and whatever bytes XmlTextToBytes returned are loaded.
    Value()->LoadBytes(XmlTextToBytes(XmlNodeBytes(*XmlNode), error));
    return true;
}

bool VSettingVarByteArray2String::SaveToXml() {
    // Writes the view's bytes through BytesToXmlText.
    if (XmlNode) XmlNode->SetText(BytesToXmlText(GetViewValue()));
    return true;
}

// --- VSVBA2TEdit --------------------------------------------------------------

VSVBA2TEdit::VSVBA2TEdit(VSettingVarByteArray* value, TControlPtr<ITextControl> edit) : TStringTextBinding(value) {
    TakeOver(std::move(edit));
    if (Control) {
        Control->SetMaxLength(kEditMaxLength);
        Control->SetEnabled(true);
        Control->SetVisible(true);
    }
    ApplyColor();
}

// A new edit gets the length limit before Attach, and Attach gets the enabled state that
// SetEnabled last remembered.
void VSVBA2TEdit::BindControl(TControlPtr<ITextControl> edit) {
    if (edit) edit->SetMaxLength(kEditMaxLength);
    Attach(std::move(edit), ControlEnabled);
}

void VSVBA2TEdit::SetEnabled(bool enabled) {
    // The state is remembered even with no control, so a later BindControl applies it.
    ControlEnabled = enabled;
    if (Control) Control->SetEnabled(enabled);
}

// Read-only shows only as the background colour, and the enabled state is left as it is.
bool VSVBA2TEdit::ShowReadOnly() {
    if (Control) Control->SetBackgroundColor(kReadOnlyBackground);
    return false;
}

bool VSVBA2TEdit::ShowEditable() {
    if (Control) Control->SetBackgroundColor(kWindowBackground);
    return false;
}

// --- VSVBA2TLabel -------------------------------------------------------------

VSVBA2TLabel::VSVBA2TLabel(VSettingVarByteArray* value, TControlPtr<ITextControl> label) : TStringTextBinding(value) {
    // No events, but marked as bound: the label goes with the binding.
    Control = std::move(label);
    if (Control) {
        Control->Connect({});
        Control->SetEnabled(true);
        Control->SetVisible(true);
    }
}

void VSVBA2TLabel::BindControl(TControlPtr<ITextControl> label) {
    // The old control is released first. The new label is connected without events, filled from
    // the view, coloured and given the remembered enabled state.
    LetGo();
    Control = std::move(label);
    if (!Control) return;
    Control->Connect({});
    Control->SetVisible(true);
    UpdateView();
    ApplyColor();
    Control->SetEnabled(ControlEnabled);
}

// A label holds no typed text, so it never reports an error.
bool VSVBA2TLabel::HasError(bool /*strict*/) const { return false; }

// --- VSVBA2TComboBox ----------------------------------------------------------

VSVBA2TComboBox::VSVBA2TComboBox(VSettingVarByteArray* value, bool addMissingItems, TControlPtr<IComboControl> combo)
    : TControlBinding(value), AddMissingItems(addMissingItems) {
    TakeOver(std::move(combo));
    if (Control) {
        Control->SetVisible(true);
        Control->SetEnabled(true);
    }
    ApplyColor();
}

TControlEvents VSVBA2TComboBox::Events() {
    TControlEvents events = TControlBinding::Events();
    // Enter and Escape go to ComboKey and are consumed, and then the text is selected. The result
    // of NavigationKey decides every other key.
    events.OnKey = [this](int key) {
        if (key == KeyEnter || key == KeyEscape) {
            ComboKey(key);
            if (Control) Control->SelectAll();
            return true;
        }
        return NavigationKey(key);
    };
    return events;
}

std::string VSVBA2TComboBox::ItemToValue(const std::string& item) const { return item; }

// Searches the items for the value of the text and stops at the first match. A modified binding
// selects the item, and on a loose match also shows the trimmed item. With update, the item is
// rewritten with the text and selected only on an exact match. Otherwise only an exact match is
// selected, and only when the shown text has a different value.
void VSVBA2TComboBox::SelectItemForText(const std::string& text, bool update) {
    if (!Control) {
        // With no control, the error flag is cleared and nothing else happens.
        ErrorFlag = false;
        return;
    }
    const std::string value = ItemToValue(text);
    // Every item is tried exactly before any loose match, so an exact item later in the list beats
    // an earlier loose one.
    for (const bool loose : {false, true}) {
        for (int i = 0; i < Control->GetItemCount(); ++i) {
            const std::string item = Trim(Control->GetItem(i));
            if (!ItemMatches(value, item, loose)) continue;
            if (IsModified()) {
                Control->SetItemIndex(i);
                if (loose) Control->SetText(item);
            } else if (update) {
                Control->SetItem(i, text);
                if (!loose) Control->SetItemIndex(i);
            } else if (!loose && ItemToValue(Control->GetText()) != value) {
                // The combo shows another number (typed, then reverted):
                // the item of the value replaces it.
                Control->SetItemIndex(i);
            }
            return;
        }
    }
    // Nothing matched: the selection is cleared and the text is shown, or its ItemToValue form
    // while the error flag is set.
    Control->SetItemIndex(-1);
    Control->SetText(ErrorFlag ? value : text);
}

// Strict mode compares the shown text with the view value's text form. Otherwise the text is
// parsed, and a parse error or other bytes count as an error.
bool VSVBA2TComboBox::HasError(bool strict) const {
    if (!Control) return false;
    const std::string text = Control->GetText();
    if (strict) return BytesToText(ViewValue) != text;
    bool error = false;
    const std::string bytes = TextToBytes(text, error);
    return error || bytes != ViewValue;
}

// Returns true when the text shown before the reselection failed to parse or gave bytes other than
// the view value.
bool VSVBA2TComboBox::UpdateView() {
    if (!Control) return false;
    bool error = false;
    const std::string shown = TextToBytes(Control->GetText(), error);
    {
        TLock lock(*this);
        SelectItemForText(BytesToText(ViewValue), false);
    }
    return error || shown != ViewValue;
}

// The parse writes straight into ErrorFlag, and a change of the flag marks the binding dirty. The
// parsed bytes are taken even when the flag is set. The result is true when the bytes or the error
// state changed.
bool VSVBA2TComboBox::ReadView() {
    if (!Control) return ErrorFlag;
    const bool wasError = ErrorFlag;
    const std::string bytes = TextToBytes(Control->GetText(), ErrorFlag);
    if (ErrorFlag != wasError) MarkDirty();
    if (bytes != ViewValue) {
        ViewValue = bytes;
        return true;
    }
    return ErrorFlag != wasError;
}

void VSVBA2TComboBox::ApplyColor() {
    if (!Control) return;
    TLock lock(*this);
    Control->SetFontColor(Color);
    // The selection is cleared only when the colour is back to normal.
    if (Color == NormalColor) Control->ClearSelection();
}

// Before the base commit, the shown text is matched against the items. With AddMissingItems, a
// text that still selects no item is appended to the list.
bool VSVBA2TComboBox::CommitAndShow() {
    if (Control) {
        TLock lock(*this);
        SelectItemForText(Control->GetText(), AddMissingItems);
        if (AddMissingItems && Control->GetItemIndex() < 0) Control->AddItem(Control->GetText());
    }
    return TControlBinding::CommitAndShow();
}

void VSVBA2TComboBox::Unbind() {
    // The cleanup clears the selection and the text and hides the combo.
    UnbindWith([](IComboControl& c) {
        c.SetItemIndex(-1);
        c.SetText("");
        Hide(c);
    });
}

// --- Service centre and device language ---------------------------------------

VSVBA2TComboBox_SCA::VSVBA2TComboBox_SCA(VSettingVarByteArray* value, TControlPtr<IComboControl> combo)
    : VSVBA2TComboBox(value, false, std::move(combo)) {}

std::string VSVBA2TComboBox_SCA::ItemToValue(const std::string& item) const {
    // Parse errors are dropped here, so an unparsable item gives whatever ServiceCentreNumber
    // returns.
    bool error = false;
    return ServiceCentreNumber(item, error);
}

std::string VSVBA2TComboBox_SCA::TextToBytes(const std::string& text, bool& error) const {
    return ServiceCentreNumber(text, error);
}

std::string VSVBA2TComboBox_SCA::XmlTextToBytes(const std::string& text, bool& error) const {
    // The file holds the number as it was stored, not an item of the list.
    error = false;
    return text;
}

bool VSVBA2TComboBox_SCA::ItemMatches(const std::string& value, const std::string& item, bool loose) const {
    // Only exact matches count, so the loose pass of SelectItemForText never matches for this
    // combo.
    return !loose && ItemToValue(item) == value;
}

VSVBA2TComboBox_QVLang::VSVBA2TComboBox_QVLang(VSettingVarByteArray* value, TControlPtr<IComboControl> combo)
    : VSVBA2TComboBox(value, false, std::move(combo)) {}

std::string VSVBA2TComboBox_QVLang::ItemToValue(const std::string& item) const { return LanguageCode(item); }

std::string VSVBA2TComboBox_QVLang::TextToBytes(const std::string& text, bool& error) const {
    std::string code = LanguageCode(text);
    // Only a three-character code is valid: "ENG (English)" gives "ENG" with no error, while
    // "Deutsch" gives "Deut" with an error.
    error = code.size() != 3;
    return code;
}

std::string VSVBA2TComboBox_QVLang::XmlTextToBytes(const std::string& text, bool& error) const {
    // The file holds the bare code, which is kept as it is and flagged when it is not three
    // characters long.
    error = text.size() != 3;
    return text;
}

bool VSVBA2TComboBox_QVLang::ItemMatches(const std::string& value, const std::string& item, bool loose) const {
    return !loose && ItemToValue(item) == value;
}

// --- VSVBA2TMemo ----------------------------------------------------------------

VSVBA2TMemo::VSVBA2TMemo(VSettingVarByteArray* value, TControlPtr<ITextControl> memo) : TStringTextBinding(value) {
    TakeOver(std::move(memo));
    if (Control) {
        Control->SetMaxLength(kEditMaxLength);
        Control->SetEnabled(true);
        Control->SetVisible(true);
    }
    ApplyColor();
}

TControlEvents VSVBA2TMemo::Events() {
    TControlEvents events = TStringTextBinding::Events();
    // Keys go through the virtual KeyPress, so a subclass can change how the memo edits.
    events.OnKey = [this](int key) { return KeyPress(key); };
    return events;
}

bool VSVBA2TMemo::KeyPress(int key) { return EditKey(key); }

// Joins the lines with no separator and stops at the first empty line, so "AB\r\nCD\r\n\r\nEF"
// gives "ABCD". There is never an error.
std::string VSVBA2TMemo::TextToBytes(const std::string& text, bool& error) const {
    error = false;
    std::string bytes;
    for (const std::string& line : Lines(text)) {
        if (line.empty()) break;
        bytes += line;
    }
    return bytes;
}

void VSVBA2TMemo::ApplyColor() {
    if (!Control) return;
    Control->SetFontColor(Color);
    // The memo is re-enabled each time its colour is applied.
    Control->SetEnabled(true);
}

bool VSVBA2TMemo::ShowReadOnly() {
    if (Control) Control->SetBackgroundColor(kReadOnlyBackground);
    return false;
}

bool VSVBA2TMemo::ShowEditable() {
    if (Control) Control->SetBackgroundColor(kWindowBackground);
    return false;
}

// --- Phone numbers --------------------------------------------------------------

VSVBA_TelNumPDU2TEdit::VSVBA_TelNumPDU2TEdit(VSettingVarByteArray* value, TControlPtr<ITextControl> edit)
    : TPhoneEdit(value, std::move(edit)) {}

// The readable number is written only when reading it back gives the same bytes without error.
// Otherwise "=" and the bytes in hexadecimal are written, so the stored bytes come back exactly.
std::string TPhoneEdit::BytesToXmlText(const std::string& bytes) const {
    std::string text = BytesToText(bytes);
    bool error = false;
    if (XmlTextToBytes(text, error) != bytes || error) text = "=" + BinToHex(bytes);
    return text;
}

std::string TPhoneEdit::XmlTextToBytes(const std::string& text, bool& error) const {
    error = false;
    // A leading "=" marks the hexadecimal form written by BytesToXmlText. Any other text is
    // encoded as typed and put into the subclass's stored form by Stored.
    if (text.starts_with('=')) return HexToBinEx(std::string_view(text).substr(1), error);
    return Stored(EncodeTypedPhone(text, error));
}

bool TPhoneEdit::LoadFromXml() {
    if (!XmlNode) return true;
    // A text held from the edit no longer applies once the file's number is loaded.
    LetGoOfText();
    bool error = false;
    const std::string bytes = XmlTextToBytes(XmlNodeBytes(*XmlNode), error);
    // An unparsable number fails the load and leaves the value as it was.
    if (error) return false;
    Value()->LoadBytes(bytes);
    // A "(0)" in the file is the trunk prefix, as when it is typed.
    Value()->MarkTrunkZero(TypedTrunkZero(XmlNodeBytes(*XmlNode)) ? bytes : std::string());
    return true;
}

std::string TPhoneEdit::ParseText(const std::string& text, bool& error) const {
    std::string bytes = TextToBytes(text, error);
    // An unparsable text gives the committed view bytes.
    return error ? CommittedView : bytes;
}

bool TPhoneEdit::Holding() const {
    // Holding lasts only while the same control still shows the rejected text and the view value
    // has not moved since that text was read.
    return Control && Control.get() == HeldIn && ViewValue == HeldFor && Control->GetText() == HeldText;
}

void TPhoneEdit::LetGoOfText() {
    HeldText.clear();
    HeldFor.clear();
    HeldIn = nullptr;
    // ToldText is cleared too, so the same text is warned about again after a let-go.
    ToldText.clear();
}

bool TPhoneEdit::ReadView() {
    const bool changed = VSVBA2TEdit::ReadView();
    // The trunk-zero mark follows only a text that parsed: the view value when the typed text has
    // a trunk zero, and empty otherwise.
    if (Control && !ErrorFlag && Value())
        Value()->MarkTrunkZero(TypedTrunkZero(Control->GetText()) ? ViewValue : std::string());
    // An unparsable text is remembered with the view value and the control, so UpdateView leaves
    // it in the edit instead of writing the stored number over it.
    if (Control && ErrorFlag) {
        HeldText = Control->GetText();
        HeldFor = ViewValue;
        HeldIn = Control.get();
    } else {
        LetGoOfText();
    }
    return changed;
}

bool TPhoneEdit::UpdateView() {
    // While holding, the view is not rewritten and false is returned.
    if (Holding()) return false;
    LetGoOfText();
    return VSVBA2TEdit::UpdateView();
}

bool TPhoneEdit::RevertAndShow() {
    // A revert brings the stored number back into the edit, which then
    // shows no error.
    LetGoOfText();
    const bool changed = VSVBA2TEdit::RevertAndShow();
    ErrorFlag = false;
    return changed;
}

bool TPhoneEdit::CommitAndShow() {
    const bool changed = VSVBA2TEdit::CommitAndShow();
    // A text still held after the commit is shown red. It is warned about once per distinct text,
    // and only when a root is reached that does not suppress messages.
    if (!Holding()) return changed;
    Color = ColorRed;
    ApplyColor();
    const VSettingTop* top = GetTop();
    if (top && ToldText != HeldText && !top->MessagesSuppressed()) {
        ToldText = HeldText;
        top->Services().Messages.ShowWarning(PhoneNotStoredText(*this, HeldText));
    }
    return changed;
}

void TPhoneEdit::Refresh() {
    VSVBA2TEdit::Refresh();
    // Keeps a held text red after the base refresh has run.
    if (Holding() && Color != ColorRed) {
        Color = ColorRed;
        ApplyColor();
    }
}

void TPhoneEdit::Unbind() {
    // The held text belongs to the control being released, so it is dropped first.
    LetGoOfText();
    VSVBA2TEdit::Unbind();
}

std::string VSVBA_TelNumPDU2TEdit::TextToBytes(const std::string& text, bool& error) const {
    // The typed text is checked, encoded to semi-octets and stored inverted with a zero end byte,
    // and errors from the check or the encoder pass through.
    return InvertedWithEnd(PhoneSemiOctets(text, error));
}

std::string VSVBA_TelNumPDU2TEdit::Stored(const std::vector<std::uint8_t>& octets) const {
    return InvertedWithEnd(octets);
}

std::string VSVBA_TelNumPDU2TEdit::BytesToText(const std::string& bytes) const {
    // Empty bytes show "?". A trailing zero byte is left out, and fewer than two bytes before it
    // show nothing.
    if (bytes.empty()) return "?";
    // The digits lie between the type byte and the final 0.
    const size_t end = bytes.back() == '\0' ? bytes.size() - 1 : bytes.size();
    if (end < 2) return "";
    std::vector<std::uint8_t> stored(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    return DecodePhoneSemiOctetsInverted(stored);
}

VSVBA_TelNumOpen2TEdit::VSVBA_TelNumOpen2TEdit(VSettingVarByteArray* value, TControlPtr<ITextControl> edit)
    : TPhoneEdit(value, std::move(edit)) {}

std::string VSVBA_TelNumOpen2TEdit::TextToBytes(const std::string& text, bool& error) const {
    // The semi-octets are stored as their hexadecimal text followed by a zero byte.
    return HexWithEnd(PhoneSemiOctets(text, error));
}

std::string VSVBA_TelNumOpen2TEdit::Stored(const std::vector<std::uint8_t>& octets) const {
    return HexWithEnd(octets);
}

std::string VSVBA_TelNumOpen2TEdit::BytesToText(const std::string& bytes) const {
    if (bytes.empty()) return "?";
    // Three bytes or fewer cannot hold the four header characters, so nothing is shown.
    if (bytes.size() <= 3) return "";
    // The plain form of the text's hexadecimal pairs; a character that is no
    // hexadecimal digit reads as 15.
    const auto nibble = [&](size_t at, int def) { return at < bytes.size() ? HexDigitValue(bytes[at], def) : def; };
    std::vector<std::uint8_t> plain = {static_cast<std::uint8_t>(nibble(0, 0) * 16 + nibble(1, 0)),
                                       static_cast<std::uint8_t>(nibble(2, 0) * 16 + nibble(3, 0))};
    // The digit count is capped by the digit characters between the header and the end byte. For
    // "039121F3" plus the zero byte (nine bytes), n = min(3, 4) = 3, giving plain {3, 0x91, 0x21,
    // 0xF3}; the odd last digit gets 15 as its filler.
    const int n = std::min<int>(plain[0], static_cast<int>(bytes.size()) - 5);
    for (int i = 0; i < n; i += 2) {
        const auto at = 4 + static_cast<size_t>(i);
        const int high = i + 1 < n ? nibble(at, 15) : 15;
        plain.push_back(static_cast<std::uint8_t>(high << 4 | nibble(at + 1, 15)));
    }
    // A text too short for any digit (n = -1 at four bytes) stores a count of 0.
    plain[0] = static_cast<std::uint8_t>(std::max(n, 0));
    return DecodePhoneSemiOctets(plain);
}

// --- VHaskStringList2TMemoLines -------------------------------------------------

VHaskStringList2TMemoLines::VHaskStringList2TMemoLines(VSettingVarByteArray* value, TControlPtr<ITextControl> memo)
    : VSVBA2TMemo(value, std::move(memo)) {}

bool VHaskStringList2TMemoLines::KeyPress(int key) { return EditKey(key, false); }

void VHaskStringList2TMemoLines::SetXmlNode(VOrvXmlNode* node) {
    VSVBA2TMemo::SetXmlNode(node);
    // The node is always flagged to replace on load whenever one is given.
    if (node) node->SetReplaceOnLoad(true);
}

// The bytes are length-prefixed lines ending in a zero byte, and without that end byte nothing is
// shown. For example, 02 'A' 'B' 01 'C' 00 gives "AB\r\nC".
std::string VHaskStringList2TMemoLines::BytesToText(const std::string& bytes) const {
    if (bytes.empty() || bytes.back() != '\0') return "";
    std::string text;
    size_t p = 0;
    while (p + 1 < bytes.size()) {
        const size_t length = static_cast<std::uint8_t>(bytes[p]);
        if (length == 0) break;
        if (p > 0) text += "\r\n";
        text += bytes.substr(p + 1, length);
        p += 1 + length;
    }
    return text;
}

// Each line becomes a length byte and its characters, up to the first empty line. A line over 255
// characters sets the error and ends the list there. The zero end byte is always appended, so
// "AB\r\nC" gives 02 A B 01 C 00.
std::string VHaskStringList2TMemoLines::TextToBytes(const std::string& text, bool& error) const {
    error = false;
    std::string bytes;
    for (const std::string& line : Lines(text)) {
        if (line.empty()) break;
        if (line.size() > 255) {
            error = true;
            break;
        }
        bytes.push_back(static_cast<char>(line.size()));
        bytes += line;
    }
    bytes.push_back('\0');
    return bytes;
}

bool VHaskStringList2TMemoLines::LoadFromXml() {
    if (!XmlNode) return true;
    // The node's own text gives the starting list with its end byte, and an error fails the load
    // with the flag set.
    std::string bytes = TextToBytes(XmlNodeBytes(*XmlNode), ErrorFlag);
    if (ErrorFlag) return false;
    // The commands in document order before the end byte.
    for (size_t i = XmlNode->ChildCount(); i-- > 0;) {
        const VOrvXmlNode* child = XmlNode->Child(static_cast<ptrdiff_t>(i));
        // Children count as commands only by the upper-case name "CMD".
        if (child->UpperName() != "CMD") continue;
        const std::string command = XmlNodeBytes(*child);
        // An empty command would put the end byte inside the list.
        if (command.empty()) continue;
        // A command too long for its length byte fails the load and sets the error flag.
        if (command.size() > 255) {
            ErrorFlag = true;
            return false;
        }
        bytes.insert(0, static_cast<char>(command.size()) + command);
    }
    Value()->LoadBytes(bytes);
    return true;
}

bool VHaskStringList2TMemoLines::SaveToXml() {
    if (!XmlNode) return true;
    // After clearing the node, one cmd child is written per length-prefixed line of the view
    // value, up to the zero end byte.
    XmlNode->Clear(false);
    const std::string& bytes = ViewValue;
    size_t p = 0;
    while (p < bytes.size()) {
        const size_t length = static_cast<std::uint8_t>(bytes[p]);
        if (length == 0) break;
        XmlNode->AddChild("cmd")->SetText(bytes.substr(p + 1, length));
        p += 1 + length;
    }
    return true;
}

}  // namespace qv
