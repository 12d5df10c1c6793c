#include "app/lsp/CheckAnalyser.h"

#include "core/analysis/ImageEntry.h"
#include "core/analysis/ObjectTreeBuilder.h"
#include "core/analysis/ParentScan.h"
#include "core/analysis/ThemeWorkspace.h"
#include "core/check/ThemeCheck.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/TextFunctions.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <unordered_map>

namespace vl::lsp {

namespace {

// Where the lines the analysis keeps stand in the document: they are views into its bytes.
class KeptLines
{
public:
    KeptLines(const std::string &block, const std::vector<size_t> &lineStarts)
        : block_(block), lineStarts_(lineStarts)
    {
    }

    // The zero-based line of a kept line.
    qint64 LineOf(std::string_view kept) const
    {
        const size_t offset = OffsetOf(kept);
        const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
        return std::max<qint64>(0, (after - lineStarts_.begin()) - 1);
    }
    // part of a kept line (a view into it), or the whole line when part is empty.
    LineSpan SpanOf(std::string_view kept, std::string_view part) const
    {
        LineSpan span;
        span.line = LineOf(kept);
        if (part.empty())
            return span;
        span.startByte = OffsetOf(part) - lineStarts_[size_t(span.line)];
        span.endByte = span.startByte + part.size();
        return span;
    }
    // The bytes of a zero-based line, without its line end.
    std::string_view Line(qint64 line) const
    {
        if (line < 0 || size_t(line) >= lineStarts_.size())
            return {};
        const size_t start = lineStarts_[size_t(line)];
        size_t end =
            size_t(line) + 1 < lineStarts_.size() ? lineStarts_[size_t(line) + 1] : block_.size();
        while (end > start && (block_[end - 1] == '\n' || block_[end - 1] == '\r'))
            --end;
        return std::string_view(block_).substr(start, end - start);
    }

private:
    size_t OffsetOf(std::string_view view) const
    {
        const auto offset = view.data() - block_.data();
        return std::clamp<size_t>(size_t(std::max<std::ptrdiff_t>(0, offset)), 0, block_.size());
    }

