#pragma once

#include <QCollator>

#include <string_view>

namespace vl {

// The alphabetical order of the user's locale for 8-bit texts. A C or POSIX locale would
// order by character code, so English collation stands in for it there.
class AlphabeticalOrder
{
public:
    explicit AlphabeticalOrder(Qt::CaseSensitivity caseSensitivity);

    int Compare(std::string_view a, std::string_view b) const;
    QCollatorSortKey SortKey(std::string_view text) const;

private:
    QCollator collator_;
};

} // namespace vl
