#pragma once

#include "core/LineMarks.h"

#include <vector>

namespace vl {

// For every position of a list, the position of the next line, from there on, that holds
// one of the keywords of a mask; the list's length when no line does.
class NextLineIndex
{
public:
    NextLineIndex(const LineMarks &marks, unsigned mask);

    // The first position at or after from whose line holds a keyword of the mask, or the
    // list's length. from may be the list's length itself.
    int From(int from) const { return next_[static_cast<size_t>(from)]; }

private:
    std::vector<int> next_; // one entry per line and one past the end
};

} // namespace vl
