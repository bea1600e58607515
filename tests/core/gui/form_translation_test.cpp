#include "core/gui/form_translation.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include "core/gui/forms.h"
#include "core/gui/qt_text.h"
#include "core/language_data.h"
#include "tests/core/gui/qt_app.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

// A radio group as the translation sees one: a group box with its items and
// the index of the chosen one.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items MEMBER items)
    Q_PROPERTY(int itemIndex MEMBER itemIndex)
public:
    using QGroupBox::QGroupBox;
    QStringList items;
    int itemIndex = -1;
};

// A custom control with a caption of its own.
class CheckControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text)
public:
    using QWidget::QWidget;
    QString text;
};

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The main window's language component with the fixture file in its
// configuration folder, Czech current.
struct Translator {
    VOrvLanguageGui language;
    Translator() {
        SetUpMainLanguage(language);
        language.SetCfgDirectory(std::string(QV_TEST_DATA_DIR) + "/gui/lng");
        language.Loaded();
        for (const auto& record : language.Languages())
            if (record->LanguageId == 0x0405) language.SetLanguageByName(record->Name);
        language.SetAllFormsSuffix("");
        language.Translate = Bit(vol_t_Charset);
        language.Pad = Bit(vol_pGroupBox) | Bit(vol_pRadioGroup);
        language.ExceptionList = {"FormTest.*Excluded"};
        EXPECT_EQ(language.LanguageId(), 0x0405);
    }
};

template <class T>
T* Add(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}

// The test form: captions, hints, lists, a radio group, group boxes, a
// dialog, a tab page.
struct TestForm {
    QWidget form;
    QLabel* label = Add<QLabel>(&form, "LabelPort");
    QLabel* excludedLabel = Add<QLabel>(&form, "LabelExcluded");
    QComboBox* combo = Add<QComboBox>(&form, "ComboSpeed");
    QComboBox* excludedCombo = Add<QComboBox>(&form, "ComboExcluded");
    RadioGroup* radio = Add<RadioGroup>(&form, "RGroupLevel");
    QGroupBox* group = Add<QGroupBox>(&form, "GroupSettings");
    QGroupBox* done = Add<QGroupBox>(&form, "GroupDone");
    QPlainTextEdit* memo = Add<QPlainTextEdit>(&form, "MemoNote");
    QPlainTextEdit* excludedMemo = Add<QPlainTextEdit>(&form, "MemoExcluded");
    QLineEdit* edit = Add<QLineEdit>(&form, "EditName");
    QTreeWidget* tree = Add<QTreeWidget>(&form, "TreeValues");
    QFileDialog* dialog = Add<QFileDialog>(&form, "OpenDialog");
    QTabWidget* tabs = Add<QTabWidget>(&form, "PageControl");
    QWidget* page = new QWidget;
    QPushButton* button = Add<QPushButton>(page, "ButtonOK");
    QLabel* unnamed = new QLabel("beze jména", &form);

    TestForm() {
        form.setObjectName("FormTest");
        form.setWindowTitle("Test");
        label->setText("COM:");
        excludedLabel->setText("Nechat");
        for (QComboBox* c : {combo, excludedCombo}) {
            c->addItems({"slow", "medium", "fast"});
            c->setCurrentIndex(1);
        }
        radio->setTitle("Level");
        radio->items = QStringList{"Basic", "Advanced", "Expert"};
        radio->itemIndex = 2;
        group->setTitle("Settings");
        done->setTitle("Done");
        memo->setPlainText("a\r\nb\r\nc");
        excludedMemo->setPlainText("a\r\nb\r\nc");
        edit->setText("jméno");
        tree->setHeaderLabels({"Name", "Value"});
        SetDialogFilter(dialog, "Configuration (*.xml)|*.xml|All files|*.*");
        page->setObjectName("PageGeneral");
        tabs->addTab(page, "General");
        button->setText("OK");
    }
};

