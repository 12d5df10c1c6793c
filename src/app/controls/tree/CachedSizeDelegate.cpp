/*
 * Answers sizeHint from a map keyed by each row's internal pointer. Model signals clear it before
 * rows go away or are laid out anew, and a data change erases just the rows concerned where it
 * can.
 */
#include "app/controls/tree/CachedSizeDelegate.h"

#include <QAbstractItemModel>

CachedSizeDelegate::CachedSizeDelegate(QAbstractItemModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
{
    connect(&model, &QAbstractItemModel::dataChanged, this, &CachedSizeDelegate::ForgetRows);
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CachedSizeDelegate::Forget);
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, &CachedSizeDelegate::Forget);
    connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, this, &CachedSizeDelegate::Forget);
}

QSize CachedSizeDelegate::sizeHint(const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const void *row = index.internalPointer();
    // Other columns would share the row's key, so their sizes are not remembered.
    if (row == nullptr || index.column() != 0)
        return QStyledItemDelegate::sizeHint(option, index);
    if (const auto known = sizes_.find(row); known != sizes_.end())
        return known->second;
    if (sizes_.size() >= kMostRows)
        sizes_.clear();
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    sizes_.emplace(row, size);
    return size;
}

void CachedSizeDelegate::ForgetRows(const QModelIndex &first, const QModelIndex &last)
{
    // Rows 0 to 64, a difference of 64, are still erased one by one; a wider range, or ends under
    // different parents, clears the whole map.
    if (first.parent() != last.parent() || last.row() - first.row() > 64) {
        Forget();
        return;
    }
    for (int row = first.row(); row <= last.row(); ++row)
        sizes_.erase(first.siblingAtRow(row).internalPointer());
}
