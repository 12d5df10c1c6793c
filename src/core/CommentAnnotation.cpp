/*
 * Copies a theme's comment lines into the outline. Each node's trimmed text, from position 1 on,
 * is looked up in ThemeList as an object name, and the comment lines found from there on are
 * appended to that node's text in brackets. The pass itself adds and removes no nodes, so a
 * position keeps meaning the same node while it runs.
 */
#include "CommentAnnotation.h"

#include "ObjectLineSearch.h"
#include "TextFunctions.h"

namespace vl {

namespace {

bool EndsObjectScan(const std::string &line)
{
    return Contains(line, "!COMMENTS") || Contains(line, "!OBJECT");
}

// From the identifier line on: every line after the first one containing "COMMENTS", up to
// the first containing "!COMMENTS" or "!OBJECT", goes into the node's text.
void AppendComments(ThemeWorkspace &workspace, CommandHost &host, int position, int identifierLine)
{
    bool inComment = false;
    for (int i = identifierLine;; ++i) {
        host.ProcessEvents();
        const std::string &line = workspace.ThemeList.At(i);
        // Tested before the opening keyword, because "!COMMENTS" contains "COMMENTS" as well and
        // would otherwise open a block.
        if (EndsObjectScan(line))
            return;
        // Comes before the flag is set below, so the line that opens the block is not appended
        // itself.
        if (inComment) {
            OutlineNode *node = workspace.TreeView1.NodeAt(position);
            workspace.TreeView1.SetNodeText(node,
                                            workspace.TreeView1.NodeText(node) + " (" + line + ")");
            host.ProcessEvents();
        }
        if (Contains(line, "COMMENTS"))
            inComment = true;
    }
}

} // namespace

void AnnotateComments(ThemeWorkspace &workspace, CommandHost &host)
{
    host.SetCursor(CursorShape::Busy);
    OutlineTree &tree = workspace.TreeView1;
    // Node 0 is left out: with 5 nodes, positions 1 to 4 are visited.
    const int objects = tree.NodeCount() - 1;
    for (int p = 1; p <= objects; ++p) {
        host.ShowStatus(1, "Object : " + std::to_string(p) + " of " +
                               std::to_string(tree.NodeCount() - 1));
        host.ProcessEvents();
        const std::string name = Trimmed(tree.NodeText(tree.NodeAt(p)));
        host.ShowStatus(0, "Searching For Comments...");
        const int identifierLine = FindObjectLine(workspace.ThemeList, host, name);
        if (identifierLine >= 0)
            AppendComments(workspace, host, p, identifierLine);
    }
    host.SetCursor(CursorShape::Default);
    host.ShowStatus(0, "Search Completed!");
    host.ShowStatus(1, "All Objects Updated!");
}

} // namespace vl
