// The base of the device modules built on the kit. A module is its
// specification: the device table, the layout of its configuration memory,
// its bindings (a function that makes them, with their XML nodes and rules,
// mostly from row specifications), its report and its reserved words. The
// base answers the slots every module answers the same way and builds in
// one fixed order:
//
//   report, frame, the "configuration" node (emptied), reserved words,
//   layout, bindings, registration of the bindings, the frame's controls
//   bound by name, UpdateView, commit, language broadcast.
//
// A module reaches the program only through its IModuleHost. Its frame comes
// from the maker the window library registers; without one the module reads,
// writes, saves and reports as well, with no window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/module_host.h"
#include "app/plugged_memory_map.h"
#include "devices/kit/device_table.h"
#include "devices/kit/named_bindings.h"
#include "devices/kit/pointer_layout.h"

namespace qv {

class TModuleFactories;
class VDeviceModule;
class VOrvLanguage;
class VOrvXmlNode;
class VSettingTop;
struct TModuleBuild;
struct TReportSpec;
struct TRowSpec;

// The window half of a module, as the Qt-free module sees it: the controls
// by name, the window the controller places.
class IDeviceFrame : public IControlSource {
public:
    virtual IModuleFrame* Frame() = 0;
    // The module's AdjustLayout.
    virtual void AdjustLayout() {}
    // The module has made its bindings for the device of `build` and binds
    // them next: a frame whose rows or controls differ by device or version
    // makes and shows them now.
    virtual void Building(const TModuleBuild& build) { (void)build; }

    // The texts field `field` of `rows` shows over all their channels, in
    // the language now chosen: where rows scroll, a row shows each in turn,
    // and the frame keeps the room of the widest, so that scrolling moves
    // nothing and cuts nothing.
    virtual void ReserveRowTexts(const TRowSpec& rows, int field, const std::vector<std::string>& texts) {
        (void)rows;
        (void)field;
        (void)texts;
    }

    // The user moved the scroll bar of rows that scroll; the module binds
    // the rows again. Set by the module.
    std::function<void(const TRowSpec& rows, int position)> OnScroll;
};

using TDeviceFrameMaker = std::function<std::unique_ptr<IDeviceFrame>()>;

// What the bindings function of a module works with while it is built, and
// the helpers it makes its bindings with. Every helper names the binding
// after its control and hangs its XML node below the given parent, in the
// order called (the order of the file's elements).
struct TModuleBuild {
    // The device being built for.
    std::uint32_t Id;
    int Major, Minor;
    IModuleHost& Host;
    VSettingTop& Settings;
    VOrvXmlNode& Configuration;
    const std::vector<std::string>& Keywords;
    const TPointerTableLayout& Layout;
    TNamedBindings& Bindings;

    // A keyed list element ("name" tells its children apart).
    VOrvXmlNode& List(VOrvXmlNode& parent, const char* name) const;
    VSettingBit2Check* Check(const char* control, VSettingBit* bit, VOrvXmlNode& parent, const char* element,
                             TNamedBindings::TOptions options = {}) const;
    // A text edit; with `maxLength` the edit takes at most so many characters.
    VSVBA2TEdit* Edit(const char* control, VSettingVarByteArray* text, VOrvXmlNode& parent, const char* element,
                      int maxLength = 0) const;
    // An event's send bit and its text, which loses the character 0.
    void Event(const char* check, VSettingBit* bit, const char* flagElement, const char* edit,
               VSettingVarByteArray* text, const char* textElement, VOrvXmlNode& parent) const;
    // Every channel of a row specification below `list`: the "Vše" boxes,
    // then per channel its element and its fields' bindings with their rules.
    void Rows(const TRowSpec& rows, VOrvXmlNode& list) const;
    // The controller's prefix in "EditInternationalPrefix", the program-side
    // bit "AllPhonesInternational" (default set, its check shown above the
    // basic level) and, while it is set or at the basic level, national
    // numbers of field `numberField` of `phones` made international with
    // the prefix as it is when they are checked; numbers in the digit-text
    // form with fewer than `minimumDigits` digits stay as typed (0: the
    // form's own rule).
    VSettingBit* InternationalNumbers(VOrvXmlNode& general, const TRowSpec& phones, int numberField,
                                      int minimumDigits = 0) const;
};

struct TModuleSpec {
    TDeviceTable Table;
    // None for a module that lays out its memory itself (in its bindings
    // function, with the image's root group); its pointer layout is empty.
    const TPointerTableSpec* Layout;
    // The words input and output names must not contain.
    std::span<const char* const> ReservedWords;
    // Makes the bindings (the bindings specification).
    void (*Bind)(const TModuleBuild& build);
    const TReportSpec* Report;
    // ConfigName: the text `StationIndex` of group `StationGroup` (the
    // station name) without ".", "<", ">", '"' and "'"; else the fixed
    // `ConfigName`; "Unknown" without either.
    int StationGroup = -1;
    int StationIndex = 0;
    // A module whose versions differ in layout, bindings or report: the
    // specification to build a device with (its table is not read).
    const TModuleSpec* (*ForVersion)(std::uint32_t id, int major, int minor) = nullptr;
    // A report of a class of the module's own, made from the report
    // specification (its class name and ranges); none makes a
    // TCommunicatorReport.
    std::unique_ptr<ISettingsReport> (*MakeReport)(VOrvLanguage& language, const TReportSpec& spec) = nullptr;
    const char* ConfigName = nullptr;
    // A module with a class of its own (behaviour the specification cannot
    // say): makes it; the kit's class otherwise.
    std::unique_ptr<VDeviceModule> (*MakeModule)(IDeviceController& owner, int edition, const TModuleSpec& spec,
                                                 TDeviceFrameMaker frameMaker) = nullptr;
};

class VDeviceModule : public VPluggedMemoryMap {
public:
    using TFrameMaker = TDeviceFrameMaker;

