/*
 * Records which nodes of an outline view differ from what the commands leave, and puts that back
 * on the tree shown later. Capture walks the outline and writes each recorded node after its
 * ancestors, as steps of hashes and sibling counts. Restore has Resolve turn those steps into
 * nodes of the present tree, then opens or closes, selects and scrolls. The stored entries hold no
 * node pointers, so a state stays usable after the tree it was taken from is rebuilt.
 */
#include "app/controls/tree/OutlineViewState.h"

#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"
#include "core/analysis/ImageFileLists.h"

#include <QScrollBar>

#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

// std::hash promises equal values for equal texts only within one run of the program, so the
// hashes suit states held in memory, not saved ones.
std::uint64_t HashOf(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

// The name an object is known by whatever its comments say: a node whose comment the author
// has just edited is still found.
std::uint64_t NameHashOf(std::string_view text)
{
    return HashOf(vl::ObjectNameOfNode(text, std::string()));
}

// Which of its siblings of the same text, and of the same name, each child of a parent is.
struct Occurrences
{
    std::vector<int> text;
    std::vector<int> name;
};

// One pass in row order, each count read before it is raised: children with the texts A, B, A get
// the text occurrences 0, 0, 1.
Occurrences OccurrencesUnder(const vl::OutlineTree &tree, vl::OutlineNode *parent)
{
    Occurrences occurrences;
    std::unordered_map<std::uint64_t, int> texts;
    std::unordered_map<std::uint64_t, int> names;
    const int count = tree.ChildCountOf(parent);
    occurrences.text.reserve(static_cast<size_t>(count));
    occurrences.name.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) {
        const std::string_view text = tree.ChildOf(parent, row)->Text();
        occurrences.text.push_back(texts[HashOf(text)]++);
        occurrences.name.push_back(names[NameHashOf(text)]++);
    }
    return occurrences;
}

// The children of a parent by the hash of their text and of their name, in order.
struct ChildrenByHash
{
    std::unordered_map<std::uint64_t, std::vector<vl::OutlineNode *>> text;
    std::unordered_map<std::uint64_t, std::vector<vl::OutlineNode *>> name;
};

// Returns nullptr when the hash is unknown or fewer siblings share it than before: occurrence 2
// needs at least three.
vl::OutlineNode *Nth(const std::unordered_map<std::uint64_t, std::vector<vl::OutlineNode *>> &map,
                     std::uint64_t hash, int occurrence)
{
    const auto found = map.find(hash);
    if (found == map.end() || occurrence >= static_cast<int>(found->second.size()))
        return nullptr;
    return found->second[static_cast<size_t>(occurrence)];
}

} // namespace

OutlineViewState OutlineViewState::Capture(const THETreeView &view, Default whatCommandsLeave)
{
    OutlineViewState state;
    state.default_ = whatCommandsLeave;
    const OutlineModel &model = view.Model();
    const vl::OutlineTree &tree = view.Tree();
    if (model.IsHidden())
        return state;
    // Only the nodes with children the view can open, in one walk of the outline.
    std::vector<vl::OutlineNode *> opened;
    std::vector<vl::OutlineNode *> closed;
    for (vl::OutlineNode *node = tree.FirstNode(); node; node = tree.NextNode(node)) {
        // Nodes this deep are left collapsed by ExpandAll, so a closed one says nothing about the
        // author's choice.
        if (node->ChildCount() == 0 || node->Level() >= THETreeView::kMaxExpandedLevels)
            continue;
        (view.isExpanded(model.IndexOf(node)) ? opened : closed).push_back(node);
    }
    const std::vector<vl::OutlineNode *> *toggled = &closed;
    // The smaller set is kept. With 900 nodes opened and 100 closed, everything is expanded first
    // and only the 100 are recorded; on a tie the opened ones are.
    if (whatCommandsLeave == Default::Collapsed) {
        state.expandAllFirst_ = opened.size() > closed.size();
        toggled = state.expandAllFirst_ ? &closed : &opened;
    }

    std::unordered_map<vl::OutlineNode *, int> entryOf;
    std::unordered_map<vl::OutlineNode *, Occurrences> occurrencesUnder;
    const auto record = [&](vl::OutlineNode *node, std::uint8_t flag) {
        std::vector<vl::OutlineNode *> unrecorded;
        // Climbs only to the nearest ancestor already recorded, so nodes sharing a branch share
        // its entries.
        for (vl::OutlineNode *at = node; at != nullptr && !entryOf.count(at); at = at->Parent())
            unrecorded.push_back(at);
        // From the top down, so that entryOf already has the parent when a child's entry needs its
        // index, and Resolve can work in a single pass.
        for (auto at = unrecorded.rbegin(); at != unrecorded.rend(); ++at) {
            vl::OutlineNode *parent = (*at)->Parent();
            // Siblings are counted once per parent; counting again for each recorded child would
            // make a wide parent cost the square of its children.
            auto occurrences = occurrencesUnder.find(parent);
            if (occurrences == occurrencesUnder.end())
                occurrences =
                    occurrencesUnder.emplace(parent, OccurrencesUnder(tree, parent)).first;
            const size_t row = static_cast<size_t>((*at)->Row());
            const Step step{HashOf((*at)->Text()), NameHashOf((*at)->Text()),
                            occurrences->second.text[row], occurrences->second.name[row]};
            entryOf[*at] = static_cast<int>(state.entries_.size());
            state.entries_.push_back({parent ? entryOf.at(parent) : -1, step, 0});
        }
        // Only the node asked for gets the flag; ancestors added on the way keep 0. Flags add up:
        // a toggled node that is also current holds 1 | 2 = 3.
        state.entries_[static_cast<size_t>(entryOf.at(node))].flags |= flag;
    };
    for (vl::OutlineNode *node : *toggled)
        record(node, Toggled);
    if (vl::OutlineNode *current = model.NodeOf(view.currentIndex()))
        record(current, Current);
    if (vl::OutlineNode *first = model.NodeOf(view.indexAt(QPoint(1, 1))))
        record(first, First);
    state.horizontal_ = view.horizontalScrollBar()->value();
    return state;
}

