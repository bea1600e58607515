// The user subsets: the warning about members without a code, as layouts
// are built, and the caption.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text_source.h"
#include "tests/core/language_test_util.h"
#include "tests/devices/qv6/user_block_rig.h"

namespace qv {
namespace {

using test::UserBlockRig;

struct Step {
    const char* what;
    std::function<void(UserBlockRig&)> run;
    // Warnings shown so far.
    std::size_t warnings;
};

// Writes the code straight into the edited list, then calls Changed(nullptr) so the list is told
// of the edit before the next build or write; user must be a valid index into the users.
void SetCode(UserBlockRig& rig, int user, const std::string& code) {
    rig.Users().EditUsers()[static_cast<std::size_t>(user)].Current.Code = code;
    rig.Users().Changed(nullptr);
}
void Build(UserBlockRig& rig) { rig.Laid(); }
// Calls Write with the last argument true, the pass the steps call measuring; the steps expect it
// neither to warn nor to count as a time when every member had a code.
void MeasureOnly(UserBlockRig& rig) {
    int position = 0;
    rig.image.GetRoot()->Write(rig.image, position, true);
}
// Keeps a TBusy on the settings for the whole write (the last argument false); the steps expect
// this write, like measuring, neither to warn nor to re-arm the warning.
void WriteSuppressed(UserBlockRig& rig) {
    VSettingTop::TBusy busy(&rig.settings);
    int position = 0;
    rig.image.GetRoot()->Write(rig.image, position, false);
}

// One rig runs all steps in order, so state carries from step to step and each expected count is
// the total of warnings so far, not the number from that step.
TEST(UserSubsets, AMemberWithoutACodeWarnsOnceUntilEveryMemberHadOne) {
    // User A has no code and user B has the code 1234, so any subset holding A lacks a code.
    UserBlockRig rig(false);
    rig.layout.AddUser("A", "1", "", "");
    rig.layout.AddUser("B", "2", "", "1234");
    // UsersNotify never warns, whatever the codes.
    rig.layout.SetMembers(rig.layout.notify, {0, 1});
    // Trace: the canConfig subset {1, 0} holds A and warns once (1); rebuilding warns no more (1);
    // giving A a code only for a measure or a suppressed write, then building without it, stays at
    // 1; a real build with every code re-arms without warning (1); clearing B's code then warns
    // again (2); re-armed once more, a missing code seen only by measuring and a suppressed write
    // stays at 2.
    const std::vector<Step> steps = {
        {"an empty subset", Build, 0},
        {"a member without a code", [](UserBlockRig& r) { r.layout.SetMembers(r.layout.canConfig, {1, 0}); Build(r); }, 1},
        {"the next build", Build, 1},
        {"every member with a code, measured only",
         [](UserBlockRig& r) {
             SetCode(r, 0, "9");
             MeasureOnly(r);
             SetCode(r, 0, "");
             Build(r);
         },
         1},
        {"every member with a code, written suppressed",
         [](UserBlockRig& r) {
             SetCode(r, 0, "9");
             WriteSuppressed(r);
             SetCode(r, 0, "");
             Build(r);
         },
         1},
        {"every member with a code, built", [](UserBlockRig& r) { SetCode(r, 0, "9"); Build(r); }, 1},
        {"a code missing again", [](UserBlockRig& r) { SetCode(r, 1, ""); Build(r); }, 2},
        {"measured and written suppressed",
         [](UserBlockRig& r) {
             SetCode(r, 1, "5");
             Build(r);
             SetCode(r, 1, "");
             MeasureOnly(r);
             WriteSuppressed(r);
         },
         2},
    };
    // SCOPED_TRACE puts the step's text into any failure message inside the loop.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run(rig);
        EXPECT_EQ(rig.services.warnings.size(), step.warnings);
    }
    // No language service texts are set on this rig, so the first warning is the built-in Czech
    // text.
    EXPECT_EQ(rig.services.warnings.front(),
              BuiltInText(U"Jeden z uživatelů má prázdné heslo. Nebude moci posílat SMS na zařízení."));
}

// Warning and caption come from two different lookups: the warning from suffixedText, the caption
// from plainText, both in section EEPROM.
TEST(UserSubsets, TheWarningAndTheCaptionComeFromTheLanguage) {
    UserBlockRig rig(false);
    // Gives only the UserNoPwd text and returns the default for every other key.
    rig.services.suffixedText = [](const std::string& section, const std::string& key, const std::string& def) {
        return section == "EEPROM" && key == "UserNoPwd" ? "no code" : def;
    };
    // Gives only the canConfig caption; the notify caption falls back to its default, checked
    // below.
    rig.services.plainText = [](const std::string& section, const std::string& key, const std::string& def) {
        return section == "EEPROM" && key == "HintUsersCanConfigure" ? "may configure" : def;
    };
    // One user with no code, alone in canConfig, so the one build below warns exactly once.
    rig.layout.AddUser("A", "1", "", "");
    rig.layout.SetMembers(rig.layout.canConfig, {0});
    rig.Laid();
    EXPECT_EQ(rig.services.warnings, std::vector<std::string>{"no code"});
    EXPECT_EQ(rig.layout.canConfig->GetCaption(), "may configure");
    EXPECT_EQ(rig.layout.notify->GetCaption(), BuiltInText(U"Zasílat kopie STATUS"));
}

// Each case looks one EEPROM key up in a built-in language and compares bytes in that language's
// code page.
TEST(UserSubsets, TheBuiltInLanguagesHoldTheirTexts) {
    const struct {
        const char* language;
        const char* key;
        const char* text;  // UTF-8
    } cases[] = {
        {"Česky", "HintUsersNotify", "Zasílat kopie STATUS"},
        {"Česky", "HintUsersCanConfigure", "Mohou konfigurovat"},
        {"Česky", "UserNoPwd", "Jeden z uživatelů má prázdné heslo. Nebude moci posílat SMS na zařízení."},
        {"Deutsch", "HintUsersCanConfigure", "Dürfen konfigurieren"},
        {"Deutsch", "UserNoPwd", "Einer der Benutzer hat ein leeres Passwort. Er wird keine SMS an das Gerät senden können."},
        {"English", "HintUsersNotify", "Send copies of STATUS replies"},
        {"English", "UserNoPwd", "One of the users has an empty password. That user will not be able to send SMS to the device."},
    };
    // One loaded language serves every case; each case switches it by name.
    test::LoadedLanguage language;
    for (const auto& c : cases) {
        // The language names are given in UTF-8 here and converted to Cp1250, since "Česky" holds
        // a non-ASCII letter.
        language->SetLanguageByName(test::Utf8ToCp(CodePage::Cp1250, c.language));
        // The language whose id is 0x0405 is compared in Cp1250 and every other in Cp1252, so the
        // UTF-8 text is converted to match what Lookup returns.
        const CodePage cp = language->LanguageId() == 0x0405 ? CodePage::Cp1250 : CodePage::Cp1252;
        // The default "none" would show up in the failure if the key were missing from that
        // language.
        EXPECT_EQ(language->Lookup("EEPROM", c.key, "none", -1), test::Utf8ToCp(cp, c.text)) << c.language << " " << c.key;
    }
}

}  // namespace
}  // namespace qv
