// The language the program speaks as a user meets it: a first start takes
// the language of the desktop's locale, and Qt's own file dialogs write the
// dates and sizes of their lists in the language chosen, not in the
// desktop's, with a folder's type in its word and nothing cut.
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSettings>
#include <QStyle>
#include <QTreeView>

#include <map>
#include <string>

#include "core/gui/qt_text.h"
#include "core/language.h"
#include "tests/core/gui/qt_app.h"
#include "tests/core/gui/text_fit.h"
#include "tests/core/language_test_util.h"
#include "tests/program/program_harness.h"

QV_QT_APP("screen_1024x740.json");

namespace qv {
namespace {

using test::ProgramHarness;

constexpr const char* kCzech = "\xC8" "esky";

// A first start (no language stored) under each locale: a locale of one of
// the three languages in any country is that language; the C locale, or
// none, is English; LANGUAGE names the language first, as gettext reads it.
TEST(StartLanguage, AFirstStartSpeaksTheLanguageOfTheDesktopsLocale) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
        const char* started;  // the language's name, Windows-1250
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, "C.UTF-8", nullptr, "English"},
        {nullptr, nullptr, "POSIX", nullptr, "English"},
        {nullptr, nullptr, "en_US.UTF-8", nullptr, "English"},
        {nullptr, nullptr, "en_GB.UTF-8", nullptr, "English"},
        {nullptr, nullptr, "de_AT.UTF-8", nullptr, "Deutsch"},
        {nullptr, nullptr, "de_DE.UTF-8", nullptr, "Deutsch"},
        {nullptr, nullptr, "cs_CZ.UTF-8", nullptr, kCzech},
        // No language of ours: the first of the list.
        {nullptr, nullptr, "sk_SK.UTF-8", nullptr, "Deutsch"},
        // LC_ALL before LC_MESSAGES before LANG; an empty one does not count.
        {nullptr, "cs_CZ.UTF-8", "de_DE.UTF-8", nullptr, kCzech},
        {"en_US.UTF-8", "cs_CZ.UTF-8", "de_DE.UTF-8", nullptr, "English"},
        {"C", nullptr, "de_DE.UTF-8", nullptr, "English"},
        {"", "", "cs_CZ.UTF-8", nullptr, kCzech},
        // LANGUAGE first, its first language of ours; not in the C locale.
        {nullptr, nullptr, "en_US.UTF-8", "de_AT:en", "Deutsch"},
        {nullptr, nullptr, "cs_CZ.UTF-8", "fr:sk:en_US", "English"},
        {nullptr, nullptr, "de_DE.UTF-8", "fr", "Deutsch"},
        {nullptr, nullptr, "C.UTF-8", "cs", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "-") + " LC_MESSAGES=" +
                     (c.lcMessages ? c.lcMessages : "-") + " LANG=" + (c.lang ? c.lang : "-") +
                     " LANGUAGE=" + (c.language ? c.language : "-"));
        const test::ScopedUserLocale locale(c.lcAll, c.lcMessages, c.lang, c.language);
        ProgramHarness program;
        ASSERT_TRUE(program.Start());
        const LanguageRecord* current = program.Language().CurrentRecord();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->Name, c.started);
        // And the windows speak it.
        const std::map<std::string, std::string> menu = {{kCzech, "&Soubor"}, {"Deutsch", "&Datei"},
                                                         {"English", "&File"}};
        auto* file = program.Main().findChild<QMenu*>("MenuFile");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(FromQString(file->title()), menu.at(c.started));
    }
}

