/*
 * Builds a theme's outlines from its lines in passes that hand their results on through the
 * workspace and parentLines_. AnalyseClick runs them in order: the parent scan pairs each object
 * with its parent, the tree grows one level at a time, the outline is sorted, comments are added
 * to the node texts, and the result is copied to the property outline. AddPropertiesClick comes
 * after that and relies on the copy having the same nodes in the same order. Positions and columns
 * from the text functions count from 1, with 0 for not found, while list and node positions count
 * from 0.
 */
#include "support/LiteralAnalysis.h"

#include "core/analysis/ThemeCommands.h"
#include "core/text/TextFunctions.h"

using vl::CursorShape;
using vl::ThemeCommand;

LiteralAnalysis::LiteralAnalysis(vl::ThemeWorkspace &workspace, vl::CommandHost &host)
    : ws_(workspace), host_(host)
{
}

void LiteralAnalysis::FileListBox1DblClick(const std::string &path)
{
    // ParentScan only appends, so without this the objects of the theme before would be hung into
    // the new outline too.
    parentLines_.Clear();
    vl::ThemeCommands(ws_, host_).ReadTheme(path);
}

void LiteralAnalysis::AnalyseClick()
{
    host_.ShowStatus(vl::StatusPanel::Phase, "Analysing...");
    host_.SetCommandEnabled(ThemeCommand::Analyse, false);
    host_.SetCursor(CursorShape::Busy);
    ParentScan();
    AddToTreeClick();
    Button1Click();
    AddTexttoIDClick();
    // Copied after sorting and annotating, so that both outlines agree node for node;
    // PopulateProperties finds its places in the copy by position.
    ws_.PropertyOutline.CopyNodesFrom(ws_.ObjectOutline);
    host_.SetCommandEnabled(ThemeCommand::ExportOutline, true);
    host_.SetCommandEnabled(ThemeCommand::AddImageEntries, true);
    host_.ExpandAll(ws_.ObjectOutline);
}

void LiteralAnalysis::ParentScan()
{
    const int n = ws_.ThemeLines.Count();
    for (int i = 0; i < n; ++i) {
        const std::string line(ws_.ThemeLines.At(i));
        if (vl::Contains(line, "OBJID") && line != "OBJID 0") {
            const std::string child = vl::FromChar(line, 7);
            // The parent's text is taken from column 9 of the next line, with any leading blank.
            // "OBJID h12" followed by a line holding " h3" from that column gives "h12 has parent
            // h3", with two blanks that later steps search for.
            const std::string parent = vl::FromChar(ws_.ThemeLines.At(i + 1), 9);
            parentLines_.Add(child + " has parent " + parent);
        }
        host_.ProcessEvents();
    }
}

void LiteralAnalysis::AddToTreeClick()
{
    host_.ShowStatus(vl::StatusPanel::Phase, "Adding Parent Objects To Tree...");
    AddTopLevelObjects();
    // The root is level 0 and AddTopLevelObjects has just filled level 1, so the first pass looks
    // for children of level 1. Each pass fills the level that the next one reads.
    int level = 1;
    while (!AddLevel(level))
        ++level;
    host_.SetCursor(CursorShape::Default);
    host_.ShowStatus(vl::StatusPanel::Progress, "");
    host_.ShowStatus(vl::StatusPanel::Phase, "Finished Adding To Tree!");
}

void LiteralAnalysis::AddTopLevelObjects()
{
    const int m = parentLines_.Count();
    for (int k = 0; k < m; ++k) {
        const std::string line(parentLines_.At(k));
        host_.ShowStatus(vl::StatusPanel::Progress, "Object : " + std::to_string(k));
        // The two blanks make sure the parent is exactly 0: "h12 has parent  0" ends in "t  0",
        // while a parent of 10 ends in "  10".
        if (vl::RightText(line, 4) == "t  0") {
            // In "h12 has parent  0" the blank before "has" is at 4, so the first four characters,
            // trimmed, give "h12".
            const int p = vl::Pos(" h", line);
            ws_.ObjectOutline.AppendChild(ws_.ObjectOutline.NodeAt(0),
                                          vl::Trimmed(vl::LeftText(line, p)));
        }
    }
}

