/*
 * Finds a row among the view's laid-out rows by binary search on outline positions and leaves its
 * place in lastViewedItem, where the view's own look-up begins. Both the rows and that field
 * belong to Qt's private QTreeViewPrivate, so a change of Qt version can break this code.
 */
#include "app/controls/tree/ViewRowHint.h"

// The view's private part names these without including them.
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <QtWidgets/private/qtreeview_p.h>

#include <utility>

ViewRowHint::ViewRowHint(QTreeView &view, PositionOf positionOf)
    : view_(view), positionOf_(std::move(positionOf))
{
}

void ViewRowHint::Before(const QModelIndex &index) const
{
    const auto &d = *static_cast<QTreeViewPrivate *>(QObjectPrivate::get(&view_));
    if (!index.isValid() || d.delayedPendingLayout)
        return;
    // The laid-out rows hold the first column's index.
    const QModelIndex row = index.sibling(index.row(), 0);
    const int wanted = positionOf_(row);
    if (wanted < 0)
        return;
    const QList<QTreeViewItem> &rows = d.viewItems;
    qsizetype low = 0;
    qsizetype high = rows.size() - 1;
    // With rows at positions 0, 5 and 9, wanting 9 reads 5, then 9. Wanting 7 ends with low past
    // high and leaves the hint untouched.
    while (low <= high) {
        const qsizetype middle = low + (high - low) / 2;
        const int position = positionOf_(rows.at(middle).index);
        if (position < 0)
            return;
        if (position == wanted) {
            if (rows.at(middle).index == row)
                d.lastViewedItem = static_cast<int>(middle);
            return;
        }
        if (position < wanted)
            low = middle + 1;
        else
            high = middle - 1;
    }
}
