/*
 * Walks ThemeList once and turns each identifier line, together with the line after it, into one
 * line of ObjectList.
 */
#include "core/ParentScan.h"

#include "core/TextFunctions.h"

namespace vl {

bool IsIdentifierLine(const std::string &line)
{
    return Contains(line, "OBJID") && line != "OBJID 0";
}

void ScanParents(ThemeWorkspace &workspace, CommandHost &host)
{
    const TextList &themeList = workspace.ThemeList;
    const int count = themeList.Count();
    for (int i = 0; i < count; ++i) {
        const std::string &line = themeList.At(i);
        if (IsIdentifierLine(line)) {
            // The next line is taken as the parent line whatever it holds.
            std::string parentLine = FromChar(line, 7) + " has parent ";
            // "OBJID 12" followed by "PARENTID 5" gives "12 has parent  5": the ninth character is
            // the blank, so two blanks stand there.
            parentLine += FromChar(themeList.At(i + 1), 9);
            workspace.ObjectList.Add(std::move(parentLine));
        }
        host.ProcessEvents();
    }
}

} // namespace vl
