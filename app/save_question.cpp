#include "app/save_question.h"

#include <string_view>

#include "core/format.h"

namespace qv {

namespace {

// "CfgChanged" is the sentence without the file ("... do souboru"); the
// file's sentence is a template of its own, since a language may put the
// path inside the sentence (German puts the verb last).
std::string ChangedText(const ITextSource& texts) {
    return texts.Text("Texts", "CfgChanged",
                      BuiltInText(U"Konfigurace zařízení byla změněna. Chcete ji uložit do souboru"));
}

std::string ChangedFileTemplate(const ITextSource& texts) {
    return texts.Text("Texts", "CfgChangedFile",
                      BuiltInText(U"Konfigurace zařízení byla změněna. Chcete ji uložit do souboru %1?"));
}

}  // namespace

std::string SaveQuestionText(const ITextSource& texts, const std::string& file) {
    if (file.empty()) return ChangedText(texts) + "?";
    return FormatMsg(ChangedFileTemplate(texts), {file});
}

bool IsSaveQuestion(const std::string& text, const ITextSource& texts) {
    const std::string changed = ChangedText(texts);
    if (!changed.empty() && text.starts_with(changed)) return true;
    // The file's sentence: what stands before and after the path.
    const std::string templ = ChangedFileTemplate(texts);
    const std::size_t at = templ.find("%1");
    if (at == std::string::npos) return text == templ;
    const std::string_view before = std::string_view(templ).substr(0, at);
    const std::string_view after = std::string_view(templ).substr(at + 2);
    return text.size() > before.size() + after.size() && text.starts_with(before) && text.ends_with(after);
}

}  // namespace qv
