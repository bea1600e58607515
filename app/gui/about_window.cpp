/*
 * Builds the about dialog: the constructor creates and lays out its widgets, and each showing
 * refreshes the texts and hides any empty contact fields. The link labels open addresses through
 * TOpenerWhenShown, which answers that every scheme has a program until the first show. The first
 * FormShow then sets shown and makes both labels check their links again against the real opener.
 * Each link opens the address that is shown in its caption.
 */
#include "app/gui/about_window.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include "core/gui/qt_text.h"
#include "platform/url_opener.h"
#include "qv_build_date.h"

namespace qv {

namespace {

QFont LinkFont() {
    QFont font("MS Sans Serif");
    // The size is set in pixels, so the link font does not change with the screen's point scaling.
    font.setPixelSize(13);
    return font;
}

// An active link is underlined in blue; a passive one uses the plain font in black.
void SetUpLink(TkwURLLabel* label, TkwLinkType type) {
    QFont underlined = LinkFont();
    underlined.setUnderline(true);
    label->SetLinkFont(underlined, RGBColor(0, 0, 255));
    label->SetPassiveFont(LinkFont(), clBlack);
    label->SetLinkType(type);
    label->SetLabelType(TkwLabelType::Auto);
    label->SetShowPrefix(false);
    label->SetURLAsHint(false);
    label->SetActiveCursor(Qt::PointingHandCursor);
}

}  // namespace

// QV_BUILD_EPOCH is taken as seconds since the epoch in UTC, and only the date is kept.
QDate BuildDate() { return QDateTime::fromSecsSinceEpoch(QV_BUILD_EPOCH, Qt::UTC).date(); }

// Until the window is first shown every kind of address counts as having a
// program; then the desktop is asked.
class TFormAbout::TOpenerWhenShown final : public IUrlOpener {
public:
    explicit TOpenerWhenShown(IUrlOpener& opener) : opener_(opener) {}
    // Before the first show every scheme counts as available; after it, the wrapped opener
    // decides.
    bool SchemeAvailable(const std::string& Scheme) override { return !shown || opener_.SchemeAvailable(Scheme); }
    // Opening always goes to the wrapped opener, whether or not the window has been shown.
    bool Open(const std::string& Target, std::string& Error) override { return opener_.Open(Target, Error); }
    bool shown = false;

private:
    IUrlOpener& opener_;
};

TFormAbout::TFormAbout(VOrvAppInfoGui& appInfo, VOrvLanguage& language, IUrlOpener& opener,
                       IMessageSink& messages, QWidget* parent)
    : QDialog(parent),
      opener_(std::make_unique<TOpenerWhenShown>(opener)),
      appInfo_(appInfo),
      language_(language) {
    setObjectName("FormAbout");
    setWindowTitle(QString::fromUtf8("O aplikaci ..."));

    GroupInfo = new QGroupBox(QString::fromUtf8(" Informace "), this);
    GroupInfo->setObjectName("GroupInfo");
    LabelVersion = new QLabel(GroupInfo);
    LabelVersion->setObjectName("LabelVersion");
    LabelDate = new QLabel(GroupInfo);
    LabelDate->setObjectName("LabelDate");
    LabelDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    GroupContact = new QGroupBox(QString::fromUtf8(" Kontakt "), this);
    GroupContact->setObjectName("GroupContact");
    LabelNotice = new QLabel(GroupContact);
    LabelNotice->setObjectName("LabelNotice");
    LabelCompany = new QLabel(GroupContact);
    LabelCompany->setObjectName("LabelCompany");
    QFont bold = LabelCompany->font();
    bold.setBold(true);
    LabelCompany->setFont(bold);
    // The company name comes from the file's version information; FormShow hides the label when it
    // is empty.
    LabelCompany->setText(ToQString(appInfo.FileVersionInfo().CompanyName));
    MemoAddress = new QPlainTextEdit(GroupContact);
    MemoAddress->setObjectName("MemoAddress");
    MemoAddress->setReadOnly(true);
    MemoAddress->setFrameShape(QFrame::NoFrame);
    MemoAddress->setFixedHeight(60);
    UrlLabel1 = new TkwURLLabel(*opener_, messages, GroupContact);
    UrlLabel1->setObjectName("UrlLabel1");
    SetUpLink(UrlLabel1, TkwLinkType::mailto);
    // The maker's addresses are not known here: a translation may give them.
    UrlLabel1->SetCaption("");
    UrlLabel2 = new TkwURLLabel(*opener_, messages, GroupContact);
    UrlLabel2->setObjectName("UrlLabel2");
    SetUpLink(UrlLabel2, TkwLinkType::http);
    UrlLabel2->SetCaption("");

    BtnDone = new QPushButton(QString::fromUtf8("Zavřít"), this);
    BtnDone->setObjectName("BtnDone");
    BtnDone->setDefault(true);
    // Closing through the button accepts the dialog.
    connect(BtnDone, &QPushButton::clicked, this, &QDialog::accept);

    auto* info = new QVBoxLayout(GroupInfo);
    info->addWidget(LabelVersion);
    info->addWidget(LabelDate);
    auto* contact = new QVBoxLayout(GroupContact);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelNotice, LabelCompany, MemoAddress, UrlLabel1, UrlLabel2})
        contact->addWidget(w);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnDone);
    auto* all = new QVBoxLayout(this);
    all->addWidget(GroupInfo);
    all->addWidget(GroupContact);
    all->addStretch();
    all->addLayout(buttons);
    // The window cannot be resized; its size follows its texts, at least
    // the width it was designed with.
    GroupInfo->setMinimumWidth(344);
    // SetFixedSize makes the dialog take its layout's size hint, so its size follows the texts and
    // the user cannot resize it.
    all->setSizeConstraint(QLayout::SetFixedSize);

    buildDate_ = BuildDate();
    // The date is formatted in the locale current now; RefreshTexts formats it again on every
    // show.
    LabelDate->setText(QLocale().toString(buildDate_, QLocale::LongFormat));
}

