/*
 * Folds the typed text once, compares text bytes under the same folding, and walks the tree in
 * pre-order with the result, pausing when asked. Run passes each node's text to the needle's
 * Search, which takes a short text whole and a long one by pieces, with offset_ carrying the place
 * in between. The walk moves to the next node before it reports a match, so the next Run goes on
 * past it, and left_ ends a round walk after as many nodes as the tree has.
 */
#include "core/outline/OutlineSearch.h"

#include "core/text/Windows1252.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vl {

namespace {

// Nodes looked at between two questions to the deadline.
constexpr int kNodesBetweenChecks = 512;

// The other byte whose small letter is small, or small itself.
unsigned char CapitalOf(unsigned char small)
{
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != small && FoldCase1252(static_cast<unsigned char>(byte)) == small)
            return static_cast<unsigned char>(byte);
    }
    // Nothing else folds to it, as with a digit: FoundIn then looks for one byte instead of two.
    return small;
}

} // namespace

FoldedNeedle::FoldedNeedle(const QString &typed)
{
    if (typed.isEmpty() || !IsWindows1252Text(typed))
        return;
    folded_ = EncodeWindows1252(typed);
    for (char &c : folded_)
        c = static_cast<char>(FoldCase1252(static_cast<unsigned char>(c)));
    first_ = static_cast<unsigned char>(folded_.front());
    firstCapital_ = CapitalOf(first_);
}

bool FoldedNeedle::RestMatchesAt(const char *at) const
{
    std::size_t i = 1;
    while (i < folded_.size() && FoldCase1252(static_cast<unsigned char>(at[i])) ==
                                     static_cast<unsigned char>(folded_[i]))
        ++i;
    return i == folded_.size();
}

bool FoldedNeedle::FoundIn(std::string_view text) const
{
    const std::size_t size = folded_.size();
    if (size == 0 || text.size() < size)
        return false;
    const char *begin = text.data();
    const std::size_t last = text.size() - size; // the last place a match can start
    // The next place of each of the two bytes the needle can start with, found by memchr and
    // looked for again only once passed.
    auto find = [&](unsigned char byte, std::size_t from) -> std::size_t {
        // last + 1 stands for no further place. With a text of 10 bytes and a needle of 3, last is
        // 7 and 8 means none.
        if (from > last)
            return last + 1;
        const void *hit = std::memchr(begin + from, byte, last + 1 - from);
        return hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - begin) : last + 1;
    };
    std::size_t small = find(first_, 0);
    std::size_t capital = firstCapital_ != first_ ? find(firstCapital_, 0) : last + 1;
    while (true) {
        const std::size_t at = std::min(small, capital);
        if (at > last)
            return false;
        if (RestMatchesAt(begin + at))
            return true;
        // Only the byte just passed is looked for again, so a rare capital far ahead is not
        // searched for anew at every small letter.
        if (at == small)
            small = find(first_, at + 1);
        else
            capital = find(firstCapital_, at + 1);
    }
}

bool FoldedNeedle::Holds(const FoldedNeedle &other) const
{
    // An unmatchable other is refused first, since find would report an empty string as held.
    return other.Matchable() && folded_.find(other.folded_) != std::string::npos;
}

bool FoldedNeedle::FoundInPiece(std::string_view text, std::size_t &offset) const
{
    if (offset >= text.size()) {
        offset = text.size();
        return false;
    }
    const std::size_t overlap = folded_.empty() ? 0 : folded_.size() - 1;
    const bool found = FoundIn(text.substr(offset, kPieceBytes + overlap));
    // With a needle of 5 bytes the overlap is 4, so a match starting at the last byte of a piece
    // is still seen whole. A rest no longer than a piece and the overlap has been read to its end,
    // so no further piece is due.
    offset = text.size() - offset > kPieceBytes + overlap ? offset + kPieceBytes : text.size();
    return found;
}

FoldedNeedle::Step FoldedNeedle::Search(std::string_view text, std::size_t &offset) const
{
    bool found;
    if (text.size() <= kPieceBytes && offset == 0) {
        found = FoundIn(text);
    } else {
        found = FoundInPiece(text, offset);
        // A match ends the text at once, with its later pieces unread.
        if (!found && offset < text.size())
            return Step::More;
    }
    offset = 0;
    return found ? Step::Found : Step::NotFound;
}

OutlineSearch::OutlineSearch(const OutlineTree &tree, FoldedNeedle needle)
    : tree_(&tree), needle_(std::move(needle))
{
}

OutlineSearch::OutlineSearch(const OutlineTree &tree, FoldedNeedle needle, OutlineNode *start,
                             Direction direction, bool includeStart)
    : OutlineSearch(tree, std::move(needle))
{
    direction_ = direction;
    left_ = tree.NodeCount();
    if (start == nullptr) {
        node_ = direction == Direction::Forward ? tree.FirstNode() : tree.LastNode();
        return;
    }
    // When left out here, start is still counted in left_, so it comes last. With three nodes and
    // start the second, forward: third, first, second.
    node_ = includeStart ? start : Step(start);
}

OutlineSearch OutlineSearch::Counting(const OutlineTree &tree, FoldedNeedle needle)
{
    OutlineSearch count(tree, std::move(needle));
    count.goesRound_ = false;
    count.node_ = tree.FirstNode();
    count.left_ = tree.NodeCount();
    return count;
}

bool OutlineSearch::Narrow(const FoldedNeedle &narrower)
{
    if (!narrower.Holds(needle_))
        return false;
    needle_ = narrower;
    // A long text searched in pieces starts over: the pieces overlap by the needle's length.
    offset_ = 0;
    return true;
}

// The next node of the walk, round the end of the tree when the walk goes round.
OutlineNode *OutlineSearch::Step(OutlineNode *node)
{
    OutlineNode *next = direction_ == Direction::Forward ? tree_->NextInOrder(node, position_)
                                                         : tree_->PreviousInOrder(node, position_);
    if (next == nullptr && goesRound_) {
        passedEnd_ = true;
        // The known position was for the node left behind, not for the one at the other end.
        position_ = -1;
        next = direction_ == Direction::Forward ? tree_->FirstNode() : tree_->LastNode();
    }
    return next;
}

OutlineSearch::Outcome OutlineSearch::Run(const std::function<bool()> &timeUp)
{
    // Match() stays null unless this call finds a node.
    match_ = nullptr;
    if (!needle_.Matchable())
        return Outcome::Ended;
    int sinceCheck = 0;
    while (node_ != nullptr && left_ > 0) {
        OutlineNode *node = node_;
        const FoldedNeedle::Step step = needle_.Search(node->Text(), offset_);
        if (step == FoldedNeedle::Step::More) {
            if (timeUp())
                return Outcome::Paused;
            continue;
        }
        const bool found = step == FoldedNeedle::Step::Found;
        --left_;
        // Taken before Step, which may pass the end on the way to the next node while this match
        // still lies before it.
        const bool wrapped = passedEnd_;
        node_ = left_ > 0 ? Step(node) : nullptr;
        if (found) {
            match_ = node;
            wrapped_ = wrapped;
            return Outcome::Found;
        }
        if (++sinceCheck >= kNodesBetweenChecks) {
            sinceCheck = 0;
            if (timeUp())
                return Outcome::Paused;
        }
    }
    return Outcome::Ended;
}

} // namespace vl
