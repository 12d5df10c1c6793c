#pragma once

namespace vl::layout {

struct TChildMetrics;

// Refuses rule combinations that have no defined result (an edge of the other axis, leLeft or
// leTop in a second rule, both rules of an axis fixing its end edge): they could leave an
// equation that no reset reaches. Raises ELayoutBadRules naming the entry and the slot.
void CheckRuleCombination(const TChildMetrics &metrics);

} // namespace vl::layout
