#pragma once

#include "core/analysis/ThemeFileReader.h"
#include "core/check/ThemeProblem.h"
#include "core/text/TextList.h"

#include <string>
#include <vector>

namespace vl {

// Follows the theme file's reading line by line: counts the lines as a text editor does
// (CR LF, CR and LF each end a line), notes on which of them every entry of ThemeLines
// starts, and finds what goes wrong in the reading itself: lines that end with a line feed
// alone, a comment toggle without its partner, keywords in the wrong letter case, a
// character of code 26 before the end.
class ThemeLineCheck : public ThemeReadObserver
{
public:
    explicit ThemeLineCheck(const TextList &themeLines);

    void LineRead(std::string_view line, bool ended, bool inComment) override;
    void TextEnded(const ThemeTextFile &file) override;

    // The editor line on which the entry of ThemeLines at position index starts.
    int EditorLine(int index) const { return editorLines_[static_cast<size_t>(index)]; }
    const ThemeProblems &Problems() const { return problems_; }

private:
    void CheckLineFeeds(std::string_view line, int lineFeeds, bool ended);
    void CheckCommentToggle(std::string_view line, bool inComment);
    void CheckKeywordCase(std::string_view line, bool inComment);
    void CheckEndOfText(const ThemeTextFile &file);
    void Add(Severity severity, int line, const char *code, const QString &message);

    const TextList &themeLines_;
    std::vector<int> editorLines_;
    ThemeProblems problems_;
    int nextLine_ = 1; // editor line on which the next analysed line starts
    int lineStart_ = 1;
    bool inComment_ = false;
    int commentOpenedAt_ = 0;
    bool openedByClosingLine_ = false;
};

} // namespace vl
