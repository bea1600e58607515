// The window half of the language component: translation of forms, frames
// and their components (captions, hints, list items, dialog filters, padded
// group captions), the text and hint of any kind of component, a small
// formatted-text markup, and the translation of windows and frames created
// later, once the event loop reaches them.
//
// Components are found through Qt's object tree; Qt's object name is the
// component's Name. A radio group is a group box declaring the properties
// "items" (QStringList) and "itemIndex" (int).
#pragma once

#include <QComboBox>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/language.h"

class QFileDialog;
class QTextEdit;
class QTranslator;

namespace qv {

class VOrvLanguageGui : public QObject, public VOrvLanguage {
    Q_OBJECT

public:
    VOrvLanguageGui();
    ~VOrvLanguageGui() override;

    // Every form of the application.
    void TranslateForms() override;
    // One form or frame; with none every form. Nothing without a current
    // language.
    void TranslateForms(QObject* Root);
    // Component and what it owns in Section.
    void TranslateComponent(const std::string& Section, QObject* Component);
    // Translates the forms and frames created since the last call; the event
    // loop calls it by itself.
    void TranslatePending();

    // A file dialog's filter (descriptions and masks joined by "|") as the
    // dialog Name of Section translates it: the whole filter from key
    // Name_Filter, then each description from Name_Filter_i; the masks stay.
    std::string TranslatedFilter(const std::string& Section, const std::string& Name,
                                 const std::string& Filter) const;

    // After each component translated: (sender, component, section).
    std::function<void(VOrvLanguageGui*, QObject*, const std::string&)> OnTranslated;

    // Text and hint of any kind of component, in Windows-1250. A kind without
    // one gives "_" and its Name and inverts Found.
    static std::string GetComponentText(QObject* Component, bool& Found);
    static void SetComponentText(QObject* Component, const std::string& Text);
    static std::string GetComponentHint(QObject* Component, bool& Found);
    static void SetComponentHint(QObject* Component, const std::string& Hint);

    // Shows Text with the markup <B>, <I>, <U> (closed by </B>, </I>, </U>)
    // and the entities &AMP; &LT; &GT;; other tags and entities are dropped.
    static void SetRichText(QTextEdit* Edit, const std::string& Text);

    // The language chooser: while linked, the component owns the combo: one
    // item 16 pixels high a language, with its flag, the current one
    // selected (and bold in the list); a pick switches the language at once.
    // Linking another combo (or none) empties the previous one and unhooks
    // it.
    QComboBox* LangCombo() const { return langCombo_; }
    void SetLangCombo(QComboBox* Combo);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void ChoosersChanged(bool Rebuild) override;
    // Qt follows the language: its default locale (dates and numbers that
    // Qt formats) and the translations of its own dialogs and buttons.
    void LocaleChanged(int32_t LanguageId) override;

private:
    void TranslateTree(QObject* Object, const std::string& Prefix);
    bool TranslateStrings(const std::string& Section, const std::string& Name, QStringList& Lines) const;
    void TranslateLists(const std::string& Section, const std::string& Name, QObject* Component, bool Excluded);
    void TranslateFilter(const std::string& Section, const std::string& Name, QFileDialog* Dialog);
    bool IsExcluded(const std::string& Text) const;

    void FillLangCombo();
    void MarkLangCombo();

    std::vector<QPointer<QObject>> pending_;
    bool posted_ = false;
    std::unique_ptr<QTranslator> qtTranslator_;
    QPointer<QComboBox> langCombo_;
    QMetaObject::Connection langPick_;
};

// The Qt locale of a language identifier ("cs_CZ" for 0x0405), from its
// locale items; the C locale when it has none.
QLocale QtLocaleOfLanguage(int32_t LanguageId);

// A file dialog's filter as pairs of description and masks joined by "|"
// ("Konfigurace (*.xml)|*.xml|Vše|*.*"), masks separated by ";".
std::string GetDialogFilter(const QFileDialog* Dialog);
void SetDialogFilter(QFileDialog* Dialog, const std::string& Filter);
// The filter as Qt's name filters: each description followed by the masks it
// filters by ("Konfigurace (*.xml *.eep)").
QStringList QtNameFilters(const std::string& Filter);

// The markup of SetRichText: the plain text and the styled runs in it.
struct TRichRun {
    int Start = 0;
    int Length = 0;
    char Style = 'B';  // 'B' bold, 'I' italic, 'U' underlined
    bool operator==(const TRichRun&) const = default;
};
std::string ParseRichText(const std::string& Text, std::vector<TRichRun>& Runs);

}  // namespace qv
