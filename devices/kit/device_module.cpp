/*
 * Builds a device module's configuration from its specification. construct scores an
 * identification and version against the device table. When asked to build at a score of at least
 * kScoreNewer, Build picks the version's specification, then makes the report and frame, empties
 * the "configuration" node, lays out memory and runs the bindings function with a TModuleBuild. It
 * then registers those bindings and binds the frame's controls by name. The TModuleBuild helpers
 * add setting dependants and append XML nodes in the order they are called, so call order fixes
 * element order. Unplug tears this state down, and ConfigName and StationText read the built
 * layout.
 */
#include "devices/kit/device_module.h"

#include "app/device_controller.h"
#include "app/module_table.h"
#include "core/error.h"
#include "core/xml_tree.h"
#include "devices/kit/communicator_report.h"
#include "devices/kit/row_spec.h"
#include "settings/byte_strings.h"
#include "settings/config_image.h"
#include "settings/constraints.h"
#include "settings/validators.h"
#include "settings/values.h"

namespace qv {

// ---------------------------------------------------------------- the build's helpers

VOrvXmlNode& TModuleBuild::List(VOrvXmlNode& parent, const char* name) const {
    // Children are told apart by their "name" attribute, which Rows sets for every row element it
    // adds.
    VOrvXmlNode* list = parent.AddChild(name);
    list->SetKeyAttribute("name");
    return *list;
}

VSettingBit2Check* TModuleBuild::Check(const char* control, VSettingBit* bit, VOrvXmlNode& parent, const char* element,
                                       TNamedBindings::TOptions options) const {
    // The check gets no hint (empty key and default, index -1); its XML node is appended only
    // after binding, so the element lands after any nodes added by earlier calls.
    auto* check = Bindings.Check(control, bit->MakeDependant<VSettingBit2Check>(nullptr, "", "", -1), options);
    check->SetXmlNode(parent.AddChild(element));
    return check;
}

VSVBA2TEdit* TModuleBuild::Edit(const char* control, VSettingVarByteArray* text, VOrvXmlNode& parent,
                                const char* element, int maxLength) const {
    // A positive maxLength picks the limited edit; zero or a negative value gives an unlimited
    // edit.
    VSVBA2TEdit* edit = maxLength > 0 ? Bindings.Text(control, text->MakeDependant<TLimitedEdit>(maxLength))
                                      : Bindings.Text(control, text->MakeDependant<VSVBA2TEdit>(nullptr));
    edit->SetXmlNode(parent.AddChild(element));
    return edit;
}

void TModuleBuild::Event(const char* check, VSettingBit* bit, const char* flagElement, const char* edit,
                         VSettingVarByteArray* text, const char* textElement, VOrvXmlNode& parent) const {
    Check(check, bit, parent, flagElement);
    Edit(edit, text, parent, textElement);
    // The constraint is added to the same text after its edit exists, so the event's text rejects
    // the character 0.
    text->MakeDependant<VSVBA_ConstraintSubChar>('\0');
}

void TModuleBuild::Rows(const TRowSpec& rows, VOrvXmlNode& list) const {
    // Each group column's check is bound to the option byte that holds its field's source.
    for (const TGroupColumn& g : rows.GroupColumns) {
        VSettingByte* byte = Layout.Option(rows.Field(g.Field).Source);
        Bindings.Check(g.Name, byte->MakeDependant<TGroupCheckBinding>(g.Hint));
    }
    // The texts of each field, by channel, for the rules that compare them.
    std::vector<std::vector<VSettingVarByteArray*>> texts(rows.Fields.size());
    // Per channel: a row element named from KeyPattern with c + KeyBase (KeyBase 1 makes channel 0
    // print as 1), then each field's binding below it.
    for (int c = 0; c < rows.Channels; ++c) {
        VOrvXmlNode* row = list.AddChild(rows.Row);
        row->SetAttributeStr("name", RowText(rows.KeyPattern, c + rows.KeyBase));
        for (int f = 0; f < rows.FieldCount(); ++f) {
            const TRowField& field = rows.Field(f);
            const auto fieldAt = static_cast<std::size_t>(f);
            if (field.Value == TRowValue::List) {
                throw EQvError(std::string("rows with list buttons are bound by their records: ") + rows.List);
            }
            if (field.Value == TRowValue::Bit) {
                // Bit fields pack eight channels per byte: channel 10 uses byte Source + 1, bit 2,
                // and hint index 10 + HintBase.
                auto* check = Bindings.RowCheck(rows, f, c,
                                                Layout.Bit(field.Source + c / 8, c % 8)
                                                    ->MakeDependant<VSettingBit2Check>(
                                                        nullptr, field.HintKey ? field.HintKey : "",
                                                        field.HintDefault ? field.HintDefault : "", c + rows.HintBase));
                check->SetXmlNode(row->AddChild(field.Element));
                // A null entry keeps each field's list aligned by channel, so back() on another
                // field finds this channel's text.
                texts[fieldAt].push_back(nullptr);
                if (field.RequiresText >= 0) {
                    // back() yields this channel's text only when field RequiresText comes before
                    // this field; the constraint then ties this channel's bit (mask 1 << (c % 8))
                    // to that number.
                    VSettingVarByteArray* number = texts[static_cast<std::size_t>(field.RequiresText)].back();
                    Layout.Option(field.Source + c / 8)
                        ->MakeDependant<VSB_ConstraintNStr2Bit>(static_cast<std::uint8_t>(1u << (c % 8)),
                                                                std::uint8_t{0},
                                                                std::vector<VSettingVarByteArray*>{number}, false);
                }
                continue;
            }
            // Non-bit fields read text c of the field's source; the phone forms pick their own
            // edit types, other fields use the same length rule as Edit.
            VSettingVarByteArray* text = Layout.Text(field.Source, c);
            VSVBA2TEdit* edit = nullptr;
            switch (field.Value) {
                case TRowValue::PhonePDU:
                    edit = Bindings.RowEdit(rows, f, c, text->MakeDependant<VSVBA_TelNumPDU2TEdit>(nullptr));
                    break;
                case TRowValue::PhoneOpen:
                    edit = Bindings.RowEdit(rows, f, c, text->MakeDependant<VSVBA_TelNumOpen2TEdit>(nullptr));
                    break;
                default:
                    edit = field.MaxLength > 0
                               ? Bindings.RowEdit(rows, f, c, text->MakeDependant<TLimitedEdit>(field.MaxLength))
                               : Bindings.RowEdit(rows, f, c, text->MakeDependant<VSVBA2TEdit>(nullptr));
                    break;
            }
            edit->SetXmlNode(row->AddChild(field.Element));
            if (field.Rules & rrReservedWords) text->MakeDependant<VSVBA_ConstraintSubstrIC>(Keywords);
            if (field.Rules & rrNoNul) text->MakeDependant<VSVBA_ConstraintSubChar>('\0');
            if (field.Rules & rrNoSpaces) text->MakeDependant<VSVBA_ConstraintSubChar>(' ');
            // DiffersFrom is a bit mask over earlier fields only; with DiffersFrom 0b10, field 2
            // gets a constraint against this channel's text of field 1.
            for (int other = 0; other < f; ++other) {
                if (field.DiffersFrom & (1u << other)) {
                    text->MakeDependant<VSVBA_ConstraintDifPref>(texts[static_cast<std::size_t>(other)].back());
                }
            }
            texts[fieldAt].push_back(text);
        }
    }
    // After every channel exists, each text of a field marked rrApartAcross is constrained against
    // the whole list of that field's texts, its own included.
    for (int f = 0; f < rows.FieldCount(); ++f) {
        if (!(rows.Field(f).Rules & rrApartAcross)) continue;
        const std::vector<VSettingVarByteArray*>& all = texts[static_cast<std::size_t>(f)];
        for (VSettingVarByteArray* text : all) text->MakeDependant<VSVBA_ConstraintDifPrefX>(all);
    }
}

VSettingBit* TModuleBuild::InternationalNumbers(VOrvXmlNode& general, const TRowSpec& phones, int numberField,
                                               int minimumDigits) const {
    // The prefix edit is bound but not registered, so it is not added as a setting of the module.
    Bindings.Text("EditInternationalPrefix", Host.IntlPrefixEdit(), {.Registered = false});
    VSettingBit* all = Settings.Make<VSettingBit>();
    // Loaded as 1, so numbers are made international by default.
    all->LoadValue(1);
    Check("CheckAlwaysInterNumber", all, general, "AllPhonesInternational", {.AboveBasic = true});
    const TRowField& field = phones.Field(numberField);
    // The validators get a pointer to the host's prefix, so they see the prefix as it is when they
    // run, not a copy taken now.
    const VSettingVarByteArray* prefix = &Host.IntlPrefix();
    for (int c = 0; c < phones.Channels; ++c) {
        VSettingVarByteArray* number = Layout.Text(field.Source, c);
        // One validator per channel; only the open form takes a minimum digit count.
        if (field.Value == TRowValue::PhonePDU) {
            all->MakeDependant<VValidatorNumToInternumPDU>(number, prefix);
        } else {
            all->MakeDependant<VValidatorNumToInternumOpen>(number, prefix)->SetMinimumDigits(minimumDigits);
        }
    }
    return all;
}

// ---------------------------------------------------------------- the module

std::string StationConfigName(std::string_view stationName) {
    // Every other character is copied in order: "Home.<1>" gives "Home1".
    std::string name;
    for (char c : stationName) {
        if (c != '.' && c != '<' && c != '>' && c != '"' && c != '\'') name += c;
    }
    return name;
}

// spec_ is a reference, so the specification must outlive the module.
VDeviceModule::VDeviceModule(IDeviceController& owner, int edition, const TModuleSpec& spec, TFrameMaker frameMaker)
    : VPluggedMemoryMap(owner, edition), spec_(spec), frameMaker_(std::move(frameMaker)) {}

VDeviceModule::~VDeviceModule() = default;

std::uint32_t VDeviceModule::DeviceId(int i) { return spec_.Table.ListedId(i); }

int VDeviceModule::VersionCode(std::uint32_t id, int i) { return spec_.Table.VersionCode(id, i); }

// An identification with no entry for this edition gives known false and an empty name.
void VDeviceModule::DeviceName(std::uint32_t id, int, bool& known, std::string& name) {
    const TDeviceEntry* d = spec_.Table.Named(id, Edition);
    known = d != nullptr;
    name = d ? d->Name : "";
}

int VDeviceModule::construct(std::uint32_t id, int major, int minor, bool build) {
    const int score = spec_.Table.MatchScore(id, major, minor);
    // Zero means another module's device: the base construct is not called.
    if (score == 0) return 0;
    // The base construct runs for any nonzero score, but the configuration is built only when
    // requested and at a score of at least kScoreNewer.
    if (build && score >= kScoreNewer) Build(id, major, minor);
    VPluggedMemoryMap::construct(id, major, minor, build);
    return score;
}

IModuleHost& VDeviceModule::Host() const { return Owner; }

void VDeviceModule::Build(std::uint32_t id, int major, int minor) {
    // ForVersion may return null, which falls back to the module's own specification.
    const TModuleSpec* chosen = spec_.ForVersion ? spec_.ForVersion(id, major, minor) : nullptr;
    built_ = chosen ? chosen : &spec_;
    const TModuleSpec& spec = *built_;
    IModuleHost& host = Host();
    // Without a language no report is made, and Report keeps its earlier value.
    if (VOrvLanguage* language = host.Language()) Report = MakeReport(*language, spec, id, major, minor);
    if (frameMaker_) frame_ = frameMaker_();
    if (frame_) {
        frame_->OnScroll = [this](const TRowSpec& rows, int position) {
            // Rows moved from the bindings put the bar where they are: no
            // second bind.
            if (!bindings_ || bindings_->Position(rows) != position) ScrollRows(rows, position);
        };
    }

    VOrvXmlNode& configuration = *host.XmlRoot().GetNode("configuration", true);
    // Emptied before the bindings append their nodes, so the file's elements are those of this
    // build.
    configuration.Clear(false);
    // Held by the module because TModuleBuild and the reserved-word constraints refer to this
    // vector.
    Keywords = std::make_unique<std::vector<std::string>>(spec.ReservedWords.begin(), spec.ReservedWords.end());

    VConfigByteArray& image = host.Image();
    VSettingTop& settings = host.SettingsRoot();
    // A module without a pointer table lays its memory out in its bindings
    // function; its pointer layout stays empty.
    static constexpr TPointerTableSpec kOwnLayout{.Device = "", .HeadLength = 0, .ReservedBytes = 0,
                                                  .OptionsLength = 0, .Options = {}, .Groups = {},
                                                  .TableEnd = {0, 0}};
    layout_ = std::make_unique<TPointerTableLayout>(spec.Layout ? *spec.Layout : kOwnLayout);
    // Only a pointer table gets laid out; kOwnLayout leaves the layout empty for modules that lay
    // out memory in their bindings function.
    if (spec.Layout) layout_->Build(settings, host.EepSettings(), image, image.GetMemorySize());

    bindings_ = std::make_unique<TNamedBindings>();
    // The build holds references to the keywords, layout and bindings, which must stay alive while
    // its bindings do.
    const TModuleBuild build{id, major, minor, host, settings, configuration, *Keywords, *layout_, *bindings_};
    MakeBindings(build);
    for (VSetting* binding : bindings_->Registered()) AddSetting(binding);
    // Building comes before BindAll, so a frame can make device-specific controls before they are
    // bound by name.
    if (frame_) {
        frame_->Building(build);
        bindings_->BindAll(*frame_);
    }

    UpdateView();
    settings.RequestCommit();
    settings.BroadcastLanguageChange();
}

std::unique_ptr<ISettingsReport> VDeviceModule::MakeReport(VOrvLanguage& language, const TModuleSpec& built,
                                                           std::uint32_t, int, int) {
    // No report specification means no report; a specification's own MakeReport takes precedence
    // over the communicator report.
    if (!built.Report) return nullptr;
    if (built.MakeReport) return built.MakeReport(language, *built.Report);
    return std::make_unique<TCommunicatorReport>(language, *built.Report);
}

void VDeviceModule::MakeBindings(const TModuleBuild& build) {
    if (built_->Bind) built_->Bind(build);
}

int VDeviceModule::ScrollRows(const TRowSpec& rows, int position) {
    // Without bindings or a frame, no rows are bound and the position is 0.
    if (!bindings_ || !frame_) return 0;
    return bindings_->ScrollRows(rows, position, *frame_);
}

void VDeviceModule::UpdateView() {
    VPluggedMemoryMap::UpdateView();
    // Applied after the base so the user level has the last word on which controls show.
    if (bindings_) bindings_->ApplyUserLevel(Host().UserLevel());
}

void VDeviceModule::AdjustLayout() {
    if (frame_) frame_->AdjustLayout();
}

void VDeviceModule::Unplug() {
    // The row records go with the layout elements: they let go of their rows
    // before anything is unbound.
    if (bindings_) bindings_->ReleaseRows();
    // The report goes before the base unplugs; bindings, layout and frame are released afterwards,
    // and built_ is cleared last so Built() reports none.
    Report.reset();
    VPluggedMemoryMap::Unplug();
    bindings_.reset();
    layout_.reset();
    frame_.reset();
    built_ = nullptr;
}

std::string VDeviceModule::ConfigName() {
    // A module with no station group uses its fixed name even while unplugged; otherwise an
    // unplugged module or one with no station group falls back to the base name.
    if (built_ && built_->StationGroup < 0 && built_->ConfigName) return built_->ConfigName;
    if (!layout_ || !built_ || built_->StationGroup < 0) return VPluggedMemoryMap::ConfigName();
    return StationConfigName(StationText());
}

std::string VDeviceModule::StationText() {
    // Empty while unplugged or with no station group.
    if (!layout_ || !built_ || built_->StationGroup < 0) return {};
    return layout_->Text(built_->StationGroup, built_->StationIndex)->GetBytes();
}

void RegisterDeviceModule(TModuleFactories& factories, const TModuleSpec& spec, VDeviceModule::TFrameMaker frameMaker) {
    // The factory captures spec by reference and frameMaker by copy, so the specification must
    // outlive the factories and each module gets its own frame maker.
    factories.Register(
        spec.Table.ClassName,
        [&spec, frameMaker](IDeviceController& owner, int edition) -> std::unique_ptr<VPluggedMemoryMap> {
            if (spec.MakeModule) return spec.MakeModule(owner, edition, spec, frameMaker);
            return std::make_unique<VDeviceModule>(owner, edition, spec, frameMaker);
        });
}

void RegisterDeviceModule(TModuleFactories& factories, const TModuleSpec& spec, VDeviceModule::TFrameMaker frameMaker,
                          TModuleMaker maker) {
    // An empty maker falls back to the specification's MakeModule or the kit's class.
    if (!maker) {
        RegisterDeviceModule(factories, spec, std::move(frameMaker));
        return;
    }
    factories.Register(spec.Table.ClassName,
                       [&spec, frameMaker, maker](IDeviceController& owner,
                                                  int edition) -> std::unique_ptr<VPluggedMemoryMap> {
                           return maker(owner, edition, spec, frameMaker);
                       });
}

}  // namespace qv
