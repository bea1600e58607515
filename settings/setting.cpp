/*
 * Implements the settings graph's default behaviour and its root. A setting reports changes and
 * requests upward through its owners to the root, which broadcasts one operation code at a time
 * down to its registered settings by index, in the order they were made. The root's refresh cycle
 * either reverts everything or reverts clean values and reruns constraints until none changes,
 * then repaints each setting and commits if asked. While a load guard is open, every setting about
 * to change records a closure that can restore its flags, replayed newest first if the parse is
 * refused.
 */
#include "settings/setting.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "core/language.h"
#include "core/xml_tree.h"
#include "settings/list_windows.h"

namespace qv {
namespace {

// Where a node stands below the configuration, as a person finds it in the
// file: the element names, each list entry with its key
// ("DigitalOutputs/DigitalOutput name=\"2\"/Startup").
std::string NodePlace(const VOrvXmlNode& node) {
    // Walks up from the node and prepends one step per level, stopping below the CONFIGURATION
    // element or at a node without parent. The key attribute is named by the parent list, and a
    // step shows it only when the entry has it: Startup under DigitalOutput name="2" under
    // DigitalOutputs gives "DigitalOutputs/DigitalOutput name=\"2\"/Startup".
    std::string place;
    for (const VOrvXmlNode* n = &node; n && n->Parent() && n->UpperName() != "CONFIGURATION"; n = n->Parent()) {
        std::string step = n->Name();
        const std::string& key = n->Parent()->KeyAttribute();
        if (!key.empty() && n->FindAttribute(key).kind != XmlAttributeLocation::Absent) {
            step += " " + key + "=\"" + VOrvLanguage::WideToAnsiForLanguage(n->GetAttribute(key), -1) + "\"";
        }
        place = place.empty() ? step : step + "/" + place;
    }
    return place;
}

// The dynamic class name without namespaces, for the placeholder report text: "qv::VSettingByte"
// becomes "VSettingByte"; if demangling fails, the mangled name is cut the same way.
std::string ClassNameOf(const VSetting& s) {
    const char* mangled = typeid(s).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, so the buffer is released with std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

// --- VSetting ---------------------------------------------------------------

VSetting::VSetting(VSetting* owner) : Owner(owner), Top(owner ? owner->Top : nullptr) {}

VSetting::~VSetting() = default;

// Marks this node and each owner dirty; the root's override also raises its request flag and
// starts a refresh.
void VSetting::RequestCommit() {
    Dirty = true;
    if (Owner) Owner->RequestCommit();
}

void VSetting::RequestRevert() {
    Dirty = true;
    if (Owner) Owner->RequestRevert();
}

// Remembered before any flag changes, so a refused load restores the state from before it.
// Clearing Clean keeps the next cycle's OpRevertIfClean from discarding the edit.
void VSetting::Changed(VSetting* /*sender*/) {
    RememberForLoad();
    Clean = false;
    Dirty = true;
    if (Owner) Owner->Changed(this);
}

bool VSetting::IsClean() const { return Clean; }

// Stops at the first node already dirty, so marking a deep setting repeatedly costs one step.
void VSetting::MarkDirty() {
    if (Dirty) return;
    Dirty = true;
    if (Owner) Owner->MarkDirty();
}

void VSetting::getAsText(int data, std::string& text) const {
    text = ClassNameOf(*this) + ".getAsText(" + std::to_string(data) + ") not implemented";
}

bool VSetting::AcceptsOperation(VSettingOperation /*op*/) const { return true; }

// OpRefresh always reports no change. A failed OpLoadFromXml notes the refused text on the root
// when the setting has a value node.
bool VSetting::DoOperation(VSettingOperation op) {
    switch (op) {
        case OpRevertIfClean: return RevertIfClean();
        case OpApplyConstraint: return ApplyConstraint();
        case OpRevertAndShow: return RevertAndShow();
        case OpCommitAndShow: return CommitAndShow();
        case OpRefresh: Refresh(); return false;
        case OpShowReadOnly: return ShowReadOnly();
        case OpShowEditable: return ShowEditable();
        case OpLanguageChanged: return LanguageChanged();
        case OpLoadFromXml: {
            const bool loaded = LoadFromXml();
            if (!loaded && Top) {
                if (const VOrvXmlNode* node = ValueNode()) Top->NoteRefusedValue(*node);
            }
            return loaded;
        }
        case OpSaveToXml: return SaveToXml();
        default: return false;
    }
}

bool VSetting::RevertIfClean() { return IsClean() ? Revert() : false; }

bool VSetting::ApplyConstraint() { return false; }

bool VSetting::RevertAndShow() {
    const bool reverted = Revert();
    const bool shown = UpdateView();
    return reverted || shown;
}

// Clean is set before Commit so the committed value counts as untouched in later cycles; the
// colour is reset only when it was changed from black.
bool VSetting::CommitAndShow() {
    Clean = true;
    const bool committed = Commit();
    const bool shown = UpdateView();
    ErrorFlag = false;
    if (Color != ColorBlack) {
        Color = NormalColor;
        ApplyColor();
    }
    return committed || shown;
}

bool VSetting::ShowReadOnly() { return false; }
bool VSetting::ShowEditable() { return false; }
bool VSetting::LanguageChanged() { return false; }

// A clean setting repaints from its value and turns blue when modified; an edited one turns red on
// an error. ApplyColor runs only when the colour actually changes.
void VSetting::Refresh() {
    Dirty = false;
    const TColor before = Color;
    if (IsClean()) {
        UpdateView();
        Color = IsModified() ? ColorBlue : NormalColor;
    } else {
        Color = HasError(false) || ErrorFlag ? ColorRed : NormalColor;
    }
    if (Color != before) ApplyColor();
}

void VSetting::Unbind() {}
bool VSetting::IsModified() const { return false; }
bool VSetting::Commit() { return false; }
bool VSetting::Revert() { return false; }
bool VSetting::HasError(bool /*strict*/) const { return false; }
bool VSetting::UpdateView() { return false; }
bool VSetting::ReadView() { return false; }
void VSetting::ApplyColor() {}
bool VSetting::LoadFromXml() { return true; }
bool VSetting::SaveToXml() { return true; }

void VSetting::RememberForLoad() {
    if (Top) Top->Remember(this);
}

// Captures the flags as they are when remembered. The closure holds this, so the setting must
// outlive the guard. Dirty is cleared first because MarkDirty returns early on a dirty node and
// would not reach the owners.
std::function<void()> VSetting::LoadUndo() {
    return [this, clean = Clean, error = ErrorFlag] {
        Clean = clean;
        ErrorFlag = error;
        // Repainted at the next refresh.
        Dirty = false;
        MarkDirty();
    };
}

// --- VSettingTop ------------------------------------------------------------

void VSettingTop::NoteRefusedValue(const VOrvXmlNode& node) {
    // An element with no text is no value, so nothing is noted.
    std::string text = node.GetText();
    if (!text.empty()) RefusedValues.push_back({NodePlace(node), std::move(text)});
}

void VSettingTop::NoteRefusedValue(const VOrvXmlNode& node, const std::string& attribute, std::string text) {
    if (!text.empty()) RefusedValues.push_back({NodePlace(node) + "/" + attribute, std::move(text)});
}

// The base constructor gives a null Top for a null owner; the root points to itself so the
// settings it makes inherit it.
VSettingTop::VSettingTop(const TSettingServices& services) : VSetting(nullptr), services_(services) { Top = this; }

// Counts a walk over the registry: no slot is packed away under it.
class VSettingTop::TWalk {
public:
    // Destroy reads Walks and never packs the registry while one is counted.
    explicit TWalk(VSettingTop& top) : top_(top) { ++top_.Walks; }
    ~TWalk() { --top_.Walks; }
    TWalk(const TWalk&) = delete;
    TWalk& operator=(const TWalk&) = delete;

private:
    VSettingTop& top_;
};

// The window is released first, while the settings it shows still exist.
VSettingTop::~VSettingTop() {
    // The details window lets go of an input shown from here while the
    // input's values and their dialog bindings still exist.
    if (ListWindows && ListWindows->FormAnaIn) ListWindows->FormAnaIn->ReleaseSettingsOf(this);
    // In the order they were made.
    for (auto& setting : Registry) setting.reset();
}

void VSettingTop::Register(std::unique_ptr<VSetting> setting) {
    // The slot is the index the setting is about to take.
    setting->Slot = static_cast<int>(Registry.size());
    Registry.push_back(std::move(setting));
}

void VSettingTop::Destroy(VSetting* setting) {
    // A setting not held in this registry at its slot is ignored.
    if (!setting || setting->Slot < 0 || static_cast<size_t>(setting->Slot) >= Registry.size() ||
        Registry[static_cast<size_t>(setting->Slot)].get() != setting) {
        return;
    }
    Registry[static_cast<size_t>(setting->Slot)].reset();
    ++FreedSlots;
    // Packs only when more than half the slots are empty: with 10 slots, 6 freed gives 12 > 10 and
    // packs, 5 freed gives 10 and waits.
    if (Walks > 0 || FreedSlots * 2 <= static_cast<int>(Registry.size())) return;
    std::erase(Registry, nullptr);
    for (size_t i = 0; i < Registry.size(); ++i) Registry[i]->Slot = static_cast<int>(i);
    FreedSlots = 0;
}

void VSettingTop::BroadcastLanguageChange() { DoOperation(OpLanguageChanged); }

void VSettingTop::RequestCommit() {
    CommitAllRequested = true;
    VSetting::RequestCommit();
    Refresh();
}

void VSettingTop::RequestRevert() {
    RevertAllRequested = true;
    VSetting::RequestRevert();
    Refresh();
}

// During a load the main window is told only when the guard keeps the parse.
void VSettingTop::Changed(VSetting* sender) {
    if (Journal) {
        Journal->configChanged = true;
    } else {
        services_.View.ConfigChanged();
    }
    VSetting::Changed(sender);
}

void VSettingTop::Remember(VSetting* setting) {
    // Only the first remembering per load counts, so the undo restores the state from before the
    // parse.
    if (Journal && Journal->seen.insert(setting).second) Journal->undo.push_back(setting->LoadUndo());
}

VSettingTop::TLoadGuard::TLoadGuard(VSettingTop* top) {
    // A nested guard leaves top_ null, so its Keep and Undo do nothing and the outer guard
    // decides.
    if (!top || top->Journal) return;
    top_ = top;
    top_->Journal = std::make_unique<TLoadJournal>();
}

void VSettingTop::TLoadGuard::Keep() {
    if (!top_) return;
    const bool changed = top_->Journal->configChanged;
    top_->Journal.reset();
    if (changed) top_->services_.View.ConfigChanged();
    top_ = nullptr;
}

void VSettingTop::TLoadGuard::Undo() {
    if (!top_) return;
    // Closed first: what the restored values notify is no part of the load.
    const std::unique_ptr<TLoadJournal> journal = std::move(top_->Journal);
    top_ = nullptr;
    // Newest first, so each setting ends at its oldest remembered state.
    for (auto it = journal->undo.rbegin(); it != journal->undo.rend(); ++it) (*it)();
}

bool VSettingTop::DoOperation(VSettingOperation op) {
    // The root's own handler runs before the registered settings; emptied slots are skipped.
    bool changed = VSetting::DoOperation(op);
    // By index: a handler may make or free settings.
    TWalk walk(*this);
    for (size_t i = 0; i < Registry.size(); ++i) {
        VSetting* s = Registry[i].get();
        if (s && s->AcceptsOperation(op)) changed = s->DoOperation(op) || changed;
    }
    return changed;
}

void VSettingTop::Refresh() {
    // Busy stops a refresh started from inside a cycle, such as by RequestCommit from a handler.
    if (Busy || BusyCount > 0) return;
    if (!Dirty && !CommitAllRequested && !RevertAllRequested) return;

    struct TCycle {
        VSettingTop& top;
        explicit TCycle(VSettingTop& t) : top(t) { top.Busy = true; }
        ~TCycle() {
            top.Busy = false;
            top.Pass = -1;
        }
    } cycle(*this);
    Dirty = false;

    if (RevertAllRequested) {
        RevertAllRequested = false;
        DoOperation(OpRevertAndShow);
    } else {
        // Values untouched since their last commit drop what constraints
        // assigned to them in earlier cycles; then the constraints run until
        // they agree, bounded in case some keep pushing each other.
        DoOperation(OpRevertIfClean);
        // With 40 live settings the constraints get at most 50 passes; the loop ends at the first
        // pass in which none changed anything.
        const int limit = RegisteredCount() + 10;
        for (int k = 0; k < limit; ++k) {
            Pass = k;
            if (!DoOperation(OpApplyConstraint)) break;
        }
        Pass = -1;
    }

    TWalk walk(*this);
    for (size_t i = 0; i < Registry.size(); ++i) {
        if (VSetting* s = Registry[i].get()) s->Refresh();
    }

    // The commit follows the repaint, so it sees the values the constraints settled on.
    if (CommitAllRequested) {
        CommitAllRequested = false;
        DoOperation(OpCommitAndShow);
    }
}

void VSettingTop::GetEepromText(const std::string& key, const std::string& def, std::string& text,
                                const std::string& section) const {
    text = services_.Texts.SuffixedText(section.empty() ? "EEPROM" : section, key, def);
}

}  // namespace qv
