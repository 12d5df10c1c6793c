#include "core/check/ThemeReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vl {

namespace {

QString Counted(int count, const char *what)
{
    return QStringLiteral("%1 %2%3")
        .arg(count)
        .arg(QLatin1String(what))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

ProblemCounts CountProblems(const ThemeProblems &problems)
{
    ProblemCounts counts;
    for (const ThemeProblem &problem : problems) {
        switch (problem.severity) {
        case Severity::Error:
            ++counts.errors;
            break;
        case Severity::Warning:
            ++counts.warnings;
            break;
        case Severity::Note:
            ++counts.notes;
            break;
        }
    }
    return counts;
}

QString ProblemSummary(const ThemeProblems &problems)
{
    if (problems.empty())
        return QStringLiteral("no problems found");
    const ProblemCounts counts = CountProblems(problems);
    return QStringLiteral("%1, %2, %3")
        .arg(Counted(counts.errors, "error"), Counted(counts.warnings, "warning"),
             Counted(counts.notes, "note"));
}

const ThemeProblem *FailureCause(const ThemeProblems &problems)
{
    static const QStringList kCauses = {
        QStringLiteral("lf-line-ends"), QStringLiteral("end-of-text"),
        QStringLiteral("objid-at-end"), QStringLiteral("unclosed-object")};
    for (const ThemeProblem &problem : problems) {
        if (problem.severity == Severity::Error && kCauses.contains(problem.code))
            return &problem;
    }
    return nullptr;
}

void WriteTextReport(const QString &file, const ThemeProblems &problems, const ByteSink &out)
{
    // Line by line into UTF-8, written in pieces: a report of a hundred thousand problems is
    // not held twice. Put together piece by piece, so that a "%1" in the file's name is shown
    // as it is.
    constexpr qsizetype kPiece = 1 << 20;
    const QByteArray fileName = file.toUtf8();
    const QByteArray severities[] = {SeverityName(Severity::Error).toUtf8(),
                                     SeverityName(Severity::Warning).toUtf8(),
                                     SeverityName(Severity::Note).toUtf8()};
    QByteArray bytes;
    bytes.reserve(kPiece + 4096);
    const auto flush = [&] {
        out(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        bytes.clear();
    };
    for (const ThemeProblem &problem : problems) {
        bytes += fileName;
        bytes += ':';
        bytes += QByteArray::number(problem.line);
        bytes += ": ";
        bytes += severities[static_cast<int>(problem.severity)];
        bytes += ": ";
        bytes += problem.message.toUtf8();
        bytes += " [";
        bytes += problem.code.toUtf8();
        bytes += "]\n";
        if (bytes.size() >= kPiece)
            flush();
    }
    bytes += (file + QStringLiteral(": ") + ProblemSummary(problems) + u'\n').toUtf8();
    flush();
}

QByteArray TextReport(const QString &file, const ThemeProblems &problems)
{
    QByteArray bytes;
    WriteTextReport(file, problems, [&bytes](std::string_view piece) {
        bytes.append(piece.data(), static_cast<qsizetype>(piece.size()));
    });
    return bytes;
}

QByteArray JsonReport(const QString &file, const ThemeProblems &problems)
{
    QJsonArray list;
    for (const ThemeProblem &problem : problems) {
        list.append(
            QJsonObject{{QStringLiteral("line"), problem.line},
                        {QStringLiteral("severity"), SeverityName(problem.severity)},
                        {QStringLiteral("code"), problem.code},
                        {QStringLiteral("message"), problem.message},
                        {QStringLiteral("objects"), QJsonArray::fromStringList(problem.objects)},
                        {QStringLiteral("paths"), QJsonArray::fromStringList(problem.paths)}});
    }
    const ProblemCounts counts = CountProblems(problems);
    const QJsonObject report{
        {QStringLiteral("file"), file},
        {QStringLiteral("counts"), QJsonObject{{QStringLiteral("error"), counts.errors},
                                               {QStringLiteral("warning"), counts.warnings},
                                               {QStringLiteral("note"), counts.notes}}},
        {QStringLiteral("problems"), list}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

} // namespace vl
