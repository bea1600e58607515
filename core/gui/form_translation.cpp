/*
 * Carries a language's texts into Qt widgets: each component is found by name, its text, hint and
 * list items are looked up under a section named after its form, and the result is written back
 * only when it differs. TranslateForms walks the forms, TranslateTree picks each one's section and
 * TranslateComponent handles one component before recursing into its children and then its lists
 * and file-dialog filters. Widgets created later reach TranslatePending through the
 * application-wide event filter installed by the constructor, in batches of one queued call.
 * LocaleChanged sets Qt's default locale and swaps in Qt's own translator, and the language combo
 * box is filled and marked from Languages().
 */
#include "core/gui/form_translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QTranslator>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <unordered_set>
#include <utility>

#include "core/gui/control_helpers.h"
#include "core/gui/forms.h"
#include "core/gui/qt_text.h"
#include "core/tokenizer.h"
#include "platform/system_locale.h"

namespace qv {

namespace {

// A language file's count that would fill a list with millions of empty
// items is taken as this many.
constexpr int kMaxTranslatedItems = 32767;

// True when set contains Bit(flag); Translate and Pad are tested this way.
bool Has(unsigned set, unsigned flag) { return (set & Bit(flag)) != 0; }

// Strips every byte up to and including the space, control characters among them, from both ends;
// an all-blank string gives an empty one.
std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// Forms, dialogs among them, whose caption is their window title.
bool IsWindow(const QObject* c) { return c->isWidgetType() && static_cast<const QWidget*>(c)->isWindow(); }

// A group box serves as a radio group only when it carries an "items" property holding a string
// list and an "itemIndex" property holding an int; TranslateLists reads and writes both.
bool IsRadioGroup(const QObject* c) {
    return qobject_cast<const QGroupBox*>(c) && c->property("items").metaType().id() == QMetaType::QStringList &&
           c->property("itemIndex").metaType().id() == QMetaType::Int;
}

// The tab widget whose page Page is, or none.
QTabWidget* TabOfPage(const QObject* page, int& index) {
    // A QTabWidget keeps its pages in an inner QStackedWidget, so a page's parent is that stack
    // and the stack's parent is the tab widget.
    const auto* w = qobject_cast<const QWidget*>(page);
    if (!w || !qobject_cast<const QStackedWidget*>(w->parentWidget())) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
    // index stays -1 when the parent chain does not match or the widget is not one of the tab
    // widget's pages, and no tab widget is returned then.
    index = tabs ? tabs->indexOf(const_cast<QWidget*>(w)) : -1;
    return index >= 0 ? tabs : nullptr;
}

// A writable text property declared by the component's class: "text" for a
// custom control's caption, "toolTip" for hints.
QMetaProperty StringProperty(const QObject* c, const char* name) {
    // Only a property declared by the class counts, found through its meta-object, and it must be
    // writable and typed QString; otherwise an invalid QMetaProperty is returned, which callers
    // test with isValid.
    const QMetaObject* meta = c->metaObject();
    const int i = meta->indexOfProperty(name);
    if (i < 0) return {};
    const QMetaProperty p = meta->property(i);
    return p.isWritable() && p.metaType().id() == QMetaType::QString ? p : QMetaProperty();
}

QMetaProperty TextProperty(const QObject* c) { return StringProperty(c, "text"); }
QMetaProperty HintProperty(const QObject* c) { return StringProperty(c, "toolTip"); }

// An empty text gives no lines rather than one empty line; "a\r\nb" gives "a" and "b", the
// trailing '\r' of each line being dropped.
QStringList ToLines(const QString& text) {
    if (text.isEmpty()) return {};
    QStringList lines = text.split('\n');
    for (QString& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    return lines;
}

// Splits at every '|' and keeps empty parts: "a||b" gives "a", "" and "b", a trailing bar adds an
// empty last part, and an empty string gives one empty part.
std::vector<std::string> SplitBars(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = s.find('|', start);
        parts.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

}  // namespace

VOrvLanguageGui::VOrvLanguageGui() {
    // Watches every object's events so that widgets created later can be translated (see
    // eventFilter); without an application nothing is watched.
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

VOrvLanguageGui::~VOrvLanguageGui() {
    // Detaches the language combo box first, disconnecting its handler and clearing its items,
    // while this object is still whole.
    SetLangCombo(nullptr);
    if (auto* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
        if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
    }
}

// ---- Locale ----------------------------------------------------------------

QLocale QtLocaleOfLanguage(int32_t LanguageId) {
    // Builds a locale name such as "cs_CZ" from the language's ISO codes, or only the language
    // code when no country is known; no language code gives the C locale.
    const std::string language = GetLocaleText(LanguageId, LOCALE_SISO639LANGNAME, "");
    if (language.empty()) return QLocale::c();
    const std::string country = GetLocaleText(LanguageId, LOCALE_SISO3166CTRYNAME, "");
    return QLocale(QString::fromStdString(country.empty() ? language : language + "_" + country));
}

void VOrvLanguageGui::LocaleChanged(int32_t LanguageId) {
    const QLocale locale = QtLocaleOfLanguage(LanguageId);
    QLocale::setDefault(locale);
    // The default locale is set even without an application; windows and Qt's translator need one.
    if (!QCoreApplication::instance()) return;
    // Windows that exist keep the locale they were made with unless told.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        for (QWidget* window : QApplication::topLevelWidgets()) window->setLocale(locale);
    // The old translator is removed before a new one is loaded, so a failed load leaves none
    // installed and Qt's texts fall back to English.
    if (qtTranslator_) {
        QCoreApplication::removeTranslator(qtTranslator_.get());
        qtTranslator_.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    // Qt's own texts (standard buttons, file dialogs); a language Qt has no
    // translations for keeps Qt's English.
    if (locale != QLocale::c() &&
        translator->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        qtTranslator_ = std::move(translator);
}

// ---- Language chooser -----------------------------------------------------

namespace {

constexpr int kLangItemHeight = 16;

}  // namespace

void VOrvLanguageGui::SetLangCombo(QComboBox* Combo) {
    // Setting the same combo box again does nothing, so its items and connection are not rebuilt.
    if (Combo == langCombo_) return;
    if (langCombo_) {
        QObject::disconnect(langPick_);
        langCombo_->clear();
    }
    langCombo_ = Combo;
    if (!Combo) return;
    // Made list-only, since a typed name would match no language record.
    Combo->setEditable(false);
    Combo->setIconSize(QSize(kLangItemHeight, kLangItemHeight));
    // The user's pick alone switches: refilling and re-marking do not.
    langPick_ = QObject::connect(Combo, &QComboBox::activated, this, [this](int index) {
        // Indexes follow Languages() because FillLangCombo adds one item per record in that order;
        // an index outside the list is ignored.
        if (index < 0 || index >= static_cast<int>(Languages().size())) return;
        SetLanguageByName(Languages()[static_cast<std::size_t>(index)]->Name);
        MarkLangCombo();  // a pick of the current language keeps its mark
    });
    FillLangCombo();
}

// Rebuild refills the items (and icons) from the records; otherwise only the mark of the current
// language is updated.
void VOrvLanguageGui::ChoosersChanged(bool Rebuild) {
    if (!langCombo_) return;
    if (Rebuild) {
        FillLangCombo();
    } else {
        MarkLangCombo();
    }
}

void VOrvLanguageGui::FillLangCombo() {
    QComboBox* combo = langCombo_;
    // Blocks the combo's signals so that clearing and refilling emit no index change; activated is
    // not involved either way.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto& record : Languages()) {
        QPixmap flag;
        // An image index outside Images() or bytes that do not load as a picture give the item no
        // icon.
        if (record->ImageIndex >= 0 && record->ImageIndex < static_cast<int>(Images().size())) {
            const std::string& icon = Images()[static_cast<std::size_t>(record->ImageIndex)].Icon;
            flag.loadFromData(reinterpret_cast<const uchar*>(icon.data()), static_cast<uint>(icon.size()));
        }
        combo->addItem(flag.isNull() ? QIcon() : QIcon(flag), ToQString(record->Name));
        // Fixes each item's height at the icon's 16 pixels; width 0 leaves the width to the style.
        combo->setItemData(combo->count() - 1, QSize(0, kLangItemHeight), Qt::SizeHintRole);
    }
    MarkLangCombo();
}

void VOrvLanguageGui::MarkLangCombo() {
    QComboBox* combo = langCombo_;
    const QSignalBlocker block(combo);
    // A current index at or beyond the item count marks and selects nothing (-1), as after the
    // records and the combo drift apart.
    const int current = CurrentIndex() < combo->count() ? CurrentIndex() : -1;
    for (int i = 0; i < combo->count(); ++i) {
        QFont font = combo->font();
        font.setBold(i == current);
        // The current item alone is shown in bold through the item's font role; every other item
        // gets the plain font back.
        combo->setItemData(i, font, Qt::FontRole);
    }
    combo->setCurrentIndex(current);
}

// ---- Texts and hints ------------------------------------------------------

std::string VOrvLanguageGui::GetComponentText(QObject* Component, bool& Found) {
    // The first matching kind decides; the menu test comes before IsWindow because a QMenu is
    // itself a window.
    int tab = -1;
    // A menu is a pop-up window; its text is its title.
    if (auto* m = qobject_cast<QMenu*>(Component)) return FromQString(m->title());
    if (IsWindow(Component)) return FromQString(static_cast<QWidget*>(Component)->windowTitle());
    if (auto* b = qobject_cast<QAbstractButton*>(Component)) return FromQString(b->text());
    if (auto* l = qobject_cast<QLabel*>(Component)) return FromQString(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(Component)) return FromQString(e->text());
    if (auto* g = qobject_cast<QGroupBox*>(Component)) return FromQString(g->title());
    if (auto* t = qobject_cast<QToolBar*>(Component)) return FromQString(t->windowTitle());
    if (auto* m = qobject_cast<QMenu*>(Component)) return FromQString(m->title());
    if (auto* a = qobject_cast<QAction*>(Component)) return FromQString(a->text());
    if (QTabWidget* tabs = TabOfPage(Component, tab)) return FromQString(tabs->tabText(tab));
    // A custom control's "text" property is trimmed of blanks at both ends before it is compared
    // with its translation.
    if (const QMetaProperty p = TextProperty(Component); p.isValid())
        return Trim(FromQString(p.read(Component).toString()));
    // Called with Found true, as TranslateComponent does, this leaves it false: the "_" plus name
    // returned is then no text to translate.
    Found = !Found;
    return "_" + ComponentName(Component);
}

void VOrvLanguageGui::SetComponentText(QObject* Component, const std::string& Text) {
    const QString text = ToQString(Text);
    int tab = -1;
    // The branches follow GetComponentText's order, so text is written where it was read.
    if (auto* m = qobject_cast<QMenu*>(Component)) {
        m->setTitle(text);
    } else if (IsWindow(Component)) {
        static_cast<QWidget*>(Component)->setWindowTitle(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(Component)) {
        b->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(Component)) {
        // Texts from language files and devices are never markup.
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(Component)) {
        e->setText(text);
        // Clears any selection that setText left so the field does not show its new text
        // highlighted.
        e->deselect();
    } else if (auto* g = qobject_cast<QGroupBox*>(Component)) {
        g->setTitle(text);
    } else if (auto* t = qobject_cast<QToolBar*>(Component)) {
        t->setWindowTitle(text);
    } else if (auto* m = qobject_cast<QMenu*>(Component)) {
        m->setTitle(text);
    } else if (auto* a = qobject_cast<QAction*>(Component)) {
        a->setText(text);
    } else if (QTabWidget* tabs = TabOfPage(Component, tab)) {
        tabs->setTabText(tab, text);
    } else if (const QMetaProperty p = TextProperty(Component); p.isValid()) {
        p.write(Component, text);
    }
}

std::string VOrvLanguageGui::GetComponentHint(QObject* Component, bool& Found) {
    // QAction's tooltip falls back to a form of its text when none was set; a fresh action given
    // the same text yields that fallback, and an equal tooltip means the action has no hint of its
    // own, so an empty hint is returned.
    if (auto* a = qobject_cast<QAction*>(Component)) {
        // An action without a hint of its own reports its text as one.
        QAction plain;
        plain.setText(a->text());
        return a->toolTip() == plain.toolTip() ? std::string() : FromQString(a->toolTip());
    }
    if (const QMetaProperty p = HintProperty(Component); p.isValid()) return FromQString(p.read(Component).toString());
    // Whatever text it has is no hint.
    Found = !Found;
    bool text = true;
    return GetComponentText(Component, text);
}

void VOrvLanguageGui::SetComponentHint(QObject* Component, const std::string& Hint) {
    // Hints are written only through a declared writable "toolTip" string property; a component
    // without one is left as it is.
    if (const QMetaProperty p = HintProperty(Component); p.isValid()) p.write(Component, ToQString(Hint));
}

// ---- Formatted text -------------------------------------------------------

std::string ParseRichText(const std::string& Text, std::vector<TRichRun>& Runs) {
    // Turns text with <B>, <I>, <U> tags and &amp;, &lt;, &gt; entities into plain text plus
    // styled runs whose offsets are bytes of the plain text. For example "a<B>bc</B>" gives "abc"
    // and one bold run starting at 1 of length 2.
    std::string out;
    Runs.clear();
    int start[3] = {0, 0, 0};  // where the current B, I and U began
    const char styles[3] = {'B', 'I', 'U'};
    std::size_t i = 0;
    while (i < Text.size()) {
        const char c = Text[i];
        if (c != '<' && c != '&') {
            out += c;
            ++i;
            continue;
        }
        const char close = c == '<' ? '>' : ';';
        const std::size_t end = Text.find(close, i + 1);
        if (end == std::string::npos) break;  // an unclosed tag or entity gives nothing
        std::string name = Text.substr(i + 1, end - i - 1);
        // Tag and entity names are compared in upper case, so <b> and &amp; both work; any other
        // tag or entity is dropped without output.
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        i = end + 1;
        if (c == '&') {
            if (name == "AMP") out += '&';
            else if (name == "LT") out += '<';
            else if (name == "GT") out += '>';
            continue;
        }
        for (int s = 0; s < 3; ++s) {
            // A new opening tag of a style moves its start, and a closing tag adds a run only when
            // some text lies between, so "<B></B>" adds none.
            if (name == std::string(1, styles[s])) start[s] = static_cast<int>(out.size());
            if (name == std::string("/") + styles[s] && static_cast<int>(out.size()) > start[s])
                Runs.push_back({start[s], static_cast<int>(out.size()) - start[s], styles[s]});
        }
    }
    return out;
}

void VOrvLanguageGui::SetRichText(QTextEdit* Edit, const std::string& Text) {
    std::vector<TRichRun> runs;
    const std::string plain = ParseRichText(Text, runs);
    // Resets the typing format first so no earlier style spreads over the new plain text.
    Edit->setCurrentCharFormat(QTextCharFormat());
    Edit->setPlainText(ToQString(plain));
    // Each Windows-1250 byte is one character of the QString.
    QTextCursor cursor(Edit->document());
    for (const TRichRun& run : runs) {
        cursor.setPosition(run.Start);
        cursor.setPosition(run.Start + run.Length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        if (run.Style == 'B') format.setFontWeight(QFont::Bold);
        if (run.Style == 'I') format.setFontItalic(true);
        if (run.Style == 'U') format.setFontUnderline(true);
        cursor.mergeCharFormat(format);
    }
    // Leaves the cursor at the document's start.
    QTextCursor home(Edit->document());
    Edit->setTextCursor(home);
}

// ---- Dialog filters -------------------------------------------------------

std::string GetDialogFilter(const QFileDialog* Dialog) {
    // A filter stored by SetDialogFilter is returned unchanged, so masks that Qt's format cannot
    // hold survive a round trip.
    const QVariant stored = Dialog->property("qvFilter");
    if (stored.metaType().id() == QMetaType::QString) return FromQString(stored.toString());
    std::string filter;
    for (const QString& entry : Dialog->nameFilters()) {
        QString masks = "*";
        const qsizetype open = entry.lastIndexOf('(');
        // The masks come from the last parentheses of an entry ending in ')': "Text (*.txt *.log)"
        // gives "Text (*.txt *.log)|*.txt;*.log"; an entry without them gets "*".
        if (entry.endsWith(')') && open >= 0) masks = entry.mid(open + 1, entry.size() - open - 2).trimmed();
        masks.replace(' ', ';');
        if (!filter.empty()) filter += '|';
        filter += FromQString(entry) + "|" + FromQString(masks);
    }
    return filter;
}

std::string VOrvLanguageGui::TranslatedFilter(const std::string& Section, const std::string& Name,
                                              const std::string& Filter) const {
    // The whole filter is looked up under Name_Filter with the current one as default, then each
    // description is looked up again under the same key with its pair index.
    const std::string key = Name + "_Filter";
    const std::vector<std::string> parts = SplitBars(LookupConverted(Section, key, Filter));
    const std::vector<std::string> oldParts = SplitBars(Filter);
    std::string filter;
    // Only descriptions take translations; each mask is the old filter's mask at the same pair, or
    // empty when the translation has more pairs than the old filter. "Text|*.txt|All|*.*" keeps
    // "*.txt" and "*.*" whatever descriptions come back.
    for (std::size_t k = 0; 2 * k < parts.size(); ++k) {
        if (k) filter += '|';
        filter += LookupConverted(Section, key, parts[2 * k], static_cast<int>(k));
        filter += '|';
        if (2 * k + 1 < oldParts.size()) filter += oldParts[2 * k + 1];
    }
    return filter;
}

void VOrvLanguageGui::TranslateFilter(const std::string& Section, const std::string& Name, QFileDialog* Dialog) {
    const std::string old = GetDialogFilter(Dialog);
    const std::string filter = TranslatedFilter(Section, Name, old);
    // The dialog is touched only when the filter changes, keeping its stored form and chosen entry
    // otherwise.
    if (filter != old) SetDialogFilter(Dialog, filter);
}

void SetDialogFilter(QFileDialog* Dialog, const std::string& Filter) {
    // The bar-separated form is kept in a property because the Qt form loses masks that differ
    // from the description's parentheses.
    Dialog->setProperty("qvFilter", ToQString(Filter));
    Dialog->setNameFilters(QtNameFilters(Filter));
}

QStringList QtNameFilters(const std::string& Filter) {
    const std::vector<std::string> parts = SplitBars(Filter);
    QStringList entries;
    for (std::size_t k = 0; 2 * k < parts.size(); ++k) {
        QString description = ToQString(parts[2 * k]);
        QString masks = 2 * k + 1 < parts.size() ? ToQString(parts[2 * k + 1]) : QString();
        // "Text (*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)": the description's own
        // parentheses are dropped and the mask list, with spaces for semicolons, appended; an
        // empty description gives only the masks.
        masks.replace(';', ' ');
        // Qt filters by the masks in the parentheses that end an entry: they
        // are the filter's masks, whatever masks the description names.
        if (description.endsWith(')')) {
            const qsizetype open = description.lastIndexOf('(');
            if (open >= 0) description = description.left(open).trimmed();
        }
        entries << (description.isEmpty() ? masks : description + " (" + masks + ")");
    }
    return entries;
}

// ---- Translation ----------------------------------------------------------

bool VOrvLanguageGui::IsExcluded(const std::string& Text) const {
    // A component is excluded when any wildcard pattern in ExceptionList matches its
    // "Section.name".
    return std::any_of(ExceptionList.begin(), ExceptionList.end(),
                       [&](const std::string& pattern) { return MatchWildcard(pattern, Text); });
}

void VOrvLanguageGui::TranslateForms() { TranslateForms(nullptr); }

void VOrvLanguageGui::TranslateForms(QObject* Root) {
    // Without a current language record nothing is translated.
    if (!CurrentRecord()) return;
    // Fonts are Unicode: there is no charset to follow the language.
    if (Root) {
        TranslateTree(Root, "");
        return;
    }
    // Only forms with no parent widget are started here; forms inside others are reached through
    // TranslateComponent's recursion.
    std::vector<QWidget*> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsForm(w) && !w->parentWidget()) forms.push_back(w);
    // Sorting by object name gives the same order of translation on every run.
    std::sort(forms.begin(), forms.end(),
              [](const QWidget* a, const QWidget* b) { return a->objectName() < b->objectName(); });
    for (QWidget* form : forms) TranslateTree(form, "");
}

void VOrvLanguageGui::TranslateTree(QObject* Object, const std::string& Prefix) {
    // A form's section is the dotted prefix, its name and FormsSuffix(); any other widget with a
    // parent takes the section of its parent's name; other objects only lengthen the prefix for
    // their children.
    if (IsForm(Object)) {
        TranslateComponent(Prefix + ComponentName(Object) + FormsSuffix(), Object);
    } else if (auto* frame = qobject_cast<QWidget*>(Object); frame && frame->parentWidget()) {
        TranslateComponent(Prefix + ComponentName(frame->parentWidget()) + FormsSuffix(), Object);
    } else {
        const std::string prefix = Prefix + ComponentName(Object) + ".";
        for (QObject* child : Object->children()) TranslateTree(child, prefix);
    }
}

void VOrvLanguageGui::TranslateComponent(const std::string& Section, QObject* Component) {
    if (!Component) return;
    // Components are keyed by name, so an unnamed one and everything below it is skipped.
    const std::string name = ComponentName(Component);
    // Without a section every lookup would answer with its key: a form or
    // frame whose host has no name is left as it is.
    if (name.empty() || Section.empty()) return;
    // The exception list names components as "Section.name".
    const bool excluded = IsExcluded(Section + "." + name);

    bool found = true;
    const std::string text = GetComponentText(Component, found);
    const bool isEdit = qobject_cast<QLineEdit*>(Component) != nullptr;
    // Line edits are translated only when the vol_tEdit flag is set, and then regardless of the
    // exception list; every other kind is translated unless excluded. Found false (no text of its
    // own) skips the text step.
    if (found && (isEdit ? Has(Translate, vol_tEdit) : !excluded)) {
        std::string translated = LookupConverted(Section, name, text);
        const bool isRadioGroup = IsRadioGroup(Component);
        const bool pad = isRadioGroup ? Has(Pad, vol_pRadioGroup)
                                      : qobject_cast<QGroupBox*>(Component) && Has(Pad, vol_pGroupBox);
        // With padding on, a group box or radio group title gets one space at each end, so
        // "Options" becomes " Options "; a translation already spaced at both ends, or empty, is
        // kept.
        if (pad && !translated.empty() &&
            !(translated.size() >= 2 && translated.front() == ' ' && translated.back() == ' ')) {
            // Built by appending: GCC 12's optimised build sees overlapping
            // copies in the concatenation.
            std::string padded(1, ' ');
            padded += Trim(translated);
            padded += ' ';
            translated = std::move(padded);
        }
        // Writing only a changed text avoids needless relayouts and signals.
        if (translated != text) SetComponentText(Component, translated);
    }

    found = true;
    const std::string hint = GetComponentHint(Component, found);
    if (found) {
        // Hints are looked up under name plus "_Hint", defaulting to the current hint.
        const std::string translated = LookupConverted(Section, name + "_Hint", hint);
        if (translated != hint) SetComponentHint(Component, translated);
    }

    // A copy: translation may add or remove children. A file dialog's own
    // parts are Qt's, not components of the form.
    const QObjectList children =
        qobject_cast<QFileDialog*>(Component) ? QObjectList() : Component->children();
    // QPointer turns children deleted during translation into nulls, which are skipped.
    for (const QPointer<QObject> child : children) {
        if (!child) continue;
        // A nested or docked form takes its own section, its bare name without FormsSuffix();
        // other children share the parent's section.
        if (IsForm(child) || IsDockedForm(child))
            TranslateComponent(ComponentName(child), child);
        else
            TranslateComponent(Section, child);
    }

    // Lists and filters come after the children, and OnTranslated last, once the component and
    // everything below it carry the new language.
    TranslateLists(Section, name, Component, excluded);
    if (OnTranslated) OnTranslated(this, Component, Section);
}

bool VOrvLanguageGui::TranslateStrings(const std::string& Section, const std::string& Name, QStringList& Lines) const {
    // The item count is looked up under Name_Count; no count leaves Lines as they are and answers
    // false, so the caller leaves the control alone.
    const std::string count = LookupConverted(Section, Name + "_Count", "");
    if (count.empty()) return false;
    std::int32_t n = 0;
    // A count that does not parse or is negative gives an empty list rather than leaving the old
    // items.
    if (!ParseDecimalInt32(count, n) || n < 0) n = 0;
    n = std::min(n, kMaxTranslatedItems);
    QStringList lines;
    // Each item is looked up under Name with its index and defaults to the old item at that index,
    // or empty beyond the old count.
    for (int i = 0; i < n; ++i) {
        const std::string def = i < Lines.size() ? FromQString(Lines[i]) : std::string();
        lines << ToQString(LookupConverted(Section, Name, def, i));
    }
    Lines = lines;
    return true;
}

void VOrvLanguageGui::TranslateLists(const std::string& Section, const std::string& Name, QObject* Component,
                                     bool Excluded) {
    // True when the kind's flag is set and the component not excluded, or the flag clear and the
    // component excluded: a match in the exception list inverts the flag.
    const auto wanted = [&](unsigned kind) { return Has(Translate, kind) != Excluded; };
    if (auto* view = qobject_cast<QTreeWidget*>(Component)) {
        if (Excluded) return;
        QTreeWidgetItem* header = view->headerItem();
        for (int i = 0; header && i < header->columnCount(); ++i) {
            const std::string current = FromQString(header->text(i));
            // Each header column is looked up with its index under the component's name.
            const std::string translated = Lookup(Section, Name, current, i);
            if (translated != current) header->setText(i, ToQString(translated));
        }
        // Widens header sections after the captions change so none is cut.
        FitSectionsToCaptions(view->header());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(Component)) {
        QStringList lines = ToLines(memo->toPlainText());
        // Lines are joined with "\r\n", as ToLines splits them.
        if (wanted(vol_tMemo) && TranslateStrings(Section, Name, lines)) memo->setPlainText(lines.join("\r\n"));
    } else if (auto* rich = qobject_cast<QTextEdit*>(Component)) {
        if (!wanted(vol_tRichEdit)) return;
        QStringList lines = ToLines(rich->toPlainText());
        if (!TranslateStrings(Section, Name, lines)) return;
        // With vol_t_RichHTML set, the joined lines are parsed for tags and entities by
        // SetRichText; otherwise they are shown as plain text.
        if (Has(Translate, vol_t_RichHTML))
            SetRichText(rich, FromQString(lines.join("\r\n")));
        else
            rich->setPlainText(lines.join("\r\n"));
    } else if (auto* list = qobject_cast<QListWidget*>(Component)) {
        if (!wanted(vol_tListBox)) return;
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        const int index = list->currentRow();
        if (!TranslateStrings(Section, Name, items)) return;
        list->clear();
        list->addItems(items);
        // The row chosen before keeps its index when the new list still has it, else no row is
        // chosen.
        list->setCurrentRow(index < list->count() ? index : -1);
    } else if (auto* combo = qobject_cast<QComboBox*>(Component)) {
        if (!wanted(vol_tComboBox)) return;
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        const int index = combo->currentIndex();
        if (!TranslateStrings(Section, Name, items)) return;
        {
            // The same item stays chosen: whatever the combo is bound to
            // sees no change (a translation is no edit of the value).
            const QSignalBlocker quiet(combo);
            combo->clear();
            combo->addItems(items);
            combo->setCurrentIndex(index < combo->count() ? index : -1);
        }
        // An editable combo's text would otherwise show selected after its items change.
        if (combo->lineEdit()) combo->lineEdit()->deselect();
    } else if (IsRadioGroup(Component)) {
        QStringList items = Component->property("items").toStringList();
        const int index = Component->property("itemIndex").toInt();
        if (!TranslateStrings(Section, Name, items)) return;
        Component->setProperty("items", items);
        // Same index rule as the list widgets: out of range gives -1.
        Component->setProperty("itemIndex", index < items.size() ? index : -1);
    } else if (auto* dialog = qobject_cast<QFileDialog*>(Component)) {
        // Filters of a dialog are translated unless the dialog is excluded, whatever the flags.
        if (!Excluded) TranslateFilter(Section, Name, dialog);
    }
    // Qt's menus draw their images themselves: nothing to switch for them.
}

// ---- Forms and frames created later ---------------------------------------

bool VOrvLanguageGui::eventFilter(QObject* Watched, QEvent* Event) {
    // Every new widget is noted; one queued call per batch translates them once control returns to
    // the event loop, after their creator has named and filled them.
    if (Event->type() == QEvent::Create && Watched->isWidgetType()) {
        pending_.emplace_back(Watched);
        if (!posted_) {
            posted_ = true;
            QMetaObject::invokeMethod(this, &VOrvLanguageGui::TranslatePending, Qt::QueuedConnection);
        }
    }
    // Returning false passes every event on unchanged.
    return false;
}

void VOrvLanguageGui::TranslatePending() {
    // Cleared before the work so that widgets created during translation post a new call, and
    // swapping empties the queue for them.
    posted_ = false;
    std::vector<QPointer<QObject>> notes;
    notes.swap(pending_);
    // Notes are dropped, not kept, while no language is current.
    if (!CurrentRecord()) return;
    std::unordered_set<const QObject*> noted;
    // Widgets deleted since their note are null and left out of the set.
    for (const auto& n : notes)
        if (n) noted.insert(n);
    for (const auto& note : notes) {
        auto* widget = qobject_cast<QWidget*>(note.data());
        if (!widget) continue;
        // Below another new one: translated with it.
        bool below = false;
        // A widget with a noted ancestor is skipped, since translating that ancestor covers it.
        for (const QObject* p = widget->parent(); p && !below; p = p->parent()) below = noted.count(p) != 0;
        if (below) continue;
        // A single control added to a form is its form's business; new
        // forms and frames (containers of controls) are translated here.
        if (!widget->isWindow() && !widget->findChild<QWidget*>()) continue;
        // The section is always that of the widget's window, named plus FormsSuffix(); windows
        // that are not forms, or have no name, are skipped.
        QWidget* form = widget->window();
        if (!IsForm(form) || form->objectName().isEmpty()) continue;
        try {
            TranslateComponent(ComponentName(form) + FormsSuffix(), widget);
        } catch (...) {
            // One that fails must not keep the others untranslated.
        }
    }
}

}  // namespace qv
