#pragma once

// Helpers shared by the layout panel tests: stored values in text form, children by name.
#include "layout/TLayoutPanel.h"
#include "layout/TypedValueList.h"
#include "layout/ValueListText.h"

#include <QRect>
#include <QWidget>

// The layout tests speak the layout's names unqualified.
using namespace vl::layout;

namespace vl::layout {

// The solver's steps and state, which only the panel uses, for the tests of the solver alone.
struct TLayoutSolverProbe
{
    static const TEdgeVar &PanelVar(const TLayoutSolver &solver, int index)
    {
        return solver.PanelVar(index);
    }
    static int PendingCount(const TLayoutSolver &solver) { return solver.PendingCount(); }
    static int SolvedCount(const TLayoutSolver &solver) { return solver.SolvedCount(); }
    static TConstraint *PendingAt(const TLayoutSolver &solver, int index)
    {
        return solver.PendingAt(index);
    }
    static void BuildEquation(TLayoutSolver &solver, TChildMetrics &metrics, const TEdgeRule &rule,
                              int slot, const QRect &bounds)
    {
        solver.BuildEquation(metrics, rule, slot, bounds);
    }
    static bool ChangesDetected(const TLayoutSolver &solver, const std::vector<QRect> &current)
    {
        return solver.ChangesDetected(current);
    }
};

// The designer's states of a panel, which no program of ours sets.
struct TLayoutPanelProbe
{
    static void SetDesignState(TLayoutPanel &panel, bool on) { panel.SetDesignState(on); }
    static void SetWritingState(TLayoutPanel &panel, bool on) { panel.SetWritingState(on); }
};

} // namespace vl::layout

// How many equations wait, and how many are solved, counted through the panel.
inline int PendingCount(const TLayoutPanel &panel)
{
    int count = 0;
    while (panel.PendingAt(count))
        ++count;
    return count;
}

inline int SolvedCount(const TLayoutPanel &panel)
{
    int count = 0;
    while (panel.SolvedAt(count))
        ++count;
    return count;
}

// One stored entry in text form: name, four rules of six integers, four limits. Empty parts
// are left out, so that all four rules may come as one part.
inline QByteArray StoredEntry(const QByteArray &name, const QByteArray &r0, const QByteArray &r1,
                              const QByteArray &r2, const QByteArray &r3,
                              const QByteArray &limits = "0 0 0 0")
{
    QByteArray entry = "'" + name + "'";
    for (const QByteArray &part : {r0, r1, r2, r3, limits}) {
        if (!part.isEmpty())
            entry += " " + part;
    }
    return entry;
}

// The four default rules (every coordinate as designed).
inline QByteArray DefaultRules()
{
    return "-1 0 0 0 0 0 -1 1 0 1 0 0 -1 5 0 5 0 0 -1 6 0 6 0 0";
}

inline void ReadStored(TLayoutPanel &panel, const QByteArray &text)
{
    TValueReader reader(DecodeValueListText(text));
    panel.ReadChildMetrics(reader);
}

inline QByteArray WrittenText(TLayoutPanel &panel)
{
    TValueWriter writer;
    panel.WriteChildMetrics(writer);
    return EncodeValueListText(writer.Items());
}

inline QWidget *AddChild(TLayoutPanel &panel, const char *name, const QRect &bounds)
{
    auto *child = new QWidget(&panel);
    child->setObjectName(QString::fromLatin1(name));
    child->setGeometry(bounds);
    return child;
}
