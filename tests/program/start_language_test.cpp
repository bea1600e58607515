// The language the program speaks as a user meets it: a first start takes
// the language of the desktop's locale, and Qt's own file dialogs write the
// dates and sizes of their lists in the language chosen, not in the
// desktop's.
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QAction>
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

}  // namespace
}  // namespace qv
