#include "core/outline/OutlineMatches.h"

#include <bit>
#include <utility>

namespace vl {

namespace {

// Nodes read between two questions to the deadline.
constexpr int kNodesBetweenChecks = 512;
constexpr int kWordBits = 64;
// Texts asked of memory this many nodes ahead of the one read: the nodes lie in sequence,
// their texts do not, and waiting for each text in turn is most of a pass.
constexpr std::size_t kFetchAhead = 64;

} // namespace

OutlineMatches::OutlineMatches(const OutlineTree &tree, FoldedNeedle needle)
    : tree_(&tree), needle_(std::move(needle))
{
}

bool OutlineMatches::Run(const std::function<bool()> &timeUp)
{
    if (done_)
        return true;
    if (!indexed_) {
        if (!tree_->CompleteIndex(timeUp))
            return false;
        indexed_ = true;
        bits_.assign(static_cast<std::size_t>(tree_->NodeCount() + kWordBits - 1) / kWordBits, 0);
    }
    if (!needle_.Matchable() || ReadNodes(timeUp))
        done_ = true;
    return done_;
}

bool OutlineMatches::ReadNodes(const std::function<bool()> &timeUp)
{
    int sinceCheck = 0;
    for (; block_ < tree_->StoredBlockCount(); ++block_, slot_ = 0) {
        const auto [nodes, used] = tree_->StoredBlock(block_);
        while (slot_ < used) {
            if (slot_ + kFetchAhead < used)
                __builtin_prefetch(nodes[slot_ + kFetchAhead].Text().data());
            const OutlineNode &node = nodes[slot_];
            const FoldedNeedle::Step step = needle_.Search(node.Text(), offset_);
            if (step == FoldedNeedle::Step::More) {
                if (timeUp())
                    return false;
                continue;
            }
            ++slot_;
            if (step == FoldedNeedle::Step::Found)
                Add(node);
            if (++sinceCheck >= kNodesBetweenChecks) {
                sinceCheck = 0;
                if (timeUp())
                    return false;
            }
        }
    }
    return true;
}

void OutlineMatches::Add(const OutlineNode &node)
{
    // A free node has no position.
    const int position = tree_->KnownPosition(&node);
    if (position < 0)
        return;
    bits_[static_cast<std::size_t>(position / kWordBits)] |= std::uint64_t{1}
                                                             << (position % kWordBits);
    ++count_;
}

int OutlineMatches::FirstFrom(int from) const
{
    if (from < 0)
        from = 0;
    std::size_t word = static_cast<std::size_t>(from / kWordBits);
    if (word >= bits_.size())
        return -1;
    std::uint64_t bits = bits_[word] & (~std::uint64_t{0} << (from % kWordBits));
    while (bits == 0) {
        if (++word == bits_.size())
            return -1;
        bits = bits_[word];
    }
    return static_cast<int>(word) * kWordBits + std::countr_zero(bits);
}

int OutlineMatches::LastUpTo(int from) const
{
    if (from < 0 || bits_.empty())
        return -1;
    std::size_t word = static_cast<std::size_t>(from / kWordBits);
    std::uint64_t bits;
    if (word >= bits_.size()) {
        word = bits_.size() - 1;
        bits = bits_[word];
    } else {
        bits = bits_[word] & (~std::uint64_t{0} >> (kWordBits - 1 - from % kWordBits));
    }
    while (bits == 0) {
        if (word-- == 0)
            return -1;
        bits = bits_[word];
    }
    return static_cast<int>(word) * kWordBits + kWordBits - 1 - std::countl_zero(bits);
}

OutlineMatches::Pick OutlineMatches::Nearest(int from, Direction direction, bool includeFrom) const
{
    const int last = tree_->NodeCount() - 1;
    Pick pick;
    if (direction == Direction::Forward) {
        pick.position = from < 0 ? FirstFrom(0) : FirstFrom(includeFrom ? from : from + 1);
        if (pick.position < 0 && from >= 0) {
            pick.position = FirstFrom(0);
            pick.wrapped = pick.position >= 0;
        }
    } else {
        pick.position = from < 0 ? LastUpTo(last) : LastUpTo(includeFrom ? from : from - 1);
        if (pick.position < 0 && from >= 0) {
            pick.position = LastUpTo(last);
            pick.wrapped = pick.position >= 0;
        }
    }
    return pick;
}

int OutlineMatches::RankOf(int position) const
{
    if (position < 0 || FirstFrom(position) != position)
        return 0;
    const std::size_t word = static_cast<std::size_t>(position / kWordBits);
    int rank = 0;
    for (std::size_t at = 0; at < word; ++at)
        rank += std::popcount(bits_[at]);
    const std::uint64_t below = (std::uint64_t{1} << (position % kWordBits)) - 1;
    return rank + std::popcount(bits_[word] & below) + 1;
}

} // namespace vl
