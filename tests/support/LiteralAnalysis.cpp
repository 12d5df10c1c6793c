#include "support/LiteralAnalysis.h"

#include "core/text/TextFunctions.h"

using vl::CommandButton;
using vl::CursorShape;

LiteralAnalysis::LiteralAnalysis(vl::ThemeWorkspace &workspace, vl::CommandHost &host)
    : ws_(workspace), host_(host)
{
}

void LiteralAnalysis::AnalyseClick()
{
    host_.ShowStatus(vl::StatusPanel::Phase, "Analysing...");
    host_.SetButtonEnabled(CommandButton::Analyse, false);
    host_.SetCursor(CursorShape::Busy);
    ParentScan();
    AddToTreeClick();
    Button1Click();
    AddTexttoIDClick();
    ws_.ObjectProps.CopyNodesFrom(ws_.TreeView1);
    host_.SetButtonEnabled(CommandButton::Exporttofile, true);
    host_.SetButtonEnabled(CommandButton::AddProperties, true);
    host_.ExpandAll(ws_.TreeView1);
}

void LiteralAnalysis::ParentScan()
{
    const int n = ws_.ThemeList.Count();
    for (int i = 0; i < n; ++i) {
        const std::string line(ws_.ThemeList.At(i));
        if (vl::Contains(line, "OBJID") && line != "OBJID 0") {
            const std::string child = vl::FromChar(line, 7);
            const std::string parent = vl::FromChar(ws_.ThemeList.At(i + 1), 9);
            ws_.ObjectList.Add(child + " has parent " + parent);
        }
        host_.ProcessEvents();
    }
}

void LiteralAnalysis::AddToTreeClick()
{
    host_.ShowStatus(vl::StatusPanel::Phase, "Adding Parent Objects To Tree...");
    AddTopLevelObjects();
    int level = 1;
    while (!AddLevel(level))
        ++level;
    host_.SetCursor(CursorShape::Default);
    host_.ShowStatus(vl::StatusPanel::Progress, "");
    host_.ShowStatus(vl::StatusPanel::Phase, "Finished Adding To Tree!");
}

void LiteralAnalysis::AddTopLevelObjects()
{
    const int m = ws_.ObjectList.Count();
    for (int k = 0; k < m; ++k) {
        const std::string line(ws_.ObjectList.At(k));
        host_.ShowStatus(vl::StatusPanel::Progress, "Object : " + std::to_string(k));
        if (vl::RightText(line, 4) == "t  0") {
            const int p = vl::Pos(" h", line);
            ws_.TreeView1.AppendChild(ws_.TreeView1.NodeAt(0), vl::Trimmed(vl::LeftText(line, p)));
        }
    }
}

bool LiteralAnalysis::AddLevel(int level)
{
    host_.ShowStatus(vl::StatusPanel::Phase,
                     "Adding Level " + std::to_string(level) + " objects...");
    GatherLevel(level);
    host_.ShowStatus(vl::StatusPanel::Progress, "Adding Child Objects...");
    const int m = ws_.ObjectList.Count();
    for (int k = 0; k < m; ++k)
        HangChildrenOf(std::string(ws_.ObjectList.At(k)));
    host_.ProcessEvents();
    const int c = ws_.TreeView1.NodeCount();
    const bool stop = c - 2 >= m - 1 || c - 2 <= 1;
    host_.SetButtonEnabled(CommandButton::Button1, true);
    // No deeper level can be reached once a level holds nothing.
    return stop || ws_.CheckList.Count() == 0;
}

void LiteralAnalysis::GatherLevel(int level)
{
    ws_.CheckList.Clear();
    host_.ShowStatus(vl::StatusPanel::Progress, "Getting List Of Parents...");
    const int c = ws_.TreeView1.NodeCount();
    for (int j = 0; j < c; ++j) {
        vl::OutlineTree::Node node = ws_.TreeView1.NodeAt(j);
        if (ws_.TreeView1.NodeLevel(node) == level)
            ws_.CheckList.Add(vl::Trimmed(ws_.TreeView1.NodeText(node)));
        host_.ProcessEvents();
    }
}

