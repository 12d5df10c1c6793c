#pragma once

#include "app/lsp/document/PositionEncoding.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace vl::lsp {

// A position as the client sends it: a zero-based line and a column in the negotiated
// encoding.
struct TextPosition
{
    qint64 line = 0;
    qint64 character = 0;
};

struct TextRange
{
    TextPosition start;
    TextPosition end;
};

// A document's text as the editor shows it, with where each of its lines starts. Every line
// end the client sends ends a line: CR LF, LF alone and CR alone. A text that ends with a
// line end has an empty last line after it, as editors count them.
class TextDocument
{
public:
    TextDocument() : lineStarts_{0} {}
    explicit TextDocument(QString text);

    const QString &Text() const { return text_; }
    qsizetype LineCount() const { return static_cast<qsizetype>(lineStarts_.size()); }
    // The UTF-16 offset of a line's first character; line must be below LineCount().
    qsizetype LineStart(qsizetype line) const { return lineStarts_[static_cast<size_t>(line)]; }
    // A line's text without its line end.
    QStringView Line(qsizetype line) const;
    // The length of the line end that ends a line: 2 (CR LF), 1, or 0 for the last line.
    int LineEndLength(qsizetype line) const;

    // The UTF-16 offset of a client's position. The column is clamped to its line's length,
    // as the protocol asks. The line after the last, at column 0, is the text's end (clients
    // name the end so); any other line past the end gives nothing.
    std::optional<qsizetype> OffsetOf(TextPosition position, PositionEncoding encoding) const;
    // The client's position of a UTF-16 offset (clamped to the text).
    TextPosition PositionOf(qsizetype offset, PositionEncoding encoding) const;

    void SetText(QString text);
    // Replaces the UTF-16 offsets [from, to) with text; 0 <= from <= to <= Text().size().
    void Replace(qsizetype from, qsizetype to, QStringView text);

private:
    // The line holding offset (the last line starting at or before it).
    qsizetype LineOf(qsizetype offset) const;
    // Appends to starts the line starts after the line breaks in [from, to), none at or
    // past stop.
    void ScanLineStarts(qsizetype from, qsizetype to, qsizetype stop,
                        std::vector<qsizetype> &starts) const;

    QString text_;
    std::vector<qsizetype> lineStarts_;
};

} // namespace vl::lsp
