#pragma once

#include "core/MemoryBudget.h"
#include "core/OutlineTree.h"
#include "core/TextList.h"

#include <string>

namespace vl {

// The window's working lists and trees, shared by every command.
struct ThemeWorkspace
{
    ThemeWorkspace(); // TreeView1 starts with its root "Theme"

    // What TreeView1 and ObjectProps may take together; declared before them, which charge it.
    MemoryBudget Memory;
    TextList ThemeList;
    TextList ObjectList;
    TextList CheckList;
    OutlineTree TreeView1;
    OutlineTree ObjectProps;
    // Folder of the current theme; image names are taken relative to it.
    std::string CurrentThemeDir;
    // Where Export writes, and the working folder handed to the opener with it.
    std::string ExportPath;
    std::string ExportFolder;
};

} // namespace vl
