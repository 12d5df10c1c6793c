#pragma once

#include "core/index/LineMarks.h"

#include <vector>

namespace vl {

// For every position of a list, the position of the next line, from there on, that holds
// one of the keywords of a mask; the list's length when no line does. Answers in constant
// time from the marks themselves and one entry per block of lines, so that it takes a
// sixteenth of the memory of an entry per line. marks must outlive the index.
class NextLineIndex
{
public:
    NextLineIndex(const LineMarks &marks, unsigned mask);
    // The first position at or after from whose line holds a keyword of the mask, or the
    // list's length. from may be the list's length itself.
    int From(int from) const;

private:
    static constexpr int kBlockLines = 64;

    const LineMarks &marks_;
    unsigned mask_;
    // For each block of kBlockLines lines, and one past the last, the first marked position
    // at or after the block's start.
    std::vector<int> blockNext_;
};

} // namespace vl
