/*
 * Converts columns within a line between UTF-16 offsets, as Qt strings count them, and the
 * client's units. For UTF-16 the number stays the same apart from clamping and surrogate pairs.
 * For UTF-8 both directions walk the line from its start and add up character widths.
 */
#include "app/lsp/document/PositionEncoding.h"

#include <algorithm>

namespace vl::lsp {

QString PositionEncodingName(PositionEncoding encoding)
{
    return encoding == PositionEncoding::Utf8 ? QStringLiteral("utf-8") : QStringLiteral("utf-16");
}

// The caller keeps i below text.size(); it is not checked here.
CharacterWidth WidthAt(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    if (unit < 0x80)
        return {1, 1};
    if (unit < 0x800)
        return {2, 1};
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {4, 2};
    return {3, 1};
}

qsizetype ClientColumn(QStringView line, qsizetype utf16Offset, PositionEncoding encoding)
{
    utf16Offset = std::clamp<qsizetype>(utf16Offset, 0, line.size());
    if (encoding == PositionEncoding::Utf16)
        return utf16Offset;
    qsizetype column = 0;
    for (qsizetype i = 0; i < utf16Offset;) {
        const CharacterWidth width = WidthAt(line, i);
        column += width.utf8;
        // Steps over both halves of a pair, so an offset between them gives the column after the
        // whole character.
        i += width.utf16;
    }
    return column;
}

qsizetype Utf16Offset(QStringView line, qsizetype column, PositionEncoding encoding)
{
    if (column <= 0)
        return 0;
    if (encoding == PositionEncoding::Utf16) {
        if (column >= line.size())
            return line.size();
        // Between the two halves of a surrogate pair: the pair's start.
        return line[column].isLowSurrogate() && line[column - 1].isHighSurrogate() ? column - 1
                                                                                   : column;
    }
    qsizetype offset = 0;
    qsizetype bytes = 0;
    while (offset < line.size()) {
        const CharacterWidth width = WidthAt(line, offset);
        // Stops before a character that would pass the column. In a line of U+00E9 and U+20AC (2
        // and 3 bytes), column 4 gives offset 1, as 2 fits and 2 + 3 = 5 does not.
        if (bytes + width.utf8 > column)
            break;
        bytes += width.utf8;
        offset += width.utf16;
    }
    return offset;
}

} // namespace vl::lsp
