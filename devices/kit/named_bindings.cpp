/*
 * Keeps one entry per binding, holding a bind function and either control names or a row set's
 * fields and channel. BindAll stores the control source, resets every scroll position to 0, binds
 * each entry and then takes each row set's scroll bar, whose change handler reaches BarMoved.
 * ScrollRows rebinds only the entries of one row set, relabels its rows and moves its bar, setting
 * the scroll's `scrolling` flag so that its own SetPosition does not come back through BarMoved.
 * ReleaseRows lets records and bars go and clears the control source, after which bar moves do
 * nothing. A control that cannot be found raises a DebugAlert and its name is returned to the
 * caller.
 */
#include "devices/kit/named_bindings.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "devices/kit/row_spec.h"
#include "devices/kit/scrolled_rows.h"

namespace qv {

// Replaces every "%1" with the number: pattern "Edit%1" with 12 gives "Edit12". A null pattern
// gives an empty text, and a pattern without "%1" is returned as it stands.
std::string RowText(const char* pattern, int number) {
    std::string text = pattern ? pattern : "";
    const std::string n = std::to_string(number);
    // The next search starts after the digits just inserted, so they are never searched again.
    for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + n.size())) {
        text.replace(at, 2, n);
    }
    return text;
}

// The visible row is offset by the field's NameBase: with NameBase 1, row 0 puts "1" into the
// pattern.
std::string RowControlName(const TRowSpec& rows, int field, int row) {
    const TRowField& f = rows.Field(field);
    return RowText(f.Control, row + f.NameBase);
}

template <class T>
TControlPtr<T> TRowControlFinder::Find(int field, TControlPtr<T> (IControlSource::*get)(const std::string&)) {
    // A field outside the row spec gives none without clearing found_, so a missing column does
    // not count as a missing control.
    if (!controls_ || field < 0 || field >= rows_.FieldCount()) return nullptr;
    TControlPtr<T> control = (controls_->*get)(RowControlName(rows_, field, row_));
    // Once a lookup fails, found_ stays false for every later call.
    found_ = found_ && control != nullptr;
    return control;
}

TControlPtr<ITextControl> TRowControlFinder::Text(int field) { return Find(field, &IControlSource::Text); }
TControlPtr<ICheckControl> TRowControlFinder::Check(int field) { return Find(field, &IControlSource::Check); }
TControlPtr<IButtonControl> TRowControlFinder::Button(int field) { return Find(field, &IControlSource::Button); }

void TLimitedEdit::BindControl(TControlPtr<ITextControl> edit) {
    VSVBA2TEdit::BindControl(std::move(edit));
    // The maximum length is applied to each control bound here; a null control is skipped.
    if (Control) Control->SetMaxLength(MaxLength);
}

void TGroupCheckBinding::BindControl(TControlPtr<ICheckControl> checkBox) {
    // The previous control is let go first, so a null checkBox leaves the binding unbound.
    LetGo();
    TakeOver(std::move(checkBox));
    if (!Control) return;
    if (!Hint.empty()) Control->SetHint(Hint);
    Control->SetVisible(true);
    UpdateView();
    ApplyColor();
}

namespace {

// The names must be exactly three, in the order off button, on button, edit. Without controls this
// is a release and reports success; with controls but another count, everything is bound to none
// and it reports failure.
bool BindRadioEdit(VSetting* binding, IControlSource* controls, const std::vector<std::string>& names) {
    auto* b = static_cast<VSettingByte2ButButEdit*>(binding);
    if (!controls || names.size() != 3) {
        b->BindControls(nullptr, nullptr, nullptr);
        return controls == nullptr;
    }
    TControlPtr<ICheckControl> off = controls->Check(names[0]);
    TControlPtr<ICheckControl> on = controls->Check(names[1]);
    TControlPtr<ITextControl> edit = controls->Text(names[2]);
    // Worked out before the moves empty the pointers. The found controls are bound even when one
    // is missing.
    const bool found = off && on && edit;
    b->BindControls(std::move(off), std::move(on), std::move(edit));
    return found;
}

void ShowRadioEdit(VSetting* binding, bool shown) {
    if (auto* control = static_cast<VSettingByte2ButButEdit*>(binding)->GetControl()) control->SetVisible(shown);
}

}  // namespace

