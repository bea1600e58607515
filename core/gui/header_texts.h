// The column captions and hints of a table model, kept so that the form
// translation can set them (setHeaderData) like a tree widget's header.
#pragma once

#include <QStringList>
#include <QVariant>

namespace qv {

class THeaderTexts {
public:
    explicit THeaderTexts(QStringList Captions) : captions_(std::move(Captions)), hints_(captions_.size()) {}

    int Count() const { return static_cast<int>(captions_.size()); }
    // For headerData: a column's caption or hint, else nothing.
    QVariant Data(int Section, Qt::Orientation Orientation, int Role) const {
        if (Orientation != Qt::Horizontal || Section < 0 || Section >= Count()) return {};
        if (Role == Qt::DisplayRole) return captions_[Section];
        if (Role == Qt::ToolTipRole && !hints_[Section].isEmpty()) return hints_[Section];
        return {};
    }
    // For setHeaderData: true when the caption or hint changed.
    bool SetData(int Section, Qt::Orientation Orientation, const QVariant& Value, int Role) {
        if (Orientation != Qt::Horizontal || Section < 0 || Section >= Count()) return false;
        QString& text = Role == Qt::DisplayRole ? captions_[Section] : hints_[Section];
        if ((Role != Qt::DisplayRole && Role != Qt::ToolTipRole) || text == Value.toString()) return false;
        text = Value.toString();
        return true;
    }

private:
    QStringList captions_;
    QStringList hints_;
};

}  // namespace qv
