#include "core/check/ThemeProblem.h"

#include "core/text/Windows1252.h"

namespace vl {

namespace {

// A theme text in a message: a line of megabytes would drown the report.
constexpr size_t kQuotedLength = 120;

} // namespace

QString SeverityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("error");
    case Severity::Warning:
        return QStringLiteral("warning");
    case Severity::Note:
        break;
    }
    return QStringLiteral("note");
}

QString ThemeText(std::string_view bytes)
{
    QString text = DecodeWindows1252(bytes.substr(0, kQuotedLength));
    // A report line stays one line: line feeds and other control characters are shown.
    text.replace(u'\n', QStringLiteral("\\n"));
    for (QChar &c : text) {
        if (c.unicode() < 32)
            c = u'?';
    }
    if (bytes.size() > kQuotedLength)
        text += QStringLiteral("...");
    return text;
}

QString Quoted(std::string_view bytes)
{
    return u'"' + ThemeText(bytes) + u'"';
}

} // namespace vl
