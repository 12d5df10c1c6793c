/*
 * Answers the client's read-only questions about a theme (symbols, folds, links, definitions,
 * references, hover and completion) from one finished analysis. Most position requests go from the
 * line to an object, then by name or index to the spans to report, which are converted to the
 * client's position encoding on the way out. Picture requests share one lookup, which needs the
 * picture folder the analysis found. Nothing is kept between calls, so each answer depends on its
 * arguments and, for pictures, on the disk.
 */
#include "app/lsp/ThemeFeatures.h"

#include "core/analysis/ImageEntry.h"
#include "core/text/FileNameText.h"

#include <QJsonArray>

#include <algorithm>
#include <set>

namespace vl::lsp {

namespace {

// SymbolKind Object and Namespace, FoldingRangeKind, CompletionItemKind Class.
constexpr int kObjectSymbol = 19;
constexpr int kGroupSymbol = 3;
constexpr int kObjectCompletion = 7;
// Deeper levels are listed under the node at this depth: clients and JSON writers recurse.
constexpr int kDeepestSymbol = 64;

QJsonObject Location(const DocumentAnalysis &analysis, const LineSpan &span,
                     PositionEncoding encoding)
{
    return {{QStringLiteral("uri"), analysis.Snapshot().uri},
            {QStringLiteral("range"), analysis.Range(span, encoding)}};
}

QString SymbolName(const DocumentAnalysis &analysis, const AnalysedObject &object)
{
    const QString name = analysis.Text(object.name);
    return name.trimmed().isEmpty() ? QStringLiteral("(no name)") : name;
}

// The range covers all the object's lines, while selectionRange is the identifier, where the
// client puts the cursor. The detail is left out rather than sent empty.
QJsonObject ObjectSymbol(const DocumentAnalysis &analysis, size_t k, const QString &detail,
                         PositionEncoding encoding)
{
    const AnalysedObject &object = analysis.Object(k);
    QJsonObject symbol{
        {QStringLiteral("name"), SymbolName(analysis, object)},
        {QStringLiteral("kind"), kObjectSymbol},
        {QStringLiteral("range"), analysis.LinesRange(object.firstLine, object.lastLine, encoding)},
        {QStringLiteral("selectionRange"), analysis.Range(object.identifier, encoding)}};
    if (!detail.isEmpty())
        symbol.insert(QStringLiteral("detail"), detail);
    return symbol;
}

// Lists a whole subtree as siblings, using its own stack so that a very deep tree cannot exhaust
// the call stack.
void AppendFlat(const DocumentAnalysis &analysis, const OutlineNode &node,
                PositionEncoding encoding, QJsonArray &into)
{
    std::vector<const OutlineNode *> pending{&node};
    while (!pending.empty()) {
        const OutlineNode *at = pending.back();
        pending.pop_back();
        into.append(ObjectSymbol(analysis, at->object, analysis.Text(at->comments), encoding));
        // Children are pushed in reverse so that the first is popped first, which keeps document
        // tree order. For A with children B and C, where B has a child D, the result is A, B, D,
        // C.
        for (auto child = at->children.rbegin(); child != at->children.rend(); ++child)
            pending.push_back(&*child);
    }
}

// The roots come in with depth 1. A node at depth 63 still recurses into its children at 64; at 64
// everything below is flattened into one list, so the recursion is never more than 64 calls deep.
QJsonObject NodeSymbol(const DocumentAnalysis &analysis, const OutlineNode &node, int depth,
                       PositionEncoding encoding)
{
    QJsonObject symbol =
        ObjectSymbol(analysis, node.object, analysis.Text(node.comments), encoding);
    if (node.children.empty())
        return symbol;
    QJsonArray children;
    for (const OutlineNode &child : node.children) {
        if (depth < kDeepestSymbol)
            children.append(NodeSymbol(analysis, child, depth + 1, encoding));
        else
            AppendFlat(analysis, child, encoding, children);
    }
    symbol.insert(QStringLiteral("children"), children);
    return symbol;
}

// Gives nothing when the picture folder is unknown, the line names no picture, or no file is
// found. The resolver comes from the caller so that all the lookups of one request go through the
// same one.
std::optional<PictureFile> Picture(const DocumentAnalysis &analysis, const ImageLine &image,
                                   PicturePathResolver &resolver)
{
    const std::optional<std::string> &folder = analysis.Result().pictureFolder;
    if (!folder || image.themePath.empty())
        return std::nullopt;
    PictureFile file = LocatePicture(resolver, *folder, image.themePath);
    if (file.found == PictureFound::Not)
        return std::nullopt;
    return file;
}

// The lines of an object's comment block between its keyword lines.
QStringList CommentLines(const DocumentAnalysis &analysis, const AnalysedObject &object)
{
    constexpr qint64 kShown = 20;
    QStringList lines;
    if (object.commentFirstLine < 0)
        return lines;
    const TextDocument &text = analysis.Snapshot().text;
    for (qint64 line = object.commentFirstLine + 1;
         line < object.commentLastLine && line < text.LineCount(); ++line) {
        // The dots appear when there is a further line after the twentieth; a comment of exactly
        // 20 lines is shown whole without them.
        if (lines.size() == kShown) {
            lines << QStringLiteral("...");
            break;
        }
        lines << text.Line(line).toString();
    }
    return lines;
}

// A backtick inside the text would end the Markdown code span early, so it is shown as an
// apostrophe. This is for display alone and must not be used for text that goes back into the
// theme.
QString Backticked(const QString &text)
{
    QString plain = text;
    plain.replace(u'`', u'\'');
    return u'`' + plain + u'`';
}

} // namespace

QString FileUri(const std::string &path)
{
    const QByteArray bytes(path.data(), qsizetype(path.size()));
    return QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

QJsonValue DocumentSymbols(const DocumentAnalysis &analysis, PositionEncoding encoding)
{
    QJsonArray symbols;
    for (const OutlineNode &node : analysis.Result().outline)
        symbols.append(NodeSymbol(analysis, node, 1, encoding));
    const std::vector<LeftOutObject> &leftOut = analysis.Result().leftOut;
    if (leftOut.empty())
        return symbols;
    // Objects missing from the outline are gathered under one extra symbol, each with its reason
    // as the detail, so that the user can still find and reach them.
    QJsonArray children;
    qint64 first = analysis.Object(leftOut.front().object).firstLine;
    qint64 last = first;
    for (const LeftOutObject &left : leftOut) {
        const AnalysedObject &object = analysis.Object(left.object);
        children.append(ObjectSymbol(analysis, left.object, left.reason, encoding));
        first = std::min(first, object.firstLine);
        last = std::max(last, object.lastLine);
    }
    // The selection has to lie inside the range, so it is taken from an object that the range was
    // built from.
    LineSpan selection = analysis.Object(leftOut.front().object).identifier;
    symbols.append(QJsonObject{
        {QStringLiteral("name"), QStringLiteral("Left out of the outline")},
        {QStringLiteral("detail"),
         QStringLiteral("%1 object%2 the outline does not show: a missing parent, a cycle of "
                        "parents, or a level the tree builder never reached")
             .arg(leftOut.size())
             .arg(leftOut.size() == 1 ? QString() : QStringLiteral("s"))},
        {QStringLiteral("kind"), kGroupSymbol},
        {QStringLiteral("range"), analysis.LinesRange(first, last, encoding)},
        {QStringLiteral("selectionRange"), analysis.Range(selection, encoding)},
        {QStringLiteral("children"), children}});
    return symbols;
}

// Needs no position encoding, since folds are given as whole lines.
QJsonValue FoldingRanges(const DocumentAnalysis &analysis)
{
    QJsonArray ranges;
    const auto add = [&](qint64 first, qint64 last, const char *kind) {
        // Drops a missing comment block, whose first line is negative, and anything that fits on
        // one line and so has nothing to fold.
        if (first >= 0 && last > first)
            ranges.append(QJsonObject{{QStringLiteral("startLine"), first},
                                      {QStringLiteral("endLine"), last},
                                      {QStringLiteral("kind"), QLatin1String(kind)}});
    };
    for (const AnalysedObject &object : analysis.Result().objects) {
        add(object.firstLine, object.lastLine, "region");
        add(object.commentFirstLine, object.commentLastLine, "comment");
    }
    return ranges;
}

// Images whose file is not found get no link, so the client does not offer one that leads nowhere.
// The resolver serves the whole document.
QJsonValue DocumentLinks(const DocumentAnalysis &analysis, PositionEncoding encoding)
{
    QJsonArray links;
    PicturePathResolver resolver;
    for (const AnalysedObject &object : analysis.Result().objects) {
        for (const ImageLine &image : object.images) {
            const std::optional<PictureFile> file = Picture(analysis, image, resolver);
            if (file)
                links.append(
                    QJsonObject{{QStringLiteral("range"), analysis.Range(image.path, encoding)},
                                {QStringLiteral("target"), FileUri(file->path)}});
        }
    }
    return links;
}

// On a parent line, answers with every object of that name, as names may be repeated. When no
// object bears it, the line is still tried as an image line before null is given.
QJsonValue Definition(const DocumentAnalysis &analysis, ThemePosition at, PositionEncoding encoding)
{
    if (const std::optional<size_t> child = analysis.ParentOn(at.line)) {
        QJsonArray locations;
        for (const size_t k : analysis.Named(analysis.Object(*child).parentName))
            locations.append(Location(analysis, analysis.Object(k).identifier, encoding));
        if (!locations.isEmpty())
            return locations;
    }
    if (const auto image = analysis.ImageOn(at.line)) {
        PicturePathResolver resolver;
        const std::optional<PictureFile> file =
            Picture(analysis, analysis.Object(image->first).images[image->second], resolver);
        if (file) {
            LineSpan start;
            start.endByte = 0;
            // A picture has no text lines to point at, so the target is an empty range at the very
            // start of the file.
            return QJsonObject{
                {QStringLiteral("uri"), FileUri(file->path)},
                {QStringLiteral("range"),
                 QJsonObject{
                     {QStringLiteral("start"),
                      QJsonObject{{QStringLiteral("line"), 0}, {QStringLiteral("character"), 0}}},
                     {QStringLiteral("end"), QJsonObject{{QStringLiteral("line"), 0},
                                                         {QStringLiteral("character"), 0}}}}}};
        }
    }
    return QJsonValue(QJsonValue::Null);
}

// Works from an identifier line or a parent line alike, and the identifier wins if a line counts
// as both. Null is for lines with neither; a name that nothing refers to gives an empty list
// instead.
QJsonValue References(const DocumentAnalysis &analysis, ThemePosition at, bool declaration,
                      PositionEncoding encoding)
{
    std::string name;
    if (const std::optional<size_t> object = analysis.IdentifierOn(at.line))
        name = analysis.Object(*object).name;
    else if (const std::optional<size_t> child = analysis.ParentOn(at.line))
        name = analysis.Object(*child).parentName;
    else
        return QJsonValue(QJsonValue::Null);
    QJsonArray locations;
    // The identifiers are the declarations, which the client may ask to leave out. The parent
    // lines below are listed either way.
    if (declaration) {
        for (const size_t k : analysis.Named(name))
            locations.append(Location(analysis, analysis.Object(k).identifier, encoding));
    }
    for (const size_t k : analysis.NamingParent(name))
        locations.append(Location(analysis, analysis.Object(k).parent, encoding));
    return locations;
}

QJsonValue Hover(const DocumentAnalysis &analysis, ThemePosition at, PositionEncoding encoding)
{
    // Any line that belongs to an object will do, not just its identifier. The answer is gathered
    // in parts that are joined by blank lines, so that Markdown shows each as a paragraph of its
    // own.
    const std::optional<size_t> around = analysis.ObjectAround(at.line);
    if (!around)
        return QJsonValue(QJsonValue::Null);
    const AnalysedObject &object = analysis.Object(*around);
    QStringList parts;
    const QStringList path = analysis.OutlinePath(*around);
    if (!path.isEmpty()) {
        QStringList shown;
        // Each name gets its own code span, so a separator that is part of a name can be told from
        // one between names.
        for (const QString &name : path)
            shown << Backticked(name);
        parts << QStringLiteral("**%1** in the outline: %2")
                     .arg(Backticked(analysis.Text(object.name)),
                          shown.join(QStringLiteral(" › ")));
    } else {
        parts << QStringLiteral("**%1** is not in the outline: %2")
                     .arg(Backticked(analysis.Text(object.name)),
                          analysis.LeftOutReason(*around).value_or(QString()));
    }
    const QStringList comments = CommentLines(analysis, object);
    if (!comments.isEmpty()) {
        QStringList quoted;
        for (const QString &line : comments)
            quoted << QStringLiteral("> ") + line;
        // Two blanks before the line end make a hard break in Markdown; without them the quoted
        // comment lines would run together.
        parts << QStringLiteral("Comments:\n\n") + quoted.join(QStringLiteral("  \n"));
    }
    if (!object.images.empty()) {
        PicturePathResolver resolver;
        QStringList images;
        for (const ImageLine &image : object.images) {
            const std::optional<PictureFile> file = Picture(analysis, image, resolver);
            QString line = QStringLiteral("- ") + Backticked(analysis.Text(image.themePath));
            // A picture found as written is listed without a remark. "Not found" is said when a
            // picture folder is known, since without one nothing was looked up.
            if (file && file->found == PictureFound::ByResolution)
                line += QStringLiteral(": found as ") + Backticked(ReadableFileName(file->path));
            else if (!file && analysis.Result().pictureFolder)
                line += QStringLiteral(": not found");
            images << line;
        }
        parts << QStringLiteral("Images:\n\n") + images.join(u'\n');
    }
    QJsonObject hover{{QStringLiteral("contents"),
                       QJsonObject{{QStringLiteral("kind"), QStringLiteral("markdown")},
                                   {QStringLiteral("value"), parts.join(QStringLiteral("\n\n"))}}}};
    // The range tells the client what to highlight, so it is sent when the cursor is on the
    // identifier's line and left out elsewhere in the object.
    if (object.identifier.line == at.line)
        hover.insert(QStringLiteral("range"), analysis.Range(object.identifier, encoding));
    return hover;
}

// Offers object names as parents, and so answers with an empty list anywhere but after the keyword
// of a PARENTID line.
QJsonValue Completion(const DocumentAnalysis &analysis, ThemePosition at, PositionEncoding encoding)
{
    const TextDocument &text = analysis.Snapshot().text;
    const QStringView line = text.Line(at.line);
    qsizetype keyword = 0;
    while (keyword < line.size() && (line[keyword] == u' ' || line[keyword] == u'\t'))
        ++keyword;
    const qsizetype cursor = std::min(at.offset, line.size());
    const QLatin1String parentKeyword("PARENTID");
    // The keyword must be in capitals, and the cursor must be past it. In "  PARENTID = Ab" the
    // keyword starts at 2 and is 8 long, so completion begins with the cursor at 11.
    if (!line.mid(keyword).startsWith(parentKeyword) || cursor <= keyword + parentKeyword.size())
        return QJsonArray();
    qsizetype start = keyword + parentKeyword.size();
    // Finds where the name starts. In the same line the loop passes 10 to 12 and stops at 13, so
    // with the cursor at 15 "Ab" is replaced. Stopping at the cursor keeps the range from running
    // backwards; text after the cursor is left alone.
    while (start < cursor && (line[start] == u' ' || line[start] == u'\t' || line[start] == u'='))
        ++start;
    // An object cannot sensibly be its own parent, so its name is not offered. When the line
    // belongs to no object this stays empty, which equals no name, and nothing is held back.
    std::optional<std::string> own;
    if (const std::optional<size_t> child = analysis.ParentOn(at.line))
        own = analysis.Object(*child).name;
    // The set lists a name once however many objects share it, and puts the names in byte order.
    std::set<std::string> names;
    for (const AnalysedObject &object : analysis.Result().objects) {
        if (!object.name.empty() && object.name != own)
            names.insert(object.name);
    }
    const QJsonObject range{
        {QStringLiteral("start"),
         QJsonObject{{QStringLiteral("line"), at.line},
                     {QStringLiteral("character"), ClientColumn(line, start, encoding)}}},
        {QStringLiteral("end"),
         QJsonObject{{QStringLiteral("line"), at.line},
                     {QStringLiteral("character"), ClientColumn(line, cursor, encoding)}}}};
    QJsonArray items;
    for (const std::string &name : names) {
        const QString shown = analysis.Text(name);
        QJsonObject item{
            {QStringLiteral("label"), shown},
            {QStringLiteral("kind"), kObjectCompletion},
            {QStringLiteral("textEdit"),
             QJsonObject{{QStringLiteral("range"), range}, {QStringLiteral("newText"), shown}}}};
        // Where several objects share the name, the path shown is that of the first one.
        const QStringList path = analysis.OutlinePath(analysis.Named(name).front());
        if (!path.isEmpty())
            item.insert(QStringLiteral("detail"), path.join(QStringLiteral(" › ")));
        items.append(item);
    }
    // The list holds every candidate regardless of what has been typed, so it is marked complete
    // and the client narrows it down by itself as typing goes on.
    return QJsonObject{{QStringLiteral("isIncomplete"), false}, {QStringLiteral("items"), items}};
}

} // namespace vl::lsp
