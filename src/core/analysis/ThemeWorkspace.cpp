#include "core/analysis/ThemeWorkspace.h"

#include "core/index/ThemeLineIndex.h"
#include "core/text/BytePaths.h"
#include "core/text/ExportLocation.h"

namespace vl {

ThemeWorkspace::ThemeWorkspace() : ExportPath(ExportFilePath()), ExportFolder(ExportFileFolder())
{
    TreeView1.UseMemoryBudget(Memory);
    ObjectProps.UseMemoryBudget(Memory);
    TreeView1.AppendChild(nullptr, "Theme");
}

ThemeWorkspace::~ThemeWorkspace() = default;

std::string ThemeWorkspace::PictureFolder() const
{
    if (!entriesFolder_.empty())
        return entriesFolder_;
    if (!ThemeFile.empty())
        return FolderOfPath(AbsolutePath(ThemeFile));
    return CurrentThemeDir;
}

void ThemeWorkspace::TakePicturesFromThemeFile()
{
    entriesFolder_.clear();
    entriesFolder_ = PictureFolder();
}

void ThemeWorkspace::ReleaseThemeLines() const
{
    themeLines_.reset();
}

ThemeLineIndex &ThemeWorkspace::ThemeLines() const
{
    if (!themeLines_ || themeLinesGeneration_ != ThemeList.Generation()) {
        themeLines_.reset();
        themeLines_ = std::make_unique<ThemeLineIndex>(ThemeList);
        themeLinesGeneration_ = ThemeList.Generation();
    }
    return *themeLines_;
}

} // namespace vl
