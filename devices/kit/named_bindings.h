// One binding style for every device module: the module makes its bindings
// without controls, each named after the control it serves, and the frame
// binds them all to its controls by name in one call. The module therefore
// reads, writes, saves and reports without a window, and a control a frame
// lacks is a debug alert, which fails every test that plugs the frame.
//
// Row bindings carry the row control's name pattern and their channel: a
// frame that shows fewer rows than there are channels binds the channels
// from its scroll position on to its rows and lets the others go (a channel
// that loses its row releases only the controls still bound to it). A row
// may also be bound as a whole by the channel's record (IRowRecord), and a
// scroll bar named by the rows moves them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "settings/choice_bindings.h"
#include "settings/controls.h"
#include "settings/edit_bindings.h"
#include "settings/string_bindings.h"

namespace qv {

struct TRowSpec;

// A frame's controls by name; none for a name the frame does not have.
class IControlSource {
public:
    virtual ~IControlSource() = default;
    // A check box or radio button (a "Vše" box as a three-state one).
    virtual TControlPtr<ICheckControl> Check(const std::string& name) = 0;
    // An edit or a label.
    virtual TControlPtr<ITextControl> Text(const std::string& name) = 0;
    virtual TControlPtr<IComboControl> Combo(const std::string& name) = 0;
    // The kinds only some frames have (none by default): a button that
    // opens a list window (a row's phone list), a scroll bar, a control a
    // binding draws.
    virtual TControlPtr<IButtonControl> Button(const std::string& /*name*/) { return nullptr; }
    virtual TControlPtr<ISliderControl> Slider(const std::string& /*name*/) { return nullptr; }
    virtual TControlPtr<IPaintControl> Paint(const std::string& /*name*/) { return nullptr; }
};

// A channel's record that binds a whole row of controls at once (an input
// with its texts, flags and list button), with fresh adapters at every
// bind: the controls of visible row `row`, named by the row fields'
// patterns, or with no controls none, letting go of only the controls still
// bound to it. False when a control of the row is missing.
class IRowRecord {
public:
    virtual ~IRowRecord() = default;
    virtual bool BindRow(IControlSource* controls, int row) = 0;
};

// The controls of visible row `row` as a record's BindRow finds them by the
// fields of `rows`: none without controls (a record released) or for a
// field the rows lack (negative, or past the last, as in a firmware line
// without that column); Found() turns false once a control the frame lacks
// was asked for.
class TRowControlFinder {
public:
    TRowControlFinder(IControlSource* controls, const TRowSpec& rows, int row)
        : controls_(controls), rows_(rows), row_(row) {}

    TControlPtr<ITextControl> Text(int field);
    TControlPtr<ICheckControl> Check(int field);
    TControlPtr<IButtonControl> Button(int field);
    bool Found() const { return found_; }

private:
    template <class T>
    TControlPtr<T> Find(int field, TControlPtr<T> (IControlSource::*get)(const std::string&));

    IControlSource* controls_;
    const TRowSpec& rows_;
    int row_;
    bool found_ = true;
};

// An edit with its own maximum length, set again whenever a control is bound.
class TLimitedEdit : public VSVBA2TEdit {
public:
    TLimitedEdit(VSettingVarByteArray* value, int maxLength) : VSVBA2TEdit(value, nullptr), MaxLength(maxLength) {}
    void BindControl(TControlPtr<ITextControl> edit);

private:
    int MaxLength;
};

// A string's combo box of at most `MaxLength` characters, bound to its
// control after the binding was made.
template <class TCombo, int MaxLength>
class TLateComboBinding : public TCombo {
public:
    static constexpr int kMaxLength = MaxLength;
    explicit TLateComboBinding(VSettingVarByteArray* value) : TCombo(value, nullptr) {}
    void BindControl(TControlPtr<IComboControl> combo) {
        this->LetGo();
        this->TakeOver(std::move(combo));
        if (!this->Control) return;
        this->Control->SetMaxLength(kMaxLength);
        this->Control->SetVisible(true);
        this->Control->SetEnabled(true);
        this->UpdateView();
        this->ApplyColor();
    }
};

// The service-centre combo box.
using TScaComboBinding = TLateComboBinding<VSVBA2TComboBox_SCA, 57>;
// The device language typed into, or chosen from, the combo box whose items
// begin with a language code.
using TQVLangComboBinding = TLateComboBinding<VSVBA2TComboBox_QVLang, 57>;

// A "Vše" box over a column of row check boxes, with its fixed hint
// (Windows-1250); bound to its control after it was made.
class TGroupCheckBinding : public VSettingByte2GroupCheck {
public:
    TGroupCheckBinding(VSettingByte* value, std::string hint)
        : VSettingByte2GroupCheck(value, nullptr), Hint(std::move(hint)) {}
    void BindControl(TControlPtr<ICheckControl> checkBox);

private:
    std::string Hint;
};

// The controls of one row that a channel record binds in one call: those of
// every field of its row specification, in the fields' order, a check box
// for a bit and a text control (an edit or a label) for any other field.
struct TRowControls {
    std::vector<TControlPtr<ITextControl>> Texts;
    std::vector<TControlPtr<ICheckControl>> Checks;
};
// Binds a record to a row; empty controls release it.
using TRowBinder = std::function<void(TRowControls controls)>;

struct TBindOptions {
    // The control shows above the basic user level only.
    bool AboveBasic = false;
    // The module registers the binding (unbinds it when unplugged); a
    // binding the controller owns is not.
    bool Registered = true;
};

class TNamedBindings {
public:
    using TOptions = TBindOptions;

