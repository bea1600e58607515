/*
 * Lays a channel's phone numbers out in the device image, reads them back, keeps an edited and a
 * committed copy of the list, binds the list to its editor window and counts the prefix list's
 * prefixes. In the image, each non-empty stored number is followed by a 0, and the run ends with
 * one more 0; Write produces that run, Measure walks it and Parse splits it back into numbers for
 * SetParsedNumbers. Edits change Current and then call Changed and RequestCommit; Commit copies
 * Current to Committed, and Revert copies it back and refills the windows. XML load and save move
 * Current to and from the attached node without committing. The prefix table counts a prefix only
 * while its entry holds a number.
 */
#include "settings/phone_lists.h"

#include <algorithm>
#include <span>

#include "core/ascii.h"
#include "core/language.h"
#include "core/xml_tree.h"
#include "settings/codecs.h"
#include "settings/config_image.h"
#include "settings/list_texts.h"

namespace qv {
namespace {


// Reads the named attribute and converts its wide text to narrow text with the language
// conversion.
std::string AttributeText(const VOrvXmlNode& node, std::string_view name) {
    return VOrvLanguage::WideToAnsiForLanguage(node.GetAttribute(name), -1);
}

}  // namespace

// --- layout element ---------------------------------------------------------

bool VPhoneList2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // Only a list with no entries at all is left out: the pointer gets 0 and position does not
    // move. A list whose entries all have empty numbers is still laid out and writes just the end
    // byte.
    if (EmptyListAbsent && list_.Entries().empty()) {
        PointAt(image, 0, measureOnly);
        return true;
    }
    // The element starts at the current position, so the pointer is aimed there before any byte is
    // written.
    PointAt(image, position, measureOnly);
    for (const TPhoneEntry& entry : list_.Entries()) {
        // An empty number would put a 0 right after a 0, which Measure and Parse read as the end
        // of the list.
        if (entry.Number.empty()) continue;
        if (!measureOnly) {
            // The terminator goes to position without moving it; the shared increment below steps
            // past it in both modes. Example: entries "AB" and "C" from p give A B 0 C 0, then the
            // end 0, and position ends at p+6.
            for (const char c : entry.Number) image.setShowingByte(position++, static_cast<std::uint8_t>(c));
            image.setShowingByte(position, 0);
        } else {
            // Measuring counts the same bytes without writing, so both modes leave position at the
            // same place.
            position += static_cast<int>(entry.Number.size());
        }
        ++position;
    }
    // The end byte closes the run; it follows the last terminator, or stands alone when nothing
    // was written.
    if (!measureOnly) image.setShowingByte(position, 0);
    ++position;
    return true;
}

// Walks the run from the pointer's address and gives its length counted from position; an unset
// pointer takes no bytes.
int VPhoneList2Eep::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    const int address = pointer_->GetAddress();
    if (!VESAddr::IsSet(address)) return 0;
    bool inEntry = false;
    for (int at = address;; ++at) {
        // A byte past the allocation, or one whose status lacks the mask bits, ends the scan with
        // error set; the length up to that byte is returned.
        if (at >= image.GetAllocSize() || !(image.GetByteStatus(at) & mask)) {
            error = true;
            return at - position;
        }
        // inEntry tells a number's terminator apart from the end byte: the first 0 closes a
        // number, and a 0 outside a number is the end.
        if (image.GetByte(mask, at) != 0) {
            inEntry = true;
        } else if (inEntry) {
            inEntry = false;
        } else {
            // Example: at address 100 the bytes A B 0 C 0 0 with position 100 give 106 - 100 = 6.
            // A 0 at the address itself gives 1, an empty list.
            return at + 1 - position;
        }
    }
}

