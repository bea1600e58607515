#include "app/gui/file_dialog_locale.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QEvent>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringList>
#include <QTreeView>

#include <algorithm>

namespace qv {
namespace {

// The file system model's columns.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

class TListInLanguage final : public QIdentityProxyModel {
public:
    TListInLanguage(QString folderType, QObject* parent)
        : QIdentityProxyModel(parent), folderType_(std::move(folderType)) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        // The model's own texts are written in the system's locale.
        if (source.column() == kDateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        if (source.column() == kSizeColumn && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source));
        if (source.column() == kTypeColumn && files->isDir(source) && !folderType_.isEmpty()) return folderType_;
        return QIdentityProxyModel::data(index, role);
    }

private:
    QString folderType_;
};

// The width a cell needs for the widest of `texts`, and the column's
// heading; the column grows to it. The column's width afterwards.
int FitColumn(QTreeView& list, int column, const QStringList& texts) {
    const QFontMetrics metrics(list.font());
    QHeaderView* header = list.header();
    int needed = header->sectionSizeHint(column);
    for (const QString& text : texts)
        needed = std::max(needed, metrics.horizontalAdvance(text) + 2 * metrics.horizontalAdvance(QLatin1Char('x')));
    if (needed > header->sectionSize(column)) header->resizeSection(column, needed);
    return needed;
}

// The types the list writes: a folder's, and those of the files the
// dialog's filters let through (by their names; by their content they are
// what the file holds, or data of no known kind).
QStringList TypeTexts(const QFileDialog& dialog, const QString& folderType) {
    const QMimeDatabase types;
    QStringList texts{folderType, types.mimeTypeForName(QStringLiteral("application/octet-stream")).comment()};
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^ ;)]+)"));
    for (const QString& filter : dialog.nameFilters()) {
        for (auto match = pattern.globalMatch(filter); match.hasNext();) {
            const QString name = QStringLiteral("file.") + match.next().captured(1);
            for (const QMimeType& type : types.mimeTypesForFileName(name)) texts << type.comment();
        }
    }
    return texts;
}

// Grows a file dialog when it is first shown, laid out: until its list's
// view holds every column, the last one `lastWidth` wide.
class TGrowOnShow final : public QObject {
public:
    TGrowOnShow(QTreeView& list, int lastWidth, QWidget* dialog) : QObject(dialog), list_(&list), last_(lastWidth) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !dialog || !list_) return false;
        // Columns wider than the view (the last one at its own width)
        // show their length; narrower, the last one fills the view.
        const QHeaderView* header = list_->header();
        int needed = last_;
        for (int column = 0; column + 1 < header->count(); ++column)
            if (!header->isSectionHidden(column)) needed += header->sectionSize(column);
        const int missing = std::max(needed, header->length()) - list_->viewport()->width();
        if (missing > 0) {
            // Placed over its opener before it was shown: it stays there.
            dialog->setGeometry(dialog->x() - missing / 2, dialog->y(), dialog->width() + missing, dialog->height());
        }
        dialog->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QPointer<QTreeView> list_;
    int last_;
};

}  // namespace

void ShowListInLanguage(QFileDialog& dialog, const QString& folderType) {
    dialog.setProxyModel(new TListInLanguage(folderType, &dialog));
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list) return;
    // The dialog sizes its columns for the texts of an American date and
    // size and its side bar for English places: a language's may be wider
    // (a year of four digits, "Počítač").
    const QLocale locale;
    FitColumn(*list, kSizeColumn, {locale.formattedDataSize(Q_INT64_C(1023) * 1024 * 1024 - 1)});
    FitColumn(*list, kTypeColumn, TypeTexts(dialog, folderType));
    const int dateWidth =
        FitColumn(*list, kDateColumn,
                  {locale.toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 59)), QLocale::ShortFormat)});
    if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar")))
        places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth());

    // Once laid out, the dialog grows until the list shows every column
    // whole; the last one takes what is left, so it counts with what it
    // needs.
    dialog.installEventFilter(new TGrowOnShow(*list, dateWidth, &dialog));
}

}  // namespace qv
