/*
 * Rejects an entry at the first rule that breaks the slot scheme: each slot is checked against its
 * own axis, then the two rules of each axis against each other. TChildMetrics::ReadFrom calls it
 * after filling the entry, so the message can give the name just read.
 */
#include "layout/RuleCombination.h"

#include "layout/LayoutErrors.h"
#include "layout/LayoutRecords.h"

#include <string>

namespace vl::layout {

namespace {

const char *EdgeName(quint8 edge)
{
    // The order follows TLayoutEdge; a byte read from storage can be 7 to 255 and gets the
    // fallback text.
    static const char *const names[] = {"leLeft",   "leTop",   "leRight", "leBottom",
                                        "leCenter", "leWidth", "leHeight"};
    return edge < 7 ? names[edge] : "an unknown edge";
}

const char *SlotName(int slot)
{
    static const char *const names[] = {"first horizontal", "first vertical", "second horizontal",
                                        "second vertical"};
    return names[slot];
}

bool EdgeAllowedInSlot(quint8 edge, int slot)
{
    const bool horizontal = slot % 2 == 0;
    const quint8 startEdge = horizontal ? leLeft : leTop;
    const quint8 endEdge = horizontal ? leRight : leBottom;
    const quint8 extent = horizontal ? leWidth : leHeight;
    if (edge == endEdge || edge == leCenter || edge == extent)
        return true;
    // leTop, for example, passes in slot 1 but not in slot 3.
    return slot < 2 && edge == startEdge;
}

[[noreturn]] void Refuse(const TChildMetrics &metrics, const std::string &reason)
{
    const QByteArray stored = metrics.StoredName();
    const std::string name =
        stored.isEmpty() ? std::string("an unnamed entry") : "'" + stored.toStdString() + "'";
    throw ELayoutBadRules("Unsupported layout rules for " + name + ": " + reason + " !");
}

} // namespace

void CheckRuleCombination(const TChildMetrics &metrics)
{
    for (int slot = 0; slot < 4; ++slot) {
        const quint8 edge = metrics.Rules[slot].Edge;
        if (!EdgeAllowedInSlot(edge, slot))
            Refuse(metrics, std::string(EdgeName(edge)) + " in the " + SlotName(slot) + " rule");
    }
    // Slots 0 and 2 share the horizontal axis, 1 and 3 the vertical: leRight in both is refused,
    // leRight with leWidth passes.
    for (int axis = 0; axis < 2; ++axis) {
        const quint8 endEdge = axis == 0 ? leRight : leBottom;
        if (metrics.Rules[axis].Edge == endEdge && metrics.Rules[axis + 2].Edge == endEdge)
            Refuse(metrics, std::string("both ") + (axis == 0 ? "horizontal" : "vertical") +
                                " rules fix " + EdgeName(endEdge));
    }
}

} // namespace vl::layout
