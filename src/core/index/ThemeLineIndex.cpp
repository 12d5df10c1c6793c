#include "core/index/ThemeLineIndex.h"

namespace vl {

ThemeLineIndex::ThemeLineIndex(const TextList &themeList)
    : marks_(themeList, {IdentifierIndex::kKey, "!COMMENTS", "!OBJECT", "COMMENTS", "IMAGEFILE"}),
      identifiers_(themeList, marks_, marks_.Mask(IdentifierIndex::kKey))
{
}

} // namespace vl
