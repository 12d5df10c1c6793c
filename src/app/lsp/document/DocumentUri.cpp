/*
 * Turns a "file:" URI into the bytes of a local path, or into nothing. The scheme, the query or
 * fragment and the authority are cut off while the text is still escaped, and percent escapes are
 * decoded last, so that an escaped "?", "#" or "/" is not taken for a separator.
 */
#include "app/lsp/document/DocumentUri.h"

#include <QByteArray>

namespace vl::lsp {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> LocalPathOf(const QString &uri)
{
    // Clients may leave characters outside ASCII unescaped: they stand for their UTF-8 bytes.
    QByteArray text = uri.toUtf8();
    if (!text.left(5).toLower().startsWith("file:"))
        return std::nullopt;
    text.remove(0, 5);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '?' || text[i] == '#') {
            text.truncate(i);
            break;
        }
    }
    if (text.startsWith("//")) {
        const qsizetype pathStart = text.indexOf('/', 2);
        if (pathStart < 0)
            return std::nullopt;
        const QByteArray authority = text.mid(2, pathStart - 2);
        if (!authority.isEmpty() && authority.toLower() != "localhost")
            return std::nullopt;
        text.remove(0, pathStart);
    }
    if (!text.startsWith('/'))
        return std::nullopt;

    std::string path;
    path.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path.push_back(text[i]);
            continue;
        }
        // Both digits must lie within the text, or -1 refuses the URI. "%2F" gives 2 * 16 + 15 =
        // 47, a slash; i then moves by 2 here and by 1 in the loop head.
        const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        path.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // A NUL would end the path early wherever it is handed to the system.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

} // namespace vl::lsp
