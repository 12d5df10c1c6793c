/*
 * Marks the theme lines first and builds the identifier index from those marks, so marks_ must
 * stay declared before identifiers_.
 */
#include "core/index/ThemeLineIndex.h"

namespace vl {

ThemeLineIndex::ThemeLineIndex(const TextList &themeLines, MemoryAccount *account)
    : marks_(themeLines, {IdentifierIndex::kKey, "!COMMENTS", "!OBJECT", "COMMENTS", "IMAGEFILE"},
             account),
      identifiers_(themeLines, marks_, marks_.Mask(IdentifierIndex::kKey), account)
{
}

} // namespace vl