// The sample dialog's list in each language: the dates and sizes of the
// samples as the language's locale writes them, whatever the desktop's is,
// whole in their columns.
TEST(StartLanguage, TheFileDialogsListWritesDatesAndSizesInTheLanguage) {
    ProgramHarness program;
    // Qt's dialog keeps its columns' widths among Qt's settings of the user:
    // none kept from runs before.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((program.dir / "qt").string()));
    ASSERT_TRUE(program.Start());
    const QString sample = QString::fromStdString((test::ShippedDataDir() / "samples" / "19-D3-82.xml").string());
    const QFileInfo info(sample);
    const std::pair<std::string, QLocale> languages[] = {
        {kCzech, QLocale(QLocale::Czech, QLocale::CzechRepublic)},
        {"Deutsch", QLocale(QLocale::German, QLocale::Germany)},
        {"English", QLocale(QLocale::English, QLocale::UnitedKingdom)}};
    for (const auto& [name, locale] : languages) {
        SCOPED_TRACE(name);
        program.ChooseLanguage(name);
        const QLocale writer = locale;
        QString date, size;
        bool seen = false, sizeFits = false, dateFits = false;
        test::WhenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                        [&](QWidget* w) {
                            auto* dialog = qobject_cast<QFileDialog*>(w);
                            auto* files = dialog->findChild<QFileSystemModel*>();
                            // The model fills itself from a thread of its own.
                            const QModelIndex row = files ? files->index(sample) : QModelIndex();
                            if (!row.isValid() || !files->lastModified(row).isValid()) return false;
                            const auto cell = [&](int column) {
                                const QModelIndex source = files->index(row.row(), column, row.parent());
                                auto* proxy = dialog->proxyModel();
                                return (proxy ? proxy->mapFromSource(source) : source).data().toString();
                            };
                            size = cell(1);
                            date = cell(3);
                            // Whole in their columns, beside the margins a cell keeps.
                            if (auto* list = dialog->findChild<QTreeView*>("treeView")) {
                                const QFontMetrics metrics(list->font());
                                const int margins =
                                    2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
                                // The widest a size is written: four digits before the unit grows.
                                const QString widest = writer.formattedDataSize(Q_INT64_C(1023) * 1024 * 1024 - 1);
                                const QHeaderView* columns = list->header();
                                sizeFits = columns->sectionSize(1) >= metrics.horizontalAdvance(widest) + margins;
                                dateFits = columns->sectionSize(3) >= metrics.horizontalAdvance(date) + margins;
                            }
                            seen = true;
                            dialog->reject();
                            return true;
                        });
        program.Main().findChild<QAction*>("MenuLoadExample")->trigger();
        ASSERT_TRUE(test::RunLoopUntil([&] { return seen; }, 20000));
        EXPECT_EQ(date, locale.toString(info.lastModified(), QLocale::ShortFormat));
        EXPECT_EQ(size, locale.formattedDataSize(info.size()));
        EXPECT_TRUE(dateFits) << date.toStdString();
        EXPECT_TRUE(sizeFits);
    }
}

// Each file dialog of the main window in each language, over a folder that
// holds a folder and a file of each kind the dialogs offer: no column,
// heading or place of the side bar is cut, and a folder's type is the
// language's word.
TEST(StartLanguage, TheFileDialogsShowTheirListsWholeAndAFoldersTypeInTheLanguage) {
    ProgramHarness program;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((program.dir / "qt").string()));
    ASSERT_TRUE(program.Start());
    // The report's dialog needs a configuration.
    ASSERT_TRUE(program.CreateNew(0x01DA02));
    program.Main().SetConfigSaved(true);
    const std::filesystem::path files = program.dir / "files";
    std::filesystem::create_directories(files / "configurations");
    const std::filesystem::path sample = test::ShippedDataDir() / "samples" / "01-DA-02.xml";
    for (const char* name : {"01-DA-02.xml", "01-DA-02.html"}) std::filesystem::copy_file(sample, files / name);
    test::WriteFile(files / "01-DA-02.eep", std::string("\x00\x01\x02\xFF\xFE\x00\x10", 7));
    const QString folder = QString::fromStdString(files.string());

    const std::pair<std::string, QString> languages[] = {
        {kCzech, "Složka"}, {"Deutsch", "Ordner"}, {"English", "Folder"}};
    for (const auto& [name, folderType] : languages) {
        program.ChooseLanguage(name);
        for (const char* action : {"MenuFileLoadDevCfg", "MenuLoadExample", "MenuFileSaveDevCfg", "MenuSaveReport"}) {
            SCOPED_TRACE(name + " " + action);
            QString type;
            std::string cut;
            bool seen = false;
            QElapsedTimer shown;
            test::WhenModal([](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                            [&](QWidget* w) {
                                auto* dialog = qobject_cast<QFileDialog*>(w);
                                if (QDir(dialog->directory()) != QDir(folder)) dialog->setDirectory(folder);
                                // The model fills itself from a thread of its own.
                                auto* model = dialog->findChild<QFileSystemModel*>();
                                const QModelIndex row = model ? model->index(folder + "/configurations") : QModelIndex();
                                if (!row.isValid() || !model->lastModified(row).isValid()) return false;
                                if (!shown.isValid()) shown.start();
                                // Laid out once it has been shown; given time to settle.
                                cut = test::CutReport(test::FindCutTexts(dialog));
                                if (!cut.empty() && shown.elapsed() < 20000) return false;
                                auto* proxy = dialog->proxyModel();
                                const QModelIndex cell = model->index(row.row(), 2, row.parent());
                                type = (proxy ? proxy->mapFromSource(cell) : cell).data().toString();
                                seen = true;
                                dialog->reject();
                                return true;
                            });
            program.Main().findChild<QAction*>(action)->trigger();
            ASSERT_TRUE(test::RunLoopUntil([&] { return seen; }, 60000));
            EXPECT_EQ(cut, "");
            EXPECT_EQ(type, folderType);
        }
    }
}

}  // namespace
}  // namespace qv
