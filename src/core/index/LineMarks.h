#pragma once

#include "core/text/KeywordScan.h"
#include "core/text/MemoryAccount.h"
#include "core/text/TextList.h"

#include <string_view>
#include <vector>

namespace vl {

// Which of a few keywords each line of a list contains (case-sensitive, anywhere in the
// line), found in a single pass over the lines: the scans of a command then look at these
// marks instead of going through the texts again. Up to eight keywords.
class LineMarks
{
public:
    LineMarks(const TextList &lines, std::vector<std::string_view> keywords,
              MemoryAccount *account = nullptr);

    int Count() const { return static_cast<int>(marks_.size()); }
    // The bit that stands for keyword, one of those given at construction.
    unsigned Mask(std::string_view keyword) const;
    // Whether the line contains one of the keywords in mask.
    bool Holds(int line, unsigned mask) const
    {
        return (marks_[static_cast<size_t>(line)] & mask) != 0;
    }

private:
    KeywordScan scan_;
    BudgetedVector<unsigned char> marks_;
};

} // namespace vl
