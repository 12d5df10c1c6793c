#pragma once

#include <QModelIndex>

#include <functional>

class QTreeView;

// A tree view finds a row's place among its laid-out rows by walking them from the last row
// it looked up. After a far jump in a million rows (a find, a reload putting the author's
// place back) that walk reads every row between, and the first read of rows the view laid out
// long before held the window for 50 ms and more. The rows lie in the outline's order, so a
// binary search by outline position finds a row's place in a few reads; the hint starts the
// view's own walk there, and the walk ends at once.
class ViewRowHint
{
public:
    // The outline position of the node at an index, or -1 when it is not known.
    using PositionOf = std::function<int(const QModelIndex &)>;

    ViewRowHint(QTreeView &view, PositionOf positionOf);

    // Starts the view's next look-up of a row at index's row. Does nothing while the rows
    // wait to be laid out again, for a row not laid out (under a collapsed parent), or when a
    // position is not known: the view then walks as it would have.
    void Before(const QModelIndex &index) const;

private:
    QTreeView &view_;
    PositionOf positionOf_;
};
