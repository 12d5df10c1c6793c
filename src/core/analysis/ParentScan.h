#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeWorkspace.h"

#include <string>
#include <string_view>

namespace vl {

// Appends one parent line to ObjectList for every identifier line of ThemeList:
// child name + " has parent " + parent name. Fails with EListError when an identifier
// line is the last line.
void ScanParents(ThemeWorkspace &workspace, CommandHost &host);

// Whether a line of ThemeList makes a parent line: it contains "OBJID" and is not
// exactly "OBJID 0".
bool IsIdentifierLine(std::string_view line);

} // namespace vl
