/*
 * Indexes one finished analysis so that a request can find objects by line, by name or by parent
 * name without scanning them all. The constructor takes over the snapshot and the result and fills
 * the lookup tables, and the other methods only read them. Objects are known throughout by their
 * index in result_.objects. Range and LinesRange turn the theme's byte columns into the client's
 * positions, while ByteColumn leads from a UTF-16 offset back to bytes.
 */
#include "app/lsp/DocumentAnalysis.h"

#include <algorithm>

namespace vl::lsp {

namespace {

// Named and NamingParent return references, so a name without objects needs an empty vector that
// outlives the call.
const std::vector<size_t> kNone;

QJsonObject Position(qint64 line, qint64 character)
{
    return {{QStringLiteral("line"), line}, {QStringLiteral("character"), character}};
}

} // namespace

DocumentAnalysis::DocumentAnalysis(std::shared_ptr<const ThemeDocumentSnapshot> snapshot,
                                   AnalysisResult result)
    : snapshot_(std::move(snapshot)), result_(std::move(result))
{
    // Read from result_ and not from the parameter, which has been moved from: named_ and
    // namingParent_ keep views into these very names.
    const std::vector<AnalysedObject> &objects = result_.objects;
    byFirstLine_.reserve(objects.size());
    identifiers_.reserve(objects.size());
    parents_.reserve(objects.size());
    named_.reserve(objects.size());
    namingParent_.reserve(objects.size());
    for (size_t k = 0; k < objects.size(); ++k) {
        const AnalysedObject &object = objects[k];
        // emplace keeps the first entry of a key: of two objects that share an identifier line,
        // the one with the lower index is found. parents_ and images_ work the same way.
        identifiers_.emplace(object.identifier.line, k);
        if (object.parent.line >= 0)
            parents_.emplace(object.parent.line, k);
        for (size_t i = 0; i < object.images.size(); ++i)
            images_.emplace(object.images[i].path.line, std::pair(k, i));
        named_[object.name].push_back(k);
        if (!object.topLevel)
            namingParent_[object.parentName].push_back(k);
        byFirstLine_.push_back(k);
    }
    // ObjectAround's binary search needs this order. Among equal first lines the highest index
    // stays last, and that is the one the search picks.
    std::stable_sort(byFirstLine_.begin(), byFirstLine_.end(), [&](size_t a, size_t b) {
        return objects[a].firstLine < objects[b].firstLine;
    });
    // The first node of each object gives its place.
    shownUnder_.assign(objects.size(), -2);
    // Walks the outline with a stack of nodes and the object above each. A top node of object 4
    // with a child of object 7 sets shownUnder_[4] to -1 and shownUnder_[7] to 4.
    std::vector<std::pair<const OutlineNode *, qint64>> pending;
    for (const OutlineNode &node : result_.outline)
        pending.push_back({&node, -1});
    while (!pending.empty()) {
        // Copied out before the pop, as the pushes below may move the stack's memory.
        const auto [node, under] = pending.back();
        pending.pop_back();
        if (shownUnder_[node->object] != -2)
            continue;
        shownUnder_[node->object] = under;
        for (const OutlineNode &child : node->children)
            pending.push_back({&child, qint64(node->object)});
    }
    for (const LeftOutObject &left : result_.leftOut)
        leftOut_.emplace(left.object, left.reason);
}

std::optional<size_t> DocumentAnalysis::IdentifierOn(qint64 line) const
{
    const auto found = identifiers_.find(line);
    return found == identifiers_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<size_t> DocumentAnalysis::ParentOn(qint64 line) const
{
    const auto found = parents_.find(line);
    return found == parents_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::pair<size_t, size_t>> DocumentAnalysis::ImageOn(qint64 line) const
{
    const auto found = images_.find(line);
    return found == images_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<size_t> DocumentAnalysis::ObjectAround(qint64 line) const
{
    const std::vector<AnalysedObject> &objects = result_.objects;
    auto after = std::upper_bound(byFirstLine_.begin(), byFirstLine_.end(), line,
                                  [&](qint64 at, size_t k) { return at < objects[k].firstLine; });
    if (after == byFirstLine_.begin())
        return std::nullopt;
    const size_t k = *std::prev(after);
    return line <= objects[k].lastLine ? std::optional(k) : std::nullopt;
}

const std::vector<size_t> &DocumentAnalysis::Named(const std::string &name) const
{
    const auto found = named_.find(name);
    return found == named_.end() ? kNone : found->second;
}

const std::vector<size_t> &DocumentAnalysis::NamingParent(const std::string &name) const
{
    const auto found = namingParent_.find(name);
    return found == namingParent_.end() ? kNone : found->second;
}

QStringList DocumentAnalysis::OutlinePath(size_t object) const
{
    QStringList path;
    if (shownUnder_[object] == -2)
        return path;
    // Climbs from the object to the top, where the link is -1, putting each name in front. The
    // size check ends the climb whatever the links hold.
    for (qint64 at = qint64(object); at >= 0 && path.size() <= qsizetype(shownUnder_.size());
         at = shownUnder_[size_t(at)])
        path.prepend(Text(result_.objects[size_t(at)].name));
    path.prepend(QStringLiteral("Theme"));
    return path;
}

std::optional<QString> DocumentAnalysis::LeftOutReason(size_t object) const
{
    const auto found = leftOut_.find(object);
    return found == leftOut_.end() ? std::nullopt : std::optional(found->second);
}

// A line outside the text is moved to its nearest line, and the end never comes before the start:
// bytes 5 to 3 give an empty range at byte 5.
QJsonObject DocumentAnalysis::Range(const LineSpan &span, PositionEncoding encoding) const
{
    const ThemeDocumentSnapshot &snapshot = *snapshot_;
    const qint64 line = std::clamp<qint64>(span.line, 0, snapshot.text.LineCount() - 1);
    const qsizetype start = snapshot.ClientColumn(line, span.startByte, encoding);
    const qsizetype end = std::max(
        start, snapshot.ClientColumn(line, std::max(span.startByte, span.endByte), encoding));
    return {{QStringLiteral("start"), Position(line, start)},
            {QStringLiteral("end"), Position(line, end)}};
}

QJsonObject DocumentAnalysis::LinesRange(qint64 first, qint64 last, PositionEncoding encoding) const
{
    LineSpan start;
    start.line = first;
    start.endByte = 0;
    LineSpan end;
    end.line = last;
    return {{QStringLiteral("start"), Range(start, encoding).value(QStringLiteral("start"))},
            {QStringLiteral("end"), Range(end, encoding).value(QStringLiteral("end"))}};
}

// Adds up whole characters until utf16Offset is reached, so an offset in the middle of a surrogate
// pair counts all the bytes of that character. In a theme that is not UTF-8 each code unit counts
// as one byte. Offsets past the line's end stop there, and a line outside the text gives 0.
size_t DocumentAnalysis::ByteColumn(qint64 line, qsizetype utf16Offset) const
{
    const ThemeDocumentSnapshot &snapshot = *snapshot_;
    if (line < 0 || line >= snapshot.text.LineCount())
        return 0;
    const QStringView shown = snapshot.text.Line(line);
    const qsizetype end = std::clamp<qsizetype>(utf16Offset, 0, shown.size());
    if (!snapshot.theme.utf8)
        return size_t(end);
    size_t bytes = 0;
    for (qsizetype i = 0; i < end;) {
        const CharacterWidth width = WidthAt(shown, i);
        bytes += size_t(width.utf8);
        i += width.utf16;
    }
    return bytes;
}

} // namespace vl::lsp
