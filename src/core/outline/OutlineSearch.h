#pragma once

#include "core/outline/OutlineTree.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vl {

// What the author typed to find, as the bytes it matches in node texts: letter case is
// ignored as Windows-1252 reads it.
class FoldedNeedle
{
public:
    // Texts longer than this are searched a piece at a time (the pieces overlap by the
    // needle's length less one), so that no step holds the window for long.
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

    FoldedNeedle() = default;
    // An empty text, or one with a character that has no Windows-1252 code, matches nothing:
    // such a character would be stored as "?" and find every "?".
    explicit FoldedNeedle(const QString &typed);

    bool Matchable() const { return !folded_.empty(); }
    // Whether every text that holds this needle holds other too.
    bool Holds(const FoldedNeedle &other) const;
    bool FoundIn(std::string_view text) const;
    // The same over the piece of text that starts at offset; moves offset on to where the next
    // piece starts, or to the text's end after the last one.
    bool FoundInPiece(std::string_view text, std::size_t &offset) const;
    enum class Step
    {
        Found,
        NotFound,
        More // pieces of the text are left
    };
    // One step over a text that may be long: the whole of a short one, else its next piece
    // from offset, which goes back to 0 once the text is done.
    Step Search(std::string_view text, std::size_t &offset) const;

private:
    // Whether the needle, its first byte already matched, stands at at.
    bool RestMatchesAt(const char *at) const;

    std::string folded_;
    unsigned char first_ = 0;
    unsigned char firstCapital_ = 0; // the other byte that folds to first_, or first_ itself
};

// A walk over an outline in pre-order that stops at nodes whose text holds a needle, a slice
// at a time: each Run goes on where the last one stopped, until it finds a node, comes to its
// end, or the deadline asks it to pause. It holds node pointers: any change to the tree's
// nodes (other than a text) ends its use.
class OutlineSearch
{
public:
    enum class Direction
    {
        Forward,
        Backward
    };
    enum class Outcome
    {
        Found,
        Ended,
        Paused
    };

    // Goes round the whole tree once from start (included when includeStart, else visited
    // last), past one end to the other. A null start begins at the first node (the last one
    // backwards).
    OutlineSearch(const OutlineTree &tree, FoldedNeedle needle, OutlineNode *start,
                  Direction direction, bool includeStart);
    // Counts instead: from the first node to the last, without going round, each match once;
    // Run stops at every match.
    static OutlineSearch Counting(const OutlineTree &tree, FoldedNeedle needle);

    // timeUp is asked every few hundred nodes and between the pieces of a long text.
    Outcome Run(const std::function<bool()> &timeUp);
    OutlineNode *Match() const { return match_; }
    // Goes on looking for narrower, a needle that holds the present one: no node passed holds
    // it either. False, with nothing changed, when narrower does not hold the present needle.
    bool Narrow(const FoldedNeedle &narrower);
    // Whether the match lies past the end of the tree (the start, backwards) from where the
    // walk began.
    bool Wrapped() const { return wrapped_; }

private:
    OutlineSearch(const OutlineTree &tree, FoldedNeedle needle);
    OutlineNode *Step(OutlineNode *node);

    const OutlineTree *tree_;
    FoldedNeedle needle_;
    Direction direction_ = Direction::Forward;
    bool goesRound_ = true;
    OutlineNode *node_ = nullptr; // the next to look at
    int position_ = -1;           // node_'s in the tree's index, or -1 while unknown
    std::size_t offset_ = 0;      // in node_'s text, when it is searched in pieces
    long long left_ = 0;          // nodes still to look at
    OutlineNode *match_ = nullptr;
    bool wrapped_ = false;
    bool passedEnd_ = false;
};

} // namespace vl