VSettingByte2ButButEdit* TNamedBindings::RadioEdit(std::string offButton, std::string onButton, std::string edit,
                                                   VSettingByte2ButButEdit* binding) {
    // No options are given, so the defaults apply: shown at every level and registered.
    Add(Kind::Several, {std::move(offButton), std::move(onButton), std::move(edit)}, binding, &BindRadioEdit,
        &ShowRadioEdit, {});
    return binding;
}

void TNamedBindings::Add(Kind kind, std::vector<std::string> names, VSetting* binding, TBind bind, TShow show,
                         TOptions options) {
    // A null binding leaves no entry, so it is never bound, found or registered.
    if (!binding) return;
    entries_.push_back(TEntry{kind, std::move(names), binding, bind, show, options, nullptr, 0, {}, {}});
}

TNamedBindings::~TNamedBindings() {
    // The records may be gone by now; only the scroll bars are let go.
    for (const auto& s : scrolls_) {
        if (s->bar && s->bar->IsBoundHere()) s->bar->Disconnect();
    }
}

TNamedBindings::TScroll* TNamedBindings::FindScroll(const TRowSpec& rows) {
    for (const auto& s : scrolls_) {
        if (s->rows == &rows) return s.get();
    }
    return nullptr;
}

const TNamedBindings::TScroll* TNamedBindings::FindScroll(const TRowSpec& rows) const {
    for (const auto& s : scrolls_) {
        if (s->rows == &rows) return s.get();
    }
    return nullptr;
}

TNamedBindings::TScroll& TNamedBindings::ScrollOf(const TRowSpec& rows, int channel) {
    TScroll* scroll = FindScroll(rows);
    if (!scroll) {
        scrolls_.push_back(std::make_unique<TScroll>());
        scroll = scrolls_.back().get();
        scroll->rows = &rows;
    }
    // Channels counts up to the highest channel seen plus one, whatever the order: rows added for
    // channels 7 and 2 give 8.
    scroll->channels = std::max(scroll->channels, channel + 1);
    return *scroll;
}

void TNamedBindings::AddRow(Kind kind, const TRowSpec& rows, int field, int channel, VSetting* binding, TBind bind) {
    if (!binding) return;
    // A row entry has no show function, so ApplyUserLevel never touches it.
    entries_.push_back(TEntry{kind, {}, binding, bind, nullptr, {}, &rows, channel, {field}, {}});
    ScrollOf(rows, channel);
}

void TNamedBindings::RowRecord(const TRowSpec& rows, int channel, TRowBinder bind) {
    if (!bind) return;
    std::vector<int> fields;
    for (int f = 0; f < rows.FieldCount(); ++f) fields.push_back(f);
    entries_.push_back(
        TEntry{Kind::Record, {}, nullptr, nullptr, nullptr, {}, &rows, channel, std::move(fields), std::move(bind)});
    ScrollOf(rows, channel);
}

void TNamedBindings::RowRecord(const TRowSpec& rows, int channel, IRowRecord* record) {
    if (!record) return;
    std::vector<int> fields;
    for (int f = 0; f < rows.FieldCount(); ++f) fields.push_back(f);
    TEntry e{Kind::Record, {}, nullptr, nullptr, nullptr, {}, &rows, channel, std::move(fields), {}};
    e.record = record;
    entries_.push_back(std::move(e));
    ScrollOf(rows, channel);
}

bool TNamedBindings::BindRecord(const TEntry& e, IControlSource* controls, const std::vector<std::string>& names) {
    TRowControls row;
    bool found = true;
    // With no controls, or a name count that differs from the fields, the binder gets an empty row
    // (a release) and found stays true.
    if (controls && names.size() == e.fields.size()) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (e.rows->Field(e.fields[i]).Value == TRowValue::Bit) {
                // A bit field takes a check box and any other field a text control. Every name is
                // looked up, even after one fails.
                found = (row.Checks.emplace_back(controls->Check(names[i])) != nullptr) && found;
            } else {
                found = (row.Texts.emplace_back(controls->Text(names[i])) != nullptr) && found;
            }
        }
    }
    e.binder(std::move(row));
    return found;
}

