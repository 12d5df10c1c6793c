#include "core/check/ThemeLineCheck.h"

#include "core/text/TextFunctions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace vl {

namespace {

constexpr char kLineFeed = 10;

// The keyword lines of a theme, the longer ones of a pair first.
constexpr std::array<std::string_view, 7> kKeywords = {
    "!COMMENTS", "COMMENTS", "!OBJECT", "OBJECT", "OBJID", "PARENTID", "IMAGEFILE"};

bool IsLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether text begins with the keyword as a word when letter case is ignored.
bool BeginsWithKeywordIgnoringCase(std::string_view text, std::string_view keyword)
{
    if (text.size() < keyword.size())
        return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        if (Upper(text[i]) != keyword[i])
            return false;
    }
    return text.size() == keyword.size() || !IsLetterOrDigit(text[keyword.size()]);
}

// What follows a character of code 26: nothing, blanks and line ends only, or more.
enum class Rest
{
    Nothing,
    Blanks,
    Text
};

// What follows the character of code 26 at offset in the file's bytes; more than 64 KiB of
// it counts as text, blanks or not.
Rest RestAfter(const std::string &bytes, long long offset)
{
    const std::string_view rest =
        std::string_view(bytes).substr(std::min(static_cast<size_t>(offset) + 1, bytes.size()));
    if (rest.empty())
        return Rest::Nothing;
    if (rest.size() > 64 * 1024)
        return Rest::Text;
    const bool blanks = std::all_of(rest.begin(), rest.end(),
                                    [](char c) { return static_cast<unsigned char>(c) <= 32; });
    return blanks ? Rest::Blanks : Rest::Text;
}

} // namespace

ThemeLineCheck::ThemeLineCheck(const ThemeWorkspace &workspace, ThemeFindings &findings)
    : workspace_(workspace), findings_(findings)
{
}

void ThemeLineCheck::LineRead(std::string_view line, bool ended, bool inComment)
{
    // The line is a view into the bytes ThemeLines holds.
    lineStart_ = workspace_.EditorLineOfText(line);
    // A line feed inside a line is rare: most lines cost one search that finds none.
    const int lineFeeds = std::memchr(line.data(), kLineFeed, line.size()) == nullptr
                              ? 0
                              : static_cast<int>(std::count(line.begin(), line.end(), kLineFeed));
    if (lineFeeds > 0)
        CheckLineFeeds(line, lineFeeds, ended);
    CheckKeywordCase(line, inComment);
    CheckCommentToggle(line, inComment);
}

void ThemeLineCheck::TextEnded(const ThemeTextFile &file)
{
    // The line after everything read: where code 26 stands, or after the last byte.
    const std::string_view bytes = *file.Block();
    const long long endOfText = file.EndOfTextOffset();
    const int endLine = workspace_.EditorLineOfText(
        bytes.substr(endOfText >= 0 ? static_cast<size_t>(endOfText) : bytes.size(), 0));
    if (inComment_) {
        const QString what = openedByClosingLine_
                                 ? QStringLiteral("a \"!COMMENTS\" line without an opening "
                                                  "\"COMMENTS\" line turns comment reading on")
                                 : QStringLiteral("a comment block is opened and never closed");
        Add(Severity::Warning, commentOpenedAt_, "unbalanced-comments",
            what + QStringLiteral(": everything from line %1 to the end of the file (line %2) "
                                  "is read as comment")
                       .arg(commentOpenedAt_)
                       .arg(std::max(commentOpenedAt_, endLine - 1)));
    }
    if (endOfText >= 0)
        CheckEndOfText(file, endLine);
}

void ThemeLineCheck::CheckLineFeeds(std::string_view line, int lineFeeds, bool ended)
{
    // A line feed that ends the file ends the editor's last line; no line follows it.
    const int last = lineStart_ + lineFeeds - (!ended && line.back() == kLineFeed ? 1 : 0);
    Add(Severity::Error, lineStart_, "lf-line-ends",
        QStringLiteral("lines %1 to %2 are read as one line: %3 of them end with a line feed "
                       "alone, and the analysis ends lines at carriage returns only (save the "
                       "file with CR LF line ends)")
            .arg(lineStart_)
            .arg(std::max(last, lineStart_))
            .arg(lineFeeds));
}

// The reader toggles comment reading at every line containing "COMMENTS". A block is sound
// when an opening line without "!COMMENTS" is closed by a line with it.
void ThemeLineCheck::CheckCommentToggle(std::string_view line, bool inComment)
{
    if (inComment == inComment_)
        return;
    inComment_ = inComment;
    if (inComment) {
        commentOpenedAt_ = lineStart_;
        openedByClosingLine_ = Contains(line, "!COMMENTS");
        return;
    }
    const bool closedByClosingLine = Contains(line, "!COMMENTS");
    if (!openedByClosingLine_ && closedByClosingLine)
        return;
    const QString range = QStringLiteral("everything from line %1 to line %2 is read as comment")
                              .arg(commentOpenedAt_)
                              .arg(lineStart_);
    if (openedByClosingLine_) {
        Add(Severity::Warning, commentOpenedAt_, "unbalanced-comments",
            QStringLiteral("a \"!COMMENTS\" line without an opening \"COMMENTS\" line turns "
                           "comment reading on: ") +
                range);
    } else {
        Add(Severity::Warning, commentOpenedAt_, "unbalanced-comments",
            QStringLiteral("the comment block is ended by line %1, which holds \"COMMENTS\" but "
                           "not \"!COMMENTS\": ")
                    .arg(lineStart_) +
                range +
                QStringLiteral(", and the comments shown on the object run on to its "
                               "\"!OBJECT\" line"));
    }
}

void ThemeLineCheck::CheckKeywordCase(std::string_view line, bool inComment)
{
    // A line inside a comment block is read as comment whatever it holds.
    if (inComment && inComment_)
        return;
    const std::string_view text = TrimmedView(line);
    // Every keyword begins with one of these letters, or "!".
    if (text.empty() || std::string_view("!CcOoPpIi").find(text.front()) == std::string_view::npos)
        return;
    for (const std::string_view keyword : kKeywords) {
        if (!BeginsWithKeywordIgnoringCase(text, keyword))
            continue;
        if (!Contains(line, keyword.substr(keyword.front() == '!' ? 1 : 0))) {
            Add(Severity::Warning, lineStart_, "keyword-case",
                Quoted(text.substr(0, keyword.size())) +
                    QStringLiteral(" is not read as the keyword %1: keywords are read in capital "
                                   "letters only, so this line is not read as one")
                        .arg(QString::fromLatin1(keyword.data(), qsizetype(keyword.size()))));
        }
        return;
    }
}

void ThemeLineCheck::CheckEndOfText(const ThemeTextFile &file, int line)
{
    const Rest rest = RestAfter(*file.Block(), file.EndOfTextOffset());
    if (rest == Rest::Nothing)
        return;
    if (rest == Rest::Blanks) {
        Add(Severity::Note, line, "end-of-text",
            QStringLiteral("a character of code 26 (end of text) ends the text here; only blanks "
                           "and line ends follow it"));
        return;
    }
    Add(Severity::Error, line, "end-of-text",
        QStringLiteral("a character of code 26 (end of text) stands before the end of the file: "
                       "the analysis stops there, and nothing after it is read"));
}

void ThemeLineCheck::Add(Severity severity, int line, const char *code, const QString &message)
{
    findings_.Add({line, severity, QString::fromLatin1(code), message, {}, {}});
}

} // namespace vl
