/*
 * Builds the textDocument/publishDiagnostics notifications of the Language Server Protocol.
 * DiagnosticsMessage turns an analysis result into finished bytes: it writes the JSON text piece
 * by piece into a JsonBytes buffer, with WriteRange converting byte spans into the client's
 * columns. The messages without an analysis behind them hold one diagnostic or none, so they are
 * built as QJsonObject through Notification. The snapshot passed in must be the one the result was
 * made from, as the spans are byte offsets into its lines.
 */
#include "app/lsp/DiagnosticPublisher.h"

#include <QJsonArray>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string_view>

namespace vl::lsp {

namespace {

// The protocol's severity numbers; its fourth, hint, is not used.
constexpr int kError = 1;
constexpr int kWarning = 2;
constexpr int kInformation = 3;

// A note leaves the switch and is sent as information, as would be a value outside the cases.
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

// A publication holds one entry per problem, tens of megabytes for the largest themes: it is
// written as compact JSON straight into bytes, keys in the order QJsonDocument writes them
// (sorted), strings escaped as it escapes them.
class JsonBytes
{
public:
    // expected is a guess that saves regrowing, not a limit.
    explicit JsonBytes(qsizetype expected) { bytes_.resize(std::max<qsizetype>(expected, 64)); }

    // Copies text unescaped, so it must already be valid JSON in UTF-8. It must not point into
    // this object's own buffer, which Room may reallocate before the copy.
    JsonBytes &Raw(std::string_view text)
    {
        char *out = Room(qsizetype(text.size()));
        std::memcpy(out, text.data(), text.size());
        used_ += qsizetype(text.size());
        return *this;
    }
    JsonBytes &Number(qint64 number)
    {
        // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars cannot run
        // out of room.
        constexpr qsizetype kDigits = 24;
        char *out = Room(kDigits);
        used_ += std::to_chars(out, out + kDigits, number).ptr - out;
        return *this;
    }
    // Reserves for the worst case once, so the loop writes without checking for room. A letter and
    // a line feed reserve 14 bytes but use 5: two quotes, the letter, a backslash and an n.
    JsonBytes &String(QStringView text)
    {
        // At most six bytes a code unit (an escape), and the quotes.
        char *const begin = Room(6 * text.size() + 2);
        char *out = begin;
        *out++ = '"';
        const char16_t *at = text.utf16();
        const char16_t *const end = at + text.size();
        while (at != end) {
            const char16_t unit = *at++;
            if (unit < 0x80) {
                if (unit >= 0x20 && unit != '"' && unit != '\\')
                    *out++ = char(unit);
                else
                    out = Escaped(out, unit);
            } else if (unit < 0x800) {
                *out++ = char(0xc0 | (unit >> 6));
                *out++ = char(0x80 | (unit & 0x3f));
            } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
                // Both halves are consumed and give four bytes: D83D DE00 is U+1F600, written as
                // F0 9F 98 80. The surrogate tests come before the three-byte case, which would
                // otherwise encode each half alone as invalid UTF-8.
                const char32_t point = QChar::surrogateToUcs4(unit, *at++);
                *out++ = char(0xf0 | (point >> 18));
                *out++ = char(0x80 | ((point >> 12) & 0x3f));
                *out++ = char(0x80 | ((point >> 6) & 0x3f));
                *out++ = char(0x80 | (point & 0x3f));
            } else if (QChar::isSurrogate(unit)) {
                // Half a pair has no UTF-8: it stays an escape.
                out = Unicode(out, unit);
            } else {
                *out++ = char(0xe0 | (unit >> 12));
                *out++ = char(0x80 | ((unit >> 6) & 0x3f));
                *out++ = char(0x80 | (unit & 0x3f));
            }
        }
        *out++ = '"';
        used_ += out - begin;
        return *this;
    }
    QByteArray Take()
    {
        // Cuts off the reserved bytes that were never written; call this after the last write.
        bytes_.truncate(used_);
        used_ = 0;
        return std::move(bytes_);
    }

private:
    // Where the next size bytes go; the buffer grows by half as it fills.
    char *Room(qsizetype size)
    {
        // With 300 of 320 bytes used, a request for 100 grows the buffer to 480, while one for 300
        // needs more than half again and gets 600. The returned pointer holds only until the next
        // call, and the caller must advance used_ itself.
        if (used_ + size > bytes_.size())
            bytes_.resize(std::max(bytes_.size() + bytes_.size() / 2, used_ + size));
        return bytes_.data() + used_;
    }
    static char *Escaped(char *out, char16_t unit)
    {
        char letter = 0;
        switch (unit) {
        case '"':
        case '\\':
            letter = char(unit);
            break;
        case '\b':
            letter = 'b';
            break;
        case '\f':
            letter = 'f';
            break;
        case '\n':
            letter = 'n';
            break;
        case '\r':
            letter = 'r';
            break;
        case '\t':
            letter = 't';
            break;
        default:
            return Unicode(out, unit);
        }
        *out++ = '\\';
        *out++ = letter;
        return out;
    }
    static char *Unicode(char *out, char16_t unit)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        *out++ = '\\';
        *out++ = 'u';
        *out++ = kHex[(unit >> 12) & 0xf];
        *out++ = kHex[(unit >> 8) & 0xf];
        *out++ = kHex[(unit >> 4) & 0xf];
        *out++ = kHex[unit & 0xf];
        return out;
    }

