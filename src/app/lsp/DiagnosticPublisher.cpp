#include "app/lsp/DiagnosticPublisher.h"

#include <QJsonArray>

#include <algorithm>

namespace vl::lsp {

namespace {

constexpr int kError = 1;
constexpr int kWarning = 2;
constexpr int kInformation = 3;

int SeverityNumber(ProblemSeverity severity)
{
    switch (severity) {
    case ProblemSeverity::Error:
        return kError;
    case ProblemSeverity::Warning:
        return kWarning;
    case ProblemSeverity::Note:
        break;
    }
    return kInformation;
}

QJsonObject Position(qint64 line, qint64 character)
{
    return {{QStringLiteral("line"), line}, {QStringLiteral("character"), character}};
}

QJsonObject Range(const ThemeDocumentSnapshot &snapshot, const LineSpan &span,
                  PositionEncoding encoding)
{
    const qint64 line = std::clamp<qint64>(span.line, 0, snapshot.text.LineCount() - 1);
    const qsizetype start = snapshot.ClientColumn(line, span.startByte, encoding);
    const qsizetype end = std::max(
        start, snapshot.ClientColumn(line, std::max(span.startByte, span.endByte), encoding));
    return {{QStringLiteral("start"), Position(line, start)},
            {QStringLiteral("end"), Position(line, end)}};
}

QJsonObject Notification(const QString &uri, const QJsonArray &diagnostics,
                         std::optional<qint64> version)
{
    QJsonObject params{{QStringLiteral("uri"), uri}, {QStringLiteral("diagnostics"), diagnostics}};
    if (version)
        params.insert(QStringLiteral("version"), *version);
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("method"), QStringLiteral("textDocument/publishDiagnostics")},
            {QStringLiteral("params"), params}};
}

QJsonObject FirstLineDiagnostic(int severity, const QString &message)
{
    return {{QStringLiteral("range"), QJsonObject{{QStringLiteral("start"), Position(0, 0)},
                                                  {QStringLiteral("end"), Position(0, 0)}}},
            {QStringLiteral("severity"), severity},
            {QStringLiteral("source"), QStringLiteral("vlanalyse")},
            {QStringLiteral("message"), message}};
}

QString SizeText(size_t bytes)
{
    constexpr double kMegabyte = 1024.0 * 1024.0;
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / kMegabyte, 0, 'f', 1);
}

} // namespace

QJsonObject DiagnosticsMessage(const ThemeDocumentSnapshot &snapshot, const AnalysisResult &result,
                               PositionEncoding encoding)
{
    QJsonArray diagnostics;
    for (const AnalysedProblem &problem : result.problems) {
        QJsonObject diagnostic{{QStringLiteral("range"), Range(snapshot, problem.span, encoding)},
                               {QStringLiteral("severity"), SeverityNumber(problem.severity)},
                               {QStringLiteral("source"), QStringLiteral("vlanalyse")},
                               {QStringLiteral("message"), problem.message}};
        if (!problem.code.isEmpty())
            diagnostic.insert(QStringLiteral("code"), problem.code);
        if (!problem.related.empty()) {
            QJsonArray related;
            for (const RelatedLine &line : problem.related) {
                related.append(QJsonObject{
                    {QStringLiteral("location"),
                     QJsonObject{{QStringLiteral("uri"), snapshot.uri},
                                 {QStringLiteral("range"), Range(snapshot, line.span, encoding)}}},
                    {QStringLiteral("message"), line.message}});
            }
            diagnostic.insert(QStringLiteral("relatedInformation"), related);
        }
        diagnostics.append(diagnostic);
    }
    return Notification(snapshot.uri, diagnostics, snapshot.version);
}

QJsonObject TooLargeMessage(const QString &uri, qint64 version, size_t largest)
{
    return Notification(
        uri,
        {FirstLineDiagnostic(
            kError, QStringLiteral("This theme is not checked: its text is larger than the %1 "
                                   "the memory budget leaves for a document (raise it with "
                                   "--max-memory)")
                        .arg(SizeText(largest)))},
        version);
}

QJsonObject OutOfStepMessage(const QString &uri, qint64 version)
{
    return Notification(
        uri,
        {FirstLineDiagnostic(kWarning,
                             QStringLiteral("This theme is not checked: an edit from the editor "
                                            "could not be applied, so vlanalyse no longer knows "
                                            "its text. Close and reopen the document to check "
                                            "it again."))},
        version);
}

QJsonObject ClearedMessage(const QString &uri)
{
    return Notification(uri, {}, std::nullopt);
}

} // namespace vl::lsp
