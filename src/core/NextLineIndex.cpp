#include "NextLineIndex.h"

namespace vl {

NextLineIndex::NextLineIndex(const TextList &lines,
                             const std::function<bool(const std::string &)> &test)
    : next_(static_cast<size_t>(lines.Count()) + 1)
{
    int next = lines.Count();
    next_.back() = next;
    for (int i = lines.Count() - 1; i >= 0; --i) {
        if (test(lines.Lines()[static_cast<size_t>(i)]))
            next = i;
        next_[static_cast<size_t>(i)] = next;
    }
}

} // namespace vl