    // A binding of one control, by the control's kind.
    template <class B>
    B* Check(std::string name, B* binding, TOptions options = {}) {
        Add(Kind::Check, {std::move(name)}, binding, &BindOne<B, ICheckControl, &IControlSource::Check>, &ShowOne<B>,
            options);
        return binding;
    }
    template <class B>
    B* Text(std::string name, B* binding, TOptions options = {}) {
        Add(Kind::Text, {std::move(name)}, binding, &BindOne<B, ITextControl, &IControlSource::Text>, &ShowOne<B>,
            options);
        return binding;
    }
    template <class B>
    B* Combo(std::string name, B* binding, TOptions options = {}) {
        Add(Kind::Combo, {std::move(name)}, binding, &BindOne<B, IComboControl, &IControlSource::Combo>, &ShowOne<B>,
            options);
        return binding;
    }
    template <class B>
    B* Paint(std::string name, B* binding, TOptions options = {}) {
        Add(Kind::Paint, {std::move(name)}, binding, &BindOne<B, IPaintControl, &IControlSource::Paint>, &ShowOne<B>,
            options);
        return binding;
    }
    template <class B>
    B* Button(std::string name, B* binding, TOptions options = {}) {
        Add(Kind::Button, {std::move(name)}, binding, &BindOne<B, IButtonControl, &IControlSource::Button>,
            &ShowOne<B>, options);
        return binding;
    }
    template <class B>
    B* Slider(std::string name, B* binding, TOptions options = {}) {
        Add(Kind::Slider, {std::move(name)}, binding, &BindOne<B, ISliderControl, &IControlSource::Slider>,
            &ShowOne<B>, options);
        return binding;
    }
    // A number shown by two radio buttons (unlimited, limited) and an edit.
    VSettingByte2ButButEdit* RadioEdit(std::string offButton, std::string onButton, std::string edit,
                                       VSettingByte2ButButEdit* binding);

    // A row binding: field `field` of `rows`, channel `channel`; its control
    // is named by the field's pattern with the visible row.
    template <class B>
    B* RowCheck(const TRowSpec& rows, int field, int channel, B* binding) {
        AddRow(Kind::Check, rows, field, channel, binding, &BindOne<B, ICheckControl, &IControlSource::Check>);
        return binding;
    }
    template <class B>
    B* RowEdit(const TRowSpec& rows, int field, int channel, B* binding) {
        AddRow(Kind::Text, rows, field, channel, binding, &BindOne<B, ITextControl, &IControlSource::Text>);
        return binding;
    }
    // A channel record that binds a whole row of `rows` at once (a send
    // event's code, text and checks). Its settings are bound through the
    // record: none is registered here.
    void RowRecord(const TRowSpec& rows, int channel, TRowBinder bind);

    // The record of `channel` binds its row of `rows` as a whole, with the
    // controls it asks for.
    void RowRecord(const TRowSpec& rows, int channel, IRowRecord* record);

