#pragma once

#include "core/analysis/ThemeWorkspace.h"
#include "core/check/ThemeFindings.h"
#include "core/check/ThemeProblem.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace vl {

// Tries to load a picture as the preview would: the error text when it cannot, else empty.
// shownPath is the path the texts name, path the file read.
using PictureProbe = std::function<QString(const QString &shownPath, const std::string &path)>;

// Looks for the file of every image entry that Add Properties hung in PropertyOutline, as the
// preview and the editing resolve it in the theme folder: files not found, found only by
// ignoring case or as Windows-1252, present but not a picture the preview shows, and
// pictures the preview passes over.
void CheckPictures(const ThemeWorkspace &workspace, const std::string &themeDir,
                   const PictureProbe &probe, ThemeFindings &findings);

// The problem of a picture fileName names that is not found in themeDir, on line.
ThemeProblem MissingPictureProblem(const std::string &themeDir, std::string_view fileName,
                                   int line);

} // namespace vl
