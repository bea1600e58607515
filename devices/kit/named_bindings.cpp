#include "devices/kit/named_bindings.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "devices/kit/row_spec.h"

namespace qv {

std::string RowText(const char* pattern, int number) {
    std::string text = pattern ? pattern : "";
    const std::string n = std::to_string(number);
    for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + n.size())) {
        text.replace(at, 2, n);
    }
    return text;
}

std::string RowControlName(const TRowSpec& rows, int field, int row) {
    const TRowField& f = rows.Field(field);
    return RowText(f.Control, row + f.NameBase);
}

void TLimitedEdit::BindControl(TControlPtr<ITextControl> edit) {
    VSVBA2TEdit::BindControl(std::move(edit));
    if (Control) Control->SetMaxLength(MaxLength);
}

void TGroupCheckBinding::BindControl(TControlPtr<ICheckControl> checkBox) {
    LetGo();
    TakeOver(std::move(checkBox));
    if (!Control) return;
    if (!Hint.empty()) Control->SetHint(Hint);
    Control->SetVisible(true);
    UpdateView();
    ApplyColor();
}

namespace {

bool BindRadioEdit(VSetting* binding, IControlSource* controls, const std::vector<std::string>& names) {
    auto* b = static_cast<VSettingByte2ButButEdit*>(binding);
    if (!controls || names.size() != 3) {
        b->BindControls(nullptr, nullptr, nullptr);
        return controls == nullptr;
    }
    TControlPtr<ICheckControl> off = controls->Check(names[0]);
    TControlPtr<ICheckControl> on = controls->Check(names[1]);
    TControlPtr<ITextControl> edit = controls->Text(names[2]);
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
    Add(Kind::Several, {std::move(offButton), std::move(onButton), std::move(edit)}, binding, &BindRadioEdit,
        &ShowRadioEdit, {});
    return binding;
}

void TNamedBindings::Add(Kind kind, std::vector<std::string> names, VSetting* binding, TBind bind, TShow show,
                         TOptions options) {
    if (!binding) return;
    entries_.push_back(TEntry{kind, std::move(names), binding, bind, show, options, nullptr, 0, {}, {}});
}

void TNamedBindings::AddRow(Kind kind, const TRowSpec& rows, int field, int channel, VSetting* binding, TBind bind) {
    if (!binding) return;
    entries_.push_back(TEntry{kind, {}, binding, bind, nullptr, {}, &rows, channel, {field}, {}});
    AddScroll(rows);
}

void TNamedBindings::RowRecord(const TRowSpec& rows, int channel, TRowBinder bind) {
    if (!bind) return;
    std::vector<int> fields;
    for (int f = 0; f < rows.FieldCount(); ++f) fields.push_back(f);
    entries_.push_back(
        TEntry{Kind::Several, {}, nullptr, nullptr, nullptr, {}, &rows, channel, std::move(fields), std::move(bind)});
    AddScroll(rows);
}

void TNamedBindings::AddScroll(const TRowSpec& rows) {
    const auto known =
        std::find_if(scrolls_.begin(), scrolls_.end(), [&](const TScroll& s) { return s.rows == &rows; });
    if (known == scrolls_.end()) scrolls_.push_back({&rows, 0});
}

bool TNamedBindings::BindRecord(const TEntry& e, IControlSource* controls, const std::vector<std::string>& names) {
    TRowControls row;
    bool found = true;
    if (controls && names.size() == e.fields.size()) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (e.rows->Field(e.fields[i]).Value == TRowValue::Bit) {
                found = (row.Checks.emplace_back(controls->Check(names[i])) != nullptr) && found;
            } else {
                found = (row.Texts.emplace_back(controls->Text(names[i])) != nullptr) && found;
            }
        }
    }
    e.record(std::move(row));
    return found;
}

int TNamedBindings::Position(const TRowSpec& rows) const {
    for (const TScroll& s : scrolls_) {
        if (s.rows == &rows) return s.position;
    }
    return 0;
}

std::vector<std::string> TNamedBindings::RowNames(const TEntry& e, int row) {
    std::vector<std::string> names;
    for (int f : e.fields) names.push_back(RowControlName(*e.rows, f, row));
    return names;
}

std::vector<std::string> TNamedBindings::NamesAt(const TEntry& e) const {
    if (!e.rows) return e.names;
    const int row = e.channel - Position(*e.rows);
    if (row < 0 || row >= e.rows->Shown) return {};
    return RowNames(e, row);
}

bool TNamedBindings::BindEntry(const TEntry& e, IControlSource& controls, std::vector<std::string>& missing) const {
    const std::vector<std::string> names = NamesAt(e);
    if (names.empty()) {
        if (e.record) {
            BindRecord(e, nullptr, names);
        } else {
            e.bind(e.binding, nullptr, names);
        }
        return true;
    }
    if (e.record ? BindRecord(e, &controls, names) : e.bind(e.binding, &controls, names)) return true;
    for (const std::string& name : names) {
        DebugAlert("device frame without the control " + name);
        missing.push_back(name);
    }
    return false;
}

std::vector<std::string> TNamedBindings::BindAll(IControlSource& controls) {
    for (TScroll& s : scrolls_) s.position = 0;
    std::vector<std::string> missing;
    for (const TEntry& e : entries_) BindEntry(e, controls, missing);
    return missing;
}

int TNamedBindings::ScrollRows(const TRowSpec& rows, int position, IControlSource& controls) {
    auto scroll = std::find_if(scrolls_.begin(), scrolls_.end(), [&](const TScroll& s) { return s.rows == &rows; });
    if (scroll == scrolls_.end()) return 0;
    scroll->position = std::clamp(position, 0, std::max(0, rows.Channels - rows.Shown));
    std::vector<std::string> missing;
    for (const TEntry& e : entries_) {
        if (e.rows == &rows) BindEntry(e, controls, missing);
    }
    for (int row = 0; rows.LabelControl && row < rows.Shown && row < rows.Channels; ++row) {
        if (TControlPtr<ITextControl> label = controls.Text(RowText(rows.LabelControl, row))) {
            label->SetText(RowText(rows.LabelCaption, scroll->position + row + rows.LabelBase));
        }
    }
    return scroll->position;
}

void TNamedBindings::ApplyUserLevel(int level) {
    for (const TEntry& e : entries_) {
        if (e.options.AboveBasic && e.show) e.show(e.binding, level > 0);
    }
}

VSetting* TNamedBindings::Find(std::string_view control) const {
    for (const TEntry& e : entries_) {
        if (!e.binding || (e.rows && e.channel >= e.rows->Shown)) continue;
        const std::vector<std::string> names = e.rows ? RowNames(e, e.channel) : e.names;
        if (std::find(names.begin(), names.end(), control) != names.end()) return e.binding;
    }
    return nullptr;
}

std::vector<std::string> TNamedBindings::ControlNames() const {
    std::vector<std::string> names;
    const auto add = [&names](const std::vector<std::string>& more) {
        for (const std::string& name : more) {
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
    return names;
}

std::vector<VSetting*> TNamedBindings::Registered() const {
    std::vector<VSetting*> out;
    for (const TEntry& e : entries_) {
        if (e.binding && e.options.Registered) out.push_back(e.binding);
    }
    return out;
}

}  // namespace qv
