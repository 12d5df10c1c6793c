/*
 * Presents the outline tree to Qt's views and passes the tree's change notices on as model
 * signals. The notices come in pairs around a change: the first stores in passedOn_ whether it was
 * passed on, so that the second ends only what was begun. Between BeginCommand and EndCommand
 * changes are counted, and past kFollowedChanges the model shows itself empty until EndCommand
 * resets it.
 */
#include "app/controls/tree/OutlineModel.h"

#include "core/text/AnalysisErrors.h"
#include "core/text/Windows1252.h"

OutlineModel::OutlineModel(vl::OutlineTree &tree, QObject *parent)
    : QAbstractItemModel(parent), tree_(tree)
{
    tree_.SetObserver(this);
}

OutlineModel::~OutlineModel()
{
    // The tree is only referenced and must outlive the model; it must not notify an observer that
    // is gone.
    tree_.SetObserver(nullptr);
}

vl::OutlineNode *OutlineModel::NodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<vl::OutlineNode *>(index.internalPointer()) : nullptr;
}

QModelIndex OutlineModel::IndexOf(vl::OutlineNode *node) const
{
    if (node == nullptr || hidden_)
        return {};
    // The node's address travels in the index and NodeOf reads it back, so an index must not be
    // used after its node is gone.
    return createIndex(node->Row(), 0, node);
}

void OutlineModel::BeginCommand()
{
    inCommand_ = true;
    changesInCommand_ = 0;
}

bool OutlineModel::EndCommand()
{
    inCommand_ = false;
    changesInCommand_ = 0;
    if (!hidden_)
        return false;
    // The views read the finished tree anew. A reset drops their selection and expanded rows,
    // which is why the caller is told of it by true.
    beginResetModel();
    hidden_ = false;
    endResetModel();
    return true;
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (hidden_ || column != 0 || row < 0)
        return {};
    vl::OutlineNode *parentNode = NodeOf(parent);
    if (parentNode == nullptr) {
        if (row >= tree_.TopLevelCount())
            return {};
        return createIndex(row, 0, tree_.TopLevelNode(row));
    }
    if (row >= parentNode->ChildCount())
        return {};
    return createIndex(row, 0, parentNode->Child(row));
}

QModelIndex OutlineModel::parent(const QModelIndex &child) const
{
    vl::OutlineNode *node = NodeOf(child);
    // IndexOf turns a null parent into an invalid index, which Qt takes as the top level.
    return node != nullptr ? IndexOf(node->Parent()) : QModelIndex();
}

int OutlineModel::rowCount(const QModelIndex &parent) const
{
    if (hidden_ || parent.column() > 0)
        return 0;
    vl::OutlineNode *node = NodeOf(parent);
    return node != nullptr ? node->ChildCount() : tree_.TopLevelCount();
}

int OutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool OutlineModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant OutlineModel::data(const QModelIndex &index, int role) const
{
    vl::OutlineNode *node = NodeOf(index);
    if (node != nullptr && hints_ && (role == Qt::DecorationRole || role == Qt::ToolTipRole))
        return hints_(*node, role);
    if (node == nullptr || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Cut before decoding, as one byte is one character. EditRole below gives the whole text,
    // since an edit of a cut one would lose the rest.
    if (role == Qt::DisplayRole)
        return vl::DecodeWindows1252(std::string_view(node->Text()).substr(0, kMaxDisplayedLength));
    return vl::DecodeWindows1252(node->Text());
}

bool OutlineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    vl::OutlineNode *node = NodeOf(index);
    if (node == nullptr || role != Qt::EditRole)
        return false;
    try {
        tree_.SetNodeText(node, vl::EncodeWindows1252(value.toString()));
    } catch (const vl::EOutlineLimit &) {
        return false; // past the memory budget the edit is refused; the text stays
    }
    emit NodeEdited(node);
    return true;
}

Qt::ItemFlags OutlineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool OutlineModel::FollowChange()
{
    if (hidden_)
        return false;
    // Outside a command there is no limit. Within one, change number kFollowedChanges + 1 hides
    // the tree, and later ones are no longer counted.
    if (inCommand_ && ++changesInCommand_ > kFollowedChanges) {
        HideTree();
        return false;
    }
    return true;
}

void OutlineModel::HideTree()
{
    beginResetModel();
    // Set between begin and end of the reset, because views ask for rows again when it ends and
    // must then find none.
    hidden_ = true;
    endResetModel();
}

void OutlineModel::NodesAboutToBeInserted(vl::OutlineNode *parent, int first, int last)
{
    passedOn_ = FollowChange();
    if (passedOn_)
        beginInsertRows(IndexOf(parent), first, last);
}

void OutlineModel::NodesInserted()
{
    if (passedOn_)
        endInsertRows();
    passedOn_ = false;
}

void OutlineModel::NodesAboutToBeRemoved(vl::OutlineNode *parent, int first, int last)
{
    passedOn_ = FollowChange();
    if (passedOn_)
        beginRemoveRows(IndexOf(parent), first, last);
}

void OutlineModel::NodesRemoved()
{
    if (passedOn_)
        endRemoveRows();
    passedOn_ = false;
}

void OutlineModel::NodeTextChanged(vl::OutlineNode *node)
{
    if (!FollowChange())
        return;
    const QModelIndex changed = IndexOf(node);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void OutlineModel::TreeAboutToBeReset()
{
    // A reset is a single signal however large the tree, so it is not counted as a change; a
    // hidden tree needs none.
    passedOn_ = !hidden_;
    if (passedOn_)
        beginResetModel();
}

void OutlineModel::TreeReset()
{
    if (passedOn_)
        endResetModel();
    passedOn_ = false;
}