    // The size of bytes_ is the room available; only the first used_ bytes are written text.
    QByteArray bytes_;
    qsizetype used_ = 0;
};

void WriteRange(JsonBytes &json, const ThemeDocumentSnapshot &snapshot, const LineSpan &span,
                PositionEncoding encoding)
{
    // A line of -1 becomes the first line and one past the end the last, so the range lies within
    // the document. The text must have at least one line for the clamp's bounds to be in order.
    const qint64 line = std::clamp<qint64>(span.line, 0, snapshot.text.LineCount() - 1);
    const qsizetype start = snapshot.ClientColumn(line, span.startByte, encoding);
    // Both steps keep the end from falling before the start: an end byte below the start byte
    // gives an empty range.
    const qsizetype end = std::max(
        start, snapshot.ClientColumn(line, std::max(span.startByte, span.endByte), encoding));
    json.Raw(R"({"end":{"character":)").Number(end).Raw(R"(,"line":)").Number(line);
    json.Raw(R"(},"start":{"character":)").Number(start).Raw(R"(,"line":)").Number(line);
    json.Raw("}}");
}

QJsonObject Notification(const QString &uri, const QJsonArray &diagnostics,
                         std::optional<qint64> version)
{
    QJsonObject params{{QStringLiteral("uri"), uri}, {QStringLiteral("diagnostics"), diagnostics}};
    // The version is optional in the protocol; without one the key is left out rather than sent as
    // null.
    if (version)
        params.insert(QStringLiteral("version"), *version);
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("method"), QStringLiteral("textDocument/publishDiagnostics")},
            {QStringLiteral("params"), params}};
}

// For messages about the document as a whole: an empty range at its very start, as there is no
// particular text to mark.
QJsonObject FirstLineDiagnostic(int severity, const QString &message)
{
    return {{QStringLiteral("range"), QJsonObject{{QStringLiteral("start"), Position(0, 0)},
                                                  {QStringLiteral("end"), Position(0, 0)}}},
            {QStringLiteral("severity"), severity},
            {QStringLiteral("source"), QStringLiteral("vlanalyse")},
            {QStringLiteral("message"), message}};
}

// Kilobytes are rounded up, so 1500 bytes read as 2 KB; from 1048576 bytes on the size has one
// decimal, as in 1.0 MB.
QString SizeText(size_t bytes)
{
    constexpr double kMegabyte = 1024.0 * 1024.0;
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / kMegabyte, 0, 'f', 1);
}

} // namespace

QByteArray DiagnosticsMessage(const ThemeDocumentSnapshot &snapshot, const AnalysisResult &result,
                              PositionEncoding encoding)
{
    // Every related line names the document: its escaped form is made once.
    JsonBytes quotedUri(snapshot.uri.size() + 2);
    quotedUri.String(snapshot.uri);
    const QByteArray uriBytes = quotedUri.Take();
    // A view into uriBytes, quotes included, so it goes out through Raw; String would escape it a
    // second time.
    const std::string_view uri(uriBytes.constData(), size_t(uriBytes.size()));

    // An estimate to avoid regrowing: 1000 problems start with 320256 bytes, and longer messages
    // still fit because Room grows the buffer.
    constexpr qsizetype kBytesPerProblem = 320;
    JsonBytes json(qsizetype(result.problems.size()) * kBytesPerProblem + 256);

    json.Raw(R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{)");
    json.Raw(R"("diagnostics":[)");
    bool first = true;
    for (const AnalysedProblem &problem : result.problems) {
        json.Raw(first ? "{" : ",{");
        first = false;
        // Optional keys are left out when empty: a failed analysis, for one, yields a problem
        // without a code.
        if (!problem.code.isEmpty())
            json.Raw(R"("code":)").String(problem.code).Raw(",");
        json.Raw(R"("message":)").String(problem.message).Raw(R"(,"range":)");
        WriteRange(json, snapshot, problem.span, encoding);
        if (!problem.related.empty()) {
            json.Raw(R"(,"relatedInformation":[)");
            bool firstRelated = true;
            for (const RelatedLine &line : problem.related) {
                json.Raw(firstRelated ? R"({"location":{"range":)" : R"(,{"location":{"range":)");
                firstRelated = false;
                WriteRange(json, snapshot, line.span, encoding);
                json.Raw(R"(,"uri":)").Raw(uri);
                json.Raw(R"(},"message":)").String(line.message).Raw("}");
            }
            json.Raw("]");
        }
        json.Raw(R"(,"severity":)").Number(SeverityNumber(problem.severity));
        json.Raw(R"(,"source":"vlanalyse"})");
    }
    // These keys follow the array because they sort after "diagnostics". With no problems the
    // array is empty, which clears what the client showed for the document.
    json.Raw(R"(],"uri":)").Raw(uri);
    json.Raw(R"(,"version":)").Number(snapshot.version).Raw("}}");
    return json.Take();
}

// largest is the limit that was exceeded, not the size of the document.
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
    // An empty list makes the client drop the document's diagnostics; no version is given, as this
    // answers no particular text.
    return Notification(uri, {}, std::nullopt);
}

} // namespace vl::lsp
