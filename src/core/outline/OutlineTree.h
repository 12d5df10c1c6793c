#pragma once

#include "core/outline/MemoryBudget.h"
#include "core/outline/OutlineNode.h"
#include "core/outline/OutlineStorage.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vl {

class AlphabeticalOrder;
class OutlineTree;

// Told of every structural change, so that a view can follow the tree.
class OutlineObserver
{
public:
    virtual ~OutlineObserver() = default;
    // parent is nullptr for the top level; rows are first..last inclusive.
    virtual void NodesAboutToBeInserted(OutlineNode *parent, int first, int last) = 0;
    virtual void NodesInserted() = 0;
    virtual void NodesAboutToBeRemoved(OutlineNode *parent, int first, int last) = 0;
    virtual void NodesRemoved() = 0;
    virtual void NodeTextChanged(OutlineNode *node) = 0;
    // Anything larger (sort, copy, clear): the view must rebuild.
    virtual void TreeAboutToBeReset() = 0;
    virtual void TreeReset() = 0;
};

// An ordered tree of 8-bit text nodes addressed by 0-based pre-order position.
class OutlineTree
{
public:
    using Node = OutlineNode *;
    using NodeCompare = std::function<int(const OutlineNode &, const OutlineNode &)>;

    // Without a node limit of its own the tree holds what its memory budget allows, up to
    // the largest count a position can address.
    static constexpr int kDefaultNodeLimit = 2'000'000'000;
    // What a node is charged to the memory budget besides the text it owns: the node itself,
    // its place among its siblings and in the position index.
    static const std::size_t kNodeBytes;

    OutlineTree();
    ~OutlineTree();
    OutlineTree(const OutlineTree &) = delete;
    OutlineTree &operator=(const OutlineTree &) = delete;

    int NodeCount() const;
    Node NodeAt(int position) const; // fails with ETreeError "Invalid index"
    Node FirstNode() const;
    Node NextNode(Node node) const;
    // The pre-order predecessor: the previous sibling's last descendant, else the parent;
    // nullptr before the first node.
    Node PreviousNode(Node node) const;
    // The last node in pre-order; nullptr for an empty tree.
    Node LastNode() const;
    // NextNode and PreviousNode through the position index where it holds node: a walk over
    // the index reads one array instead of each node's relatives scattered in memory, and has
    // the nodes and texts a few positions on fetched ahead. position: node's position when the
    // caller knows it (else -1); set to the result's, or -1.
    Node NextInOrder(Node node, int &position) const;
    Node PreviousInOrder(Node node, int &position) const;
    // node's pre-order position when the position index holds it, else -1.
    int KnownPosition(const OutlineNode *node) const;
    // Extends the position index over the whole tree, asking timeUp every few thousand nodes;
    // true once it holds every node.
    bool CompleteIndex(const std::function<bool()> &timeUp) const;
    // The nodes in the order they lie in memory (see OutlineStorage::Block).
    std::size_t StoredBlockCount() const;
    std::pair<const OutlineNode *, std::size_t> StoredBlock(std::size_t block) const;
    int TopLevelCount() const;
    Node TopLevelNode(int row) const;
    // The children of parent, or the top-level nodes when parent is nullptr.
    int ChildCountOf(Node parent) const;
    Node ChildOf(Node parent, int row) const;

    // parent == nullptr adds a top-level node. A text that lies in a block the tree holds
    // (see HoldTextBlocks) is kept as a view of it; any other is copied.
    // line: the theme line the node comes from (see OutlineNode::Line).
    Node AppendChild(Node parent, std::string_view text, int line = 0);
    // The same with text followed by tail, copied once into the tree's own storage: a long
    // text is never joined first elsewhere.
    Node AppendJoinedChild(Node parent, std::string_view text, std::string_view tail, int line);
    Node PrependChild(Node parent, std::string_view text, int line = 0);
    int NodeLevel(Node node) const { return node->Level(); }
    std::string_view NodeText(Node node) const { return node->Text(); }
    void SetNodeText(Node node, std::string_view text);
    // The copy node's long text lies in, whole, for a list of names to keep viewing instead
    // of copying it again; null for a short text or a view.
    std::shared_ptr<const std::string> SharedTextOf(Node node) const;
    void DeleteNode(Node node);
    // Removes every child of node, with their descendants; node itself stays.
    void DeleteChildren(Node node);
    void Clear();
    // Replaces every node by a copy of other's; texts longer than 255 characters are cut to 255.
    // pause, when given, is called every few thousand nodes while the copy is made and the
    // tree still holds its old nodes (a window lets itself repaint there).
    void CopyNodesFrom(const OutlineTree &other, const std::function<void()> &pause = {});
    bool HasChildNodes(Node node) const { return node->ChildCount() > 0; }

    // Sorts node's children with the node comparison: the compare handler if set, else
    // the locale's case-sensitive alphabetical comparison.
    void SortChildren(Node node);
    // Top level case-insensitively, then every node's children by SortChildren, in pre-order.
    bool SortAlphabetically();
    void SetCompareHandler(NodeCompare handler);
    bool HasCompareHandler() const;

    // Hands the outline lines (level spaces, then the text), each ended by CR LF, to write in
    // pieces of about a megabyte, so that a deep outline, which writes far more indent than
    // it holds text, is never held whole. Stops and returns false as soon as write does.
    // OutlineFile writes them to a file.
    using ByteWriter = std::function<bool(const char *bytes, std::size_t size)>;
    bool WriteOutline(const ByteWriter &write) const;

    // At least 1; a tree that already holds more keeps its nodes but takes no new ones.
    // Past it, growing fails with EOutlineLimit "The outline cannot hold more than N nodes".
    void SetNodeLimit(int limit);
    int NodeLimit() const;
    // The budget the tree charges its nodes and texts to; by default one of its own with the
    // default limit. Trees that share one stay within it together. budget must outlive the
    // tree or the next call.
    void UseMemoryBudget(MemoryBudget &budget);
    const MemoryBudget &Budget() const;

    void SetObserver(OutlineObserver *observer);

    // Keeps blocks alive with the tree's present nodes, so that texts lying in them are held
    // as views instead of copies (the lines of a theme file read whole). A copy of the tree
    // holds them as well.
    void HoldTextBlocks(const std::vector<std::shared_ptr<const std::string>> &blocks);
    // Lets go of the held blocks that no node's text lies in any more (an earlier theme's).
    void ReleaseUnusedTextBlocks();

private:
    struct Impl;
    Node InsertChild(Node parent, size_t row, std::string_view text, std::string_view tail,
                     int line);
    // charged: what content's nodes were already charged to the budget.
    void ReplaceContent(std::unique_ptr<OutlineStorage> content, int count, size_t charged);
    // order == nullptr sorts with the compare handler.
    void SortSiblings(OutlineChildren &siblings, const AlphabeticalOrder *order) const;

    std::unique_ptr<Impl> d_;
};

} // namespace vl
