// What a device module reaches of the program that plugs it, and nothing
// more: the configuration image with its element list, the settings root,
// the configuration's XML tree, the international prefix with the binding a
// frame shows it in, the user level, the language of the reports and the
// list windows the module's settings may open. The controller implements it;
// module tests may fake it.
#pragma once

namespace qv {

class TEepSettingList;
class VConfigByteArray;
class VOrvLanguage;
class VOrvXmlNode;
class VSettingTop;
class VSettingVarByteArray;
class VSVBA2TEdit;
struct TListWindows;

class IModuleHost {
public:
    virtual VConfigByteArray& Image() = 0;
    // The layout elements the plugged module made; freed when it is unplugged.
    virtual TEepSettingList& EepSettings() = 0;
    // The root that owns every setting of the plugged module.
    virtual VSettingTop& SettingsRoot() = 0;
    // "EEPROMmap" with its "information" child; a module hangs its
    // "configuration" subtree below it.
    virtual VOrvXmlNode& XmlRoot() = 0;
    // The international dialling prefix, shared by every module; it outlives
    // the module's settings, so a rule may read it whenever it runs.
    virtual VSettingVarByteArray& IntlPrefix() = 0;
    // The prefix's edit binding, which a module binds to its frame's prefix
    // edit; unplugging detaches it.
    virtual VSVBA2TEdit* IntlPrefixEdit() = 0;
    // 0 basic, 1 advanced, 2 expert.
    virtual int UserLevel() const = 0;
    // The language the module's report is written in.
    virtual VOrvLanguage* Language() const = 0;
    // The list windows the module's settings open; none in a program
    // without them.
    virtual TListWindows* ListWindows() const = 0;

protected:
    ~IModuleHost() = default;
};

}  // namespace qv
