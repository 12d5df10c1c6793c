/*
 * Turns the problems found in a theme file into a report, as text lines or as JSON, and sums them
 * up by severity. The public functions wrap a plain list or a ThemeFindings in an EachProblem,
 * which calls a visitor for one problem after another, so that one writer per format serves both.
 * The writers append to the buffer of a ReportPieces, which goes to the caller's ByteSink when a
 * problem has filled it and once more at the end. Counts come in apart from the problems, because
 * JSON writes them first.
 */
#include "core/check/ThemeReport.h"

#include <functional>

namespace vl {

namespace {

QString Counted(int count, const char *what)
{
    return QStringLiteral("%1 %2%3")
        .arg(count)
        .arg(QLatin1String(what))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

// The problems of a list or of findings, one by one in order.
using EachProblem = std::function<void(const std::function<void(const ThemeProblem &)> &)>;

} // namespace

ProblemCounts CountProblems(const ThemeProblems &problems)
{
    ProblemCounts counts;
    for (const ThemeProblem &problem : problems)
        counts.Add(problem.severity);
    return counts;
}

QString ProblemSummary(const ProblemCounts &counts)
{
    if (counts.errors == 0 && counts.warnings == 0 && counts.notes == 0)
        return QStringLiteral("no problems found");
    return QStringLiteral("%1, %2, %3")
        .arg(Counted(counts.errors, "error"), Counted(counts.warnings, "warning"),
             Counted(counts.notes, "note"));
}

QString ProblemSummary(const ThemeProblems &problems)
{
    return ProblemSummary(CountProblems(problems));
}

// The result points into problems, so it is good only while that list lives unchanged. The order
// of the list decides, not that of kCauses, and a problem with one of these codes but a milder
// severity is passed over.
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

namespace {

// The report's bytes, handed on in pieces of about a megabyte: a report of a hundred
// thousand problems is not held whole. The piece is charged to account (when not null).
class ReportPieces
{
public:
    // The budget is charged before the buffer is allocated, and charge_ is declared before bytes_
    // so that it is destroyed after the buffer. The slack is room for the part of a problem that
    // runs past the megabyte.
    ReportPieces(const ByteSink &out, MemoryAccount *account)
        : out_(out), charge_(account, kPiece + kSlack)
    {
        bytes_.reserve(kPiece + kSlack);
    }

