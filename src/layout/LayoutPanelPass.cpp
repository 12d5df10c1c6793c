// The layout pass of TLayoutPanel: binding, handing the children's bounds to the solver, and
// moving the children to what it computes.
#include "layout/TLayoutPanel.h"

#include <QFontInfo>

#include <algorithm>

namespace vl::layout {

namespace {

// A size as the control can hold it: below 0 is held as 0, above the widget limit as the limit.
int HeldSize(qint64 size)
{
    return static_cast<int>(std::clamp<qint64>(size, 0, QWIDGETSIZE_MAX));
}

} // namespace

// Holds back alignment and passes while positions are applied, and restores both whatever
// happens while the children move.
class TLayoutPanel::ApplyGuard
{
public:
    explicit ApplyGuard(TLayoutPanel &panel) : panel_(panel)
    {
        panel_.DisableAlign();
        panel_.SuspendLayout();
    }
    ~ApplyGuard()
    {
        panel_.ResumeLayout();
        panel_.EnableAlign();
    }
    ApplyGuard(const ApplyGuard &) = delete;
    ApplyGuard &operator=(const ApplyGuard &) = delete;

private:
    TLayoutPanel &panel_;
};

void TLayoutPanel::BuildEquations(TChildMetrics *metrics)
{
    solver_.BuildEquations(*metrics, metrics->Control->geometry());
}

void TLayoutPanel::BuildEquation(TChildMetrics *metrics, const TEdgeRule &rule, int slot)
{
    solver_.BuildEquation(*metrics, rule, slot, metrics->Control->geometry());
}

void TLayoutPanel::UpdateFontHeight()
{
    // The platform convention: a font sized by character height is a negative height.
    solver_.SetFontHeight(-QFontInfo(font()).pixelSize());
}

std::vector<QRect> TLayoutPanel::CurrentBounds() const
{
    std::vector<QRect> bounds;
    bounds.reserve(metrics_.size());
    for (const auto &entry : metrics_)
        bounds.push_back(entry->Control ? entry->Control->geometry() : QRect());
    return bounds;
}

void TLayoutPanel::DoLayout()
{
    if (suspendCount_ > 0 || metrics_.empty() || passRunning_)
        return;
    passRunning_ = true;
    try {
        RunPass();
    } catch (...) {
        passRunning_ = false;
        alignHeld_ = false;
        throw;
    }
    passRunning_ = false;
    RunHeldRequest();
}

void TLayoutPanel::BindPendingEntries()
{
    if (!needsResolve_)
        return;
    // Binding that fails half-way leaves unbound entries: it stays due, so that no pass
    // builds equations for an entry without its control.
    ResolveControls();
    DropStaleMetrics(true);
    needsResolve_ = false;
}

void TLayoutPanel::RunPass()
{
    BindPendingEntries();
    if (BeforeLayout)
        BeforeLayout(this);
    UpdateFontHeight();
    solver_.Solve(rect(), CurrentBounds());
    ApplyPositions();
    if (AfterLayout)
        AfterLayout(this);
}

void TLayoutPanel::ApplyPositions()
{
    ApplyGuard guard(*this);
    // By position, reading each entry as it stands: a child that leaves the panel while others
    // move takes its entry along.
    for (int i = 0; i < MetricsCount(); ++i) {
        TChildMetrics *entry = MetricsAt(i);
        if (entry->Control && IndexOfChild(entry->Control) >= 0)
            ApplyBounds(*entry);
    }
}

void TLayoutPanel::ApplyBounds(TChildMetrics &metrics)
{
    QWidget *control = metrics.Control;
    const QRect bounds = TLayoutSolver::BoundsOf(metrics);
    const qint64 width = qint64(bounds.right()) - bounds.left() + 1;
    const qint64 height = qint64(bounds.bottom()) - bounds.top() + 1;
    if (bounds.left() != control->x())
        control->move(bounds.left(), control->y());
    if (bounds.top() != control->y())
        control->move(control->x(), bounds.top());
    if (HeldSize(width) != control->width())
        control->resize(HeldSize(width), control->height());
    if (HeldSize(height) != control->height())
        control->resize(control->width(), HeldSize(height));
}

} // namespace vl::layout
