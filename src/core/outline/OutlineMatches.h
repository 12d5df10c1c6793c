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
// them, are known at once. With many blocks of nodes left, a second thread reads blocks beside
// the caller's within the same slice; it never outlives a call to Run. Any change to the
// tree's nodes or texts ends its use.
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
    // Where a storage block's reading stands: its next node, and the offset in that node's
    // text when it is searched in pieces.
    struct Place
    {
        std::size_t block = 0;
        std::size_t slot = 0;
        std::size_t offset = 0;
    };
    // What reads a block: where its matches go, when it stops, and whether it may search a
    // long text in pieces (else it stops before such a text and leaves it to the caller's).
    struct Reader
    {
        std::vector<std::uint64_t> &bits;
        int &count;
        const std::function<bool()> &timeUp;
        bool takesLongTexts;
    };

    bool ReadNodes(const std::function<bool()> &timeUp);
    // Reads the new blocks with a second thread beside the calling one.
    bool ReadTogether(const std::function<bool()> &timeUp);
    // Reads place's block on from place; false, with place where it stopped, when the reader's
    // time is up or a long text is left to another.
    bool ReadBlock(Place &place, const Reader &reader) const;
    void Add(const OutlineNode &node, std::vector<std::uint64_t> &bits, int &count) const;
    // The first match at or after from, or the last at or before it; -1 when there is none.
    int FirstFrom(int from) const;
    int LastUpTo(int from) const;

    const OutlineTree *tree_;
    FoldedNeedle needle_;
    std::vector<std::uint64_t> bits_; // bit p set: the node at position p matches
    int count_ = 0;
    bool indexed_ = false;
    bool done_ = false;
    std::vector<Place> begun_;  // blocks begun and not finished, read before any new one
    std::size_t nextBlock_ = 0; // the first block not begun
};

} // namespace vl
