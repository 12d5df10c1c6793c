#pragma once

#include "layout/LayoutConstraint.h"
#include "layout/LayoutRecords.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <vector>

class TValueReader;
class TValueWriter;

// A panel that places its children from stored per-child rules (TChildMetrics) by building
// and solving small linear equations. It knows nothing of what its children show.
//
// Passes run when the panel is resized, when a child is added or removed, and when a child
// is moved or resized from outside a pass. Errors of a pass started that way are reported
// through LayoutFailed (no exception crosses the event loop); DoLayout, ReadChildMetrics and
// the other operations called directly raise them to the caller.
class TLayoutPanel : public QFrame
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TLayoutPanel *sender)>;
    using TMetricsList = std::vector<std::unique_ptr<TChildMetrics>>;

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
    // No form designer edits this program's panels; these marks stand in for its states.
    void SetDesignState(bool on) { designState_ = on; }
    bool DesignState() const { return designState_; }
    void SetWritingState(bool on) { writingState_ = on; }
    bool WritingState() const { return writingState_; }

    bool NeedsResolve() const { return needsResolve_; }
    bool NeedRebuild() const { return needRebuild_; }
    qint32 FontHeight() const { return fontHeight_; }
    const TEdgeVar &PanelVar(int index) const { return panelVars_[index & 3]; }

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

    // The solver.
    void DoLayout();
    void ResetMetrics(TChildMetrics *metrics);
    void ResetAllMetrics();
    void ReopenEquations();
    void BuildEquations(TChildMetrics *metrics);
    void BuildEquation(TChildMetrics *metrics, const TEdgeRule &rule, int slot);
    void OrderEquations();
    void EvaluateAll();
    bool ChangesDetected() const;
    void UpdateFontHeight();
    qint32 FontUnitsToPixels(qint32 value) const;
    int PendingCount() const { return static_cast<int>(pending_.size()); }
    int SolvedCount() const { return static_cast<int>(solved_.size()); }
    TConstraint *PendingAt(int index) const;
    TConstraint *SolvedAt(int index) const;

    // The platform's alignment: places the bottom-aligned child, drops entries of departed
    // children when all children are realigned (no control given), then runs a pass.
    void AlignControls(QWidget *control);

signals:
    // A pass started by the window system failed; the message is the error's text.
    void LayoutFailed(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    class ApplyGuard;

    void RunPass();
    void BindPendingEntries();
    void RebuildEquations();
    void ApplyPositions();
    void ApplyBounds(TChildMetrics &metrics);
    void RunHeldRequest();
    void RequestFromPlatform(bool allChildren);
    void PlaceBottomAligned();
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    void FreeAll();
    QWidget *ChildAt(int index) const;
    int ChildCount() const;
    bool IsChildControl(const QObject *object) const;
    void SelectTarget(TConstraint &n, TChildMetrics &metrics, int edgeIndex) const;
    void ReferenceVars(const TEdgeRule &rule, TEdgeVar *vars[4]);

    TMetricsList metrics_;
    std::vector<TConstraint *> pending_; // owned
    std::vector<TConstraint *> solved_;  // owned
    TEdgeVar panelVars_[4];
    bool needsResolve_ = false;
    bool needRebuild_ = false;
    qint32 fontHeight_ = 0;
    int suspendCount_ = 0;

    bool designState_ = false;
    bool writingState_ = false;
    bool solveFailed_ = false;
    bool passRunning_ = false;
    bool inFollowUp_ = false;
    bool alignHeld_ = false;
    bool insertPosted_ = false;
    bool placingAligned_ = false;
    int alignDisabled_ = 0;
    QWidget *bottomAligned_ = nullptr;
};
