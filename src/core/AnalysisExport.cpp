/*
 * Saves the tree's outline to the export path, reports it and has the host open the file, showing
 * the busy cursor during both steps but not while the message is up.
 */
#include "core/AnalysisExport.h"

namespace vl {

void ExportAnalysis(ThemeWorkspace &workspace, CommandHost &host)
{
    host.SetCursor(CursorShape::Busy);
    host.ShowStatus(1, "");
    host.ShowStatus(0, "Exporting to File...");
    workspace.TreeView1.SaveOutline(workspace.ExportPath);
    host.SetCursor(CursorShape::Default);
    host.ShowMessage("Theme has been saved to file : " + workspace.ExportPath + "  Now Opening!");
    host.SetCursor(CursorShape::Busy);
    host.ShellLaunch(workspace.ExportPath, "", workspace.ExportFolder, 1);
    host.SetCursor(CursorShape::Default);
    host.ShowStatus(0, "Analysis Exported To File!");
}

} // namespace vl