    const std::string &block_;
    const std::vector<size_t> &lineStarts_;
};

// The part of line that text is, searched from the position from (backwards when last).
std::string_view Within(std::string_view line, std::string_view text, size_t from, bool last)
{
    if (text.empty())
        return {};
    const size_t at = last ? line.rfind(text) : line.find(text, std::min(from, line.size()));
    return at == std::string_view::npos ? std::string_view() : line.substr(at, text.size());
}

// The objects of the theme as the analysis kept their lines: each identifier line with the
// parent line the parent scan made of it, and the lines up to its closing line.
std::vector<AnalysedObject> ObjectsOf(const ThemeWorkspace &ws, const KeptLines &kept)
{
    std::vector<AnalysedObject> objects;
    const TextList::Views_t &lines = ws.ThemeLines.Views();
    const ParentLineList &records = ws.ParentLines;
    size_t record = 0;
    qint64 pendingStart = -1;
    bool open = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // A line kept more than once (it holds several keywords) stands for one line.
        const bool again = i > 0 && line.data() == lines[i - 1].data();
        const qint64 at = kept.LineOf(line);
        if (IsIdentifierLine(line)) {
            if (int(record) >= records.Count())
                break;
            const ParentLine &parentLine = records.At(int(record));
            const std::string_view parentId = records.ParentIdOf(int(record));
            ++record;
            if (!again) {
                objects.emplace_back();
                objects.back().firstLine = pendingStart >= 0 ? pendingStart : at;
                objects.back().lastLine = at;
                pendingStart = -1;
                open = true;
            }
            // The copy kept last has the real next line as its parent line.
            AnalysedObject &object = objects.back();
            object.topLevel = parentLine.TopLevel();
            object.name = object.topLevel ? parentLine.TopLevelNodeText()
                                          : Trimmed(parentLine.ChildNodeText());
            object.parentName = std::string(parentId);
            object.identifier = kept.SpanOf(line, Within(line, object.name, 6, false));
            object.parent.line = -1;
            if (i + 1 < lines.size()) {
                const std::string_view next = lines[i + 1];
                object.parent = kept.SpanOf(next, Within(next, object.parentName, 0, true));
            }
            continue;
        }
        if (again)
            continue;
        const bool closing = Contains(line, "!OBJECT");
        if (!open || (!closing && Contains(line, "OBJECT"))) {
            // An object line: the next object begins here.
            if (!closing && Contains(line, "OBJECT"))
                pendingStart = at;
            open = false;
            continue;
        }
        AnalysedObject &object = objects.back();
        object.lastLine = std::max(object.lastLine, at);
        if (closing) {
            open = false;
        } else if (Contains(line, "!COMMENTS")) {
            if (object.commentFirstLine >= 0 && object.commentLastLine < 0)
                object.commentLastLine = at;
        } else if (Contains(line, "COMMENTS")) {
            if (object.commentFirstLine < 0)
                object.commentFirstLine = at;
        }
        if (Contains(line, "IMAGEFILE")) {
            ImageLine image;
            image.themePath = ImageFileName(line);
            image.path = kept.SpanOf(line, Within(line, image.themePath, 10, false));
            object.images.push_back(std::move(image));
        }
    }
    for (AnalysedObject &object : objects) {
        if (object.commentFirstLine >= 0 && object.commentLastLine < 0)
            object.commentLastLine = object.lastLine;
    }
    return objects;
}

// The outline the analysis built, its nodes mapped to the objects they show: a node under a
// parent stands for an object that names that parent, by the name the node begins with. Of
// several objects of one name under one parent (a name defined twice), the nodes take them in
// the file's order.
class OutlineMapping
{
public:
    explicit OutlineMapping(std::vector<AnalysedObject> &objects) : objects_(objects)
    {
        for (size_t k = 0; k < objects.size(); ++k)
            byKey_[Key(objects[k].topLevel, objects[k].parentName, objects[k].name)].push_back(k);
        shown_.assign(objects.size(), false);
    }

    std::vector<OutlineNode> Map(const OutlineTree &tree)
    {
        std::vector<OutlineNode> top;
        struct Step
        {
            const vl::OutlineNode *node;
            std::vector<OutlineNode> *into;
            bool topLevel;
            std::string parent;
        };
        std::vector<Step> pending;
        for (int row = 0; row < tree.TopLevelCount(); ++row) {
            const vl::OutlineNode *root = tree.TopLevelNode(row);
            if (root->Text() != "Theme")
                continue;
            top.reserve(size_t(root->ChildCount()));
            for (int child = root->ChildCount() - 1; child >= 0; --child)
                pending.push_back({root->Child(child), &top, true, {}});
        }
        while (!pending.empty()) {
            Step step = std::move(pending.back());
            pending.pop_back();
            std::string comments;
            const std::optional<size_t> object =
                ObjectOf(step.node->Text(), step.topLevel, step.parent, comments);
            if (!object)
                continue;
            step.into->push_back({*object, std::move(comments), {}});
            OutlineNode &mapped = step.into->back();
            mapped.children.reserve(size_t(step.node->ChildCount()));
            for (int child = step.node->ChildCount() - 1; child >= 0; --child)
                pending.push_back(
                    {step.node->Child(child), &mapped.children, false, objects_[*object].name});
        }
        return top;
    }

    bool Shown(size_t object) const { return shown_[object]; }

private:
    static std::string Key(bool topLevel, const std::string &parent, std::string_view name)
    {
        std::string key = topLevel ? std::string(1, '\1') : parent + '\2';
        key.append(name);
        return key;
    }