TEST(FormTranslation, FormIsTranslatedFromTheLanguageFile) {
    Translator t;
    TestForm f;
    std::vector<std::string> seen;
    t.language.OnTranslated = [&](VOrvLanguageGui*, QObject* c, const std::string& section) {
        seen.push_back(section + "." + ComponentName(c));
    };
    t.language.TranslateForms(&f.form);

    EXPECT_EQ(f.form.windowTitle(), U("Zkušební okno"));
    EXPECT_EQ(f.label->text(), "Port:");
    EXPECT_EQ(f.label->textFormat(), Qt::PlainText);
    EXPECT_EQ(f.label->toolTip(), U("Sériový port zařízení"));
    // Excluded: its caption stays, its hint is translated all the same.
    EXPECT_EQ(f.excludedLabel->text(), "Nechat");
    EXPECT_EQ(f.excludedLabel->toolTip(), U("Nápověda i tak"));

    // Combo items are not translated by default; listing a combo box in the
    // exceptions switches it on. The chosen index stays.
    EXPECT_EQ(f.combo->itemText(1), "medium");
    ASSERT_EQ(f.excludedCombo->count(), 3);
    EXPECT_EQ(f.excludedCombo->itemText(1), U("středně"));
    EXPECT_EQ(f.excludedCombo->currentIndex(), 1);

    // Radio groups always; their captions, like group boxes', are padded.
    EXPECT_EQ(f.radio->items, (QStringList{U("Základní"), U("Pokročilé"), "Expert"}));
    EXPECT_EQ(f.radio->itemIndex, 2);
    EXPECT_EQ(f.radio->title(), U(" Úroveň "));
    EXPECT_EQ(f.group->title(), U(" Nastavení "));
    EXPECT_EQ(f.done->title(), " Hotovo ");

    EXPECT_EQ(f.memo->toPlainText(), "a\nb\nc");
    EXPECT_EQ(f.excludedMemo->toPlainText(), U("první\ndruhý"));
    EXPECT_EQ(f.edit->text(), U("jméno"));  // edits keep their text
    EXPECT_EQ(f.tree->headerItem()->text(0), U("Název"));
    EXPECT_EQ(f.tree->headerItem()->text(1), "Hodnota");
    // Descriptions translated, masks kept from the dialog.
    EXPECT_EQ(GetDialogFilter(f.dialog), "Konfigurace (*.xml)|*.xml|V\x9A" "echno|*.*");
    EXPECT_EQ(f.dialog->nameFilters(), (QStringList{"Konfigurace (*.xml)", U("Všechno (*.*)")}));
    EXPECT_EQ(f.tabs->tabText(0), U("Obecné"));
    EXPECT_EQ(f.button->text(), U("&Budiž"));
    EXPECT_EQ(f.button->toolTip(), U("Uloží nastavení"));
    EXPECT_EQ(f.unnamed->text(), U("beze jména"));

    for (const char* c : {"FormTest.FormTest", "FormTest.LabelPort", "FormTest.RGroupLevel", "FormTest.ButtonOK"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), c), seen.end()) << c;

    // With a device suffix its own section wins, the rest falls back.
    t.language.SetAllFormsSuffix(".19D382");
    t.language.TranslateForms(&f.form);
    EXPECT_EQ(f.button->text(), "&Zapsat");
    EXPECT_EQ(f.label->toolTip(), U("Sériový port zařízení"));
}

