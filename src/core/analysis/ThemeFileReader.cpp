#include "core/analysis/ThemeFileReader.h"

#include "core/text/KeywordScan.h"
#include "core/text/ThemeTextFile.h"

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
    // The nodes left may have been views of an earlier theme: its bytes go with them.
    tree.ReleaseUnusedTextBlocks();
}

void KeepThemeLine(TextList &themeLines, std::string_view line, bool &inComment)
{
    // One pass over the line for every keyword.
    static const KeywordScan keywords(
        {"OBJECT", "OBJID", "PARENTID", "COMMENTS", "!COMMENTS", "IMAGEFILE"});
    static const unsigned object = keywords.Mask("OBJECT"), identifier = keywords.Mask("OBJID"),
                          parent = keywords.Mask("PARENTID"), comments = keywords.Mask("COMMENTS"),
                          commentsEnd = keywords.Mask("!COMMENTS"),
                          image = keywords.Mask("IMAGEFILE");
    const unsigned found = keywords.In(line);
    if (found & object)
        themeLines.AddView(line);
    if (found & identifier)
        themeLines.AddView(line);
    if (found & parent)
        themeLines.AddView(line);
    if (found & comments)
        inComment = !inComment;
    if (inComment)
        themeLines.AddView(line);
    if (found & commentsEnd)
        themeLines.AddView(line);
    if (found & image)
        themeLines.AddView(line);
}

void ReadThemeFile(ThemeWorkspace &workspace, CommandHost &host, const std::string &path,
                   ThemeReadObserver *observer, std::shared_ptr<const std::string> bytes)
{
    host.SetCursor(CursorShape::Busy);
    host.ShowStatus(StatusPanel::Phase, "Reading Theme File...");
    workspace.ThemeFile.clear();
    workspace.ThemeLines.Clear();
    CutBackToFirstNode(workspace.ObjectOutline);
    workspace.LevelNames.Clear();
    workspace.ParentLines.Clear();

    // The kept lines are views into the file's bytes, held once however often a line is kept.
    ThemeTextFile file = bytes ? ThemeTextFile(std::move(bytes)) : ThemeTextFile(path);
    // The file is held now: a default budget keeps within what the process may still take.
    workspace.Memory.LeaveRoom();
    workspace.ThemeLines.HoldBlock(file.Block());
    bool inComment = false;
    std::string_view line;
    while (file.ReadLine(line)) {
        KeepThemeLine(workspace.ThemeLines, line, inComment);
        if (observer)
            observer->LineRead(line, !file.AtEnd(), inComment);
    }
    workspace.ThemeLines.ReleaseSpareRoom();
    if (observer)
        observer->TextEnded(file);

    workspace.ThemeFile = path;
    host.SetCommandEnabled(ThemeCommand::Analyse, true);
    host.ShowStatus(StatusPanel::Phase, "Theme File Read!");
    host.SetCursor(CursorShape::Arrow);
}

} // namespace vl