// The result runs parallel to entries_, with nullptr for each entry not found. A parent's slot is
// filled before its children are reached.
std::vector<vl::OutlineNode *> OutlineViewState::Resolve(const THETreeView &view) const
{
    const vl::OutlineTree &tree = view.Tree();
    std::vector<vl::OutlineNode *> nodes(entries_.size(), nullptr);
    std::unordered_map<vl::OutlineNode *, ChildrenByHash> childrenOf;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry &entry = entries_[i];
        vl::OutlineNode *parent = nullptr;
        if (entry.parent >= 0) {
            parent = nodes[static_cast<size_t>(entry.parent)];
            // Below a node that is gone nothing is looked up, so the whole branch stays nullptr.
            if (parent == nullptr)
                continue;
        }
        auto children = childrenOf.find(parent);
        if (children == childrenOf.end()) {
            ChildrenByHash byHash;
            const int count = tree.ChildCountOf(parent);
            for (int row = 0; row < count; ++row) {
                vl::OutlineNode *child = tree.ChildOf(parent, row);
                byHash.text[HashOf(child->Text())].push_back(child);
                byHash.name[NameHashOf(child->Text())].push_back(child);
            }
            children = childrenOf.emplace(parent, std::move(byHash)).first;
        }
        // The exact text goes first, as it tells apart siblings that share a name; the name serves
        // when the text has changed.
        nodes[i] = Nth(children->second.text, entry.step.textHash, entry.step.textOccurrence);
        if (nodes[i] == nullptr)
            nodes[i] = Nth(children->second.name, entry.step.nameHash, entry.step.nameOccurrence);
    }
    return nodes;
}

void OutlineViewState::Restore(THETreeView &view) const
{
    const OutlineModel &model = view.Model();
    if (model.IsHidden())
        return;
    const std::vector<vl::OutlineNode *> nodes = Resolve(view);
    // Opening and closing only mark nodes until the rows are laid out once, at the end.
    view.BeginViewRestore();
    if (expandAllFirst_)
        view.ExpandAll();
    // Must agree with the set Capture chose: after a full expansion the toggled nodes are the
    // closed ones, even where the default is collapsed.
    const bool close = default_ == Default::Expanded || expandAllFirst_;
    int current = -1;
    int first = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const std::uint8_t flags = entries_[i].flags;
        if (flags & Current)
            current = static_cast<int>(i);
        if (flags & First)
            first = static_cast<int>(i);
        vl::OutlineNode *node = nodes[i];
        if (!(flags & Toggled) || node == nullptr ||
            node->Level() >= THETreeView::kMaxExpandedLevels)
            continue;
        if (close)
            view.collapse(model.IndexOf(node));
        else
            view.expand(model.IndexOf(node));
    }
    // Rows are laid out before the scrolling below, since the row hint used by scrollTo does
    // nothing while a layout is pending.
    view.EndViewRestore();
    if (current >= 0 && nodes[static_cast<size_t>(current)] != nullptr) {
        view.selectionModel()->setCurrentIndex(model.IndexOf(nodes[static_cast<size_t>(current)]),
                                               QItemSelectionModel::ClearAndSelect);
    }
    // Where the first node shown is gone, the nearest of its ancestors still there.
    while (first >= 0 && nodes[static_cast<size_t>(first)] == nullptr)
        first = entries_[static_cast<size_t>(first)].parent;
    // Still -1 when no first node was recorded or not even its top-level ancestor was found; the
    // vertical scroll is then left alone.
    if (first >= 0) {
        view.scrollTo(model.IndexOf(nodes[static_cast<size_t>(first)]),
                      QAbstractItemView::PositionAtTop);
    }
    // Comes last because scrollTo can also move the view sideways.
    view.horizontalScrollBar()->setValue(horizontal_);
}
