/*
 * Marks the nodes whose text holds the needle in a bitmap with one bit per pre-order position,
 * then answers the nearest match and a match's rank by scanning its words. Run first completes the
 * tree's index, since a node read in storage order needs its position known, and then reads the
 * blocks. What a slice leaves unfinished is carried in begun_ and nextBlock_, so no block is
 * skipped. Nearest and RankOf give final answers only after Run has returned true.
 */
#include "core/outline/OutlineMatches.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace vl {

namespace {

// Nodes read between two questions to the deadline.
constexpr int kNodesBetweenChecks = 512;
constexpr int kWordBits = 64;
// Texts asked of memory this many nodes ahead of the one read: the nodes lie in sequence,
// their texts do not, and waiting for each text in turn is most of a pass.
constexpr std::size_t kFetchAhead = 64;
// New blocks left (of up to 4096 nodes) for a second thread to be worth its start.
constexpr std::size_t kBlocksForTwoThreads = 16;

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
        // Rounded up to whole words: 64 nodes take one, 65 take two.
        bits_.assign(static_cast<std::size_t>(tree_->NodeCount() + kWordBits - 1) / kWordBits, 0);
    }
    if (!needle_.Matchable() || ReadNodes(timeUp))
        done_ = true;
    return done_;
}

bool OutlineMatches::ReadNodes(const std::function<bool()> &timeUp)
{
    const Reader reader{bits_, count_, timeUp, true};
    while (true) {
        while (!begun_.empty()) {
            // ReadBlock moves the place on in begun_ itself, so a false here keeps the progress
            // for the next slice; the place is dropped only once its block is finished.
            if (!ReadBlock(begun_.back(), reader))
                return false;
            begun_.pop_back();
        }
        const std::size_t blocks = tree_->StoredBlockCount();
        if (blocks - nextBlock_ >= kBlocksForTwoThreads) {
            if (ReadTogether(timeUp))
                return true;
            // Else the time is up, or the other thread left a long text to this one.
            if (timeUp())
                return false;
            continue;
        }
        while (nextBlock_ < blocks) {
            Place place{nextBlock_++, 0, 0};
            if (!ReadBlock(place, reader)) {
                // nextBlock_ has already passed this block, so only begun_ still leads back to it.
                begun_.push_back(place);
                return false;
            }
        }
        return true;
    }
}