    VDeviceModule(IDeviceController& owner, int edition, const TModuleSpec& spec, TFrameMaker frameMaker = {});
    ~VDeviceModule() override;

    std::uint32_t DeviceId(int i) override;
    int VersionCode(std::uint32_t id, int i) override;
    void DeviceName(std::uint32_t id, int versionCode, bool& known, std::string& name) override;
    int construct(std::uint32_t id, int major, int minor, bool build) override;
    void Unplug() override;
    std::string ConfigName() override;
    std::string StationText() override;
    IModuleFrame* GetFrame() override { return frame_ ? frame_->Frame() : nullptr; }
    // The base, then the controls shown above the basic level only.
    void UpdateView() override;
    void AdjustLayout() override;

    const TModuleSpec& Spec() const { return spec_; }
    // The specification the plugged configuration was built from; none while
    // unplugged.
    const TModuleSpec* Built() const { return built_; }
    // The values of the plugged configuration and their bindings; none
    // while unplugged.
    const TPointerTableLayout* Layout() const { return layout_.get(); }
    const TNamedBindings* Bindings() const { return bindings_.get(); }
    IDeviceFrame* Frame() const { return frame_.get(); }

    // Binds the channels of rows that scroll from `position` on to the
    // frame's rows, as moving the frame's scroll bar does; the position
    // used (0 without a frame).
    int ScrollRows(const TRowSpec& rows, int position);

protected:
    IModuleHost& Host() const;
    // The report of the device being built; base: the communicator report
    // of the specification's report, if it has one.
    virtual std::unique_ptr<ISettingsReport> MakeReport(VOrvLanguage& language, const TModuleSpec& built,
                                                        std::uint32_t id, int major, int minor);
    // Makes the bindings; base: the specification's bindings function.
    virtual void MakeBindings(const TModuleBuild& build);

private:
    void Build(std::uint32_t id, int major, int minor);

    const TModuleSpec& spec_;
    // What the plugged configuration was built from.
    const TModuleSpec* built_ = nullptr;
    TFrameMaker frameMaker_;
    std::unique_ptr<IDeviceFrame> frame_;
    std::unique_ptr<TPointerTableLayout> layout_;
    std::unique_ptr<TNamedBindings> bindings_;
};

// The station name with every ".", "<", ">", '"' and "'" removed.
std::string StationConfigName(std::string_view stationName);

// Registers the module under its class name; `frameMaker` (none in a
// program without windows) makes its frame at every build.
void RegisterDeviceModule(TModuleFactories& factories, const TModuleSpec& spec,
                          VDeviceModule::TFrameMaker frameMaker = {});

// Makes a module of a class of its own with what its library was given when
// it registered the module (folders, services of the composition root).
using TModuleMaker = std::function<std::unique_ptr<VDeviceModule>(IDeviceController& owner, int edition,
                                                                  const TModuleSpec& spec,
                                                                  TDeviceFrameMaker frameMaker)>;
// Registers the module made by `maker` in place of the specification's
// MakeModule.
void RegisterDeviceModule(TModuleFactories& factories, const TModuleSpec& spec, VDeviceModule::TFrameMaker frameMaker,
                          TModuleMaker maker);

}  // namespace qv
