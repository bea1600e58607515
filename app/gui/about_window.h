// The modal about box: product name and version, build date, and the maker's
// contact block. A contact control is shown only when it has a text to show;
// the link labels open the address they show.
#pragma once

#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

#include "controls/gui/url_label.h"
#include "core/gui/app_info.h"
#include "core/language.h"

namespace qv {

class IMessageSink;
class IUrlOpener;

// The date the program was built: SOURCE_DATE_EPOCH at configure time, else
// the date of the last commit.
QDate BuildDate();

class TFormAbout : public QDialog {
    Q_OBJECT

public:
    TFormAbout(VOrvAppInfoGui& appInfo, VOrvLanguage& language, IUrlOpener& opener, IMessageSink& messages,
               QWidget* parent = nullptr);
    ~TFormAbout() override;

    // The date and version labels; the main window runs it after every
    // language change.
    void RefreshTexts();

    int Edition() const { return edition_; }
    void SetEdition(int edition) { edition_ = edition; }
    QDate BuildDateValue() const { return buildDate_; }

    QGroupBox* GroupInfo;
    QLabel* LabelVersion;
    QLabel* LabelDate;
    QGroupBox* GroupContact;
    QLabel* LabelNotice;
    QLabel* LabelCompany;
    QPlainTextEdit* MemoAddress;
    TkwURLLabel* UrlLabel1;  // sales e-mail address
    TkwURLLabel* UrlLabel2;  // web address
    QPushButton* BtnDone;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    // Asks the desktop about its programs for addresses only once the
    // window is shown: the question runs a program that may take long.
    class TOpenerWhenShown;
    std::unique_ptr<TOpenerWhenShown> opener_;
    VOrvAppInfoGui& appInfo_;
    VOrvLanguage& language_;
    QDate buildDate_;
    int edition_ = 0;
};

}  // namespace qv
