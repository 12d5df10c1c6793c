#pragma once

#include <cstdint>
#include <vector>

class THETreeView;

namespace vl {
class OutlineNode;
}

// Where the author was in an outline tree: the nodes opened or closed against what the
// commands leave, the current node, the first node shown and the sideways scroll. Each node is
// kept as its path from the top (each step the hash of a node's text, of its object name, and
// which of its same-texted siblings it is), so that it is found again in a tree built anew from
// a changed theme, where it still exists.
class OutlineViewState
{
public:
    // What the commands leave: the object outline expanded, its copy collapsed.
    enum class Default
    {
        Expanded,
        Collapsed
    };

    static OutlineViewState Capture(const THETreeView &view, Default whatCommandsLeave);
    // Puts the state back on the tree the view shows now; what no longer exists is left out.
    // The nodes that were closed, when the first shown node is gone, its nearest ancestor
    // that is still there comes first.
    void Restore(THETreeView &view) const;

private:
    enum Flag : std::uint8_t
    {
        Toggled = 1, // opened (or closed) where the commands leave it closed (or open)
        Current = 2,
        First = 4
    };
    struct Step
    {
        std::uint64_t textHash;
        std::uint64_t nameHash;
        int textOccurrence; // among the siblings of the same text hash
        int nameOccurrence; // among the siblings of the same name hash
    };
    // The nodes recorded and their ancestors, parents before children.
    struct Entry
    {
        int parent; // index of the parent's entry; -1 at the top level
        Step step;
        std::uint8_t flags;
    };

    std::vector<vl::OutlineNode *> Resolve(const THETreeView &view) const;

    std::vector<Entry> entries_;
    Default default_ = Default::Expanded;
    // Most nodes were opened (the author pressed * on the copy): everything is opened first and
    // the closed ones are the toggled ones.
    bool expandAllFirst_ = false;
    int horizontal_ = 0;
};

// The two trees of the window.
struct OutlineViewStates
{
    OutlineViewState left;
    OutlineViewState right;
};