int TNamedBindings::Position(const TRowSpec& rows) const {
    const TScroll* s = FindScroll(rows);
    return s ? s->position : 0;
}

int TNamedBindings::Channels(const TRowSpec& rows) const {
    const TScroll* s = FindScroll(rows);
    return s ? s->channels : 0;
}

std::vector<std::string> TNamedBindings::RowNames(const TEntry& e, int row) {
    std::vector<std::string> names;
    for (int f : e.fields) names.push_back(RowControlName(*e.rows, f, row));
    return names;
}

std::vector<std::string> TNamedBindings::NamesAt(const TEntry& e) const {
    if (!e.rows) return e.names;
    // Worked example: channel 5 at position 3 with 4 rows shown lands on row 2; channel 2 lands on
    // row -1 and gets no names, so its controls are let go.
    const int row = e.channel - Position(*e.rows);
    if (row < 0 || row >= e.rows->Shown) return {};
    return RowNames(e, row);
}

bool TNamedBindings::BindEntry(const TEntry& e, IControlSource& controls, std::vector<std::string>& missing) const {
    const std::vector<std::string> names = NamesAt(e);
    if (e.record) {
        if (names.empty()) {
            e.record->BindRow(nullptr, -1);
            return true;
        }
        // The record finds its controls itself; the names only decide whether it has a row, and on
        // failure all of them are listed as missing.
        if (e.record->BindRow(&controls, e.channel - Position(*e.rows))) return true;
        DebugAlert("device frame without a control of the row of channel " + std::to_string(e.channel));
        missing.insert(missing.end(), names.begin(), names.end());
        return false;
    }
    if (names.empty()) {
        if (e.binder) {
            BindRecord(e, nullptr, names);
        } else {
            e.bind(e.binding, nullptr, names);
        }
        return true;
    }
    // The bind functions only report whether everything was found, so every name of the entry is
    // listed.
    if (e.binder ? BindRecord(e, &controls, names) : e.bind(e.binding, &controls, names)) return true;
    for (const std::string& name : names) {
        DebugAlert("device frame without the control " + name);
        missing.push_back(name);
    }
    return false;
}

std::vector<std::string> TNamedBindings::BindAll(IControlSource& controls) {
    controls_ = &controls;
    // Resetting before binding makes NamesAt use each channel as its row number.
    for (const auto& s : scrolls_) s->position = 0;
    std::vector<std::string> missing;
    for (const TEntry& e : entries_) BindEntry(e, controls, missing);
    for (const auto& s : scrolls_) {
        const TRowSpec& rows = *s->rows;
        if (!rows.ScrollBar) continue;
        // A bar taken by an earlier BindAll is disconnected before the new one is connected.
        if (s->bar && s->bar->IsBoundHere()) s->bar->Disconnect();
        s->bar = controls.Slider(rows.ScrollBar);
        if (!s->bar) {
            DebugAlert(std::string("device frame without the control ") + rows.ScrollBar);
            missing.emplace_back(rows.ScrollBar);
            continue;
        }
        TScroll* scroll = s.get();
        TControlEvents events;
        // Holds the TScroll's address, which stays stable because each scroll is owned by a
        // unique_ptr.
        events.OnChange = [this, scroll] { BarMoved(*scroll); };
        s->bar->Connect(std::move(events));
        s->scrolling = true;
        s->bar->SetPosition(0);
        s->scrolling = false;
        // A bar only where there is something to scroll.
        s->bar->SetVisible(s->channels > rows.Shown);
        s->bar->SetEnabled(s->channels > rows.Shown);
    }
    return missing;
}

