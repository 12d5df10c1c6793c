/*
 * Keeps an ordered tree of text nodes and serves it by pre-order position, by walking, or as text
 * indented one blank per level. Nodes own their children, and structural changes keep row numbers,
 * node count, memory charge and position index in step. NodeAt extends the index on demand, while
 * FirstNode and NextNode need only links and rows. A copy of another tree is built aside and
 * swapped in by ReplaceContent. An observer, when set, is told before and after structural
 * changes, and after a change of text.
 */
#include "core/OutlineTree.h"

#include "core/AlphabeticalOrder.h"
#include "core/AnalysisErrors.h"
#include "core/OutputTarget.h"

#include <algorithm>
#include <numeric>

namespace vl {

namespace {

using NodeList = std::vector<std::unique_ptr<OutlineNode>>;

// In bytes, and applied by CopyNodesFrom alone: a text of 300 bytes arrives there as its first
// 255.
constexpr size_t kCopiedTextLimit = 255;
// Allocator bookkeeping, the pointer among the siblings, the entry in the position index.
constexpr size_t kNodeOverhead = 16 + 2 * sizeof(void *);

// Fails with EOutlineLimit when an outline of count nodes would pass the limit.
void RequireRoomFor(long long count, int limit)
{
    // Reaching the limit is allowed: with a limit of 10 the tenth node fits and the eleventh
    // throws.
    if (count > limit)
        throw EOutlineLimit("The outline cannot hold more than " + std::to_string(limit) +
                            " nodes");
}

} // namespace

const std::size_t OutlineTree::kNodeBytes = sizeof(OutlineNode) + kNodeOverhead;

// The tree's state and its bookkeeping. The helpers do not cover for each other: DestroySubtrees
// gives the bytes back but leaves count to its caller, and RenumberRows does not touch the index.
struct OutlineTree::Impl
{
    // Holds the top-level nodes; their parent_ stays nullptr.
    OutlineNode top;
    // Nodes of all levels, without top itself.
    int count = 0;
    int limit = kDefaultNodeLimit;
    MemoryBudget ownBudget;
    // The tree's own budget until UseMemoryBudget names another, which then has to outlive the
    // tree, as the destructor still gives bytes back to it.
    MemoryBudget *budget = &ownBudget;
    // What the nodes and their texts are charged to the budget.
    size_t charged = 0;
    // While empty, sorting falls back on the built-in alphabetical order.
    NodeCompare compare;
    OutlineObserver *observer = nullptr;
    // Pre-order index: order[0, valid) is right, the rest is rebuilt on demand. A change
    // at some position leaves everything before it in place, so a forward scan that
    // changes the tree as it goes pays one step per position.
    std::vector<OutlineNode *> order;
    // Entries of order from here on may point at freed nodes and must not be followed.
    int valid = 0;

    // A null parent stands for the top level.
    NodeList &SiblingsOf(OutlineNode *parent) { return parent ? parent->children_ : top.children_; }

    // Shrinking the index does not reset position_, so the number may be stale. It counts only if
    // the valid part really holds this node there.
    bool PositionKnown(const OutlineNode *node) const
    {
        return node->position_ >= 0 && node->position_ < valid &&
               order[static_cast<size_t>(node->position_)] == node;
    }

    // Whatever changes under node keeps the index up to node itself.
    void KeepIndexThrough(const OutlineNode *node)
    {
        // A node that is not known lies beyond the valid part, so there is nothing to cut.
        if (PositionKnown(node))
            valid = std::min(valid, node->position_ + 1);
    }

    // For a node about to go: its own position is lost too, and its subtree follows it in the
    // index. Has to run while the node is still alive.
    void KeepIndexBefore(const OutlineNode *node)
    {
        if (PositionKnown(node))
            valid = std::min(valid, node->position_);
    }

    void ForgetIndex()
    {
        valid = 0;
        order.clear();
    }

    // row_ must equal the index among the siblings, because NextNode and DeleteNode find a node's
    // place by it. Needed after an insertion, removal or reordering.
    static void RenumberRows(NodeList &siblings, size_t from)
    {
        for (size_t row = from; row < siblings.size(); ++row)
            siblings[row]->row_ = static_cast<int>(row);
    }

