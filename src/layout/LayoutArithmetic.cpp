/*
 * Brings doubles and 64-bit values back to 32-bit coordinates. Each result is checked before its
 * cast, since casting a double that does not fit is undefined.
 */
#include "layout/LayoutArithmetic.h"

#include "layout/LayoutErrors.h"

#include <cmath>
#include <limits>

namespace vl::layout {

namespace {

[[noreturn]] void OutOfRange()
{
    throw ELayoutArithmetic("Layout coordinate out of range !");
}

bool FitsInt32(double value)
{
    return value >= double(std::numeric_limits<qint32>::min()) &&
           value <= double(std::numeric_limits<qint32>::max());
}

} // namespace

qint32 RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        OutOfRange();
    const double lower = std::floor(value);
    const double fraction = value - lower;
    double rounded = lower;
    // -2.5 has the odd lower -3 and gives -2; 2.5 has the even lower 2 and gives 2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0))
        rounded = lower + 1.0;
    // Checked after rounding: 2147483647.5 has a lower that fits but rounds up to 2147483648.
    if (!FitsInt32(rounded))
        OutOfRange();
    return static_cast<qint32>(rounded);
}

qint32 CheckedCoordinate(qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        OutOfRange();
    return static_cast<qint32>(value);
}

qint32 FontUnitsToPixels(qint32 value, qint32 fontHeight)
{
    // 10 at height -13 gives -15.75, cut to -15; at height 13 it gives 16.75, cut to 16.
    const double scaled = (double(qint64(value) * fontHeight) + 4.0) * 0.125;
    const double truncated = std::trunc(scaled);
    if (!FitsInt32(truncated))
        OutOfRange();
    return static_cast<qint32>(truncated);
}

} // namespace vl::layout