    // Binds every binding to the control of its name, the channels from
    // scroll position 0 on to the rows, and takes the scroll bars the rows
    // name (shown while there are more channels than rows). A name the
    // frame lacks raises a debug alert; the names are returned. The
    // controls must outlive the bindings or a ReleaseRows.
    std::vector<std::string> BindAll(IControlSource& controls);
    // Binds the channels of `rows` from `position` on (kept between 0 and
    // the last full page of the channels bound) to the visible rows, the
    // others to no control, gives the row labels their channels' numbers
    // and puts the rows' scroll bar there. The position used.
    int ScrollRows(const TRowSpec& rows, int position, IControlSource& controls);
    int Position(const TRowSpec& rows) const;
    // The channels of `rows` that have bindings.
    int Channels(const TRowSpec& rows) const;
    // Lets the row records and the scroll bars go of their controls; the
    // module does it before its bindings are unbound and its records freed.
    void ReleaseRows();

    // Shows or hides the controls shown above the basic level only.
    void ApplyUserLevel(int level);

    // The binding serving the control of that name (rows at position 0), or
    // none (also for the controls of a record).
    VSetting* Find(std::string_view control) const;
    template <class T>
    T* Get(std::string_view control) const {
        return dynamic_cast<T*>(Find(control));
    }
    // Every control name the bindings serve (rows at position 0), each once.
    std::vector<std::string> ControlNames() const;
    // The bindings the module registers, in the order made.
    std::vector<VSetting*> Registered() const;
    std::size_t Count() const { return entries_.size(); }

    TNamedBindings() = default;
    ~TNamedBindings();
    TNamedBindings(const TNamedBindings&) = delete;
    TNamedBindings& operator=(const TNamedBindings&) = delete;

private:
    enum class Kind : std::uint8_t { Check, Text, Combo, Paint, Slider, Button, Several, Record };
    // Binds the binding to the named controls (none: to no control);
    // whether every one was found.
    using TBind = bool (*)(VSetting* binding, IControlSource* controls, const std::vector<std::string>& names);
    using TShow = void (*)(VSetting* binding, bool shown);

    struct TEntry {
        Kind kind;
        std::vector<std::string> names;  // none for a row entry
        VSetting* binding;               // none for a record
        TBind bind;
        TShow show = nullptr;
        TOptions options;
        const TRowSpec* rows = nullptr;
        int channel = 0;
        std::vector<int> fields;  // a row entry's fields
        // A record's: a binder, or a record of its own class.
        TRowBinder binder;
        IRowRecord* record = nullptr;
    };
    struct TScroll {
        const TRowSpec* rows;
        int position = 0;
        int channels = 0;  // bound
        TControlPtr<ISliderControl> bar;
        bool scrolling = false;
    };

    template <class B, class C, TControlPtr<C> (IControlSource::*Get)(const std::string&)>
    static bool BindOne(VSetting* binding, IControlSource* controls, const std::vector<std::string>& names) {
        TControlPtr<C> control = controls && !names.empty() ? (controls->*Get)(names.front()) : nullptr;
        const bool found = control != nullptr;
        static_cast<B*>(binding)->BindControl(std::move(control));
        return found;
    }
    template <class B>
    static void ShowOne(VSetting* binding, bool shown) {
        if (auto* control = static_cast<B*>(binding)->GetControl()) control->SetVisible(shown);
    }

    void Add(Kind kind, std::vector<std::string> names, VSetting* binding, TBind bind, TShow show, TOptions options);
    void AddRow(Kind kind, const TRowSpec& rows, int field, int channel, VSetting* binding, TBind bind);
    TScroll& ScrollOf(const TRowSpec& rows, int channel);
    TScroll* FindScroll(const TRowSpec& rows);
    const TScroll* FindScroll(const TRowSpec& rows) const;
    void BarMoved(TScroll& scroll);
    // The names an entry binds to at the rows' position; none when its
    // channel has no row.
    std::vector<std::string> NamesAt(const TEntry& e) const;
    // The names of a row entry's controls in visible row `row`.
    static std::vector<std::string> RowNames(const TEntry& e, int row);
    static bool BindRecord(const TEntry& e, IControlSource* controls, const std::vector<std::string>& names);
    bool BindEntry(const TEntry& e, IControlSource& controls, std::vector<std::string>& missing) const;

    std::vector<TEntry> entries_;
    // Stable: a scroll bar's handler holds its scroll.
    std::vector<std::unique_ptr<TScroll>> scrolls_;
    // The frame's controls, from BindAll on.
    IControlSource* controls_ = nullptr;
};

}  // namespace qv
