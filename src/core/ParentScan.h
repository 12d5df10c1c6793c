#pragma once

#include "core/CommandHost.h"
#include "core/ThemeWorkspace.h"

namespace vl {

// Appends one parent line to ObjectList for every identifier line of ThemeList:
// child name + " has parent " + parent name. Fails with EListError when an identifier
// line is the last line.
void ScanParents(ThemeWorkspace &workspace, CommandHost &host);

} // namespace vl
