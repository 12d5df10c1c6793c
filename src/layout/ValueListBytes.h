#pragma once

#include "layout/TypedValueList.h"

namespace vl::layout {

// The byte form of a stored value list: tag 1 starts a list and tag 0 ends it; integers are
// tag 2, 3 or 4 with a 1, 2 or 4 byte little-endian signed value (the smallest that holds
// it); texts are tag 6 with a length byte, or tag 12 with a 4-byte length from 256 on.
QByteArray EncodeValueListBytes(const TValueList &items);

// Decodes one list starting at `from`. With `end` given, the position after its end tag is
// stored there; without it, nothing may follow. Malformed input raises EValueListError.
TValueList DecodeValueListBytes(const QByteArray &bytes, qsizetype from = 0,
                                qsizetype *end = nullptr);

} // namespace vl::layout