TParseResult VPhoneList2Eep::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    std::vector<std::string> numbers;
    const int address = pointer_->GetAddress();
    // With the pointer unset, nothing is read and the list parses as empty.
    if (VESAddr::IsSet(address)) {
        position = address;
        std::string entry;
        // Erased memory beyond the image reads as 255: the scan stops there.
        while (position < image.GetAllocSize()) {
            const std::uint8_t byte = image.GetShowingByte(position++);
            if (byte != 0) {
                entry.push_back(static_cast<char>(byte));
                continue;
            }
            // A 0 with nothing collected is the end byte. Bytes still collected when the
            // allocation ends are dropped.
            if (entry.empty()) break;
            numbers.push_back(std::move(entry));
            // The moved-from string is valid but unspecified, so it is cleared before it collects
            // the next number.
            entry.clear();
        }
    }
    // The numbers replace both the committed and the current entries. The length argument plays no
    // part, and the result is always Parsed.
    list_.SetParsedNumbers(std::move(numbers));
    return TParseResult::Parsed;
}

// --- editor bindings --------------------------------------------------------

VPXL2TListView::VPXL2TListView(VPhoneXList* list) : VSetting(list), list_(list) {}

VPXL2TListView::~VPXL2TListView() = default;

// A window already on this list is cleared first, so SetModel always goes from no model to this
// list with this binding; the view is then filled.
void VPXL2TListView::Attach(bool /*flag*/) {
    IPhoneListWindow* window = Window();
    if (!window) return;
    if (window->GetModel() == list_) window->SetModel(nullptr, nullptr);
    window->SetModel(list_, this);
    Fill();
}

// The owner callback and caption reach the window whatever list it shows at the time.
void VPXL2TListView::ShowEditor(TListOwnerNotify notify) {
    IPhoneListWindow* window = Window();
    if (!window) return;
    window->SetOwner(std::move(notify));
    window->UpdateCaption();
    window->ShowWindow();
}

// A window showing another list is left as it is.
void VPXL2TListView::Fill() {
    IPhoneListWindow* window = Window();
    if (window && window->GetModel() == list_) window->FillList(list_->ViewRows());
}

// False when there is no window or the window shows another list; only then is the caption left
// unchanged.
bool VPXL2TListView::LanguageChanged() {
    IPhoneListWindow* window = Window();
    if (!window || window->GetModel() != list_) return false;
    window->UpdateCaption();
    return true;
}

void VPXL2TListView::LetWindowGo() {
    // The window is cleared only while it shows this list, so a window already moved to another
    // list keeps it.
    if (IPhoneListWindow* window = Window(); window && window->GetModel() == list_) window->SetModel(nullptr, nullptr);
}

// No window when the binding has no top or the top has no list windows; the phone list kind uses
// FormPhoneList.
IPhoneListWindow* VPL2TListView::Window() const {
    const VSettingTop* top = GetTop();
    return top && top->GetListWindows() ? top->GetListWindows()->FormPhoneList : nullptr;
}

// Like the phone list kind, but it uses FormPhonePrefixList.
IPhoneListWindow* VPPL2TListView::Window() const {
    const VSettingTop* top = GetTop();
    return top && top->GetListWindows() ? top->GetListWindows()->FormPhonePrefixList : nullptr;
}

// --- the list ---------------------------------------------------------------

VPhoneXList::VPhoneXList(VSetting* owner, std::string captionSection, std::string captionKey,
                         std::string captionDefault, int listNumber)
    : VSetting(owner),
      Eep(std::make_unique<VPhoneList2Eep>(*this)),
      CaptionSection(std::move(captionSection)),
      CaptionKey(std::move(captionKey)),
      CaptionDefault(std::move(captionDefault)),
      ListNumber(listNumber) {}

// Views is emptied before any binding is destroyed, so a binding's destructor that calls back into
// DestroyView finds nothing to erase.
VPhoneXList::~VPhoneXList() {
    // The bindings go before the element they might still reach.
    std::vector<std::unique_ptr<VPXL2TListView>> views = std::move(Views);
    Views.clear();
    views.clear();
}

// Also true for a list with no entries; entries whose numbers are empty count as absent.
bool VPhoneXList::IsEmpty() const {
    return std::all_of(Current.begin(), Current.end(), [](const TPhoneEntry& e) { return e.Number.empty(); });
}

std::string VPhoneXList::GetCaption() const {
    return ListCaption(*this, CaptionSection, CaptionKey, CaptionDefault, ListNumber);
}

// A stored form shorter than 2 bytes gives empty text, including the empty stored form of an empty
// entry.
std::string VPhoneXList::DecodeNumber(std::string_view stored) {
    return stored.size() < 2 ? std::string() : DecodePhoneSemiOctetsInverted(BytesOf(stored));
}

