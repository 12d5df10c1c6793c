#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeWorkspace.h"
#include "core/text/ThemeTextFile.h"

#include <string>
#include <string_view>

namespace vl {

// Told of every line as the reader reads it, for a report on the theme file.
class ThemeReadObserver
{
public:
    virtual ~ThemeReadObserver() = default;
    // A line as read; ended tells whether a line end followed it; inComment is the comment
    // flag after the line's keyword tests. ThemeLines holds what the line added.
    virtual void LineRead(std::string_view line, bool ended, bool inComment) = 0;
    // After the last line: the file as read, whole, with where a character of code 26 ended
    // the text (EndOfTextOffset).
    virtual void TextEnded(const ThemeTextFile &file) = 0;
};

// Empties the working lists, cuts ObjectOutline back to its root and keeps in ThemeLines the
// lines of the theme file that the analysis looks at; then enables Analyse.
// With bytes, the file at path is not read again: bytes are its contents as read already.
void ReadThemeFile(ThemeWorkspace &workspace, CommandHost &host, const std::string &path,
                   ThemeReadObserver *observer = nullptr,
                   std::shared_ptr<const std::string> bytes = nullptr);

// Deletes the node at position 1 until only the first node is left.
void CutBackToFirstNode(OutlineTree &tree);

// The seven keyword tests of one line: appends it to themeLines once for every test that
// holds; a line containing "COMMENTS" toggles inComment.
void KeepThemeLine(TextList &themeLines, std::string_view line, bool &inComment);

} // namespace vl
