/*
 * Bounds-checked reading by zero-based position; the reference returned may dangle after a later
 * Add.
 */
#include "core/TextList.h"

#include "core/AnalysisErrors.h"

namespace vl {

const std::string &TextList::At(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(index);
    return lines_[static_cast<size_t>(index)];
}

} // namespace vl