void TNamedBindings::BarMoved(TScroll& scroll) {
    // Ignores the bar's own repositioning, a missing bar, and any time after ReleaseRows.
    if (scroll.scrolling || !scroll.bar || !controls_) return;
    // The frame may have moved the rows there already.
    if (scroll.bar->GetPosition() == scroll.position) return;
    ScrollRows(*scroll.rows, scroll.bar->GetPosition(), *controls_);
}

int TNamedBindings::ScrollRows(const TRowSpec& rows, int position, IControlSource& controls) {
    TScroll* scroll = FindScroll(rows);
    // Rows with no bindings have no scroll; this returns 0 and changes nothing.
    if (!scroll) return 0;
    const int page = ScrollPage(scroll->channels, rows.Shown);
    scroll->position = ClampScrollPosition(position, scroll->channels, page);
    std::vector<std::string> missing;
    for (const TEntry& e : entries_) {
        if (e.rows == &rows) BindEntry(e, controls, missing);
    }
    // Row labels are named by the visible row with no NameBase. Each caption takes the channel
    // that the row shows, plus LabelBase.
    for (int row = 0; rows.LabelControl && row < page; ++row) {
        if (TControlPtr<ITextControl> label = controls.Text(RowText(rows.LabelControl, row))) {
            label->SetText(RowText(rows.LabelCaption,
                                   ChannelOfRow(row, scroll->position, scroll->channels, page) + rows.LabelBase));
        }
    }
    // The bar is only set when it differs, and the flag keeps BarMoved from rebinding a second
    // time.
    if (scroll->bar && scroll->bar->GetPosition() != scroll->position) {
        scroll->scrolling = true;
        scroll->bar->SetPosition(scroll->position);
        scroll->scrolling = false;
    }
    return scroll->position;
}

void TNamedBindings::ReleaseRows() {
    for (const auto& s : scrolls_) {
        // Only bars connected by these bindings are disconnected; each bar is then dropped either
        // way.
        if (s->bar && s->bar->IsBoundHere()) s->bar->Disconnect();
        s->bar.reset();
    }
    for (const TEntry& e : entries_) {
        // Records get row -1 and binders an empty row. Single-control bindings keep their controls
        // here.
        if (e.record) e.record->BindRow(nullptr, -1);
        if (e.binder) e.binder({});
    }
    controls_ = nullptr;
}

void TNamedBindings::ApplyUserLevel(int level) {
    for (const TEntry& e : entries_) {
        // Level 0 hides these controls; any higher level shows them.
        if (e.options.AboveBasic && e.show) e.show(e.binding, level > 0);
    }
}

VSetting* TNamedBindings::Find(std::string_view control) const {
    for (const TEntry& e : entries_) {
        // Records have no binding. Row entries whose channel is beyond the shown rows have no
        // control at position 0.
        if (!e.binding || (e.rows && e.channel >= e.rows->Shown)) continue;
        const std::vector<std::string> names = e.rows ? RowNames(e, e.channel) : e.names;
        // The first matching entry wins when a name is served twice.
        if (std::find(names.begin(), names.end(), control) != names.end()) return e.binding;
    }
    return nullptr;
}

std::vector<std::string> TNamedBindings::ControlNames() const {
    std::vector<std::string> names;
    const auto add = [&names](const std::vector<std::string>& more) {
        for (const std::string& name : more) {
            // Keeps the order of first appearance. The linear check makes this quadratic in the
            // number of names.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    };
    for (const TEntry& e : entries_) {
        if (!e.rows) {
            add(e.names);
        } else if (e.channel < e.rows->Shown) {
            add(RowNames(e, e.channel));
        }
    }
    for (const auto& s : scrolls_) {
        if (s->rows->ScrollBar) add({s->rows->ScrollBar});
    }
    return names;
}

std::vector<VSetting*> TNamedBindings::Registered() const {
    std::vector<VSetting*> out;
    for (const TEntry& e : entries_) {
        // Row entries are registered too, because they carry the default options; records are not,
        // since they have no binding.
        if (e.binding && e.options.Registered) out.push_back(e.binding);
    }
    return out;
}

}  // namespace qv
