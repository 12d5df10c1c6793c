#pragma once

#include "app/lsp/DocumentAnalysis.h"

#include <QJsonObject>
#include <QJsonValue>

namespace vl::lsp {

// The answers that change the document's text, each as a workspace edit of its one document.

// On an identifier (or a parent naming an object): its range and name; null elsewhere.
QJsonValue PrepareRename(const DocumentAnalysis &analysis, ThemePosition at,
                         PositionEncoding encoding);
// Every identifier line of the name and every parent line naming it, in one edit. Throws
// RpcError when the position names no object or the new name would not read back as itself.
QJsonValue Rename(const DocumentAnalysis &analysis, ThemePosition at, const QString &newName,
                  PositionEncoding encoding);
// Quick fixes for the problems on the lines of range whose fix is certain: a keyword in the
// wrong letter case, a picture name that differs from the file's only in letter case or in its
// Windows-1252 spelling. clientDiagnostics are the context's, echoed with their fix.
QJsonValue CodeActions(const DocumentAnalysis &analysis, qint64 firstLine, qint64 lastLine,
                       const QJsonArray &clientDiagnostics, PositionEncoding encoding);

} // namespace vl::lsp
