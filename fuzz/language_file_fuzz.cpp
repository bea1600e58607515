// Language files (*.lng) as the language component finds them at start-up:
// merged into a built-in language or a shared record, or added as a language
// of their own; then every language is chosen and texts are looked up, the
// keys of the file among them, and used as message templates.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/language.h"
#include "core/language_data.h"
#include "fuzz/fuzz_util.h"

namespace {

// The keys the file names, as "section" and "key" pairs; at most a few.
void LookUpKeysOfTheFile(const qv::VOrvLanguage& language, std::string_view text) {
    std::string section = "Texts";
    int looked = 0;
    for (std::size_t start = 0; start < text.size() && looked < 16;) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) continue;
        const std::string key(line.substr(0, eq));
        const std::string templ = language.Lookup(section, key, "default", -1);
        (void)language.Lookup(section, key, "default", 2);
        const std::string shown = qv::FormatMsg(templ, {1, "COM4", 2.5});
        QV_FUZZ_CHECK(shown.size() <= templ.size() * (qv::kMaxMsgWidth + 8) + 8);
        ++looked;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = qv::fuzz::ScratchFolder() / "lng";
        std::filesystem::create_directories(f);
        ::setenv("LC_ALL", "cs_CZ.UTF-8", 1);
        return f;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(folder / "fuzz.lng", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    // The main window's set-up, its built-in texts converted once (the
    // component that gives them is gone before the first one of an input is
    // made, which is thus the process's language).
    struct TSetUp {
        std::string version;
        std::vector<std::string> exceptions, languages, anyLanguages;
        std::string suffix;
    };
    static const TSetUp setUp = [] {
        qv::VOrvLanguage main;
        qv::SetUpMainLanguage(main);
        return TSetUp{main.Version, main.ExceptionList, main.StartupLanguages, main.StartupAnyLanguages,
                      main.GetAllFormsSuffix()};
    }();
    auto language = std::make_unique<qv::VOrvLanguage>();
    language->Version = setUp.version;
    language->ExceptionList = setUp.exceptions;
    language->StartupLanguages = setUp.languages;
    language->StartupAnyLanguages = setUp.anyLanguages;
    language->SetAllFormsSuffix(setUp.suffix);
    language->SetCfgDirectory(folder.string());
    language->SetOverrideStore(nullptr);
    language->Loaded();
    for (std::size_t i = 0; i < language->Languages().size(); ++i) {
        language->SetLanguageByName(language->Languages()[i]->Name);
        (void)language->Text("ConfigLong");
        (void)language->GetIndexedText("Texts", "ReallyDeleteUsers", "", 3);
        (void)language->GetTextSuffixed("FormMain", "Caption", "QV Init");
        (void)language->GetWideText("Texts", "ErrorReadingEep", u"");
        (void)language->LookupConverted("General", "TimeUnitNames", "tRMDhms");
        (void)qv::GetLocaleText(language->LanguageId(), 0x0E /* decimal separator */, ".");
        LookUpKeysOfTheFile(*language, text);
    }
    return 0;
}