bool LiteralAnalysis::AddLevel(int level)
{
    host_.ShowStatus(vl::StatusPanel::Phase,
                     "Adding Level " + std::to_string(level) + " objects...");
    GatherLevel(level);
    host_.ShowStatus(vl::StatusPanel::Progress, "Adding Child Objects...");
    const int m = parentLines_.Count();
    for (int k = 0; k < m; ++k)
        HangChildrenOf(std::string(parentLines_.At(k)));
    host_.ProcessEvents();
    const int c = ws_.ObjectOutline.NodeCount();
    // The node count includes the root, so the first test holds once there are as many objects as
    // parent lines: with m = 5 and c = 6 it reads 4 >= 4. The second ends the passes for an
    // outline of three nodes or fewer.
    const bool stop = c - 2 >= m - 1 || c - 2 <= 1;
    host_.SetCommandEnabled(ThemeCommand::SortObjectOutline, true);
    // No deeper level can be reached once a level holds nothing.
    return stop || ws_.LevelNames.Count() == 0;
}

// Collects the names before any child is hung, so the pass works on a fixed list while the tree
// grows. They are trimmed because HangChildrenOf leaves a blank at the end of a node's text.
void LiteralAnalysis::GatherLevel(int level)
{
    ws_.LevelNames.Clear();
    host_.ShowStatus(vl::StatusPanel::Progress, "Getting List Of Parents...");
    const int c = ws_.ObjectOutline.NodeCount();
    for (int j = 0; j < c; ++j) {
        vl::OutlineTree::Node node = ws_.ObjectOutline.NodeAt(j);
        if (ws_.ObjectOutline.NodeLevel(node) == level)
            ws_.LevelNames.Add(vl::Trimmed(ws_.ObjectOutline.NodeText(node)));
        host_.ProcessEvents();
    }
}

void LiteralAnalysis::HangChildrenOf(const std::string &line)
{
    const long long t = vl::Pos("t  ", line);
    // Takes what follows "t  ". For "h12 has parent  h3" the size is 18 and t is 14, so the last
    // 18 - 14 - 2 = 2 characters give "h3".
    const std::string parentId = vl::RightText(line, static_cast<long long>(line.size()) - t - 2);
    const int k = ws_.LevelNames.Count();
    // There is no early exit after a match, so a name listed twice on the level gets the child
    // hung again.
    for (int e = 0; e < k; ++e) {
        if (ws_.LevelNames.At(e) != parentId)
            continue;
        // The count is taken once, so the loop ends even though it adds nodes to the tree it
        // walks.
        const int c2 = ws_.ObjectOutline.NodeCount();
        for (int l = 0; l < c2; ++l) {
            if (vl::Trimmed(ws_.ObjectOutline.NodeText(ws_.ObjectOutline.NodeAt(l))) ==
                vl::Trimmed(parentId))
                ws_.ObjectOutline.AppendChild(ws_.ObjectOutline.NodeAt(l),
                                              vl::LeftText(line, vl::Pos(" has", line)));
        }
    }
}

// Runs before the comments are added, so the order comes from the object names alone.
void LiteralAnalysis::Button1Click()
{
    host_.ShowStatus(vl::StatusPanel::Phase, "Sorting...");
    host_.SetCursor(CursorShape::Busy);
    ws_.ObjectOutline.SortAlphabetically();
    host_.SetCursor(CursorShape::Default);
    host_.ShowStatus(vl::StatusPanel::Phase, "Sorted!");
}

void LiteralAnalysis::AddTexttoIDClick()
{
    host_.SetCursor(CursorShape::Busy);
    // Position 0 is the root, which is no object. Annotating changes texts but adds no nodes, so
    // the count holds for the whole loop.
    const int n = ws_.ObjectOutline.NodeCount() - 1;
    for (int p = 1; p <= n; ++p) {
        host_.ShowStatus(vl::StatusPanel::Progress,
                         "Object : " + std::to_string(p) + " of " + std::to_string(n));
        host_.ProcessEvents();
        AnnotateNode(p);
    }
    host_.SetCursor(CursorShape::Default);
    host_.ShowStatus(vl::StatusPanel::Phase, "Search Completed!");
    host_.ShowStatus(vl::StatusPanel::Progress, "All Objects Updated!");
}