    // The object a node's text shows: its name is the text up to where the comments begin
    // (" (" and a comment line), the longest such name that an object under parent bears.
    std::optional<size_t> ObjectOf(std::string_view text, bool topLevel, const std::string &parent,
                                   std::string &comments)
    {
        std::vector<size_t> ends{text.size()};
        for (size_t at = text.find(" ("); at != std::string_view::npos;
             at = text.find(" (", at + 1))
            ends.push_back(at);
        std::sort(ends.rbegin(), ends.rend());
        for (const size_t end : ends) {
            const auto found = byKey_.find(Key(topLevel, parent, TrimmedView(text.substr(0, end))));
            if (found == byKey_.end())
                continue;
            size_t &next = next_[found->first];
            const size_t object = found->second[std::min(next, found->second.size() - 1)];
            ++next;
            shown_[object] = true;
            comments = std::string(TrimmedView(text.substr(end)));
            return object;
        }
        return std::nullopt;
    }

    std::vector<AnalysedObject> &objects_;
    std::unordered_map<std::string, std::vector<size_t>> byKey_;
    std::unordered_map<std::string, size_t> next_;
    std::vector<bool> shown_;
};

ProblemSeverity SeverityOf(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return ProblemSeverity::Error;
    case Severity::Warning:
        return ProblemSeverity::Warning;
    case Severity::Note:
        break;
    }
    return ProblemSeverity::Note;
}

// The report's problems on the document's lines, each on the name or path it concerns.
class ProblemPlaces
{
public:
    ProblemPlaces(const std::vector<AnalysedObject> &objects, const KeptLines &kept)
        : objects_(objects), kept_(kept)
    {
        for (size_t k = 0; k < objects.size(); ++k) {
            identifiers_.emplace(objects[k].identifier.line, k);
            for (const ImageLine &image : objects[k].images)
                images_.emplace(image.path.line, image.path);
        }
    }

    AnalysedProblem Place(const ThemeProblem &problem) const
    {
        AnalysedProblem placed;
        placed.code = problem.code;
        placed.severity = SeverityOf(problem.severity);
        placed.message = problem.message;
        placed.span = SpanOf(problem.code, problem.line - 1);
        for (const int line : problem.related) {
            RelatedLine related;
            related.span = SpanOf(problem.code, line - 1);
            related.message = RelatedMessage(problem.code, line - 1);
            placed.related.push_back(std::move(related));
        }
        return placed;
    }

private:
    LineSpan SpanOf(const QString &code, qint64 line) const
    {
        if (code.endsWith(QStringLiteral("picture")) || code == QStringLiteral("picture-case")) {
            const auto image = images_.find(line);
            if (image != images_.end())
                return image->second;
        } else if (code == QStringLiteral("keyword-case")) {
            return KeywordSpan(line);
        } else if (const auto object = identifiers_.find(line); object != identifiers_.end()) {
            return objects_[object->second].identifier;
        }
        LineSpan whole;
        whole.line = line;
        return whole;
    }

    // The word a line begins with, where a keyword in the wrong letter case stands.
    LineSpan KeywordSpan(qint64 line) const
    {
        const std::string_view text = kept_.Line(line);
        LineSpan span;
        span.line = line;
        size_t start = 0;
        while (start < text.size() && static_cast<unsigned char>(text[start]) <= ' ')
            ++start;
        size_t end = start;
        while (end < text.size() &&
               (text[end] == '!' || std::isalpha(static_cast<unsigned char>(text[end])))) {
            ++end;
        }
        span.startByte = start;
        span.endByte = end;
        return span;
    }

    QString RelatedMessage(const QString &code, qint64 line) const
    {
        const auto object = identifiers_.find(line);
        const QString name =
            object == identifiers_.end() ? QString() : Quoted(objects_[object->second].name);
        if (code == QStringLiteral("duplicate-name"))
            return QStringLiteral("%1 is defined here too").arg(name);
        if (code == QStringLiteral("parent-cycle"))
            return QStringLiteral("%1, in the cycle").arg(name);
        if (code == QStringLiteral("name-prefix"))
            return QStringLiteral("the lookup finds this line first");
        return QStringLiteral("also concerned");
    }

