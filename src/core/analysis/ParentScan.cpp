#include "core/analysis/ParentScan.h"

#include "core/text/TextFunctions.h"

namespace vl {

bool IsIdentifierLine(std::string_view line)
{
    return Contains(line, "OBJID") && line != "OBJID 0";
}

void ScanParents(ThemeWorkspace &workspace, CommandHost &host)
{
    const TextList &themeLines = workspace.ThemeLines;
    ParentLineList &parentLines = workspace.ParentLines;
    const int count = themeLines.Count();
    int identifierLines = 0;
    for (std::string_view line : themeLines.Views())
        identifierLines += IsIdentifierLine(line) ? 1 : 0;
    parentLines.Reserve(parentLines.Count() + identifierLines);
    for (int i = 0; i < count; ++i) {
        const std::string_view line = themeLines.At(i);
        // The next line is taken as the parent line whatever it holds.
        if (IsIdentifierLine(line))
            parentLines.Add(FromCharView(line, 7), FromCharView(themeLines.At(i + 1), 9), i);
        host.ProcessEvents();
    }
}

} // namespace vl
