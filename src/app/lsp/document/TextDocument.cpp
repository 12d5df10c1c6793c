/*
 * Holds a text with a sorted table of the offsets where its lines start, and keeps the two in
 * agreement through edits. SetText scans the whole text; Replace scans again just around the edit
 * and shifts the entries past it. Line access and the conversions between positions and offsets
 * rest on this table. Its first entry is always 0, so a binary search finds a line for any offset
 * from 0 on.
 */
#include "app/lsp/document/TextDocument.h"

#include <algorithm>

namespace vl::lsp {

namespace {

constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kLineFeed = u'\n';

} // namespace

TextDocument::TextDocument(QString text)
{
    SetText(std::move(text));
}

QStringView TextDocument::Line(qsizetype line) const
{
    const qsizetype start = LineStart(line);
    const qsizetype end =
        line + 1 < LineCount() ? LineStart(line + 1) - LineEndLength(line) : text_.size();
    return QStringView(text_).mid(start, end - start);
}

int TextDocument::LineEndLength(qsizetype line) const
{
    if (line + 1 >= LineCount())
        return 0;
    const qsizetype next = LineStart(line + 1);
    // The line end is read back from the characters before the next line's start: a CR LF pair
    // counts 2, a lone LF or CR counts 1. The test for 2 keeps the second index from going below
    // 0.
    return next >= 2 && text_[next - 1] == kLineFeed && text_[next - 2] == kCarriageReturn ? 2 : 1;
}

std::optional<qsizetype> TextDocument::OffsetOf(TextPosition position,
                                                PositionEncoding encoding) const
{
    if (position.line < 0 || position.character < 0)
        return std::nullopt;
    if (position.line == LineCount() && position.character == 0)
        return text_.size();
    if (position.line >= LineCount())
        return std::nullopt;
    return LineStart(position.line) +
           Utf16Offset(Line(position.line), position.character, encoding);
}

TextPosition TextDocument::PositionOf(qsizetype offset, PositionEncoding encoding) const
{
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    const qsizetype line = LineOf(offset);
    return {line, ClientColumn(Line(line), offset - LineStart(line), encoding)};
}

void TextDocument::SetText(QString text)
{
    text_ = std::move(text);
    lineStarts_.assign(1, 0);
    // A stop one past the text's end lets a final line break start an empty last line: "a\n" gets
    // the starts 0 and 2.
    ScanLineStarts(0, text_.size(), text_.size() + 1, lineStarts_);
}

void TextDocument::Replace(qsizetype from, qsizetype to, QStringView text)
{
    // Whether a line starts at s depends on the characters at s - 1 and s alone. So the line
    // starts before the edit's line stand (the line before is read again: a CR that ends it may
    // meet an LF the edit puts first), and so do those past the edit's end, shifted.
    const qsizetype firstLine = std::max<qsizetype>(LineOf(from) - 1, 0);
    // A start at to itself is left out of the tail and looked for again, because the character
    // before it may be one the edit changes.
    const auto kept = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), to);
    std::vector<qsizetype> tail(kept, lineStarts_.end());
    const qsizetype delta = text.size() - (to - from);

    text_.replace(from, to - from, text.data(), text.size());

    lineStarts_.resize(static_cast<size_t>(firstLine + 1));
    // The first start of the tail after the shift, where the scan must end. Replacing [2, 3) of
    // "a\nb\nc" with "x\ny" has the tail {4} and delta 2, so stop is 6: the scan adds 2 and 4
    // after the kept 0, and the tail adds 6.
    const qsizetype stop = tail.empty() ? text_.size() + 1 : tail.front() + delta;
    ScanLineStarts(LineStart(firstLine), std::min(stop, text_.size()), stop, lineStarts_);
    for (const qsizetype start : tail)
        lineStarts_.push_back(start + delta);
}

qsizetype TextDocument::LineOf(qsizetype offset) const
{
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    // upper_bound finds the first start past offset, so the entry before it is the line. An offset
    // right at a line's start belongs to that line.
    return static_cast<qsizetype>(after - lineStarts_.begin()) - 1;
}

void TextDocument::ScanLineStarts(qsizetype from, qsizetype to, qsizetype stop,
                                  std::vector<qsizetype> &starts) const
{
    const char16_t *text = reinterpret_cast<const char16_t *>(text_.constData());
    const qsizetype size = text_.size();
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text[i];
        if (c != kLineFeed && c != kCarriageReturn)
            continue;
        if (c == kCarriageReturn && i + 1 < size && text[i + 1] == kLineFeed)
            continue; // the LF ends this line
        // In Replace a start at stop is already in the tail; adding it here would enter it twice.
        if (i + 1 >= stop)
            break;
        starts.push_back(i + 1);
    }
}

} // namespace vl::lsp
