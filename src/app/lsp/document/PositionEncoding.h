#pragma once

#include <QString>
#include <QStringView>

namespace vl::lsp {

// How the client counts the character of a position within its line: UTF-16 code units
// (the protocol's default) or UTF-8 bytes (when the client offers it).
enum class PositionEncoding
{
    Utf16,
    Utf8
};

// "utf-16" or "utf-8", as the protocol names them.
QString PositionEncodingName(PositionEncoding encoding);

// The UTF-8 length of the character that starts at index i of text (a surrogate pair is one
// character of 4 bytes; a lone surrogate counts as U+FFFD, 3 bytes), and how many UTF-16 code
// units it takes (1 or 2).
struct CharacterWidth
{
    int utf8 = 1;
    int utf16 = 1;
};
CharacterWidth WidthAt(QStringView text, qsizetype i);

// The client's column of the UTF-16 offset within line (its text without the line end).
qsizetype ClientColumn(QStringView line, qsizetype utf16Offset, PositionEncoding encoding);

// The UTF-16 offset within line of a client's column. A column past the line's end is its end,
// as the protocol asks; one that falls inside a character is that character's start.
qsizetype Utf16Offset(QStringView line, qsizetype column, PositionEncoding encoding);

} // namespace vl::lsp
