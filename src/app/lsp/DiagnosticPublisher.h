#pragma once

#include "app/lsp/AnalysisResult.h"
#include "app/lsp/document/PositionEncoding.h"
#include "app/lsp/document/ThemeDocumentSnapshot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace vl::lsp {

// The "textDocument/publishDiagnostics" notifications the server sends: each replaces every
// diagnostic the document had.

// Every problem of an analysis, on the editor's line and the range of what it concerns in the
// client's encoding, with the other lines it concerns as related information; "source" is
// "vlanalyse", severities are error 1, warning 2, note 3 (information). The message's compact
// JSON, as QJsonDocument would write it.
QByteArray DiagnosticsMessage(const ThemeDocumentSnapshot &snapshot, const AnalysisResult &result,
                              PositionEncoding encoding);
// One error instead of the analysis: the document's theme text is more than largest bytes.
QJsonObject TooLargeMessage(const QString &uri, qint64 version, size_t largest);
// One warning instead of the analysis: an edit could not be applied, so the server no longer
// knows the text.
QJsonObject OutOfStepMessage(const QString &uri, qint64 version);
// No diagnostics: the document was closed.
QJsonObject ClearedMessage(const QString &uri);

} // namespace vl::lsp
