#include "layout/LayoutConstraint.h"

#include "layout/LayoutArithmetic.h"
#include "layout/LayoutErrors.h"

#include <cstdlib>

namespace vl::layout {

int TConstraint::VarCount() const
{
    int count = 0;
    while (count < 3 && Vars[count])
        ++count;
    return count;
}

int TConstraint::IndexOfVar(const TEdgeVar *var) const
{
    for (int i = 0; i < 3; ++i) {
        if (Vars[i] && Vars[i] == var)
            return i;
    }
    return -1;
}

bool TConstraint::CanSolve() const
{
    for (int i = 0; i < VarCount(); ++i) {
        if (!Vars[i]->Ready)
            return false;
    }
    return true;
}

namespace {

// The extent between a candidate edge value and the opposite edge, both inclusive.
qint64 Extent(qint64 edge, qint64 opposite, bool startEdge)
{
    return std::llabs(startEdge ? opposite - edge + 1 : edge - opposite + 1);
}

// The edge value that gives exactly `size` against the opposite edge.
qint32 EdgeForSize(qint64 opposite, qint64 size, bool startEdge)
{
    return CheckedCoordinate(startEdge ? opposite - size + 1 : opposite + size - 1);
}

} // namespace

qint32 TConstraint::Evaluate() const
{
    float sum = Constant;
    for (int i = 0; i < VarCount(); ++i)
        sum = ToFloat(double(sum) + double(Vars[i]->Value) * double(Coefs[i]));
    qint32 result = RoundHalfEven(sum);
    if (MinSize > 0 && Extent(result, Opposite->Value, StartEdge) < MinSize)
        result = EdgeForSize(Opposite->Value, MinSize, StartEdge);
    if (MaxSize > 0 && Extent(result, Opposite->Value, StartEdge) > MaxSize)
        result = EdgeForSize(Opposite->Value, MaxSize, StartEdge);
    return result;
}

void TConstraint::Substitute(TConstraint *c, const TEdgeVar *var, const TConstraint &n)
{
    if (!c)
        return;
    const int s = n.IndexOfVar(c->Target);
    const int v = c->IndexOfVar(var);
    if (s == -1 || v == -1)
        return;
    const int nCount = n.VarCount();
    int missing = 0;
    for (int i = 0; i < nCount; ++i) {
        if (i != s && c->IndexOfVar(n.Vars[i]) == -1)
            ++missing;
    }
    if (missing + c->VarCount() - 1 > 3)
        return;

    const float x = c->Coefs[v];
    const float d = ToFloat(1.0 - double(x));
    if (d == 0.0f)
        throw ELayoutArithmetic("Division by zero in layout metrics !");

    c->Constant = ToFloat(double(x) * double(n.Constant) + double(c->Constant));
    for (int i = 0; i < nCount; ++i) {
        const int j = c->IndexOfVar(n.Vars[i]);
        if (j != -1)
            c->Coefs[j] = ToFloat(double(x) * double(n.Coefs[i]) + double(c->Coefs[j]));
    }
    for (int i = v; i < 2; ++i) {
        c->Vars[i] = c->Vars[i + 1];
        c->Coefs[i] = c->Coefs[i + 1];
    }
    c->Vars[2] = nullptr;
    c->Coefs[2] = 1.0f;
    // Only what c did not refer to before its slot v was emptied is new to it: V itself,
    // should n refer to it, is not brought back (nor does it fit the count above).
    for (int i = 0; i < nCount; ++i) {
        if (i == s || n.Vars[i] == var || c->IndexOfVar(n.Vars[i]) != -1)
            continue;
        const int slot = c->VarCount();
        c->Vars[slot] = n.Vars[i];
        c->Coefs[slot] = ToFloat(double(x) * double(n.Coefs[i]));
    }
    c->Constant = ToFloat(double(c->Constant) / double(d));
    for (int i = 0; i < c->VarCount(); ++i)
        c->Coefs[i] = ToFloat(double(c->Coefs[i]) / double(d));
}

} // namespace vl::layout
