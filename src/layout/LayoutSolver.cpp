// The equations of a layout panel: discarding, ordering and evaluating them, and the pass
// that ties these together. Building them is in LayoutEquations.cpp.
#include "layout/LayoutSolver.h"

#include "layout/LayoutArithmetic.h"
#include "layout/LayoutErrors.h"

#include <algorithm>

namespace vl::layout {

TLayoutSolver::TLayoutSolver(const TMetricsList &metrics) : metrics_(metrics)
{
    for (TEdgeVar &var : panelVars_)
        var.Ready = true;
}

TLayoutSolver::~TLayoutSolver()
{
    FreeEquations();
}

void TLayoutSolver::FreeEquations()
{
    while (!pending_.empty())
        pending_.pop_back();
    while (!solved_.empty())
        solved_.pop_back();
}

void TLayoutSolver::Solve(const QRect &client, const std::vector<QRect> &current)
{
    SetPanelVars(client);
    if (!needRebuild_) {
        if (failure_)
            std::rethrow_exception(failure_);
        needRebuild_ = ChangesDetected(current);
        if (needRebuild_)
            ResetAllMetrics();
    }
    if (needRebuild_)
        RebuildEquations(current);
    EvaluateAll();
}

QRect TLayoutSolver::BoundsOf(const TChildMetrics &metrics)
{
    // From the corners: a width or height computed out of the int range stays exact here.
    return QRect(QPoint(metrics.LeftVar.Value, metrics.TopVar.Value),
                 QPoint(metrics.RightVar.Value, metrics.BottomVar.Value));
}

void TLayoutSolver::SetPanelVars(const QRect &client)
{
    panelVars_[0].Value = client.left();
    panelVars_[1].Value = client.top();
    panelVars_[2].Value = client.right();  // the last column: right - 1 of an exclusive edge
    panelVars_[3].Value = client.bottom(); // the last row
}

void TLayoutSolver::RebuildEquations(const std::vector<QRect> &current)
{
    needRebuild_ = false;
    try {
        for (std::size_t i = 0; i < metrics_.size(); ++i)
            BuildEquations(*metrics_[i], i < current.size() ? current[i] : QRect());
        pending_.reserve(pending_.size() + solved_.size());
        solved_.reserve(pending_.size() + solved_.size());
        OrderEquations();
        failure_ = nullptr;
    } catch (...) {
        // Discard the half-built equations: nothing refers to a variable that no equation
        // computes, and no equation survives its entry. The error stays until a rebuild.
        ResetAllMetrics();
        needRebuild_ = false;
        failure_ = std::current_exception();
        throw;
    }
}

TConstraint *TLayoutSolver::PendingAt(int index) const
{
    if (index < 0 || index >= PendingCount())
        return nullptr;
    return pending_[static_cast<std::size_t>(index)].get();
}

TConstraint *TLayoutSolver::SolvedAt(int index) const
{
    if (index < 0 || index >= SolvedCount())
        return nullptr;
    return solved_[static_cast<std::size_t>(index)].get();
}

void TLayoutSolver::ReopenEquations()
{
    while (!solved_.empty()) {
        pending_.push_back(std::move(solved_.back()));
        solved_.pop_back();
    }
}

void TLayoutSolver::ResetMetrics(TChildMetrics &metrics)
{
    needRebuild_ = true;
    ReopenEquations();
    metrics.Prepared = false;
    for (int i = 0; i < 4; ++i) {
        TEdgeVar &var = metrics.Var(i);
        var.Value = 0;
        if (const TConstraint *equation = var.Constraint) {
            std::erase_if(pending_, [equation](const auto &e) { return e.get() == equation; });
            var.Constraint = nullptr;
        }
    }
}

void TLayoutSolver::ResetAllMetrics()
{
    for (const auto &entry : metrics_)
        ResetMetrics(*entry);
}

qint32 TLayoutSolver::FontUnitsToPixels(qint32 value) const
{
    return layout::FontUnitsToPixels(value, fontHeight_);
}

void TLayoutSolver::OrderEquations()
{
    ReopenEquations();
    for (const auto &entry : metrics_) {
        for (int i = 0; i < 4; ++i) {
            TEdgeVar &var = entry->Var(i);
            var.Ready = var.Constraint == nullptr;
        }
    }
    // An equation is usable as soon as it has moved, so a later one of the same sweep may use
    // it: the order of the pending list decides the evaluation order.
    bool moved = true;
    while (moved) {
        moved = false;
        std::size_t i = 0;
        while (i < pending_.size()) {
            TConstraint &equation = *pending_[i];
            if (!equation.CanSolve()) {
                ++i;
                continue;
            }
            equation.Target->Ready = true;
            if (!equation.Opposite->Ready) // the limits hold only for the edge known second
                equation.MinSize = equation.MaxSize = 0;
            solved_.push_back(std::move(pending_[i]));
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            moved = true;
        }
    }
    if (!pending_.empty())
        throw ELayoutIncomplete();
}

void TLayoutSolver::EvaluateAll()
{
    for (const auto &equation : solved_)
        equation->Target->Value = equation->Evaluate();
}

namespace {

// One rule's part of the change detection: an rkDesign rule whose captured bounds no longer
// match the control's.
bool RuleChanged(const TEdgeRule &rule, const TEdgeVar &start, const TEdgeVar &end, qint64 p,
                 qint64 s)
{
    if (rule.RelKind != rkDesign)
        return false;
    switch (rule.Edge) {
    case leLeft:
    case leTop:
        return p != start.Value;
    case leRight:
    case leBottom:
        return p + s - 1 != end.Value;
    case leCenter: {
        const double computed = 0.5 * start.Value + 0.5 * end.Value;
        const double actual = 0.5 * double(p) + 0.5 * double(p + s - 1);
        return RoundHalfEven(computed) != RoundHalfEven(actual);
    }
    default:
        return qint64(end.Value) - start.Value + 1 != s;
    }
}

} // namespace

bool TLayoutSolver::ChangesDetected(const std::vector<QRect> &current) const
{
    for (std::size_t i = 0; i < metrics_.size() && i < current.size(); ++i) {
        const TChildMetrics &entry = *metrics_[i];
        if (!entry.Control)
            continue;
        const QRect &bounds = current[i];
        for (int slot = 0; slot < 4; ++slot) {
            const bool horizontal = slot % 2 == 0;
            const TEdgeVar &start = horizontal ? entry.LeftVar : entry.TopVar;
            const TEdgeVar &end = horizontal ? entry.RightVar : entry.BottomVar;
            const qint64 p = horizontal ? bounds.x() : bounds.y();
            const qint64 s = horizontal ? bounds.width() : bounds.height();
            if (RuleChanged(entry.Rules[slot], start, end, p, s))
                return true;
        }
    }
    return false;
}

} // namespace vl::layout
