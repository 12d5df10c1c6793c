/*
 * Sets up the state the analysis commands share, charges its lists and outlines to one memory
 * budget, picks the folder for pictures and maps kept lines to editor lines. Both indexes are
 * built on demand from const methods and rebuilt once their source changes: a generation number
 * tells this for the kept lines, the identity of the first text block for the editor lines. A
 * reference from LineIndex lasts only until the next release or rebuild.
 */
#include "core/analysis/ThemeWorkspace.h"

#include "core/index/EditorLineIndex.h"
#include "core/index/ThemeLineIndex.h"
#include "core/text/BytePaths.h"
#include "core/text/ExportLocation.h"

namespace vl {

ThemeWorkspace::ThemeWorkspace() : ExportPath(ExportFilePath()), ExportFolder(ExportFileFolder())
{
    ThemeLines.UseMemoryAccount(&Memory);
    ParentLines.UseMemoryAccount(&Memory);
    LevelNames.UseMemoryAccount(&Memory);
    ObjectOutline.UseMemoryBudget(Memory);
    PropertyOutline.UseMemoryBudget(Memory);
    ObjectOutline.AppendChild(nullptr, "Theme");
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
    // Cleared first, since PictureFolder would otherwise return the earlier entries' folder
    // instead of the one beside ThemeFile.
    entriesFolder_.clear();
    entriesFolder_ = PictureFolder();
    entriesThemeFile_ = ThemeFile;
}

void ThemeWorkspace::ReleaseLineIndex() const
{
    if (KeepLineIndex)
        return;
    lineIndex_.reset();
    editorLines_.reset();
}

ThemeLineIndex &ThemeWorkspace::LineIndex() const
{
    if (!lineIndex_ || lineIndexGeneration_ != ThemeLines.Generation()) {
        // Freed before the new index is built, so that the two are not held at once.
        lineIndex_.reset();
        lineIndex_ = std::make_unique<ThemeLineIndex>(ThemeLines, &Memory);
        lineIndexGeneration_ = ThemeLines.Generation();
    }
    return *lineIndex_;
}

int ThemeWorkspace::EditorLineOf(int themeLineIndex) const
{
    return EditorLineOfText(ThemeLines.At(themeLineIndex));
}

int ThemeWorkspace::EditorLineOfText(std::string_view text) const
{
    const auto &blocks = ThemeLines.Blocks();
    if (blocks.empty())
        return 0;
    if (!editorLines_ || editorLinesBlock_.lock() != blocks.front()) {
        editorLines_ = std::make_unique<EditorLineIndex>(*blocks.front());
        editorLinesBlock_ = blocks.front();
    }
    return editorLines_->LineOf(text);
}

std::shared_ptr<const std::string> ThemeWorkspace::ThemeBytes() const
{
    if (ThemeFile.empty() || ThemeLines.Blocks().empty())
        return nullptr;
    return ThemeLines.Blocks().front();
}

} // namespace vl