void LiteralAnalysis::HangChildrenOf(const std::string &line)
{
    const long long t = vl::Pos("t  ", line);
    const std::string parentId = vl::RightText(line, static_cast<long long>(line.size()) - t - 2);
    const int k = ws_.CheckList.Count();
    for (int e = 0; e < k; ++e) {
        if (ws_.CheckList.At(e) != parentId)
            continue;
        const int c2 = ws_.TreeView1.NodeCount();
        for (int l = 0; l < c2; ++l) {
            if (vl::Trimmed(ws_.TreeView1.NodeText(ws_.TreeView1.NodeAt(l))) ==
                vl::Trimmed(parentId))
                ws_.TreeView1.AppendChild(ws_.TreeView1.NodeAt(l),
                                          vl::LeftText(line, vl::Pos(" has", line)));
        }
    }
}

void LiteralAnalysis::Button1Click()
{
    host_.ShowStatus(vl::StatusPanel::Phase, "Sorting...");
    host_.SetCursor(CursorShape::Busy);
    ws_.TreeView1.SortAlphabetically();
    host_.SetCursor(CursorShape::Default);
    host_.ShowStatus(vl::StatusPanel::Phase, "Sorted!");
}

void LiteralAnalysis::AddTexttoIDClick()
{
    host_.SetCursor(CursorShape::Busy);
    const int n = ws_.TreeView1.NodeCount() - 1;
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

int LiteralAnalysis::FindLine(const std::string &key)
{
    for (int i = 0; i < ws_.ThemeList.Count(); ++i) {
        host_.ProcessEvents();
        if (vl::Contains(ws_.ThemeList.At(i), key))
            return i;
    }
    return -1;
}

void LiteralAnalysis::AnnotateNode(int position)
{
    const std::string name = vl::Trimmed(ws_.TreeView1.NodeText(ws_.TreeView1.NodeAt(position)));
    host_.ShowStatus(vl::StatusPanel::Phase, "Searching For Comments...");
    int s = FindLine("OBJID " + name);
    if (s < 0)
        return;
    bool inComments = false;
    for (;; ++s) {
        host_.ProcessEvents();
        const std::string line(ws_.ThemeList.At(s));
        if (vl::Contains(line, "!COMMENTS") || vl::Contains(line, "!OBJECT"))
            return;
        if (inComments) {
            vl::OutlineTree::Node node = ws_.TreeView1.NodeAt(position);
            ws_.TreeView1.SetNodeText(node, std::string(ws_.TreeView1.NodeText(node)) + " (" +
                                                line + ")");
            host_.ProcessEvents();
        }
        if (vl::Contains(line, "COMMENTS"))
            inComments = true;
    }
}

void LiteralAnalysis::AddPropertiesClick()
{
    PopulateProperties();
    host_.SetButtonEnabled(CommandButton::AddProperties, false);
    host_.ShowStatus(vl::StatusPanel::Progress,
                     "Left click on a bitmap to view it. Then right click to edit.");
}

void LiteralAnalysis::PopulateProperties()
{
    host_.ShowStatus(vl::StatusPanel::Phase, "Adding Images...");
    int added = 0;
    std::string name;
    for (int i = 0; i < ws_.TreeView1.NodeCount(); ++i) {
        const std::string text(ws_.TreeView1.NodeText(ws_.TreeView1.NodeAt(i)));
        const int p = vl::Pos("(", text);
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
        const std::string line(ws_.ThemeList.At(s));
        if (vl::Contains(line, "!OBJECT"))
            return made;
        if (vl::Contains(line, "IMAGEFILE")) {
            ws_.ObjectProps.PrependChild(ws_.ObjectProps.NodeAt(nodePosition), line);
            ++made;
        }
        host_.ProcessEvents();
    }
}
