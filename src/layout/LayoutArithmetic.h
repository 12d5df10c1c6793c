#pragma once

#include <QtGlobal>

namespace vl::layout {

// The solver's number rules: coefficients, constants and sums are 32-bit floats formed at
// double precision; coordinates are 32-bit integers. Every conversion that could leave the
// integer range, and every division by zero, raises ELayoutArithmetic instead.

// Rounds to the nearest integer, halves to the even one (231.5 -> 232, 464.5 -> 464).
qint32 RoundHalfEven(double value);

// A 64-bit intermediate back to a coordinate.
qint32 CheckedCoordinate(qint64 value);

// A value in font units (an eighth of the font height) in pixels:
// Trunc((V * FontHeight + 4) * 0.125), taking the sign of the platform's font height.
qint32 FontUnitsToPixels(qint32 value, qint32 fontHeight);

// Stores a double result as the 32-bit float it is kept in.
inline float ToFloat(double value)
{
    return static_cast<float>(value);
}

} // namespace vl::layout