// The first line containing the key wins, even inside a longer name: "OBJID h1" is also met by an
// earlier "OBJID h12".
int LiteralAnalysis::FindLine(const std::string &key)
{
    for (int i = 0; i < ws_.ThemeLines.Count(); ++i) {
        host_.ProcessEvents();
        if (vl::Contains(ws_.ThemeLines.At(i), key))
            return i;
    }
    return -1;
}

// Appends each line of the object's comment block to the node's text in brackets. For a top-level
// node h12, the lines "COMMENTS", "Ok button" and "!COMMENTS" give "h12 (Ok button)". An object
// without an OBJID line keeps its text.
void LiteralAnalysis::AnnotateNode(int position)
{
    const std::string name =
        vl::Trimmed(ws_.ObjectOutline.NodeText(ws_.ObjectOutline.NodeAt(position)));
    host_.ShowStatus(vl::StatusPanel::Phase, "Searching For Comments...");
    int s = FindLine("OBJID " + name);
    if (s < 0)
        return;
    bool inComments = false;
    for (;; ++s) {
        host_.ProcessEvents();
        const std::string line(ws_.ThemeLines.At(s));
        // The closing mark must be tested first, since "!COMMENTS" also contains "COMMENTS".
        if (vl::Contains(line, "!COMMENTS") || vl::Contains(line, "!OBJECT"))
            return;
        if (inComments) {
            vl::OutlineTree::Node node = ws_.ObjectOutline.NodeAt(position);
            ws_.ObjectOutline.SetNodeText(node, std::string(ws_.ObjectOutline.NodeText(node)) +
                                                    " (" + line + ")");
            host_.ProcessEvents();
        }
        // Tested last, so that the opening line itself is not added as a comment.
        if (vl::Contains(line, "COMMENTS"))
            inComments = true;
    }
}

void LiteralAnalysis::AddPropertiesClick()
{
    PopulateProperties();
    // Keeps the images from being added twice; AnalyseClick enables the command again.
    host_.SetCommandEnabled(ThemeCommand::AddImageEntries, false);
    host_.ShowStatus(vl::StatusPanel::Progress,
                     "Left click on a bitmap to view it. Then right click to edit.");
}

void LiteralAnalysis::PopulateProperties()
{
    host_.ShowStatus(vl::StatusPanel::Phase, "Adding Images...");
    int added = 0;
    std::string name;
    for (int i = 0; i < ws_.ObjectOutline.NodeCount(); ++i) {
        const std::string text(ws_.ObjectOutline.NodeText(ws_.ObjectOutline.NodeAt(i)));
        const int p = vl::Pos("(", text);
        // Cuts off the comments that AnnotateNode added: in "h12 (Ok button)" the bracket is at 5,
        // so the first 3 characters are the name.
        if (p > 0)
            name = vl::Trimmed(vl::LeftText(text, p - 2));
        else if (text != "Theme")
            name = vl::Trimmed(text);
        host_.ShowStatus(vl::StatusPanel::Progress, "Adding for " + name);
        if (text == "Theme")
            continue;
        const int match = FindLine("OBJID " + name);
        if (match >= 0)
            added += CollectImages(match, i + added);
    }
    host_.ShowStatus(vl::StatusPanel::Phase, std::to_string(added) + " Images found!");
}

int LiteralAnalysis::CollectImages(int matchLine, int nodePosition)
{
    int made = 0;
    for (int s = matchLine + 1;; ++s) {
        const std::string line(ws_.ThemeLines.At(s));
        if (vl::Contains(line, "!OBJECT"))
            return made;
        if (vl::Contains(line, "IMAGEFILE")) {
            // Each image goes in front of the ones before it, so an object's images stand in
            // reverse order of their lines. The object's own position does not move.
            ws_.PropertyOutline.PrependChild(ws_.PropertyOutline.NodeAt(nodePosition), line);
            ++made;
        }
        host_.ProcessEvents();
    }
}
