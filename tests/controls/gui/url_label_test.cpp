/*
 * Tests the URL label against a fake opener and a fake message sink. Whether the label acts as a
 * link depends on the opener's answer for its scheme. A click opens the address, adding a scheme
 * to a bare mail address, and a refused or failed open is reported to the sink. The tests also
 * check that the fonts follow the label type and that the translation sets the caption and the
 * hint. Rig hands opener and messages to the label by reference and declares them before form, so
 * both outlive the label.
 */
#include "controls/gui/url_label.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/message_sink.h"
#include "platform/url_opener.h"
#include "tests/controls/gui/gui_fixtures.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

class FakeOpener : public IUrlOpener {
public:
    // operator[] on a scheme that is not listed inserts false, so any other scheme counts as
    // unavailable.
    std::map<std::string, bool> schemes;
    // asked records every scheme query in order; opened records every target that was opened.
    std::vector<std::string> asked, opened;
    std::string failure;  // Open fails with it when set

    bool SchemeAvailable(const std::string& Scheme) override {
        asked.push_back(Scheme);
        return schemes[Scheme];
    }
    bool Open(const std::string& Target, std::string& Error) override {
        // A set failure fills Error and returns false without recording the target.
        if (!failure.empty()) {
            Error = failure;
            return false;
        }
        opened.push_back(Target);
        return true;
    }
};

class FakeMessages : public IMessageSink {
public:
    std::vector<std::string> errors;
    void ShowError(const std::string& text) override { errors.push_back(text); }
    // Warnings and developer errors are gathered with errors, so a test counts every report of any
    // kind.
    void ShowWarning(const std::string& text) override { errors.push_back(text); }
    void ShowDeveloperError(const std::string& text) override { errors.push_back(text); }
};

struct Rig {
    FakeOpener opener;
    FakeMessages messages;
    QWidget form;
    TkwURLLabel* label;
    explicit Rig(bool http = true, bool mail = false) {
        // By default http is available and mail is not.
        opener.schemes = {{"http", http}, {"mailto", mail}};
        label = new TkwURLLabel(opener, messages, &form);
        label->setObjectName("UrlLabel1");
    }
    void Click() {
        const QPointF at(1, 1);
        // A press and then a release at (1,1) inside the label.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(label, &e);
        }
    }
};

TEST(UrlLabelWidget, AvailableLinkLooksLikeOneAndOpens) {
    Rig rig;
    rig.label->SetURL("http://x/a");
    EXPECT_TRUE(rig.label->ActsAsLink());
    EXPECT_EQ(rig.label->cursor().shape(), Qt::PointingHandCursor);
    int clicks = 0;
    rig.label->OnClick = [&](TkwURLLabel*) { ++clicks; };
    rig.Click();
    EXPECT_EQ(clicks, 1);
    // An http address is opened exactly as given.
    EXPECT_EQ(rig.opener.opened, std::vector<std::string>{"http://x/a"});
    EXPECT_TRUE(rig.messages.errors.empty());
}

// A mail label where no mail program is set up: passive, and a click opens
// nothing (its event still runs). A new address of the other kind asks
// again.
TEST(UrlLabelWidget, UnavailableAutoLabelIsPassive) {
    Rig rig(true, false);
    rig.label->SetURL("a@b.cz");
    // Setting an address queries http first and then mailto.
    EXPECT_EQ(rig.opener.asked, (std::vector<std::string>{"http", "mailto"}));
    EXPECT_FALSE(rig.label->ActsAsLink());
    EXPECT_EQ(rig.label->cursor().shape(), Qt::ArrowCursor);
    int clicks = 0;
    rig.label->OnClick = [&](TkwURLLabel*) { ++clicks; };
    rig.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(rig.opener.opened.empty());
    // An address of the other kind queries again, and http is available.
    rig.label->SetURL("http://x/");
    EXPECT_TRUE(rig.label->ActsAsLink());
    // Link acts whatever the desktop has.
    rig.label->SetURL("c@d.cz");
    rig.label->SetLabelType(TkwLabelType::Link);
    rig.Click();
    // A bare mail address is opened with "mailto:" put in front.
    EXPECT_EQ(rig.opener.opened, std::vector<std::string>{"mailto:c@d.cz"});
}

TEST(UrlLabelWidget, RefusedAddressesAndFailuresAreReported) {
    Rig rig;
    // The file address never reaches the opener; it gives one report.
    rig.label->SetURL("file:///etc/passwd");
    rig.Click();
    EXPECT_TRUE(rig.opener.opened.empty());
    EXPECT_EQ(rig.messages.errors.size(), 1u);
    rig.label->SetURL("x/a");
    // The scheme-less "x/a" does reach the opener, and the failure text is reported word for word
    // as the second message.
    rig.opener.failure = "Cannot start xdg-open";
    rig.Click();
    ASSERT_EQ(rig.messages.errors.size(), 2u);
    EXPECT_EQ(rig.messages.errors[1], "Cannot start xdg-open");
}

TEST(UrlLabelWidget, FontsFollowTheLook) {
    // With neither scheme available the label starts passive, drawn in the black font.
    Rig rig(false, false);
    QFont link("DejaVu Sans");
    link.setUnderline(true);
    link.setPixelSize(13);
    QFont passive("DejaVu Sans");
    passive.setPixelSize(13);
    rig.label->SetLinkFont(link, RGBColor(0, 0, 255));
    rig.label->SetPassiveFont(passive, clBlack);
    rig.label->SetCaption("www.x.cz");
    const auto inkIsBlue = [&] {
        QImage image(rig.label->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        rig.label->render(&image);
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) blue += qBlue(image.pixel(x, y)) - qRed(image.pixel(x, y)) > 100;
        // More than 20 such pixels counts as blue text.
        return blue > 20;
    };
    EXPECT_FALSE(inkIsBlue());
    rig.label->SetLabelType(TkwLabelType::Link);
    // The Link type draws with the link font and colour even though no scheme is available.
    EXPECT_TRUE(inkIsBlue());
}

// The about box's labels through the translation: the caption is set (and
// the address no longer replaces it); reading the hint switches the address
// off as hint.
TEST(UrlLabelWidget, TranslationSetsTheCaption) {
    test::TempDir dir;
    VOrvLanguageGui language;
    test::LoadCzechLanguage(language, dir,
                            "[FormAbout]\r\nUrlLabel1=\"info@x.cz\"\r\nUrlLabel1_Hint=\"Write to us\"\r\n");
    ASSERT_EQ(language.LanguageId(), 0x0405);

    Rig rig;
    rig.form.setObjectName("FormAbout");
    // Without the translation this address would be the caption.
    rig.label->SetURL("sales@x.cz");
    language.TranslateForms(&rig.form);
    EXPECT_EQ(rig.label->Caption(), "info@x.cz");
    EXPECT_EQ(rig.label->toolTip(), "Write to us");
    EXPECT_FALSE(rig.label->URLAsHint());
    // The about box then takes the address from the caption.
    rig.label->SetURL(rig.label->Caption());
    rig.label->SetLabelType(TkwLabelType::Link);
    rig.Click();
    EXPECT_EQ(rig.opener.opened, std::vector<std::string>{"mailto:info@x.cz"});
    rig.label->SetURL("other@x.cz");
    // Once the translation has set the caption, a new address leaves the caption unchanged.
    EXPECT_EQ(rig.label->Caption(), "info@x.cz");
}

}  // namespace
}  // namespace qv
