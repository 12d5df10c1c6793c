#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace vl {

// Node texts and theme lines are held as 8-bit bytes; these turn them into text for
// display, collation and in-place editing, and back.
QString DecodeWindows1252(std::string_view bytes);
// A character that has no Windows-1252 code becomes "?".
std::string EncodeWindows1252(const QString &text);
// The code of one character, if the code page has one: U+0000 to U+007F and U+00A0 to
// U+00FF as themselves, the letters of 0x80 to 0x9F ("€" is 0x80), and the five codes the page
// leaves unassigned (U+0081, ...) as themselves.
std::optional<unsigned char> Windows1252Code(char32_t code);
// Whether every character of text has a Windows-1252 code, so that encoding keeps it.
bool IsWindows1252Text(const QString &text);
// The byte of the same letter in small letters, as Windows-1252 reads it (ß and µ have no
// capital; × and ÷ are no letters); any other byte itself.
unsigned char FoldCase1252(unsigned char byte);

} // namespace vl