void TFormAbout::RefreshTexts() {
    LabelDate->setText(QLocale().toString(buildDate_, QLocale::LongFormat));
    // The text is "<product> <version word> <version>", with the product name and the version word
    // taken from the language.
    const std::string product = language_.GetTextSuffixed("FormAbout", "ProductName", appInfo_.ProductName());
    const std::string version = language_.GetText("FormAbout", "Version", "Verze");
    LabelVersion->setText(ToQString(product + " " + version + " " + appInfo_.ProductVersion()));
}

void TFormAbout::showEvent(QShowEvent* event) {
    // The texts and visibility are settled before the base class shows the dialog.
    FormShow();
    QDialog::showEvent(event);
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::FormShow() {
    // The links are checked again only on the first show, once the wrapper starts asking the
    // desktop.
    if (!opener_->shown) {
        opener_->shown = true;
        UrlLabel1->RecheckLink();
        UrlLabel2->RecheckLink();
    }
    RefreshTexts();
    // Only the contact texts the program has are shown.
    const bool notice = !LabelNotice->text().isEmpty();
    const bool company = !LabelCompany->text().isEmpty();
    const bool address = !MemoAddress->toPlainText().isEmpty();
    LabelNotice->setVisible(notice);
    LabelCompany->setVisible(company);
    MemoAddress->setVisible(address);
    bool anyContact = notice || company || address;
    // A link whose caption is empty is hidden; if no contact text or link remains, the whole
    // contact group is hidden.
    for (TkwURLLabel* link : {UrlLabel1, UrlLabel2}) {
        // The address opened is the one shown.
        const std::string caption = FromQString(link->property("text").toString());
        link->SetURL(caption);
        link->setVisible(!caption.empty());
        anyContact = anyContact || !caption.empty();
    }
    GroupContact->setVisible(anyContact);
}

}  // namespace qv
