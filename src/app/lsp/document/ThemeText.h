#pragma once

#include "app/lsp/document/TextDocument.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl::lsp {

// A document's text as the bytes of a theme file, for the analysis. Each editor line becomes a
// theme line of the same number, ended by CR LF whatever line end the client sent (a last line
// without a line end stays without). The characters a client decodes from a Windows-1252 file
// become its bytes again: U+0000 to U+00FF the bytes 00 to FF, and the other letters of the
// code page (U+20AC for 0x80, ...) their byte. A text holding any other character is taken as
// UTF-8 and encoded so, whole.
struct ThemeText
{
    std::string bytes;
    bool utf8 = false;
    // The byte offset where each line starts.
    std::vector<size_t> lineStarts;
};

ThemeText MakeThemeText(const TextDocument &document);

// The Windows-1252 byte of a UTF-16 code unit, if the code page has one for it.
std::optional<unsigned char> Windows1252Byte(char16_t unit);

// The UTF-16 offset within an editor line of a byte column of its theme line; a column past the
// line's end is its end, one inside a character that character's start.
qsizetype Utf16OffsetOfByte(QStringView line, size_t byteColumn, bool utf8);

// Theme bytes (a name, a path) as the editor shows them.
QString DecodeThemeBytes(std::string_view bytes, bool utf8);

} // namespace vl::lsp
