/*
 * Lays out a shared block of analog-input tables and a record per input in a configuration byte
 * image, and moves them between the image, the settings, XML and a detail window.
 * VMostGlobalAinExtract keeps three lists of tables: level transitions, state names and linear
 * points. Its VMostGlobalAinExtract2Eep writes those tables back to back, and a table equal to an
 * earlier one is stored once, its handle pointing at the earlier address. Each VOneAnaInput7
 * registers with that owner and writes a record of its index, a text address, three table
 * addresses and three setting bytes. Write runs with measureOnly to assign table addresses, then
 * again to fill bytes, and Parse reads tables back through the addresses the records carry.
 */
#include "devices/qv6/ain7.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "core/diagnostics.h"
#include "core/language.h"
#include "core/text_source.h"
#include "core/xml_tree.h"
#include "devices/qv6/ain7_values.h"
#include "devices/qv6/qv6_windows.h"
#include "settings/byte_strings.h"
#include "settings/choice_bindings.h"
#include "settings/codecs.h"
#include "settings/config_image.h"
#include "settings/constraints.h"
#include "settings/string_bindings.h"
#include "settings/values.h"

namespace qv {
namespace {

constexpr char kAinGlyphNormal[] = "GLYPH_KLIC_NORMAL";
constexpr char kAinGlyphPressed[] = "GLYPH_KLIC_PRESSED";
constexpr int kAinTransitionBytes = 8;
constexpr int kAinPointBytes = 4;

std::u16string AinWide(const std::string& text) { return VOrvLanguage::AnsiToWideForLanguage(text, -1); }
std::string AinAnsi(const std::u16string& text) { return VOrvLanguage::WideToAnsiForLanguage(text, -1); }

// An attribute as an integer, 0 when absent or not a number; its low 16
// bits, so the unsigned form written and a signed form read the same.
std::uint16_t AinWord16(const VOrvXmlNode& node, std::string_view name) {
    const std::string text = node.GetAttributeStr(name);
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number, so "12a" and "" both give 0; "-1" gives 0xFFFF, the same
    // word that "65535" gives.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
    return static_cast<std::uint16_t>(static_cast<unsigned long>(value) & 0xFFFF);
}

// Little-endian: 0x1234 puts 0x34 at position and 0x12 at position + 1.
void AinPutWord(VConfigByteArray& image, int position, int value) {
    image.setShowingByte(position, static_cast<std::uint8_t>(value & 0xFF));
    image.setShowingByte(position + 1, static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

std::uint16_t AinGetWord(const VConfigByteArray& image, int position) {
    // Reverses AinPutWord: bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(image.GetShowingByte(position) + 256 * image.GetShowingByte(position + 1));
}

// True only if every byte in the range has a status bit in mask; a zero count is always readable.
bool AinReadable(const VConfigByteArray& image, int position, int count, TByteStatus mask) {
    for (int i = 0; i < count; ++i) {
        if (!(image.GetByteStatus(position + i) & mask)) return false;
    }
    return true;
}

// The first earlier table equal to table i, or i.
template <typename TEntry, typename TGet>
int AinRepresentativeOf(const std::vector<TEntry>& tables, std::size_t i, TGet get) {
    // With tables A, B, A, index 2 gives 0 and index 1 gives 1; only the representative is
    // written, so identical tables share one address.
    for (std::size_t j = 0; j < i; ++j) {
        if (get(tables[j]) == get(tables[i])) return static_cast<int>(j);
    }
    return static_cast<int>(i);
}

// A missing count setting counts as one state; AinImageCountOf takes the count as it stands in the
// image rather than the setting's value.
int AinCountOf(const VSettingByte* count) { return count ? count->GetValue() : 1; }
int AinImageCountOf(const VSettingByte* count) { return count ? count->GetImageValue() : 1; }

}  // namespace

// --- shared area --------------------------------------------------------------

bool VMostGlobalAinExtract2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    // Tables are laid out in a fixed order, all level tables, then all state tables, then all
    // linear tables, and Measure and Parse walk them in the same order.
    VMostGlobalAinExtract& o = owner_;
    bool ok = true;
    // The table at the position; a writing pass must find it where the
    // measuring pass put it.
    const auto place = [&](VAinTable& handle, const char* moved) {
        if (measureOnly) {
            if (handle.GetAddress() != position) SetChanged(true);
            handle.SetAddress(position);
        } else if (handle.GetAddress() != position) {
            DebugAlert(moved);
            ok = false;
        }
    };
    for (std::size_t i = 0; i < o.Levels.size(); ++i) {
        auto& e = o.Levels[i];
        // A level table holds one transition between each two neighbouring states, so it must have
        // one record fewer than the input's state count.
        if (static_cast<int>(e.Records.size()) != AinCountOf(e.Handle->GetCount()) - 1) {
            DebugAlert("tak to's posral...");
            ok = false;
        }
        e.Representative = AinRepresentativeOf(o.Levels, i, [](const auto& t) -> const auto& { return t.Records; });
        if (e.Representative != static_cast<int>(i)) {
            // A repeated table takes its representative's address, which was set earlier in this
            // same loop, and adds no bytes.
            e.Handle->SetAddress(o.Levels[static_cast<std::size_t>(e.Representative)].Handle->GetAddress());
            continue;
        }
        place(*e.Handle, "driv o bylo na masazbox, ale ted se mi to nechce hledat");
        // Each transition is four words, Level, Hyst, DelayUp, DelayDown, which is the
        // kAinTransitionBytes stride; the measuring pass only advances position.
        for (const TAinTransition& t : e.Records) {
            if (!measureOnly) {
                AinPutWord(image, position, t.Level);
                AinPutWord(image, position + 2, t.Hyst);
                AinPutWord(image, position + 4, t.DelayUp);
                AinPutWord(image, position + 6, t.DelayDown);
            }
            position += kAinTransitionBytes;
        }
    }
    for (std::size_t i = 0; i < o.States.size(); ++i) {
        auto& e = o.States[i];
        // A state table needs one name for each state, unlike the level table's count minus one.
        if (static_cast<int>(e.Names.size()) != AinCountOf(e.Handle->GetCount())) {
            DebugAlert("tak to's posral...");
            ok = false;
        }
        e.Representative = AinRepresentativeOf(o.States, i, [](const auto& t) -> const auto& { return t.Names; });
        if (e.Representative != static_cast<int>(i)) {
            e.Handle->SetAddress(o.States[static_cast<std::size_t>(e.Representative)].Handle->GetAddress());
            continue;
        }
        place(*e.Handle, "driv o bylo na masazbox, ale ted se mi to nechce hledat");
        for (const std::string& name : e.Names) {
            // Names are cut to kAinMaxNameBytes; "Off" is stored as 3, 'O', 'f', 'f' and moves
            // position by 4.
            const std::size_t n = std::min<std::size_t>(name.size(), kAinMaxNameBytes);
            if (!measureOnly) {
                image.setShowingByte(position, static_cast<std::uint8_t>(n));
                for (std::size_t k = 0; k < n; ++k) {
                    image.setShowingByte(position + 1 + static_cast<int>(k), static_cast<std::uint8_t>(name[k]));
                }
            }
            position += 1 + static_cast<int>(n);
        }
    }
    for (std::size_t i = 0; i < o.Linear.size(); ++i) {
        auto& e = o.Linear[i];
        e.Representative = AinRepresentativeOf(o.Linear, i, [](const auto& t) -> const auto& { return t.Points; });
        if (e.Representative != static_cast<int>(i)) {
            e.Handle->SetAddress(o.Linear[static_cast<std::size_t>(e.Representative)].Handle->GetAddress());
            continue;
        }
        place(*e.Handle, "driv to bylo na masazbox, ale ted se mi to nechce hledat");
        const int count = static_cast<int>(e.Points.size());
        // More points than the count byte says: refused, nothing is cut.
        const bool fits = count <= kAinMaxPoints;
        if (!fits) ok = false;
        if (!measureOnly && fits) {
            // Layout is a count byte, then Raw and User words for each point at a stride of
            // kAinPointBytes.
            image.setShowingByte(position, static_cast<std::uint8_t>(count));
            for (int k = 0; k < count; ++k) {
                const TAinPoint& p = e.Points[static_cast<std::size_t>(k)];
                AinPutWord(image, position + 1 + kAinPointBytes * k, p.Raw);
                AinPutWord(image, position + 3 + kAinPointBytes * k, p.User);
            }
        }
        position += 1 + kAinPointBytes * count;
    }
    return ok;
}

int VMostGlobalAinExtract2Eep::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    VMostGlobalAinExtract& o = owner_;
    // p runs ahead through the block while position stays the start, so the result is the block's
    // total length.
    int p = position;
    // Whether the handle's table stands at the position (a repeated one
    // lies below it); a table above it leaves a gap.
    bool gap = false;
    const auto atPosition = [&](const VAinTable& handle) {
        if (gap || !handle.IsPlaced() || handle.GetAddress() < p) return false;
        if (handle.GetAddress() > p) {
            // Told once: what follows a gap cannot be measured.
            DebugAlert("to bude nejakej pvufer");
            image.FlagError(error);
            gap = true;
            return false;
        }
        return true;
    };
    const auto take = [&](int length) {
        if (!AinReadable(image, p, length, mask)) {
            DebugAlert("casem tuto bude dobre...");
            image.FlagError(error);
        }
        p += length;
    };
    // The image's own count sizes the level table: a count of 3 gives two transitions, 16 bytes,
    // and a count of 0 gives no bytes.
    for (const auto& e : o.Levels) {
        if (!atPosition(*e.Handle)) continue;
        const int s = AinImageCountOf(e.Handle->GetCount());
        if (s == 0) DebugAlert("to asi taky neni uplne ok");
        if (s > 5) DebugAlert("to je mozna trochu neporadek");
        take(s > 0 ? (s - 1) * kAinTransitionBytes : 0);
    }
    for (const auto& e : o.States) {
        if (!atPosition(*e.Handle)) continue;
        const int s = AinImageCountOf(e.Handle->GetCount());
        // Each name is a length byte plus that many bytes; if the length byte cannot be read, one
        // byte is taken, flagging the error, and the rest of that table is not measured.
        for (int k = 0; k < s; ++k) {
            if (!AinReadable(image, p, 1, mask)) {
                take(1);
                break;
            }
            take(1 + image.GetByte(mask, p));
        }
    }
    for (const auto& e : o.Linear) {
        if (!atPosition(*e.Handle)) continue;
        // An unreadable count byte likewise takes one byte with an error and moves on to the next
        // table.
        if (!AinReadable(image, p, 1, mask)) {
            take(1);
            continue;
        }
        take(1 + kAinPointBytes * image.GetByte(mask, p));
    }
    return p - position;
}

TParseResult VMostGlobalAinExtract2Eep::Parse(VConfigByteArray& image, int& position, int /*length*/) {
    VMostGlobalAinExtract& o = owner_;
    // Called before any table is replaced with bytes from the image.
    o.RememberTables();
    SetChanged(true);
    // Where handle's table is read from; -1 for a gap.
    const auto from = [&](const VAinTable& handle) {
        // Reading is only allowed at or below the position; an address below it belongs to a table
        // already consumed, or to one shared with an earlier input.
        if (handle.GetAddress() > position) {
            DebugAlert("to bude nejakej pvufer");
            return -1;
        }
        return handle.GetAddress();
    };
    // The message tells whether the table sat before the position, where Measure would already
    // have met it, or at it.
    const auto fail = [&](const VAinTable& handle, int at) {
        DebugAlert(at < position || handle.GetAddress() < position ? "na to se melo narazit uz driv"
                                                                   : "tuto asi moc dobre nebude...");
        return TParseResult::Failed;
    };
    for (auto& e : o.Levels) {
        if (!e.Handle->IsPlaced()) continue;
        const int at = from(*e.Handle);
        if (at < 0) return TParseResult::Failed;
        // Here the setting's count is used, not the image value Measure used, so the count
        // settings must already have been parsed.
        const int s = AinCountOf(e.Handle->GetCount());
        if (s == 0) {
            DebugAlert("err");
            return TParseResult::Failed;
        }
        // Same sizing as in Write: count minus one transitions of eight bytes each.
        const int length = (s - 1) * kAinTransitionBytes;
        if (!AinReadable(image, at, length, bsShowingValid)) return fail(*e.Handle, at);
        e.Records.clear();
        for (int k = 0; k < s - 1; ++k) {
            const int b = at + kAinTransitionBytes * k;
            e.Records.push_back({AinGetWord(image, b), AinGetWord(image, b + 2), AinGetWord(image, b + 4), AinGetWord(image, b + 6)});
        }
        // Only a table lying at the position advances it; a table read from a lower address was
        // read before and adds no length.
        if (at == position) position += length;
    }
    for (auto& e : o.States) {
        if (!e.Handle->IsPlaced()) continue;
        const int at = from(*e.Handle);
        if (at < 0) return TParseResult::Failed;
        const int s = AinCountOf(e.Handle->GetCount());
        // Names are gathered in a local list and swapped in only when the whole table reads
        // cleanly, so a failure leaves the old names.
        std::vector<std::string> names;
        int b = at;
        for (int k = 0; k < s; ++k) {
            if (!AinReadable(image, b, 1, bsShowingValid)) return fail(*e.Handle, at);
            const int n = image.GetShowingByte(b);
            if (!AinReadable(image, b + 1, n, bsShowingValid)) return fail(*e.Handle, at);
            std::string name;
            for (int c = 0; c < n; ++c) name.push_back(static_cast<char>(image.GetShowingByte(b + 1 + c)));
            names.push_back(std::move(name));
            b += 1 + n;
        }
        e.Names = std::move(names);
        // b already points past the last name, so it becomes the new position.
        if (at == position) position = b;
    }
    for (auto& e : o.Linear) {
        if (!e.Handle->IsPlaced()) continue;
        const int at = from(*e.Handle);
        if (at < 0) return TParseResult::Failed;
        if (!AinReadable(image, at, 1, bsShowingValid)) return fail(*e.Handle, at);
        // The stored count is taken as it is; Write's kAinMaxPoints bound is not checked on
        // reading.
        const int count = image.GetShowingByte(at);
        if (!AinReadable(image, at + 1, kAinPointBytes * count, bsShowingValid)) return fail(*e.Handle, at);
        e.Points.clear();
        for (int k = 0; k < count; ++k) {
            const int b = at + 1 + kAinPointBytes * k;
            e.Points.push_back({AinGetWord(image, b), AinGetWord(image, b + 2)});
        }
        if (at == position) position += 1 + kAinPointBytes * count;
    }
    return TParseResult::Parsed;
}

// --- owner --------------------------------------------------------------------

VMostGlobalAinExtract::VMostGlobalAinExtract(VSetting* owner)
    : VSetting(owner), Eep(std::make_unique<VMostGlobalAinExtract2Eep>(*this)) {}

VMostGlobalAinExtract::~VMostGlobalAinExtract() {
    // Inputs keep a raw pointer to the owner; clearing it stops their destructors and methods from
    // calling back into a destroyed owner.
    for (VOneAnaInput7* input : InputList) input->Owner = nullptr;
}

VAinLevels* VMostGlobalAinExtract::NewLevels(VSettingByte* count) {
    // The handle keeps the table's index, and inputs look tables up by that same index through
    // Names(Index) and similar calls.
    const int index = static_cast<int>(Levels.size());
    // A new level table has no transitions, matching the one state a new state table starts with.
    Levels.push_back({std::make_unique<VAinLevels>(this, index, count), index, {}});
    return Levels.back().Handle.get();
}

VAinStates* VMostGlobalAinExtract::NewStates(VSettingByte* count) {
    const int index = static_cast<int>(States.size());
    States.push_back({std::make_unique<VAinStates>(this, index, count), index, {std::string()}});
    return States.back().Handle.get();
}

VAinLinear* VMostGlobalAinExtract::NewLinear() {
    const int index = static_cast<int>(Linear.size());
    // A new linear table is the two points kAinLowPoint and kAinHighPoint.
    Linear.push_back({std::make_unique<VAinLinear>(this, index), index, {kAinLowPoint, kAinHighPoint}});
    return Linear.back().Handle.get();
}

void VMostGlobalAinExtract::LoadDefaultTables(int i) {
    // Each list is reset only when it has an entry at i; missing lists are skipped, not grown.
    const auto k = static_cast<std::size_t>(i);
    if (k < Levels.size()) Levels[k].Records.clear();
    if (k < States.size()) States[k].Names = {std::string()};
    if (k < Linear.size()) Linear[k].Points = {kAinLowPoint, kAinHighPoint};
    Eep->SetChanged(true);
}

void VMostGlobalAinExtract::TablesChanged() {
    // The block's layout has to be redone, then listeners are told and the setting is marked
    // dirty.
    Eep->SetChanged(true);
    Changed(this);
    MarkDirty();
}

void VMostGlobalAinExtract::AddInput(VOneAnaInput7* input) { InputList.push_back(input); }

void VMostGlobalAinExtract::RemoveInput(VOneAnaInput7* input) {
    InputList.erase(std::remove(InputList.begin(), InputList.end(), input), InputList.end());
}

bool VMostGlobalAinExtract::LoadFromXml() {
    // Tables are rebuilt through the inputs from each one's XML nodes; TablesChanged then sends
    // one notice for all of them.
    for (VOneAnaInput7* input : InputList) input->LoadTablesFromXml();
    TablesChanged();
    return true;
}

bool VMostGlobalAinExtract::SaveToXml() {
    for (VOneAnaInput7* input : InputList) input->SaveTablesToXml();
    return true;
}

std::function<void()> VMostGlobalAinExtract::LoadUndo() {
    std::vector<std::vector<TAinTransition>> levels;
    std::vector<std::vector<std::string>> states;
    std::vector<std::vector<TAinPoint>> linear;
    for (const auto& e : Levels) levels.push_back(e.Records);
    for (const auto& e : States) states.push_back(e.Names);
    for (const auto& e : Linear) linear.push_back(e.Points);
    // The snapshot is copied at call time; the returned function uses this, so it may run only
    // while the owner lives, and it restores by index up to the shorter of the old and current
    // list lengths.
    return [this, base = VSetting::LoadUndo(), levels = std::move(levels), states = std::move(states),
            linear = std::move(linear)] {
        for (std::size_t i = 0; i < levels.size() && i < Levels.size(); ++i) Levels[i].Records = levels[i];
        for (std::size_t i = 0; i < states.size() && i < States.size(); ++i) States[i].Names = states[i];
        for (std::size_t i = 0; i < linear.size() && i < Linear.size(); ++i) Linear[i].Points = linear[i];
        // The tables' layout is marked changed before the base restore runs.
        Eep->SetChanged(true);
        base();
    };
}

// --- input ----------------------------------------------------------------------

VOneAnaInput7::VOneAnaInput7(IMessageSink& messages, VMostGlobalAinExtract* owner, int index,
                             VSettingVarByteArray* name, VSettingVarByteArray* prefix, VSettingVarByteArray* postfix,
                             VAinLevels* levels, VAinStates* states, VAinLinear* linear, VSettingByte* count,
                             VSettingByte* kind, const IPictureList* kindPictures, VSettingByte* format,
                             VSettingBitByte* formatBits, std::array<VActionList2Form*, 6> bindings,
                             VOrvXmlNode* node, std::string groupName, VESFixedByte* indexElement,
                             VESGZeltGroup* stringsGroup)
    : VOneChannelRecord(messages, std::move(groupName), index, stringsGroup, 3),
      Owner(owner),
      Name(name),
      PrefixValue(prefix),
      PostfixValue(postfix),
      Levels(levels),
      States(states),
      Linear(linear),
      Count(count),
      KindValue(kind),
      Pictures(kindPictures),
      Format(format),
      FormatBits(formatBits),
      Bindings(bindings),
      Node(node),
      IndexElement(indexElement) {
    // Registration lets the owner reach this input during XML load and save; the destructor undoes
    // it.
    if (Owner) Owner->AddInput(this);
    // With no XML node, every child below is null and the later bindings receive null nodes.
    const auto child = [](VOrvXmlNode* parent, const char* tag) { return parent ? parent->AddChild(tag) : nullptr; };
    VOrvXmlNode* nameNode = child(Node, "Name");
    VOrvXmlNode* formatNode = child(Node, "ValueFormat");
    VOrvXmlNode* prefixNode = child(formatNode, "Prefix");
    VOrvXmlNode* pointNode = child(formatNode, "PointOfs");
    VOrvXmlNode* postfixNode = child(formatNode, "Postfix");
    const std::array<VOrvXmlNode*, 3> checkNodes = {child(Node, "SendState"), child(Node, "SendValue"),
                                                    child(Node, "Remember")};
    VOrvXmlNode* typeNode = child(Node, "TypeAndLin");
    VOrvXmlNode* jumpersNode = child(typeNode, "Jumpers");
    TransformationNode = child(typeNode, "Transformation");
    StatesEventsNode = child(Node, "StatesEvents");
    // Replaced, not merged, when a file is loaded.
    if (TransformationNode) TransformationNode->SetReplaceOnLoad(true);
    if (StatesEventsNode) StatesEventsNode->SetReplaceOnLoad(true);

    for (VSettingVarByteArray* s : {Name, PrefixValue, PostfixValue}) {
        // The three text settings get a constraint dependant built with a zero character.
        if (s) s->MakeDependant<VSVBA_ConstraintSubChar>('\0');
    }
    const auto edit = [](VSettingVarByteArray* s, VOrvXmlNode* xml) -> VSVBA2TEdit* {
        if (!s) return nullptr;
        auto* e = s->MakeDependant<VSVBA2TEdit>(TControlPtr<ITextControl>());
        e->SetXmlNode(xml);
        return e;
    };
    NameEdit = edit(Name, nameNode);
    PrefixEditB = edit(PrefixValue, prefixNode);
    PostfixEditB = edit(PostfixValue, postfixNode);
    if (PrefixValue) PrefixLabelB = PrefixValue->MakeDependant<VSVBA2TLabel>(TControlPtr<ITextControl>());
    if (PostfixValue) PostfixLabelB = PostfixValue->MakeDependant<VSVBA2TLabel>(TControlPtr<ITextControl>());
    if (Format) {
        DecimalsCombo = Format->MakeDependant<VSettingByte2TComboIndex>(true, TControlPtr<IComboControl>(), 0, "",
                                                                        kAinDecimalsMask);
        DecimalsCombo->SetXmlNode(pointNode);
    }
    if (KindValue) {
        KindCombo = KindValue->MakeDependant<VSettingByte2TComboIndex>(true, TControlPtr<IComboControl>(), 0, "",
                                                                       0xFF, Pictures);
        KindCombo->SetXmlNode(jumpersNode);
    }
    if (FormatBits) {
        struct THint {
            int bit;
            const char* key;
            const char* def;
        };
        const std::array<THint, 3> hints = {{{kAinSendStateBit, "HintAnaInMentS", "HintAnaInMentSdef %1"},
                                             {kAinSendValueBit, "HintAnaInMentV", "HintAnaInMentVdef %1"},
                                             {kAinRememberBit, "HintAnaInStartup", "kuku %1"}}};
        for (std::size_t i = 0; i < hints.size(); ++i) {
            VSettingBit* bit = FormatBits->GetBit(hints[i].bit);
            if (!bit) continue;
            // Each check box shows one bit of the format byte, and its hint is passed the input's
            // one-based number.
            Checks[i] = bit->MakeDependant<VSettingBit2Check>(TControlPtr<ICheckControl>(), hints[i].key,
                                                             hints[i].def, Index + 1);
            Checks[i]->SetXmlNode(checkNodes[i]);
        }
    }
}

VOneAnaInput7::~VOneAnaInput7() {
    // If the detail window still shows this input, it is released so the window keeps no pointer
    // to it.
    if (KnownWindows && KnownWindows->AnaIn7 && KnownWindows->AnaIn7->ShownInput() == this) {
        KnownWindows->AnaIn7->ReleaseInput(this);
    }
    // The details button is disconnected only if its events are bound here, so a button already
    // handed to another input is left as it is.
    if (Details && Details->IsBoundHere()) Details->Disconnect();
    if (Owner) Owner->RemoveInput(this);
}

VSettingTop* VOneAnaInput7::SettingsTop() const { return Owner ? Owner->GetTop() : nullptr; }

// The number of states is the length of this input's names table in the owner, not the Count
// setting.
int VOneAnaInput7::StateCount() const { return Owner ? static_cast<int>(Owner->Names(Index).size()) : 0; }
int VOneAnaInput7::Kind() const { return KindValue ? KindValue->GetValue() : 0; }
int VOneAnaInput7::Decimals() const { return Format ? Format->GetValue() & kAinDecimalsMask : 0; }
std::string VOneAnaInput7::Prefix() const { return PrefixValue ? PrefixValue->GetBytes() : std::string(); }
std::string VOneAnaInput7::Postfix() const { return PostfixValue ? PostfixValue->GetBytes() : std::string(); }

bool VOneAnaInput7::Write(VConfigByteArray& image, int& position, bool measureOnly) {
    if (!Texts || !Owner) return VOneChannelRecord::Write(image, position, measureOnly);
    // The record stores the text address, so texts are always enabled while records are written.
    Texts->SetEnabled(true);
    const int states = StateCount();
    // Count is synced to the names table before it is written, so the record and the state table
    // agree.
    if (Count && Count->GetValue() != states) Count->AssignValue(static_cast<std::uint8_t>(states));
    bool ok = true;
    if (IndexElement) {
        ok = IndexElement->Write(image, position, measureOnly) && ok;
    } else {
        if (!measureOnly) image.setShowingByte(position, static_cast<std::uint8_t>(Index));
        ++position;
    }
    ok = Texts->GetAddrPointer()->Write(image, position, measureOnly) && ok;
    if (!measureOnly) {
        // Table addresses come from the shared block, which must already be placed by its
        // measuring pass; a missing handle writes address 0.
        AinPutWord(image, position, Levels ? Levels->GetAddress() : 0);
        AinPutWord(image, position + 2, States ? States->GetAddress() : 0);
        AinPutWord(image, position + 4, Linear ? Linear->GetAddress() : 0);
    }
    position += 6;
    // Count, kind and format fill one byte each, and a missing setting leaves a zero byte.
    for (VSettingByte* b : {Count, KindValue, Format}) {
        if (b) {
            ok = b->GetEep()->Write(image, position, measureOnly) && ok;
        } else {
            if (!measureOnly) image.setShowingByte(position, 0);
            ++position;
        }
    }
    return ok;
}

int VOneAnaInput7::Measure(VConfigByteArray& image, int position, bool& error, TByteStatus mask) {
    if (!Texts || !Owner) return VOneChannelRecord::Measure(image, position, error, mask);
    // The first three bytes, the index and the two-byte text address, decide whether a record is
    // there at all.
    if (!AinReadable(image, position, 3, mask)) {
        image.FlagError(error);
        return 3;
    }
    const bool zeroAddress = image.GetByte(mask, position + 1) == 0 && image.GetByte(mask, position + 2) == 0;
    // A record whose text address is zero, or whose index byte is not this input's, is treated as
    // absent and has length 0.
    if (zeroAddress || image.GetByte(mask, position) != Index) {
        // Absent: the input takes its defaults and no table is read for it.
        Texts->SetAddress(kAddrUnset);
        // Unplaced handles are skipped by the table block's Measure and Parse.
        for (VAinTable* h : std::initializer_list<VAinTable*>{Levels, States, Linear}) {
            if (h) h->Unplace();
        }
        return 0;
    }
    Texts->GetAddrPointer()->Measure(image, position + 1, error, mask);
    // The addresses at position + 3, + 5 and + 7 place the tables, which the block's Measure then
    // checks against its own walk.
    const std::array<VAinTable*, 3> handles = {Levels, States, Linear};
    for (std::size_t k = 0; k < handles.size(); ++k) {
        const int at = position + 3 + 2 * static_cast<int>(k);
        if (handles[k] && AinReadable(image, at, 2, mask)) {
            handles[k]->SetAddress(image.GetByte(mask, at) + 256 * image.GetByte(mask, at + 1));
        }
    }
    // Count is at position + 9 and kind at + 10; the format byte at + 11 is only checked for being
    // readable.
    if (Count) Count->GetEep()->Measure(image, position + 9, error, mask);
    if (KindValue) KindValue->GetEep()->Measure(image, position + 10, error, mask);
    if (!AinReadable(image, position + 11, 1, mask)) image.FlagError(error);
    return kAinRecordBytes;
}

TParseResult VOneAnaInput7::Parse(VConfigByteArray& image, int& position, int length) {
    if (!Texts || !Owner || length == 0) return VOneChannelRecord::Parse(image, position, length);
    if (IndexElement) {
        if (IndexElement->Parse(image, position, 1) == TParseResult::Failed) return TParseResult::Failed;
    } else {
        if (image.GetShowingByte(position) != Index) return TParseResult::Failed;
        ++position;
    }
    if (Texts->GetAddrPointer()->Parse(image, position, 2) == TParseResult::Failed) return TParseResult::Failed;
    const std::array<VAinTable*, 3> handles = {Levels, States, Linear};
    for (std::size_t k = 0; k < handles.size(); ++k) {
        // The three table addresses follow the text address as little-endian words, in the same
        // order Write used.
        if (handles[k]) handles[k]->SetAddress(AinGetWord(image, position + 2 * static_cast<int>(k)));
    }
    position += 6;
    // One to four states: more would map transitions onto lists that do
    // not exist.
    const int states = image.GetShowingByte(position);
    // The count byte is checked where it stands, before Count's own parse consumes it.
    if (states < 1 || states > kAinMaxStates) return TParseResult::Failed;
    for (VSettingByte* b : {Count, KindValue, Format}) {
        if (b) {
            if (b->GetEep()->Parse(image, position, 1) == TParseResult::Failed) return TParseResult::Failed;
        } else {
            ++position;
        }
    }
    return TParseResult::Parsed;
}

void VOneAnaInput7::LoadDefaults() {
    for (VSettingVarByteArray* s : {Name, PrefixValue, PostfixValue}) {
        // Text settings are emptied and Count goes to one state, matching the one-name table that
        // LoadDefaultTables sets.
        if (s) s->LoadBytes("");
    }
    if (Count) Count->LoadValue(1);
    if (Format) Format->LoadValue(0);
    if (!Owner) return;
    // The shared tables for this input are handled last, and only when an owner exists.
    Owner->RememberTables();
    Owner->LoadDefaultTables(Index);
}

// --- XML ------------------------------------------------------------------------

void VOneAnaInput7::LoadTablesFromXml() {
    if (!Owner) return;
    // Points() refers into the owner's table for this input, so edits here change the shared table
    // in place.
    std::vector<TAinPoint>& points = Points();
    if (TransformationNode) {
        points.clear();
        for (std::size_t k = 0; k < TransformationNode->ChildCount(); ++k) {
            const VOrvXmlNode* trans = TransformationNode->Child(static_cast<ptrdiff_t>(k));
            // Tags are compared in upper case, so "trans" and "TRANS" both count; other children
            // are ignored.
            if (trans->UpperName() != "TRANS") continue;
            points.push_back({AinWord16(*trans, "orig"), AinWord16(*trans, "fixed")});
        }
        // At least two points remain: with no TRANS at all the table becomes the low and high
        // defaults, and with one TRANS the high default is added after it.
        if (points.empty()) points.push_back(kAinLowPoint);
        if (points.size() < 2) points.push_back(kAinHighPoint);
        // The first and last raw values are forced to the defaults' raw ends, so the table always
        // spans the full raw range.
        points.front().Raw = kAinLowPoint.Raw;
        points.back().Raw = kAinHighPoint.Raw;
    }
    if (StatesEventsNode) {
        std::vector<std::string>& names = Names();
        std::vector<TAinTransition>& transitions = Transitions();
        names.clear();
        transitions.clear();
        for (std::size_t k = 0; k < StatesEventsNode->ChildCount(); ++k) {
            const VOrvXmlNode* c = StatesEventsNode->Child(static_cast<ptrdiff_t>(k));
            const std::string tag = c->UpperName();
            if (tag == "STATE") {
                names.push_back(AinAnsi(c->GetAttribute("Name")));
            } else if (tag == "TRANSITION") {
                TAinTransition t{AinWord16(*c, "level"), AinWord16(*c, "hyst"), 0, 0};
                const auto delay = [c](std::string_view name, std::uint16_t& word) {
                    const VOrvXmlNode* d = c->FirstChildNamed(name);
                    if (!d) return;
                    bool error = false;
                    // A delay whose hour, minute and second texts fail to encode keeps the value 0
                    // set above.
                    const std::uint16_t code = EncodeLogTime(d->GetAttributeStr("H"), d->GetAttributeStr("M"),
                                                             d->GetAttributeStr("S"), error);
                    if (!error) word = code;
                };
                delay("DELAYLH", t.DelayUp);
                delay("DELAYHL", t.DelayDown);
                transitions.push_back(t);
            }
        }
        // At most four states; one transition between each two.
        int t = std::min(static_cast<int>(names.size()) - 1, static_cast<int>(transitions.size()));
        // Worked numbers: 3 states and 5 transitions give t = 2, so 3 names, 2 transitions and
        // Count 3; no states gives t = 0 and one empty name.
        t = std::clamp(t, 0, kAinMaxTransitions);
        names.resize(static_cast<std::size_t>(t + 1));
        transitions.resize(static_cast<std::size_t>(t));
        if (Count) Count->LoadValue(static_cast<std::uint8_t>(t + 1));
    }
}

void VOneAnaInput7::SaveTablesToXml() {
    if (!Owner) return;
    if (TransformationNode) {
        // Transformation children are rebuilt from the points table each time.
        TransformationNode->Clear(true);
        const int kind = Kind();
        const std::string unit = AinKindUnit(kind);
        const std::string prefix = Prefix();
        const std::string postfix = Postfix();
        for (const TAinPoint& p : Points()) {
            VOrvXmlNode* trans = TransformationNode->AddChild("trans");
            trans->SetAttributeStr("orig", std::to_string(p.Raw));
            trans->SetAttributeStr("fixed", std::to_string(p.User));
            // The x-orig and x-fixed attributes hold display text for each point; x-orig is added
            // only when AinKind accepts the kind.
            if (AinKind(kind)) {
                std::string raw = RawToText(p.Raw, kind);
                if (!unit.empty()) raw += " " + unit;
                trans->SetAttribute("x-orig", AinWide(raw));
            }
            std::string user = UserToText(p.User, Decimals());
            if (!prefix.empty()) user = prefix + " " + user;
            if (!postfix.empty()) user += " " + postfix;
            trans->SetAttribute("x-fixed", AinWide(user));
        }
    }
    if (StatesEventsNode) {
        StatesEventsNode->Clear(false);
        const std::vector<std::string>& names = Names();
        const std::vector<TAinTransition>& transitions = Transitions();
        // x-Count records the number of names.
        StatesEventsNode->SetAttributeStr("x-Count", std::to_string(names.size()));
        for (std::size_t k = 0; k < names.size(); ++k) {
            StatesEventsNode->AddChild("State")->SetAttribute("Name", AinWide(names[k]));
            // Each state is followed by the transition to the next one, so the last state has
            // none, and a transition is written only when both lists have it.
            if (k + 1 >= names.size() || k >= transitions.size()) continue;
            const TAinTransition& t = transitions[k];
            VOrvXmlNode* node = StatesEventsNode->AddChild("Transition");
            node->SetAttributeStr("level", std::to_string(t.Level));
            node->SetAttributeStr("hyst", std::to_string(t.Hyst));
            for (const auto& [tag, word] : {std::pair<const char*, std::uint16_t>{"DelayLH", t.DelayUp},
                                            std::pair<const char*, std::uint16_t>{"DelayHL", t.DelayDown}}) {
                const TLogTimeTexts texts = DecodeLogTime(word);
                VOrvXmlNode* d = node->AddChild(tag);
                d->SetAttributeStr("H", texts.Hours);
                d->SetAttributeStr("M", texts.Minutes);
                d->SetAttributeStr("S", texts.Seconds);
            }
        }
    }
}

// --- frame row --------------------------------------------------------------------

void VOneAnaInput7::BindFrameControls(TControlPtr<ITextControl> numberLabel, TControlPtr<ITextControl> nameEdit,
                                      TControlPtr<ICheckControl> sendState, TControlPtr<ICheckControl> sendValue,
                                      TControlPtr<ICheckControl> remember, TControlPtr<IButtonControl> details) {
    NumberLabel = std::move(numberLabel);
    // The label shows the one-based input number, like the check-box hints.
    if (NumberLabel) NumberLabel->SetText(std::to_string(Index + 1));
    if (NameEdit) NameEdit->BindControl(std::move(nameEdit));
    std::array<TControlPtr<ICheckControl>, 3> checks = {std::move(sendState), std::move(sendValue),
                                                        std::move(remember)};
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (Checks[i]) Checks[i]->BindControl(std::move(checks[i]));
    }
    // A button taken over from an earlier bind is reset to the normal glyph and released before
    // the new one is stored.
    if (Details && Details->IsBoundHere()) {
        Details->SetDown(false);
        Details->SetGlyph(kAinGlyphNormal);
        Details->Disconnect();
    }
    Details = std::move(details);
    if (!Details) return;
    TControlEvents events;
    // The button's change event opens the detail window for this input.
    events.OnChange = [this] { DetailsClick(); };
    Details->Connect(std::move(events));
    Details->SetVisible(true);
    ShowGlyph();
}

