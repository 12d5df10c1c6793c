#pragma once

#include "core/index/IdentifierIndex.h"
#include "core/index/LineMarks.h"
#include "core/text/TextList.h"

namespace vl {

// What the commands look up in the theme's kept lines: which lines hold which keywords, and
// where each identifier stands. Analyse and Add Properties share one, built once per reading
// of the theme; the list must not change while it is in use.
class ThemeLineIndex
{
public:
    // What it holds is charged to account, when there is one.
    explicit ThemeLineIndex(const TextList &themeLines, MemoryAccount *account = nullptr);

    // Marks "OBJID ", "!COMMENTS", "!OBJECT", "COMMENTS" and "IMAGEFILE".
    const LineMarks &Marks() const { return marks_; }
    IdentifierIndex &Identifiers() { return identifiers_; }

private:
    LineMarks marks_;
    IdentifierIndex identifiers_;
};

} // namespace vl
