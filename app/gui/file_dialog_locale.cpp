#include "app/gui/file_dialog_locale.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace qv {
namespace {

// The file system model's columns.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

class TDatesInLanguage final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        // The model's own texts are written in the system's locale.
        if (source.column() == kDateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        if (source.column() == kSizeColumn && !files->isDir(source))
            return QLocale().formattedDataSize(files->size(source));
        return QIdentityProxyModel::data(index, role);
    }
};

// The dialog sizes its columns for the texts of an American date and size:
// a language's may be wider (a year of four digits). The width the column
// gained.
int FitColumn(QTreeView& list, int column, const QString& widest) {
    const QFontMetrics metrics(list.font());
    const int needed = metrics.horizontalAdvance(widest) + 2 * metrics.horizontalAdvance(QLatin1Char('x'));
    QHeaderView* header = list.header();
    const int had = header->sectionSize(column);
    if (needed <= had) return 0;
    header->resizeSection(column, needed);
    return needed - had;
}

}  // namespace

void ShowDatesInLanguage(QFileDialog& dialog) {
    dialog.setProxyModel(new TDatesInLanguage(&dialog));
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QLocale locale;
        const int gained =
            FitColumn(*list, kDateColumn,
                      locale.toString(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 59)), QLocale::ShortFormat)) +
            FitColumn(*list, kSizeColumn, locale.formattedDataSize(Q_INT64_C(1023) * 1024 * 1024 - 1));
        // The dialog grows with its columns, so the list shows them all.
        if (gained > 0) dialog.resize(dialog.width() + gained, dialog.height());
    }
}

}  // namespace qv
