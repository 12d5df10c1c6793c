#pragma once

#include "app/lsp/document/DiskLineEnds.h"
#include "app/lsp/document/TextDocument.h"
#include "app/lsp/document/ThemeText.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace vl::lsp {

// One version of an open document, as the analysis gets it: its theme bytes, and what maps the
// analysis' lines and byte columns back to the editor's.
struct ThemeDocumentSnapshot
{
    QString uri;
    qint64 version = 0;
    // Counts every text the server has been given; a result is published only for the
    // newest one.
    quint64 generation = 0;
    // The file's path for a "file:" document: pictures are looked up from its folder. None for
    // other documents, which get no picture problems.
    std::optional<std::string> path;
    TextDocument text; // as the editor shows it
    ThemeText theme;   // as the analysis reads it: theme line N is editor line N
    // The file's line ends, read at open and at save; none when the document is no file or
    // the file could not be read.
    std::optional<DiskLineEnds> disk;

    // The client's column of a byte column of a theme line.
    qsizetype ClientColumn(qint64 line, size_t byteColumn, PositionEncoding encoding) const
    {
        if (line < 0 || line >= text.LineCount())
            return 0;
        const QStringView shown = text.Line(line);
        return vl::lsp::ClientColumn(shown, Utf16OffsetOfByte(shown, byteColumn, theme.utf8),
                                     encoding);
    }
    // Theme bytes (a name, a path) as the editor shows them.
    QString TextOf(std::string_view bytes) const { return DecodeThemeBytes(bytes, theme.utf8); }
};

} // namespace vl::lsp
