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
// Whether every character of text has a Windows-1252 code, so that encoding keeps it.
bool IsWindows1252Text(const QString &text);
// The byte of the same letter in small letters, as Windows-1252 reads it (ß and µ have no
// capital; × and ÷ are no letters); any other byte itself.
unsigned char FoldCase1252(unsigned char byte);

} // namespace vl
