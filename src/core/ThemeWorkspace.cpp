/*
 * Ties both trees to the one Memory budget before the root node goes into TreeView1.
 */
#include "core/ThemeWorkspace.h"

#include "core/ExportLocation.h"

namespace vl {

ThemeWorkspace::ThemeWorkspace() : ExportPath(ExportFilePath()), ExportFolder(ExportFileFolder())
{
    TreeView1.UseMemoryBudget(Memory);
    ObjectProps.UseMemoryBudget(Memory);
    TreeView1.AppendChild(nullptr, "Theme");
}

} // namespace vl
