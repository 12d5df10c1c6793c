// The stored ChildMetrics value of TLayoutPanel: reading, writing, binding what was read to
// the child controls, and the comparison with an ancestor panel.
#include "layout/LayoutErrors.h"
#include "layout/TLayoutPanel.h"
#include "layout/TypedValueList.h"

#include <QWidget>

#include <algorithm>

namespace vl::layout {

namespace {

// Letters a to z count as A to Z; every other character must be identical.
bool SameNameIgnoringAsciiCase(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Written out rather than left to the C library, whose result depends on the locale.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

// No control and a control without an object name both give an empty result, so callers that must
// tell them apart test the pointer first.
QByteArray ControlName(const QWidget *control)
{
    return control ? control->objectName().toLatin1() : QByteArray();
}

} // namespace

void TLayoutPanel::ReadChildMetrics(TValueReader &reader)
{
    ReopenEquations();
    // Equations are deleted through the variables of their entries, so this has to happen while
    // the entries still exist.
    ResetAllMetrics();
    while (!metrics_.empty())
        metrics_.pop_back();
    solver_.MarkForRebuild();
    try {
        reader.ReadListBegin();
        const qint32 first = reader.ReadInteger();
        qint32 count = first;
        // The first integer is either a format number, with the count following, or the count
        // itself in the form without names, recorded as format 0.
        if (EntriesCarryNames(first)) {
            MetricsFormat = first;
            count = reader.ReadInteger();
        } else {
            MetricsFormat = 0;
        }
        for (qint32 i = 0; i < count; ++i) {
            // Entries start without a control; rules keep their stored indices until
            // ResolveControls converts them. A count of zero or less reads no entries.
            auto entry = std::make_unique<TChildMetrics>(nullptr, DefaultMetrics);
            entry->ReadFrom(reader);
            metrics_.push_back(std::move(entry));
        }
        reader.ReadListEnd();
    } catch (...) {
        // Entries read before the failure stay in the list unbound, so binding remains due.
        needsResolve_ = true;
        throw;
    }
    needsResolve_ = true;
    // Entries without names are matched by position and can be bound at once; named ones wait for
    // the next pass. The flag stays set either way, so entries whose children arrive later are
    // still picked up.
    if (!EntriesCarryNames(MetricsFormat))
        ResolveControls();
    // With fewer children than entries, some entries could not be bound yet, so no pass is started
    // from here.
    if (MetricsCount() <= ChildCount())
        DoLayout();
}

void TLayoutPanel::WriteChildMetrics(TValueWriter &writer)
{
    DropStaleMetrics(false);
    // Rules are checked before anything is written, so that a refused value writes nothing.
    for (const auto &entry : metrics_) {
        for (const TEdgeRule &rule : entry->Rules) {
            if (rule.Bound)
                RelControlIndex(rule);
        }
    }
    writer.WriteListBegin();
    writer.WriteInteger(kNamedEntriesFormat);
    writer.WriteInteger(MetricsCount());
    for (const auto &entry : metrics_)
        entry->WriteTo(writer, *this);
    writer.WriteListEnd();
}

// The position in the metrics list, not among the children; -1 stands for the panel, and
// ResolveStoredIndex turns it back into a null control.
qint32 TLayoutPanel::RelControlIndex(const TEdgeRule &rule) const
{
    if (!rule.RelControl)
        return -1;
    const int index = IndexOfMetrics(rule.RelControl);
    if (index < 0)
        throw ELayoutBadRelCtl();
    return index;
}

bool TLayoutPanel::ChildMetricsHasData(const QObject *ancestor)
{
    DropStaleMetrics(false);
    if (metrics_.empty())
        return false;
    if (!ancestor)
        return true;
    const auto *ancestorPanel = qobject_cast<const TLayoutPanel *>(ancestor);
    if (!ancestorPanel)
        throw ELayoutInvalidCast();
    return !SameMetricsAs(*ancestorPanel);
}

void TLayoutPanel::ResolveControls()
{
    // Entries beyond the number of children stay unbound until a later call.
    const int n = std::min(ChildCount(), MetricsCount());
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i) {
        TChildMetrics *entry = MetricsAt(i);
        // A bound entry keeps its control, which makes repeated calls harmless to it.
        if (!entry->Control)
            entry->Control =
                EntriesCarryNames(MetricsFormat) ? FindChildByName(entry->Name) : ChildAt(i);
    }
    // Every rule still holding a stored index is converted: those of the entries bound just
    // now, and those that a binding which failed half-way left behind.
    for (int i = 0; i < n; ++i) {
        for (TEdgeRule &rule : MetricsAt(i)->Rules) {
            if (rule.Bound)
                continue;
            rule.RelControl = ResolveStoredIndex(rule.StoredIndex);
            // Marked only after the lookup has returned, so a rule whose lookup throws is tried
            // again next time.
            rule.Bound = true;
        }
    }
    DropStaleMetrics(false);
}

QWidget *TLayoutPanel::ResolveStoredIndex(qint32 index) const
{
    // A null result makes the panel the reference. With five children, index 7 ends here, while an
    // index below five that has no entry raises an error.
    if (index == -1 || index >= ChildCount())
        return nullptr;
    const TChildMetrics *entry = MetricsAt(index);
    if (!entry)
        throw ELayoutListIndex(index);
    if (entry->Control)
        return entry->Control;
    return EntriesCarryNames(MetricsFormat) ? FindChildByName(entry->Name) : ChildAt(index);
}

QWidget *TLayoutPanel::FindChildByName(const QByteArray &name) const
{
    // Otherwise an entry without a name would match the first unnamed child.
    if (name.isEmpty())
        return nullptr;
    for (QObject *child : children()) {
        if (IsChildControl(child) &&
            SameNameIgnoringAsciiCase(child->objectName().toLatin1(), name))
            return static_cast<QWidget *>(child);
    }
    return nullptr;
}

// Entries are compared position by position, so the same entries in another order count as
// different. Controls are matched by name, exact in case, because each panel has its own control
// objects.
bool TLayoutPanel::SameMetricsAs(const TLayoutPanel &other) const
{
    if (MetricsCount() != other.MetricsCount())
        return false;
    for (int i = 0; i < MetricsCount(); ++i) {
        const TChildMetrics &mine = *MetricsAt(i);
        const TChildMetrics &theirs = *other.MetricsAt(i);
        // An entry not yet bound has nothing reliable to compare: it counts as a difference,
        // so that the value is written rather than lost.
        if (!mine.Control || !theirs.Control)
            return false;
        if (ControlName(mine.Control) != ControlName(theirs.Control))
            return false;
        for (int slot = 0; slot < 4; ++slot) {
            if (!mine.Rules[slot].Bound || !theirs.Rules[slot].Bound)
                return false;
            if (!SameRule(mine.Rules[slot], theirs.Rules[slot]))
                return false;
        }
        if (mine.MinWidth != theirs.MinWidth || mine.MaxWidth != theirs.MaxWidth ||
            mine.MinHeight != theirs.MinHeight || mine.MaxHeight != theirs.MaxHeight)
            return false;
    }
    return true;
}

bool TLayoutPanel::SameRule(const TEdgeRule &a, const TEdgeRule &b)
{
    if (a.RelKind != b.RelKind || a.Edge != b.Edge || a.RelEdge != b.RelEdge)
        return false;
    if (a.Value != b.Value && a.RelKind != rkDesign && a.RelKind != rkOffset)
        return false;
    // These kinds never read the reference when their equations are built, so a differing one does
    // not matter.
    if (a.RelKind == rkDesign || a.RelKind == rkAbsolute)
        return true;
    // Null means the panel: two such rules agree, but one null and one control do not.
    if (!a.RelControl || !b.RelControl)
        return !a.RelControl && !b.RelControl;
    return ControlName(a.RelControl) == ControlName(b.RelControl);
}

} // namespace vl::layout
