#include "core/index/ThemeLineIndex.h"

namespace vl {

ThemeLineIndex::ThemeLineIndex(const TextList &themeLines)
    : marks_(themeLines, {IdentifierIndex::kKey, "!COMMENTS", "!OBJECT", "COMMENTS", "IMAGEFILE"}),
      identifiers_(themeLines, marks_, marks_.Mask(IdentifierIndex::kKey))
{
}

} // namespace vl