    static size_t BytesOf(const std::string &text) { return kNodeBytes + text.size(); }

    void Charge(size_t bytes)
    {
        // Taken first: should this throw, charged does not count bytes that were never granted.
        budget->Take(bytes);
        charged += bytes;
    }

    void Release(size_t bytes)
    {
        budget->Give(bytes);
        charged -= bytes;
    }

    // Frees subtrees without recursion, with what they were charged; returns the number of
    // nodes freed.
    int DestroySubtrees(NodeList &&roots)
    {
        int freed = 0;
        size_t bytes = 0;
        NodeList pending = std::move(roots);
        while (!pending.empty()) {
            std::unique_ptr<OutlineNode> node = std::move(pending.back());
            pending.pop_back();
            ++freed;
            bytes += BytesOf(node->text_);
            // The children move to the pending list before their parent is freed, so its
            // destructor finds none and a deep tree cannot use up the stack.
            for (auto &child : node->children_)
                pending.push_back(std::move(child));
            node->children_.clear();
        }
        Release(bytes);
        return freed;
    }
};

OutlineTree::OutlineTree() : d_(std::make_unique<Impl>()) {}

// Frees the nodes through DestroySubtrees to avoid recursive destructors, then gives back whatever
// is still charged.
OutlineTree::~OutlineTree()
{
    d_->DestroySubtrees(std::move(d_->top.children_));
    d_->budget->Give(d_->charged);
}

int OutlineTree::NodeCount() const
{
    return d_->count;
}

// Extends the index from its last valid entry up to position: with valid at 3, asking for position
// 5 adds three entries. Throws ETreeError outside 0 to count - 1.
OutlineTree::Node OutlineTree::NodeAt(int position) const
{
    if (position < 0 || position >= d_->count)
        throw ETreeError("Invalid index");
    Impl &d = *d_;
    if (position >= d.valid) {
        // Drops the outdated tail, so that order.back() is the last valid node to go on from.
        d.order.resize(static_cast<size_t>(d.valid));
        Node node = d.valid == 0 ? FirstNode() : NextNode(d.order.back());
        while (true) {
            node->position_ = d.valid++;
            d.order.push_back(node);
            // As position is below count, the loop ends here before NextNode can run out of nodes.
            if (d.valid > position)
                break;
            node = NextNode(node);
        }
    }
    return d.order[static_cast<size_t>(position)];
}

OutlineTree::Node OutlineTree::FirstNode() const
{
    return d_->top.children_.empty() ? nullptr : d_->top.children_.front().get();
}

// The pre-order successor: the first child, otherwise the next sibling of the node or of its
// nearest ancestor that has one. Returns nullptr after the last node.
OutlineTree::Node OutlineTree::NextNode(Node node) const
{
    if (!node->children_.empty())
        return node->children_.front().get();
    for (Node at = node; at; at = at->parent_) {
        const NodeList &siblings = d_->SiblingsOf(at->parent_);
        const size_t next = static_cast<size_t>(at->row_) + 1;
        if (next < siblings.size())
            return siblings[next].get();
    }
    return nullptr;
}

int OutlineTree::TopLevelCount() const
{
    return static_cast<int>(d_->top.children_.size());
}

// row must lie between 0 and TopLevelCount() - 1.
OutlineTree::Node OutlineTree::TopLevelNode(int row) const
{
    return d_->top.children_[static_cast<size_t>(row)].get();
}

OutlineTree::Node OutlineTree::AppendChild(Node parent, std::string text)
{
    return InsertChild(parent, d_->SiblingsOf(parent).size(), std::move(text));
}

OutlineTree::Node OutlineTree::PrependChild(Node parent, std::string text)
{
    return InsertChild(parent, 0, std::move(text));
}

// Appending and prepending both end here. Limit and budget come first, so that a throw from either
// leaves the tree unchanged and the observer unaware.
OutlineTree::Node OutlineTree::InsertChild(Node parent, size_t row, std::string text)
{
    Impl &d = *d_;
    RequireRoomFor(d.count + 1, d.limit);
    d.Charge(Impl::BytesOf(text));
    NodeList &siblings = d.SiblingsOf(parent);
    const int rowNumber = static_cast<int>(row);
    if (d.observer)
        d.observer->NodesAboutToBeInserted(parent, rowNumber, rowNumber);
    auto node = std::make_unique<OutlineNode>();
    node->text_ = std::move(text);
    node->parent_ = parent;
    node->level_ = parent ? parent->level_ + 1 : 0;
    Node added = node.get();
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(row), std::move(node));
    Impl::RenumberRows(siblings, row);
    ++d.count;
    // A child stands after its parent in pre-order, so the index holds through the parent: with
    // the parent at 4, valid is at most 5. A new last top-level node follows everything and costs
    // nothing; one placed before others drops the whole index.
    if (parent)
        d.KeepIndexThrough(parent);
    else if (row + 1 < siblings.size())
        d.ForgetIndex();
    if (d.observer)
        d.observer->NodesInserted();
    return added;
}

