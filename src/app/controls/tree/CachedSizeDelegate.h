#pragma once

#include <QSize>
#include <QStyledItemDelegate>

#include <unordered_map>

class QAbstractItemModel;

// The tree's item delegate, remembering each row's size. With its column sized to its
// contents, the tree measures up to a thousand rows around the shown ones after every node
// expanded or added, and measuring a text lays it out anew: a find that opens a node's parents
// measured the same rows again and again. A row is measured again once its data changes; every
// row once rows go away (their nodes' memory may be used again), the model is reset or laid
// out anew, or the view's font or style changes (Forget).
class CachedSizeDelegate : public QStyledItemDelegate
{
public:
    CachedSizeDelegate(QAbstractItemModel &model, QObject *parent);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void Forget() { sizes_.clear(); }

private:
    void ForgetRows(const QModelIndex &first, const QModelIndex &last);

    // Past this many rows remembered, they are forgotten all at once: a million-row tree
    // scrolled through from top to bottom would otherwise hold one entry per row.
    static constexpr std::size_t kMostRows = 100'000;
    mutable std::unordered_map<const void *, QSize> sizes_;
};
