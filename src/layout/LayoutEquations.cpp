// Building the equations of one child: a direct value or one equation per rule.
#include "layout/LayoutArithmetic.h"
#include "layout/LayoutErrors.h"
#include "layout/LayoutSolver.h"
#include "layout/RuleCombination.h"

namespace vl::layout {

namespace {

bool IsHorizontalSlot(int slot)
{
    return slot % 2 == 0;
}

// rkDesign and rkAbsolute rules on an edge (not a centre or an extent) need no equation: the
// edge takes its value at once.
bool SetsEdgeDirectly(const TEdgeRule &rule, int slot)
{
    const bool horizontal = IsHorizontalSlot(slot);
    const quint8 startEdge = horizontal ? leLeft : leTop;
    const quint8 endEdge = horizontal ? leRight : leBottom;
    return (rule.RelKind == rkDesign || rule.RelKind == rkAbsolute) &&
           (rule.Edge == endEdge || (slot < 2 && rule.Edge == startEdge));
}

void MultiplyTerms(TConstraint &n, int count, double factor)
{
    for (int i = 0; i < count; ++i)
        n.Coefs[i] = ToFloat(double(n.Coefs[i]) * factor);
}

} // namespace

void TLayoutSolver::BuildEquations(TChildMetrics &metrics, const QRect &bounds)
{
    if (metrics.Prepared)
        return;
    CheckRuleCombination(metrics);
    metrics.Prepared = true;
    for (int slot = 0; slot < 4; ++slot) {
        const TEdgeRule &rule = metrics.Rules[slot];
        if (SetsEdgeDirectly(rule, slot))
            SetDirectValue(metrics, rule, slot, bounds);
        else
            BuildEquation(metrics, rule, slot, bounds);
    }
}

qint32 TLayoutSolver::RuleValue(const TEdgeRule &rule) const
{
    return rule.FontUnits ? FontUnitsToPixels(rule.Value) : rule.Value;
}

void TLayoutSolver::SetDirectValue(TChildMetrics &metrics, const TEdgeRule &rule, int slot,
                                   const QRect &bounds)
{
    const int axis = IsHorizontalSlot(slot) ? 0 : 1;
    const bool start = rule.Edge == (axis == 0 ? leLeft : leTop);
    qint32 value = 0;
    if (rule.RelKind == rkAbsolute) {
        value = RuleValue(rule);
    } else {
        const qint64 position = axis == 0 ? bounds.x() : bounds.y();
        const qint64 size = axis == 0 ? bounds.width() : bounds.height();
        value = CheckedCoordinate(start ? position : position + size - 1);
    }
    metrics.Var(start ? axis : axis + 2).Value = value;
}

void TLayoutSolver::BuildEquation(TChildMetrics &metrics, const TEdgeRule &rule, int slot,
                                  const QRect &bounds)
{
    auto n = std::make_unique<TConstraint>();
    // A first rule that fixes the end edge computes that edge, not the start edge.
    const quint8 endEdge = IsHorizontalSlot(slot) ? leRight : leBottom;
    SelectTarget(*n, metrics, slot < 2 && rule.Edge == endEdge ? slot + 2 : slot);
    const int k = AddReferenceTerms(*n, rule, slot);
    AddValue(*n, rule, slot, bounds);
    AddOwnTerm(*n, metrics, rule, slot, k);
    Link(std::move(n), metrics, slot);
}

// Edge index 0 left, 1 top, 2 right, 3 bottom; the opposite edge is the other one of its axis.
void TLayoutSolver::SelectTarget(TConstraint &n, TChildMetrics &metrics, int edgeIndex)
{
    n.Target = &metrics.Var(edgeIndex);
    n.StartEdge = edgeIndex < 2;
    n.Opposite = &metrics.Var(n.StartEdge ? edgeIndex + 2 : edgeIndex - 2);
}

// The reference: RelEdge of the relative control, or of the panel when there is none, as at
// most two terms. Returns their number.
int TLayoutSolver::AddReferenceTerms(TConstraint &n, const TEdgeRule &rule, int slot)
{
    if (rule.RelKind == rkDesign || rule.RelKind == rkAbsolute)
        return 0;
    TEdgeVar *b[4] = {&panelVars_[0], &panelVars_[1], &panelVars_[2], &panelVars_[3]};
    if (rule.RelControl) {
        const int index = IndexOfControl(metrics_, rule.RelControl);
        if (index < 0)
            throw ELayoutBadRelCtl();
        for (int i = 0; i < 4; ++i)
            b[i] = &metrics_[static_cast<std::size_t>(index)]->Var(i);
    }
    const auto term = [&n, &b](int at, int var, float coef) {
        n.Vars[at] = b[var];
        n.Coefs[at] = coef;
    };
    switch (rule.RelEdge) {
    case leLeft:
    case leTop:
    case leRight:
    case leBottom:
        term(0, rule.RelEdge, 1.0f);
        return 1;
    case leCenter: { // on the axis of the rule's slot, whatever RelEdge says
        const int start = IsHorizontalSlot(slot) ? 0 : 1;
        term(0, start, 0.5f);
        term(1, start + 2, 0.5f);
        return 2;
    }
    case leWidth:
    case leHeight: { // edges are inclusive: an extent is end - start + 1
        const int start = rule.RelEdge == leWidth ? 0 : 1;
        term(0, start + 2, 1.0f);
        term(1, start, -1.0f);
        n.Constant = 1.0f;
        return 2;
    }
    default:
        return 0;
    }
}

// The value: what RelKind makes of the reference (or, for rkDesign, the captured bounds).
void TLayoutSolver::AddValue(TConstraint &n, const TEdgeRule &rule, int slot,
                             const QRect &bounds) const
{
    const bool horizontal = IsHorizontalSlot(slot);
    const double position = horizontal ? bounds.x() : bounds.y();
    const double size = horizontal ? bounds.width() : bounds.height();
    const auto add = [&n](double value) { n.Constant = ToFloat(double(n.Constant) + value); };
    switch (rule.RelKind) {
    case rkDesign:
        add(rule.Edge == leCenter ? position + (size - 1) * 0.5 : size);
        break;
    case rkPercent: {
        // The whole reference is scaled, the + 1 of an extent included.
        const float f = ToFloat(0.01 * double(rule.Value));
        const bool twoTerms =
            rule.RelEdge == leCenter || rule.RelEdge == leWidth || rule.RelEdge == leHeight;
        MultiplyTerms(n, twoTerms ? 2 : 1, f);
        n.Constant = ToFloat(double(n.Constant) * f);
        break;
    }
    case rkBefore:
        add(-double(RuleValue(rule)) - 1.0);
        break;
    case rkAfter:
        add(double(RuleValue(rule)) + 1.0);
        break;
    case rkOffset:
    case rkAbsolute:
        add(double(RuleValue(rule)));
        break;
    default:
        break;
    }
}

// The child's own term, for rules that give a centre or an extent rather than an edge. So far
// n says "quantity = Q" with k reference terms; this turns it into an equation of one edge.
void TLayoutSolver::AddOwnTerm(TConstraint &n, TChildMetrics &metrics, const TEdgeRule &rule,
                               int slot, int k)
{
    const bool horizontal = IsHorizontalSlot(slot);
    const int start = horizontal ? 0 : 1;
    const int end = start + 2;
    const bool firstFixesEnd = metrics.Rules[start].Edge == (horizontal ? leRight : leBottom);
    if (rule.Edge == leCenter) {
        // The centre is (start + end) / 2 = Q, so one edge is 2 * Q - the other edge: every
        // term of Q doubles, and the other edge comes in with -1. The other edge is the end
        // edge, unless the first rule fixed the end edge already.
        int other = slot < 2 ? end : start;
        if (slot >= 2 && firstFixesEnd) {
            other = end;
            SelectTarget(n, metrics, start);
        }
        MultiplyTerms(n, k, 2.0);
        n.Constant = ToFloat(double(n.Constant) * 2.0);
        n.Vars[k] = &metrics.Var(other);
        n.Coefs[k] = -1.0f;
    } else if (rule.Edge == (horizontal ? leWidth : leHeight)) {
        // Edges are inclusive, so the extent is end - start + 1 = Q: start = end - Q + 1 when
        // the end edge is known first, else end = start + Q - 1.
        if (slot < 2 || firstFixesEnd) {
            MultiplyTerms(n, k, -1.0);
            n.Constant = ToFloat(-double(n.Constant) + 1.0);
            n.Vars[k] = &metrics.Var(end);
            n.Coefs[k] = 1.0f;
            if (slot >= 2)
                SelectTarget(n, metrics, start);
        } else {
            n.Vars[k] = &metrics.Var(start);
            n.Coefs[k] = 1.0f;
            n.Constant = ToFloat(double(n.Constant) - 1.0);
            // A start edge given as a centre refers to this end edge: take it out of there.
            TConstraint::Substitute(metrics.Var(start).Constraint, n.Target, n);
        }
    }
}

// Linking: the target knows its equation, the equation its axis's limits, and it waits to be
// ordered.
void TLayoutSolver::Link(std::unique_ptr<TConstraint> n, const TChildMetrics &metrics, int slot)
{
    const bool horizontal = IsHorizontalSlot(slot);
    n->MinSize = horizontal ? metrics.MinWidth : metrics.MinHeight;
    n->MaxSize = horizontal ? metrics.MaxWidth : metrics.MaxHeight;
    n->Target->Constraint = n.get();
    pending_.push_back(std::move(n));
}

} // namespace vl::layout
