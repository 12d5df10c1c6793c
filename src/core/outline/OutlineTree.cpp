#include "core/outline/OutlineTree.h"

#include "core/outline/AlphabeticalOrder.h"
#include "core/text/AnalysisErrors.h"

#include <algorithm>
#include <numeric>

namespace vl {

namespace {

constexpr size_t kCopiedTextLimit = 255;

// Fails with EOutlineLimit when an outline of count nodes would pass the limit.
void RequireRoomFor(long long count, int limit)
{
    if (count > limit)
        throw EOutlineLimit("The outline cannot hold more than " + std::to_string(limit) +
                            " nodes");
}

// Whether siblings stand in order already, as a stable sort would leave them. Stops at the
// first pair out of order: an unordered list costs a comparison or two, an ordered one is
// spared a sort key per node.
bool InOrder(const OutlineChildren &siblings, const AlphabeticalOrder &order)
{
    for (size_t row = 1; row < siblings.Count(); ++row) {
        if (order.Compare(siblings.At(row - 1)->Text(), siblings.At(row)->Text()) > 0)
            return false;
    }
    return true;
}

} // namespace

// The node itself, its place among its siblings and its entry in the position index.
const std::size_t OutlineTree::kNodeBytes = sizeof(OutlineNode) + 2 * sizeof(void *);

struct OutlineTree::Impl
{
    // The nodes and their texts; its top node holds the top-level nodes, whose parent_ stays
    // nullptr.
    std::unique_ptr<OutlineStorage> store = std::make_unique<OutlineStorage>();
    int count = 0;
    int limit = kDefaultNodeLimit;
    MemoryBudget ownBudget;
    MemoryBudget *budget = &ownBudget;
    // What the nodes and their texts are charged to the budget.
    size_t charged = 0;
    NodeCompare compare;
    OutlineObserver *observer = nullptr;
    // Pre-order index: order[0, valid) is right, the rest is rebuilt on demand. A change
    // at some position leaves everything before it in place, so a forward scan that
    // changes the tree as it goes pays one step per position.
    std::vector<OutlineNode *> order;
    int valid = 0;

    OutlineChildren &TopLevel() { return store->Top().children_; }

    OutlineChildren &SiblingsOf(OutlineNode *parent)
    {
        return parent ? parent->children_ : TopLevel();
    }

    bool PositionKnown(const OutlineNode *node) const
    {
        return node->position_ >= 0 && node->position_ < valid &&
               order[static_cast<size_t>(node->position_)] == node;
    }

    // Whether the index holds node at position: read from the index alone, not the node.
    bool HoldsAt(const OutlineNode *node, int position) const
    {
        return position >= 0 && position < valid && order[static_cast<size_t>(position)] == node;
    }

    // Whatever changes under node keeps the index up to node itself.
    void KeepIndexThrough(const OutlineNode *node)
    {
        if (PositionKnown(node))
            valid = std::min(valid, node->position_ + 1);
    }

    void KeepIndexBefore(const OutlineNode *node)
    {
        if (PositionKnown(node))
            valid = std::min(valid, node->position_);
    }

    // Index walks ask memory for the text this many positions on, and for the node twice as
    // far: by the time the walk gets there, both have come in.
    static constexpr int kFetchAhead = 8;

    // step: kFetchAhead forwards, -kFetchAhead backwards.
    void FetchAhead(int position, int step) const
    {
        const int text = position + step;
        const int node = text + step;
        if (text >= 0 && text < valid)
            __builtin_prefetch(order[static_cast<size_t>(text)]->text_);
        if (node >= 0 && node < valid)
            __builtin_prefetch(order[static_cast<size_t>(node)]);
    }

    void ForgetIndex()
    {
        valid = 0;
        order.clear();
    }

    static void RenumberRows(OutlineChildren &siblings, size_t from)
    {
        OutlineNode **items = siblings.begin();
        for (size_t row = from; row < siblings.Count(); ++row)
            items[row]->row_ = static_cast<int>(row);
    }

