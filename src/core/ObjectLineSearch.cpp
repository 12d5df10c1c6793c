/*
 * Scans the theme from the top for an object's identifier line and stops at the first hit, so
 * later duplicates are not seen.
 */
#include "ObjectLineSearch.h"

#include "TextFunctions.h"

namespace vl {

int FindObjectLine(const TextList &themeList, CommandHost &host, const std::string &name)
{
    const std::string key = "OBJID " + name;
    for (int i = 0; i < themeList.Count(); ++i) {
        host.ProcessEvents();
        if (Contains(themeList.At(i), key))
            return i;
    }
    return -1;
}

} // namespace vl