    QByteArray &Bytes() { return bytes_; }
    // Hands the bytes on once they fill a piece.
    void Next()
    {
        // Asked after a whole problem, so a piece may exceed kPiece but is not cut within a
        // problem.
        if (bytes_.size() >= kPiece)
            Flush();
    }
    void Flush()
    {
        // out gets a view into bytes_, good only until the clear below: a sink that needs the
        // bytes later has to copy them.
        out_(std::string_view(bytes_.constData(), static_cast<size_t>(bytes_.size())));
        bytes_.clear();
    }

private:
    static constexpr qsizetype kPiece = 1 << 20;
    static constexpr qsizetype kSlack = 4096;
    const ByteSink &out_;
    const Reservation charge_;
    QByteArray bytes_;
};

void WriteText(const QString &file, const ProblemCounts &counts, const EachProblem &each,
               const ByteSink &out, MemoryAccount *account)
{
    // Line by line into UTF-8. Put together piece by piece, so that a "%1" in the file's name
    // is shown as it is.
    ReportPieces pieces(out, account);
    QByteArray &bytes = pieces.Bytes();
    const QByteArray fileName = file.toUtf8();
    // Indexed below by the enumerator's value, so the order here must be that of Severity: Error
    // 0, Warning 1, Note 2. Converted once rather than for each problem.
    const QByteArray severities[] = {SeverityName(Severity::Error).toUtf8(),
                                     SeverityName(Severity::Warning).toUtf8(),
                                     SeverityName(Severity::Note).toUtf8()};
    each([&](const ThemeProblem &problem) {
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
        pieces.Next();
    });
    bytes += (file + QStringLiteral(": ") + ProblemSummary(counts) + u'\n').toUtf8();
    pieces.Flush();
}

// value must be 0 to 15: 9 gives '9', 10 gives 'a', 15 gives 'f'.
char HexDigit(unsigned value)
{
    return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

void AppendEscape(QByteArray &json, char16_t code)
{
    json += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        json += HexDigit((code >> shift) & 0xf);
}

// For codes from 0x80 up: there is no one-byte branch, as the caller writes ASCII itself. The
// first byte tells the length and carries the top bits, each later byte six more: 0x20ac gives e2,
// 82, ac.
void AppendUtf8(QByteArray &json, char32_t code)
{
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (code < 0x800) {
        json += byte(0xc0 | (code >> 6));
    } else if (code < 0x10000) {
        json += byte(0xe0 | (code >> 12));
        json += byte(0x80 | ((code >> 6) & 0x3f));
    } else {
        json += byte(0xf0 | (code >> 18));
        json += byte(0x80 | ((code >> 12) & 0x3f));
        json += byte(0x80 | ((code >> 6) & 0x3f));
    }
    json += byte(0x80 | (code & 0x3f));
}

// The two-character escape of an ASCII character that has one.
const char *ShortEscape(char16_t code)
{
    switch (code) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

// A JSON string as Qt's JSON documents write it: quotes, backslashes and control characters
// escaped, the rest in UTF-8, a surrogate without its partner as an escape.
void AppendJsonString(QByteArray &json, const QString &text)
{
    json += '"';
    const char16_t *at = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = at + text.size();
    while (at != end) {
        const char16_t code = *at++;
        if (code >= 0x20 && code < 0x80 && code != '"' && code != '\\') {
            json += static_cast<char>(code);
        } else if (code < 0x80) {
            const char *escape = ShortEscape(code);
            if (escape)
                json += escape;
            else
                AppendEscape(json, code);
        } else if (QChar::isHighSurrogate(code) && at != end && QChar::isLowSurrogate(*at)) {
            // Two units make one character, so the second is consumed here too: d83d and de00 give
            // 0x1f600, written as four bytes.
            AppendUtf8(json, QChar::surrogateToUcs4(code, *at++));
        } else if (QChar::isSurrogate(code)) {
            AppendEscape(json, code);
        } else {
            AppendUtf8(json, code);
        }
    }
    json += '"';
}

// indent is that of the line the list's key stands on: the texts go four spaces deeper, the
// closing bracket back to it. An empty list still takes two lines.
void AppendJsonList(QByteArray &json, const QStringList &texts, const char *indent)
{
    json += "[\n";
    for (qsizetype i = 0; i < texts.size(); ++i) {
        json += indent;
        json += "    ";
        AppendJsonString(json, texts[i]);
        json += i + 1 < texts.size() ? ",\n" : "\n";
    }
    json += indent;
    json += ']';
}

// Written as QJsonDocument writes the same object indented (keys in order, four spaces a
// level), but problem by problem rather than as one document.
void WriteJson(const QString &file, const ProblemCounts &counts, const EachProblem &each,
               const ByteSink &out, MemoryAccount *account)
{
    ReportPieces pieces(out, account);
    QByteArray &json = pieces.Bytes();
    json += "{\n    \"counts\": {\n        \"error\": ";
    json += QByteArray::number(counts.errors);
    json += ",\n        \"note\": ";
    json += QByteArray::number(counts.notes);
    json += ",\n        \"warning\": ";
    json += QByteArray::number(counts.warnings);
    json += "\n    },\n    \"file\": ";
    AppendJsonString(json, file);
    json += ",\n    \"problems\": [\n";
    bool first = true;
    each([&](const ThemeProblem &problem) {
        // The comma goes before each problem but the first, since a visit does not tell whether
        // another will follow.
        json += first ? "        {\n" : ",\n        {\n";
        first = false;
        json += "            \"code\": ";
        AppendJsonString(json, problem.code);
        json += ",\n            \"line\": ";
        json += QByteArray::number(problem.line);
        json += ",\n            \"message\": ";
        AppendJsonString(json, problem.message);
        json += ",\n            \"objects\": ";
        AppendJsonList(json, problem.objects, "            ");
        json += ",\n            \"paths\": ";
        AppendJsonList(json, problem.paths, "            ");
        json += ",\n            \"severity\": ";
        AppendJsonString(json, SeverityName(problem.severity));
        json += "\n        }";
        pieces.Next();
    });
    // After a problem the last brace still lacks its line feed; without problems the opening
    // bracket's line has already ended.
    json += first ? "    ]\n}\n" : "\n    ]\n}\n";
    pieces.Flush();
}

// The returned function holds a reference, so problems has to outlive it; the writers are done
// with it when they return.
EachProblem EachOf(const ThemeProblems &problems)
{
    return [&problems](const std::function<void(const ThemeProblem &)> &visit) {
        for (const ThemeProblem &problem : problems)
            visit(problem);
    };
}

EachProblem EachOf(const ThemeFindings &findings)
{
    return [&findings](const std::function<void(const ThemeProblem &)> &visit) {
        findings.ForEach(visit);
    };
}

} // namespace

void WriteTextReport(const QString &file, const ThemeProblems &problems, const ByteSink &out)
{
    WriteText(file, CountProblems(problems), EachOf(problems), out, nullptr);
}

void WriteTextReport(const QString &file, const ThemeFindings &findings, const ByteSink &out,
                     MemoryAccount *account)
{
    WriteText(file, findings.Counts(), EachOf(findings), out, account);
}

// Collects the pieces, so the whole report is in memory at once, and the buffer is charged to no
// account.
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
    QByteArray bytes;
    WriteJson(
        file, CountProblems(problems), EachOf(problems),
        [&bytes](std::string_view piece) {
            bytes.append(piece.data(), static_cast<qsizetype>(piece.size()));
        },
        nullptr);
    return bytes;
}

void WriteJsonReport(const QString &file, const ThemeFindings &findings, const ByteSink &out,
                     MemoryAccount *account)
{
    WriteJson(file, findings.Counts(), EachOf(findings), out, account);
}

} // namespace vl
