// The configuration files: the XML file with its information block, and the
// memory dump.
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/config_file_format.h"
#include "app/device_controller.h"
#include "core/error.h"
#include "core/xml_tree.h"
#include "platform/atomic_file.h"
#include "settings/setting.h"

namespace qv {
namespace {

// Configuration files hold PINs and access codes: only their owner reads them.
constexpr mode_t kConfigFileMode = 0600;

std::string ChildText(VOrvXmlNode* parent, std::string_view name) {
    VOrvXmlNode* child = parent ? parent->FindChild(name) : nullptr;
    return child ? child->GetText() : std::string();
}

// Reads the header out of the information block; false when the device or
// the version is missing or unreadable.
bool ReadHeader(std::istream& stream, VConfigByteArray_EEPROMid& header, std::uint8_t& variant,
                IMessageSink& messages, XmlLoadPlace& fault) {
    std::unique_ptr<VOrvXmlNode> root = CreateXmlNode("EEPROMmap");
    VOrvXmlNode* info = root->AddChild("information");
    info->AddChild("eepromsize");
    info->AddChild("device");
    info->AddChild("version");
    stream.clear();
    stream.seekg(0);
    if (!root->LoadFromStreamEx(stream, XmlLoadMode::Merge, nullptr, &fault)) return false;

    std::uint32_t id = 0;
    int major = 0;
    int minor = 0;
    if (!ParseDeviceText(ChildText(info, "device"), id, variant)) return false;
    if (!ParseVersionText(ChildText(info, "version"), major, minor)) return false;
    int memorySize = 0;
    const std::string size = ChildText(info, "eepromsize");
    if (!size.empty()) {
        try {
            memorySize = std::stoi(size);
        } catch (const std::exception&) {
            memorySize = -1;  // no size has such a code: reported as a bad size
        }
    }
    header.SizeCode = VConfigByteArray_EEPROMid::setSize(memorySize, messages);
    header.IdHigh = static_cast<std::uint8_t>(id >> 16);
    header.IdMiddle = static_cast<std::uint8_t>(id >> 8);
    header.IdLow = static_cast<std::uint8_t>(id);
    header.VersionMajor = static_cast<std::uint8_t>(major);
    header.VersionMinor = static_cast<std::uint8_t>(minor);
    header.Reserved = {0, 0};
    return true;
}

constexpr std::u32string_view kValuesNotLoaded =
    U"Tyto hodnoty souboru nelze přečíst, jejich nastavení zůstávají beze změny:";

// Every setting loads its value from the tree. A value of the file that its
// setting could not read keeps what the setting had; the user is told which,
// or he would take the file for loaded as it stands (a screenful at most).
void LoadSettingsFromTree(VSettingTop& settings, IMessageSink& messages, const std::string& intro) {
    constexpr std::size_t kListed = 10;
    settings.TakeRefusedValues();
    settings.DoOperation(OpLoadFromXml);
    const std::vector<VSettingTop::TRefusedValue> refused = settings.TakeRefusedValues();
    if (refused.empty()) return;
    std::string text = intro;
    for (std::size_t i = 0; i < refused.size() && i < kListed; ++i) {
        text += "\n" + refused[i].Where + ": \"" + refused[i].Text + "\"";
    }
    if (refused.size() > kListed) text += "\n... (+" + std::to_string(refused.size() - kListed) + ")";
    messages.ShowWarning(text);
}

}  // namespace

bool VUniModule::LoadXml(std::istream& stream) {
    VConfigByteArray_EEPROMid header;
    std::uint8_t variant = 0;
    xmlFault_ = {};
    loadDeclined_ = false;
    loadImported_ = false;
    loadRefusal_.clear();
    // Why the file is refused is told once, with the file.
    THeldErrors::TScope hold(heldErrors_);
    const auto refuse = [this] {
        loadRefusal_ = JoinHeldTexts(heldErrors_.Take());
        return false;
    };
    if (!ReadHeader(stream, header, variant, ctx_.Messages, xmlFault_)) return refuse();
    AdjustEEPROMid(header);
    const std::uint32_t id = static_cast<std::uint32_t>(variant) << 24 | header.GetId();
    const TPlugResult plugged = Plug(id, header.VersionMajor, header.VersionMinor, false);
    // Kept at the save question: the load stops, nothing imported either.
    if (plugged == TPlugResult::Cancelled) {
        loadDeclined_ = true;
        return false;
    }
    const bool refused = plugged == TPlugResult::Refused || plugged == TPlugResult::Declined;

    if (!refused) {
        stream.clear();
        stream.seekg(0);
        if (!xmlRoot_->LoadFromStreamEx(stream, XmlLoadMode::Merge, nullptr, &xmlFault_)) return refuse();
        // What the file holds is no edit of the user's: no rule warns of it.
        VSettingTop::TQuiet quiet(settings_.get());
        LoadSettingsFromTree(*settings_, ctx_.Messages, Text("ValuesNotLoaded", kValuesNotLoaded));
        settings_->RequestCommit();
        settings_->RequestCommit();
        // Measured, so that the used length and the pointers are known and
        // the memory labels show the file's figures.
        ShowMemoryFigures();
        ctx_.MainWindow.SetConfigSaved(true);
        return true;
    }
    VPluggedMemoryMap* module = ActiveModule();
    if (!module) {
        loadDeclined_ = plugged == TPlugResult::Declined;
        return refuse();
    }
    // Why the file cannot be loaded comes before the question what to do
    // instead.
    for (const std::string& why : heldErrors_.Take()) ctx_.Messages.ShowError(why);
    const std::string question = Text(
        "WantImportOnly", U"Přejete si místo nahrání pouze importovat kompatibilní hodnoty?");
    if (ctx_.Boxes.MessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        loadDeclined_ = true;
        return false;
    }
    // Every setting loads from the tree afterwards: what the file does not
    // give must load back as it stands now, not as the tree last held it.
    settings_->DoOperation(OpSaveToXml);
    stream.clear();
    stream.seekg(0);
    module->ImportXml(*xmlRoot_, stream, header);
    VSettingTop::TQuiet quiet(settings_.get());
    LoadSettingsFromTree(*settings_, ctx_.Messages, Text("ValuesNotLoaded", kValuesNotLoaded));
    settings_->RequestCommit();
    ShowMemoryFigures();
    // The values came quietly and are in no file of this configuration:
    // the close must still ask to save them.
    ctx_.MainWindow.SetConfigSaved(false);
    loadImported_ = true;
    return true;
}

std::string VUniModule::CurrentDeviceName() {
    const VConfigByteArray_EEPROMid& header = image_->EEPROMid;
    return GetDeviceName(CurrentId(), header.VersionMajor * 256 + header.VersionMinor);
}

void VUniModule::FillInformation() {
    settings_->DoOperation(OpSaveToXml);
    VOrvXmlNode* info = xmlRoot_->FindChild("information");
    if (!info) info = xmlRoot_->AddChild("information");
    info->Clear(false);
    info->AddChild("WrittenOn")->SetText(DateTimeText(DateTimeToCalendar(LocalNow())));
    {
        // Only the size is wanted here: what a write would refuse is told
        // by the write.
        THeldErrors::TScope hold(heldErrors_);
        image_->BuildLayout(true, false);
        heldErrors_.Take();
    }
    info->AddChild("SettingsSize")->SetText(std::to_string(image_->GetConfigLength()));
    info->AddChild("EepromSize")->SetText(std::to_string(image_->GetMemorySize()));
    const VConfigByteArray_EEPROMid& header = image_->EEPROMid;
    info->AddChild("Device")->SetText(DeviceText(header.GetId(), image_->DeviceVariant));
    info->AddChild("DeviceName")->SetText(CurrentDeviceName());
    info->AddChild("Version")->SetText(std::to_string(header.VersionMajor) + "." +
                                       std::to_string(header.VersionMinor));
}

bool VUniModule::SaveXml(const std::filesystem::path& file) {
    FillInformation();
    std::ostringstream out;
    try {
        xmlRoot_->SaveToStream(out);
    } catch (const EQvError&) {
        return false;
    }
    AtomicFileWriter writer(file);
    writer.SetNewFileMode(kConfigFileMode);
    return writer.Open() && writer.Write(out.str()) && writer.Commit();
}

bool VUniModule::LoadEepFile(const std::filesystem::path& file) {
    // Set again by the plugging when the user declines the dump's device.
    loadDeclined_ = false;
    loadImported_ = false;
    loadRefusal_.clear();
    THeldErrors::TScope hold(heldErrors_);
    // A dump's bytes are parsed only once its device is plugged: what the
    // plugging replaced for a dump that then does not load is put back.
    shownBefore_.reset();
    keepShown_ = true;
    const bool loaded = image_->LoadFromEepFile(file);
    keepShown_ = false;
    const std::optional<TShownConfiguration> shown = std::move(shownBefore_);
    shownBefore_.reset();
    if (!loaded) {
        if (shown) PutBack(*shown);
        loadRefusal_ = JoinHeldTexts(heldErrors_.Take());
        return false;
    }
    ShowMemoryFigures();
    return true;
}

VUniModule::TShownConfiguration VUniModule::ShownConfiguration() {
    TShownConfiguration shown;
    shown.Module = activeMap_;
    shown.Header = image_->EEPROMid;
    shown.Variant = image_->DeviceVariant;
    shown.Saved = ctx_.MainWindow.ConfigSaved();
    if (!ActiveModule()) return shown;
    if (image_->BuildLayout(true, false)) {
        for (int pos = 0; pos < image_->GetConfigLength(); ++pos)
            shown.Bytes.push_back(static_cast<char>(image_->GetShowingByte(pos)));
    }
    try {
        settings_->DoOperation(OpSaveToXml);
        std::ostringstream out;
        xmlRoot_->SaveToStream(out);
        shown.Xml = out.str();
    } catch (const EQvError&) {
        // A value its element cannot take: the bytes keep what they can.
    }
    return shown;
}

void VUniModule::PutBack(const TShownConfiguration& shown) {
    const VConfigByteArray_EEPROMid& header = shown.Header;
    const std::uint32_t id = header.GetId() | static_cast<std::uint32_t>(shown.Variant) << 24;
    // Only the version changed: the module and its values are still there.
    if (activeMap_ == shown.Module && image_->EEPROMid.GetId() == header.GetId() &&
        image_->DeviceVariant == shown.Variant && image_->EEPROMid.VersionMajor == header.VersionMajor) {
        image_->SetDeviceId(id, header.VersionMajor, header.VersionMinor);
        return;
    }
    ReplaceModule(shown.Module, kScoreSupported, id, header.VersionMajor, header.VersionMinor);
    if (shown.Module >= 0) {
        // What the file says no element of, then what no byte says.
        if (!shown.Bytes.empty()) image_->LoadShowingBytes(shown.Bytes);
        std::istringstream in(shown.Xml);
        if (!shown.Xml.empty() && xmlRoot_->LoadFromStreamEx(in, XmlLoadMode::Merge, nullptr, nullptr)) {
            VSettingTop::TQuiet quiet(settings_.get());
            LoadSettingsFromTree(*settings_, ctx_.Messages, Text("ValuesNotLoaded", kValuesNotLoaded));
        }
        settings_->RequestCommit();
        settings_->RequestCommit();
        ShowMemoryFigures();
    }
    ctx_.MainWindow.SetConfigSaved(shown.Saved);
}

bool VUniModule::SaveEepFile(const std::filesystem::path& file) {
    // Why the layout refuses is told once, with the file.
    THeldErrors::TScope hold(heldErrors_);
    const bool saved = image_->SaveToEepFile(file);
    saveRefusal_ = JoinHeldTexts(heldErrors_.Take());
    return saved;
}

}  // namespace qv
