/*
 * Turns the editor's text into the bytes the analysis reads, and maps byte columns and byte
 * strings back to what the editor shows. One encoding is chosen for the whole document after a
 * look at its characters, and the text is then encoded line by line with uniform line ends. The
 * functions that map back take the utf8 flag as an argument, so they must be given the one stored
 * with those bytes.
 */
#include "app/lsp/document/ThemeText.h"

#include "core/text/Windows1252.h"

namespace vl::lsp {

namespace {

void AppendUtf8(std::string &bytes, QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const CharacterWidth width = WidthAt(text, i);
        char32_t code = text[i].unicode();
        if (width.utf16 == 2)
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
        else if (QChar::isSurrogate(code))
            code = 0xFFFD;
        switch (width.utf8) {
        case 1:
            bytes.push_back(static_cast<char>(code));
            break;
        case 2:
            bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            break;
        case 3:
            // The first byte holds the length mark and the top bits, each later one 6 bits more:
            // U+20AC becomes E2 82 AC.
            bytes.push_back(static_cast<char>(0xE0 | (code >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            break;
        default:
            bytes.push_back(static_cast<char>(0xF0 | (code >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            break;
        }
        i += width.utf16;
    }
}

void AppendWindows1252(std::string &bytes, QStringView text)
{
    // The result is used without a test, so the text must have passed IsWindows1252 first, as it
    // has in MakeThemeText.
    for (const QChar c : text)
        bytes.push_back(static_cast<char>(*Windows1252Byte(c.unicode())));
}

bool IsWindows1252(QStringView text)
{
    for (const QChar c : text) {
        if (!Windows1252Byte(c.unicode()))
            return false;
    }
    return true;
}

} // namespace

std::optional<unsigned char> Windows1252Byte(char16_t unit)
{
    // A client that decoded the file as Latin-1 shows 0x80 to 0x9F as U+0080 to U+009F.
    if (unit <= 0xFF)
        return static_cast<unsigned char>(unit);
    return Windows1252Code(unit);
}

ThemeText MakeThemeText(const TextDocument &document)
{
    ThemeText theme;
    // Decided for the whole text: U+00E9 is the byte E9 in a document that fits Windows-1252, but
    // C3 A9 once a character such as U+0142 stands anywhere in it.
    theme.utf8 = !IsWindows1252(document.Text());
    // Room for one byte a character and one a line, as a first guess; the string grows when UTF-8
    // or the line ends need more.
    theme.bytes.reserve(static_cast<size_t>(document.Text().size() + document.LineCount()));
    theme.lineStarts.reserve(static_cast<size_t>(document.LineCount()));
    for (qsizetype line = 0; line < document.LineCount(); ++line) {
        theme.lineStarts.push_back(theme.bytes.size());
        if (theme.utf8)
            AppendUtf8(theme.bytes, document.Line(line));
        else
            AppendWindows1252(theme.bytes, document.Line(line));
        // Line() leaves the line ends out, so they are written here. An empty last line adds no
        // bytes but still has its entry in lineStarts, which keeps the line numbers equal.
        if (line + 1 < document.LineCount())
            theme.bytes.append("\r\n");
    }
    return theme;
}

qsizetype Utf16OffsetOfByte(QStringView line, size_t byteColumn, bool utf8)
{
    if (!utf8) {
        // Each UTF-16 unit became one byte, so column and offset are the same number up to the
        // line's end.
        return byteColumn >= static_cast<size_t>(line.size()) ? line.size()
                                                              : static_cast<qsizetype>(byteColumn);
    }
    qsizetype offset = 0;
    size_t bytes = 0;
    while (offset < line.size()) {
        const CharacterWidth width = WidthAt(line, offset);
        // For U+00E9 followed by "a", byte column 1 lies inside the first character and gives 0,
        // while byte column 2 gives 1.
        if (bytes + static_cast<size_t>(width.utf8) > byteColumn)
            break;
        bytes += static_cast<size_t>(width.utf8);
        offset += width.utf16;
    }
    return offset;
}

QString DecodeThemeBytes(std::string_view bytes, bool utf8)
{
    if (utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return DecodeWindows1252(bytes);
}

} // namespace vl::lsp