// One single-cell row per entry; empty entries show as empty rows.
std::vector<std::vector<std::string>> VPhoneXList::ViewRows() const {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(Current.size());
    for (const TPhoneEntry& entry : Current) rows.push_back({DecodeNumber(entry.Number)});
    return rows;
}

void VPhoneXList::SetXmlNode(VOrvXmlNode* node) {
    XmlNode = node;
    if (node) node->SetReplaceOnLoad(true);
}

// The binding is moved out before the erase, so it is destroyed at the end of the scope, when
// Views no longer lists it. A pointer that is not in Views is ignored.
void VPhoneXList::DestroyView(VPXL2TListView* view) {
    auto it = std::find_if(Views.begin(), Views.end(), [view](const auto& v) { return v.get() == view; });
    if (it == Views.end()) return;
    std::unique_ptr<VPXL2TListView> freed = std::move(*it);
    Views.erase(it);
}

// Fill acts only on windows that show this list.
void VPhoneXList::AssignFromCommitted() {
    Current = Committed;
    for (const auto& view : Views) view->Fill();
}

void VPhoneXList::SetParsedNumbers(std::vector<std::string> numbers) {
    Committed.clear();
    // Parsed entries carry only numbers; names and prefixes come out empty.
    for (std::string& number : numbers) Committed.push_back({std::move(number), {}, {}});
    AssignFromCommitted();
}

bool VPhoneXList::DoOperation(VSettingOperation op) {
    const bool changed = VSetting::DoOperation(op);
    // The broadcast stands left of ||, so it runs for the views even when the base call already
    // reported a change.
    return BroadcastOperation(Views, op) || changed;
}

// Bindings refresh before the setting itself; afterwards the element's changed flag is cleared.
void VPhoneXList::Refresh() {
    for (size_t i = 0; i < Views.size(); ++i) Views[i]->Refresh();
    VSetting::Refresh();
    Eep->SetChanged(false);
}

// Returns false when the lists are equal, with nothing copied.
bool VPhoneXList::Commit() {
    if (Committed == Current) return false;
    Committed = Current;
    return true;
}

// Only a real change is undone, and windows are refilled only then.
bool VPhoneXList::Revert() {
    if (Committed == Current) return false;
    Current = Committed;
    for (const auto& view : Views) view->Fill();
    return true;
}

