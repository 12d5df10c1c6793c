#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace vl {

// Node texts and theme lines are held as 8-bit bytes; these turn them into text for
// display, collation and in-place editing, and back.
QString DecodeWindows1252(std::string_view bytes);
// A character that has no Windows-1252 code becomes "?".
std::string EncodeWindows1252(const QString &text);

} // namespace vl
