#include "ImageFileLists.h"

#include "ObjectLineSearch.h"
#include "TextFunctions.h"

namespace vl {

namespace {

const std::string kRootText = "Theme";

// Image lines after the object line, up to the first "!OBJECT", each put first under the
// node at position target of ObjectProps. Returns how many were added.
int CollectImageEntries(ThemeWorkspace &workspace, CommandHost &host, int objectLine, int target)
{
    int made = 0;
    for (int i = objectLine + 1;; ++i) {
        const std::string &line = workspace.ThemeList.At(i);
        if (Contains(line, "!OBJECT"))
            break;
        if (Contains(line, "IMAGEFILE")) {
            workspace.ObjectProps.PrependChild(workspace.ObjectProps.NodeAt(target), line);
            ++made;
        }
        host.ProcessEvents();
    }
    return made;
}

} // namespace

std::string ObjectNameOfNode(const std::string &nodeText, const std::string &previousName)
{
    const int bracket = Pos("(", nodeText);
    if (bracket > 0) // drops the blank before the first "(" (or whatever stands there)
        return Trimmed(LeftText(nodeText, bracket - 2));
    if (nodeText != kRootText)
        return Trimmed(nodeText);
    return previousName;
}

void PopulateImageEntries(ThemeWorkspace &workspace, CommandHost &host)
{
    host.ShowStatus(0, "Adding Images...");
    int added = 0;
    std::string name;
    for (int i = 0; i < workspace.TreeView1.NodeCount(); ++i) {
        const std::string text = workspace.TreeView1.NodeText(workspace.TreeView1.NodeAt(i));
        name = ObjectNameOfNode(text, name);
        host.ShowStatus(1, "Adding for " + name);
        if (text == kRootText)
            continue;
        const int objectLine = FindObjectLine(workspace.ThemeList, host, name);
        // Entries made so far all stand before node i, so it sits added positions lower.
        if (objectLine >= 0)
            added += CollectImageEntries(workspace, host, objectLine, i + added);
    }
    host.ShowStatus(0, std::to_string(added) + " Images found!");
}

} // namespace vl
