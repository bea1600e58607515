// The about box, offscreen: its version line follows the language.
#include <QApplication>

#include "app/gui/about_window.h"
#include "core/gui/qt_text.h"
#include "core/message_sink.h"
#include "platform/url_opener.h"
#include "tests/core/gui/qt_app.h"
#include "tests/test_util.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// Records each target it is asked to open and always reports success; every scheme counts as
// available, so no link is refused.
class NoOpener : public IUrlOpener {
public:
    bool SchemeAvailable(const std::string&) override { return true; }
    bool Open(const std::string& target, std::string&) override {
        opened.push_back(target);
        return true;
    }
    std::vector<std::string> opened;
};

// Drops every error and warning, so the form needs no message window.
class NoMessages : public IMessageSink {
public:
    void ShowError(const std::string&) override {}
    void ShowWarning(const std::string&) override {}
    void ShowDeveloperError(const std::string&) override {}
};

// Builds the text of a language file: a [General] section naming it and a [FormAbout] section
// whose Version key holds the word the version line uses. For example ("English", "0x0809",
// "Version") gives FileName="English.lng" and Version="Version".
std::string LanguageText(const char* name, const char* id, const char* version) {
    return std::string("[General]\nFileName=\"") + name + ".lng\"\nLanguageName=\"" + name + "\"\nLanguageId=" + id +
           "\n[FormAbout]\nVersion=\"" + version + "\"\n";
}

struct Rig {
    test::TempDir dir;
    // Members are built in declaration order, so dir exists before the store that writes user.ini
    // into it, and the store exists before appInfo takes its address.
    SettingsStore store{SettingsLocation{dir / "user.ini", {}}};
    VOrvAppInfoGui appInfo{nullptr, &store};
    VOrvLanguage language;
    NoOpener opener;
    NoMessages messages;
    std::unique_ptr<TFormAbout> about;
    Rig() {
        language.StartupLanguages = {LanguageText("Cesky", "0x0405", "Verze"),
                                     LanguageText("English", "0x0809", "Version")};
        language.SetCfgDirectory(dir.path().string());
        language.SetOverrideStore(nullptr);
        language.Loaded();
        // The language is chosen before the form is built, so the form opens with that language's
        // texts.
        language.SetLanguageByName("Cesky");
        about = std::make_unique<TFormAbout>(appInfo, language, opener, messages);
        // Set only once about exists, since the handler uses it; each language change then
        // refreshes the form's texts.
        language.OnChangeLanguage = [this](VOrvLanguage*) { about->RefreshTexts(); };
    }
};

TEST(FormAbout, VersionLineFollowsTheLanguage) {
    Rig rig;
    rig.about->show();
    const std::string product = rig.appInfo.ProductName();
    const std::string version = rig.appInfo.ProductVersion();
    EXPECT_EQ(FromQString(rig.about->LabelVersion->text()), product + " Verze " + version);
    // No new show is needed: the change goes through OnChangeLanguage to RefreshTexts.
    rig.language.SetLanguageByName("English");
    EXPECT_EQ(FromQString(rig.about->LabelVersion->text()), product + " Version " + version);
    EXPECT_FALSE(rig.about->LabelDate->text().isEmpty());
    EXPECT_TRUE(rig.about->BuildDateValue().isValid());
    EXPECT_GE(rig.about->BuildDateValue().year(), 1970);
    rig.about->hide();
}

TEST(FormAbout, ContactTextsThatAreNotGivenStayHiddenAndLinksOpenWhatTheyShow) {
    Rig rig;
    rig.about->show();
    EXPECT_FALSE(rig.about->UrlLabel1->isVisible());
    EXPECT_FALSE(rig.about->UrlLabel2->isVisible());
    EXPECT_FALSE(rig.about->MemoAddress->isVisible());
    EXPECT_FALSE(rig.about->LabelNotice->isVisible());
    rig.about->hide();

    // A translation that gives an address shows it, and the link opens it.
    rig.about->UrlLabel2->setProperty("text", QString("www.example.org"));
    rig.about->show();
    EXPECT_TRUE(rig.about->UrlLabel2->isVisible());
    EXPECT_TRUE(rig.about->GroupContact->isVisible());
    EXPECT_EQ(rig.about->UrlLabel2->URL(), "www.example.org");
    rig.about->hide();
}

}  // namespace
}  // namespace qv
