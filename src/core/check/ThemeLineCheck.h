#pragma once

#include "core/analysis/ThemeFileReader.h"
#include "core/check/ThemeFindings.h"

#include <string_view>

namespace vl {

// Follows the reading of a theme file into the workspace line by line, and finds what goes
// wrong in the reading itself: lines that end with a line feed alone, a comment toggle
// without its partner, keywords in the wrong letter case, a character of code 26 before the
// end. Problems stand on the lines a text editor shows (the workspace's EditorLineOf).
class ThemeLineCheck : public ThemeReadObserver
{
public:
    // The problems go to findings.
    ThemeLineCheck(const ThemeWorkspace &workspace, ThemeFindings &findings);

    void LineRead(std::string_view line, bool ended, bool inComment) override;
    void TextEnded(const ThemeTextFile &file) override;

private:
    void CheckLineFeeds(std::string_view line, int lineFeeds, bool ended);
    void CheckCommentToggle(std::string_view line, bool inComment);
    void CheckKeywordCase(std::string_view line, bool inComment);
    void CheckEndOfText(const ThemeTextFile &file, int line);
    void Add(Severity severity, int line, const char *code, const QString &message);

    const ThemeWorkspace &workspace_;
    ThemeFindings &findings_;
    int lineStart_ = 1; // editor line on which the line read last starts
    bool inComment_ = false;
    int commentOpenedAt_ = 0;
    bool openedByClosingLine_ = false;
};

} // namespace vl