// Only the difference is charged or given back: going from 10 to 25 bytes takes 15. Growth is
// charged before the old text is replaced. The index stays, since positions do not depend on
// texts.
void OutlineTree::SetNodeText(Node node, std::string text)
{
    Impl &d = *d_;
    if (text.size() > node->text_.size())
        d.Charge(text.size() - node->text_.size());
    else
        d.Release(node->text_.size() - text.size());
    node->text_ = std::move(text);
    if (d_->observer)
        d_->observer->NodeTextChanged(node);
}

// Removes the node with its whole subtree; pointers to any of these nodes are invalid afterwards.
void OutlineTree::DeleteNode(Node node)
{
    Impl &d = *d_;
    NodeList &siblings = d.SiblingsOf(node->parent_);
    const size_t row = static_cast<size_t>(node->row_);
    if (d.observer)
        d.observer->NodesAboutToBeRemoved(node->parent_, node->row_, node->row_);
    d.KeepIndexBefore(node);
    NodeList removed;
    // Moved out before the erase, so that DestroySubtrees frees the subtree and counts its nodes
    // and bytes.
    removed.push_back(std::move(siblings[row]));
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(row));
    Impl::RenumberRows(siblings, row);
    d.count -= d.DestroySubtrees(std::move(removed));
    if (d.observer)
        d.observer->NodesRemoved();
}

void OutlineTree::DeleteChildren(Node node)
{
    Impl &d = *d_;
    // Returns before the observer is told, which would otherwise hear of a removal from row 0 to
    // row -1.
    if (node->children_.empty())
        return;
    if (d.observer)
        d.observer->NodesAboutToBeRemoved(node, 0, node->ChildCount() - 1);
    d.KeepIndexThrough(node);
    d.count -= d.DestroySubtrees(std::move(node->children_));
    node->children_.clear();
    if (d.observer)
        d.observer->NodesRemoved();
}

void OutlineTree::Clear()
{
    ReplaceContent({}, 0, 0);
}

// Takes over nodes whose bytes the caller has already taken from the budget; charged is only added
// to the tree's tally. count must cover all levels of topLevel, and parents, levels and rows must
// be set already.
void OutlineTree::ReplaceContent(std::vector<std::unique_ptr<OutlineNode>> topLevel, int count,
                                 size_t charged)
{
    Impl &d = *d_;
    if (d.observer)
        d.observer->TreeAboutToBeReset();
    d.ForgetIndex();
    // From here on topLevel holds the old content, which is freed and given back below.
    std::swap(d.top.children_, topLevel);
    d.count = count;
    d.DestroySubtrees(std::move(topLevel));
    d.charged += charged;
    if (d.observer)
        d.observer->TreeReset();
}

