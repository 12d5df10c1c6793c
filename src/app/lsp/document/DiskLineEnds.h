#pragma once

#include <QString>

#include <optional>
#include <string>

namespace vl::lsp {

// How the lines of a theme file on disk end, which only the file can tell: editors may show a
// CR LF file with line feeds alone, or the reverse. A line feed alone is an LF byte that does
// not follow a CR: the analysis ends lines at CR only, so it reads the lines such a line feed
// ends as one. Bytes after a character of code 26 are not looked at, as the analysis does not
// read them either.
struct DiskLineEnds
{
    qint64 loneLineFeeds = 0;
    qint64 crLfLineEnds = 0;
    // The zero-based editor line that the first line feed alone ends, or -1.
    qint64 firstLoneLine = -1;

    // Whether the file gets the lf-line-ends problem; a file whose lines all end with CR LF
    // never does, whatever its editor sends.
    bool HasLfLineEnds() const { return loneLineFeeds > 0; }
};

// Reads the file at path (file system bytes) in pieces, holding none of it. Nothing, with the
// reason in error, when it is not a regular file or cannot be read.
std::optional<DiskLineEnds> ReadDiskLineEnds(const std::string &path, QString *error = nullptr);

} // namespace vl::lsp
