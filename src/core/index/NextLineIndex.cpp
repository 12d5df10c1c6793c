/*
 * Walks the marks backwards once, noting for each block of 64 lines the next marked position from
 * its start. From tests the rest of its own block, then takes the following block's entry.
 */
#include "core/index/NextLineIndex.h"

#include <algorithm>

namespace vl {

NextLineIndex::NextLineIndex(const LineMarks &marks, unsigned mask)
    : marks_(marks), mask_(mask),
      blockNext_(static_cast<size_t>(marks.Count() / kBlockLines) + 2, marks.Count())
{
    int next = marks.Count();
    for (int i = marks.Count() - 1; i >= 0; --i) {
        if (marks.Holds(i, mask))
            next = i;
        if (i % kBlockLines == 0)
            blockNext_[static_cast<size_t>(i / kBlockLines)] = next;
    }
}

int NextLineIndex::From(int from) const
{
    const int blockEnd = std::min((from / kBlockLines + 1) * kBlockLines, marks_.Count());
    for (int i = from; i < blockEnd; ++i) {
        if (marks_.Holds(i, mask_))
            return i;
    }
    // from = 128 in a list of 128 lines reads entry 3, the last of 128 / 64 + 2, which still holds
    // the initial 128.
    return blockNext_[static_cast<size_t>(from / kBlockLines + 1)];
}

} // namespace vl
