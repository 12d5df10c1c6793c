#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeWorkspace.h"

namespace vl {

// Appends to every object node of ObjectOutline its comment lines, each as " (" + line + ")".
// Fails with EListError when a comment scan runs past the end of ThemeLines.
void AnnotateComments(ThemeWorkspace &workspace, CommandHost &host);

} // namespace vl
