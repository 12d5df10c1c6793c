#include "core/analysis/CommentAnnotation.h"

#include "core/index/IdentifierIndex.h"
#include "core/index/LineMarks.h"
#include "core/index/NextLineIndex.h"
#include "core/index/ThemeLineIndex.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/TextFunctions.h"

#include <vector>

namespace vl {

namespace {

// Where every comment scan ends and where its comments begin, found once for the whole list,
// so that a node's scan costs what it appends rather than the lines it passes.
class CommentScan
{
public:
    CommentScan(const TextList &themeLines, const LineMarks &marks)
        : lines_(themeLines), ends_(marks, marks.Mask("!COMMENTS") | marks.Mask("!OBJECT")),
          opens_(marks, marks.Mask("COMMENTS"))
    {
    }

    // What the scan from identifierLine appends: " (" + line + ")" for every line after the
    // first one containing "COMMENTS", up to the line that ends the scan (the first one
    // containing "!COMMENTS" or "!OBJECT"). runsOff tells that no line ends it: the scan then
    // reads past the end of the list.
    std::string AnnotationFrom(int identifierLine, bool &runsOff) const
    {
        const int end = ends_.From(identifierLine);
        runsOff = end == lines_.Count();
        std::string annotation;
        for (int i = opens_.From(identifierLine) + 1; i < end; ++i) {
            annotation += " (";
            annotation += lines_.At(i);
            annotation += ")";
        }
        return annotation;
    }

private:
    const TextList &lines_;
    NextLineIndex ends_;
    NextLineIndex opens_;
};

void AppendComments(OutlineTree &tree, OutlineNode *node, const CommentScan &comments,
                    int identifierLine, int listLength)
{
    bool runsOff = false;
    const std::string annotation = comments.AnnotationFrom(identifierLine, runsOff);
    if (!annotation.empty())
        tree.SetNodeText(node, std::string(tree.NodeText(node)) + annotation);
    if (runsOff)
        throw EListError(listLength);
}

} // namespace

void AnnotateComments(ThemeWorkspace &workspace, CommandHost &host)
{
    host.SetCursor(CursorShape::Busy);
    OutlineTree &tree = workspace.ObjectOutline;
    ThemeLineIndex &lines = workspace.LineIndex();
    const CommentScan comments(workspace.ThemeLines, lines.Marks());
    const int objects = tree.NodeCount() - 1;
    // The names are looked up all at once, in the index's order rather than the outline's;
    // the nodes then take their comments in the outline's order, as a scan ending in an
    // error leaves the nodes before it annotated.
    std::vector<OutlineNode *> nodes;
    std::vector<std::string_view> names;
    nodes.reserve(static_cast<size_t>(objects));
    names.reserve(static_cast<size_t>(objects));
    for (int p = 1; p <= objects; ++p) {
        nodes.push_back(tree.NodeAt(p));
        names.push_back(TrimmedView(tree.NodeText(nodes.back())));
        host.ProcessEvents();
    }
    const BudgetedVector<int> identifierLines = lines.Identifiers().FirstLinesWith(names);
    names = {};
    for (int p = 1; p <= objects; ++p) {
        if (host.ShowsStatus())
            host.ShowStatus(StatusPanel::Progress, "Object : " + std::to_string(p) + " of " +
                                                       std::to_string(tree.NodeCount() - 1));
        host.ProcessEvents();
        if (host.ShowsStatus())
            host.ShowStatus(StatusPanel::Phase, "Searching For Comments...");
        const int identifierLine = identifierLines[static_cast<size_t>(p - 1)];
        if (identifierLine >= 0)
            AppendComments(tree, nodes[static_cast<size_t>(p - 1)], comments, identifierLine,
                           workspace.ThemeLines.Count());
    }
    host.SetCursor(CursorShape::Default);
    host.ShowStatus(StatusPanel::Phase, "Search Completed!");
    host.ShowStatus(StatusPanel::Progress, "All Objects Updated!");
}

} // namespace vl
