#include "app/gui/about_window.h"

#include <QDateTime>
#include <QLocale>

#include "core/gui/qt_text.h"
#include "qv_build_date.h"

namespace qv {

namespace {

QFont LinkFont() {
    QFont font("MS Sans Serif");
    font.setPixelSize(13);
    return font;
}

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

QDate BuildDate() { return QDateTime::fromSecsSinceEpoch(QV_BUILD_EPOCH, Qt::UTC).date(); }

TFormAbout::TFormAbout(VOrvAppInfoGui& appInfo, VOrvLanguage& language, IUrlOpener& opener,
                       IMessageSink& messages, QWidget* parent)
    : QDialog(parent), appInfo_(appInfo), language_(language) {
    setObjectName("FormAbout");
    setWindowTitle(QString::fromUtf8("O aplikaci ..."));
    setFixedSize(360, 300);

    GroupInfo = new QGroupBox(QString::fromUtf8(" Informace "), this);
    GroupInfo->setObjectName("GroupInfo");
    GroupInfo->setGeometry(8, 8, 344, 64);
    LabelVersion = new QLabel(GroupInfo);
    LabelVersion->setObjectName("LabelVersion");
    LabelVersion->setGeometry(12, 20, 320, 17);
    LabelDate = new QLabel(GroupInfo);
    LabelDate->setObjectName("LabelDate");
    LabelDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelDate->setGeometry(12, 40, 320, 17);

    GroupContact = new QGroupBox(QString::fromUtf8(" Kontakt "), this);
    GroupContact->setObjectName("GroupContact");
    GroupContact->setGeometry(8, 80, 344, 176);
    LabelNotice = new QLabel(GroupContact);
    LabelNotice->setObjectName("LabelNotice");
    LabelNotice->setGeometry(12, 20, 320, 17);
    LabelCompany = new QLabel(GroupContact);
    LabelCompany->setObjectName("LabelCompany");
    QFont bold = LabelCompany->font();
    bold.setBold(true);
    LabelCompany->setFont(bold);
    LabelCompany->setGeometry(12, 42, 320, 17);
    LabelCompany->setText(ToQString(appInfo.FileVersionInfo().CompanyName));
    MemoAddress = new QPlainTextEdit(GroupContact);
    MemoAddress->setObjectName("MemoAddress");
    MemoAddress->setReadOnly(true);
    MemoAddress->setFrameShape(QFrame::NoFrame);
    MemoAddress->setGeometry(12, 62, 320, 60);
    UrlLabel1 = new TkwURLLabel(opener, messages, GroupContact);
    UrlLabel1->setObjectName("UrlLabel1");
    UrlLabel1->move(12, 128);
    SetUpLink(UrlLabel1, TkwLinkType::mailto);
    // The maker's addresses are not known here: a translation may give them.
    UrlLabel1->SetCaption("");
    UrlLabel2 = new TkwURLLabel(opener, messages, GroupContact);
    UrlLabel2->setObjectName("UrlLabel2");
    UrlLabel2->move(12, 148);
    SetUpLink(UrlLabel2, TkwLinkType::http);
    UrlLabel2->SetCaption("");

    BtnDone = new QPushButton(QString::fromUtf8("Zavřít"), this);
    BtnDone->setObjectName("BtnDone");
    BtnDone->setDefault(true);
    BtnDone->setGeometry(277, 266, 75, 25);
    connect(BtnDone, &QPushButton::clicked, this, &QDialog::accept);

    buildDate_ = BuildDate();
    LabelDate->setText(QLocale().toString(buildDate_, QLocale::LongFormat));
}

void TFormAbout::RefreshTexts() {
    LabelDate->setText(QLocale().toString(buildDate_, QLocale::LongFormat));
    const std::string product = language_.GetTextSuffixed("FormAbout", "ProductName", appInfo_.ProductName());
    const std::string version = language_.GetText("FormAbout", "Version", "Verze");
    LabelVersion->setText(ToQString(product + " " + version + " " + appInfo_.ProductVersion()));
}

void TFormAbout::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormAbout::FormShow() {
    RefreshTexts();
    // Only the contact texts the program has are shown.
    const bool notice = !LabelNotice->text().isEmpty();
    const bool company = !LabelCompany->text().isEmpty();
    const bool address = !MemoAddress->toPlainText().isEmpty();
    LabelNotice->setVisible(notice);
    LabelCompany->setVisible(company);
    MemoAddress->setVisible(address);
    bool anyContact = notice || company || address;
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