    void Charge(size_t bytes)
    {
        budget->Take(bytes);
        charged += bytes;
    }

    void Release(size_t bytes)
    {
        budget->Give(bytes);
        charged -= bytes;
    }

    // Frees a subtree already taken out of its parent's children, with what it was charged;
    // returns the number of nodes freed.
    int DestroySubtree(OutlineNode *root)
    {
        const OutlineStorage::Freed freed = store->FreeSubtree(root);
        Release(static_cast<size_t>(freed.nodes) * kNodeBytes + freed.ownedBytes);
        return freed.nodes;
    }
};

OutlineTree::OutlineTree() : d_(std::make_unique<Impl>()) {}

OutlineTree::~OutlineTree()
{
    d_->budget->Give(d_->charged);
}

int OutlineTree::NodeCount() const
{
    return d_->count;
}

OutlineTree::Node OutlineTree::NodeAt(int position) const
{
    if (position < 0 || position >= d_->count)
        throw ETreeError("Invalid index");
    Impl &d = *d_;
    if (position >= d.valid) {
        d.order.resize(static_cast<size_t>(d.valid));
        Node node = d.valid == 0 ? FirstNode() : NextNode(d.order.back());
        while (true) {
            node->position_ = d.valid++;
            d.order.push_back(node);
            if (d.valid > position)
                break;
            node = NextNode(node);
        }
    }
    return d.order[static_cast<size_t>(position)];
}

OutlineTree::Node OutlineTree::FirstNode() const
{
    const OutlineChildren &top = d_->TopLevel();
    return top.Empty() ? nullptr : top.At(0);
}

OutlineTree::Node OutlineTree::NextNode(Node node) const
{
    if (!node->children_.Empty())
        return node->children_.At(0);
    for (Node at = node; at; at = at->parent_) {
        const OutlineChildren &siblings = d_->SiblingsOf(at->parent_);
        const size_t next = static_cast<size_t>(at->row_) + 1;
        if (next < siblings.Count())
            return siblings.At(next);
    }
    return nullptr;
}

OutlineTree::Node OutlineTree::PreviousNode(Node node) const
{
    if (node->row_ == 0)
        return node->parent_;
    Node at = d_->SiblingsOf(node->parent_).At(static_cast<size_t>(node->row_) - 1);
    while (!at->children_.Empty())
        at = at->children_.At(at->children_.Count() - 1);
    return at;
}

OutlineTree::Node OutlineTree::NextInOrder(Node node, int &position) const
{
    const Impl &d = *d_;
    if (!d.HoldsAt(node, position)) {
        position = d.PositionKnown(node) ? node->position_ : -1;
        // The index starts over at the first node; elsewhere it is not worth rebuilding.
        if (position < 0 && d.valid == 0 && node == FirstNode())
            position = NodeAt(0)->position_;
        if (position < 0)
            return NextNode(node);
    }
    if (++position >= d.count) {
        position = -1;
        return nullptr;
    }
    if (position >= d.valid)
        return NodeAt(position); // one step further, kept in the index
    d.FetchAhead(position, Impl::kFetchAhead);
    return d.order[static_cast<size_t>(position)];
}

OutlineTree::Node OutlineTree::PreviousInOrder(Node node, int &position) const
{
    const Impl &d = *d_;
    if (!d.HoldsAt(node, position))
        position = d.PositionKnown(node) ? node->position_ : -1;
    if (position < 0)
        return PreviousNode(node);
    if (--position < 0)
        return nullptr;
    d.FetchAhead(position, -Impl::kFetchAhead);
    return d.order[static_cast<size_t>(position)];
}

int OutlineTree::KnownPosition(const OutlineNode *node) const
{
    return d_->PositionKnown(node) ? node->position_ : -1;
}

bool OutlineTree::CompleteIndex(const std::function<bool()> &timeUp) const
{
    constexpr int kNodesBetweenChecks = 4096;
    Impl &d = *d_;
    // Room for every node at once: an index grown by doubling copies itself into fresh memory,
    // which at millions of nodes holds the caller for tens of milliseconds in one step.
    if (d.order.capacity() < static_cast<size_t>(d.count))
        d.order.reserve(static_cast<size_t>(d.count));
    while (d.valid < d.count) {
        NodeAt(std::min(d.count, d.valid + kNodesBetweenChecks) - 1);
        if (d.valid < d.count && timeUp())
            return false;
    }
    return true;
}

std::size_t OutlineTree::StoredBlockCount() const
{
    return d_->store->BlockCount();
}

std::pair<const OutlineNode *, std::size_t> OutlineTree::StoredBlock(std::size_t block) const
{
    return d_->store->Block(block);
}

OutlineTree::Node OutlineTree::LastNode() const
{
    const OutlineChildren &top = d_->TopLevel();
    if (top.Empty())
        return nullptr;
    Node at = top.At(top.Count() - 1);
    while (!at->children_.Empty())
        at = at->children_.At(at->children_.Count() - 1);
    return at;
}

int OutlineTree::TopLevelCount() const
{
    return static_cast<int>(d_->TopLevel().Count());
}

OutlineTree::Node OutlineTree::TopLevelNode(int row) const
{
    return d_->TopLevel().At(static_cast<size_t>(row));
}

int OutlineTree::ChildCountOf(Node parent) const
{
    return static_cast<int>(d_->SiblingsOf(parent).Count());
}

OutlineTree::Node OutlineTree::ChildOf(Node parent, int row) const
{
    return d_->SiblingsOf(parent).At(static_cast<size_t>(row));
}

OutlineTree::Node OutlineTree::AppendChild(Node parent, std::string_view text, int line)
{
    return InsertChild(parent, d_->SiblingsOf(parent).Count(), text, {}, line);
}

OutlineTree::Node OutlineTree::AppendJoinedChild(Node parent, std::string_view text,
                                                 std::string_view tail, int line)
{
    return InsertChild(parent, d_->SiblingsOf(parent).Count(), text, tail, line);
}

OutlineTree::Node OutlineTree::PrependChild(Node parent, std::string_view text, int line)
{
    return InsertChild(parent, 0, text, {}, line);
}

OutlineTree::Node OutlineTree::InsertChild(Node parent, size_t row, std::string_view text,
                                           std::string_view tail, int line)
{
    Impl &d = *d_;
    RequireRoomFor(d.count + 1, d.limit);
    const size_t bytes = kNodeBytes + d.store->BytesToCopy(text, tail);
    d.Charge(bytes);
    OutlineChildren &siblings = d.SiblingsOf(parent);
    const int rowNumber = static_cast<int>(row);
    if (d.observer)
        d.observer->NodesAboutToBeInserted(parent, rowNumber, rowNumber);
    Node added = nullptr;
    try {
        added = d.store->NewNode();
        d.store->SetText(added, text, tail);
        added->parent_ = parent;
        added->level_ = parent ? parent->level_ + 1 : 0;
        added->line_ = line;
        siblings.Insert(row, added);
    } catch (...) {
        // Nothing was added: the node made, and the charge, go back.
        if (added)
            d.store->FreeSubtree(added);
        d.Release(bytes);
        throw;
    }
    Impl::RenumberRows(siblings, row);
    ++d.count;
    if (parent)
        d.KeepIndexThrough(parent);
    else if (row + 1 < siblings.Count())
        d.ForgetIndex();
    if (d.observer)
        d.observer->NodesInserted();
    return added;
}

void OutlineTree::SetNodeText(Node node, std::string_view text)
{
    Impl &d = *d_;
    const size_t owned = OutlineStorage::OwnedBytes(*node);
    const size_t copied = d.store->BytesToCopy(text);
    if (copied > owned) {
        d.Charge(copied - owned);
        try {
            d.store->SetText(node, text);
        } catch (...) {
            d.Release(copied - owned);
            throw;
        }
    } else {
        d.store->SetText(node, text);
        d.Release(owned - copied);
    }
    if (d_->observer)
        d_->observer->NodeTextChanged(node);
}

std::shared_ptr<const std::string> OutlineTree::SharedTextOf(Node node) const
{
    return d_->store->SharedText(*node);
}

void OutlineTree::DeleteNode(Node node)
{
    Impl &d = *d_;
    OutlineChildren &siblings = d.SiblingsOf(node->parent_);
    const size_t row = static_cast<size_t>(node->row_);
    if (d.observer)
        d.observer->NodesAboutToBeRemoved(node->parent_, node->row_, node->row_);
    d.KeepIndexBefore(node);
    siblings.Erase(row);
    Impl::RenumberRows(siblings, row);
    d.count -= d.DestroySubtree(node);
    if (d.observer)
        d.observer->NodesRemoved();
}

void OutlineTree::DeleteChildren(Node node)
{
    Impl &d = *d_;
    if (node->children_.Empty())
        return;
    if (d.observer)
        d.observer->NodesAboutToBeRemoved(node, 0, node->ChildCount() - 1);
    d.KeepIndexThrough(node);
    const std::vector<OutlineNode *> children(node->children_.begin(), node->children_.end());
    node->children_.Release();
    for (OutlineNode *child : children)
        d.count -= d.DestroySubtree(child);
    if (d.observer)
        d.observer->NodesRemoved();
}

void OutlineTree::Clear()
{
    ReplaceContent(std::make_unique<OutlineStorage>(), 0, 0);
}

void OutlineTree::ReplaceContent(std::unique_ptr<OutlineStorage> content, int count, size_t charged)
{
    Impl &d = *d_;
    if (d.observer)
        d.observer->TreeAboutToBeReset();
    d.ForgetIndex();
    d.store.swap(content);
    d.count = count;
    // The old content goes at once, with all it was charged.
    content.reset();
    d.budget->Give(d.charged);
    d.charged = charged;
    if (d.observer)
        d.observer->TreeReset();
}

void OutlineTree::CopyNodesFrom(const OutlineTree &other, const std::function<void()> &pause)
{
    RequireRoomFor(other.NodeCount(), d_->limit);
    auto copy = std::make_unique<OutlineStorage>();
    copy->HoldBlocksOf(*other.d_->store);
    // The copy is charged whole before it is made; the content it replaces is given back
    // once it is gone.
    size_t copyBytes = 0;
    for (Node source = other.FirstNode(); source; source = other.NextNode(source))
        copyBytes += kNodeBytes + copy->BytesToCopy(source->Text().substr(0, kCopiedTextLimit));
    d_->budget->Take(copyBytes);
    try {
        // Last copied node of each level: the parent of the next node one level deeper.
        std::vector<OutlineNode *> lastAtLevel;
        int copied = 0;
        for (Node source = other.FirstNode(); source; source = other.NextNode(source)) {
            if (pause && ++copied % 4096 == 0)
                pause();
            const size_t level = static_cast<size_t>(source->level_);
            OutlineNode *parent = level == 0 ? nullptr : lastAtLevel[level - 1];
            OutlineChildren &siblings = parent ? parent->children_ : copy->Top().children_;
            OutlineNode *node = copy->NewNode();
            copy->SetText(node, source->Text().substr(0, kCopiedTextLimit));
            node->parent_ = parent;
            node->level_ = source->level_;
            node->line_ = source->line_;
            node->row_ = static_cast<int>(siblings.Count());
            siblings.Insert(siblings.Count(), node);
            if (lastAtLevel.size() <= level)
                lastAtLevel.resize(level + 1);
            lastAtLevel[level] = node;
        }
    } catch (...) {
        d_->budget->Give(copyBytes);
        throw;
    }
    ReplaceContent(std::move(copy), other.NodeCount(), copyBytes);
}

void OutlineTree::SortSiblings(OutlineChildren &siblings, const AlphabeticalOrder *order) const
{
    if (siblings.Count() < 2)
        return;
    if (!order) {
        std::stable_sort(
            siblings.begin(), siblings.end(),
            [this](const OutlineNode *a, const OutlineNode *b) { return d_->compare(*a, *b) < 0; });
    } else if (!InOrder(siblings, *order)) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(siblings.Count());
        for (const OutlineNode *node : siblings)
            keys.push_back(order->SortKey(node->Text()));
        std::vector<size_t> sorted(siblings.Count());
        std::iota(sorted.begin(), sorted.end(), size_t{0});
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
        const std::vector<OutlineNode *> before(siblings.begin(), siblings.end());
        OutlineNode **items = siblings.begin();
        for (size_t row = 0; row < sorted.size(); ++row)
            items[row] = before[sorted[row]];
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
    d.KeepIndexThrough(node);
    if (d.observer)
        d.observer->TreeReset();
}

bool OutlineTree::SortAlphabetically()
{
    Impl &d = *d_;
    if (d.observer)
        d.observer->TreeAboutToBeReset();
    d.ForgetIndex();
    const AlphabeticalOrder ignoringCase(Qt::CaseInsensitive);
    const AlphabeticalOrder caseSensitive(Qt::CaseSensitive);
    const AlphabeticalOrder *nodeOrder = d.compare ? nullptr : &caseSensitive;
    SortSiblings(d.TopLevel(), &ignoringCase);
    for (Node node = FirstNode(); node; node = NextNode(node))
        SortSiblings(node->children_, nodeOrder);
    if (d.observer)
        d.observer->TreeReset();
    return true;
}

void OutlineTree::SetCompareHandler(NodeCompare handler)
{
    d_->compare = std::move(handler);
}

bool OutlineTree::HasCompareHandler() const
{
    return static_cast<bool>(d_->compare);
}

bool OutlineTree::WriteOutline(const ByteWriter &write) const
{
    constexpr size_t kPieceSize = 1 << 20;
    static const std::string kIndent(64 * 1024, ' ');
    // The piece grows as the outline does, up to kPieceSize and the line that passes it; it is
    // charged to the budget as any other buffer of the analysis.
    std::string piece;
    Reservation charge(d_->budget, 0);
    const auto flush = [&] {
        const bool written = piece.empty() || write(piece.data(), piece.size());
        piece.clear();
        return written;
    };
    for (Node node = FirstNode(); node; node = NextNode(node)) {
        const auto level = static_cast<size_t>(node->level_);
        const std::string_view text = node->Text();
        if (level + text.size() >= kPieceSize) {
            // A line longer than a piece goes out as it is, never copied.
            if (!flush())
                return false;
            for (size_t left = level; left > 0;) {
                const size_t blanks = std::min(left, kIndent.size());
                if (!write(kIndent.data(), blanks))
                    return false;
                left -= blanks;
            }
            if (!write(text.data(), text.size()) || !write("\r\n", 2))
                return false;
            continue;
        }
        const size_t needed = piece.size() + level + text.size() + 2;
        if (needed > piece.capacity()) {
            const size_t room = std::max(needed, std::min(2 * piece.capacity(), 2 * kPieceSize));
            charge.Resize(room);
            piece.reserve(room);
        }
        piece.append(level, ' ');
        piece += text;
        piece += "\r\n";
        if (piece.size() >= kPieceSize && !flush())
            return false;
    }
    return flush();
}

void OutlineTree::SetNodeLimit(int limit)
{
    d_->limit = std::max(limit, 1);
}

int OutlineTree::NodeLimit() const
{
    return d_->limit;
}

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

void OutlineTree::SetObserver(OutlineObserver *observer)
{
    d_->observer = observer;
}

void OutlineTree::HoldTextBlocks(const std::vector<std::shared_ptr<const std::string>> &blocks)
{
    for (const auto &block : blocks)
        d_->store->Hold(block);
}

void OutlineTree::ReleaseUnusedTextBlocks()
{
    d_->store->ReleaseUnusedBlocks();
}

} // namespace vl
