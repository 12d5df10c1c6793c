#include "ObjectTreeBuilder.h"

#include "TextFunctions.h"

#include <string_view>

namespace vl {

namespace {

bool NamesTopLevelObject(const std::string &parentLine)
{
    return RightText(parentLine, 4) == "t  0";
}

// The text before the first " h", trimmed.
std::string TopLevelNodeText(const std::string &parentLine)
{
    return Trimmed(LeftText(parentLine, Pos(" h", parentLine)));
}

// The parent line up to and including the blank before the first " has".
std::string ChildNodeText(const std::string &parentLine)
{
    return LeftText(parentLine, Pos(" has", parentLine));
}

// What follows the first "t  "; without one, the line minus its first two characters.
std::string ParentIdentifier(const std::string &parentLine)
{
    const long long length = static_cast<long long>(parentLine.size());
    return RightText(parentLine, length - Pos("t  ", parentLine) - 2);
}

void AddTopLevelObjects(ThemeWorkspace &workspace, CommandHost &host)
{
    const int lines = workspace.ObjectList.Count();
    for (int k = 0; k < lines; ++k) {
        host.ShowStatus(1, "Object : " + std::to_string(k));
        const std::string &line = workspace.ObjectList.At(k);
        if (NamesTopLevelObject(line))
            workspace.TreeView1.AppendChild(workspace.TreeView1.NodeAt(0), TopLevelNodeText(line));
    }
}

void GatherLevelNames(ThemeWorkspace &workspace, CommandHost &host, int level)
{
    OutlineTree &tree = workspace.TreeView1;
    const int count = tree.NodeCount();
    for (int j = 0; j < count; ++j) {
        OutlineNode *node = tree.NodeAt(j);
        if (tree.NodeLevel(node) == level)
            workspace.CheckList.Add(Trimmed(tree.NodeText(node)));
        host.ProcessEvents();
    }
}

// Hangs childText under every node, within the nodes that exist when it starts, whose
// trimmed text is parentName. Each append pushes the last node out of reach.
void HangUnderNamedNodes(OutlineTree &tree, std::string_view parentName,
                         const std::string &childText)
{
    const int count = tree.NodeCount();
    for (int l = 0; l < count; ++l) {
        OutlineNode *node = tree.NodeAt(l);
        if (TrimmedView(tree.NodeText(node)) == parentName)
            tree.AppendChild(node, childText);
    }
}

void AddChildObjects(ThemeWorkspace &workspace)
{
    const int lines = workspace.ObjectList.Count();
    for (int k = 0; k < lines; ++k) {
        const std::string &line = workspace.ObjectList.At(k);
        const std::string parentId = ParentIdentifier(line);
        const std::string_view parentName = TrimmedView(parentId);
        const std::string childText = ChildNodeText(line);
        const int names = workspace.CheckList.Count();
        for (int e = 0; e < names; ++e) {
            if (workspace.CheckList.At(e) == parentId)
                HangUnderNamedNodes(workspace.TreeView1, parentName, childText);
        }
    }
}

bool StopRuleHolds(const ThemeWorkspace &workspace)
{
    const int objectNodes = workspace.TreeView1.NodeCount() - 2;
    const int parentLines = workspace.ObjectList.Count();
    return objectNodes >= parentLines - 1 || objectNodes <= 1;
}

} // namespace

void BuildObjectTree(ThemeWorkspace &workspace, CommandHost &host)
{
    host.ShowStatus(0, "Adding Parent Objects To Tree...");
    AddTopLevelObjects(workspace, host);

    for (int level = 1;; ++level) {
        host.ShowStatus(0, "Adding Level " + std::to_string(level) + " objects...");
        workspace.CheckList.Clear();
        host.ShowStatus(1, "Getting List Of Parents...");
        GatherLevelNames(workspace, host, level);
        host.ShowStatus(1, "Adding Child Objects...");
        AddChildObjects(workspace);
        host.ProcessEvents();
        // Without a node on this level, no later pass can hang anything: a theme whose
        // parent lines can never all be hung would otherwise never end.
        const bool finished = StopRuleHolds(workspace) || workspace.CheckList.Count() == 0;
        host.SetButtonEnabled(CommandButton::Button1, true);
        if (finished)
            break;
    }

    host.SetCursor(CursorShape::Default);
    host.ShowStatus(1, "");
    host.ShowStatus(0, "Finished Adding To Tree!");
}

} // namespace vl
