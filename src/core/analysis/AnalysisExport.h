#pragma once

#include "core/analysis/CommandHost.h"
#include "core/analysis/ThemeWorkspace.h"

namespace vl {

// Writes the outline of ObjectOutline to the export file, says so, and hands the file to the
// desktop. Fails with EFileError when the file cannot be written; the previous file stays.
void ExportAnalysis(ThemeWorkspace &workspace, CommandHost &host);

} // namespace vl
