#pragma once

#include "core/outline/OutlineTree.h"

#include <QAbstractItemModel>

#include <functional>

// Shows a core outline tree to a view, one column, texts decoded as Windows-1252 and
// edited in place. It follows the tree through its observer interface; rows are served
// on demand from the nodes themselves.
//
// A command that changes the tree node by node tens of thousands of times would make the
// view follow every change; past a threshold of changes within one command the model
// hides the tree from the view until the command ends, then shows it with one reset.
class OutlineModel : public QAbstractItemModel, private vl::OutlineObserver
{
    Q_OBJECT
public:
    // Changes within one command before the view stops following them one by one.
    static constexpr int kFollowedChanges = 1000;
    // A row shows at most this many characters of its node's text: laying out a theme line
    // of megabytes on every paint would stall the window. Editing gets the whole text.
    static constexpr int kMaxDisplayedLength = 1000;

    explicit OutlineModel(vl::OutlineTree &tree, QObject *parent = nullptr);

    // What a node shows beside its text (icon, tooltip): given a node and a role, the data,
    // or an invalid value for none.
    using NodeHints = std::function<QVariant(const vl::OutlineNode &node, int role)>;
    void SetNodeHints(NodeHints hints) { hints_ = std::move(hints); }
    ~OutlineModel() override;

    vl::OutlineTree &Tree() const { return tree_; }
    vl::OutlineNode *NodeOf(const QModelIndex &index) const;
    QModelIndex IndexOf(vl::OutlineNode *node) const;

    // A command starts: count its changes from zero.
    void BeginCommand();
    // The command has ended: a hidden tree is shown again. Returns whether it was hidden.
    bool EndCommand();
    bool IsHidden() const { return hidden_; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;

signals:
    // The author changed a node's text in place (the commands change texts through the tree).
    void NodeEdited(vl::OutlineNode *node);

private:
    void NodesAboutToBeInserted(vl::OutlineNode *parent, int first, int last) override;
    void NodesInserted() override;
    void NodesAboutToBeRemoved(vl::OutlineNode *parent, int first, int last) override;
    void NodesRemoved() override;
    void NodeTextChanged(vl::OutlineNode *node) override;
    void TreeAboutToBeReset() override;
    void TreeReset() override;

    // True when the view is to be told of this change one by one.
    bool FollowChange();
    void HideTree();

    vl::OutlineTree &tree_;
    NodeHints hints_;
    int changesInCommand_ = 0;
    bool inCommand_ = false;
    bool hidden_ = false;
    // Whether the pending About-to notification was passed on, so its end is too.
    bool passedOn_ = false;
};
