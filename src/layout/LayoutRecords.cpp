/*
 * Moves layout entries between memory and a sequence of typed values, and supplies the rules a new
 * entry starts from. Reading leaves each rule unbound, holding an index where a bound rule holds a
 * control pointer; writing asks the panel for that index again. Nothing but position tells one
 * value from the next, so both directions must keep the same field order.
 */
#include "layout/LayoutRecords.h"

#include "layout/RuleCombination.h"
#include "layout/TLayoutPanel.h"
#include "layout/TypedValueList.h"

#include <QWidget>

namespace vl::layout {

namespace {

TMetricsBlock MakeDefaultMetrics()
{
    TMetricsBlock block;
    // Slots alternate between the axes: 0 and 2 are horizontal, 1 and 3 vertical.
    const quint8 edges[4] = {leLeft, leTop, leWidth, leHeight};
    for (int slot = 0; slot < 4; ++slot) {
        block.Rules[slot].Edge = edges[slot];
        block.Rules[slot].RelEdge = edges[slot];
        block.Rules[slot].RelKind = rkDesign;
    }
    return block;
}

quint8 Low8Bits(qint32 value)
{
    // Out-of-range input wraps instead of failing: 261 becomes 5, -1 becomes 255.
    return static_cast<quint8>(static_cast<quint32>(value) & 0xFF);
}

} // namespace

const TMetricsBlock DefaultMetrics = MakeDefaultMetrics();

qint32 MetricsFormat = 0;

void TEdgeRule::ReadFrom(TValueReader &reader)
{
    RelControl = nullptr;
    StoredIndex = reader.ReadInteger();
    Bound = false;
    Edge = Low8Bits(reader.ReadInteger());
    FontUnits = Low8Bits(reader.ReadInteger());
    RelEdge = Low8Bits(reader.ReadInteger());
    RelKind = Low8Bits(reader.ReadInteger());
    Value = reader.ReadInteger();
}

void TEdgeRule::WriteTo(TValueWriter &writer, const TLayoutPanel &panel) const
{
    // An unbound rule has no control to look up, so the index it was read with goes out unchanged.
    writer.WriteInteger(Bound ? panel.RelControlIndex(*this) : StoredIndex);
    writer.WriteInteger(Edge);
    writer.WriteInteger(FontUnits);
    writer.WriteInteger(RelEdge);
    writer.WriteInteger(RelKind);
    writer.WriteInteger(Value);
}

// FontUnits starts at 0 whatever the template holds, and StoredIndex and Bound keep their defaults
// of -1 and true.
TChildMetrics::TChildMetrics(QWidget *control, const TMetricsBlock &templ) : Control(control)
{
    for (int slot = 0; slot < 4; ++slot) {
        const TEdgeRule &from = templ.Rules[slot];
        Rules[slot].RelControl = from.RelControl;
        Rules[slot].Edge = from.Edge;
        Rules[slot].RelEdge = from.RelEdge;
        Rules[slot].RelKind = from.RelKind;
        Rules[slot].Value = from.Value;
        Rules[slot].FontUnits = 0;
    }
    MinWidth = templ.MinWidth;
    MaxWidth = templ.MaxWidth;
    MinHeight = templ.MinHeight;
    MaxHeight = templ.MaxHeight;
}

TEdgeVar &TChildMetrics::Var(int index)
{
    TEdgeVar *vars[4] = {&LeftVar, &TopVar, &RightVar, &BottomVar};
    return *vars[index & 3];
}

void TChildMetrics::ReadFrom(TValueReader &reader)
{
    Control = nullptr;
    // MetricsFormat must be set before this; in a value without names, the next item is already
    // the first rule's index.
    Name = EntriesCarryNames(MetricsFormat) ? reader.ReadText() : QByteArray();
    for (TEdgeRule &rule : Rules)
        rule.ReadFrom(reader);
    MinWidth = reader.ReadInteger();
    MaxWidth = reader.ReadInteger();
    MinHeight = reader.ReadInteger();
    MaxHeight = reader.ReadInteger();
    CheckRuleCombination(*this);
}

void TChildMetrics::WriteTo(TValueWriter &writer, const TLayoutPanel &panel) const
{
    writer.WriteText(StoredName());
    for (const TEdgeRule &rule : Rules)
        rule.WriteTo(writer, panel);
    writer.WriteInteger(MinWidth);
    writer.WriteInteger(MaxWidth);
    writer.WriteInteger(MinHeight);
    writer.WriteInteger(MaxHeight);
}

int IndexOfControl(const TMetricsList &metrics, const QWidget *control)
{
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        // A null control matches the first entry that has none.
        if (metrics[i]->Control == control)
            return static_cast<int>(i);
    }
    return -1;
}

QByteArray TChildMetrics::StoredName() const
{
    return Control ? Control->objectName().toLatin1() : Name;
}

} // namespace vl::layout
