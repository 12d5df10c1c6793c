/*
 * Gives the layout errors their message texts; three are fixed, while the index error appends the
 * number, so 7 yields "List index out of bounds (7)".
 */
#include "layout/LayoutErrors.h"

namespace vl::layout {

ELayoutIncomplete::ELayoutIncomplete() : ELayoutErr("Too complicated layout metrics !") {}

ELayoutBadRelCtl::ELayoutBadRelCtl() : ELayoutErr("Relative control has no layout metrics !") {}

ELayoutListIndex::ELayoutListIndex(int index)
    : ELayoutErr("List index out of bounds (" + std::to_string(index) + ")")
{
}

ELayoutInvalidCast::ELayoutInvalidCast() : ELayoutErr("Invalid class typecast") {}

} // namespace vl::layout