TEST(FormTranslation, AllFormsAndWindowsCreatedLater) {
    Translator t;
    TestForm f;
    t.language.TranslateForms();
    EXPECT_EQ(f.form.windowTitle(), U("Zkušební okno"));

    // A window created now is translated once the event loop runs.
    QWidget later;
    later.setObjectName("FormLater");
    later.setWindowTitle("Later");
    QLabel* label = Add<QLabel>(&later, "LabelLater");
    label->setText("later");
    EXPECT_EQ(later.windowTitle(), "Later");
    EXPECT_TRUE(test::RunLoopUntil([&] { return label->text() == U("Přeloženo později"); }));
    EXPECT_EQ(later.windowTitle(), U("Pozdější okno"));

    // So is a frame placed on a form: in its form's section. A frame gone
    // before the loop runs is passed over.
    auto* frame = new QWidget;
    frame->setObjectName("FrameDevice");
    QPushButton* ok = Add<QPushButton>(frame, "ButtonOK");
    ok->setText("OK");
    frame->setParent(f.page);
    auto* gone = new QWidget(&f.form);
    Add<QLabel>(gone, "LabelPort");
    delete gone;
    EXPECT_TRUE(test::RunLoopUntil([&] { return ok->text() == U("&Budiž"); }));

    // A frame whose host has no name has no section to look its texts up in:
    // it keeps them rather than showing its components' names.
    QWidget host;
    auto* hosted = Add<QWidget>(&host, "FrameHosted");
    QPushButton* cancel = Add<QPushButton>(hosted, "ButtonOK");
    cancel->setText("Storno");
    t.language.TranslateForms(hosted);
    EXPECT_EQ(cancel->text(), "Storno");
}

TEST(FormTranslation, AnItemCountBeyondReasonIsBounded) {
    Translator t;
    QWidget form;
    form.setObjectName("FormTest");
    QComboBox* combo = Add<QComboBox>(&form, "ComboHugeExcluded");
    combo->addItems({"a", "b"});
    t.language.TranslateComponent("FormTest", combo);
    EXPECT_EQ(combo->count(), 32767);
    EXPECT_EQ(combo->itemText(1), "b");
}

TEST(FormTranslation, ComponentTextsAndHintsOfEachKind) {
    QWidget form;
    form.setWindowTitle("Okno");
    QLabel label("Text", &form);
    QWidget plain(&form);
    plain.setObjectName("Plain");
    plain.setToolTip("tip");
    bool found = true;
    EXPECT_EQ(VOrvLanguageGui::GetComponentText(&form, found), "Okno");
    EXPECT_TRUE(found);
    EXPECT_EQ(VOrvLanguageGui::GetComponentText(&plain, found), "_Plain");
    EXPECT_FALSE(found);
    EXPECT_EQ(VOrvLanguageGui::GetComponentText(&plain, found), "_Plain");
    EXPECT_TRUE(found);  // inverted again
    found = true;
    EXPECT_EQ(VOrvLanguageGui::GetComponentHint(&plain, found), "tip");
    EXPECT_TRUE(found);
    QObject nonVisual;
    EXPECT_EQ(VOrvLanguageGui::GetComponentHint(&nonVisual, found), "_");
    EXPECT_FALSE(found);

    CheckControl check(&form);
    check.text = " Zapnuto\r\n";
    found = true;
    EXPECT_EQ(VOrvLanguageGui::GetComponentText(&check, found), "Zapnuto");
    EXPECT_TRUE(found);
    VOrvLanguageGui::SetComponentText(&check, "Vypnuto");
    EXPECT_EQ(check.text, "Vypnuto");

    VOrvLanguageGui::SetComponentText(&label, "<b>x</b>");
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), "<b>x</b>");

    // A menu's text is its title; an action's hint is its own, not its text.
    QMenu menu("&Soubor", &form);
    VOrvLanguageGui::SetComponentText(&menu, "&File");
    EXPECT_EQ(menu.title(), "&File");
    EXPECT_EQ(VOrvLanguageGui::GetComponentText(&menu, found), "&File");
    QAction* action = menu.addAction("&Konec");
    EXPECT_EQ(VOrvLanguageGui::GetComponentHint(action, found), "");
    action->setToolTip("Ukončí program");
    EXPECT_EQ(VOrvLanguageGui::GetComponentHint(action, found), FromQString(U("Ukončí program")));
}

// A dialog filters by the masks of its filter: a description's own masks in
// parentheses are replaced by them.
TEST(FormTranslation, DialogFiltersShowTheMasksTheyFilterBy) {
    const std::pair<std::string, QStringList> cases[] = {
        {"Konfigurace|*.xml;*.eep|Dump|*.eep", {"Konfigurace (*.xml *.eep)", "Dump (*.eep)"}},
        {"Konfigurace (*.xml)|*.xml;*.eep", {"Konfigurace (*.xml *.eep)"}},
        {"|*.*", {"*.*"}},
    };
    for (const auto& [filter, entries] : cases) EXPECT_EQ(QtNameFilters(filter), entries) << filter;
}

