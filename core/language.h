// The translation component: every text the program shows is looked up here
// by section and key, with the built-in Czech wording as the default. It keeps
// one record per language (the three built-in languages and those added by
// language files) and shared records that hold texts common to all variants
// of a language or to all languages; language files (*.lng) found at start-up
// complete or override the built-in texts.
//
// This is the half without windows: the translation of forms and the language
// chooser controls live with the windows, which override TranslateForms and
// ChoosersChanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/language_file.h"
#include "platform/settings_store.h"

namespace qv {

class VOrvLanguage;

inline int32_t PrimaryLangId(int32_t id) { return id & 0x3FF; }
inline int32_t SubLangId(int32_t id) { return (id >> 10) & 0x3F; }

// One language, or one shared record of texts common to a primary language
// (identifier without sublanguage) or to all languages (identifier 0).
struct LanguageRecord {
    VOrvLanguage* Owner = nullptr;
    std::string Name;
    uint8_t Charset = 1;      // font charset; 1 (default charset) until computed
    int32_t LanguageId = -1;  // -1: none
    int32_t ImageIndex = -1;  // the flag in the owner's image list; -1: none
    std::string FilePath;     // the configuration-folder file merged into or loaded as this record
    std::string FileName;
    bool IsUserDefault = false;
    bool FromFile = false;
    bool Utf8 = false;  // the text began with the UTF-8 byte-order mark
    TLanguageLines Lines;
    TPreparedLines Prepared;

    // Also sets IsUserDefault and forgets the flag.
    void SetLanguageId(int32_t id);
};

// Where the per-user text overrides live: one key per language identifier
// ("0405", "0005", "0000") below the component's RegistryPath, a subkey per
// section and a text value per key.
class TTextOverrideStore {
public:
    virtual ~TTextOverrideStore() = default;
    // The text value `name` of key `path`, as stored (UTF-8); false when the
    // key or the value is absent.
    virtual bool ReadText(const std::string& path, const std::string& name, std::string& value) const = 0;
};

// The overrides in the user's layer of the settings store.
class TSettingsStoreOverrides : public TTextOverrideStore {
public:
    explicit TSettingsStoreOverrides(SettingsStore& store) : store_(store) {}
    bool ReadText(const std::string& path, const std::string& name, std::string& value) const override;

private:
    SettingsStore& store_;
};

// Kinds of components whose lists the form translation translates.
enum VOrvLanguage_TranslateX : unsigned {
    vol_tComboBox,
    vol_tMemo,
    vol_tRichEdit,
    vol_tEdit,
    vol_tListBox,
    vol_t_Charset,
    vol_t_FixMenus,
    vol_t_RichHTML,
};
enum VOrvLanguage_PadX : unsigned { vol_pGroupBox, vol_pRadioGroup };
constexpr unsigned Bit(unsigned flag) { return 1u << flag; }

class VOrvLanguage {
public:
    using RecordList = std::vector<std::unique_ptr<LanguageRecord>>;

    VOrvLanguage();
    virtual ~VOrvLanguage();
    VOrvLanguage(const VOrvLanguage&) = delete;
    VOrvLanguage& operator=(const VOrvLanguage&) = delete;

    // ---- Stored properties (set before Loaded) ----
    std::string Version = "1.09";
    std::string DefaultSection = "Texts";
    std::string RegistryPath;
    std::vector<std::string> ExceptionList;  // components the form translation leaves out
    unsigned Translate = Bit(vol_t_Charset);
    unsigned Pad = Bit(vol_pGroupBox) | Bit(vol_pRadioGroup);
    // Built-in texts, one complete language text per item; emptied when the
    // records are built.
    std::vector<std::string> StartupLanguages;
    std::vector<std::string> StartupAnyLanguages;

    // Folder (or ";"-separated folders) scanned first for language files.
    const std::string& CfgDirectory() const { return cfgDirectory_; }
    void SetCfgDirectory(const std::string& folders);
    // Further folders, scanned after the configuration folder: they only add
    // keys that are missing.
    const std::vector<std::string>& RuntimeDirs() const { return runtimeDirs_; }
    void SetRuntimeDirs(const std::vector<std::string>& folders);
    // The program's data folder, scanned like the configuration folder and
    // before it, so that files in the configuration folder win.
    const std::string& DataDirectory() const { return dataDirectory_; }
    void SetDataDirectory(const std::string& folder);

    std::string GetAllFormsSuffix() const { return allFormsSuffix_; }
    void SetAllFormsSuffix(std::string suffix);  // one leading "." is dropped
    // "." and AllFormsSuffix, or empty.
    std::string FormsSuffix() const { return allFormsSuffix_.empty() ? std::string() : "." + allFormsSuffix_; }

    // Where the text overrides are read (by default the program's settings
    // store); null reads none. Takes effect at the next language switch.
    void SetOverrideStore(std::shared_ptr<const TTextOverrideStore> store) {
        overrideStore_ = std::move(store);
        storeChosen_ = true;
    }

    // ---- Events ----
    std::function<void(VOrvLanguage*)> OnChangingLanguage;
    std::function<void(VOrvLanguage*)> OnChangeLanguage;
    // A lookup that found its key in no record of the language's chain and
    // answers with its default (section, key with its index, default): how
    // a check finds the texts a language lacks.
    std::function<void(std::string_view, std::string_view, std::string_view)> OnTextMissing;

    // ---- Building ----
    // The end of loading the stored properties: upgrades the stored version,
    // builds the records, scans the language files and applies the language.
    void Loaded();
    void UpgradeStoredVersion();
    void LoadBuiltInLanguages();
    void ScanLanguageFiles(bool rebuildChoosers);
    // Rescans when the effective configuration folder changed; true when it did.
    bool UpdateConfigDirectory();

