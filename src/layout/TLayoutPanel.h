#pragma once

#include "layout/LayoutRecords.h"
#include "layout/LayoutSolver.h"

#include <QFrame>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

namespace vl::layout {

class TValueReader;
class TValueWriter;

// A panel that places its children from stored per-child rules (TChildMetrics). The
// equations are the solver's (TLayoutSolver, no widgets); the panel is the widget side: it
// binds entries to children, gives the solver the children's bounds and the client rectangle,
// moves the children to what it computes, and runs passes when the window system asks.
// It knows nothing of what its children show.
//
// Passes run when the panel is resized, when a child is added or removed, and when a child
// is moved or resized from outside a pass. Errors of a pass started that way are reported
// through LayoutFailed (no exception crosses the event loop), once for every pass that fails;
// DoLayout, ReadChildMetrics and the other operations called directly raise them to the caller.
class TLayoutPanel : public QFrame
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TLayoutPanel *sender)>;

    explicit TLayoutPanel(QWidget *parent = nullptr);
    ~TLayoutPanel() override;

    // The child keeps to the panel's bottom edge inside the bevel, as the platform aligns
    // a bottom-aligned control (the status bar); it is placed before every layout pass.
    void SetBottomAligned(QWidget *child);

    // Called in every pass that runs, after binding and before any computation.
    TNotifyEvent BeforeLayout;
    // Called at the end of every pass that completes.
    TNotifyEvent AfterLayout;

    // Entries and lookups.
    const TMetricsList &Metrics() const { return metrics_; }
    int MetricsCount() const { return static_cast<int>(metrics_.size()); }
    TChildMetrics *MetricsAt(int index) const;
    int IndexOfChild(const QWidget *control) const;
    TChildMetrics *FindMetrics(const QWidget *control) const;
    int IndexOfMetrics(const QWidget *control) const;
    void DropStaleMetrics(bool dropUnbound);
    void RemoveMetrics(TChildMetrics *metrics);

    // Layout switch. Writing only takes effect in the design state; reading gives true while
    // the writing state is marked.
    bool LayoutEnabled() const;
    void SetLayoutEnabled(bool enabled);
    void SuspendLayout();
    void ResumeLayout();
    int SuspendCount() const { return suspendCount_; }

    bool NeedsResolve() const { return needsResolve_; }
    bool NeedRebuild() const { return solver_.NeedRebuild(); }
    qint32 FontHeight() const { return solver_.FontHeight(); }

    // The stored ChildMetrics value and the binding of what was read.
    void ReadChildMetrics(TValueReader &reader);
    void WriteChildMetrics(TValueWriter &writer);
    bool ChildMetricsHasData(const QObject *ancestor = nullptr);
    qint32 RelControlIndex(const TEdgeRule &rule) const;
    void ResolveControls();
    QWidget *ResolveStoredIndex(qint32 index) const;
    QWidget *FindChildByName(const QByteArray &name) const;
    bool SameMetricsAs(const TLayoutPanel &other) const;
    static bool SameRule(const TEdgeRule &a, const TEdgeRule &b);

    // The layout pass, and the solver's operations applied to this panel's children.
    void DoLayout();
    void ResetMetrics(TChildMetrics *metrics) { solver_.ResetMetrics(*metrics); }
    void ResetAllMetrics() { solver_.ResetAllMetrics(); }
    void ReopenEquations() { solver_.ReopenEquations(); }
    void BuildEquations(TChildMetrics *metrics);
    void BuildEquation(TChildMetrics *metrics, const TEdgeRule &rule, int slot);
    void OrderEquations() { solver_.OrderEquations(); }
    void EvaluateAll() { solver_.EvaluateAll(); }
    bool ChangesDetected() const { return solver_.ChangesDetected(CurrentBounds()); }
    void UpdateFontHeight();
    qint32 FontUnitsToPixels(qint32 value) const { return solver_.FontUnitsToPixels(value); }
    TConstraint *PendingAt(int index) const { return solver_.PendingAt(index); }
    TConstraint *SolvedAt(int index) const { return solver_.SolvedAt(index); }
    // The equations, the panel's edge variables and the failure state, to look at.
    // The panel's own edges: left, top, right - 1 and bottom - 1 of the client rectangle.
    const TEdgeVar &PanelVar(int index) const { return solver_.PanelVar(index); }

    // The platform's alignment: places the bottom-aligned child, drops entries of departed
    // children when all children are realigned (no control given), then runs a pass.
    void AlignControls(QWidget *control);

signals:
    // A pass started by the window system failed; the message is the error's text. Every such
    // pass reports, so a failure that lasts is reported again at every resize step.
    void LayoutFailed(const QString &message);
    // A request from the window system raised nothing again after one that failed.
    void LayoutRecovered();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    friend struct TLayoutPanelProbe;
    // No form designer edits this program's panels; these marks stand in for its states.
    void SetDesignState(bool on) { designState_ = on; }
    void SetWritingState(bool on) { writingState_ = on; }

    class ApplyGuard;

    void RunPass();
    void BindPendingEntries();
    std::vector<QRect> CurrentBounds() const;
    void ApplyPositions();
    void ApplyBounds(TChildMetrics &metrics);
    void RunHeldRequest();
    void RequestFromPlatform(bool allChildren);
    void ReportFailure(const QString &message);
    void PlaceBottomAligned();
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    QWidget *ChildAt(int index) const;
    int ChildCount() const;
    bool IsChildControl(const QObject *object) const;

    TMetricsList metrics_;
    TLayoutSolver solver_{metrics_};
    bool needsResolve_ = false;
    int suspendCount_ = 0;

    bool designState_ = false;
    bool writingState_ = false;
    bool passRunning_ = false;
    bool failing_ = false;
    bool inFollowUp_ = false;
    bool alignHeld_ = false;
    bool insertPosted_ = false;
    bool placingAligned_ = false;
    int alignDisabled_ = 0;
    QWidget *bottomAligned_ = nullptr;
};

} // namespace vl::layout
