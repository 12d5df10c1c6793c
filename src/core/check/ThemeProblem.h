#pragma once

#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

namespace vl {

enum class Severity
{
    Error,
    Warning,
    Note
};

// One thing the report finds wrong with a theme file: where, how bad, a stable code, and
// what it does to the outline in plain words.
struct ThemeProblem
{
    int line = 0; // 1-based, as a text editor counts lines
    Severity severity = Severity::Note;
    QString code;
    QString message;
    QStringList objects; // the object names concerned
    QStringList paths;   // the picture paths concerned
    // The other lines it concerns (1-based): the other definitions of a name, the identifier
    // lines of the other members of a cycle, the line a name's lookup stops at.
    std::vector<int> related = {};
};

using ThemeProblems = std::vector<ThemeProblem>;

// "error", "warning" or "note".
QString SeverityName(Severity severity);
// A theme text (Windows-1252 bytes) for a message, cut when it is very long; Quoted puts
// it in double quotes.
QString ThemeText(std::string_view bytes);
QString Quoted(std::string_view bytes);

} // namespace vl
