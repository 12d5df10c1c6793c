#pragma once

#include "core/check/PictureCheck.h"
#include "core/check/ThemeFindings.h"
#include "core/check/ThemeProblem.h"

#include <memory>
#include <optional>
#include <string>

namespace vl {

// The report on a theme file: reads it and runs Analyse and Add Properties exactly as the
// window does, then explains what the outline shows and why, problem by problem, each at
// the line a text editor shows. Pictures are looked for in pictureFolder (bytes), as the
// preview looks for them in the current theme folder, or in the theme file's folder when it
// is empty; probe tries to load them. Problems come ordered by line.
// Fails with EFileError when the file cannot be read; a theme the analysis cannot hold
// (the outline's memory budget, maxMemory bytes when not 0) fails with the analysis's own error.
// With bytes, the file is not read again: they are what it held when it was read.
ThemeProblems CheckTheme(const std::string &path, const std::string &pictureFolder,
                         const PictureProbe &probe, std::size_t maxMemory = 0,
                         std::shared_ptr<const std::string> bytes = nullptr);

// The same report into findings, which keep the missing pictures small until they are
// written: for a report written whole.
void CheckTheme(const std::string &path, const std::string &pictureFolder,
                const PictureProbe &probe, std::size_t maxMemory, ThemeFindings &findings);

// The same report on a theme text held in memory, such as a document open in a text editor:
// bytes are the text as the theme file would hold it. Pictures are looked for in
// pictureFolder, and not at all without one (a text that is no file has no folder). The
// analysis is left in workspace, a new one, for whoever shows the text's outline: its kept
// lines are views into bytes.
ThemeProblems CheckThemeText(std::shared_ptr<const std::string> bytes,
                             const std::optional<std::string> &pictureFolder,
                             const PictureProbe &probe, std::size_t maxMemory,
                             ThemeWorkspace &workspace);

} // namespace vl