bool OutlineMatches::ReadTogether(const std::function<bool()> &timeUp)
{
    const std::size_t blocks = tree_->StoredBlockCount();
    // Both threads take the next block not taken; the other thread's matches are kept apart
    // and added once it has ended, so that nothing is written by both.
    std::atomic<std::size_t> next{nextBlock_};
    std::atomic<bool> stop{false};
    std::atomic<bool> otherEnded{false};
    std::vector<std::uint64_t> otherBits(bits_.size(), 0);
    int otherCount = 0;
    std::optional<Place> otherStopped;
    const std::function<bool()> stopped = [&stop] { return stop.load(std::memory_order_relaxed); };
    const auto readBlocks = [this, &next, blocks](const Reader &reader) -> std::optional<Place> {
        // fetch_add counts on past the end: with 20 blocks, the last tries of both threads can
        // leave next at 22, hence the min when nextBlock_ is set.
        for (std::size_t block; (block = next.fetch_add(1)) < blocks;) {
            Place place{block, 0, 0};
            if (!ReadBlock(place, reader))
                return place;
            if (reader.timeUp())
                return std::nullopt;
        }
        return std::nullopt;
    };
    std::thread other;
    try {
        other = std::thread([&] {
            otherStopped = readBlocks(Reader{otherBits, otherCount, stopped, false});
            otherEnded.store(true, std::memory_order_release);
        });
    } catch (const std::system_error &) {
        // No second thread to be had: the caller's reads every block.
        otherEnded = true;
    }
    const std::optional<Place> ownStopped = readBlocks(Reader{bits_, count_, timeUp, true});
    // The other thread finishes its block unless the time is up meanwhile.
    while (!otherEnded.load(std::memory_order_acquire) && !stop.load()) {
        // The caller's reader stops inside a block only when its time is up, so ownStopped ends
        // the wait too. The other thread asks stop instead, so timeUp is called on this thread
        // alone.
        if (ownStopped || timeUp())
            stop = true;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (other.joinable())
        other.join();
    // Each block went to one thread, so no match is in both bitmaps and the counts simply add up.
    for (std::size_t word = 0; word < bits_.size(); ++word)
        bits_[word] |= otherBits[word];
    count_ += otherCount;
    nextBlock_ = std::min(next.load(), blocks);
    if (ownStopped)
        begun_.push_back(*ownStopped);
    if (otherStopped)
        begun_.push_back(*otherStopped);
    return begun_.empty() && nextBlock_ == blocks;
}

bool OutlineMatches::ReadBlock(Place &place, const Reader &reader) const
{
    const auto [nodes, used] = tree_->StoredBlock(place.block);
    int sinceCheck = 0;
    while (place.slot < used) {
        if (place.slot + kFetchAhead < used)
            __builtin_prefetch(nodes[place.slot + kFetchAhead].Text().data());
        const OutlineNode &node = nodes[place.slot];
        // place is left untouched, so the caller's reader starts this text from its beginning.
        if (!reader.takesLongTexts && node.Text().size() > FoldedNeedle::kPieceBytes)
            return false;
        const FoldedNeedle::Step step = needle_.Search(node.Text(), place.offset);
        if (step == FoldedNeedle::Step::More) {
            // slot stays and offset has moved on, so reading resumes at the next piece of this
            // text.
            if (reader.timeUp())
                return false;
            continue;
        }
        ++place.slot;
        if (step == FoldedNeedle::Step::Found)
            Add(node, reader.bits, reader.count);
        if (++sinceCheck >= kNodesBetweenChecks) {
            sinceCheck = 0;
            // Not asked after the block's last node: the block is then finished, and false would
            // file it as begun.
            if (place.slot < used && reader.timeUp())
                return false;
        }
    }
    return true;
}

void OutlineMatches::Add(const OutlineNode &node, std::vector<std::uint64_t> &bits,
                         int &count) const
{
    // A free node has no position.
    const int position = tree_->KnownPosition(&node);
    if (position < 0)
        return;
    // Position 130 sets bit 2 of word 2. The one is 64 bits wide, as the shift goes up to 63.
    bits[static_cast<std::size_t>(position / kWordBits)] |= std::uint64_t{1}
                                                            << (position % kWordBits);
    ++count;
}

int OutlineMatches::FirstFrom(int from) const
{
    if (from < 0)
        from = 0;
    std::size_t word = static_cast<std::size_t>(from / kWordBits);
    if (word >= bits_.size())
        return -1;
    // Clears the bits below from: for 70, bits 0 to 5 of word 1.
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
        // Clears the bits above from: for 70 the shift is 57, which keeps bits 0 to 6 of word 1.
        bits = bits_[word] & (~std::uint64_t{0} >> (kWordBits - 1 - from % kWordBits));
    }
    while (bits == 0) {
        // Tested before the decrement, so word 0 ends the search instead of wrapping round.
        if (word-- == 0)
            return -1;
        bits = bits_[word];
    }
    // With bit 6 of word 1 the highest one set, 57 zeros lead: 64 + 63 - 57 = 70.
    return static_cast<int>(word) * kWordBits + kWordBits - 1 - std::countl_zero(bits);
}

OutlineMatches::Pick OutlineMatches::Nearest(int from, Direction direction, bool includeFrom) const
{
    const int last = tree_->NodeCount() - 1;
    Pick pick;
    if (direction == Direction::Forward) {
        pick.position = from < 0 ? FirstFrom(0) : FirstFrom(includeFrom ? from : from + 1);
        // The second search covers the whole outline, from included, so a lone match at from is
        // found again, with wrapped set, even when includeFrom is false.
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
    // With matches at 3, 64 and 70, the rank of 70 is 1 from word 0, 1 from bits 0 to 5 of word 1,
    // and 1 for itself: 3.
    const std::uint64_t below = (std::uint64_t{1} << (position % kWordBits)) - 1;
    return rank + std::popcount(bits_[word] & below) + 1;
}

} // namespace vl
