#pragma once

#include "layout/TypedValueList.h"

namespace vl::layout {

// The text form of a stored value list: a parenthesised list of items separated by blanks,
// integers in decimal, texts in single quotes (a quote inside a text is doubled).
QByteArray EncodeValueListText(const TValueList &items);

// Decodes one list starting at `from` (leading blanks skipped). With `end` given, the position
// after the closing parenthesis is stored there; without it, only blanks may follow.
// Malformed input raises EValueListError naming what was expected.
TValueList DecodeValueListText(const QByteArray &text, qsizetype from = 0,
                               qsizetype *end = nullptr);

} // namespace vl::layout
