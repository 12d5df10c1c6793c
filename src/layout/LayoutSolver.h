#pragma once

#include "layout/LayoutConstraint.h"
#include "layout/LayoutRecords.h"

#include <QRect>

#include <exception>
#include <memory>
#include <vector>

namespace vl::layout {

// Turns the entries' rules into equations, puts them in an order in which each can be
// evaluated, and evaluates them on every pass. It knows no widgets: it is given the children's
// current bounds (what rkDesign rules capture, and what the change detection compares) and the
// panel's client rectangle, and it gives the children's new bounds. The entries belong to the
// panel; the equations belong to the solver.
//
// After building or ordering fails, every later Solve raises the same error again until the
// equations are rebuilt: variables that no equation computed must never be applied, and a
// caller must not take a pass that applied nothing for one that worked.
class TLayoutSolver
{
public:
    explicit TLayoutSolver(const TMetricsList &metrics);
    ~TLayoutSolver();
    TLayoutSolver(const TLayoutSolver &) = delete;
    TLayoutSolver &operator=(const TLayoutSolver &) = delete;

    // The computing part of a pass: the panel variables from `client`, a rebuild when one is
    // due or a child's bounds disagree with an rkDesign rule, then every equation evaluated.
    // `current` holds the bounds of each entry's control, in entry order.
    void Solve(const QRect &client, const std::vector<QRect> &current);
    // An entry's bounds as its edge variables give them (right and bottom inclusive).
    static QRect BoundsOf(const TChildMetrics &metrics);

    // Rebuilding and discarding equations.
    bool NeedRebuild() const { return needRebuild_; }
    void MarkForRebuild() { needRebuild_ = true; }
    void ResetMetrics(TChildMetrics &metrics);
    void ResetAllMetrics();
    void ReopenEquations();
    void FreeEquations();

    void SetFontHeight(qint32 fontHeight) { fontHeight_ = fontHeight; }
    qint32 FontHeight() const { return fontHeight_; }
    qint32 FontUnitsToPixels(qint32 value) const;

private:
    // The panel offers the steps as operations of its own; the tests of the solver on its own
    // reach them through a probe.
    friend class TLayoutPanel;
    friend struct TLayoutSolverProbe;

    // The steps of Solve.
    void BuildEquations(TChildMetrics &metrics, const QRect &bounds);
    void BuildEquation(TChildMetrics &metrics, const TEdgeRule &rule, int slot,
                       const QRect &bounds);
    void OrderEquations();
    void EvaluateAll();
    bool ChangesDetected(const std::vector<QRect> &current) const;

    // The panel's own edges: left, top, right - 1 and bottom - 1 of the client rectangle.
    const TEdgeVar &PanelVar(int index) const { return panelVars_[index & 3]; }
    int PendingCount() const { return static_cast<int>(pending_.size()); }
    int SolvedCount() const { return static_cast<int>(solved_.size()); }
    TConstraint *PendingAt(int index) const;
    TConstraint *SolvedAt(int index) const;

    using TEquations = std::vector<std::unique_ptr<TConstraint>>;

    void SetPanelVars(const QRect &client);
    void RebuildEquations(const std::vector<QRect> &current);
    void SetDirectValue(TChildMetrics &metrics, const TEdgeRule &rule, int slot,
                        const QRect &bounds);
    qint32 RuleValue(const TEdgeRule &rule) const;

    // The steps of BuildEquation.
    static void SelectTarget(TConstraint &n, TChildMetrics &metrics, int edgeIndex);
    int AddReferenceTerms(TConstraint &n, const TEdgeRule &rule, int slot);
    void AddValue(TConstraint &n, const TEdgeRule &rule, int slot, const QRect &bounds) const;
    static void AddOwnTerm(TConstraint &n, TChildMetrics &metrics, const TEdgeRule &rule, int slot,
                           int k);
    void Link(std::unique_ptr<TConstraint> n, const TChildMetrics &metrics, int slot);

    const TMetricsList &metrics_;
    TEquations pending_;
    TEquations solved_;
    TEdgeVar panelVars_[4];
    bool needRebuild_ = false;
    qint32 fontHeight_ = 0;
    std::exception_ptr failure_;
};

} // namespace vl::layout
