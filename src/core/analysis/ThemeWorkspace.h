#pragma once

#include "core/analysis/ParentLines.h"
#include "core/outline/MemoryBudget.h"
#include "core/outline/OutlineTree.h"
#include "core/text/TextList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

class EditorLineIndex;
class ThemeLineIndex;

// What the commands work on: the theme's lines, the parent lines, the names of the level the
// tree builder is on, the object outline and the property outline.
struct ThemeWorkspace
{
    ThemeWorkspace(); // the object outline starts with its root "Theme"
    ~ThemeWorkspace();

    // The index of the theme's lines, built on first use after ThemeLines changed.
    ThemeLineIndex &LineIndex() const;
    // Frees that index and the editor lines once no command of the analysis needs them any
    // more, unless they are kept for the report, which looks the same lines up again.
    void ReleaseLineIndex() const;
    bool KeepLineIndex = false;

    // The line a text editor shows the entry of ThemeLines at themeLineIndex on, counted from
    // 1 (CR LF, CR and LF each end a line); 0 for an entry that is no line of the theme file
    // read. Fails with EListError outside ThemeLines.
    int EditorLineOf(int themeLineIndex) const;
    // The same for text, a view into the theme file's bytes (a kept line or a part of one, or
    // the place after its last byte); 0 for a text elsewhere.
    int EditorLineOfText(std::string_view text) const;

    // What the analysis may take: the lists, indexes and outlines below charge it (mutable:
    // an index built on demand charges it too).
    mutable MemoryBudget Memory;
    TextList ThemeLines;        // the lines of the theme the analysis keeps
    ParentLineList ParentLines; // one for each identifier line
    TextList LevelNames;        // the trimmed names of the level the tree builder works on
    OutlineTree ObjectOutline;
    OutlineTree PropertyOutline; // the object outline with each object's image entries
    // By position in ThemeLines: whether Add Properties hung the line as an image entry.
    std::vector<bool> HungImageLines;
    // Folder of the current theme, as the theme folder lookup found it.
    std::string CurrentThemeDir;
    // The theme file last read whole (its bytes), empty before.
    std::string ThemeFile;
    // What that file held as it was read; null before.
    std::shared_ptr<const std::string> ThemeBytes() const;
    // Where the image entries' pictures are: beside the theme file whose lines they came
    // from, so that a theme opened from anywhere shows its own pictures. Before any entry,
    // beside the theme last read, and the current theme folder before any theme.
    std::string PictureFolder() const;
    // Add Properties hangs entries from the theme last read.
    void TakePicturesFromThemeFile();
    // The theme file the property outline's copy of the object outline came from (Analyse).
    std::string PropertiesThemeFile;
    // The theme file the image entries came from (Add Properties).
    const std::string &EntriesThemeFile() const { return entriesThemeFile_; }
    // Where Export writes, and the working folder handed to the opener with it.
    std::string ExportPath;
    std::string ExportFolder;

private:
    std::string entriesFolder_;
    std::string entriesThemeFile_;
    mutable std::unique_ptr<ThemeLineIndex> lineIndex_;
    mutable std::uint64_t lineIndexGeneration_ = 0;
    // Editor lines of the block ThemeLines holds; not keeping it alive, so that reading
    // another theme frees the earlier one's bytes.
    mutable std::unique_ptr<EditorLineIndex> editorLines_;
    mutable std::weak_ptr<const std::string> editorLinesBlock_;
};

} // namespace vl
