#pragma once

#include "core/outline/OutlineSearch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vl {

// Every node of an outline whose text holds a needle, gathered a slice at a time: the
// position index is completed first, then the texts are read in the order the nodes lie in
// memory rather than in outline order, one pass that waits far less on memory. The matches
// are kept by position, so the nearest one either way from any node, and its place among
// them, are known at once. Any change to the tree's nodes or texts ends its use.
class OutlineMatches
{
public:
    using Direction = OutlineSearch::Direction;
    struct Pick
    {
        int position = -1; // -1: no match at all
        bool wrapped = false;
    };

    OutlineMatches(const OutlineTree &tree, FoldedNeedle needle);

    // Goes on where the last call stopped; true once every node has been read. timeUp is
    // asked every few hundred nodes and between the pieces of a long text.
    bool Run(const std::function<bool()> &timeUp);
    bool Done() const { return done_; }
    // The matches found so far.
    int Count() const { return count_; }

    // Once done: the match nearest to from in direction, from itself too when includeFrom,
    // going round past the end when there is none before it. from -1 (no node) starts at the
    // first node (the last one backwards).
    Pick Nearest(int from, Direction direction, bool includeFrom) const;
    // Once done: the match at position's place among all from 1, or 0 when it is none.
    int RankOf(int position) const;

private:
    bool ReadNodes(const std::function<bool()> &timeUp);
    void Add(const OutlineNode &node);
    // The first match at or after from, or the last at or before it; -1 when there is none.
    int FirstFrom(int from) const;
    int LastUpTo(int from) const;

    const OutlineTree *tree_;
    FoldedNeedle needle_;
    std::vector<std::uint64_t> bits_; // bit p set: the node at position p matches
    int count_ = 0;
    bool indexed_ = false;
    bool done_ = false;
    std::size_t block_ = 0;  // the storage block being read
    std::size_t slot_ = 0;   // the next node in it
    std::size_t offset_ = 0; // in that node's text, when it is searched in pieces
};

} // namespace vl
