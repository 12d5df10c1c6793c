#pragma once

#include "core/check/ThemeProblem.h"
#include "core/text/OutputTarget.h"

#include <QByteArray>
#include <QString>

namespace vl {

struct ProblemCounts
{
    int errors = 0;
    int warnings = 0;
    int notes = 0;
};
ProblemCounts CountProblems(const ThemeProblems &problems);
// "2 errors, 1 warning, 0 notes", or "no problems found".
QString ProblemSummary(const ThemeProblems &problems);

// The problem that explains why Analyse or Add Properties failed: the first error of a kind
// that makes a command fail (line ends, the end of the text, an object cut short at the end
// of the file); none when the report finds none.
const ThemeProblem *FailureCause(const ThemeProblems &problems);

// One problem a line as compilers write them, "FILE:LINE: SEVERITY: MESSAGE [CODE]", then a
// summary line; UTF-8.
QByteArray TextReport(const QString &file, const ThemeProblems &problems);
// The same bytes, handed to out in pieces of about a megabyte.
void WriteTextReport(const QString &file, const ThemeProblems &problems, const ByteSink &out);
// {"file", "counts": {"error", "warning", "note"}, "problems": [{"line", "severity", "code",
// "message", "objects", "paths"}]}, UTF-8.
QByteArray JsonReport(const QString &file, const ThemeProblems &problems);

} // namespace vl
