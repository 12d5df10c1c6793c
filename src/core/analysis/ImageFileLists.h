#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeWorkspace.h"

#include <string>

namespace vl {

// Hangs under each object's node of PropertyOutline the ThemeLines lines that name its image
// files ("IMAGEFILE"), newest first, and reports the count. Fails with EListError when an
// object's lines run to the end of ThemeLines without a "!OBJECT" line.
void PopulateImageEntries(ThemeWorkspace &workspace, CommandHost &host);

// The name by which a node's object is looked up, given the name of the node before it
// (kept for a node whose text is exactly "Theme").
std::string ObjectNameOfNode(std::string_view nodeText, const std::string &previousName);
// The same as a view of nodeText or previousName.
std::string_view ObjectNameViewOfNode(std::string_view nodeText, std::string_view previousName);

} // namespace vl