// One walk adds up the cost, a second builds the copy aside. Until ReplaceContent runs, this
// tree's nodes are untouched, so a throw before that leaves its content as it was.
void OutlineTree::CopyNodesFrom(const OutlineTree &other)
{
    RequireRoomFor(other.NodeCount(), d_->limit);
    // The copy is charged whole before it is made; the content it replaces is given back
    // once it is gone.
    size_t copyBytes = 0;
    for (Node source = other.FirstNode(); source; source = other.NextNode(source))
        copyBytes += kNodeBytes + std::min(source->text_.size(), kCopiedTextLimit);
    d_->budget->Take(copyBytes);
    OutlineNode copyTop;
    // Last copied node of each level: the parent of the next node one level deeper.
    std::vector<OutlineNode *> lastAtLevel;
    for (Node source = other.FirstNode(); source; source = other.NextNode(source)) {
        const size_t level = static_cast<size_t>(source->level_);
        // Pre-order visits a parent before its children, so the entry one level up is the right
        // copy: with levels 0, 1, 1, 2 the last node goes under the second node of level 1.
        OutlineNode *parent = level == 0 ? nullptr : lastAtLevel[level - 1];
        NodeList &siblings = parent ? parent->children_ : copyTop.children_;
        auto copy = std::make_unique<OutlineNode>();
        copy->text_ = source->text_.substr(0, kCopiedTextLimit);
        copy->parent_ = parent;
        copy->level_ = source->level_;
        copy->row_ = static_cast<int>(siblings.size());
        if (lastAtLevel.size() <= level)
            lastAtLevel.resize(level + 1);
        lastAtLevel[level] = copy.get();
        siblings.push_back(std::move(copy));
    }
    ReplaceContent(std::move(copyTop.children_), other.NodeCount(), copyBytes);
}

// Both ways are stable, so nodes that compare equal keep their order. A null order means the
// compare handler, which must be set then. Rows are renewed here, but the position index is left
// to the caller.
void OutlineTree::SortSiblings(std::vector<std::unique_ptr<OutlineNode>> &siblings,
                               const AlphabeticalOrder *order) const
{
    if (siblings.size() < 2)
        return;
    if (!order) {
        std::stable_sort(siblings.begin(), siblings.end(),
                         [this](const auto &a, const auto &b) { return d_->compare(*a, *b) < 0; });
    } else {
        // Each text is turned into a sort key once, instead of being collated anew at every
        // comparison. Indexes are sorted rather than nodes, so that keys and nodes stay matched.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(siblings.size());
        for (const auto &node : siblings)
            keys.push_back(order->SortKey(node->text_));
        std::vector<size_t> sorted(siblings.size());
        std::iota(sorted.begin(), sorted.end(), size_t{0});
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
        NodeList reordered;
        reordered.reserve(siblings.size());
        // Each entry names the old place of the node that comes next: 2, 0, 1 puts the third node
        // first.
        for (size_t index : sorted)
            reordered.push_back(std::move(siblings[index]));
        siblings = std::move(reordered);
    }
    Impl::RenumberRows(siblings, 0);
}

void OutlineTree::SortChildren(Node node)
{
    Impl &d = *d_;
    if (d.observer)
        d.observer->TreeAboutToBeReset();
    const AlphabeticalOrder caseSensitive(Qt::CaseSensitive);
    SortSiblings(node->children_, d.compare ? nullptr : &caseSensitive);
    // Only positions after node change; its own place stays.
    d.KeepIndexThrough(node);
    if (d.observer)
        d.observer->TreeReset();
}

// The top level is sorted ignoring case even when a compare handler is set. Deeper levels use the
// handler, or the case-sensitive order without one.
bool OutlineTree::SortAlphabetically()
{
    Impl &d = *d_;
    if (d.observer)
        d.observer->TreeAboutToBeReset();
    d.ForgetIndex();
    const AlphabeticalOrder ignoringCase(Qt::CaseInsensitive);
    const AlphabeticalOrder caseSensitive(Qt::CaseSensitive);
    const AlphabeticalOrder *nodeOrder = d.compare ? nullptr : &caseSensitive;
    SortSiblings(d.top.children_, &ignoringCase);
    // The children are sorted before NextNode steps down to them, so the walk follows the new rows
    // and still reaches each node once.
    for (Node node = FirstNode(); node; node = NextNode(node))
        SortSiblings(node->children_, nodeOrder);
    if (d.observer)
        d.observer->TreeReset();
    return true;
}

