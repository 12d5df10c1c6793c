#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeWorkspace.h"

#include <string>
#include <string_view>

namespace vl {

// Appends one parent line to ParentLines for every identifier line of ThemeLines: the child
// name from the identifier line, the parent name from the line after it. Fails with
// EListError when an identifier line is the last line.
void ScanParents(ThemeWorkspace &workspace, CommandHost &host);

// Whether a line of ThemeLines makes a parent line: it contains "OBJID" and is not
// exactly "OBJID 0".
bool IsIdentifierLine(std::string_view line);

} // namespace vl