    const std::vector<AnalysedObject> &objects_;
    const KeptLines &kept_;
    std::unordered_map<qint64, size_t> identifiers_;
    std::unordered_map<qint64, LineSpan> images_;
};

// What the report says of the objects it leaves out, by their identifier lines.
std::vector<LeftOutObject> LeftOut(const std::vector<AnalysedObject> &objects,
                                   const OutlineMapping &mapping, const ThemeProblems &problems)
{
    std::unordered_map<qint64, QString> reasons;
    for (const ThemeProblem &problem : problems) {
        if (problem.code == QStringLiteral("missing-parent") ||
            problem.code == QStringLiteral("parent-cycle") ||
            problem.code == QStringLiteral("unplaced-object"))
            reasons.emplace(problem.line - 1, problem.message);
    }
    std::vector<LeftOutObject> leftOut;
    for (size_t k = 0; k < objects.size(); ++k) {
        if (mapping.Shown(k))
            continue;
        const auto reason = reasons.find(objects[k].identifier.line);
        leftOut.push_back({k, reason != reasons.end()
                                  ? reason->second
                                  : QStringLiteral("under %1, which is not in the outline either")
                                        .arg(Quoted(objects[k].parentName))});
    }
    return leftOut;
}

// Only the file can tell how its lines end: the editor may show them either way.
AnalysedProblem DiskLineEndProblem(const DiskLineEnds &disk)
{
    AnalysedProblem problem;
    problem.code = QStringLiteral("lf-line-ends");
    problem.severity = ProblemSeverity::Error;
    problem.span.line = std::max<qint64>(0, disk.firstLoneLine);
    problem.message =
        QStringLiteral("the file on disk has %1 lines that end with a line feed alone, the first "
                       "one here: the analysis ends lines at carriage returns only, so the window "
                       "and --check read each of them as one line with the next. Save the file "
                       "with CR LF line ends: in Neovim or Vim \":set fileformat=dos\" then "
                       "\":w\"; in Helix \":line-ending crlf\" then \":w\"; in Emacs \"C-x RET f "
                       "dos RET\" then \"C-x C-s\"; in Kate Tools > End of Line > Windows/DOS, "
                       "then save")
            .arg(disk.loneLineFeeds);
    return problem;
}

} // namespace

AnalysisResult CheckAnalyser::Analyse(const ThemeDocumentSnapshot &snapshot,
                                      const std::atomic<bool> &cancelled)
{
    AnalysisResult result;
    if (snapshot.path)
        result.pictureFolder = std::filesystem::path(*snapshot.path).parent_path().string();
    // The workspace ends with this call and the snapshot outlives it: the analysis reads the
    // snapshot's bytes where they are instead of a copy. The pointer deletes nothing, but has
    // a count of its own, which the workspace's weak pointers need.
    const std::shared_ptr<const std::string> bytes(&snapshot.theme.bytes,
                                                   [](const std::string *) {});
    ThemeWorkspace ws;
    ThemeProblems problems;
    try {
        problems = CheckThemeText(bytes, result.pictureFolder, probe_, maxMemory_, ws);
    } catch (const std::bad_alloc &) {
        throw EAnalysisError("Out of memory");
    }
    if (cancelled.load())
        return result;

    const KeptLines kept(*bytes, snapshot.theme.lineStarts);
    result.objects = ObjectsOf(ws, kept);
    OutlineMapping mapping(result.objects);
    result.outline = mapping.Map(ws.ObjectOutline);
    result.leftOut = LeftOut(result.objects, mapping, problems);
    const ProblemPlaces places(result.objects, kept);
    result.problems.reserve(problems.size() + 1);
    for (const ThemeProblem &problem : problems)
        result.problems.push_back(places.Place(problem));
    if (snapshot.disk && snapshot.disk->HasLfLineEnds())
        result.problems.insert(result.problems.begin(), DiskLineEndProblem(*snapshot.disk));
    return result;
}

} // namespace vl::lsp
