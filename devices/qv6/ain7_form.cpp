/*
 * Runs the window that shows one analogue input in detail: a tree of its states and transitions, a
 * grid of its linearisation points, and edits for the focused transition's level, hysteresis and
 * delays. ShowInput leaves the previous input with a commit, then binds that input's kind,
 * decimals, postfix and label bindings to the window's controls and hooks callbacks on them. Leave
 * removes those callbacks and bindings again. Edits write straight into the owner's tables through
 * the input's accessors and then call TablesChanged; the add and remove buttons also keep the
 * state-count byte in step. A Busy counter blocks the refills and edit handlers while the window
 * is filling its own controls.
 */
#include "devices/qv6/ain7_form.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/format.h"
#include "core/message_box.h"
#include "core/text_source.h"
#include "devices/qv6/action_list_form.h"
#include "devices/qv6/ain7_values.h"
#include "settings/byte_strings.h"
#include "settings/choice_bindings.h"
#include "settings/codecs.h"
#include "settings/string_bindings.h"
#include "settings/values.h"

namespace qv {
namespace {

// What a new state and a new transition hold.
constexpr std::uint16_t kNewLevel = 32766;
constexpr std::uint16_t kNewHyst = 1;
constexpr std::uint16_t kNewDelay = 16;  // 0,1 s
// Built-in texts, passed through WindowText at each use together with a key.
constexpr char32_t kNewStateName[] = U"kuku!";
constexpr char32_t kEmptyName[] = U"(prázdné jméno)";
constexpr char32_t kTransitionRow[] = U" ... přechod ... ";
constexpr char32_t kNoWay[] = U"Kéž ti ruka upadne!";
constexpr char32_t kCaption[] = U"Analogový vstup %1: %2";
constexpr char32_t kCaptionNoName[] = U"Analogový vstup %1";

// Controls may be absent from the window, so every write to a control goes through these
// null-tolerant helpers.
void SetEnabledIf(IBoundControl* control, bool enabled) {
    if (control) control->SetEnabled(enabled);
}

void SetTextIf(ITextControl* control, const std::string& text) {
    if (control) control->SetText(text);
}

std::string TextOf(const TControlPtr<ITextControl>& control) { return control ? control->GetText() : std::string(); }

}  // namespace

// While any scope is alive, Busy is above zero, so UpdateLevStat, UpdateLinear and the edit
// handlers return at once. Without it, the texts a refill puts into the edits would fire
// EditLevelChange and write them back into the tables.
class TAnaIn7WindowBase::TBusyScope {
public:
    explicit TBusyScope(TAnaIn7WindowBase& window) : window_(window) { ++window_.Busy; }
    ~TBusyScope() { --window_.Busy; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    TAnaIn7WindowBase& window_;
};

TAnaIn7WindowBase::~TAnaIn7WindowBase() = default;

// The key is ignored: the text always comes from BuiltInText of the built-in string.
std::string TAnaIn7WindowBase::WindowText(const std::string& /*key*/, std::u32string_view builtIn) const {
    return BuiltInText(builtIn);
}

// Looks up every control once and wires its events; any lookup may yield none, and hook then skips
// it.
void TAnaIn7WindowBase::TakeControls() {
    using namespace qv7ai;
    LevStat = Tree(kVSTLevStat);
    Linear = Tree(kVSTLinear);
    StateName = Text(kEditStateName1);
    Level = Text(kEditLevel);
    Hyst = Text(kEditHyst);
    for (std::size_t i = 0; i < 3; ++i) {
        DelayUp[i] = Text(kEditDelayUp[i]);
        DelayDown[i] = Text(kEditDelayDown[i]);
    }
    ActionUp = Button(kAInActionUp);
    ActionDown = Button(kAInActionDown);
    LevelAdd = Button(kSBtnLevelAdd);
    LevelRem = Button(kSBtnLevelRem);
    LinearAdd = Button(kSBtnLinearAdd);
    LinearRem = Button(kSBtnLinearRem);
    Close = Button(kBtnClose);

    const auto hook = [](IBoundControl* control, std::function<void()> handler) {
        if (!control) return;
        TControlEvents events;
        events.OnChange = std::move(handler);
        control->Connect(std::move(events));
    };
    hook(StateName.get(), [this] { EditStateName1Change(); });
    // All eight transition edits share one handler, which rereads all of them and rewrites the
    // whole focused transition.
    for (ITextControl* edit : {Level.get(), Hyst.get(), DelayUp[0].get(), DelayUp[1].get(), DelayUp[2].get(),
                               DelayDown[0].get(), DelayDown[1].get(), DelayDown[2].get()}) {
        hook(edit, [this] { EditLevelChange(); });
    }
    hook(LevelAdd.get(), [this] { SBtnLevelAddClick(); });
    hook(LevelRem.get(), [this] { SBtnLevelRemClick(); });
    hook(LinearAdd.get(), [this] { SBtnLinearAddClick(); });
    hook(LinearRem.get(), [this] { SBtnLinearRemClick(); });
    hook(Close.get(), [this] { FormClose(); });

    if (LevStat) {
        TTreeEvents events;
        // Tree rows alternate: even row 2k is state k and odd row 2k+1 is transition k, so s
        // states give 2s-1 rows.
        events.OnGetText = [this](TTreeNode node, int) { return LevStatText(node.Row); };
        events.OnPaintText = [this](TTreeNode node, int) { return LevStatColor(node.Row); };
        // States are named in their edit, not in the tree.
        events.OnEditing = [](TTreeNode, int) { return false; };
        events.OnFocusChange = [this] { UpdateLevStat(); };
        LevStat->ConnectTree(std::move(events));
    }
    if (Linear) {
        TTreeEvents events;
        events.OnGetText = [this](TTreeNode node, int column) { return LinearText(node.Row, column); };
        events.OnPaintText = [this](TTreeNode node, int column) { return LinearColor(node.Row, column); };
        events.OnEditing = [this](TTreeNode node, int column) { return LinearEditable(node.Row, column); };
        // Opens an editor only on cells LinearEditable allows, seeded with the text the cell
        // shows.
        events.OnCreateEditor = [this](TTreeNode node, int column, TCellEdit& edit) {
            if (!LinearEditable(node.Row, column)) return false;
            edit.Text = LinearText(node.Row, column);
            return true;
        };
        events.OnNewText = [this](TTreeNode node, int column, const std::string& text) {
            LinearNewText(node.Row, column, text);
        };
        // Enter and Escape give the focus back to the tree.
        events.OnEditEnd = [this](bool) {
            if (Linear) Linear->SetFocus();
        };
        Linear->ConnectTree(std::move(events));
    }
}

// Leaves without a commit and clears the input pointer.
void TAnaIn7WindowBase::FormDestroy() {
    Leave(false);
    Input = nullptr;
}

// Does nothing unless an input whose settings still exist is shown; it refills the caption, the
// kind combo's binding and both trees so their texts follow.
void TAnaIn7WindowBase::Retranslated() {
    if (!Input || !Input->GetOwnerTables()) return;
    ShowCaption();
    if (auto* b = Input->KindBinding()) b->BindControl(Combo(qv7ai::kComboAinKind));
    UpdateLevStat();
    UpdateLinear();
}

// --- attaching ------------------------------------------------------------------

void TAnaIn7WindowBase::Leave(bool commit) {
    // The pointer is kept locally because Input is cleared before WindowShows(false) is called on
    // the input.
    VOneAnaInput7* input = Input;
    if (!input) return;
    // The input's settings may be gone already (an unplug frees them).
    if (input->GetOwnerTables()) {
        // Only a leave with commit asks the settings root to commit; FormDestroy and ReleaseInput
        // pass false.
        if (commit) {
            if (VSettingTop* top = input->SettingsTop()) top->RequestCommit();
        }
        // The view callbacks are cleared before unbinding, so a binding no longer calls into this
        // window for an input it has left.
        if (auto* b = input->KindBinding()) {
            b->OnViewChange = nullptr;
            b->BindControl(nullptr);
        }
        if (auto* b = input->DecimalsBinding()) {
            b->OnViewChange = nullptr;
            b->BindControl(nullptr);
        }
        if (auto* e = input->PostfixEdit()) e->BindControl(nullptr);
        if (auto* l = input->PrefixLabel()) l->BindControl(nullptr);
        if (auto* l = input->PostfixLabel()) l->BindControl(nullptr);
        if (auto* s = input->PostfixString()) s->OnChange = nullptr;
        if (auto* s = input->NameString()) s->OnChange = nullptr;
        BindListButtons(-1);
    }
    Input = nullptr;
    input->WindowShows(false);
}

// Order matters here: the previous input is left first, then the controls are sized and bound
// inside a busy scope, and only after that scope ends do the trees refill and the window show. A
// null input just hides the window.
void TAnaIn7WindowBase::ShowInput(VOneAnaInput7* input) {
    using namespace qv7ai;
    if (Input) Leave(true);
    Input = input;
    if (!Input) {
        HideWindow();
        return;
    }
    {
        TBusyScope busy(*this);
        // The state count is clamped to 1..4 before sizing the tree; for example, 3 states give 5
        // rows.
        const int states = std::clamp(Input->StateCount(), 1, kAinMaxStates);
        if (LevStat) {
            LevStat->SetRowCount(2 * states - 1);
            LevStat->ClearSelection();
            LevStat->SetFocused({0, -1}, 0);
            LevStat->SetSelected({0, -1}, true);
        }
        if (Linear) {
            Linear->SetRowCount(static_cast<int>(Input->Points().size()));
            Linear->ClearSelection();
            Linear->SetFocused({0, -1}, 0);
            Linear->SetSelected({0, -1}, true);
        }
        if (auto* b = Input->KindBinding()) b->BindControl(Combo(kComboAinKind));
        if (auto* b = Input->DecimalsBinding()) b->BindControl(Combo(kAInTemplPts));
        if (auto* e = Input->PostfixEdit()) e->BindControl(Text(kAInTemplPost));
        if (auto* l = Input->PrefixLabel()) l->BindControl(Text(kLabelPrefixSta));
        if (auto* l = Input->PostfixLabel()) l->BindControl(Text(kLabelPostfixSta));

        // Each callback is installed and then called once with the current value, so the view
        // starts from the input's data. The refills these calls trigger are blocked by Busy and
        // done below instead.
        if (auto* b = Input->DecimalsBinding()) {
            b->OnViewChange = [this](VSettingByte2TComboIndex*, std::uint8_t value) {
                // Only bits 0-2 of the format byte are the decimals; for example, a byte of 0x6A
                // gives 2.
                DecimalsChanged(value & kAinDecimalsMask);
            };
        }
        DecimalsChanged(Input->Decimals());
        if (auto* b = Input->KindBinding()) {
            b->OnViewChange = [this](VSettingByte2TComboIndex*, std::uint8_t value) { KindChanged(value); };
        }
        KindChanged(Input->Kind());
        if (auto* s = Input->PostfixString()) {
            s->OnChange = [this](VSettingVarByteArray*, const std::string&) { PostfixChanged(); };
        }
        PostfixChanged();
        // The name is edited in the frame's row while the window is open.
        if (auto* s = Input->NameString()) {
            s->OnChange = [this](VSettingVarByteArray*, const std::string&) { ShowCaption(); };
        }
    }
    UpdateLevStat();
    UpdateLinear();
    ShowCaption();
    ShowWindow();
}

void TAnaIn7WindowBase::ShowCaption() {
    if (!Input) return;
    // Inputs are numbered from 1 in the caption; an empty name selects the caption without a name.
    const int number = Input->GetIndex() + 1;
    const VSettingVarByteArray* name = Input->NameString();
    if (name && !name->GetBytes().empty())
        SetCaption(FormatMsg(WindowText("TextCaption", kCaption), {number, name->GetBytes()}));
    else
        SetCaption(FormatMsg(WindowText("TextCaptionNoName", kCaptionNoName), {number}));
}

// Acts only when the freed input is the one shown; it leaves without a commit, because the input's
// settings are going away.
void TAnaIn7WindowBase::ReleaseInput(VOneAnaInput7* input) {
    if (!input || input != Input) return;
    Leave(false);
    HideWindow();
}

// An unknown kind sets KindView to -1, which empties every linearisation cell and the unit header.
void TAnaIn7WindowBase::KindChanged(int kind) {
    const TAinKind* row = AinKind(kind);
    if (!row) DebugAlert("si neuridil");
    KindView = row ? kind : -1;
    SetHeader(qv7ai::lcUnit, AinKindUnit(KindView));
    UpdateLinear();
}

void TAnaIn7WindowBase::DecimalsChanged(int decimals) {
    DecimalsView = decimals;
    UpdateLevStat();
    UpdateLinear();
}

void TAnaIn7WindowBase::PostfixChanged() {
    SetHeader(qv7ai::lcPostfix, Input ? Input->Postfix() : std::string());
    UpdateLinear();
}

// Column headers are read back in full and written again with one entry replaced, since only the
// whole list can be set.
void TAnaIn7WindowBase::SetHeader(int column, const std::string& text) {
    if (!Linear) return;
    std::vector<std::string> headers;
    for (int c = 0; c < qv7ai::kLinearColumns; ++c) headers.push_back(Linear->GetColumnHeader(c));
    headers[static_cast<std::size_t>(column)] = text;
    Linear->SetColumnHeaders(headers);
}

// --- refills ----------------------------------------------------------------------

void TAnaIn7WindowBase::UpdateLevStat() {
    if (Busy > 0 || !Input || !LevStat) return;
    TBusyScope busy(*this);
    const int rows = 2 * std::clamp(Input->StateCount(), 1, kAinMaxStates) - 1;
    LevStat->SetRowCount(rows);
    // A focus the shorter tree lost goes to its last row.
    TTreeNode focused = LevStat->GetFocused();
    if (focused.IsNone() || focused.Row >= rows) {
        focused = {rows - 1, -1};
        LevStat->SetFocused(focused, 0);
        LevStat->SetSelected(focused, true);
    }
    LevStat->Repaint();
    SetEnabledIf(LevelAdd.get(), rows < qv7ai::kMaxLevStatRows);
    SetEnabledIf(LevelRem.get(), rows >= 1);
    if (focused.IsNone()) {
        DebugAlert("to si zase podelal");
        return;
    }
    // Odd row: for example, row 3 is transition 1, between states 1 and 2. Its values are shown
    // with the input's decimals, and each delay word is split into hours, minutes and seconds
    // texts.
    if (focused.Row % 2 == 1) {
        const int k = focused.Row / 2;
        const TAinTransition& t = Input->Transitions()[static_cast<std::size_t>(k)];
        SetEnabledIf(StateName.get(), false);
        SetTextIf(StateName.get(), "");
        SetTextIf(Level.get(), UserToText(t.Level, Decimals()));
        SetTextIf(Hyst.get(), UserToText(t.Hyst, Decimals()));
        const TLogTimeTexts up = ShownLogTime(t.DelayUp);
        const TLogTimeTexts down = ShownLogTime(t.DelayDown);
        const std::array<const std::string*, 3> upTexts = {&up.Hours, &up.Minutes, &up.Seconds};
        const std::array<const std::string*, 3> downTexts = {&down.Hours, &down.Minutes, &down.Seconds};
        for (std::size_t i = 0; i < 3; ++i) {
            SetTextIf(DelayUp[i].get(), *upTexts[i]);
            SetTextIf(DelayDown[i].get(), *downTexts[i]);
        }
        // Only the action lists of transition k get the up and down buttons.
        BindListButtons(k);
        EnableTransition(true);
    } else {
        for (ITextControl* edit : {Level.get(), Hyst.get(), DelayUp[0].get(), DelayUp[1].get(), DelayUp[2].get(),
                                   DelayDown[0].get(), DelayDown[1].get(), DelayDown[2].get()}) {
            SetTextIf(edit, "");
        }
        BindListButtons(-1);
        EnableTransition(false);
        SetTextIf(StateName.get(), Input->Names()[static_cast<std::size_t>(focused.Row / 2)]);
        SetEnabledIf(StateName.get(), true);
    }
}

// The add button stays enabled while the table has fewer than 255 points, the most its count byte
// can say.
void TAnaIn7WindowBase::UpdateLinear() {
    if (Busy > 0 || !Input || !Linear) return;
    TBusyScope busy(*this);
    const int points = static_cast<int>(Input->Points().size());
    Linear->SetRowCount(points);
    Linear->Repaint();
    SetEnabledIf(LinearAdd.get(), points < kAinMaxPoints);
}

// Binding i belongs to transition i/2, even for up and odd for down. For example, transition 1
// gives bindings 2 and 3 the buttons and every other binding an empty one; -1 gives none a button.
void TAnaIn7WindowBase::BindListButtons(int transition) {
    if (!Input) return;
    for (int i = 0; i < 6; ++i) {
        VActionList2Form* binding = Input->ListBinding(i);
        if (!binding) continue;
        TControlPtr<IButtonControl> button;
        if (i / 2 == transition) button = Button(i % 2 == 0 ? qv7ai::kAInActionUp : qv7ai::kAInActionDown);
        binding->SetMainButton(std::move(button));
    }
}

void TAnaIn7WindowBase::EnableTransition(bool enabled) {
    for (IBoundControl* control : std::initializer_list<IBoundControl*>{
             Level.get(), Hyst.get(), DelayUp[0].get(), DelayUp[1].get(), DelayUp[2].get(), DelayDown[0].get(),
             DelayDown[1].get(), DelayDown[2].get(), ActionUp.get(), ActionDown.get()}) {
        SetEnabledIf(control, enabled);
    }
}

// --- cells ------------------------------------------------------------------------

std::string TAnaIn7WindowBase::LevStatText(int row) const {
    if (!Input || row < 0) return {};
    if (row % 2 == 1) return WindowText("TextTransition", kTransitionRow);
    const auto k = static_cast<std::size_t>(row / 2);
    const std::vector<std::string>& names = Input->Names();
    if (k >= names.size()) return {};
    return names[k].empty() ? WindowText("TextEmptyName", kEmptyName) : names[k];
}

TColor TAnaIn7WindowBase::LevStatColor(int row) const {
    if (!Input || row < 0 || row % 2 == 1) return clNone;
    const auto k = static_cast<std::size_t>(row / 2);
    return k < Input->Names().size() && Input->Names()[k].empty() ? clGrayText : clNone;
}

// Empty while the kind is unknown. The unit and postfix columns repeat the same text on every row.
std::string TAnaIn7WindowBase::LinearText(int row, int column) const {
    if (!Input || KindView < 0 || row < 0 || row >= static_cast<int>(Input->Points().size())) return {};
    const TAinPoint& p = Input->Points()[static_cast<std::size_t>(row)];
    switch (column) {
        case qv7ai::lcRaw:
            return RawToText(p.Raw, KindView);
        case qv7ai::lcUnit:
            return AinKindUnit(KindView);
        case qv7ai::lcUser:
            return UserToText(p.User, Decimals());
        case qv7ai::lcPostfix:
            return Input->Postfix();
        default:
            return {};
    }
}

// Grey marks what cannot be edited: the unit and postfix columns, and the raw values of the first
// and last points.
TColor TAnaIn7WindowBase::LinearColor(int row, int column) const {
    if (!Input) return clNone;
    const int last = static_cast<int>(Input->Points().size()) - 1;
    const bool grey = column == qv7ai::lcUnit || column == qv7ai::lcPostfix ||
                      (column == qv7ai::lcRaw && (row == 0 || row == last));
    return grey ? clGrayText : clNone;
}

// User values are editable on every row, but raw values only on inner rows. For example, with 4
// points the raw cells of rows 1 and 2 are editable.
bool TAnaIn7WindowBase::LinearEditable(int row, int column) const {
    if (!Input) return false;
    const int last = static_cast<int>(Input->Points().size()) - 1;
    if (row < 0 || row > last) return false;
    if (column == qv7ai::lcUser) return true;
    return column == qv7ai::lcRaw && row > 0 && row < last;
}

// The current value is passed to the converter along with the text. After the change the tables
// are marked changed and the grid is repainted.
void TAnaIn7WindowBase::LinearNewText(int row, int column, const std::string& text) {
    if (!LinearEditable(row, column)) return;
    TAinPoint& p = Input->Points()[static_cast<std::size_t>(row)];
    if (column == qv7ai::lcRaw) {
        p.Raw = TextToRaw(text, p.Raw, KindView);
    } else {
        p.User = TextToUser(text, p.User, Decimals());
    }
    TablesEdited();
    if (Linear) Linear->Repaint();
}

// --- edits ------------------------------------------------------------------------

void TAnaIn7WindowBase::TablesEdited() {
    if (VMostGlobalAinExtract* tables = Input ? Input->GetOwnerTables() : nullptr) tables->TablesChanged();
}

// Only a focused state row, which is even, takes the edit's text as its name.
void TAnaIn7WindowBase::EditStateName1Change() {
    if (Busy > 0 || !Input || !LevStat) return;
    const TTreeNode focused = LevStat->GetFocused();
    if (focused.IsNone() || focused.Row % 2 != 0) return;
    const auto k = static_cast<std::size_t>(focused.Row / 2);
    if (k >= Input->Names().size()) return;
    Input->Names()[k] = TextOf(StateName);
    TablesEdited();
    Input->SetChanged(false);
    LevStat->Repaint();
}

// Level and hysteresis are converted with the input's decimals, each with its current value passed
// along.
void TAnaIn7WindowBase::EditLevelChange() {
    if (Busy > 0 || !Input || !LevStat) return;
    const TTreeNode focused = LevStat->GetFocused();
    if (focused.IsNone() || focused.Row % 2 != 1) return;
    const auto k = static_cast<std::size_t>(focused.Row / 2);
    if (k >= Input->Transitions().size()) return;
    TAinTransition& t = Input->Transitions()[k];
    t.Level = TextToUser(TextOf(Level), t.Level, Decimals());
    t.Hyst = TextToUser(TextOf(Hyst), t.Hyst, Decimals());
    // A delay word changes only when EncodeLogTime reports no error; otherwise the old word stays.
    const auto delay = [](const std::array<TControlPtr<ITextControl>, 3>& edits, std::uint16_t& word) {
        bool error = false;
        const std::uint16_t code = EncodeLogTime(TextOf(edits[0]), TextOf(edits[1]), TextOf(edits[2]), error);
        if (!error) word = code;
    };
    delay(DelayUp, t.DelayUp);
    delay(DelayDown, t.DelayDown);
    TablesEdited();
}

void TAnaIn7WindowBase::NoWay() {
    if (IMessageBox* boxes = Boxes()) {
        boxes->MessageBox(WindowText("TextCannotRemove", kNoWay), MB_OK | MB_ICONERROR);
    }
}

// Appends a transition with the new-state defaults and a new state name, then sets the count byte
// from StateCount.
void TAnaIn7WindowBase::SBtnLevelAddClick() {
    if (!Input || Input->StateCount() >= kAinMaxStates) return;
    Input->Transitions().push_back({kNewLevel, kNewHyst, kNewDelay, kNewDelay});
    Input->Names().push_back(WindowText("TextNewState", kNewStateName));
    if (VSettingByte* count = Input->CountByte()) count->AssignValue(static_cast<std::uint8_t>(Input->StateCount()));
    TablesEdited();
    UpdateLevStat();
}

// With no transitions left, which means one state, the removal is refused with a message.
// Otherwise the last transition and the last state go together.
void TAnaIn7WindowBase::SBtnLevelRemClick() {
    if (!Input) return;
    if (Input->Transitions().empty()) {
        NoWay();
        return;
    }
    Input->Transitions().pop_back();
    Input->Names().pop_back();
    if (VSettingByte* count = Input->CountByte()) count->AssignValue(static_cast<std::uint8_t>(Input->StateCount()));
    TablesEdited();
    UpdateLevStat();
}

// The new point is a copy of the default high end point, so the former last point becomes an inner
// one whose raw value can then be edited.
void TAnaIn7WindowBase::SBtnLinearAddClick() {
    if (!Input || static_cast<int>(Input->Points().size()) >= kAinMaxPoints) return;
    Input->Points().push_back(kAinHighPoint);
    TablesEdited();
    UpdateLinear();
}

// At least two points must remain, so the end points always exist.
void TAnaIn7WindowBase::SBtnLinearRemClick() {
    if (!Input) return;
    std::vector<TAinPoint>& points = Input->Points();
    if (points.size() <= 2) {
        NoWay();
        return;
    }
    // The last point keeps its values and takes the place of the one
    // before it.
    points.erase(points.end() - 2);
    TablesEdited();
    UpdateLinear();
}

}  // namespace qv
