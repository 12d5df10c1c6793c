/*
 * Turns a position or a reported problem in an analysed theme into text edits for the client to
 * apply; nothing here changes the document itself. A rename finds the name on the position's line,
 * checks the new name, and then replaces each identifier and parent span that carries the old one.
 * Quick fixes start from the analysis's problems instead and replace a single span each. Names are
 * compared as the theme's bytes, while the edits carry text and ranges in the client's position
 * encoding.
 */
#include "app/lsp/ThemeEdits.h"

#include "app/lsp/document/ThemeText.h"
#include "app/lsp/protocol/RpcError.h"
#include "core/analysis/ImageEntry.h"

#include <QJsonArray>

#include <set>

namespace vl::lsp {

namespace {

// LSP's RequestFailed: the request was understood and cannot be carried out.
constexpr int kRequestFailed = -32803;

// The object name a position stands on: its identifier, or a parent that names an object.
struct RenameTarget
{
    std::string name;
    LineSpan span;
};

// Goes by the line alone, so the cursor may stand anywhere on it. An identifier is tried before a
// parent, and a span ending in kLineEnd is not taken as a target. A parent counts when at least
// one object bears its name, so a line naming a missing parent gives nothing.
std::optional<RenameTarget> TargetAt(const DocumentAnalysis &analysis, ThemePosition at)
{
    if (const std::optional<size_t> object = analysis.IdentifierOn(at.line)) {
        const AnalysedObject &found = analysis.Object(*object);
        if (found.identifier.endByte != LineSpan::kLineEnd && !found.name.empty())
            return RenameTarget{found.name, found.identifier};
    }
    if (const std::optional<size_t> child = analysis.ParentOn(at.line)) {
        const AnalysedObject &found = analysis.Object(*child);
        if (found.parent.endByte != LineSpan::kLineEnd && !analysis.Named(found.parentName).empty())
            return RenameTarget{found.parentName, found.parent};
    }
    return std::nullopt;
}

QJsonObject Edit(const QJsonObject &range, const QString &text)
{
    return {{QStringLiteral("range"), range}, {QStringLiteral("newText"), text}};
}

QJsonObject WorkspaceEdit(const QString &uri, const QJsonArray &edits)
{
    return {{QStringLiteral("changes"), QJsonObject{{uri, edits}}}};
}

// Why a name would not come back as itself from the analysis, or nothing.
std::optional<QString> BadName(const DocumentAnalysis &analysis, const QString &name)
{
    // These checks run from the general to the particular, and the first that fails supplies the
    // reason shown to the user. A name of blanks alone is reported as empty, since the trimmed
    // text is looked at first.
    if (name.trimmed().isEmpty())
        return QStringLiteral("the new name is empty");
    if (name.trimmed() != name)
        return QStringLiteral("the new name has blanks around it, which the analysis cuts off");
    // A line end inside the name would split the theme's line in two when the edit is applied.
    // Tabs fall below 0x20 too and are refused with the rest.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("the new name holds a control character or a line end");
    }
    if (name == QStringLiteral("0"))
        return QStringLiteral("\"0\" names no parent: it makes an object a top-level one");
    // A top-level object's name ends before " h", any other's before " has".
    if (name.contains(QStringLiteral(" h")))
        return QStringLiteral("the analysis cuts a name at \" h\"");
    // A theme that is not UTF-8 has one byte for each character, so every character of the name
    // needs one. The loop sees UTF-16 units: a character outside the basic plane arrives as two
    // surrogates and is refused at the first.
    if (!analysis.Snapshot().theme.utf8) {
        for (const QChar c : name) {
            if (!Windows1252Byte(c.unicode()))
                return QStringLiteral("\"%1\" is not a Windows-1252 character, as the rest of the "
                                      "theme is")
                    .arg(c);
        }
    }
    return std::nullopt;
}

// Raises the ASCII letters a to z alone: 'k' is 0x6B, less 0x61 plus 0x41 gives 0x4B, 'K'. Other
// bytes keep their Latin-1 value, so the text stays as long as the span it replaces.
QString Upper(std::string_view bytes)
{
    QString text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return text;
}

// The bytes of a span of the analysed text.
std::string_view SpanBytes(const DocumentAnalysis &analysis, const LineSpan &span)
{
    const ThemeText &theme = analysis.Snapshot().theme;
    if (span.line < 0 || size_t(span.line) >= theme.lineStarts.size())
        return {};
    const size_t start = theme.lineStarts[size_t(span.line)];
    // A line runs up to the start of the next one, its line end included; the last line has no
    // successor and runs to the end of the bytes.
    const size_t next = size_t(span.line) + 1 < theme.lineStarts.size()
                            ? theme.lineStarts[size_t(span.line) + 1]
                            : theme.bytes.size();
    const std::string_view line = std::string_view(theme.bytes).substr(start, next - start);
    if (span.startByte >= line.size())
        return {};
    // substr cuts a count that reaches past the line, so a span with too large an end gives the
    // rest of the line. The start was checked above because substr throws when it lies beyond the
    // end.
    return line.substr(span.startByte, span.endByte - span.startByte);
}

// The name of the found picture as the theme would have to write it to find it as written:
// its path below the picture folder, with the theme's separators. Nothing when it is not
// below the folder, or the document could not hold its bytes as they are.
std::optional<QString> WrittenAsFound(const DocumentAnalysis &analysis, const ImageLine &image)
{
    const std::optional<std::string> &folder = analysis.Result().pictureFolder;
    if (!folder)
        return std::nullopt;
    const PictureFile file = LocatePicture(*folder, image.themePath);
    const std::string prefix = *folder + '/';
    // ByResolution is the one outcome with another spelling to offer. The prefix ends in a slash,
    // so with the folder "/t/pics" a file in "/t/pics2" is not mistaken for one below it.
    if (file.found != PictureFound::ByResolution ||
        file.path.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::string written = file.path.substr(prefix.size());
    // One backslash in the theme's path is enough to write all separators that way: "sub\A.bmp"
    // found as "sub/a.bmp" becomes "sub\a.bmp".
    if (image.themePath.find('\\') != std::string::npos)
        std::replace(written.begin(), written.end(), '/', '\\');
    const QString text = analysis.Text(written);
    // File names on disk may hold bytes that are not valid UTF-8. Those do not survive the way to
    // text and back, and an edit would then name a file that does not exist.
    if (analysis.Snapshot().theme.utf8 && text.toUtf8().toStdString() != written)
        return std::nullopt;
    if (written == image.themePath)
        return std::nullopt;
    // Only names with "bmp" in small letters are previewed: a fix must not lose the preview.
    if (image.themePath.find("bmp") != std::string::npos &&
        written.find("bmp") == std::string::npos)
        return std::nullopt;
    return text;
}

// Picks the client's own diagnostics with this code that start on this line, and returns them
// unchanged so that the client recognises them. A missing or malformed line counts as -1.
QJsonArray MatchingDiagnostics(const QJsonArray &clientDiagnostics, const QString &code,
                               qint64 line)
{
    QJsonArray matching;
    for (const QJsonValue &value : clientDiagnostics) {
        const QJsonObject diagnostic = value.toObject();
        const qint64 start = diagnostic.value(QStringLiteral("range"))
                                 .toObject()
                                 .value(QStringLiteral("start"))
                                 .toObject()
                                 .value(QStringLiteral("line"))
                                 .toInteger(-1);
        if (diagnostic.value(QStringLiteral("code")).toString() == code && start == line)
            matching.append(diagnostic);
    }
    return matching;
}

} // namespace

// Finds its target the same way as Rename, so a place accepted here is one that Rename accepts
// too. Null tells the client that nothing here can be renamed.
QJsonValue PrepareRename(const DocumentAnalysis &analysis, ThemePosition at,
                         PositionEncoding encoding)
{
    const std::optional<RenameTarget> target = TargetAt(analysis, at);
    if (!target)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{{QStringLiteral("range"), analysis.Range(target->span, encoding)},
                       {QStringLiteral("placeholder"), analysis.Text(target->name)}};
}

QJsonValue Rename(const DocumentAnalysis &analysis, ThemePosition at, const QString &newName,
                  PositionEncoding encoding)
{
    const std::optional<RenameTarget> target = TargetAt(analysis, at);
    if (!target)
        throw RpcError(kRequestFailed, QStringLiteral("Only an object's identifier, or a parent "
                                                      "that names an object, can be renamed"));
    if (const std::optional<QString> bad = BadName(analysis, newName))
        throw RpcError(kRequestFailed, QStringLiteral("Cannot rename: %1").arg(*bad));
    const std::string newBytes = MakeThemeText(TextDocument(newName)).bytes;
    // Taking a name already in use would merge two objects' names: parents could no longer tell
    // them apart, and renaming back would change both. Giving the old name again is let through.
    if (newBytes != target->name && !analysis.Named(newBytes).empty())
        throw RpcError(
            kRequestFailed,
            QStringLiteral("Cannot rename: \"%1\" names an object already").arg(newName));
    QJsonArray edits;
    // Edits in one workspace edit must not overlap, so a span is taken once, known by its line and
    // first byte.
    std::set<std::pair<qint64, size_t>> done;
    const auto add = [&](const LineSpan &span) {
        if (span.line >= 0 && span.endByte != LineSpan::kLineEnd &&
            done.insert({span.line, span.startByte}).second)
            edits.append(Edit(analysis.Range(span, encoding), newName));
    };
    // Objects that share the old name are all renamed together. One object with two children
    // naming it as parent gives three edits: its identifier and the two parent lines.
    for (const size_t k : analysis.Named(target->name))
        add(analysis.Object(k).identifier);
    for (const size_t k : analysis.NamingParent(target->name))
        add(analysis.Object(k).parent);
    return WorkspaceEdit(analysis.Snapshot().uri, edits);
}

QJsonValue CodeActions(const DocumentAnalysis &analysis, qint64 firstLine, qint64 lastLine,
                       const QJsonArray &clientDiagnostics, PositionEncoding encoding)
{
    QJsonArray actions;
    const auto add = [&](const AnalysedProblem &problem, const QString &title, const LineSpan &span,
                         const QString &text) {
        // A preferred quick fix is the one a client may apply by its automatic fix command,
        // without asking the user to choose.
        QJsonObject action{{QStringLiteral("title"), title},
                           {QStringLiteral("kind"), QStringLiteral("quickfix")},
                           {QStringLiteral("isPreferred"), true},
                           {QStringLiteral("edit"),
                            WorkspaceEdit(analysis.Snapshot().uri,
                                          QJsonArray{Edit(analysis.Range(span, encoding), text)})}};
        const QJsonArray matching =
            MatchingDiagnostics(clientDiagnostics, problem.code, problem.span.line);
        if (!matching.isEmpty())
            action.insert(QStringLiteral("diagnostics"), matching);
        actions.append(action);
    };
    for (const AnalysedProblem &problem : analysis.Result().problems) {
        if (problem.span.line < firstLine || problem.span.line > lastLine)
            continue;
        if (problem.code == QStringLiteral("keyword-case")) {
            const std::string_view keyword = SpanBytes(analysis, problem.span);
            if (!keyword.empty())
                add(problem, QStringLiteral("Write %1 in capitals").arg(Upper(keyword)),
                    problem.span, Upper(keyword));
        } else if (problem.code == QStringLiteral("picture-case")) {
            // The result is a pair: the object's index, then the image's index within that object.
            const auto image = analysis.ImageOn(problem.span.line);
            if (!image)
                continue;
            const ImageLine &line = analysis.Object(image->first).images[image->second];
            // Without a spelling that is certain to fit, the problem gets no action at all, though
            // its diagnostic remains.
            if (const std::optional<QString> written = WrittenAsFound(analysis, line))
                add(problem, QStringLiteral("Name the picture \"%1\", as on disk").arg(*written),
                    line.path, *written);
        }
    }
    return actions;
}

} // namespace vl::lsp
