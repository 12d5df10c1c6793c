// The layout pass of TLayoutPanel: building, ordering and evaluating the equations, and
// applying the results to the children.
#include "layout/LayoutArithmetic.h"
#include "layout/LayoutErrors.h"
#include "layout/RuleCombination.h"
#include "layout/TLayoutPanel.h"

#include <QFontInfo>

#include <algorithm>

namespace {

bool IsHorizontalSlot(int slot)
{
    // Slots 0 and 2 hold the two horizontal rules, 1 and 3 the two vertical ones; the lower slot
    // of each pair is the first rule of its axis.
    return slot % 2 == 0;
}

// A size as the control can hold it: below 0 is held as 0, above the widget limit as the limit.
int HeldSize(qint64 size)
{
    // Clamped while still 64 bits wide, so the cast cannot wrap: -3 becomes 0.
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
    // A copy would lift the same hold a second time when destroyed.
    ApplyGuard(const ApplyGuard &) = delete;
    ApplyGuard &operator=(const ApplyGuard &) = delete;

private:
    TLayoutPanel &panel_;
};

TConstraint *TLayoutPanel::PendingAt(int index) const
{
    if (index < 0 || index >= PendingCount())
        return nullptr;
    return pending_[static_cast<std::size_t>(index)];
}

TConstraint *TLayoutPanel::SolvedAt(int index) const
{
    if (index < 0 || index >= SolvedCount())
        return nullptr;
    return solved_[static_cast<std::size_t>(index)];
}

// Puts every equation back in the pending list, last solved first, so that ordering can start over
// and a deletion has one list to search.
void TLayoutPanel::ReopenEquations()
{
    while (!solved_.empty()) {
        pending_.push_back(solved_.back());
        solved_.pop_back();
    }
}

// Returns one entry to its unbuilt state. Reopening comes first because only the pending list is
// purged below: an equation left in the solved list would remain there as a dangling pointer after
// the delete.
void TLayoutPanel::ResetMetrics(TChildMetrics *metrics)
{
    needRebuild_ = true;
    ReopenEquations();
    metrics->Prepared = false;
    for (int i = 0; i < 4; ++i) {
        TEdgeVar &var = metrics->Var(i);
        var.Value = 0;
        if (TConstraint *equation = var.Constraint) {
            pending_.erase(std::remove(pending_.begin(), pending_.end(), equation), pending_.end());
            delete equation;
            var.Constraint = nullptr;
        }
    }
}

void TLayoutPanel::ResetAllMetrics()
{
    for (const auto &entry : metrics_)
        ResetMetrics(entry.get());
}

void TLayoutPanel::UpdateFontHeight()
{
    // The platform convention: a font sized by character height is a negative height.
    fontHeight_ = -QFontInfo(font()).pixelSize();
}

qint32 TLayoutPanel::FontUnitsToPixels(qint32 value) const
{
    // The leading :: selects the free function; without it the name would find this one-argument
    // member.
    return ::FontUnitsToPixels(value, fontHeight_);
}

// Sets target, side and opposite edge together, so it can also redirect an equation already begun:
// index 2 gives right with left opposite, index 0 the reverse.
void TLayoutPanel::SelectTarget(TConstraint &n, TChildMetrics &metrics, int edgeIndex) const
{
    n.Target = &metrics.Var(edgeIndex);
    n.StartEdge = edgeIndex < 2;
    n.Opposite = &metrics.Var(n.StartEdge ? edgeIndex + 2 : edgeIndex - 2);
}

// Hands out addresses, not values, so an equation built once reads the current position of its
// reference at each evaluation.
void TLayoutPanel::ReferenceVars(const TEdgeRule &rule, TEdgeVar *vars[4])
{
    if (!rule.RelControl) {
        for (int i = 0; i < 4; ++i)
            vars[i] = &panelVars_[i];
        return;
    }
    TChildMetrics *reference = FindMetrics(rule.RelControl);
    if (!reference)
        throw ELayoutBadRelCtl();
    for (int i = 0; i < 4; ++i)
        vars[i] = &reference->Var(i);
}

void TLayoutPanel::BuildEquations(TChildMetrics *metrics)
{
    if (metrics->Prepared)
        return;
    // Checked before the entry is marked, so a refused combination leaves it unprepared. The mark
    // itself keeps a later call from adding second equations for the same edges.
    CheckRuleCombination(*metrics);
    metrics->Prepared = true;
    const QWidget *control = metrics->Control;
    const qint64 position[2] = {control->x(), control->y()};
    const qint64 size[2] = {control->width(), control->height()};
    // Both first rules are handled before both second ones; BuildEquation relies on this when a
    // second rule has to rework the equation of the first.
    for (int slot = 0; slot < 4; ++slot) {
        const TEdgeRule &rule = metrics->Rules[slot];
        const int axis = IsHorizontalSlot(slot) ? 0 : 1;
        const quint8 startEdge = axis == 0 ? leLeft : leTop;
        const quint8 endEdge = axis == 0 ? leRight : leBottom;
        const bool direct = (rule.RelKind == rkDesign || rule.RelKind == rkAbsolute) &&
                            (rule.Edge == endEdge || (slot < 2 && rule.Edge == startEdge));
        if (!direct) {
            BuildEquation(metrics, rule, slot);
            continue;
        }
        const bool start = rule.Edge == startEdge;
        qint32 value = 0;
        if (rule.RelKind == rkAbsolute)
            value = rule.FontUnits ? FontUnitsToPixels(rule.Value) : rule.Value;
        else
            value = CheckedCoordinate(start ? position[axis] : position[axis] + size[axis] - 1);
        // An edge set here gets no equation, which is how OrderEquations recognises it as known
        // from the start.
        metrics->Var(start ? axis : axis + 2).Value = value;
    }
}

void TLayoutPanel::BuildEquation(TChildMetrics *metrics, const TEdgeRule &rule, int slot)
{
    auto n = std::make_unique<TConstraint>();
    const bool horizontal = IsHorizontalSlot(slot);
    // Tells a second rule which edge of the axis the first rule has taken, and so which one is
    // left to compute.
    const quint8 firstEdge = metrics->Rules[horizontal ? 0 : 1].Edge;
    const quint8 endEdge = horizontal ? leRight : leBottom;
    int edgeIndex = slot;
    if (slot < 2 && rule.Edge == endEdge)
        edgeIndex = slot + 2;
    SelectTarget(*n, *metrics, edgeIndex);

    // The reference part: k variables of the relative control or of the panel.
    int k = 0;
    if (rule.RelKind != rkDesign && rule.RelKind != rkAbsolute) {
        TEdgeVar *b[4];
        ReferenceVars(rule, b);
        const int start = horizontal ? 0 : 1;
        switch (rule.RelEdge) {
        case leLeft:
        case leTop:
        case leRight:
        case leBottom:
            // The edge constants double as indices into b, in the order left, top, right, bottom.
            n->Vars[0] = b[rule.RelEdge];
            k = 1;
            break;
        case leCenter:
            n->Vars[0] = b[start];
            n->Vars[1] = b[start + 2];
            n->Coefs[0] = n->Coefs[1] = 0.5f;
            k = 2;
            break;
        // For a reference running from 0 to 199 this gives 199 - 0 + 1 = 200.
        case leWidth:
        case leHeight: {
            const int first = rule.RelEdge == leWidth ? 0 : 1;
            n->Vars[0] = b[first + 2];
            n->Vars[1] = b[first];
            n->Coefs[1] = -1.0f;
            n->Constant = 1.0f;
            k = 2;
            break;
        }
        default:
            break;
        }
    }

    // The value part.
    const QWidget *control = metrics->Control;
    const double position = horizontal ? control->x() : control->y();
    const double size = horizontal ? control->width() : control->height();
    const auto pixels = [&] {
        return double(rule.FontUnits ? FontUnitsToPixels(rule.Value) : rule.Value);
    };
    switch (rule.RelKind) {
    case rkDesign:
        // For a control at 10 that is 50 wide, the centre is 10 + 49 * 0.5 = 34.5 and the extent
        // is 50.
        n->Constant = ToFloat(double(n->Constant) +
                              (rule.Edge == leCenter ? position + (size - 1) * 0.5 : size));
        break;
    // Terms and constant shrink together: 50 percent of a width running from 0 to 199 is 99.5 - 0
    // + 0.5 = 100.
    case rkPercent: {
        const float f = ToFloat(0.01 * double(rule.Value));
        n->Coefs[0] = ToFloat(double(n->Coefs[0]) * f);
        n->Constant = ToFloat(double(n->Constant) * f);
        if (rule.RelEdge == leCenter || rule.RelEdge == leWidth || rule.RelEdge == leHeight)
            n->Coefs[1] = ToFloat(double(n->Coefs[1]) * f);
        break;
    }
    // The extra 1 makes the value a count of free pixels: 5 before an edge at 100 gives 94,
    // leaving 95 to 99 empty, and 5 after it gives 106. An offset, by contrast, is added as it is.
    case rkBefore:
        n->Constant = ToFloat(double(n->Constant) + (-pixels() - 1.0));
        break;
    case rkAfter:
        n->Constant = ToFloat(double(n->Constant) + (pixels() + 1.0));
        break;
    case rkOffset:
    case rkAbsolute:
        n->Constant = ToFloat(double(n->Constant) + pixels());
        break;
    default:
        break;
    }

    // The own part.
    const quint8 extent = horizontal ? leWidth : leHeight;
    const int axisStart = horizontal ? 0 : 1;
    // Solves the centre for one edge, taking the other as the last term. With a centre of 34.5 and
    // a right edge of 59, left is 2 * 34.5 - 59 = 10. A second rule computes the start edge only
    // when the first has fixed the end edge. The reference uses at most two terms, so index k is
    // still free here.
    if (rule.Edge == leCenter) {
        TEdgeVar *own = nullptr;
        if (slot < 2) {
            own = &metrics->Var(axisStart + 2);
        } else if (firstEdge == endEdge) {
            own = &metrics->Var(axisStart + 2);
            SelectTarget(*n, *metrics, axisStart);
        } else {
            own = &metrics->Var(axisStart);
        }
        for (int i = 0; i < k; ++i)
            n->Coefs[i] = ToFloat(double(n->Coefs[i]) * 2.0);
        n->Constant = ToFloat(double(n->Constant) * 2.0);
        n->Vars[k] = own;
        n->Coefs[k] = -1.0f;
    } else if (rule.Edge == extent) {
        // With the end edge known, the extent is subtracted: end 59 and extent 50 give start 59 -
        // 50 + 1 = 10. Otherwise it is added: start 10 gives end 10 + 50 - 1 = 59.
        if (slot < 2 || firstEdge == endEdge) {
            for (int i = 0; i < k; ++i)
                n->Coefs[i] = -n->Coefs[i];
            n->Constant = ToFloat(-double(n->Constant) + 1.0);
            n->Vars[k] = &metrics->Var(axisStart + 2);
            n->Coefs[k] = 1.0f;
            if (slot >= 2)
                SelectTarget(*n, *metrics, axisStart);
        } else {
            n->Vars[k] = &metrics->Var(axisStart);
            n->Coefs[k] = 1.0f;
            n->Constant = ToFloat(double(n->Constant) - 1.0);
            // Breaks a circle between the two edges. With a first rule for a centre of 34.5, start
            // = 69 - end, while here end = start + 49; replacing end gives 2 * start = 20, so
            // start is 10 and depends on nothing of its own. The equation n must be complete by
            // this point. A start edge without an equation is left alone.
            TConstraint::Substitute(metrics->Var(axisStart).Constraint, n->Target, *n);
        }
    }

    // Linking.
    n->MinSize = horizontal ? metrics->MinWidth : metrics->MinHeight;
    n->MaxSize = horizontal ? metrics->MaxWidth : metrics->MaxHeight;
    // Set before the push, so that if the list cannot grow, the cleanup in RebuildEquations still
    // reaches the equation through its variable and deletes it.
    n->Target->Constraint = n.get();
    pending_.push_back(n.release());
}

// Sorts the equations so that each comes after those it depends on. Sweeps over the pending list
// repeat as long as one of them moves something, since every solved target may unlock others.
void TLayoutPanel::OrderEquations()
{
    ReopenEquations();
    for (const auto &entry : metrics_) {
        for (int i = 0; i < 4; ++i) {
            TEdgeVar &var = entry->Var(i);
            // Variables without an equation already hold their direct value and count as known.
            var.Ready = var.Constraint == nullptr;
        }
    }
    bool moved = true;
    while (moved) {
        moved = false;
        std::size_t i = 0;
        while (i < pending_.size()) {
            TConstraint *equation = pending_[i];
            if (!equation->CanSolve()) {
                ++i;
                continue;
            }
            equation->Target->Ready = true;
            // Size limits are measured against the opposite edge, so the equation solved first on
            // an axis, whose opposite has no value yet, drops them; the later one keeps its own.
            // Reopening does not bring the limits back, only building the equation again does.
            if (!equation->Opposite->Ready)
                equation->MinSize = equation->MaxSize = 0;
            // The index stays put, because the next equation slides into the freed place.
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            solved_.push_back(equation);
            moved = true;
        }
    }
    // What remains waits on itself in a circle, for example two children that each take their left
    // edge from the other's.
    if (!pending_.empty())
        throw ELayoutIncomplete();
}

// Relies on the order of the solved list: each equation reads values written earlier in the same
// loop, by a direct rule or by RunPass for the panel.
void TLayoutPanel::EvaluateAll()
{
    for (TConstraint *equation : solved_)
        equation->Target->Value = equation->Evaluate();
}

namespace {

// One rule's part of the change detection: an rkDesign rule whose captured bounds no longer
// match the control's.
bool RuleChanged(const TEdgeRule &rule, const TEdgeVar &start, const TEdgeVar &end, qint64 p,
                 qint64 s)
{
    // Other kinds do not use the control's own bounds when building, so moving the control by hand
    // cannot make their equations outdated.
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
        // Both centres are rounded alike before comparing. Going from 10..59 to 11..58 keeps the
        // centre at 34.5, so this rule sees no change.
        const double computed = 0.5 * start.Value + 0.5 * end.Value;
        const double actual = 0.5 * double(p) + 0.5 * double(p + s - 1);
        return RoundHalfEven(computed) != RoundHalfEven(actual);
    }
    default:
        return qint64(end.Value) - start.Value + 1 != s;
    }
}

} // namespace

