/*
 * Rebuilds the workspace from one theme file: ReadThemeFile empties the lists and the tree, then
 * passes each line to KeepThemeLine and, if there is one, to the observer. The inComment flag
 * lives in ReadThemeFile and carries the state of a comment block from line to line.
 */
#include "core/ThemeFileReader.h"

#include "core/TextFunctions.h"
#include "core/ThemeTextFile.h"

namespace vl {

void CutBackToFirstNode(OutlineTree &tree)
{
    while (tree.NodeCount() > 1) {
        OutlineNode *first = tree.NodeAt(0);
        // Removing the first node's children at once ends where deleting position 1 one
        // subtree at a time would, without shifting a long child list again and again.
        if (tree.HasChildNodes(first))
            tree.DeleteChildren(first);
        else
            tree.DeleteNode(tree.NodeAt(1));
    }
}

void KeepThemeLine(TextList &themeList, const std::string &line, bool &inComment)
{
    if (Contains(line, "OBJECT"))
        themeList.Add(line);
    if (Contains(line, "OBJID"))
        themeList.Add(line);
    if (Contains(line, "PARENTID"))
        themeList.Add(line);
    // The toggle must come before the inComment test: an opening "COMMENTS" line is then kept by
    // that test, while "!COMMENTS", which also contains "COMMENTS", switches the flag off and is
    // kept by its own test.
    if (Contains(line, "COMMENTS"))
        inComment = !inComment;
    if (inComment)
        themeList.Add(line);
    if (Contains(line, "!COMMENTS"))
        themeList.Add(line);
    if (Contains(line, "IMAGEFILE"))
        themeList.Add(line);
}

void ReadThemeFile(ThemeWorkspace &workspace, CommandHost &host, const std::string &path,
                   ThemeReadObserver *observer)
{
    host.SetCursor(CursorShape::Busy);
    host.ShowStatus(0, "Reading Theme File...");
    workspace.ThemeList.Clear();
    CutBackToFirstNode(workspace.TreeView1);
    workspace.CheckList.Clear();
    workspace.ObjectList.Clear();

    // A file that cannot be opened throws here, after the lists were emptied.
    ThemeTextFile file(path);
    bool inComment = false;
    std::string line;
    while (file.ReadLine(line)) {
        KeepThemeLine(workspace.ThemeList, line, inComment);
        if (observer)
            observer->LineRead(line, !file.AtEnd(), inComment);
    }
    if (observer)
        observer->TextEnded(file.EndOfTextOffset());

    host.SetButtonEnabled(CommandButton::Analyse, true);
    host.ShowStatus(0, "Theme File Read!");
    host.SetCursor(CursorShape::Arrow);
}

} // namespace vl
