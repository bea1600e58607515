// Column headings a user cannot match with their columns: below a widget
// (a device frame's sheet), the columns of controls (three or more controls
// of one class, one above the other at one place and width) and the labels
// that stand just above them as their headings, and what is wrong with them:
// a column under two headings' texts, a heading on that line over no column
// (its column stands under its neighbour's text), two headings whose texts
// come so near that they read as one caption, and a column's caption that
// stands below it (a label just below the last control of a column without
// a heading, over it or just beside it, that heads no column) where a user
// looks for it above.
// Measured as the window shows them, for the window tests; the window is
// shown (laid out) first.
#pragma once

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace qv::test {

// The least room between two headings' texts that reads as two captions:
// a few spaces' worth, not the one space of a caption's own words.
inline constexpr int kHeadingGap = 10;
// How far above its column's first control a heading stands at the most.
inline constexpr int kHeadingReach = 30;

// Where a label's text stands on its line, in its parent's coordinates.
struct TTextSpan {
    int Left = 0;
    int Right = 0;  // past the last pixel
};

inline TTextSpan LabelTextSpan(const QLabel* label) {
    const QRect g = label->geometry();
    int width = std::min(g.width(), label->sizeHint().width());
    if (label->wordWrap()) {
        const QRect lines = label->fontMetrics().boundingRect(QRect(0, 0, g.width(), INT_MAX / 2), Qt::TextWordWrap,
                                                              label->text());
        width = std::min(g.width(), lines.width());
    }
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int left = g.left();
    if (align & Qt::AlignRight) left = g.right() + 1 - width;
    if (align & Qt::AlignHCenter) left = g.left() + (g.width() - width) / 2;
    return {left, left + width};
}

inline bool Overlap(int left1, int right1, int left2, int right2) { return left1 < right2 && left2 < right1; }

// What a user cannot match, one line each; empty when every heading stands
// over its column.
inline std::vector<std::string> HeadingsOutOfTheirColumns(QWidget* root, int gap = kHeadingGap) {
    struct TColumn {
        QWidget* parent;
        int left, right, top;
        int bottom;  // past its last control
        std::string name;  // of its first control
    };
    struct THeading {
        const QLabel* label;
        TTextSpan span;
        QRect box;
        std::vector<const TColumn*> columns;
    };
    std::vector<std::string> faults;
    const auto name = [](const QWidget* w) {
        return w->objectName().toStdString() + " \"" + w->property("text").toString().toStdString() + "\"";
    };

    // The columns, by parent, class, place and width.
    std::map<std::tuple<QWidget*, std::string, int, int>, std::vector<QWidget*>> grouped;
    std::vector<const QLabel*> labels;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || !w->parentWidget()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A turned caption reads along its column, not across the line.
            if (!label->text().isEmpty() && !label->inherits("qv::TRotateLabel")) labels.push_back(label);
            continue;
        }
        // Only what a parent places itself: a control's own parts are no
        // column; nor are controls with a caption of their own.
        if (w->parentWidget() != root && !w->parentWidget()->property("imageIndex").isValid() &&
            !w->parentWidget()->inherits("QGroupBox"))
            continue;
        if (qobject_cast<QAbstractButton*>(w) && !w->property("text").toString().isEmpty()) continue;
        grouped[{w->parentWidget(), w->metaObject()->className(), w->x(), w->width()}].push_back(w);
    }
    std::vector<TColumn> columns;
    for (const auto& [key, controls] : grouped) {
        if (controls.size() < 3) continue;
        const auto byTop = [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); };
        const QWidget* first = *std::min_element(controls.begin(), controls.end(), byTop);
        const QWidget* last = *std::max_element(controls.begin(), controls.end(), byTop);
        columns.push_back({std::get<0>(key), std::get<2>(key), std::get<2>(key) + std::get<3>(key), first->y(),
                           last->geometry().bottom() + 1, first->objectName().toStdString()});
    }

    // A label beside a control on its line is that control's caption.
    const auto captions = [root](const QLabel* label) {
        const TTextSpan span = LabelTextSpan(label);
        const QRect box = label->geometry();
        for (const QWidget* w : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == label || qobject_cast<const QLabel*>(w) || !w->isVisibleTo(root)) continue;
            const QRect g = w->geometry();
            if (Overlap(g.top(), g.bottom() + 1, box.top(), box.bottom() + 1) && g.left() >= span.Right &&
                g.left() - span.Right <= 16)
                return true;
        }
        return false;
    };
    std::erase_if(labels, captions);

    // The headings: the labels just above a column, over it (the nearest
    // line of them; a label higher up heads a group of columns).
    std::vector<THeading> headings;
    for (const QLabel* label : labels) headings.push_back({label, LabelTextSpan(label), label->geometry(), {}});
    for (const TColumn& c : columns) {
        int nearest = INT_MIN;
        for (const THeading& h : headings) {
            const int bottom = h.box.bottom() + 1;
            if (h.label->parentWidget() != c.parent || bottom > c.top + 2 || c.top - bottom > kHeadingReach ||
                !Overlap(h.span.Left, h.span.Right, c.left, c.right))
                continue;
            nearest = std::max(nearest, bottom);
        }
        for (THeading& h : headings)
            if (h.label->parentWidget() == c.parent && h.box.bottom() + 1 == nearest &&
                Overlap(h.span.Left, h.span.Right, c.left, c.right))
                h.columns.push_back(&c);
    }
    // A column's caption below it: a label just below the rows of a column
    // that has no label just above it, over the column or beside it within
    // reach (a caption that ends where the column began, before its
    // neighbours' captions pushed it on), heading no column. A user looks
    // for it above, as for every other column's.
    for (const THeading& below : headings) {
        if (!below.columns.empty()) continue;
        const TColumn* nearest = nullptr;
        int nearestApart = INT_MAX;
        for (const TColumn& c : columns) {
            const int down = below.box.top() - c.bottom;
            if (below.label->parentWidget() != c.parent || down < -2 || down > kHeadingReach) continue;
            // Headed: a label's box stands just above it, over it.
            const bool headed = std::any_of(labels.begin(), labels.end(), [&](const QLabel* above) {
                const QRect box = above->geometry();
                return above->parentWidget() == c.parent && box.bottom() + 1 <= c.top + 2 &&
                       c.top - (box.bottom() + 1) <= kHeadingReach && Overlap(box.left(), box.right() + 1, c.left, c.right);
            });
            if (headed) continue;
            const int apart = std::max({0, c.left - below.span.Right, below.span.Left - c.right});
            if (apart <= kHeadingReach && apart < nearestApart) {
                nearest = &c;
                nearestApart = apart;
            }
        }
        if (nearest)
            faults.push_back(name(below.label) + " stands below the column of " + nearest->name +
                             ": its heading goes above it");
    }
    std::erase_if(headings, [](const THeading& h) { return h.columns.empty(); });
    for (const TColumn& c : columns) {
        std::vector<const THeading*> over;
        for (const THeading& h : headings)
            if (std::find(h.columns.begin(), h.columns.end(), &c) != h.columns.end()) over.push_back(&h);
        if (over.size() > 1)
            faults.push_back("the column of " + c.name + " stands under " + name(over[0]->label) + " and " +
                             name(over[1]->label));
    }

    // Each line of headings with the other labels on it over its columns.
    std::vector<const THeading*> done;
    for (const THeading& h : headings) {
        if (std::find(done.begin(), done.end(), &h) != done.end()) continue;
        std::vector<const THeading*> line;
        int extentLeft = INT_MAX, extentRight = INT_MIN;
        for (const THeading& other : headings) {
            if (other.label->parentWidget() != h.label->parentWidget() ||
                !Overlap(other.box.top(), other.box.bottom() + 1, h.box.top(), h.box.bottom() + 1))
                continue;
            line.push_back(&other);
            done.push_back(&other);
            for (const TColumn* c : other.columns) {
                extentLeft = std::min(extentLeft, c->left);
                extentRight = std::max(extentRight, c->right);
            }
        }
        std::vector<std::pair<TTextSpan, const QLabel*>> texts;
        for (const THeading* l : line) texts.push_back({l->span, l->label});
        for (const QLabel* label : labels) {
            if (label->parentWidget() != h.label->parentWidget()) continue;
            if (std::any_of(line.begin(), line.end(), [&](const THeading* l) { return l->label == label; })) continue;
            const QRect box = label->geometry();
            const TTextSpan span = LabelTextSpan(label);
            if (!Overlap(box.top(), box.bottom() + 1, h.box.top(), h.box.bottom() + 1) ||
                !Overlap(span.Left, span.Right, extentLeft, extentRight))
                continue;
            faults.push_back(name(label) + " heads no column: its column stands under its neighbour's text");
            texts.push_back({span, label});
        }
        std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first.Left < b.first.Left; });
        for (std::size_t i = 1; i < texts.size(); ++i) {
            const int apart = texts[i].first.Left - texts[i - 1].first.Right;
            if (apart < gap)
                faults.push_back(name(texts[i - 1].second) + " and " + name(texts[i].second) + " run together (" +
                                 std::to_string(apart) + " pixels apart)");
        }
    }
    return faults;
}

}  // namespace qv::test
