#pragma once

#include "layout/LayoutRecords.h"

namespace vl::layout {

// One linear equation: Target := Constant + sum of Coefs[i] * Vars[i], rounded, then limited
// by MinSize and MaxSize measured against Opposite. Fixed room for three terms, so evaluating
// allocates nothing. Occupied Vars slots are kept at the front.
struct TConstraint
{
    TEdgeVar *Vars[3] = {nullptr, nullptr, nullptr};
    TEdgeVar *Target = nullptr;
    TEdgeVar *Opposite = nullptr;
    bool StartEdge = false;
    qint32 MinSize = 0;
    qint32 MaxSize = 0;
    float Coefs[3] = {1.0f, 1.0f, 1.0f};
    float Constant = 0.0f;

    int VarCount() const;
    int IndexOfVar(const TEdgeVar *var) const;
    bool CanSolve() const;

    // The new value of the target; ELayoutArithmetic when it leaves the coordinate range.
    qint32 Evaluate() const;

    // Eliminates `var` from `c` with `n`, the new equation of `var` that refers to c's own
    // target. Does nothing when it cannot (no equation, no shared variable, or more than three
    // terms needed); raises ELayoutArithmetic, leaving `c` untouched, when the elimination
    // would divide by zero.
    static void Substitute(TConstraint *c, const TEdgeVar *var, const TConstraint &n);
};

} // namespace vl::layout
