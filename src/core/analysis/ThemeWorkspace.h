#pragma once

#include "core/outline/MemoryBudget.h"
#include "core/outline/OutlineTree.h"
#include "core/text/TextList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vl {

class ThemeLineIndex;

// The window's working lists and trees, shared by every command.
struct ThemeWorkspace
{
    ThemeWorkspace(); // TreeView1 starts with its root "Theme"
    ~ThemeWorkspace();

    // The index of ThemeList's lines, built on first use after ThemeList changed.
    ThemeLineIndex &ThemeLines() const;
    // Frees that index once no command of the analysis needs it any more.
    void ReleaseThemeLines() const;

    // What TreeView1 and ObjectProps may take together; declared before them, which charge it.
    MemoryBudget Memory;
    TextList ThemeList;
    TextList ObjectList;
    TextList CheckList;
    OutlineTree TreeView1;
    OutlineTree ObjectProps;
    // Folder of the current theme, as the theme folder lookup found it.
    std::string CurrentThemeDir;
    // The theme file last read whole (its bytes), empty before.
    std::string ThemeFile;
    // Where the image entries' pictures are: beside the theme file whose lines they came
    // from, so that a theme opened from anywhere shows its own pictures. Before any entry,
    // beside the theme last read, and the current theme folder before any theme.
    std::string PictureFolder() const;
    // Add Properties hangs entries from the theme last read.
    void TakePicturesFromThemeFile();
    // Where Export writes, and the working folder handed to the opener with it.
    std::string ExportPath;
    std::string ExportFolder;

private:
    std::string entriesFolder_;
    mutable std::unique_ptr<ThemeLineIndex> themeLines_;
    mutable std::uint64_t themeLinesGeneration_ = 0;
};

} // namespace vl
