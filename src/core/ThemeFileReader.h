#pragma once

#include "core/CommandHost.h"
#include "core/ThemeWorkspace.h"

#include <string>

namespace vl {

// Empties the working lists, cuts TreeView1 back to its root and keeps in ThemeList the
// lines of the theme file that the analysis looks at; then enables Analyse.
void ReadThemeFile(ThemeWorkspace &workspace, CommandHost &host, const std::string &path);

// Deletes the node at position 1 until only the first node is left.
void CutBackToFirstNode(OutlineTree &tree);

// The seven keyword tests of one line: appends it to themeList once for every test that
// holds; a line containing "COMMENTS" toggles inComment.
void KeepThemeLine(TextList &themeList, std::string_view line, bool &inComment);

} // namespace vl
