#pragma once

#include "core/check/ThemeFindings.h"
#include "core/check/ThemeProblem.h"
#include "core/text/OutputTarget.h"

#include <QByteArray>
#include <QString>

namespace vl {

ProblemCounts CountProblems(const ThemeProblems &problems);
// "2 errors, 1 warning, 0 notes", or "no problems found".
QString ProblemSummary(const ThemeProblems &problems);
QString ProblemSummary(const ProblemCounts &counts);

// The problem that explains why Analyse or Add Properties failed: the first error of a kind
// that makes a command fail (line ends, the end of the text, an object cut short at the end
// of the file); none when the report finds none.
const ThemeProblem *FailureCause(const ThemeProblems &problems);

// One problem a line as compilers write them, "FILE:LINE: SEVERITY: MESSAGE [CODE]", then a
// summary line; UTF-8.
QByteArray TextReport(const QString &file, const ThemeProblems &problems);
// The same bytes, handed to out in pieces of about a megabyte.
void WriteTextReport(const QString &file, const ThemeProblems &problems, const ByteSink &out);
// The same of findings; a piece of output buffer is charged to account (when not null).
void WriteTextReport(const QString &file, const ThemeFindings &findings, const ByteSink &out,
                     MemoryAccount *account = nullptr);
// {"file", "counts": {"error", "warning", "note"}, "problems": [{"line", "severity", "code",
// "message", "objects", "paths"}]}, UTF-8.
QByteArray JsonReport(const QString &file, const ThemeProblems &problems);
// The same of findings, handed to out in pieces of about a megabyte; a piece of output buffer
// is charged to account (when not null).
void WriteJsonReport(const QString &file, const ThemeFindings &findings, const ByteSink &out,
                     MemoryAccount *account = nullptr);

} // namespace vl