// Compares against the edge values left by the previous pass, so it has to run before EvaluateAll
// overwrites them.
bool TLayoutPanel::ChangesDetected() const
{
    for (const auto &entry : metrics_) {
        const QWidget *control = entry->Control;
        if (!control)
            continue;
        for (int slot = 0; slot < 4; ++slot) {
            const bool horizontal = IsHorizontalSlot(slot);
            const TEdgeVar &start = horizontal ? entry->LeftVar : entry->TopVar;
            const TEdgeVar &end = horizontal ? entry->RightVar : entry->BottomVar;
            const qint64 p = horizontal ? control->x() : control->y();
            const qint64 s = horizontal ? control->width() : control->height();
            if (RuleChanged(entry->Rules[slot], start, end, p, s))
                return true;
        }
    }
    return false;
}

void TLayoutPanel::DoLayout()
{
    if (suspendCount_ > 0 || metrics_.empty() || passRunning_)
        return;
    passRunning_ = true;
    try {
        RunPass();
    } catch (...) {
        // Cleared on failure too; otherwise the check at the top would turn away every later pass.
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
    // Called before font and client area are read, so changes the handler makes to either count in
    // this pass.
    if (BeforeLayout)
        BeforeLayout(this);
    UpdateFontHeight();
    const QRect client = rect();
    panelVars_[0].Value = client.left();
    panelVars_[1].Value = client.top();
    panelVars_[2].Value = client.right();  // the last column: right - 1 of an exclusive edge
    panelVars_[3].Value = client.bottom(); // the last row
    if (!needRebuild_) {
        // After a failed rebuild nothing is applied until the metrics are rebuilt: variables
        // that no equation computed would collapse every child.
        if (solveFailed_)
            return;
        needRebuild_ = ChangesDetected();
        if (needRebuild_)
            ResetAllMetrics();
    }
    if (needRebuild_)
        RebuildEquations();
    EvaluateAll();
    ApplyPositions();
    if (AfterLayout)
        AfterLayout(this);
}

void TLayoutPanel::RebuildEquations()
{
    needRebuild_ = false;
    try {
        for (const auto &entry : metrics_)
            BuildEquations(entry.get());
        // Either list may come to hold all equations, so both get room for the total, and the
        // moves in OrderEquations need no allocation.
        pending_.reserve(pending_.size() + solved_.size());
        solved_.reserve(pending_.size() + solved_.size());
        OrderEquations();
        solveFailed_ = false;
    } catch (...) {
        // Discard the half-built equations: nothing refers to a variable that no equation
        // computes, and no equation survives its entry.
        ResetAllMetrics();
        // Must follow the reset, which sets this flag again; left set, it would make each pass
        // retry the same failing rules.
        needRebuild_ = false;
        solveFailed_ = true;
        throw;
    }
}

void TLayoutPanel::ApplyPositions()
{
    ApplyGuard guard(*this);
    // By position: a child that leaves the panel while others move takes its entry along.
    for (int i = 0; i < MetricsCount(); ++i) {
        TChildMetrics *entry = MetricsAt(i);
        if (entry->Control && IndexOfChild(entry->Control) >= 0)
            ApplyBounds(*entry);
    }
}

void TLayoutPanel::ApplyBounds(TChildMetrics &metrics)
{
    QWidget *control = metrics.Control;
    // Computed in 64 bits because the edges may lie at opposite ends of the 32-bit range. A right
    // edge left of the left one gives a size that is held as 0.
    const qint64 width = qint64(metrics.RightVar.Value) - metrics.LeftVar.Value + 1;
    const qint64 height = qint64(metrics.BottomVar.Value) - metrics.TopVar.Value + 1;
    if (metrics.LeftVar.Value != control->x())
        control->move(metrics.LeftVar.Value, control->y());
    if (metrics.TopVar.Value != control->y())
        control->move(control->x(), metrics.TopVar.Value);
    // Compared in its held form, so a control already at the limit is not resized again on each
    // pass.
    if (HeldSize(width) != control->width())
        control->resize(HeldSize(width), control->height());
    if (HeldSize(height) != control->height())
        control->resize(control->width(), HeldSize(height));
}
