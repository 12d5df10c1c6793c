/*
 * Compares the objects read from the theme's parent lines with the outline built from them, and
 * reports objects left out, names defined more than once and names whose lookup lands on a line
 * that is not their own. The constructor copies the parent lines into objects_, chains them by
 * name and counts the outline's nodes per name; the checks then work from these tables. Names and
 * parents are held as views, and outline positions index builtLengths_, so lines and outlines must
 * stay as they were at construction while a check is in use.
 */
#include "core/check/ObjectCheck.h"

#include "core/analysis/ImageFileLists.h"
#include "core/index/IdentifierIndex.h"
#include "core/index/LineMarks.h"
#include "core/index/ThemeLineIndex.h"
#include "core/text/TextFunctions.h"

#include <algorithm>
#include <set>
#include <utility>

namespace vl {

namespace {

// Names listed in a message; the problem's object list holds them all.
constexpr int kNamesInMessage = 10;

// Quotes at most kNamesInMessage names and counts the rest: of 12 names, ten are listed, followed
// by "and 2 more".
QString NameList(const QStringList &names)
{
    QStringList shown = names.mid(0, kNamesInMessage);
    for (QString &name : shown)
        name = u'"' + name + u'"';
    QString list = shown.join(QStringLiteral(", "));
    if (names.size() > kNamesInMessage)
        list += QStringLiteral(" and %1 more").arg(names.size() - kNamesInMessage);
    return list;
}

QString Counted(qsizetype count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The objects left out with the ones a problem is about.
QString UnderClause(const QStringList &under, const char *whom)
{
    if (under.isEmpty())
        return {};
    return QStringLiteral(", nor %1 the %2 under %3: %4")
        .arg(QLatin1String(under.size() == 1 ? "is" : "are"),
             Counted(under.size(), "object", "objects"), QLatin1String(whom), NameList(under));
}

// Strongly connected parts of a graph of n vertices given by its edges, found without
// recursion: a cycle of a hundred thousand objects must not exhaust the stack.
// What a name's node shows of comments taken from another object's lines.
QString CommentsTaken(std::string_view text, std::string_view built)
{
    // The comments are whatever follows the built part of the node's text; a text no longer than
    // that part has none.
    const std::string added =
        text.size() > built.size() ? std::string(text.substr(built.size())) : std::string();
    return added.empty() ? QStringLiteral("no comments")
                         : QStringLiteral("the comments %1").arg(Quoted(added));
}

// Tarjan's algorithm with its call stack kept in a vector. Only real cycles are returned: parts of
// several vertices, or one vertex with an edge to itself. With the edges 0→1, 1→0 and 2→0 the
// result is the one part {1, 0}; vertex 2 merely leads into the cycle and is dropped.
std::vector<std::vector<int>> Cycles(const std::vector<std::vector<int>> &edges)
{
    const int n = static_cast<int>(edges.size());
    std::vector<int> index(edges.size(), -1), low(edges.size(), 0);
    std::vector<bool> onStack(edges.size(), false);
    std::vector<int> stack;
    // Stands in for the call frames: a vertex and the position of the next edge to follow from it.
    std::vector<std::pair<int, size_t>> calls;
    std::vector<std::vector<int>> cycles;
    int counter = 0;
    const auto visit = [&](int v) {
        index[size_t(v)] = low[size_t(v)] = counter++;
        stack.push_back(v);
        onStack[size_t(v)] = true;
        calls.push_back({v, 0});
    };
    for (int start = 0; start < n; ++start) {
        if (index[size_t(start)] >= 0)
            continue;
        visit(start);
        while (!calls.empty()) {
            auto &[v, next] = calls.back();
            const std::vector<int> &out = edges[size_t(v)];
            if (next < out.size()) {
                // The position moves on before visit is called, because visit pushes onto calls
                // and may move its storage, leaving v and next dangling. Neither is touched again
                // in this round after a visit.
                const int w = out[next++];
                // An edge to a vertex already visited counts only while that vertex is on the
                // stack; one no longer there belongs to a finished part and must not lower low.
                if (index[size_t(w)] < 0)
                    visit(w);
                else if (onStack[size_t(w)])
                    low[size_t(v)] = std::min(low[size_t(v)], index[size_t(w)]);
                continue;
            }
            // Copied, since v refers to the entry that pop_back removes.
            const int done = v;
            calls.pop_back();
            if (!calls.empty())
                low[size_t(calls.back().first)] =
                    std::min(low[size_t(calls.back().first)], low[size_t(done)]);
            // The vertex reaches one visited earlier, so it stays on the stack until that part's
            // first vertex is done and takes the whole part off.
            if (low[size_t(done)] != index[size_t(done)])
                continue;
            std::vector<int> part;
            int w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[size_t(w)] = false;
                part.push_back(w);
            } while (w != done);
            const std::vector<int> &own = edges[size_t(done)];
            // A part of one vertex is a cycle only if the object names itself as its parent.
            if (part.size() > 1 || std::find(own.begin(), own.end(), done) != own.end())
                cycles.push_back(std::move(part));
        }
    }
    return cycles;
}

} // namespace

// builtLengths holds, by position in ObjectOutline, how much of each node's text was there before
// comments were appended. ParentLines must come from the present ThemeLines, as their themeLine
// values index a table of that size.
ObjectCheck::ObjectCheck(const ThemeWorkspace &workspace, std::vector<std::size_t> builtLengths)
    : ws_(workspace), builtLengths_(std::move(builtLengths))
{
    const ParentLineList &parentLines = ws_.ParentLines;
    objects_.reserve(static_cast<size_t>(parentLines.Count()));
    // Stays -1 for a kept line that no object was read from.
    objectByThemeLine_.assign(static_cast<size_t>(ws_.ThemeLines.Count()), -1);
    for (int k = 0; k < parentLines.Count(); ++k) {
        const ParentLine &line = parentLines.At(k);
        Object object;
        object.topLevel = line.TopLevel();
        object.name = line.NodeName();
        object.parent = parentLines.ParentIdOf(k);
        object.themeLine = line.themeLine;
        const int index = static_cast<int>(objects_.size());
        objectByThemeLine_[static_cast<size_t>(line.themeLine)] = index;
        objects_.push_back(std::move(object));
    }
    byName_ = Chains::By(objects_, &Object::name);
    // Nodes without a recorded length are not counted. Position 0 is the root "Theme", which is no
    // object, so counting starts at 1. A node text that matches no object's name gets an entry of
    // its own here.
    const int nodes = std::min(ws_.ObjectOutline.NodeCount(), int(builtLengths_.size()));
    for (int p = 1; p < nodes; ++p)
        ++byName_.heads[TrimmedView(BuiltText(p))].nodes;
}

// Groups objects by a key without a list per key: heads gives the first object, next leads from
// each object to the following one with the same key. For the names A, B, A the chain of A starts
// at 0, next[0] is 2, and next[2] ends it with a negative number.
ObjectCheck::Chains ObjectCheck::Chains::By(const std::vector<Object> &objects,
                                            std::string_view Object::*key)
{
    Chains chains;
    chains.next.assign(objects.size(), -1);
    chains.heads.reserve(objects.size());
    // Linked from the end, so that each chain runs in file order.
    for (int k = static_cast<int>(objects.size()) - 1; k >= 0; --k) {
        // The object becomes the new head, and the head it replaces becomes its successor.
        Head &head = chains.heads[objects[size_t(k)].*key];
        chains.next[size_t(k)] = std::exchange(head.first, k);
    }
    return chains;
}

// The node's text without the comments added later. p must be a valid position both in the outline
// and in builtLengths_.
std::string_view ObjectCheck::BuiltText(int p) const
{
    const OutlineTree &tree = ws_.ObjectOutline;
    return tree.NodeText(tree.NodeAt(p)).substr(0, builtLengths_[size_t(p)]);
}

const ObjectCheck::Chains &ObjectCheck::ChildrenByParent() const
{
    // Built on first use, as only a left-out object makes anyone ask for children.
    if (!childrenByParent_)
        childrenByParent_ = Chains::By(objects_, &Object::parent);
    return *childrenByParent_;
}

// Uses find rather than the index operator, so that asking for an unknown key adds no entry. The
// -1 makes the callers' chain loops run zero times.
int ObjectCheck::Chains::FirstOf(std::string_view key) const
{
    const auto found = heads.find(key);
    return found == heads.end() ? -1 : found->second.first;
}

int ObjectCheck::Chains::NodesOf(std::string_view key) const
{
    const auto found = heads.find(key);
    return found == heads.end() ? 0 : found->second.nodes;
}

// Decided by name, not by object: when two objects share a name, one node is enough for both to
// count as placed.
bool ObjectCheck::InOutline(std::string_view name) const
{
    return byName_.NodesOf(name) > 0;
}

int ObjectCheck::EditorLine(const Object &object) const
{
    return ws_.EditorLineOf(object.themeLine);
}

// Tries the most specific explanation first: the parent was taken from a line that is no parent
// line, then a parent that would match without its blanks, and last a plain unknown name.
QString ObjectCheck::MissingParentMessage(const Object &object) const
{
    const QString name = Quoted(object.name);
    const int next = object.themeLine + 1;
    // An identifier line that is the last kept line has no next line to quote and falls through to
    // the later cases.
    if (next < ws_.ThemeLines.Count() && !Contains(ws_.ThemeLines.At(next), "PARENTID")) {
        return name + QStringLiteral(" has no \"PARENTID\" line after its identifier line: the "
                                     "analysis takes the next line it keeps, %1, as its parent "
                                     "line, so its parent is %2, which is no object's identifier")
                          .arg(Quoted(ws_.ThemeLines.At(next)), Quoted(object.parent));
    }
    if (object.parent != Trimmed(object.parent) && byName_.FirstOf(Trimmed(object.parent)) >= 0) {
        return name + QStringLiteral(" names the parent %1 with blanks around it; parents are "
                                     "compared exactly, so it names no object")
                          .arg(Quoted(object.parent));
    }
    return name + QStringLiteral(" names the parent %1, which is no object's identifier")
                      .arg(Quoted(object.parent));
}

// Collects the left-out objects below the given names, level after level, and marks them in
// counted. The map is shared by all problems of one placement check, so an object listed under one
// problem is neither listed nor reported again. The given names themselves are not in the result.
QStringList ObjectCheck::LeftOutUnder(const std::vector<std::string_view> &names,
                                      std::unordered_map<std::string_view, bool> &counted) const
{
    // The children of a left-out object are left out as well.
    QStringList under;
    std::vector<std::string_view> pending = names;
    // Marked before the walk starts, so that the members of a cycle are not listed as lying under
    // themselves and the walk ends.
    for (const std::string_view name : names)
        counted[name] = true;
    while (!pending.empty()) {
        const std::string_view parent = pending.back();
        pending.pop_back();
        const Chains &children = ChildrenByParent();
        for (int k = children.FirstOf(parent); k >= 0; k = children.next[size_t(k)]) {
            const Object &object = objects_[size_t(k)];
            // Looking up an unseen name adds it as false, which readers of the map treat like a
            // missing entry.
            if (object.topLevel || InOutline(object.name) || counted[object.name])
                continue;
            counted[object.name] = true;
            under << ThemeText(object.name);
            pending.push_back(object.name);
        }
    }
    return under;
}

// Reports left-out objects once, at the root of the trouble. If B names A as parent and A names an
// unknown X, A gets the problem and B is listed under it, even when B comes first in the file.
void ObjectCheck::CheckPlacement(ThemeFindings &problems) const
{
    std::unordered_map<std::string_view, bool> counted;
    // Cycles come first because their members have no parent outside to blame: each one's parent
    // is known but left out, so the loop below would pass over them silently.
    for (const std::vector<std::string_view> &cycle : ParentCycles())
        problems.Add(CycleProblem(cycle, counted));
    for (const Object &object : objects_) {
        if (object.topLevel || InOutline(object.name) || counted[object.name])
            continue;
        const bool parentKnown = byName_.FirstOf(object.parent) >= 0;
        // An object under a left-out parent is named in its parent's problem.
        if (parentKnown && !InOutline(object.parent))
            continue;
        problems.Add(LeftOutProblem(object, parentKnown, counted));
    }
}

ThemeProblem ObjectCheck::CycleProblem(const std::vector<std::string_view> &cycle,
                                       std::unordered_map<std::string_view, bool> &counted) const
{
    QStringList members;
    // Sorted and free of repeats: the problem stands on the smallest editor line and the others go
    // along as further lines.
    std::set<int> lines;
    for (const std::string_view name : cycle) {
        members << ThemeText(name);
        for (int k = byName_.FirstOf(name); k >= 0; k = byName_.next[size_t(k)])
            lines.insert(EditorLine(objects_[size_t(k)]));
    }
    // There is at least one line, since the names in a cycle are taken from objects_ and so have a
    // chain in byName_.
    const int line = *lines.begin();
    const QStringList under = LeftOutUnder(cycle, counted);
    QString message =
        QStringLiteral("the objects %1 name each other as parents in a cycle: none of them is "
                       "in the outline")
            .arg(NameList(members));
    message += UnderClause(under, "them");
    return {line,
            Severity::Error,
            QStringLiteral("parent-cycle"),
            message,
            members + under,
            {},
            std::vector<int>(std::next(lines.begin()), lines.end())};
}

// Gives one of two reasons for an object that is left out. With parentKnown the parent must be in
// the outline, as the message says so; CheckPlacement skips the objects whose known parent is left
// out.
ThemeProblem ObjectCheck::LeftOutProblem(const Object &object, bool parentKnown,
                                         std::unordered_map<std::string_view, bool> &counted) const
{
    const QStringList under = LeftOutUnder({object.name}, counted);
    const QStringList concerned = QStringList{ThemeText(object.name)} + under;
    if (!parentKnown) {
        return {EditorLine(object),
                Severity::Error,
                QStringLiteral("missing-parent"),
                MissingParentMessage(object) + QStringLiteral(": it is not in the outline") +
                    UnderClause(under, "it"),
                concerned,
                {}};
    }
    return {EditorLine(object),
            Severity::Error,
            QStringLiteral("unplaced-object"),
            Quoted(object.name) +
                QStringLiteral(" is not in the outline although its parent %1 is: the tree "
                               "builder stopped before its level (it stops once the outline "
                               "holds as many objects as there are identifier lines, or three "
                               "nodes or fewer, \"Theme\" included)")
                    .arg(Quoted(object.parent)) +
                UnderClause(under, "it"),
            concerned,
            {}};
}

// Builds a graph with one vertex per left-out name and an edge from an object to its parent.
// Objects sharing a name share the vertex, which may therefore have several edges.
std::vector<std::vector<std::string_view>> ObjectCheck::ParentCycles() const
{
    // The left-out objects whose parent is left out too, by name.
    std::vector<std::string_view> names;
    std::unordered_map<std::string_view, int> vertex;
    for (const Object &object : objects_) {
        if (!object.topLevel && !InOutline(object.name) && !vertex.count(object.name)) {
            vertex[object.name] = static_cast<int>(names.size());
            names.push_back(object.name);
        }
    }
    std::vector<std::vector<int>> edges(names.size());
    for (const Object &object : objects_) {
        const auto from = vertex.find(object.name);
        const auto to = vertex.find(object.parent);
        // A parent that is placed or unknown has no vertex and cannot be part of a cycle, so no
        // edge is made for it.
        if (from != vertex.end() && to != vertex.end())
            edges[size_t(from->second)].push_back(to->second);
    }
    std::vector<std::vector<std::string_view>> cycles;
    for (std::vector<int> &cycle : Cycles(edges)) {
        std::vector<std::string_view> members;
        // Vertices were numbered in file order, so sorting them lists the members in that order
        // rather than in the order the search took them off its stack.
        std::sort(cycle.begin(), cycle.end());
        for (int v : cycle)
            members.push_back(names[size_t(v)]);
        cycles.push_back(std::move(members));
    }
    return cycles;
}

void ObjectCheck::CheckDuplicates(ThemeFindings &problems) const
{
    // In the order of each name's first object.
    for (int first = 0; first < static_cast<int>(objects_.size()); ++first) {
        const Object &object = objects_[size_t(first)];
        // Lets through just the first object of a name that has several. With objects 0, 2 and 5
        // in a chain, 5 fails the first test, having no successor, and 2 fails the second, as the
        // chain starts at 0.
        if (byName_.next[size_t(first)] < 0 || byName_.FirstOf(object.name) != first)
            continue;
        std::set<int> lines;
        // Counts objects while lines counts distinct editor lines. A single line kept twice gives
        // 2 objects but 1 line, and that difference selects the message.
        int defined = 0;
        for (int k = first; k >= 0; k = byName_.next[size_t(k)], ++defined)
            lines.insert(EditorLine(objects_[size_t(k)]));
        QStringList lineTexts;
        for (int line : lines)
            lineTexts << QString::number(line);
        // May be 0 when the objects of this name were left out of the outline.
        const int count = byName_.NodesOf(object.name);
        QString message =
            lines.size() > 1
                ? QStringLiteral("the object name %1 is defined %2 times (lines %3)")
                      .arg(Quoted(object.name), QString::number(defined),
                           lineTexts.join(QStringLiteral(", ")))
                : QStringLiteral("the identifier line of %1 is kept %2 times (it holds more than "
                                 "one keyword, or stands inside a comment block), so the object "
                                 "is defined %2 times")
                      .arg(Quoted(object.name), QString::number(defined));
        message +=
            QStringLiteral(": the outline shows it on %1").arg(Counted(count, "node", "nodes"));
        if (count > 1)
            message += QStringLiteral(", and each of them shows the comments and pictures found "
                                      "after line %1")
                           .arg(lineTexts.front());
        problems.Add({EditorLine(object),
                      Severity::Warning,
                      QStringLiteral("duplicate-name"),
                      message,
                      QStringList{ThemeText(object.name)},
                      {},
                      std::vector<int>(std::next(lines.begin()), lines.end())});
    }
}

// Add Properties puts an object's entries first among its node's children in PropertyOutline,
// which otherwise holds the same nodes as ObjectOutline: the extra children are the entries.
std::vector<int> ObjectCheck::PicturesPerNode() const
{
    std::vector<int> pictures;
    // The property outline cannot be a copy with entries added if it has fewer nodes; the empty
    // result tells the caller that there are no counts.
    if (ws_.PropertyOutline.NodeCount() < ws_.ObjectOutline.NodeCount())
        return pictures;
    std::vector<std::pair<const OutlineNode *, const OutlineNode *>> pending;
    // Pushed last to first, so that nodes come off the stack in outline order and the result can
    // be indexed by outline position.
    for (int row = ws_.ObjectOutline.TopLevelCount() - 1; row >= 0; --row)
        pending.push_back(
            {ws_.ObjectOutline.TopLevelNode(row), ws_.PropertyOutline.TopLevelNode(row)});
    while (!pending.empty()) {
        const auto [node, copy] = pending.back();
        pending.pop_back();
        // With 2 children in the object outline and 5 in the copy, 3 are entries, and the children
        // 0 and 1 are paired with the copy's children 3 and 4.
        const int entries = copy->ChildCount() - node->ChildCount();
        pictures.push_back(entries);
        for (int row = node->ChildCount() - 1; row >= 0; --row)
            pending.push_back({node->Child(row), copy->Child(row + entries)});
    }
    return pictures;
}

// True if any object of that name was read from the line, so a name defined several times owns all
// its lines. The table keeps one object per line, the last one set, which is why the chain is
// still searched when the quick test fails.
bool ObjectCheck::IsOwnLine(std::string_view name, int themeLine) const
{
    // Mostly the line's own object.
    const int atLine = objectByThemeLine_[size_t(themeLine)];
    if (atLine >= 0 && objects_[size_t(atLine)].name == name)
        return true;
    for (int k = byName_.FirstOf(name); k >= 0; k = byName_.next[size_t(k)]) {
        if (objects_[size_t(k)].themeLine == themeLine)
            return true;
    }
    return false;
}

// Repeats the lookups for each node's comments and pictures and reports those that end on a line
// that is not the name's own. A lookup takes the first line that matches: "OBJID Panel" is also
// found in an earlier "OBJID PanelLeft", so Panel would show what belongs to PanelLeft.
void ObjectCheck::CheckNamePrefixes(ThemeFindings &problems)
{
    IdentifierIndex &identifiers = ws_.LineIndex().Identifiers();
    const std::vector<int> pictures = PicturesPerNode();
    // Several nodes may carry the same name; a name and line pair is reported for the first of
    // them only.
    std::set<std::pair<std::string_view, int>> reported;
    std::string_view pictureName;
    const OutlineTree &tree = ws_.ObjectOutline;
    for (int p = 0; p < tree.NodeCount() && size_t(p) < builtLengths_.size(); ++p) {
        const std::string_view text = tree.NodeText(tree.NodeAt(p));
        // Each result feeds the next call, so this has to run for every node in outline order, the
        // root included, before the root is skipped.
        pictureName = ObjectNameViewOfNode(text, pictureName);
        if (p == 0)
            continue;
        const std::string_view name = TrimmedView(BuiltText(p));
        const int commentsFrom = identifiers.FirstLineWith(name);
        // Mostly the node's own name: looked up once then.
        const int picturesFrom = text == "Theme"       ? -1
                                 : pictureName == name ? commentsFrom
                                                       : identifiers.FirstLineWith(pictureName);
        // When both lookups end on the same line, the first round describes comments and pictures
        // together, and the second is stopped by the pair already being in reported.
        for (const int from : {commentsFrom, picturesFrom}) {
            // The insertion comes last, so that only pairs that are reported get recorded.
            if (from < 0 || IsOwnLine(name, from) || !reported.insert({name, from}).second)
                continue;
            QStringList taken;
            if (from == commentsFrom)
                taken << CommentsTaken(text, BuiltText(p));
            if (from == picturesFrom && size_t(p) < pictures.size())
                taken << Counted(pictures[size_t(p)], "picture", "pictures");
            problems.Add(NamePrefixProblem(name, from, taken));
        }
    }
}

ThemeProblem ObjectCheck::NamePrefixProblem(std::string_view name, int from,
                                            const QStringList &taken) const
{
    // Negative if the node's text is no object's name; the problem then stands on the line the
    // lookup found.
    const int own = byName_.FirstOf(name);
    // Negative if the found line is no object's identifier line; the message then just calls it a
    // line that mentions the name, and no second object is listed.
    const int other = objectByThemeLine_[size_t(from)];
    const QString where =
        other >= 0
            ? QStringLiteral("the identifier line of %1").arg(Quoted(objects_[size_t(other)].name))
            : QStringLiteral("a line that mentions it");
    const int at = own >= 0 ? EditorLine(objects_[size_t(own)]) : ws_.EditorLineOf(from);
    QStringList concerned{ThemeText(name)};
    if (other >= 0)
        concerned << ThemeText(objects_[size_t(other)].name);
    return {at,
            Severity::Warning,
            QStringLiteral("name-prefix"),
            QStringLiteral("%1 is looked up as \"OBJID %2\", which line %3 (%4) holds "
                           "before %2's own identifier line: %2 shows %5 taken from there")
                .arg(Quoted(name), ThemeText(name), QString::number(ws_.EditorLineOf(from)), where,
                     taken.join(QStringLiteral(" and "))),
            concerned,
            {},
            {ws_.EditorLineOf(from)}};
}

} // namespace vl
