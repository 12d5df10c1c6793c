#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace vl::lsp {

// What one analysis of a document found, in the document's own terms: lines are zero-based
// editor lines (the theme line of the same number), columns are byte offsets within the theme
// line (ThemeDocumentSnapshot::ClientColumn turns them into the client's). Names and paths are
// the theme's bytes (ThemeDocumentSnapshot::TextOf shows them).

// A part of one line, the bytes [startByte, endByte); by default the whole line.
struct LineSpan
{
    static constexpr size_t kLineEnd = std::string::npos;

    qint64 line = 0;
    size_t startByte = 0;
    size_t endByte = kLineEnd; // past the line's end: to its end
};

enum class ProblemSeverity
{
    Error,
    Warning,
    Note
};

// Another line a problem concerns: the other definition of a duplicated name, a member of a
// parent cycle.
struct RelatedLine
{
    LineSpan span;
    QString message;
};

struct AnalysedProblem
{
    QString code;
    ProblemSeverity severity = ProblemSeverity::Note;
    QString message;
    LineSpan span; // the name or path it concerns, or the whole line
    std::vector<RelatedLine> related;
};

struct ImageLine
{
    LineSpan path;            // where the path stands on its line
    std::string themePath;    // as the theme writes it
    std::string resolvedPath; // the file the preview shows, or empty when none is found
};

// One object of the theme, whether the outline holds it or not.
struct AnalysedObject
{
    std::string name;             // its identifier
    LineSpan identifier;          // the identifier on its identifier line
    bool topLevel = false;        // its parent line names no parent ("PARENTID 0")
    std::string parentName;       // the parent identifier it names
    LineSpan parent;              // that name on its parent line; line -1 when it has none
    qint64 firstLine = 0;         // its object line
    qint64 lastLine = 0;          // its closing line, or the last line it reaches
    qint64 commentFirstLine = -1; // its comment block, or -1
    qint64 commentLastLine = -1;
    std::vector<ImageLine> images;
};

// A node of the outline: an index into AnalysisResult::objects, what the outline shows after
// its name (its comments, each in parentheses), and the nodes under it.
struct OutlineNode
{
    size_t object = 0;
    std::string comments;
    std::vector<OutlineNode> children;
};

// An object the outline leaves out, and why in plain words (a missing parent, a cycle).
struct LeftOutObject
{
    size_t object = 0;
    QString reason;
};

struct AnalysisResult
{
    std::vector<AnalysedProblem> problems;
    std::vector<AnalysedObject> objects;
    std::vector<OutlineNode> outline; // the top level under "Theme"
    std::vector<LeftOutObject> leftOut;
    // Where pictures are looked for: the document's folder; none for a document that is no
    // file.
    std::optional<std::string> pictureFolder;
};

} // namespace vl::lsp