// The typed number is encoded, then each byte is inverted. It is refused on an encoding error, or
// when an encoded byte was 0xFF and so became 0, which would end the entry early. An empty result
// with no error becomes an empty entry.
std::optional<std::string> VPhoneXList::StoredNumber(std::string_view text) {
    bool error = false;
    std::vector<std::uint8_t> bytes = EncodeTypedPhone(text, error);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(~b);
    if (error || std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

// ErrorFlag is only ever set here, never cleared.
std::optional<std::string> VPhoneXList::EncodeNumber(std::string_view text) {
    std::optional<std::string> stored = StoredNumber(text);
    if (!stored) ErrorFlag = true;
    return stored;
}

// A refused number becomes an empty entry; the node is reported to the top only when the list has
// one.
std::string VPhoneXList::LoadNumber(const VOrvXmlNode& child) {
    std::optional<std::string> stored = EncodeNumber(child.GetText());
    if (!stored && Top) Top->NoteRefusedValue(child);
    return stored.value_or(std::string());
}

// Example with 3 entries: index 3 appends an empty entry, index 4 or -1 gives false.
bool VPhoneXList::PrepareIndex(int index) {
    if (index < 0 || index > EntryCount()) return false;
    if (index == EntryCount()) Current.emplace_back();
    return true;
}

// With no node attached, the list is left as it is. Children load in order, so each index equals
// the count so far and appends. Committed is untouched, so a differing load shows as modified.
bool VPhoneXList::LoadFromXml() {
    if (!XmlNode) return true;
    Current.clear();
    for (size_t i = 0; i < XmlNode->ChildCount(); ++i) LoadEntry(static_cast<int>(i), *XmlNode->Child(static_cast<ptrdiff_t>(i)));
    Clean = false;
    MarkDirty();
    return true;
}

bool VPhoneXList::SaveToXml() {
    if (!XmlNode) return true;
    // The node's children are dropped, and each entry, empty ones included, is written anew as a
    // Phone child holding its display text.
    XmlNode->Clear(false);
    for (const TPhoneEntry& entry : Current) {
        VOrvXmlNode* child = XmlNode->AddChild("Phone");
        child->SetText(DecodeNumber(entry.Number));
        SaveEntry(entry, *child);
    }
    return true;
}

// A list without numbers gives empty text and no table; otherwise each entry, empty ones included,
// gives one row.
void VPhoneXList::getAsText(int /*data*/, std::string& text) const {
    text.clear();
    if (IsEmpty()) return;
    std::vector<std::vector<std::string>> rows;
    for (const TPhoneEntry& entry : Current) rows.push_back(ReportRow(entry));
    text = ListReportTable(ListText(*this, ReportSection(), "UserList", U"Seznam uživatelů"), ReportHeaders(), rows,
                           ReportRowTag());
}

// --- phone list -------------------------------------------------------------

VPhoneList::VPhoneList(VSetting* owner, std::string captionSection, std::string captionKey,
                       std::string captionDefault, int listNumber)
    : VPhoneXList(owner, std::move(captionSection), std::move(captionKey), std::move(captionDefault), listNumber) {}

// Encoding comes before PrepareIndex, so a refused text neither appends an entry nor changes one;
// only a differing stored form calls Changed and RequestCommit.
bool VPhoneList::SetNumber(int index, std::string_view text) {
    const std::optional<std::string> number = EncodeNumber(text);
    if (!number || !PrepareIndex(index)) return false;
    const std::string& stored = *number;
    TPhoneEntry& entry = Current[static_cast<size_t>(index)];
    if (entry.Number == stored) return false;
    Changed(this);
    entry.Number = stored;
    RequestCommit();
    return true;
}

// Indexes outside the list are ignored.
void VPhoneList::DeleteNumber(int index) {
    if (index < 0 || index >= EntryCount()) return;
    Current.erase(Current.begin() + index);
    Changed(this);
    RequestCommit();
}

// The load path: no Changed or RequestCommit, and a refused number leaves the entry empty.
void VPhoneList::LoadEntry(int index, const VOrvXmlNode& child) {
    if (PrepareIndex(index)) Current[static_cast<size_t>(index)].Number = LoadNumber(child);
}

// A plain phone list has nothing beyond the number text, which SaveToXml already writes.
void VPhoneList::SaveEntry(const TPhoneEntry& /*entry*/, VOrvXmlNode& /*child*/) const {}

std::vector<std::string> VPhoneList::ReportHeaders() const {
    return {ListText(*this, "FormPhoneList", "ListView1_0", U"Telefonní číslo")};
}

std::vector<std::string> VPhoneList::ReportRow(const TPhoneEntry& entry) const {
    return {DecodeNumber(entry.Number)};
}

// --- prefix table -----------------------------------------------------------

void VPhonePrefixTable::Take(const std::string& prefix) {
    // Empty prefixes are never counted.
    if (!prefix.empty()) ++counts_[prefix];
}

// An unknown prefix is ignored, and a count that drops below 1 is erased, so the map only holds
// prefixes in use. Example: two Takes of "A" give 2, and two Releases remove it.
void VPhonePrefixTable::Release(const std::string& prefix) {
    auto it = counts_.find(prefix);
    if (it == counts_.end()) return;
    if (--it->second < 1) counts_.erase(it);
}

int VPhonePrefixTable::Count(const std::string& prefix) const {
    auto it = counts_.find(prefix);
    return it == counts_.end() ? 0 : it->second;
}

// --- phone prefix list ------------------------------------------------------

VPhonePrefixList::VPhonePrefixList(VSetting* owner, std::string captionSection, std::string captionKey,
                                   std::string captionDefault, int listNumber, VPhonePrefixTable* prefixes)
    : VPhoneXList(owner, std::move(captionSection), std::move(captionKey), std::move(captionDefault), listNumber),
      OwnPrefixes(prefixes ? nullptr : std::make_unique<VPhonePrefixTable>()),
      Prefixes(prefixes ? prefixes : OwnPrefixes.get()) {}

// Prefixes follow numbers: a number appearing takes the entry's prefix, a number going away
// releases it, and a change from one number to another leaves the count alone.
bool VPhonePrefixList::SetNumber(int index, std::string_view text) {
    const std::optional<std::string> number = EncodeNumber(text);
    if (!number || !PrepareIndex(index)) return false;
    const std::string& stored = *number;
    TPhoneEntry& entry = Current[static_cast<size_t>(index)];
    if (entry.Number == stored) return false;
    Changed(this);
    if (entry.Number.empty() && !stored.empty()) Prefixes->Take(entry.Prefix);
    if (!entry.Number.empty() && stored.empty()) Prefixes->Release(entry.Prefix);
    entry.Number = stored;
    RequestCommit();
    return true;
}

// Names are stored as given, without encoding; setting the same name again gives false.
bool VPhonePrefixList::SetName(int index, std::string_view text) {
    if (!PrepareIndex(index)) return false;
    TPhoneEntry& entry = Current[static_cast<size_t>(index)];
    if (entry.Name == text) return false;
    Changed(this);
    entry.Name = text;
    RequestCommit();
    return true;
}

// An entry without a number takes the prefix quietly, with no count, Changed or commit, and false
// is returned. Otherwise the old prefix is released before the new one is taken.
bool VPhonePrefixList::SetPrefix(int index, std::string_view text) {
    if (!PrepareIndex(index)) return false;
    TPhoneEntry& entry = Current[static_cast<size_t>(index)];
    if (entry.Number.empty()) {
        entry.Prefix = text;
        return false;
    }
    if (entry.Prefix == text) return false;
    Changed(this);
    Prefixes->Release(entry.Prefix);
    entry.Prefix = text;
    Prefixes->Take(entry.Prefix);
    RequestCommit();
    return true;
}

// The prefix is released only when the entry held a number, matching when SetNumber took it.
void VPhonePrefixList::DeleteEntry(int index) {
    if (index < 0 || index >= EntryCount()) return;
    const TPhoneEntry& entry = Current[static_cast<size_t>(index)];
    if (!entry.Number.empty()) Prefixes->Release(entry.Prefix);
    Current.erase(Current.begin() + index);
    Changed(this);
    RequestCommit();
}

// Three cells per entry: number text, name, prefix.
std::vector<std::vector<std::string>> VPhonePrefixList::ViewRows() const {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(Current.size());
    for (const TPhoneEntry& entry : Current) rows.push_back({DecodeNumber(entry.Number), entry.Name, entry.Prefix});
    return rows;
}

// Name and prefix are read as narrow text; the prefix table is not touched on load.
void VPhonePrefixList::LoadEntry(int index, const VOrvXmlNode& child) {
    if (!PrepareIndex(index)) return;
    TPhoneEntry& entry = Current[static_cast<size_t>(index)];
    entry.Number = LoadNumber(child);
    entry.Name = AttributeText(child, "name");
    entry.Prefix = AttributeText(child, "prefix");
}

// The number text is already set by SaveToXml; name and prefix go into attributes as wide text.
void VPhonePrefixList::SaveEntry(const TPhoneEntry& entry, VOrvXmlNode& child) const {
    child.SetAttribute("name", VOrvLanguage::AnsiToWideForLanguage(entry.Name, -1));
    child.SetAttribute("prefix", VOrvLanguage::AnsiToWideForLanguage(entry.Prefix, -1));
}

// Three column headers, in the same order as ReportRow's cells.
std::vector<std::string> VPhonePrefixList::ReportHeaders() const {
    return {ListText(*this, "FormPhonePrefixList", "ListView1_0", U"Telefonní číslo"),
            ListText(*this, "FormPhonePrefixList", "ListView1_1", U"Jméno"),
            ListText(*this, "FormPhonePrefixList", "ListView1_2", U"Prefix")};
}

// Same cells as ViewRows.
std::vector<std::string> VPhonePrefixList::ReportRow(const TPhoneEntry& entry) const {
    return {DecodeNumber(entry.Number), entry.Name, entry.Prefix};
}

}  // namespace qv
