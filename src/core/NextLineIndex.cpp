/*
 * Fills the table from the end in one pass, each position taking over the nearest match behind it:
 * matches at 1 and 3 of 5 lines give 1, 1, 3, 3, 5, 5.
 */
#include "core/NextLineIndex.h"

namespace vl {

NextLineIndex::NextLineIndex(const LineMarks &marks, unsigned mask)
    : next_(static_cast<size_t>(marks.Count()) + 1)
{
    int next = marks.Count();
    next_.back() = next;
    for (int i = marks.Count() - 1; i >= 0; --i) {
        if (marks.Holds(i, mask))
            next = i;
        next_[static_cast<size_t>(i)] = next;
    }
}

} // namespace vl