    const RecordList& Languages() const { return languages_; }
    const RecordList& AnyRecords() const { return anyRecords_; }
    int CurrentIndex() const { return currentIndex_; }

    // Flags of the languages (icon file bytes), keyed by identifier ("0405").
    struct TImage {
        std::string Key;
        std::string Icon;
    };
    const std::vector<TImage>& Images() const { return images_; }

    // ---- Texts ----
    // The text of Key in DefaultSection, the key itself as the default.
    std::string Text(std::string_view key) const;
    std::string GetText(std::string_view section, std::string_view key, std::string_view def) const;
    std::string GetIndexedText(std::string_view section, std::string_view key, std::string_view def,
                               int index) const;
    std::string GetTextSuffixed(std::string_view section, std::string_view key, std::string_view def) const;
    std::string GetIndexedTextSuffixed(std::string_view section, std::string_view key, std::string_view def,
                                       int index, int32_t languageId = -1) const;
    // The core lookup; index -1 asks for Key itself, else for Key_index;
    // languageId -1 is the current language.
    std::string Lookup(std::string_view section, std::string_view key, std::string_view def, int index = -1,
                       int32_t languageId = -1) const;
    // Lookup for texts of windows: with a UTF-8 language the default and the
    // result pass through the language's code page.
    std::string LookupConverted(std::string_view section, std::string_view key, std::string_view def,
                                int index = -1, int32_t languageId = -1) const;
    // Wide texts are UTF-16.
    std::u16string GetWideText(std::string_view section, std::string_view key, std::u16string_view def) const;

    // ---- Languages ----
    std::string LanguageName() const;
    void SetLanguageByName(std::string_view name);
    int32_t LanguageId() const;  // 0 when none
    bool IsUtf8() const;
    const LanguageRecord* CurrentRecord() const;
    // -1 is the current language; an identifier with a sublanguage names a
    // language, any other a shared record.
    const LanguageRecord* FindRecord(int32_t languageId) const;
    void ApplyLanguage();
    // Translates every form; the windows' half does it.
    virtual void TranslateForms() {}

    uint8_t LanguageCharset(int32_t languageId, uint8_t def, const LanguageRecord& record) const;
    std::string NativeLanguageName(const LanguageRecord& record) const;

    // ---- Code pages ----
    std::u16string AnsiToWide(std::string_view text) const;
    std::string WideToAnsi(std::u16string_view text) const;
    // In the code page of a language; -1 is the current language of the
    // process-wide component.
    static std::u16string AnsiToWideForLanguage(std::string_view text, int32_t languageId);
    static std::string WideToAnsiForLanguage(std::u16string_view text, int32_t languageId);

    // The first component created, while it lives: the language of the
    // process, which one program has once. It stays a process-wide injection
    // point because its users hold no component: the locale texts
    // (GetLocaleText), the code-page conversions with -1 (the XML tree's
    // texts) and the format settings it fills (core/format_settings.h). A
    // test that makes a component first makes it the process's language.
    static VOrvLanguage* ProcessInstance();

protected:
    // The chooser controls (windows' half) are refilled or only re-marked.
    virtual void ChoosersChanged(bool /*rebuild*/) {}
    // The language switch has set the format settings for the language
    // identifier (0 when negative); the windows' half follows with its own
    // locale and the toolkit's translations.
    virtual void LocaleChanged(int32_t /*languageId*/) {}

private:
    friend struct LanguageRecord;

    std::unique_ptr<LanguageRecord> NewRecord();
    void BuildRecord(LanguageRecord& record, const std::string& text);
    void LoadFlag(LanguageRecord& record);
    void ClampCurrentIndex();
    void OrderLanguages();
    void ScanFolders(const std::string& folders, char pass);
    void ScanFile(const std::string& path, const std::string& name, char pass);
    bool MergeFile(LanguageRecord& record, const std::string& path, bool overwrite);
    std::string EffectiveConfigFolders() const;
    const LanguageRecord* FindAny(int32_t languageId) const;
    std::string LookupAt(std::string_view section, std::string_view key, std::string_view def, int index,
                         int32_t languageId, int depth) const;
    std::string LookupInRecord(const LanguageRecord& record, std::string_view section, std::string_view key,
                               int index, std::string_view def, int depth) const;
    // A [General] value of the record, with the fallback to shared records.
    std::string GeneralText(const LanguageRecord& record, std::string_view key, std::string_view def) const {
        return LookupInRecord(record, "General", key, -1, def, 0);
    }
    bool ReadOverride(std::string_view section, const std::string& name, std::string& value) const;
    void FillFormatSettings(int32_t lcid) const;

    std::string cfgDirectory_ = ".";
    std::vector<std::string> runtimeDirs_;
    std::string dataDirectory_;
    std::string allFormsSuffix_;
    std::string scannedFolders_;
    bool loaded_ = false;
    int32_t userDefaultId_ = -1;
    RecordList languages_;
    RecordList anyRecords_;
    int currentIndex_ = -1;
    std::vector<TImage> images_;
    std::shared_ptr<const TTextOverrideStore> overrideStore_;
    bool storeChosen_ = false;
    std::vector<std::string> overrideSources_;  // keys of the current language's overrides
    // Overrides read since the last switch, by section and value name: the
    // store is asked once per text, not at every lookup.
    mutable std::unordered_map<std::string, std::optional<std::string>> overrideCache_;
};

// The text of a locale item for a language identifier: the system's data,
// else the [General] key LOCALE_... of that language, else def.
std::string GetLocaleText(int32_t languageId, int item, std::string_view def);

// The symbolic name of a locale item code ("LOCALE_SDAYNAME1"); empty for
// an unknown code.
std::string LocaleTypeName(int item);

}  // namespace qv
