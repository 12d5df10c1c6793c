/*
 * Saves the object outline, announces it and opens it, in that order, since the opener needs the
 * finished file. The cursor is not Busy while the message box waits for the user.
 */
#include "core/analysis/AnalysisExport.h"

#include "core/outline/OutlineFile.h"

namespace vl {

void ExportAnalysis(ThemeWorkspace &workspace, CommandHost &host)
{
    host.SetCursor(CursorShape::Busy);
    host.ShowStatus(StatusPanel::Progress, "");
    host.ShowStatus(StatusPanel::Phase, "Exporting to File...");
    // A failed write throws here, so neither message nor launch follows.
    SaveOutline(workspace.ObjectOutline, workspace.ExportPath);
    host.SetCursor(CursorShape::Default);
    host.ShowMessage("Theme has been saved to file : " + workspace.ExportPath + "  Now Opening!");
    host.SetCursor(CursorShape::Busy);
    host.ShellLaunch(workspace.ExportPath, "", workspace.ExportFolder, 1);
    host.SetCursor(CursorShape::Default);
    host.ShowStatus(StatusPanel::Phase, "Analysis Exported To File!");
}

} // namespace vl