// The language chooser: one item a language, 16 pixels high with its flag,
// kept on the current language wherever the switch came from; a pick
// switches at once; a combo let go is emptied and switches nothing more.
TEST(LangCombo, ChoosesTheLanguageAndLetsGoOfAnOldCombo) {
    Translator t;
    const auto& languages = t.language.Languages();
    int czech = -1, other = -1;
    for (std::size_t i = 0; i < languages.size(); ++i)
        (languages[i]->LanguageId == 0x0405 ? czech : other) = static_cast<int>(i);
    ASSERT_GE(czech, 0);
    ASSERT_GE(other, 0);
    const std::string czechName = languages[static_cast<std::size_t>(czech)]->Name;

    QComboBox combo, next;
    t.language.SetLangCombo(&combo);
    const auto expectMarked = [&](int current) {
        EXPECT_EQ(combo.currentIndex(), current);
        for (int i = 0; i < combo.count(); ++i)
            EXPECT_EQ(combo.itemData(i, Qt::FontRole).value<QFont>().bold(), i == current) << i;
    };
    ASSERT_EQ(combo.count(), static_cast<int>(languages.size()));
    for (int i = 0; i < combo.count(); ++i) {
        EXPECT_EQ(combo.itemText(i), ToQString(languages[static_cast<std::size_t>(i)]->Name));
        EXPECT_EQ(combo.itemData(i, Qt::SizeHintRole).toSize().height(), 16);
    }
    EXPECT_FALSE(combo.itemIcon(czech).isNull());  // the built-in flag
    expectMarked(czech);

    combo.setCurrentIndex(other);
    emit combo.activated(other);
    EXPECT_EQ(t.language.CurrentIndex(), other);
    expectMarked(other);

    t.language.SetLanguageByName(czechName);
    expectMarked(czech);
    t.language.ScanLanguageFiles(true);
    ASSERT_EQ(combo.count(), static_cast<int>(languages.size()));
    expectMarked(czech);

    t.language.SetLangCombo(&next);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(next.currentIndex(), czech);
    combo.addItems({"a", "b", "c", "d"});
    emit combo.activated(other);
    EXPECT_EQ(t.language.CurrentIndex(), czech);
    t.language.SetLangCombo(nullptr);
    EXPECT_EQ(next.count(), 0);
}

TEST(RichText, MarkupGivesStyledRunsAndEntities) {
    struct Case {
        const char* text;
        const char* plain;
        std::vector<TRichRun> runs;
    };
    const Case cases[] = {
        {"<B>slovo</B> &LT;1&GT;", "slovo <1>", {{0, 5, 'B'}}},
        {"<i>a</I><u>b&amp;c</u>", "ab&c", {{0, 1, 'I'}, {1, 3, 'U'}}},
        {"<B>a<I>b</B>c</I>", "abc", {{0, 2, 'B'}, {1, 2, 'I'}}},
        {"x<FONT color=red>y</FONT>&nbsp;z", "xyz", {}},
        {"a<b", "a", {}},   // an unclosed tag is dropped
        {"a&lt", "a", {}},
    };
    for (const Case& c : cases) {
        std::vector<TRichRun> runs;
        EXPECT_EQ(ParseRichText(c.text, runs), c.plain) << c.text;
        EXPECT_EQ(runs, c.runs) << c.text;
    }

    QTextEdit edit;
    VOrvLanguageGui::SetRichText(&edit, "<B>slovo</B> &LT;1&GT;");
    EXPECT_EQ(edit.toPlainText(), "slovo <1>");
    QTextCursor cursor(edit.document());
    cursor.setPosition(3);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(7);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(edit.textCursor().position(), 0);
}

}  // namespace
}  // namespace qv

#include "form_translation_test.moc"