// Takes effect at the next sort; nodes already in place are not moved. An empty handler brings
// back the built-in order.
void OutlineTree::SetCompareHandler(NodeCompare handler)
{
    d_->compare = std::move(handler);
}

bool OutlineTree::HasCompareHandler() const
{
    return static_cast<bool>(d_->compare);
}

void OutlineTree::ExportLines(std::vector<std::string> &lines) const
{
    lines.clear();
    lines.reserve(static_cast<size_t>(NodeCount()));
    for (Node node = FirstNode(); node; node = NextNode(node))
        lines.push_back(OutlineLine(node));
}

// A node of level 2 with the text "abc" gives two blanks and "abc", without a line end.
std::string OutlineTree::OutlineLine(Node node)
{
    std::string line(static_cast<size_t>(node->level_), ' ');
    line += node->text_;
    return line;
}

std::string OutlineTree::OutlineBytes() const
{
    std::string bytes;
    WriteOutline([&bytes](const char *chunk, size_t size) {
        bytes.append(chunk, size);
        return true;
    });
    return bytes;
}

// Gathers lines and hands them on once a chunk reaches 1 MiB, which its last line may exceed.
// Stops with false as soon as write refuses; an empty tree returns true without calling write.
bool OutlineTree::WriteOutline(const ByteWriter &write) const
{
    constexpr size_t kChunkSize = 1 << 20;
    std::string chunk;
    for (Node node = FirstNode(); node; node = NextNode(node)) {
        chunk.append(static_cast<size_t>(node->level_), ' ');
        chunk += node->text_;
        chunk += "\r\n";
        if (chunk.size() >= kChunkSize) {
            if (!write(chunk.data(), chunk.size()))
                return false;
            chunk.clear();
        }
    }
    return chunk.empty() || write(chunk.data(), chunk.size());
}

void OutlineTree::WriteOutline(OutputTarget &target) const
{
    // Write fails by throwing: every piece is taken.
    WriteOutline([&target](const char *bytes, size_t size) {
        target.Write(std::string_view(bytes, size));
        return true;
    });
}

void OutlineTree::WriteOutlineFile(const std::string &path) const
{
    OutputTarget target(path);
    WriteOutline(target);
    // Reached only when every write went through, as a failing one throws past it.
    target.Commit();
}

void OutlineTree::SaveOutline(const std::string &path) const
{
    try {
        WriteOutlineFile(path);
    } catch (const EOutputError &error) {
        // Whatever failed, the export's own text; the reason goes along for whoever shows it.
        throw EOutputError("Cannot create file " + path, error.Reason());
    }
}

// Values below 1 become 1. Nodes beyond a lowered limit stay; only later insertions and copies are
// refused.
void OutlineTree::SetNodeLimit(int limit)
{
    d_->limit = std::max(limit, 1);
}

int OutlineTree::NodeLimit() const
{
    return d_->limit;
}

// Moves the tree's whole charge to the new budget and gives it back to the old one; later charges
// go to the new one.
void OutlineTree::UseMemoryBudget(MemoryBudget &budget)
{
    Impl &d = *d_;
    budget.TakeAnyway(d.charged);
    d.budget->Give(d.charged);
    d.budget = &budget;
}

const MemoryBudget &OutlineTree::Budget() const
{
    return *d_->budget;
}

// The observer is not owned, and nullptr ends the notifications.
void OutlineTree::SetObserver(OutlineObserver *observer)
{
    d_->observer = observer;
}

int CompareTextsIgnoringCase(const std::string &a, const std::string &b)
{
    return AlphabeticalOrder(Qt::CaseInsensitive).Compare(a, b);
}

int CompareTextsCaseSensitive(const std::string &a, const std::string &b)
{
    return AlphabeticalOrder(Qt::CaseSensitive).Compare(a, b);
}

} // namespace vl
