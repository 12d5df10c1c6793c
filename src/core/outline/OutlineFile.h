#pragma once

#include "core/outline/OutlineTree.h"

#include <string>

namespace vl {

// Writes the outline lines, each ended by CR LF, to path (see OutputTarget), failing with the
// text that names what failed and why.
void WriteOutlineFile(const OutlineTree &tree, const std::string &path);

// The same for the export: fails with EOutputError "Cannot create file %s", whose Reason()
// says why. The previous file survives a failed write.
void SaveOutline(const OutlineTree &tree, const std::string &path);

} // namespace vl
