#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <vector>

class QWidget;

namespace vl::layout {

class TLayoutPanel;
class TValueReader;
class TValueWriter;
struct TConstraint;

// A coordinate of a rectangle; stored as an 8-bit value. Right and bottom are inclusive.
enum TLayoutEdge : quint8
{
    leLeft = 0,
    leTop = 1,
    leRight = 2,
    leBottom = 3,
    leCenter = 4,
    leWidth = 5,
    leHeight = 6
};

// Where a rule's value comes from; stored as an 8-bit value.
enum TRelKind : quint8
{
    rkDesign = 0,
    rkPercent = 1,
    rkBefore = 2,
    rkAfter = 3,
    rkOffset = 4,
    rkAbsolute = 5
};

// One positioning rule. Between reading and binding, RelControl is unset and StoredIndex holds
// the metrics index that was read (-1 for the panel); Bound tells which of the two is valid.
struct TEdgeRule
{
    QWidget *RelControl = nullptr;
    quint8 Edge = leLeft;
    quint8 FontUnits = 0; // non-zero means true; kept as read so that it is written back alike
    quint8 RelEdge = leLeft;
    quint8 RelKind = rkDesign;
    qint32 Value = 0;
    qint32 StoredIndex = -1;
    bool Bound = true;

    void ReadFrom(TValueReader &reader);
    void WriteTo(TValueWriter &writer, const TLayoutPanel &panel) const;
};

// One computed edge coordinate.
struct TEdgeVar
{
    qint32 Value = 0;
    TConstraint *Constraint = nullptr;
    bool Ready = false;
};

// The four rules and the four size limits; every new entry starts from DefaultMetrics.
struct TMetricsBlock
{
    TEdgeRule Rules[4];
    qint32 MinWidth = 0;
    qint32 MaxWidth = 0;
    qint32 MinHeight = 0;
    qint32 MaxHeight = 0;
};

// Every coordinate follows the child's design-time bounds.
extern const TMetricsBlock DefaultMetrics;

// The format marker that every stored ChildMetrics value is written with. On reading, a first
// integer of this or less is a marker, and the entries that follow carry names; anything
// above is the entry count of an older value without marker and names.
constexpr qint32 kNamedEntriesFormat = -10;

// The format marker of the value read most recently by any panel, 0 for an older value
// without one. One value for the whole program, not one per panel: the panels of a window
// description are all read before any of them binds, and they bind with the format of the last
// value read; a panel-own format would change that.
extern qint32 MetricsFormat;

// Whether entries read or bound under this format carry names.
inline bool EntriesCarryNames(qint32 format)
{
    return format <= kNamedEntriesFormat;
}

// The metrics of one positioned child.
struct TChildMetrics
{
    TChildMetrics(QWidget *control, const TMetricsBlock &templ);
    TChildMetrics(const TChildMetrics &) = delete;
    TChildMetrics &operator=(const TChildMetrics &) = delete;

    bool Prepared = false;
    QByteArray Name;
    QWidget *Control = nullptr;
    TEdgeRule Rules[4];
    qint32 MinWidth = 0;
    qint32 MaxWidth = 0;
    qint32 MinHeight = 0;
    qint32 MaxHeight = 0;
    TEdgeVar LeftVar;
    TEdgeVar TopVar;
    TEdgeVar RightVar;
    TEdgeVar BottomVar;

    // Edge variable by edge index: 0 left, 1 top, 2 right, 3 bottom.
    TEdgeVar &Var(int index);

    void ReadFrom(TValueReader &reader);
    void WriteTo(TValueWriter &writer, const TLayoutPanel &panel) const;

    // The name written for this entry: its control's name, or the name it was read with.
    QByteArray StoredName() const;
};

// A panel's entries, in stored order; the panel owns them.
using TMetricsList = std::vector<std::unique_ptr<TChildMetrics>>;

// Position of the first entry whose control is `control`, -1 if none. Controls are compared,
// never used.
int IndexOfControl(const TMetricsList &metrics, const QWidget *control);

} // namespace vl::layout