bool VOneAnaInput7::IsShown() const {
    // Without an owner, the windows remembered by the last DetailsClick are used.
    const TQV6Windows* windows = Owner ? Owner->GetWindows() : KnownWindows;
    return windows && windows->AnaIn7 && windows->AnaIn7->ShownInput() == this;
}

void VOneAnaInput7::ShowGlyph() {
    if (!Details) return;
    const bool down = IsShown();
    Details->SetDown(down);
    Details->SetGlyph(down ? kAinGlyphPressed : kAinGlyphNormal);
}

void VOneAnaInput7::DetailsClick() {
    TQV6Windows* windows = Owner ? Owner->GetWindows() : nullptr;
    // With no detail window, only the glyph is refreshed, so the button does not stay pressed.
    if (!windows || !windows->AnaIn7) {
        ShowGlyph();
        return;
    }
    // Remembered so the destructor can release the window even after the owner is gone.
    KnownWindows = windows;
    windows->AnaIn7->ShowInput(this);
    WindowShows(true);
}

void VOneAnaInput7::WindowShows(bool shown) {
    // Called with the window's state; the button shows pressed while this input is open in it.
    if (!Details) return;
    Details->SetDown(shown);
    Details->SetGlyph(shown ? kAinGlyphPressed : kAinGlyphNormal);
}

}  // namespace qv
