#include "core/analysis/ParentScan.h"

#include "core/index/EditorLines.h"
#include "core/text/TextFunctions.h"

namespace vl {

bool IsIdentifierLine(std::string_view line)
{
    return Contains(line, "OBJID") && line != "OBJID 0";
}

namespace {

bool SameBytes(std::string_view a, std::string_view b)
{
    return a.data() == b.data() && a.size() == b.size();
}

} // namespace

void ScanParents(ThemeWorkspace &workspace, CommandHost &host)
{
    const TextList &themeLines = workspace.ThemeLines;
    TextList &parentLines = workspace.ParentLines;
    const EditorLines &editorLines = workspace.EditorLinesOf();
    const int count = themeLines.Count();
    // A line kept several times in a row stands for the same bytes each time: the parent
    // line it gives again is then held once.
    std::string_view madeFrom[2];
    for (int i = 0; i < count; ++i) {
        const std::string_view line = themeLines.At(i);
        if (IsIdentifierLine(line)) {
            // The next line is taken as the parent line whatever it holds.
            const std::string_view next = themeLines.At(i + 1);
            if (parentLines.Count() > 0 && SameBytes(line, madeFrom[0]) &&
                SameBytes(next, madeFrom[1])) {
                parentLines.AddView(parentLines.At(parentLines.Count() - 1));
            } else {
                parentLines.AddJoined(
                    {FromCharView(line, 7), " has parent ", FromCharView(next, 9)});
                madeFrom[0] = line;
                madeFrom[1] = next;
            }
            workspace.ParentLineNumbers.push_back(editorLines.LineOf(line));
        }
        host.ProcessEvents();
    }
}

} // namespace vl
